// The lookup procedures behind the pick kinds, driven the way the main window's typed
// dialogs drive them: no match gives 0 and the message, one match its key without a
// window, several the dialog with exactly the user's rows. Rows of another company, codes
// barred to the user and typed % or _ taken as wildcards would all show up here.
#include "core/pick/ui/Lookups.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "core/pick/ui/TSelect_Form.h"
#include "database/Procedure.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>

using namespace kovira;

// Seeds one throwaway database with three small companies, then runs each pick lookup against it
// as a given user and compares the outcome with the rows that user should get. initTestCase fills
// the tables and records every new key under a readable tag in m_id, so the data tables name rows
// by tag and don't depend on real ids. For each data row, lookup() turns a kind number and a text
// argument into one MainLookups call while a ModalDriver answers the windows it opens. The number
// of expected tags decides what is checked: none, one or several. The seed is shared by all tests
// and read after setup, so a row added for one case can change the result of another.
class TestPickLookups : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Lives as long as the test object, so the folder named by KOVIRA_HOME exists throughout the
    // run and is deleted with the object.
    QTemporaryDir m_station;
    QHash<QString, int> m_company; // "A", "B", "C" (C has nothing)
    QHash<QString, int> m_user;    // the user of each company
    // Reading a tag that was not stored gives 0 instead of an error. A misspelt tag in seed data
    // or in a search argument therefore turns into key 0.
    QHash<QString, int> m_id;      // seeded rows by tag
    Database &db() { return m_tdb->db(); }

    // Inserts one row and returns its new key, read back in the same statement through the
    // dialect's returning clause. Table and column names are pasted into the SQL text, so they
    // must be literals from this file; the values go in as binds.
    int insert(const QString &table, const QString &key, const QVariantMap &values)
    {
        QStringList cols, binds;
        Binds b;
        // Columns and placeholders are collected in the same pass over the map, so the nth
        // placeholder belongs to the nth column. The bind name is the lower-cased column name, for
        // instance Bank_Title gives :bank_title.
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            binds << u':' + it.key().toLower();
            b.add(it.key().toLower(), it.value());
        }
        return db().scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), binds.join(u','))
                               + db().dialect().returning(key),
                           b)
            .toInt();
    }
    // A second insert under the same name replaces the first key, so tags must stay unique across
    // all tables. The voucher numbers made in owed() also depend on each new tag enlarging m_id.
    void tag(const QString &name, int id) { m_id.insert(name, id); }

    // Builds the login that a lookup runs under from the seeded user of the company. Company and
    // user always come from the same letter, so tests of foreign rows must pass a foreign key or
    // text as the argument instead.
    Session session(const QString &company)
    {
        Session s;
        s.Company_ID = m_company.value(company);
        s.User_ID = m_user.value(company);
        s.Username = QStringLiteral("user") + company;
        return s;
    }

    // The typed dialog of each kind, with `arg` as its search text (or what stands for it).
    int lookup(MainLookups &l, int kind, const QString &arg)
    {
        // Each kind has its own way of reading arg: plain text, a tag, or two parts joined by a
        // separator. A new kind needs a case here before data rows can use it.
        switch (kind) {
        case 8:
        case 9: {
            // "tag:link" names the code of the document being converted and the link type.
            const QStringList p = arg.split(u':');
            // "vcTDA:2" gives the key of vcTDA and link type 2, which matches the connection row
            // seeded in initTestCase. An empty arg gives 0 and 0, which is how the rows without a
            // conversion ask for the plain list.
            const int from = arg.isEmpty() ? 0 : m_id.value(p.value(0));
            const int link = arg.isEmpty() ? 0 : p.value(1).toInt();
            return kind == 8 ? l.VoucherCodesBuysDialog({}, from, link) : l.VoucherCodesSalesDialog({}, from, link);
        }
        case 10: return l.TransactionStorageCodesDialog(arg);
        case 11: return l.TransactionCustomersCodesDialog(arg);
        case 14: return l.UsersDialog(arg);
        // "#0" is a marker of this test and is not passed on as text: it selects the call with
        // empty text and 0 as the second argument. Any other arg is passed as typed, with 1.
        case 15: return arg == QStringLiteral("#0") ? l.SkeletoiDialog({}, 0) : l.SkeletoiDialog(arg, 1);
        case 16: return l.BillsDialog(arg);
        case 17: return l.CompaniesDialog(arg);
        case 18: {
            // "customerTag:party type"
            const QStringList p = arg.split(u':');
            // The parts are passed in the opposite order to how they are written: "custMany:1"
            // becomes 1 first, then the key of custMany.
            return l.VouchersNotPaidDialog({}, p.value(1).toInt(), m_id.value(p.value(0)));
        }
        case 20: return l.LogariasmoiDialog(arg, QStringLiteral("2025"));
        case 21: return l.FakoiColorsDialog();
        case 22: return l.FakoiEpafhsColorsDialog();
        // Here arg is the tag of a bank, not a search text, so a row can hand over the key of
        // another company's bank.
        case 24: return l.BankCreditCardsDialog(m_id.value(arg));
        case 26: return l.AkoustikaDialog(arg, 1);
        case 27: {
            // This dialog returns the chosen title, not a key. The title is turned back into a key
            // so that the result can be compared like that of the other kinds; that works because
            // the seeded titles all differ. An empty title means nothing was picked and counts as
            // 0.
            const QString title = l.VouchersInfosDialog();
            return title.isEmpty() ? 0
                                   : db().scalar(QStringLiteral("SELECT VoucherInfo_id FROM VouchersInfos WHERE VoucherInfo_Title = :t"),
                                                 {{QStringLiteral("t"), title}})
                                         .toInt();
        }
        case 28: return l.FakoiDialog(arg);
        case 29: return l.FakoiEpafhsDialog(arg);
        case 30: return l.ProductLotIsActiveDialog(arg);
        case 31: return l.ProductsEshopDialog(arg);
        case 32: return l.ManufacturersXLDialog();
        case 33: return l.LogariasmoiBanksDialog(arg);
        case 34: return l.ChargesDialog(arg);
        case 35: return l.InsurancesDialog(arg);
        case 36: {
            // "ΤΔΑ/7" splits into the code ΤΔΑ and the number 7. Codes used in these rows must not
            // contain a slash themselves.
            const QStringList p = arg.split(u'/');
            return l.Vouchers4GDriveDialog({}, p.value(0), p.value(1).toInt());
        }
        }
        // A kind without a case fails its data row, because -1 is neither the 0 of an empty result
        // nor the key of a seeded row.
        return -1;
    }

private Q_SLOTS:
    // Builds all seed data once, parents before children. Later inserts look up earlier keys
    // through m_id, so moving a block above the rows it refers to would silently store 0 as the
    // reference.
    void initTestCase()
    {
        QVERIFY(m_station.isValid());
        QVERIFY(QDir(m_station.path()).mkpath(QStringLiteral("Uses")));
        // Set before the database and the lookups are created, so that code reading the variable
        // finds the temporary folder and not a real station folder. cleanupTestCase removes it
        // again.
        qputenv("KOVIRA_HOME", m_station.path().toUtf8());
        m_tdb = std::make_unique<test::TestDatabase>();

        // Company, shop, storage and user are inserted in that order because each needs a key from
        // the rows before it. The user's list of visible shops holds just the shop made here, so a
        // shop added to the company later stays hidden from that user. C gets these basic rows and
        // nothing more, which makes it the empty company of the tests.
        for (const char *c : {"A", "B", "C"}) {
            const QString name = QString::fromLatin1(c);
            // A has a name of its own so that a search for Αθηνών can match A and neither of the
            // others.
            const int company = insert(QStringLiteral("Companies"), QStringLiteral("company_id"),
                                       {{QStringLiteral("company_name"), name == u'A' ? QStringLiteral("Οπτικά Αθηνών") : QStringLiteral("Εταιρία ") + name}});
            m_company.insert(name, company);
            const int shop = insert(QStringLiteral("Shops"), QStringLiteral("shop_id"),
                                    {{QStringLiteral("shop_company_id"), company}, {QStringLiteral("shop_name"), QStringLiteral("Κεντρικό ") + name}});
            tag(QStringLiteral("shop") + name, shop);
            tag(QStringLiteral("storage") + name, insert(QStringLiteral("ShopsStorages"), QStringLiteral("storage_ID"),
                                                         {{QStringLiteral("storage_Company_ID"), company},
                                                          {QStringLiteral("storage_shop_id"), shop},
                                                          {QStringLiteral("storage_title"), QStringLiteral("Αποθήκη ") + name}}));
            m_user.insert(name, insert(QStringLiteral("Security_Users"), QStringLiteral("Security_User_id"),
                                       {{QStringLiteral("Security_User_Company_ID"), company},
                                        {QStringLiteral("Security_User_username"), QStringLiteral("user") + name},
                                        {QStringLiteral("Security_User_password"), QStringLiteral("x")},
                                        {QStringLiteral("Security_User_lastname"), QStringLiteral("Χρήστης ") + name},
                                        {QStringLiteral("Security_User_Shops2See_Ids"), QString::number(shop)}}));
            tag(QStringLiteral("user") + name, m_user.value(name));
            tag(QStringLiteral("company") + name, company);
        }
        const int A = m_company.value(QStringLiteral("A")), B = m_company.value(QStringLiteral("B"));
        // A second shop of A that A's user may not see.
        const int hiddenShop =
            insert(QStringLiteral("Shops"), QStringLiteral("shop_id"), {{QStringLiteral("shop_company_id"), A}, {QStringLiteral("shop_name"), QStringLiteral("Κρυφό")}});
        // Belongs to company A but lies in the shop missing from the user's list. Documents stored
        // here show whether a lookup filters by shop as well as by company.
        tag(QStringLiteral("storageHidden"), insert(QStringLiteral("ShopsStorages"), QStringLiteral("storage_ID"),
                                                    {{QStringLiteral("storage_Company_ID"), A},
                                                     {QStringLiteral("storage_shop_id"), hiddenShop},
                                                     {QStringLiteral("storage_title"), QStringLiteral("Κρυφή")}}));
        // A second storage in the visible shop. It lets two documents share code and number while
        // both stay visible, which is what makes a lookup by code offer a choice.
        tag(QStringLiteral("storageA2"), insert(QStringLiteral("ShopsStorages"), QStringLiteral("storage_ID"),
                                                {{QStringLiteral("storage_Company_ID"), A},
                                                 {QStringLiteral("storage_shop_id"), m_id.value(QStringLiteral("shopA"))},
                                                 {QStringLiteral("storage_title"), QStringLiteral("Αποθήκη A2")}}));

        // Document codes: type 1 sales, 2 purchases.
        auto code = [&](const char *t, int company, int type, const char *shortcut, const char *description, int active) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("VouchersCodes"), QStringLiteral("vouchercode_id"),
                                             {{QStringLiteral("vouchercode_company_id"), company},
                                              {QStringLiteral("vouchercode_Type"), type},
                                              {QStringLiteral("VoucherCode_isActive"), active},
                                              {QStringLiteral("vouchercode_shortcut"), QString::fromUtf8(shortcut)},
                                              {QStringLiteral("vouchercode_description"), QString::fromUtf8(description)}}));
        };
        code("vcTDA", A, 1, "ΤΔΑ", "Τιμολόγιο", 1);
        code("vcALP", A, 1, "ΑΛΠ", "Απόδειξη", 1);
        // Inactive, and the next one is barred below. Both are sales codes of A, so each would
        // appear in A's sales list if its own filter were dropped.
        code("vcOld", A, 1, "ΠΑΛ", "Παλιό", 0);
        code("vcBarred", A, 1, "ΚΛΕ", "Κλειστό", 1);
        // The single purchase code of A, so the purchase lookup should return it without opening a
        // dialog.
        code("vcTAG", A, 2, "ΤΑΓ", "Τιμολόγιο αγοράς", 1);
        code("vcTDB", B, 1, "ΤΔΒ", "Τιμολόγιο B", 1);
        // A row in this table takes the code away from one user. The code itself stays active, so
        // being barred is tested apart from being inactive.
        insert(QStringLiteral("Security_VouchersCodes"), QStringLiteral("Security_VoucherCode_id"),
               {{QStringLiteral("Security_VoucherCode_User_id"), m_user.value(QStringLiteral("A"))},
                {QStringLiteral("Security_VoucherCode_VoucherCode_id"), m_id.value(QStringLiteral("vcBarred"))}});
        // An invoice converts into a receipt only.
        insert(QStringLiteral("VouchersCodesConnect"), QStringLiteral("VoucherCodeConnect_id"),
               {{QStringLiteral("VoucherCodeConnect_VoucherCode_id"), m_id.value(QStringLiteral("vcTDA"))},
                {QStringLiteral("VoucherCodeConnect_Type"), 2},
                {QStringLiteral("VoucherCodeConnect_VoucherCode_idConnected"), m_id.value(QStringLiteral("vcALP"))}});

        // The type separates the lists: in the data rows kind 11 expects type 1 and kind 10
        // expects type 3.
        auto transaction = [&](const char *t, int company, int type, const char *c, const char *description) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Transactions"), QStringLiteral("transaction_id"),
                                             {{QStringLiteral("Transaction_Company_ID"), company},
                                              {QStringLiteral("transaction_type"), type},
                                              {QStringLiteral("transaction_code"), QString::fromUtf8(c)},
                                              {QStringLiteral("transaction_description"), QString::fromUtf8(description)}}));
        };
        // This description and the next are chosen as a pair. If a typed % acted as a wildcard,
        // "50%" would match both "50%" and "500"; taken literally it matches just this one. Other
        // tables below repeat the same 50% and 500 pairing.
        transaction("trPay50", A, 1, "ΕΙΣ", "Είσπραξη 50%");
        transaction("trPay500", A, 1, "ΕΙΣ5", "Είσπραξη 500");
        transaction("trBarred", A, 1, "ΕΙΣΚ", "Είσπραξη κρυφή");
        transaction("trStock", A, 3, "ΑΠΟ", "Απογραφή");
        transaction("trPayB", B, 1, "ΕΙΣΒ", "Είσπραξη Β");
        // Bars trBarred for A's user. Its description also contains Είσπραξη, so without this row
        // the text search would find three kinds instead of two.
        insert(QStringLiteral("SecurityTransactions"), QStringLiteral("SecurityTransaction_id"),
               {{QStringLiteral("SecurityTransaction_User_id"), m_user.value(QStringLiteral("A"))},
                {QStringLiteral("SecurityTransaction_Transaction_id"), m_id.value(QStringLiteral("trBarred"))}});

        auto bill = [&](const char *t, int company, const char *issuer) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Bills"), QStringLiteral("bill_id"),
                                             {{QStringLiteral("bill_Company_ID"), company},
                                              {QStringLiteral("bill_issuedByCustomer_Lastname"), QString::fromUtf8(issuer)}}));
        };
        bill("billPapa", A, "Παπαδόπουλος");
        bill("billPapa50", A, "Παπαδοπούλου 50%");
        bill("billB", B, "Παπαδάκης");

        // These colours have no company column. The tag is the prefix plus the title, so the
        // expected tags in the data rows contain the Greek word.
        for (const char *c : {"Καφέ", "Γκρι"})
            tag(QStringLiteral("lensColour") + QString::fromUtf8(c),
                insert(QStringLiteral("ProductsFakoi_Color"), QStringLiteral("Fakoi_Color_id"), {{QStringLiteral("Fakoi_Color_Title"), QString::fromUtf8(c)}}));
        tag(QStringLiteral("contactColourBlue"), insert(QStringLiteral("ProductsFakoiEpafhs_Color"), QStringLiteral("fakoiEpafhs_Color_id"),
                                                        {{QStringLiteral("fakoiEpafhs_Color_title"), QStringLiteral("Μπλε")}}));

        auto bank = [&](const char *t, int company, const char *title) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Banks"), QStringLiteral("bank_id"),
                                             {{QStringLiteral("bank_company_id"), company}, {QStringLiteral("bank_title"), QString::fromUtf8(title)}}));
        };
        // A card stores its bank and no company, so its owner can be found just through the bank.
        // The banks must therefore be inserted before the cards.
        auto card = [&](const char *t, const char *bankTag, const char *title) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("BanksCreditCards"), QStringLiteral("BankCreditCard_id"),
                                             {{QStringLiteral("BankCreditCard_bank_id"), m_id.value(QString::fromUtf8(bankTag))},
                                              {QStringLiteral("BankCreditCard_Title"), QString::fromUtf8(title)}}));
        };
        bank("bankNational", A, "Εθνική");
        bank("bankPiraeus", A, "Πειραιώς");
        bank("bankB", B, "Τράπεζα B");
        card("cardVisa", "bankNational", "Visa");
        card("cardMaster", "bankNational", "Mastercard");
        card("cardDiners", "bankPiraeus", "Diners");
        card("cardAmex", "bankB", "Amex");

        // Money accounts: only those of the shops the user sees (not the hidden shop); bank
        // accounts of the company.
        auto account = [&](const char *t, int company, int shop, const char *code, const char *title) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Logariasmoi"), QStringLiteral("Logariasmos_id"),
                                             {{QStringLiteral("Logariasmos_Company_ID"), company},
                                              {QStringLiteral("Logariasmos_Shop_id"), shop},
                                              {QStringLiteral("Logariasmos_code"), QString::fromUtf8(code)},
                                              {QStringLiteral("Logariasmos_title"), QString::fromUtf8(title)}}));
        };
        // The four titles all hold the text ενοικ once case and accents are ignored. What
        // separates them is the owner: two lie in A's visible shop, one in the hidden shop and one
        // in company B.
        account("accRent50", A, m_id.value(QStringLiteral("shopA")), "ΕΝ-1", "Ενοίκιο 50%");
        account("accRent", A, m_id.value(QStringLiteral("shopA")), "ΕΝ-2", "Ενοίκια");
        account("accHidden", A, hiddenShop, "ΕΝ-3", "Ενοίκιο κρυφό");
        account("accB", B, m_id.value(QStringLiteral("shopB")), "ΕΝ-4", "Ενοίκιο Β");
        auto bankAccount = [&](const char *t, int company, const char *bankTag, const char *code, const char *description) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("LogariasmoiBanks"), QStringLiteral("LogariasmosBank_id"),
                                             {{QStringLiteral("LogariasmosBank_Company_id"), company},
                                              {QStringLiteral("LogariasmosBank_Bank_id"), m_id.value(QString::fromUtf8(bankTag))},
                                              {QStringLiteral("LogariasmosBank_Code"), QString::fromUtf8(code)},
                                              {QStringLiteral("LogariasmosBank_Description"), QString::fromUtf8(description)}}));
        };
        // The bank's name is deliberately absent from the code and description here, so a search
        // for εθνικη can find this account just by following it to its bank.
        bankAccount("bankAccSight", A, "bankNational", "ΤΡ-1", "Όψεως");
        bankAccount("bankAccSave50", A, "bankPiraeus", "ΤΡ-2", "Ταμιευτηρίου 50%");
        bankAccount("bankAccB", B, "bankB", "ΤΡ-3", "Όψεως Β");

        auto info = [&](const char *t, int company, const char *title) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("VouchersInfos"), QStringLiteral("VoucherInfo_id"),
                                             {{QStringLiteral("VoucherInfo_Company_ID"), company}, {QStringLiteral("VoucherInfo_Title"), QString::fromUtf8(title)}}));
        };
        info("infoSale", A, "Πώληση");
        info("infoReturn", A, "Επιστροφή");
        info("infoB", B, "Αιτιολογία B");

        // active is a 0 or 1 flag. With makerOld at 0, the list for A must hold two of its three
        // manufacturers.
        auto maker = [&](const char *t, int company, const char *name, int active) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("ProductsManufacturers"), QStringLiteral("manufacturer_id"),
                                             {{QStringLiteral("manufacturer_company_id"), company},
                                              {QStringLiteral("manufacturer_name"), QString::fromUtf8(name)},
                                              {QStringLiteral("manufacturer_isActive"), active}}));
        };
        maker("makerRayBan", A, "Ray-Ban", 1);
        maker("makerOakley", A, "Oakley", 1);
        maker("makerOld", A, "Παλιός", 0);
        maker("makerB", B, "Silhouette", 1);

        // Charge kinds are shared: no company of their own.
        auto charge = [&](const char *t, const char *title) {
            tag(QString::fromUtf8(t),
                insert(QStringLiteral("Charges"), QStringLiteral("Charge_id"), {{QStringLiteral("Charge_Title"), QString::fromUtf8(title)}}));
        };
        // Of the three charges, two share the word Μεταφορικά and the third does not. That tells a
        // text search, which gives two, from an empty search, which gives all three.
        charge("chargeFreight50", "Μεταφορικά 50%");
        charge("chargeFreight500", "Μεταφορικά 500");
        charge("chargePacking", "Συσκευασία");

        // Insurers carry no company either. Both titles start with Ασφάλεια, so that word opens
        // the dialog, while "50%" must narrow the result to the first.
        for (const auto &[t, title] : {std::pair{"insLife50", "Ασφάλεια Ζωής 50%"}, std::pair{"insHealth500", "Ασφάλεια Υγείας 500"}})
            tag(QString::fromUtf8(t),
                insert(QStringLiteral("Insurances"), QStringLiteral("Insurance_id"), {{QStringLiteral("Insurance_Title"), QString::fromUtf8(title)}}));

        // Code and storage are given as tags and must be seeded already. The document's company is
        // passed separately and has to agree with the company behind both tags.
        auto voucher = [&](const char *t, int company, const char *codeTag, int number, const char *storageTag) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Vouchers"), QStringLiteral("Voucher_id"),
                                             {{QStringLiteral("Voucher_Company_ID"), company},
                                              {QStringLiteral("voucher_vouchercode_id"), m_id.value(QString::fromUtf8(codeTag))},
                                              {QStringLiteral("voucher_number"), number},
                                              {QStringLiteral("voucher_shopstorage_id"), m_id.value(QString::fromUtf8(storageTag))},
                                              {QStringLiteral("voucher_customer_name"), QStringLiteral("Πελάτης")}}));
            // Voucher_StaticID takes the row's own key, which is not known until the insert has
            // returned, hence the second statement.
            db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), m_id.value(QString::fromUtf8(t))}});
        };
        // lots fills product_LotIsActive, the flag that the lot product lookup depends on. noLots
        // has a matching title but 0 here, so it must stay out of that lookup.
        auto product = [&](const char *t, int company, const char *c, const char *title, int lots) {
            tag(QString::fromUtf8(t), insert(QStringLiteral("Products"), QStringLiteral("product_id"),
                                             {{QStringLiteral("product_company_id"), company},
                                              {QStringLiteral("product_code"), QString::fromUtf8(c)},
                                              {QStringLiteral("product_title"), QString::fromUtf8(title)},
                                              {QStringLiteral("product_LotIsActive"), lots}}));
        };
        product("lotDrops50", A, "LOT1", "Κολλύριο 50%", 1);
        product("lotDrops500", A, "LOT2", "Κολλύριο 500", 1);
        product("noLots", A, "NOLOT", "Κολλύριο χωρίς", 0);
        product("lotB", B, "LOTB", "Κολλύριο B", 1);

        // Makes a product without lots, then sets its category and its inactive flag. In the data
        // rows category 1 answers to lenses, 2 to contact lenses, 3 and 4 to frames and
        // sunglasses, and 5 to hearing aids. Because lots is 0, these products cannot turn up in
        // the lot product tests.
        auto optical = [&](const char *t, int company, const char *c, const char *title, int category, int inactive) {
            product(t, company, c, title, 0);
            db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :cat, Product_notActive = :x WHERE product_id = :p"),
                      {{QStringLiteral("cat"), category}, {QStringLiteral("x"), inactive}, {QStringLiteral("p"), m_id.value(QString::fromUtf8(t))}});
        };
        optical("frame50", A, "SK1", "Σκελετός Ray 50%", 3, 0);
        optical("sun500", A, "SK2", "Γυαλιά ηλίου 500", 4, 0);
        // Matches the frame pattern σκελετος* just as frame50 does. It is inactive, so the pattern
        // still has to give a single row.
        optical("frameOld", A, "SK3", "Σκελετός παλιός", 3, 1);
        optical("frameB", B, "SKB", "Σκελετός B", 3, 0);
        optical("lens15", A, "FK1", "Φακός 1.5", 1, 0);
        optical("lens16", A, "FK2", "Φακός 1.6", 1, 0);
        // The title starts with the same word as the two lenses. Only the category keeps it out of
        // the lens list and the lenses out of its own.
        optical("contact", A, "FE1", "Φακός επαφής", 2, 0);
        optical("hearingAid", A, "AK1", "Ακουστικό CIC", 5, 0);
        // The flag is spread across the other properties: one product with lots, one without, and
        // one of company B. lotDrops500 is left out, so searching its code LOT2 must find nothing
        // in the e-shop list.
        db().exec(QStringLiteral("UPDATE Products SET product_eshopisActive = 1 WHERE product_id IN (:a, :b, :c)"),
                  {{QStringLiteral("a"), m_id.value(QStringLiteral("lotDrops50"))},
                   {QStringLiteral("b"), m_id.value(QStringLiteral("noLots"))},
                   {QStringLiteral("c"), m_id.value(QStringLiteral("lotB"))}});
        // Neither the title nor the code of lens15 starts with SUP, so a hit on SUP-9 can come
        // just from the barcode.
        db().exec(QStringLiteral("UPDATE Products SET Product_SupplierBarCode2 = 'SUP-9' WHERE product_id = :p"),
                  {{QStringLiteral("p"), m_id.value(QStringLiteral("lens15"))}});

        // Unpaid documents: totals and the amounts paid.
        auto customer = [&](const char *t, int company, const char *partyCode) {
            // The code is not unique across companies: custMany of A and custB of B both have Π1.
            // A party is therefore identified by its key in these tests, not by its code.
            tag(QString::fromUtf8(t), insert(QStringLiteral("Customers"), QStringLiteral("Customer_id"),
                                             {{QStringLiteral("Customer_Company_ID"), company},
                                              {QStringLiteral("Customer_CustomerType"), 1},
                                              {QStringLiteral("Customer_Code"), QString::fromUtf8(partyCode)}}));
        };
        customer("custMany", A, "Π1");
        customer("custOne", A, "Π2");
        customer("custNone", A, "Π3");
        customer("custB", B, "Π1");
        // Creates a document through voucher() and then fills in party, amounts and the cancelled
        // flag. What is still owed is total minus paid, so 100 with 40 paid leaves 60.
        auto owed = [&](const char *t, int company, const char *codeTag, const char *customerTag, const char *storageTag, double total,
                        double paid, int canceled) {
            // Every call adds a tag, so m_id.size() grows and the numbers differ from one another.
            // Starting from 100 keeps them away from 7 and 9, which the lookup by code and number
            // expects, and from 1, which it expects to be missing.
            voucher(t, company, codeTag, 100 + int(m_id.size()), storageTag);
            db().exec(QStringLiteral("UPDATE Vouchers SET voucher_Customer_ID = :p, voucher_totalvalue = :t, Voucher_TotalValuePaid = :paid,"
                                     " Voucher_Canceled = :x, voucher_date = :d WHERE Voucher_id = :v"),
                      {{QStringLiteral("p"), m_id.value(QString::fromUtf8(customerTag))},
                       {QStringLiteral("t"), total},
                       {QStringLiteral("paid"), paid},
                       {QStringLiteral("x"), canceled},
                       {QStringLiteral("d"), QDateTime(QDate(2024, 3, 1), QTime(10, 0))},
                       {QStringLiteral("v"), m_id.value(QString::fromUtf8(t))}});
        };
        // Six documents belong to custMany. For sales, owedFull with 100 open and owedPart with 60
        // open remain; owedPaid has nothing open, owedCanceled is cancelled, and owedHiddenShop
        // lies in a shop the user doesn't see. owedPurchase has a purchase code and is offered
        // under the other type.
        owed("owedFull", A, "vcTDA", "custMany", "storageA", 100, 0, 0);
        owed("owedPart", A, "vcTDA", "custMany", "storageA", 100, 40, 0);
        owed("owedPaid", A, "vcTDA", "custMany", "storageA", 50, 50, 0);
        owed("owedCanceled", A, "vcTDA", "custMany", "storageA", 80, 0, 1);
        owed("owedHiddenShop", A, "vcTDA", "custMany", "storageHidden", 10, 0, 0);
        owed("owedPurchase", A, "vcTAG", "custMany", "storageA", 30, 0, 0);
        // 20 minus 19.99 leaves 0.01, the smallest open amount in the seed. Rounding to whole
        // units in the lookup would make it look paid; owedNone next to it is the true zero.
        owed("owedOne", A, "vcTDA", "custOne", "storageA", 20, 19.99, 0);
        owed("owedNone", A, "vcTDA", "custNone", "storageA", 20, 20, 0);
        owed("owedB", B, "vcTDB", "custB", "storageB", 70, 0, 0);

        // These documents have no party, so they stay out of the unpaid lists. doc7 and doc7hidden
        // share code and number but not the shop, while doc9 and doc9second differ just in the
        // storage.
        voucher("doc7", A, "vcTDA", 7, "storageA");
        voucher("doc7hidden", A, "vcTDA", 7, "storageHidden");
        voucher("doc9", A, "vcTDA", 9, "storageA");
        voucher("doc9second", A, "vcTDA", 9, "storageA2");
        voucher("docB7", B, "vcTDB", 7, "storageB");
    }

    // The variable points into m_station, which disappears with the test object, so it must not
    // outlive the tests.
    void cleanupTestCase() { qunsetenv("KOVIRA_HOME"); }

    // Each row runs lookupFindsTheUsersRows once. The size of the last column picks the checks:
    // empty expects the message, one tag expects its key with no window, several expect the
    // dialog. A row name ending in "is refused" switches to the error checks, so rewording such a
    // name changes what is tested.
    void lookupFindsTheUsersRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("expected"); // tags of the rows offered

        const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
        // The values are streamed in the order in which the columns were added above; Qt Test
        // checks each against the type of its column.
        auto row = [](const char *name, int kind, const QString &company, const QString &arg, const QStringList &expected) {
            QTest::newRow(name) << kind << company << arg << expected;
        };
        // Document codes: active, not barred, of the family, of the company.
        row("sales codes: the active unbarred ones", 9, A, {}, {QStringLiteral("vcTDA"), QStringLiteral("vcALP")});
        row("purchase codes: the only one", 8, A, {}, {QStringLiteral("vcTAG")});
        // Without the conversion this user gets two sales codes. Starting from vcTDA with link 2
        // leaves vcALP alone, and a single match comes back without a dialog.
        row("sales codes: a conversion offers only the linked code", 9, A, QStringLiteral("vcTDA:2"), {QStringLiteral("vcALP")});
        row("sales codes: another company's code only to its user", 9, B, {}, {QStringLiteral("vcTDB")});
        row("purchase codes: an empty company", 8, C, {}, {});
        // Transaction kinds.
        row("transactions: the text in descriptions", 11, A, QStringLiteral("ΕΙΣΠΡΑΞΗ"), {QStringLiteral("trPay50"), QStringLiteral("trPay500")});
        row("transactions: % typed is literal", 11, A, QStringLiteral("50%"), {QStringLiteral("trPay50")});
        // As a wildcard, _ would stand for the middle zero and "5_0" would match "500". Taken
        // literally, no description contains it.
        row("transactions: _ typed is literal", 11, A, QStringLiteral("5_0"), {});
        // Empty text on side 10 gives the one kind of type 3, so the filter by side is checked
        // without any help from the text.
        row("transactions: another side", 10, A, {}, {QStringLiteral("trStock")});
        row("transactions: no match", 11, A, QStringLiteral("κανένα"), {});
        // A's barred kind must be missing even when everything is listed, so the bar doesn't
        // depend on the search text.
        row("transactions: * lists every kind of the side", 11, A, QStringLiteral("*"), {QStringLiteral("trPay50"), QStringLiteral("trPay500")});
        row("transactions: another company's own", 11, B, QStringLiteral("είσπραξη"), {QStringLiteral("trPayB")});
        // Users and companies.
        row("users: one of the company", 14, A, QStringLiteral("χρηστης"), {QStringLiteral("userA")});
        // The text matches the name of company A, but the user belongs to B, so the match must be
        // hidden. The next row shows that the same word works for A's own user.
        row("companies: only the user's own", 17, B, QStringLiteral("αθηνών"), {});
        row("companies: the user's own found", 17, A, QStringLiteral("ΑΘΗΝΩΝ"), {QStringLiteral("companyA")});
        // Cheques.
        row("bills: issuer holds the text", 16, A, QStringLiteral("παπαδ"), {QStringLiteral("billPapa"), QStringLiteral("billPapa50")});
        row("bills: % typed is literal", 16, A, QStringLiteral("50%"), {QStringLiteral("billPapa50")});
        row("bills: another company's", 16, B, QStringLiteral("ΠΑΠΑΔ"), {QStringLiteral("billB")});
        row("bills: no match", 16, A, QStringLiteral("Ζ"), {});
        // Money and bank accounts.
        row("money accounts: the text in titles, shops the user sees", 20, A, QStringLiteral("ενοικ"),
            {QStringLiteral("accRent50"), QStringLiteral("accRent")});
        row("money accounts: % typed is literal", 20, A, QStringLiteral("50%"), {QStringLiteral("accRent50")});
        row("money accounts: no match", 20, A, QStringLiteral("χ"), {});
        row("money accounts: another company's", 20, B, QStringLiteral("ΕΝΟΙΚ"), {QStringLiteral("accB")});
        row("bank accounts: by the bank's title", 33, A, QStringLiteral("εθνικη"), {QStringLiteral("bankAccSight")});
        row("bank accounts: % typed is literal", 33, A, QStringLiteral("50%"), {QStringLiteral("bankAccSave50")});
        // An empty text lists all accounts of the company here, and bankAccB has to stay out.
        row("bank accounts: every one of the company", 33, A, {}, {QStringLiteral("bankAccSight"), QStringLiteral("bankAccSave50")});
        row("bank accounts: not another company's", 33, A, QStringLiteral("τραπεζα b"), {});
        row("bank accounts: another company's own", 33, B, QStringLiteral("ΟΨΕΩΣ"), {QStringLiteral("bankAccB")});
        // Lens colours (one list for the whole database).
        row("lens colours", 21, A, {}, {QStringLiteral("lensColourΚαφέ"), QStringLiteral("lensColourΓκρι")});
        row("contact lens colours", 22, A, {}, {QStringLiteral("contactColourBlue")});
        // Credit cards of a bank.
        row("cards: of the bank", 24, A, QStringLiteral("bankNational"), {QStringLiteral("cardVisa"), QStringLiteral("cardMaster")});
        row("cards: one bank one card", 24, A, QStringLiteral("bankPiraeus"), {QStringLiteral("cardDiners")});
        // The key belongs to a real bank with a card, but one of company B. The expected answer is
        // the error text, not an empty list.
        row("cards: another company's bank is refused", 24, A, QStringLiteral("bankB"), {});
        // Document reasons and manufacturers.
        row("reasons of the company", 27, A, {}, {QStringLiteral("infoSale"), QStringLiteral("infoReturn")});
        row("reasons: another company's one", 27, B, {}, {QStringLiteral("infoB")});
        row("reasons: an empty company", 27, C, {}, {});
        row("manufacturers: the active ones", 32, A, {}, {QStringLiteral("makerRayBan"), QStringLiteral("makerOakley")});
        row("manufacturers: another company's", 32, B, {}, {QStringLiteral("makerB")});
        row("manufacturers: an empty company", 32, C, {}, {});
        // Charges and insurers.
        row("charges: title holds the text", 34, A, QStringLiteral("μεταφορ"), {QStringLiteral("chargeFreight50"), QStringLiteral("chargeFreight500")});
        row("charges: % typed is literal", 34, A, QStringLiteral("50%"), {QStringLiteral("chargeFreight50")});
        // The same two keys come back for a user of another company, which fits a table without an
        // owner.
        row("charges: the other company sees the same kinds", 34, B, QStringLiteral("ΜΕΤΑΦΟΡ"),
            {QStringLiteral("chargeFreight50"), QStringLiteral("chargeFreight500")});
        row("charges: empty text lists every kind", 34, B, QString(),
            {QStringLiteral("chargeFreight50"), QStringLiteral("chargeFreight500"), QStringLiteral("chargePacking")});
        row("insurers: title holds the text", 35, A, QStringLiteral("ασφαλεια"), {QStringLiteral("insLife50"), QStringLiteral("insHealth500")});
        row("insurers: % typed is literal", 35, A, QStringLiteral("50%"), {QStringLiteral("insLife50")});
        row("insurers: no match", 35, A, QStringLiteral("χ"), {});
        // Frames and sunglasses: the typed text is the pattern, "*" its only wildcard.
        row("frames: every active one", 15, A, QStringLiteral("*"), {QStringLiteral("frame50"), QStringLiteral("sun500")});
        row("frames: the first ones", 15, A, QStringLiteral("#0"), {QStringLiteral("frame50"), QStringLiteral("sun500")});
        // Frames are matched against the whole title. "σκελετος*" covers "Σκελετός Ray 50%"
        // because case and accents are ignored and the star takes the rest; frameOld fits too but
        // is inactive.
        row("frames: * as wildcard, folded", 15, A, QStringLiteral("σκελετος*"), {QStringLiteral("frame50")});
        // The star covers everything before the final "50%". Were % a wildcard as well, "Γυαλιά
        // ηλίου 500" would match and a dialog would open.
        row("frames: % typed is literal", 15, A, QStringLiteral("*50%"), {QStringLiteral("frame50")});
        // The text is just the beginning of a title and has no star, so it must match nothing. A
        // lookup that added its own wildcard would return frame50.
        row("frames: no wildcard added", 15, A, QStringLiteral("σκελετ"), {});
        row("frames: another company's", 15, B, QStringLiteral("*"), {QStringLiteral("frameB")});
        // Lenses: prefix on title and code, supplier barcodes 1-4 exact.
        row("lenses: by prefix", 28, A, QStringLiteral("φακ"), {QStringLiteral("lens15"), QStringLiteral("lens16")});
        row("lenses: one by its title", 28, A, QStringLiteral("ΦΑΚΟΣ 1.5"), {QStringLiteral("lens15")});
        // "1.5" stands inside the title of lens15 but not at its start, so a search anywhere in
        // the title would wrongly succeed here.
        row("lenses: prefix, not anywhere", 28, A, QStringLiteral("1.5"), {});
        row("lenses: a supplier barcode as typed", 28, A, QStringLiteral("SUP-9"), {QStringLiteral("lens15")});
        // SUP is the start of barcode SUP-9, yet it must not match: barcodes are compared whole,
        // while titles and codes are compared by their beginning.
        row("lenses: a supplier barcode not by prefix", 28, A, QStringLiteral("SUP"), {});
        row("contact lenses: their own category", 29, A, QStringLiteral("φακ"), {QStringLiteral("contact")});
        row("hearing aids: their own category", 26, A, QStringLiteral("ακουστ"), {QStringLiteral("hearingAid")});
        row("hearing aids: lenses are not", 26, A, QStringLiteral("φακ"), {});
        // The hearing form appends "*" to what is typed: it closes the prefix.
        row("hearing aids: prefix closed by *", 26, A, QStringLiteral("ακουστ*"), {QStringLiteral("hearingAid")});
        row("hearing aids: * lists them", 26, A, QStringLiteral("*"), {QStringLiteral("hearingAid")});
        // Products offered in the e-shop.
        row("e-shop: the flagged ones", 31, A, QStringLiteral("κολλύριο"), {QStringLiteral("lotDrops50"), QStringLiteral("noLots")});
        row("e-shop: % typed is literal", 31, A, QStringLiteral("50%"), {QStringLiteral("lotDrops50")});
        row("e-shop: not flagged", 31, A, QStringLiteral("LOT2"), {});
        row("e-shop: another company's", 31, B, QStringLiteral("κολλύριο"), {QStringLiteral("lotB")});
        // Products that take lots.
        row("lot products: description holds the text", 30, A, QStringLiteral("κολλυριο"), {QStringLiteral("lotDrops50"), QStringLiteral("lotDrops500")});
        row("lot products: % typed is literal", 30, A, QStringLiteral("50%"), {QStringLiteral("lotDrops50")});
        // The word appears in the title of noLots, which the e-shop rows do find. Here the lot
        // flag alone excludes it.
        row("lot products: one without lots left out", 30, A, QStringLiteral("χωρίς"), {});
        row("lot products: another company's", 30, B, QStringLiteral("ΚΟΛΛΥΡΙΟ"), {QStringLiteral("lotB")});
        // Unpaid documents of a party.
        row("unpaid: not cancelled, not paid, in a shop the user sees", 18, A, QStringLiteral("custMany:1"),
            {QStringLiteral("owedFull"), QStringLiteral("owedPart")});
        row("unpaid: the party's purchases", 18, A, QStringLiteral("custMany:2"), {QStringLiteral("owedPurchase")});
        row("unpaid: a cent still owed", 18, A, QStringLiteral("custOne:1"), {QStringLiteral("owedOne")});
        row("unpaid: all paid", 18, A, QStringLiteral("custNone:1"), {});
        // custB exists and owes 70, so this shows that the key is refused for its company. The
        // next row uses the same party under its own company and finds the document.
        row("unpaid: another company's party is refused", 18, A, QStringLiteral("custB:1"), {});
        row("unpaid: its own company", 18, B, QStringLiteral("custB:1"), {QStringLiteral("owedB")});
        // A document by code and number, in the shops the user sees.
        row("document by code: the hidden shop's left out", 36, A, QStringLiteral("ΤΔΑ/7"), {QStringLiteral("doc7")});
        // The typed code is in lower case and still finds ΤΔΑ. Both documents number 9 are
        // visible, so the user has to choose between them in the dialog.
        row("document by code: any case, two storages", 36, A, QStringLiteral("τδα/9"), {QStringLiteral("doc9"), QStringLiteral("doc9second")});
        row("document by code: no such number", 36, A, QStringLiteral("ΤΔΑ/1"), {});
        // ΤΔΒ number 7 does exist, in company B. For A it must look exactly like a number that
        // isn't there, with the ordinary message and no error.
        row("document by code: another company's code", 36, A, QStringLiteral("ΤΔΒ/7"), {});
        row("document by code: its own company", 36, B, QStringLiteral("ΤΔΒ/7"), {QStringLiteral("docB7")});
    }

    // Runs one data row: turns tags into keys, starts the lookup with a driver ready to answer its
    // windows, then checks result, rows and messages together. All three are checked because a
    // right key could still come with an unwanted message or dialog.
    void lookupFindsTheUsersRows()
    {
        QFETCH(int, kind);
        QFETCH(QString, company);
        QFETCH(QString, arg);
        QFETCH(QStringList, expected);

        QList<int> want;
        for (const QString &t : expected) {
            // Stops on a misspelt expected tag. Otherwise it would become key 0 and the failure
            // would look like a wrong lookup.
            QVERIFY2(m_id.contains(t), qPrintable(t));
            want << m_id.value(t);
        }
        // Both lists are sorted before they are compared, so these tests check which rows are
        // offered and say nothing about their order.
        std::sort(want.begin(), want.end());

        QStringList messages;
        QList<int> shown; // keys of the rows of a shown dialog
        int chosen = -1;
        // The lookup blocks while a modal window is open, so the driver must exist before the call
        // and act from inside it. It writes to the local variables above by reference; they are
        // declared first and so outlive it.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // The text is noted before the box is accepted, because closing it lets the lookup
                // continue and return.
                messages << box->text();
                box->accept();
            } else if (auto *form = qobject_cast<TSelect_Form *>(w)) {
                PickModel *rows = form->dataset();
                // The model loads its rows in portions. Without fetching until nothing is left, a
                // longer list would be compared by its first portion alone.
                while (rows->canFetchMore({}))
                    rows->fetchMore({});
                for (int r = 0; r < rows->rowCount(); ++r)
                    shown << rows->fieldValue(r, form->kind()->returnedField).toInt();
                // Picks the second row rather than the first, so a lookup that ignored the focus
                // and returned the first key would fail. chosen is read while shown is still in
                // display order.
                form->grid()->setFocusedRow(1);
                chosen = shown.value(1);
                test::ModalDriver::click(form, QStringLiteral("btn_select"));
            } else {
                // Closes any other window so that the lookup can return and the run doesn't hang
                // on it.
                w->close();
            }
        });
        const Session s = session(company);
        MainLookups lookups(db(), s);
        const int result = lookup(lookups, kind, arg);

        // Tested before the expected list, because refused rows have an empty list too and would
        // otherwise be checked against the ordinary "no records" message.
        if (QByteArray(QTest::currentDataTag()).endsWith("is refused")) {
            // Another company's id is refused by the call layer: the dialog's error text, nothing picked.
            QCOMPARE(result, 0);
            QVERIFY(shown.isEmpty());
            QCOMPARE(messages, QStringList{QString::fromUtf8("Εντοπίστηκε σφάλμα συστήματος.\nΠαρακαλώ, προσπαθήστε ξανά.")});
        } else if (want.isEmpty()) {
            QCOMPARE(result, 0);
            QVERIFY(shown.isEmpty());
            // Kind 36 has its own text for a missing document. The constants may hold \r\n, which
            // is reduced to \n to compare with the text collected from the box. Comparing whole
            // lists also proves that the message came exactly once.
            QCOMPARE(messages, QStringList{QString(kind == 36 ? PickText::NoDriveRecord : PickText::NoRecords).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))});
        } else if (want.size() == 1) {
            QCOMPARE(result, want.first());
            // An empty list here shows that no selection dialog was opened, as a lone match has to
            // come back directly.
            QVERIFY(shown.isEmpty());
            QCOMPARE(messages, QStringList());
        } else {
            // Sorting is safe at this point because chosen already holds the key itself, not a
            // position in the list.
            std::sort(shown.begin(), shown.end());
            QCOMPARE(shown, want);
            QCOMPARE(result, chosen);
            QCOMPARE(messages, QStringList());
        }
    }

    // The user list of the pick dialog never carries a password or its hash.
    void userListCarriesNoSecret()
    {
        // Calls the procedure directly, since a column that the grid doesn't display would still
        // travel in the result set.
        const ProcResult r = db().call(QStringLiteral("SelectUser"), {{QStringLiteral("@Company_ID"), m_company.value(QStringLiteral("A"))},
                                                                      {QStringLiteral("@User_ID"), m_user.value(QStringLiteral("A"))},
                                                                      {QStringLiteral("@Security_User_ID"), 0},
                                                                      {QStringLiteral("@Security_User_SearchString"), QString()},
                                                                      {QStringLiteral("@Search_Type"), 1}});
        // Company A has one seeded user. Requiring its row first makes sure the column check below
        // runs on a real result and doesn't pass on an empty one.
        QCOMPARE(r.resultSet().rowCount(), 1);
        // Names are compared without regard to case, because databases may report the same column
        // in different case.
        for (const QString &c : r.resultSet().columns) {
            QVERIFY2(c.compare(QStringLiteral("Security_User_password"), Qt::CaseInsensitive) != 0, qPrintable(c));
            QVERIFY2(c.compare(QStringLiteral("Security_User_secretpass"), Qt::CaseInsensitive) != 0, qPrintable(c));
        }
    }

    // A user unknown to the database finds nothing, whatever company the call names.
    void unknownUserFindsNothing_data()
    {
        // The parameter name is a column of its own because the procedures spell it differently,
        // @User_id or @User_ID, and each row passes the spelling listed for its procedure.
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("userParam");
        QTest::newRow("SelectVouchersInfos") << QStringLiteral("SelectVouchersInfos") << QStringLiteral("@User_id");
        QTest::newRow("SelectManufacturers") << QStringLiteral("SelectManufacturers") << QStringLiteral("@User_id");
        QTest::newRow("SelectInsurance") << QStringLiteral("SelectInsurance") << QStringLiteral("@User_ID");
        QTest::newRow("SelectProductsColors") << QStringLiteral("SelectProductsColors") << QStringLiteral("@User_id");
        QTest::newRow("SelectCharge") << QStringLiteral("SelectCharge") << QStringLiteral("@User_ID");
    }

    void unknownUserFindsNothing()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, userParam);
        // 999999 lies far above the keys of the three seeded users. No company is passed, so the
        // unknown user is the main thing the procedure has to go by.
        Params p{{userParam, 999999}};
        // These two are also given a search type, as an extra parameter that the other three calls
        // do without.
        if (procedure == QStringLiteral("SelectInsurance") || procedure == QStringLiteral("SelectCharge"))
            p.insert(QStringLiteral("@Search_Type"), 1);
        const ProcResult r = db().call(procedure, p);
        // Charges and insurers are stored without a company, so a filter by company alone could
        // not empty those lists; the unknown user has to.
        QCOMPARE(r.resultSet().rowCount(), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the slots would not be known to Qt Test.
KOVIRA_DB_TEST_MAIN(TestPickLookups)
#include "tdb_pick_lookups.moc"
