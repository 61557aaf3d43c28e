// The SQL trace on the engine under test: with the trace on, the main connection's
// statements and calls reach the user's trace file and no password, approval code or value
// of a secret parameter appears in clear; off, nothing is written; a trace file that cannot
// be written stops the trace, not the work.
#include "admin/model/ParameterAdmin.h"
#include "admin/model/UserAdmin.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Login.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/util/Messages.h"
#include "core/model/util/SystemUtils.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovira;

namespace {
// Runs real work through the data module's main connection and then inspects the trace file and
// the messages. Each test builds a Fixture with its own folder, database and session, then sets
// SQL_Profiler in that session, which the module reads as it works and sets back to 0 when the
// trace cannot be written. Two tests run the same secret-bearing commands with the trace on and
// off, and the third blocks the file. This list collects message texts while recordMessage is
// installed as the handler, so it must be cleared before use.
QStringList g_messages;
// Stands in for the message box: it keeps the text and answers OK at once, so no dialog waits for
// a click during the test.
int recordMessage(const QString &, const QString &bigText, const QString &smallText, bool, bool, bool, const QString &)
{
    g_messages << bigText + u' ' + smallText;
    return mrOk;
}
} // namespace

class TestSqlTraceDb : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first and so destroyed last: the folder is removed after the database and the
        // data module are gone.
        QTemporaryDir home;
        test::TestDatabase tdb;
        Session session;
        // Built from session, which therefore has to be declared above it.
        DataModule data{session, InstallationSettings{}};
        // Filled in by the creation of the demo company; the login needs it, and the trace is
        // searched for it.
        QString password;
        int company = 0;
        int admin = 0;
        Fixture()
        {
            // The workstation folder is redirected before any work starts, so the trace lands in
            // the temporary folder.
            Workstation::setFolder(home.path());
            QDir().mkpath(Workstation::usesFolder());
            DemoCompany::createIfEmpty(tdb.db(), QStringLiteral("14.0.0.1"), &password);
            // The module gets its main connection from tdb.connect(), while seeding and checking
            // go through tdb.db(), apart from the connection under test.
            data.adoptMain(tdb.connect());
            company = tdb.db().scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toInt();
            admin = tdb.db().scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users")).toInt();
            // An existing row with old values makes the later store() an update, which is the
            // statement the trace is searched for.
            tdb.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                                         " parameter_Value1, parameter_Value2) VALUES (:c, 'system', '1,2,3', 'GDriveKeys', 'old-id', 'old-secret')"),
                          {{QStringLiteral("c"), company}});
        }
        // The path depends on the user name, so the tests that expect a trace set Username to the
        // same "admin".
        QString traceFile() const { return SqlProfilerPath(QStringLiteral("admin")); }
        // A missing file reads as an empty string, so the checks for expected text fail instead of
        // the read.
        QString trace() const
        {
            QFile f(traceFile());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }

        // A working day's commands that carry secrets: the login, a drive key stored, the
        // user's own password changed and a wrong approval code typed.
        void workWithSecrets()
        {
            LoginService login(data, session);
            // A failed QCOMPARE in this helper returns from the helper only; the calling test
            // carries on.
            QCOMPARE(login.attempt(company, QStringLiteral("admin"), password), LoginService::Outcome::Accepted);
            Database &db = data.Varnholt();
            const qint64 drive = db.scalar(QStringLiteral("SELECT parameter_id FROM Parameters WHERE parameter_code = 'GDriveKeys' AND parameter_type = 'system'")).toLongLong();
            ParameterAdmin params(db, admin, company, 1);
            QCOMPARE(params.store(drive, QStringLiteral("drive-app-7731"), QStringLiteral("drive-secret-9902"), QString()),
                     int(ParameterAdmin::Stored));
            UserAdmin users(db, admin, company);
            // Starts from the stored card, so only the password differs when it is saved.
            UserCard card = UserCard::fromRow(users.user(admin), 0);
            card.password = QStringLiteral("Νέος-Κωδικός-55");
            QCOMPARE(users.store(card), int(UserAdmin::Stored));
            // No such code exists, so the answer is -1. A refused code must be masked in the trace
            // like a valid one.
            const ProcResult code = db.call(QStringLiteral("CompaniesUnlockVouchers_Check"),
                                            {{QStringLiteral("@CompanyUnlockVoucher_Pass"), QStringLiteral("ZX-4471-QP")},
                                             {QStringLiteral("@CompanyUnlockVoucher_User_id"), admin},
                                             {QStringLiteral("@Company_id"), company}});
            QCOMPARE(code.returnValue, -1);
        }
    };

private slots:
    void traceOnWritesStatementsWithSecretsMasked()
    {
        Fixture f;
        // Switched on before the work, so the login call is traced too.
        f.session.SQL_Profiler = 1;
        f.session.Username = QStringLiteral("admin");
        f.workWithSecrets();
        // Still 1, so no failed write turned the trace off midway.
        QCOMPARE(f.session.SQL_Profiler, 1);
        const QString trace = f.trace();
        QVERIFY(trace.contains(QStringLiteral("EXEC UserAuthentication\r\n")));
        // Ordinary parameters stay readable; this guards against masking everything.
        QVERIFY(trace.contains(QStringLiteral("@Security_User_Username = 'admin'")));
        QVERIFY(trace.contains(QStringLiteral("EXEC StoreParameterValues")));
        QVERIFY(trace.contains(QStringLiteral("EXEC StoreUser")));
        QVERIFY(trace.contains(QStringLiteral("EXEC CompaniesUnlockVouchers_Check")));
        // Statements are logged with their placeholders, so the new value does not show in the
        // text.
        QVERIFY(trace.contains(QStringLiteral("UPDATE Parameters SET parameter_Value1 = :v1")));
        QVERIFY(trace.contains(QStringLiteral("SELECT")));
        QVERIFY(trace.contains(QStringLiteral("\r\n") + QString(64, u'-') + QStringLiteral("\r\n")));
        // The last entry is the start of a stored password hash: the hash must stay out of the
        // trace as well as the password.
        for (const QString &secret : {f.password, QStringLiteral("drive-app-7731"), QStringLiteral("drive-secret-9902"),
                                      QStringLiteral("Νέος-Κωδικός-55"), QStringLiteral("ZX-4471-QP"), QStringLiteral("pbkdf2-sha256$")})
            QVERIFY2(!trace.contains(secret), qPrintable(secret));
        // The values were stored all the same.
        QCOMPARE(f.tdb.db()
                     .scalar(QStringLiteral("SELECT parameter_Value2 FROM Parameters WHERE parameter_code = 'GDriveKeys' AND parameter_type = 'system'"))
                     .toString(),
                 QStringLiteral("drive-secret-9902"));
    }

    void traceOffWritesNothing()
    {
        Fixture f;
        f.session.SQL_Profiler = 0;
        f.workWithSecrets();
        f.data.Varnholt().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers"));
        QVERIFY(!QFile::exists(f.traceFile()));
        // Looks at the whole folder, so a trace written under another name would also be noticed.
        QVERIFY(QDir(Workstation::usesFolder()).entryList(QDir::Files).isEmpty());
    }

    void unwritableTraceStopsTheTraceNotTheWork()
    {
        Fixture f;
        f.session.SQL_Profiler = 1;
        f.session.Username = QStringLiteral("admin");
        // A directory at that path makes opening the file for writing fail.
        QVERIFY(QDir().mkpath(f.traceFile())); // a folder where the file should be
        g_messages.clear();
        // Keeps the earlier handler so that it can be put back at the end; it is global and would
        // otherwise outlive this test.
        const MessageBoxHandler previous = setMessageBoxHandler(&recordMessage);
        const ProcResult r = f.data.Varnholt().call(QStringLiteral("SelectParameter"),
                                                     {{QStringLiteral("@User_id"), f.admin}, {QStringLiteral("@Parameter_Code"), QStringLiteral("TrayIcon")}});
        QCOMPARE(r.returnValue, 1);
        // The call returned its normal result, and the first failed write switched the trace off
        // for the session.
        QCOMPARE(f.session.SQL_Profiler, 0);
        // Waits with the event loop running, because the message may arrive after the call has
        // returned.
        QTRY_COMPARE(g_messages.size(), 1);
        QVERIFY(g_messages.at(0).startsWith(QStringLiteral("Η καταγραφή εντολών SQL σταμάτησε. Δεν ήταν δυνατή η εγγραφή στο αρχείο")));
        f.data.Varnholt().scalar(QStringLiteral("SELECT 1"));
        // Gives a second message the chance to arrive; without this the count could pass too
        // early.
        QCoreApplication::processEvents();
        QCOMPARE(g_messages.size(), 1); // told once
        setMessageBoxHandler(previous);
    }
};

KOVIRA_DB_TEST_MAIN(TestSqlTraceDb)
#include "tdb_sql_trace.moc"
