// The Opsys import on both engines: two jobs give two prescriptions (one for a customer
// found by folded name and phone, one for a customer made from the job), the distance
// values with the additions in the prism columns; the same file again adds nothing and
// counts both skipped; a refused job halfway and a bad value in the file write nothing;
// company B's import never finds or changes company A's customers; the window's messages.
#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "database/DbError.h"
#include "database/ProcedureRight.h"
#include "optics/model/OpsysFile.h"
#include "optics/procedures/OpsysImport.h"
#include "optics/ui/TOpsys_Form.h"
#include "tests/documents/UserParameters.h"
#include "tests/optics/OpsysFixture.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {
// Decodes the source's UTF-8 bytes; the Greek texts go through here, while plain ASCII uses
// QStringLiteral.
QString s(const char *text) { return QString::fromUtf8(text); }

// Filled by record() and read by window(). init() empties it before each test, and window()
// empties it once more between its two forms.
QStringList g_messages;
// Takes the place of the message box and answers OK. The two texts are joined with a bar, so a
// message without a small text ends in a bare "|", as "Δεν έχετε επιλέξει αρχείο.|" does below.
int record(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    g_messages << big + u'|' + small;
    return mrOk;
}

// Reads the text and turns each job into the values the procedure takes. The read result's error
// is not looked at here, so a test about a bad file calls opsys::read itself.
QVariantList jobsOf(const QString &text)
{
    const opsys::ReadResult r = opsys::read(text);
    QVariantList out;
    for (const opsys::Job &j : r.jobs)
        out << optics::opsysJobValues(j);
    return out;
}
} // namespace

// One database serves the whole class: initTestCase() makes it with two companies, init() removes
// what the last import wrote, and cleanupTestCase() drops it. The tests therefore count from the
// same start in whatever order they run.
class TestOpsysImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a, m_b;
    // The same person's key in company A and in company B. The two rows have equal details, so
    // only the company can tell them apart.
    qint64 m_known = 0, m_knownB = 0;
    // Holds the window test's file and is removed with its content when the test object goes.
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }
    // A missing or NULL value reads as 0. otherCompany() also uses this to fetch a customer's key,
    // not only a count.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 prescriptionsOf(qint64 company)
    {
        // The company is reached through the prescription's customer, so a prescription filed
        // under the wrong company's customer would show up in that company's count.
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
                                    " WHERE c.Customer_Company_ID = :co"),
                     {{QStringLiteral("co"), company}});
    }
    qint64 customersOf(qint64 company)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = :co"), {{QStringLiteral("co"), company}});
    }
    // Only the user is passed, no company: the procedure has to work out the company from the
    // user. A refusal arrives as a DbError, not in the result.
    ProcResult import(const CompanyFixture &co, const QVariantList &jobs)
    {
        return proc::Opsys_ImportPrescriptions(db(), {.User_id = co.user, .Jobs = jobs});
    }
    void clearImports()
    {
        // The prescriptions go first because they point at the customers deleted next. Both
        // filters match only what an import writes, so the two P1 customers stay.
        db().exec(QStringLiteral("DELETE FROM CustomersPrescriptions WHERE customerprescription_opsysCode IS NOT NULL"));
        db().exec(QStringLiteral("DELETE FROM Customers WHERE Customer_Code LIKE 'OPSYS-%'"));
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // Job 1's customer, typed without accents and in capitals, with the job's second
        // phone as the mobile: found. The same person in company B.
        const QVariantMap person{{QStringLiteral("Customer_Code"), QStringLiteral("P1")},
                                 {QStringLiteral("Customer_Lastname"), s("ΠΑΠΑΔΟΠΟΥΛΟΣ")},
                                 {QStringLiteral("Customer_Firstname"), s("νικος")},
                                 {QStringLiteral("Customer_CellPhone"), QStringLiteral("6944000000")}};
        // Both calls take the same map; only company and shop differ.
        m_known = addParty(db(), m_a.company, m_a.shop1, 1, person);
        m_knownB = addParty(db(), m_b.company, m_b.shop1, 1, person);
    }
    void init()
    {
        // Clearing before a test rather than after it means that a test which stopped halfway
        // leaves nothing for the next one.
        clearImports();
        g_messages.clear();
    }

    void twoJobsTwoPrescriptions()
    {
        // Company A already has customers, so the checks below are made against this count and not
        // against a fixed number.
        const qint64 customersBefore = customersOf(m_a.company);
        const ProcResult r = import(m_a, jobsOf(twoJobs()));
        QCOMPARE(r.output(QStringLiteral("@Imported")).toInt(), 2);
        QCOMPARE(r.output(QStringLiteral("@Skipped")).toInt(), 0);
        QCOMPARE(prescriptionsOf(m_a.company), 2);
        QCOMPARE(customersOf(m_a.company), customersBefore + 1); // job 2 has no phone: a new customer
        // The values are read by position, 0 to 10, so a column added in the middle of this list
        // shifts the checks after it.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerPrescription_customer_id, customerprescription_date, customerperscription_sphere_makran_r,"
                                                " customerperscription_cylinder_makran_r, customerperscription_axis_makran_r, customerperscription_pd_makran_r,"
                                                " customerperscription_sh_makran_r, customerperscription_prism_makran_r, customerperscription_prism_makran_l,"
                                                " customerprescription_Diagnwsh, customerperscription_info"
                                                " FROM CustomersPrescriptions WHERE customerprescription_opsysCode = 'J-1001'"));
        QVERIFY(q.next());
        // Job 1 must land on the existing customer although surname case, accents and the phone's
        // field differ.
        QCOMPARE(q.value(0).toLongLong(), m_known);
        QCOMPARE(q.value(1).toDateTime().date(), QDate(2021, 3, 15));
        // Both sides go through Money, so the driver's own type for the number does not matter to
        // the comparison.
        QCOMPARE(Money::fromVariant(q.value(2)), Money::fromString(QStringLiteral("-1.25")));
        QCOMPARE(Money::fromVariant(q.value(3)), Money::fromString(QStringLiteral("-0.5")));
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromString(QStringLiteral("90")));
        QCOMPARE(Money::fromVariant(q.value(5)), Money::fromString(QStringLiteral("32.5")));
        QCOMPARE(Money::fromVariant(q.value(6)), Money::fromString(QStringLiteral("18")));
        // These two prism columns carry the job's additions: 2.5 for the right eye and 2 for the
        // left.
        QCOMPARE(Money::fromVariant(q.value(7)), Money::fromString(QStringLiteral("2.5")));
        QCOMPARE(Money::fromVariant(q.value(8)), Money::fromString(QStringLiteral("2")));
        QVERIFY2(q.value(9).toString().contains(QStringLiteral("Opsys")), qPrintable(q.value(9).toString()));
        QVERIFY(q.value(10).toString().contains(s("Φακός Α")));
        // Ends the select before further statements run. q is only a reference to a query handed
        // out by exec().
        q.finish();
        // The count is 1 only if code, company, first name and job code all meet in one joined
        // row, which also proves that job 2's prescription hangs on its new customer.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customers c JOIN CustomersPrescriptions p ON p.CustomerPrescription_customer_id = c.Customer_id"
                                      " WHERE c.Customer_Code = 'OPSYS-J-1002' AND c.Customer_Company_ID = :co AND c.Customer_Firstname = :f"
                                      " AND p.customerprescription_opsysCode = 'J-1002'"),
                       {{QStringLiteral("co"), m_a.company}, {QStringLiteral("f"), s("Ελένη")}}),
                 1);

        // The same file again: nothing added, both counted as skipped.
        const ProcResult again = import(m_a, jobsOf(twoJobs()));
        QCOMPARE(again.output(QStringLiteral("@Imported")).toInt(), 0);
        QCOMPARE(again.output(QStringLiteral("@Skipped")).toInt(), 2);
        QCOMPARE(prescriptionsOf(m_a.company), 2);
        QCOMPARE(customersOf(m_a.company), customersBefore + 1);
    }

    // A job refused halfway (no surname for its new customer) leaves nothing of the jobs
    // before it; a bad sphere in the file gives no jobs at all, its line named.
    void failureWritesNothing()
    {
        QVariantList jobs = jobsOf(twoJobs());
        // Job 2 is copied because it is the one that needs a new customer. The new code keeps it
        // from being skipped as already filed, and the empty surname then makes it fail after two
        // good jobs.
        QVariantMap third = jobs.at(1).toMap();
        third.insert(QStringLiteral("OpsysCode"), QStringLiteral("J-1003"));
        third.insert(QStringLiteral("LastName"), QString());
        jobs << third;
        const qint64 customersBefore = customersOf(m_a.company);
        // The checks on the message sit in the catch block, so without this flag an import that
        // threw nothing would pass.
        bool failed = false;
        try {
            import(m_a, jobs);
        } catch (const DbError &e) {
            failed = true;
            QVERIFY2(e.message().contains(QStringLiteral("J-1003")) && e.message().contains(s("επώνυμο")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        // Two valid jobs came before the refused one, so 0 here means they were undone with it.
        QCOMPARE(prescriptionsOf(m_a.company), 0);
        QCOMPARE(customersOf(m_a.company), customersBefore);

        QString bad = twoJobs();
        // If the fixture's text no longer held this segment, nothing would be replaced and the
        // file would read well, failing the next check.
        bad.replace(QStringLiteral("SEGMENT1=|10+0200"), QStringLiteral("SEGMENT1=|10+02x0"));
        const opsys::ReadResult r = opsys::read(bad);
        QVERIFY(!r.ok());
        QVERIFY(r.jobs.isEmpty());
        // The number depends on the lines of the fixture's text: a line added above the segment
        // moves it.
        QCOMPARE(r.errorLine, 14);
    }

    // Without the prescriptions' New right the import is refused and writes nothing.
    void needsItsRight()
    {
        // A user of company A with a user row and nothing more, so no right comes with it. The one
        // :s value fills both shop columns.
        const qint64 clerk = insertId(db(),
                                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                     " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'clerk', 'x', :s, :s)"
                                                     " RETURNING Security_User_id"),
                                      {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}});
        const qint64 customersBefore = customersOf(m_a.company);
        try {
            proc::Opsys_ImportPrescriptions(db(), {.User_id = clerk, .Jobs = jobsOf(twoJobs())});
            // QFAIL ends the test here, so the counts below are reached only after a refusal.
            QFAIL("the import ran without its right");
        } catch (const DbError &e) {
            // The code tells a missing right from other database errors, such as a refused job.
            QCOMPARE(e.code(), RightRefused);
        }
        QCOMPARE(prescriptionsOf(m_a.company), 0);
        QCOMPARE(customersOf(m_a.company), customersBefore);
    }

    // Company B finds its own customer, never A's, and A's filed job codes do not block B.
    void otherCompany()
    {
        // A goes first, so that J-1001 and J-1002 are already filed when B brings the same codes.
        QCOMPARE(import(m_a, jobsOf(twoJobs())).output(QStringLiteral("@Imported")).toInt(), 2);
        const qint64 aPrescriptions = prescriptionsOf(m_a.company), aCustomers = customersOf(m_a.company);
        const ProcResult r = import(m_b, jobsOf(twoJobs()));
        QCOMPARE(r.output(QStringLiteral("@Imported")).toInt(), 2);
        QCOMPARE(prescriptionsOf(m_a.company), aPrescriptions);
        QCOMPARE(customersOf(m_a.company), aCustomers);
        // Reads the key of the customer that got J-1001 in company B, which must be B's own copy
        // of the person.
        QCOMPARE(count(QStringLiteral("SELECT CustomerPrescription_customer_id FROM CustomersPrescriptions p JOIN Customers c"
                                      " ON c.Customer_id = p.CustomerPrescription_customer_id WHERE c.Customer_Company_ID = :co"
                                      " AND p.customerprescription_opsysCode = 'J-1001'"),
                       {{QStringLiteral("co"), m_b.company}}),
                 m_knownB);
    }

    // The window: the path from DefaultOpsysDat, an empty path and a missing file refused
    // with their messages, a file imported with its counts, again with "2" skipped.
    void window()
    {
        const QString path = m_dir.filePath(QStringLiteral("opsys.dat"));
        {
            // The inner block closes the file, and so flushes it, before the form reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text starts with a UTF-8 byte order mark, so the import below also shows that
            // the reader accepts one.
            f.write(QByteArray("\xEF\xBB\xBF") + twoJobs().toUtf8());
        }
        // Must be stored before the form is made, since the form fills its path box from it.
        setUserParameter(db(), m_a.company, m_a.user, QStringLiteral("DefaultOpsysDat"), path);
        const MessageBoxHandler before = setMessageBoxHandler(&record);
        Session session;
        session.Company_ID = int(m_a.company);
        session.User_ID = int(m_a.user);
        TOpsys_Form form(db(), session);
        // The form lives on the stack; deleting itself on close would free it a second time.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QCOMPARE(form.file1()->text(), path);
        QVERIFY(g_messages.isEmpty());

        form.file1()->clear();
        QVERIFY(!form.importClick());
        form.file1()->setText(m_dir.filePath(QStringLiteral("none.dat")));
        QVERIFY(!form.importClick());
        form.file1()->setText(path);
        QVERIFY(form.importClick());
        // Returns false although its message is the success one: nothing new was added.
        QVERIFY(!form.importClick());
        // Put back before the comparisons, because a failing QCOMPARE leaves the test at once.
        setMessageBoxHandler(before);
        QCOMPARE(g_messages.size(), 4);
        QCOMPARE(g_messages.at(0), s("Δεν έχετε επιλέξει αρχείο.|"));
        // Only the big text is compared; what follows the bar is left open.
        QVERIFY(g_messages.at(1).startsWith(s("Δεν βρέθηκε το αρχείο του Opsys.|")));
        QCOMPARE(g_messages.at(2), s("Η εισαγωγή του αρχείου ολοκληρώθηκε με επιτυχία|Εισήχθησαν 2, παραλείφθηκαν 0 (ήδη καταχωρημένες)."));
        QCOMPARE(g_messages.at(3), s("Η εισαγωγή του αρχείου ολοκληρώθηκε με επιτυχία|Εισήχθησαν 0, παραλείφθηκαν 2 (ήδη καταχωρημένες)."));
        QCOMPARE(prescriptionsOf(m_a.company), 2);

        // No parameter: the window says so and leaves the box empty.
        db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_Code = 'DefaultOpsysDat'"));
        g_messages.clear();
        setMessageBoxHandler(&record);
        // A second form is needed, as the first one already holds its path.
        TOpsys_Form bare(db(), session);
        bare.setAttribute(Qt::WA_DeleteOnClose, false);
        bare.show();
        setMessageBoxHandler(before);
        QVERIFY(bare.file1()->text().isEmpty());
        // Comparing the whole list also shows that no other message came.
        QCOMPARE(g_messages, QStringList{s("Η παράμετρος DefaultOpsysDat δεν έχει οριστεί σωστά|παρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος.")});
    }

    // No test may call db() after this.
    void cleanupTestCase() { m_tdb.reset(); }
};

// The class is declared in a .cpp file, so its .moc has to be included below for Q_OBJECT to link.
KOVIRA_DB_TEST_MAIN(TestOpsysImport)
#include "tdb_opsys_import.moc"
