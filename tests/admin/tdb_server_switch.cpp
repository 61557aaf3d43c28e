// The server switch on the engine under test: the main connection moves to a second
// database only for a user with the right, the user signs in there through
// UserAuthentication (right; wrong then right; three wrong end the program), and the query
// tool then runs on the new database.
#include "admin/model/DatabaseBackup.h"
#include "admin/model/ScriptRunner.h"
#include "admin/model/ServerSwitch.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/startup/StartupDemo.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using Outcome = LoginService::Outcome;

namespace {

// Sets up two demo databases, starts a session and data module on the first, and drives the server
// switch towards the second. Side creates one such database and keeps what a test needs to address
// it and sign in to it. init() gives both databases different company names, so a query shows
// which one the main connection is using. A switch runs in two steps on one ServerSwitch object:
// connectTo() returns the companies found there, then signIn() takes one of them with a user and
// password. The refused and failed cases check that the main connection still reads the first
// database.
struct Side {
    test::TestDatabase tdb;
    QString password;
    int company = 0;
    int admin = 0;
    // The order matters: createIfEmpty() fills in the password and makes the rows whose ids are
    // read next, and the rename then needs the company id.
    explicit Side(const QString &name)
    {
        DemoCompany::createIfEmpty(tdb.db(), QStringLiteral("14.0.0.1"), &password);
        company = tdb.db().scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toInt();
        admin = tdb.db().scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users")).toInt();
        tdb.db().exec(QStringLiteral("UPDATE Companies SET company_name = :n WHERE company_id = :c"),
                      {{QStringLiteral("n"), name}, {QStringLiteral("c"), company}});
    }
    QString server() const
    {
        const ConnectionSettings &s = tdb.settings();
        return s.engine == Engine::SQLite ? QString::fromLatin1(ConnectionSettings::EmbeddedMarker)
                                          : QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    }
};

} // namespace

class TestServerSwitch : public QObject {
    Q_OBJECT

    std::unique_ptr<Side> m_one, m_two;
    // The data module is built on this session, so the session has to be created before it and
    // released after it.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<DataModule> m_data;

private slots:
    void init()
    {
        m_one = std::make_unique<Side>(QStringLiteral("Πρώτη"));
        m_two = std::make_unique<Side>(QStringLiteral("Δεύτερη"));
        m_session = std::make_unique<Session>();
        m_data = std::make_unique<DataModule>(*m_session, InstallationSettings{});
        // The module gets its own connection to the first database. The second is left for
        // connectTo() to reach.
        m_data->adoptMain(m_one->tdb.connect());
        // No sign-in happens here: the ids are set by hand, so that the session looks like that of
        // the first database's administrator.
        m_session->User_ID = m_one->admin;
        m_session->Company_ID = m_one->company;
    }
    void cleanup()
    {
        // Release runs in reverse order of creation. The module holds the main connection, which
        // after a switch leads to the second database, so it goes before both databases.
        m_data.reset();
        m_session.reset();
        m_two.reset();
        m_one.reset();
    }

    void refusedWithoutTheRight()
    {
        // The demo's administrator holds every right: these two are taken away.
        m_one->tdb.db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id IN"
                                            " (SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_component IN (:a, :b))"),
                             {{QStringLiteral("a"), QString::fromLatin1(admin::backup::SqlLoginRight)},
                              {QStringLiteral("b"), QString::fromLatin1(admin::backup::SqlQueryRight)}});
        admin::ServerSwitch sw(*m_data, *m_session);
        QVERIFY_THROWS_EXCEPTION(DbError, sw.connectTo(m_two->server(), m_two->tdb.settings().database, m_one->tdb.settings().user));
        // The exception alone is not enough: the main connection must still name the first
        // database.
        QCOMPARE(m_data->Varnholt().settings().database, m_one->tdb.settings().database);
        // The query tool refuses the same user, and runs nothing.
        const admin::ScriptRun run = admin::runSqlQuery(m_data->Varnholt(), m_session->User_ID,
                                                        QStringLiteral("DELETE FROM VatExcludes;"), {}, {});
        QVERIFY(!run.ran);
        QCOMPARE(run.output, admin::backup::text::noRight());
        // The demo data has 23 rows in this table, so a DELETE that had run in spite of the
        // refusal would show as 0.
        QCOMPARE(m_data->Varnholt().scalar(QStringLiteral("SELECT COUNT(*) FROM VatExcludes")).toInt(), 23);
    }

    // The two lists of a row run in step: outcome i is what password i must give. In the last row
    // the third failure gives TooManyFailures instead of another Rejected.
    void signIn_data()
    {
        QTest::addColumn<QStringList>("passwords"); // "" stands for the right one
        QTest::addColumn<QList<int>>("outcomes");
        QTest::newRow("right") << QStringList{QString()} << QList<int>{int(Outcome::Accepted)};
        QTest::newRow("wrong then right") << QStringList{QStringLiteral("λάθος"), QString()}
                                          << QList<int>{int(Outcome::Rejected), int(Outcome::Accepted)};
        QTest::newRow("three wrong") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                     << QList<int>{int(Outcome::Rejected), int(Outcome::Rejected), int(Outcome::TooManyFailures)};
    }
    void signIn()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QList<int>, outcomes);
        // The demo's administrator holds the switch's and the query tool's rights on both.
        admin::ServerSwitch sw(*m_data, *m_session);
        // The returned list is what the user would choose a company from; the demo database has
        // one, under the name its Side gave it.
        const QList<CompanyRow> companies = sw.connectTo(m_two->server(), m_two->tdb.settings().database, m_two->tdb.settings().user);
        QCOMPARE(companies.size(), 1);
        QCOMPARE(companies.first().name, QStringLiteral("Δεύτερη"));
        QVERIFY(!sw.connectionString().isEmpty());
        // The connection text may be shown, but it must not carry the administrator's password.
        QVERIFY(!sw.connectionString().contains(m_two->password));
        Outcome last = Outcome::Ignored;
        for (int i = 0; i < passwords.size(); ++i) {
            // Failures add up over calls on the same switch object, so it must not be created
            // again inside the loop. With "a", "b", "c" the results are Rejected, Rejected,
            // TooManyFailures.
            last = sw.signIn(m_two->company, QStringLiteral("admin"), passwords[i].isEmpty() ? m_two->password : passwords[i]);
            QCOMPARE(int(last), outcomes[i]);
        }
        QCOMPARE(LoginService::endsProgram(last), last == Outcome::TooManyFailures);
        // The rest looks at the session after the move, which the row with three wrong passwords
        // never reaches.
        if (last != Outcome::Accepted)
            return;
        QCOMPARE(admin::ServerSwitch::message(last), admin::ServerSwitch::signedIn());
        // An accepted sign-in also rewrites the session: company and database name now belong to
        // the second side.
        QCOMPARE(m_session->Company_ID, m_two->company);
        QCOMPARE(m_session->OnlineDatabase, m_two->tdb.settings().database);
        // The query tool runs on the database now in use.
        const admin::ScriptRun run = admin::runSqlQuery(m_data->Varnholt(), m_session->User_ID,
                                                        QStringLiteral("SELECT company_name FROM Companies;"), {}, {});
        QVERIFY2(run.ok, qPrintable(run.output));
        QVERIFY(run.output.contains(QStringLiteral("Δεύτερη")));
        // Both names are checked, since finding the second company does not by itself rule out
        // rows of the first.
        QVERIFY(!run.output.contains(QStringLiteral("Πρώτη")));
    }

    void badServerKeepsTheConnection()
    {
        admin::ServerSwitch sw(*m_data, *m_session);
        // One call has to fail on both engines. On SQLite the server text is valid and the path in
        // a folder that does not exist fails; otherwise nothing is expected to listen on port 1.
        const QString nowhere = m_one->tdb.settings().engine == Engine::SQLite ? QString::fromLatin1(ConnectionSettings::EmbeddedMarker)
                                                                                : QStringLiteral("127.0.0.1:1");
        QVERIFY_THROWS_EXCEPTION(DbError, sw.connectTo(nowhere, QStringLiteral("/nonexistent/dir/none.db"), QString()));
        // Reading through the main connection proves that it still works, not just that its
        // settings were kept.
        QCOMPARE(m_data->Varnholt().scalar(QStringLiteral("SELECT company_name FROM Companies")).toString(), QStringLiteral("Πρώτη"));
    }
};

KOVIRA_DB_TEST_MAIN(TestServerSwitch)
#include "tdb_server_switch.moc"
