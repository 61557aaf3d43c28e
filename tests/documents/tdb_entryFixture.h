/*
 * Fills a new test database with the least a document needs, by direct inserts and not through the
 * program's procedures. setUp() works in order of dependence, from the company through VAT states,
 * categories and movement kinds to document codes, parties and products, and keeps the generated
 * ids in members. fill() then copies those ids into a Session, so the code under test acts as this
 * company's user on a given slot. The counting helpers read the scratch lines of that user back by
 * the same slot key. setUp() must therefore come before anything else here.
 */
#pragma once

// A company with a shop and storage, a user, VAT 24 % and 13 %, a sales and a purchase
// document code with their movement kinds, a customer, a supplier and three products;
// and the session context of one workstation slot.
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace kovira::test {

// The ids are 0 and the database pointer is null until setUp() has run. Calling setUp() again
// starts over with another database and new ids, so a session filled earlier has to be filled
// again.
struct EntryFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a;
    qint64 vat24 = 0, vat13 = 0;
    // These pair with the VAT states through the basic type: category24 and vat24 share 1,
    // category13 and vat13 share 2. Changing one side alone would give a document line another
    // percentage than its product's VAT state.
    qint64 category24 = 0, category13 = 0;
    qint64 salesCode = 0, buysCode = 0;
    qint64 customer = 0, supplier = 0;
    qint64 p1 = 0, p2 = 0, p3 = 0;

    // Dereferences tdb, so it must not be called before setUp().
    Database &db() { return tdb->db(); }

    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        // The line's VAT comes from the product's category (its VAT category) under the
        // header's regime (the class of the regime's VAT state): class 0, categories 1 and 2.
        auto vat = [&](const char *title, int pct, int basic) {
            // Inserts one VAT state of the company with type 0, the class that fill() later hands
            // to the session as the header's regime through vat24.
            return insertId(db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type,"
                                                 " vatstate_basictype) VALUES (:c, :p, :t, 0, :b) RETURNING vatstate_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("p"), pct}, {QStringLiteral("t"), QString::fromUtf8(title)},
                             {QStringLiteral("b"), basic}});
        };
        vat24 = vat("ΦΠΑ 24%", 24, 1);
        vat13 = vat("ΦΠΑ 13%", 13, 2);
        auto category = [&](const char *title, int basic) {
            return insertId(db(), QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title,"
                                                 " productcategory_VatstateBasicType) VALUES (:c, :t, :b) RETURNING productcategory_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("t"), QString::fromUtf8(title)}, {QStringLiteral("b"), basic}});
        };
        category24 = category("Γενικά", 1);
        category13 = category("Τρόφιμα", 2);
        // Type 1 is used for customers, 2 for suppliers and 3 for stock. The code doubles as the
        // description, and only flag3 is written here; the party flags are set by the updates
        // below.
        auto transaction = [&](int type, const char *code, const char *flag3) {
            return insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                 " transaction_description, transaction_flag3) VALUES (:c, :t, :code, :code2, :f) RETURNING transaction_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), QString::fromUtf8(code)},
                             {QStringLiteral("code2"), QString::fromUtf8(code)}, {QStringLiteral("f"), QString::fromUtf8(flag3)}});
        };
        // The stock kinds differ only in code and in the sign of flag3: '+' for the sale and '-'
        // for the purchase.
        const qint64 stockOut = transaction(3, "ΠΩΛ", "+");
        const qint64 stockIn = transaction(3, "ΑΓΟ", "-");
        // Party kinds: flag 0 writes the movement row of the ledger, flag 1 debits, flag 2 credits.
        const qint64 custDebit = transaction(1, "ΧΡΕ", "");
        // The customer's kind gets flags 0 and 1, the supplier's below flags 0 and 2. A sale thus
        // writes a debit and a purchase a credit, each with its ledger row.
        db().exec(QStringLiteral("UPDATE Transactions SET transaction_flag0 = '+', transaction_flag1 = '+' WHERE transaction_id = :id"),
                  {{QStringLiteral("id"), custDebit}});
        const qint64 suppCredit = transaction(2, "ΠΙΣ", "");
        db().exec(QStringLiteral("UPDATE Transactions SET transaction_flag0 = '+', transaction_flag2 = '+' WHERE transaction_id = :id"),
                  {{QStringLiteral("id"), suppCredit}});
        // Makes a document code together with its row for shop1, where numbering starts at 1. The
        // level is the name of the price the code proposes by default. The stock and party kinds
        // are passed as ids, so they have to exist first.
        auto makeCode = [&](int type, const char *shortcut, const char *description, qint64 stock, qint64 party, int order, const char *level) {
            const qint64 id = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                            " vouchercode_description, vouchercode_storageTransaction_id, vouchercode_customerTransaction_id,"
                                                            " vouchercode_order) VALUES (:c, :t, :s, :d, :st, :pt, :o) RETURNING vouchercode_id"),
                                       {{QStringLiteral("c"), a.company}, {QStringLiteral("t"), type}, {QStringLiteral("s"), QString::fromUtf8(shortcut)},
                                        {QStringLiteral("d"), QString::fromUtf8(description)}, {QStringLiteral("st"), stock},
                                        {QStringLiteral("pt"), party}, {QStringLiteral("o"), order}});
            db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                     " VoucherCodeShop_number, VoucherCodeShop_DefaultPrice) VALUES (:v, :s, :c, 1, :l)"),
                      {{QStringLiteral("v"), id}, {QStringLiteral("s"), a.shop1}, {QStringLiteral("c"), a.company},
                       {QStringLiteral("l"), QString::fromUtf8(level)}});
            return id;
        };
        // The type in the first argument matches the party's type: 1 pairs the sale with the
        // customer, 2 the purchase with the supplier. Tests open their entry forms with the same
        // number.
        salesCode = makeCode(1, "ΤΔΑ", "Τιμολόγιο - Δελτίο Αποστολής", stockOut, custDebit, 1, "Λιανικής");
        buysCode = makeCode(2, "ΤΑΓ", "Τιμολόγιο Αγοράς", stockIn, suppCredit, 1, "Τελ.Τιμή");
        // Address and city are the same for each party. The mobile is left unset, so a test that
        // needs one has to write it itself.
        auto party = [&](int type, const char *code, const char *name, const char *afm) {
            return insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code,"
                                                 " Customer_Lastname, Customer_AFM, Customer_Address, Customer_City)"
                                                 " VALUES (:c, :t, :s, :code, :n, :afm, 'Ερμού 10', 'Αθήνα') RETURNING Customer_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("t"), type}, {QStringLiteral("s"), a.shop1},
                             {QStringLiteral("code"), QString::fromUtf8(code)}, {QStringLiteral("n"), QString::fromUtf8(name)},
                             {QStringLiteral("afm"), QString::fromUtf8(afm)}});
        };
        customer = party(1, "Π-100", "Παπαδόπουλος Γεώργιος", "094014201");
        supplier = party(2, "Σ-200", "Χονδρική Βορείου", "");
        // Products come last, because product() reads vat13 and both category ids. Two of them are
        // at 24 % and one at 13 %, which allows documents with mixed VAT.
        p1 = product("1001", "Λάδι 1lt", vat13, "8.50", "6.00");
        p2 = product("1002", "Καφές 500g", vat24, "5.20", "3.10");
        p3 = product("1003", "Χαρτί A4", vat24, "4.99", "3.00");
    }

    // Also meant for tests that need a further product after setUp(). The category follows the VAT
    // state: vat13 gives category13 and any other id gives category24, so a third percentage would
    // need its own branch. The barcode is 52000 followed by the code, for example 520001001 for
    // 1001.
    qint64 product(const char *code, const char *title, qint64 vat, const char *retail, const char *lastBuy)
    {
        return insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id,"
                                             " product_vatstate_id, product_productcategory_id, product_priceLianikhs, product_priceLastBuy, Product_BarCode)"
                                             " VALUES (:c, :code, :t, 1, :v, :cat, :r, :b, :bar) RETURNING product_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), QString::fromUtf8(code)}, {QStringLiteral("t"), QString::fromUtf8(title)},
                         {QStringLiteral("v"), vat}, {QStringLiteral("cat"), vat == vat13 ? category13 : category24},
                         {QStringLiteral("r"), QString::fromUtf8(retail)}, {QStringLiteral("b"), QString::fromUtf8(lastBuy)},
                         {QStringLiteral("bar"), QStringLiteral("52000") + QString::fromUtf8(code)}});
    }

    // The session of one program window on slot `key`.
    void fill(Session &s, const QString &key = QStringLiteral("host/1"))
    {
        s.Company_ID = int(a.company);
        s.User_ID = int(a.user);
        s.User_Shop_Id = QString::number(a.shop1);
        s.ScratchKey = key;
        s.ShopStorageForVouchers = int(a.storage1);
        s.VatStateForVouchers = int(vat24);
        s.Region = QStringLiteral("1");
        s.Voucher_Sale_EditProductPrice = true;
        s.Voucher_Sale_EditProductDiscount = true;
        s.Voucher_Sale_EditSumDiscount = true;
    }

    // For queries that give a single number. The value goes through toInt(), so a NULL reads as 0
    // and cannot be told from a real count of 0.
    int count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toInt(); }

    // Leaves out the lines that have no product yet, which allLines() does count. The difference
    // between the two is the number of blank lines in the slot.
    int productLines(const QString &key)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                    " AND voucherdetail_product_id > 0"),
                     {{QStringLiteral("u"), a.user}, {QStringLiteral("k"), key}});
    }
    int allLines(const QString &key)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
                     {{QStringLiteral("u"), a.user}, {QStringLiteral("k"), key}});
    }
};

} // namespace kovira::test
