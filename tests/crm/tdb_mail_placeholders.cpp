// The placeholders of an e-mail template read the party, the document with its related
// records, or the e-shop's wish-list entry through their definitions: only columns of the
// editor's list, only the session company's records, the text scanned on after each value.
#include "crm/model/MailPlaceholders.h"
#include "database/DbError.h"
#include "documents/procedures/print/NumToWords.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDate>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// Greek text in the literals is UTF-8, so it is decoded explicitly instead of through a cast that
// could depend on build settings.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test works on the rows `init` writes: two companies, their parties and documents, and a set
// of placeholder definitions. A test builds a `MailPlaceholders` for one company and user with up
// to three record ids, where 0 stands for a record not given, and compares what `value` or
// `replaceIn` returns. The second company exists so that its ids can be passed in under the first
// one's session.
class MailPlaceholdersTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    // Filled anew by `init`. `foreign` and `foreignDocument` belong to `other`, the rest to `co`,
    // the company that is logged in.
    qint64 customer = 0, supplier = 0, foreign = 0, document = 0, foreignDocument = 0;

    // Inserts the definition directly, with no check of the column or of a title already in use.
    // That is what lets `init` store a duplicate title and columns outside the editor's list. The
    // title is stored with its # marks.
    void field(const char *title, const char *type, const char *column)
    {
        db().exec(s("INSERT INTO EmailTextFields (EmailTextField_Title, EmailTextField_Type, EmailTextField_DataField) VALUES (:t, :y, :f)"),
                  {{s("t"), s(title)}, {s("y"), s(type)}, {s("f"), s(column)}});
    }

    // Makes a document with a code and a salesman of its own on every call, so two documents of
    // one company do not share a code. A test that needs a shared code has to point the second
    // document at the first one's code itself.
    qint64 voucher(const CompanyFixture &f, qint64 party, int number)
    {
        const qint64 code = db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code)"
                                          " VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ') RETURNING vouchercode_id"),
                                        {{s("c"), f.company}})
                                .toLongLong();
        const qint64 salesman = db().scalar(s("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Νίκος Πωλητής') RETURNING salesman_id"),
                                            {{s("c"), f.company}})
                                    .toLongLong();
        // The date and the total are fixed because tests compare their printed forms: 5 March 2026
        // is expected as 05/03/2026 and 124.5 as 124,5.
        return db().scalar(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_Customer_ID,"
                             " voucher_salesman_id, voucher_totalvalue) VALUES (:c, :code, :n, :d, :p, :sm, 124.5) RETURNING Voucher_id"),
                           {{s("c"), f.company}, {s("code"), code}, {s("n"), number}, {s("d"), QDate(2026, 3, 5)}, {s("p"), party}, {s("sm"), salesman}})
            .toLongLong();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows changed
    // by one case are gone in the next. The order matters: parties need the ids of the companies
    // and shops, and documents need the ids of the parties.
    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        other = makeCompany(d, s("Β"), s("B"));
        logIn(co);
        customer = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Firstname"), s("Γιώργος")}});
        supplier = addParty(db(), co.company, co.shop1, 2, {{s("Customer_Lastname"), s("Χονδρέμπορος")}, {s("Customer_Firstname"), s("Άννα")}});
        foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}, {s("Customer_Firstname"), s("Ξένη")}});
        document = voucher(co, customer, 17);
        foreignDocument = voucher(other, foreign, 99);
        field("#όνομα#", "CUSTOMER", "customer_firstname");
        field("#επώνυμο#", "CUSTOMER", "customer_lastname");
        field("#αριθμός#", "VOUCHER", "voucher_number");
        field("#ημερομηνία#", "VOUCHER", "voucher_date");
        field("#σύνολο#", "VOUCHER", "voucher_totalvalue");
        field("#κωδικός#", "VOUCHER", "vouchercode_shortcut");
        field("#πωλητής#", "VOUCHER", "salesman_name");
        field("#πελάτης#", "VOUCHER", "customer_lastname");
        field("#θέση#", "VOUCHER", "job_title");
        // Two definitions share this title but name different columns. Since neither can be
        // preferred, the test expects the title to be refused and not the first match to win.
        field("#διπλό#", "CUSTOMER", "customer_firstname");
        field("#διπλό#", "CUSTOMER", "customer_lastname");
        // Written past the editor: a column outside its list is never read.
        field("#κωδικός χρήστη#", "VOUCHER", "Security_User_password");
        // The column is written prPieces here, while the wish-list test answers with the key
        // PRPIECES, so a match has to ignore case.
        field("#τεμάχια#", "ECOM_WISHLIST", "prPieces");
        // Unlike the password column above, this one passes the check against the list and fails
        // later, when the document's record turns out not to have it. The two cases end
        // differently: an error text for the first, a `DbError` for this one.
        field("#κρυφά#", "VOUCHER", "Security_User_HiddenDataFields");
    }

    void cleanup() { logOut(); }

    void thePartysColumns()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = customer, .voucherId = 0, .wishListId = 0});
        QCOMPARE(p.value(s("#όνομα#")), s("Γιώργος"));
        // Compared without regard to case or accents.
        QCOMPARE(p.value(s("#ΟΝΟΜΑ#")), s("Γιώργος"));
        QCOMPARE(p.value(s("#επώνυμο#")), s("Παπαδόπουλος"));
        // A definition of a record not given: empty.
        QCOMPARE(p.value(s("#αριθμός#")), QString());
        // A supplier is passed through the same `customerId` and answers to the same CUSTOMER
        // definitions, so templates need no separate set for suppliers.
        MailPlaceholders supplierSide(db(), co.company, co.user, {.customerId = supplier, .voucherId = 0, .wishListId = 0});
        QCOMPARE(supplierSide.value(s("#όνομα#")), s("Άννα"));
    }

    void notExactlyOneListedDefinitionIsIllegal()
    {
        // Both records are given, so an error text here cannot come from a missing record. The
        // three titles stand for no definition at all, two definitions, and a single one whose
        // column is not on the list.
        MailPlaceholders p(db(), co.company, co.user, {.customerId = customer, .voucherId = document, .wishListId = 0});
        QCOMPARE(p.value(s("#κανένα#")), MailPlaceholders::illegalField());
        QCOMPARE(p.value(s("#διπλό#")), MailPlaceholders::illegalField());
        QCOMPARE(p.value(s("#κωδικός χρήστη#")), MailPlaceholders::illegalField());
    }

    void theDocumentWithItsRelatedRecords()
    {
        // `customerId` is 0, yet the customer's surname is expected below: a VOUCHER definition
        // reaches the party through the document itself.
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = document, .wishListId = 0});
        QCOMPARE(p.value(s("#αριθμός#")), s("17"));
        QCOMPARE(p.value(s("#ημερομηνία#")), s("05/03/2026"));
        QCOMPARE(p.value(s("#σύνολο#")), s("124,5"));
        QCOMPARE(p.value(s("#κωδικός#")), s("ΤΔΑ"));
        QCOMPARE(p.value(s("#πωλητής#")), s("Νίκος Πωλητής"));
        QCOMPARE(p.value(s("#πελάτης#")), s("Παπαδόπουλος"));
        // The party has no job: empty.
        QCOMPARE(p.value(s("#θέση#")), QString());
        // A listed column the document's record lacks (a user's column it never reads) is a field error.
        bool failed = false;
        // The exception is caught by hand and turned into a flag, so that a normal return, with
        // whatever text, fails the test at the check below.
        try {
            p.value(s("#κρυφά#"));
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void theDocumentsStorageCodeShopStatusMemoWordsAndRelated_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("job title") << s("job_title") << s("Οπτικός");
        QTest::newRow("storage") << s("storage_title") << s("Κεντρική αποθήκη");
        // The document's storage is in the first shop, whose settings hold Α1. The test also
        // stores Β9 for the second shop under the same code, so a lookup by code alone could
        // return the wrong series.
        QTest::newRow("the code's settings in the storage's shop") << s("VoucherCodeShop_Series") << s("Α1");
        QTest::newRow("status text") << s("voucherStatus_Title") << s("Καταχωρημένο");
        QTest::newRow("follow-up memo") << s("VoucherMore_Memo") << s("Παράδοση Τρίτη");
        // The expected words come from the same conversion function, with 1 for Greek and 2 for
        // English. The row therefore checks that the right total and language reach the function,
        // not the wording itself.
        QTest::newRow("total in Greek words") << s("Voucher_TotalInWordsGR") << fnNum_ToWords(Money::fromString(u"124.50"), 1);
        QTest::newRow("total in English words") << s("Voucher_TotalInWordsEN") << fnNum_ToWords(Money::fromString(u"124.50"), 2);
        // The text is built from the related document's code shortcut and number: ΤΔΑ and 17 give
        // ΤΔΑ-17.
        QTest::newRow("related document") << s("Sxetiko") << s("ΤΔΑ-17");
    }

    void theDocumentsStorageCodeShopStatusMemoWordsAndRelated()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        // The job hangs on the customer, not on the document, so job_title is read two steps away:
        // document to party, party to job.
        const qint64 job = db().scalar(s("INSERT INTO Jobs (job_title) VALUES ('Οπτικός') RETURNING job_id")).toLongLong();
        db().exec(s("UPDATE Customers SET Customer_job_id = :j WHERE Customer_id = :k"), {{s("j"), job}, {s("k"), customer}});
        db().exec(s("UPDATE ShopsStorages SET storage_title = 'Κεντρική αποθήκη' WHERE storage_ID = :s"), {{s("s"), co.storage1}});
        // The second document is on the first one's code, in storage 1, and relates to it.
        const qint64 second = voucher(co, customer, 18);
        const qint64 code = db().scalar(s("SELECT voucher_vouchercode_id FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), document}}).toLongLong();
        // The static id 5150 ties the document to its follow-up memo. The memo row below carries
        // that number and not the document's own id, so both statements must use the same value.
        db().exec(s("UPDATE Vouchers SET voucher_vouchercode_id = :code, voucher_shopstorage_id = :st, Voucher_sxetiko_id = :rel, voucher_VoucherStatus_id = 1,"
                    " Voucher_StaticID = 5150 WHERE Voucher_id = :v"),
                  {{s("code"), code}, {s("st"), co.storage1}, {s("rel"), document}, {s("v"), second}});
        // The code's settings of the other shop are not this storage's.
        db().exec(s("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID, VoucherCodeShop_Series)"
                    " VALUES (:code, :s2, :c, 'Β9'), (:code2, :s1, :c2, 'Α1')"),
                  {{s("code"), code}, {s("s2"), co.shop2}, {s("c"), co.company}, {s("code2"), code}, {s("s1"), co.shop1}, {s("c2"), co.company}});
        db().exec(s("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_Memo) VALUES (5150, 'Παράδοση Τρίτη')"));
        // The title stays the same in each row and just the column changes, which lets one test
        // body serve the whole table.
        field("#στήλη#", "VOUCHER", column.toUtf8().constData());
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = second, .wishListId = 0});
        QCOMPARE(p.value(s("#στήλη#")), value);
    }

    void theRelatedDocumentsText()
    {
        field("#σχετικό#", "VOUCHER", "Sxetiko");
        const qint64 second = voucher(co, customer, 18);
        // A new reader is built after each update, so no value read for the previous relation can
        // carry over into the next comparison.
        const auto related = [&](const QVariant &id) {
            db().exec(s("UPDATE Vouchers SET Voucher_sxetiko_id = :r WHERE Voucher_id = :v"), {{s("r"), id}, {s("v"), second}});
            return MailPlaceholders(db(), co.company, co.user, {.customerId = 0, .voucherId = second, .wishListId = 0}).value(s("#σχετικό#"));
        };
        // The id -999 gives two asterisks, while a null relation gives empty text. The two must
        // stay distinct.
        QCOMPARE(related(-999), s("**"));
        QCOMPARE(related(QVariant()), QString());
        QCOMPARE(related(document), s("ΤΔΑ-17"));
        // Another company's document is never named.
        QCOMPARE(related(foreignDocument), QString());
    }

    void anotherCompanysRecordsGiveNothing()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = foreignDocument, .wishListId = 0});
        QCOMPARE(p.value(s("#πελάτης#")), QString());
        MailPlaceholders q(db(), co.company, co.user, {.customerId = foreign, .voucherId = 0, .wishListId = 0});
        // Either outcome is accepted for a foreign party, an exception or some other text. `got`
        // stays empty if the call throws, and the check below rules out just the foreign first
        // name.
        QString got;
        try {
            got = q.value(s("#όνομα#"));
        } catch (const DbError &) {
        }
        QVERIFY(got != s("Ξένη"));
    }

    void theWishListThroughTheEshop()
    {
        // With no `wishList` callback set, the reader answers with the text of `noEshop`, although
        // an id was given.
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = 0, .wishListId = 5});
        QCOMPARE(p.value(s("#τεμάχια#")), MailPlaceholders::noEshop());
        MailPlaceholders q(db(), co.company, co.user, {.customerId = 0, .voucherId = 0, .wishListId = 5});
        int asked = 0;
        // The counter shows how often the e-shop is asked. Two reads of the placeholder must leave
        // it at 1, so the first answer has to be kept by the reader.
        q.wishList = [&asked](qint64 id) -> std::optional<QVariantMap> {
            ++asked;
            return id == 5 ? std::optional<QVariantMap>(QVariantMap{{s("PRPIECES"), 3}}) : std::nullopt;
        };
        QCOMPARE(q.value(s("#τεμάχια#")), s("3"));
        QCOMPARE(q.value(s("#τεμάχια#")), s("3"));
        QCOMPARE(asked, 1);
    }

    void theTextIsScannedOnAfterEachValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("two") << s("Αγαπητέ #όνομα# #επώνυμο#,") << s("Αγαπητέ Γιώργος Παπαδόπουλος,") << true;
        // After the first value the rest holds a single #, which has no partner to close a name,
        // so it is copied unchanged.
        QTest::newRow("a lone mark stays") << s("#όνομα#, τιμή # 5") << s("Γιώργος, τιμή # 5") << true;
        QTest::newRow("none") << s("Καλημέρα") << s("Καλημέρα") << false;
        // The error text contains # marks itself and still counts as a replacement, so the flag is
        // true.
        QTest::newRow("an unknown name") << s("#άγνωστο# τέλος") << s("#ERROR: ILLEGAL FIELD# τέλος") << true;
        // The first value is Γ#. Were the scan to restart inside it, the text would read Γ##όνομα#
        // and the value's own # would pair with the next mark, losing the first name.
        QTest::newRow("a value's own mark not read again") << s("#σήμα##όνομα#") << s("Γ#Γιώργος") << true;
    }

    void theTextIsScannedOnAfterEachValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(bool, replaced);
        field("#σήμα#", "CUSTOMER", "customer_fatherName");
        db().exec(s("UPDATE Customers SET Customer_FatherName = 'Γ#' WHERE Customer_id = :k"), {{s("k"), customer}});
        MailPlaceholders p(db(), co.company, co.user, {.customerId = customer, .voucherId = 0, .wishListId = 0});
        bool did = false;
        QCOMPARE(p.replaceIn(text, &did), result);
        QCOMPARE(did, replaced);
    }
};

KOVIRA_DB_TEST_MAIN(MailPlaceholdersTest)
#include "tdb_mail_placeholders.moc"
