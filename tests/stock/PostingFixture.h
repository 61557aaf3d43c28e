/*
 * Fills a new database with the rows that posting a document needs and offers the steps of a
 * posting as separate calls. setUp goes in order of dependence: the company, then parties and
 * products, then movement kinds, then the document codes that point at those kinds. A test then
 * creates a header, adds scratch lines that carry the header's id, and calls insert, which runs
 * the VoucherInsert procedure. The readers at the end fetch stored figures back for comparison.
 * The static helpers take a database and user of the caller's choice, while their member overloads
 * use the fixture's own.
 */
#pragma once

// A company ready to post documents: a user, two shops with a storage each, a customer
// and a supplier, products, movement kinds with their flags, a sales and a purchase code
// with per-shop counters, and helpers that post a header, fill a scratch slot and insert.
#include "database/Procedure.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QStringList>

namespace kovira::test {

struct PostingFixture {
    // Null until setUp has run, so db() and the helpers that use it must not be called earlier.
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture co;
    qint64 customer = 0, supplier = 0;
    qint64 product1 = 0, product2 = 0, component = 0;
    qint64 saleKind = 0, buyKind = 0;         // ledger kinds (type 1 / 2)
    qint64 stockOut = 0, stockIn = 0;         // stock kinds (type 3)
    qint64 salesCode = 0, purchaseCode = 0;
    // Fixed, so that the month a document falls in does not depend on the day the test runs.
    QDate date = QDate(2026, 3, 14);

    Database &db() { return tdb->db(); }

    void setUp()
    {
        // A repeated call replaces the database, and the ids below are then filled anew. Ids and
        // references to the database kept from before the call are no longer valid.
        tdb = std::make_unique<TestDatabase>();
        // Comes first because the rows that follow carry the company's id, and the parties also
        // need its first shop.
        co = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("P"));
        // The 1 here and the 2 for the supplier are what tell the two sorts of party apart.
        customer = addParty(db(), co.company, co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0001")},
                                                            {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")}});
        supplier = addParty(db(), co.company, co.shop1, 2, {{QStringLiteral("Customer_Code"), QStringLiteral("Π0001")},
                                                            {QStringLiteral("Customer_Lastname"), QStringLiteral("Προμηθευτική")}});
        product1 = product(QStringLiteral("P1"), QStringLiteral("4.5"));
        product2 = product(QStringLiteral("P2"), QStringLiteral("10"));
        component = product(QStringLiteral("C1"), QStringLiteral("1"));
        // A sale debits the customer, counts a document and moves turnover; a purchase
        // credits the supplier. Stock: a sale leaves (flag 3 "+"), a purchase enters (flag 2 "+").
        saleKind = kind(1, QStringLiteral("ΤΔΑ"), {{0, u'+'}, {1, u'+'}, {3, u'+'}, {5, u'+'}});
        buyKind = kind(2, QStringLiteral("ΤΑΓ"), {{0, u'+'}, {2, u'+'}, {3, u'+'}, {5, u'+'}});
        // The stock kinds set a single flag each, so a document's effect on stock and its effect
        // on the party's ledger are held in two separate kinds.
        stockOut = kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}});
        stockIn = kind(3, QStringLiteral("ΑΓΟ"), {{2, u'+'}});
        // Has to follow the kinds, because a code stores the ids of one stock kind and one ledger
        // kind. With the ids still 0 the code would point at no kind made here.
        salesCode = voucherCode(1, QStringLiteral("ΤΔΑ"), stockOut, saleKind);
        purchaseCode = voucherCode(2, QStringLiteral("ΤΑΓ"), stockIn, buyKind);
    }

    // Sets only the company, code, title and last purchase price; other columns keep what the
    // database gives them. The price is handed over as text, so "4.5" does not pass through a
    // floating-point number here.
    qint64 product(const QString &code, const QString &lastBuy)
    {
        return insertId(db(),
                        QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_priceLastBuy)"
                                       " VALUES (:c, :code, :d, :p) RETURNING product_id"),
                        {{QStringLiteral("c"), co.company},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("d"), QStringLiteral("Είδος ") + code},
                         {QStringLiteral("p"), lastBuy}});
    }

    // A kind of `type` with the given flags set ("+" or "-"), the others empty.
    qint64 kind(int type, const QString &code, const QList<QPair<int, QChar>> &flags)
    {
        // The description repeats the code. The flags are written afterwards by setFlags, which
        // needs the new id.
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                  " transaction_description) VALUES (:c, :t, :code, :code2) RETURNING transaction_id"),
                                   {{QStringLiteral("c"), co.company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), code}, {QStringLiteral("code2"), code}});
        setFlags(id, flags);
        return id;
    }

    // Replaces the kind's whole set of flags and does not add to it. A test can therefore call it
    // again on a kind from setUp: passing {{3, '-'}} to stockOut leaves flag 3 as "-" and the
    // others NULL. If an index occurs twice in the list, the later entry wins.
    void setFlags(qint64 kindId, const QList<QPair<int, QChar>> &flags)
    {
        // Clears flags 0 to 15 first, so that none survives from an earlier call. The index is put
        // into the SQL text because a column name cannot be a bound value; it must therefore name
        // an existing column.
        for (int i = 0; i < 16; ++i)
            db().exec(QStringLiteral("UPDATE Transactions SET transaction_flag%1 = NULL WHERE transaction_id = :k").arg(i), {{QStringLiteral("k"), kindId}});
        for (const auto &f : flags)
            db().exec(QStringLiteral("UPDATE Transactions SET transaction_flag%1 = :s WHERE transaction_id = :k").arg(f.first),
                      {{QStringLiteral("s"), QString(f.second)}, {QStringLiteral("k"), kindId}});
    }

    // Creates a document code with its two kinds and a counter row per shop. The family is 1 for
    // the sales code and 2 for the purchase code in setUp. The group is written to the code and to
    // its shop rows alike, so the two places agree.
    qint64 voucherCode(int family, const QString &code, qint64 stockKind, qint64 ledgerKind, qint64 group = 0)
    {
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code,"
                                                  " vouchercode_storageTransaction_id, vouchercode_customerTransaction_id, VoucherCode_Group4Numbering)"
                                                  " VALUES (:c, :t, :code, :s, :l, :g) RETURNING vouchercode_id"),
                                   {{QStringLiteral("c"), co.company},
                                    {QStringLiteral("t"), family},
                                    {QStringLiteral("code"), code},
                                    {QStringLiteral("s"), stockKind},
                                    {QStringLiteral("l"), ledgerKind},
                                    {QStringLiteral("g"), group}});
        // Both shops get a row of their own that starts at 1. counter() reads one of these rows,
        // so it needs the shop as well as the code.
        for (qint64 shop : {co.shop1, co.shop2})
            db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                     " VoucherCodeShop_number, VoucherCodeShop_Group4Numbering) VALUES (:v, :s, :c, 1, :g)"),
                      {{QStringLiteral("v"), id}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), co.company}, {QStringLiteral("g"), group}});
        return id;
    }

    // Sets a parameter for the fixture's user, replacing an earlier value. It takes three steps:
    // remove the user's old value, make sure the company has a parameter of that code, then store
    // the new value. Calling it twice with the same code leaves one value row, the later one.
    void parameter(const QString &code, const QString &value)
    {
        db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                  {{QStringLiteral("u"), co.user}, {QStringLiteral("c"), code}});
        // Inserts one row when the company has no such user parameter and none when it has, so
        // repeated calls do not pile up definitions. The company and code appear twice in the
        // statement and are bound under two names each.
        db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code)"
                                 " SELECT :co, 'user', :c WHERE NOT EXISTS (SELECT 1 FROM Parameters WHERE parameter_company_id = :co2"
                                 " AND parameter_type = 'user' AND parameter_code = :c2)"),
                  {{QStringLiteral("co"), co.company}, {QStringLiteral("c"), code}, {QStringLiteral("co2"), co.company}, {QStringLiteral("c2"), code}});
        db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                 " Security_UserParameter_Value1) VALUES (:u, :c, :v)"),
                  {{QStringLiteral("u"), co.user}, {QStringLiteral("c"), code}, {QStringLiteral("v"), value}});
    }

    // The header the form posts before the insert.
    static qint64 postHeader(Database &d, qint64 company, qint64 code, qint64 storage, qint64 party, const QString &net, const QString &vat,
                             const QDate &date, const QVariant &number = {})
    {
        // The total is derived here so that it cannot disagree with its parts: net 9 and VAT 0
        // give 9, net 10 and VAT 2.4 give 12.4. Callers pass amounts as text and the sum is taken
        // in Money.
        const QString total = (Money::fromString(net) + Money::fromString(vat)).toString(4);
        return d.scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                       " voucher_shopstorage_id, voucher_Customer_ID, voucher_netvalue, voucher_vatvalue, voucher_totalvalue)"
                                       " VALUES (:c, :code, :n, :d, :s, :p, :net, :vat, :tot) RETURNING Voucher_id"),
                        {{QStringLiteral("c"), company},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("n"), number},
                         {QStringLiteral("d"), date},
                         {QStringLiteral("s"), storage},
                         {QStringLiteral("p"), party},
                         {QStringLiteral("net"), net},
                         {QStringLiteral("vat"), vat},
                         {QStringLiteral("tot"), total}})
            .toLongLong();
    }
    // Writes only the header, for the fixture's customer, first storage and fixed date. The caller
    // still has to add lines with the returned id and then call insert. The net value is not
    // derived from the lines, so the caller keeps them in step: net 9 goes with a line of 2 at
    // 4.5.
    qint64 sale(const QString &net, const QString &vat = QStringLiteral("0"))
    {
        return postHeader(db(), co.company, salesCode, co.storage1, customer, net, vat, date);
    }

    // A scratch line of the slot; net value = quantity × price unless given.
    static qint64 line(Database &d, qint64 user, const QString &key, qint64 voucher, qint64 product, const QString &qty, const QString &price,
                       const QString &net = {}, const QString &finalPrice = {})
    {
        // Quantity 2 at price 4.5 gives a net value of 9. A given net wins over the product, which
        // lets a test store a line whose net differs from quantity times price, as after a
        // discount.
        const Money n = net.isEmpty() ? Money::fromString(qty) * Money::fromString(price) : Money::fromString(net);
        // Falls back to the net value worked out above, so giving only a net sets both figures.
        const Money f = finalPrice.isEmpty() ? n : Money::fromString(finalPrice);
        // A null key is swapped for the same literal that scratchRows uses, so lines written
        // without a key are found by a count without one. The product code and description are
        // built from the product's id and need not match its row in Products.
        return d.scalar(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session,"
                                       " voucherdetail_product_id, voucherdetail_productcode, voucherdetail_productdescription, voucherdetail_quantity,"
                                       " voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_finalPrice)"
                                       " VALUES (:v, :u, :k, :p, :code, :d, :q, :pr, :n, :f) RETURNING VoucherDetail_id"),
                        {{QStringLiteral("v"), voucher},
                         {QStringLiteral("u"), user},
                         {QStringLiteral("k"), key.isNull() ? QStringLiteral("") : key},
                         {QStringLiteral("p"), product},
                         {QStringLiteral("code"), QStringLiteral("P%1").arg(product)},
                         {QStringLiteral("d"), QStringLiteral("Είδος %1").arg(product)},
                         {QStringLiteral("q"), qty},
                         {QStringLiteral("pr"), price},
                         {QStringLiteral("n"), n.toVariant()},
                         {QStringLiteral("f"), f.toVariant()}})
            .toLongLong();
    }
    // Uses the fixture's user and no key, which pairs it with the member insert below. The final
    // price is left out and so equals the net value.
    qint64 line(qint64 voucher, qint64 product, const QString &qty, const QString &price, const QString &net = {})
    {
        return line(db(), co.user, QString(), voucher, product, qty, price, net);
    }

    // Runs the posting for one header. Pass the same user, key and voucher id that were given to
    // line, since these are what tie the scratch rows to the call. The outcome is in the returned
    // ProcResult; a caller that relies on the document being stored should check its returnValue,
    // as the crash test does by expecting 1.
    static ProcResult insert(Database &d, qint64 user, const QString &key, qint64 voucher, int type = 1)
    {
        return d.call(QStringLiteral("VoucherInsert"), {{QStringLiteral("@User_ID"), user},
                                                        {QStringLiteral("@Scratch_Key"), key},
                                                        {QStringLiteral("@Voucher_id"), voucher},
                                                        {QStringLiteral("@Type"), type}});
    }
    ProcResult insert(qint64 voucher, int type = 1) { return insert(db(), co.user, QString(), voucher, type); }

    // Figures read back.
    Money money(const QString &sql, const Binds &binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
    qint64 count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toLongLong(); }
    // Reads the running total kept for the product in that storage, not the sum of its movements.
    // verifyStockEqualsMovements is what compares the two.
    Money stock(qint64 product, qint64 storage)
    {
        return money(QStringLiteral("SELECT prodStorage_totalquantity FROM ProductsStorages WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"),
                     {{QStringLiteral("p"), product}, {QStringLiteral("s"), storage}});
    }
    Money balance(qint64 party)
    {
        return money(QStringLiteral("SELECT Customer_balance FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), party}});
    }
    // Adds up the lines, charges and additions left in one slot of the fixture's user, so 0 means
    // that the slot is empty in all three tables. Two lines and one charge give 3. The voucher is
    // not part of the filter, so rows of several vouchers under the same key are counted together.
    qint64 scratchRows(const QString &key = {})
    {
        const Binds b{{QStringLiteral("u"), co.user}, {QStringLiteral("k"), key.isNull() ? QStringLiteral("") : key}};
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), b)
            + count(QStringLiteral("SELECT COUNT(*) FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), b)
            + count(QStringLiteral("SELECT COUNT(*) FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), b);
    }
    // Reads the stored number of one code in one shop, which voucherCode starts at 1. Comparing it
    // before and after a posting shows whether that shop's counter moved.
    qint64 counter(qint64 code, qint64 shop)
    {
        return count(QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c AND VoucherCodeShop_Shop_id = :s"),
                     {{QStringLiteral("c"), code}, {QStringLiteral("s"), shop}});
    }
};

} // namespace kovira::test
