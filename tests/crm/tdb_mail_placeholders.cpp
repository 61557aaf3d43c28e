// The placeholders of an e-mail template read the party, the document with its related
// records, or the e-shop's wish-list entry through their definitions: only columns of the
// editor's list, only the session company's records, the text scanned on after each value.
#include "crm/model/MailPlaceholders.h"
#include "database/DbError.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDate>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class MailPlaceholdersTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture co, other;
    qint64 customer = 0, supplier = 0, foreign = 0, document = 0, foreignDocument = 0;

    void field(const char *title, const char *type, const char *column)
    {
        db().exec(s("INSERT INTO EmailTextFields (EmailTextField_Title, EmailTextField_Type, EmailTextField_DataField) VALUES (:t, :y, :f)"),
                  {{s("t"), s(title)}, {s("y"), s(type)}, {s("f"), s(column)}});
    }

    qint64 voucher(const CompanyFixture &f, qint64 party, int number)
    {
        const qint64 code = db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code)"
                                          " VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ') RETURNING vouchercode_id"),
                                        {{s("c"), f.company}})
                                .toLongLong();
        const qint64 salesman = db().scalar(s("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Νίκος Πωλητής') RETURNING salesman_id"),
                                            {{s("c"), f.company}})
                                    .toLongLong();
        return db().scalar(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_Customer_ID,"
                             " voucher_salesman_id, voucher_totalvalue) VALUES (:c, :code, :n, :d, :p, :sm, 124.5) RETURNING Voucher_id"),
                           {{s("c"), f.company}, {s("code"), code}, {s("n"), number}, {s("d"), QDate(2026, 3, 5)}, {s("p"), party}, {s("sm"), salesman}})
            .toLongLong();
    }

private Q_SLOTS:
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
        field("#διπλό#", "CUSTOMER", "customer_firstname");
        field("#διπλό#", "CUSTOMER", "customer_lastname");
        // Written past the editor: a column outside its list is never read.
        field("#κωδικός χρήστη#", "VOUCHER", "Security_User_password");
        field("#τεμάχια#", "ECOM_WISHLIST", "prPieces");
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
        MailPlaceholders supplierSide(db(), co.company, co.user, {.customerId = supplier, .voucherId = 0, .wishListId = 0});
        QCOMPARE(supplierSide.value(s("#όνομα#")), s("Άννα"));
    }

    void notExactlyOneListedDefinitionIsIllegal()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = customer, .voucherId = document, .wishListId = 0});
        QCOMPARE(p.value(s("#κανένα#")), MailPlaceholders::illegalField());
        QCOMPARE(p.value(s("#διπλό#")), MailPlaceholders::illegalField());
        QCOMPARE(p.value(s("#κωδικός χρήστη#")), MailPlaceholders::illegalField());
    }

    void theDocumentWithItsRelatedRecords()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = document, .wishListId = 0});
        QCOMPARE(p.value(s("#αριθμός#")), s("17"));
        QCOMPARE(p.value(s("#ημερομηνία#")), s("05/03/2026"));
        QCOMPARE(p.value(s("#σύνολο#")), s("124,5"));
        QCOMPARE(p.value(s("#κωδικός#")), s("ΤΔΑ"));
        QCOMPARE(p.value(s("#πωλητής#")), s("Νίκος Πωλητής"));
        QCOMPARE(p.value(s("#πελάτης#")), s("Παπαδόπουλος"));
        // A listed column the document's record lacks is a field error.
        bool failed = false;
        try {
            p.value(s("#θέση#"));
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void anotherCompanysRecordsGiveNothing()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = foreignDocument, .wishListId = 0});
        QCOMPARE(p.value(s("#πελάτης#")), QString());
        MailPlaceholders q(db(), co.company, co.user, {.customerId = foreign, .voucherId = 0, .wishListId = 0});
        QString got;
        try {
            got = q.value(s("#όνομα#"));
        } catch (const DbError &) {
        }
        QVERIFY(got != s("Ξένη"));
    }

    void theWishListThroughTheEshop()
    {
        MailPlaceholders p(db(), co.company, co.user, {.customerId = 0, .voucherId = 0, .wishListId = 5});
        QCOMPARE(p.value(s("#τεμάχια#")), MailPlaceholders::noEshop());
        MailPlaceholders q(db(), co.company, co.user, {.customerId = 0, .voucherId = 0, .wishListId = 5});
        int asked = 0;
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
        QTest::newRow("a lone mark stays") << s("#όνομα#, τιμή # 5") << s("Γιώργος, τιμή # 5") << true;
        QTest::newRow("none") << s("Καλημέρα") << s("Καλημέρα") << false;
        QTest::newRow("an unknown name") << s("#άγνωστο# τέλος") << s("#ERROR: ILLEGAL FIELD# τέλος") << true;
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
