// The update and news windows as a user meets them. The update form against a real HTTPS
// server on 127.0.0.1: the edition's version shown, a signed package downloaded and the
// helper started with its argument list, a package that fails told in Greek with the
// program kept running, an announced build's link, and closing with that build announced
// ending the program. The news form over a news database of its own: the oldest unseen
// item first, an obligatory item keeping the form open until it ran, the run shown as
// "EXECUTED - ", and the news database down told in Greek with nothing marked.
#include "admin/model/NewsItems.h"
#include "admin/model/PackageSwap.h"
#include "admin/ui/UpdateForms.h"
#include "core/model/session/DataModule.h"
#include "services/model/net/UpdateFetch.h"
#include "tests/admin/UpdateTestKit.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kovira;
using namespace kovira::test;
namespace up = kovira::admin::update;
namespace nw = kovira::admin::news;

namespace {
// Drives the real update and news forms against a local HTTPS server and a separate news database.
// The server, signing key and workstation folder are set up once, while init() gives every test a
// new main database, a login and an empty news database. The update tests replace the form's
// process start and quit with callbacks, call check() and then updateClick(), and look at
// messages, labels and the files left behind. The news tests write the server's address into the
// user's parameters before showing the form, because the form connects from those.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class UpdateFormsTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    UpdateTestServer m_server;
    // One key signs both the packages and the scripts of news items. Its public half is written to
    // the workstation folder in initTestCase().
    KeyPair m_key;
    QTemporaryDir m_home;
    CompanyFixture co;
    std::unique_ptr<TestDatabase> m_news;
    // Name of the database role made for the current test; empty on SQLite and in tests that do
    // not call pointAtNews(), which tells cleanup() that there is nothing to drop.
    QString m_role;
    QByteArray m_keepHome;

    QString program() const { return m_home.filePath(s("prog/kovira")); }
    void param(const QString &code, const QString &value) { setUserParameter(db(), co.company, co.user, code, value); }

    // Writes the news server and database into the user's parameters. On a server engine it also
    // creates the login role for the news database, so it needs init() to have made the news
    // tables first.
    void pointAtNews()
    {
        const ConnectionSettings &c = m_news->settings();
        if (c.engine == Engine::SQLite) {
            param(s("VorlaneNewsServer"), s("(embedded)"));
            param(s("VorlaneNewsDatabase"), c.database);
            return;
        }
        // The role name is derived from the database name: a database "news1" gives "USR_NEWS1".
        // The capitals are why the SQL below puts the name in double quotes.
        m_role = s("USR_") + c.database.toUpper();
        // Roles belong to the whole PostgreSQL server and CREATE ROLE has no IF NOT EXISTS, so
        // each block swallows the duplicate error and the script can run again. The GRANT covers
        // just the tables that exist at this moment.
        m_news->db().execScript(s("DO $$ BEGIN CREATE ROLE kovira_trusted NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n"
                                  "DO $$ BEGIN CREATE ROLE \"%1\" LOGIN IN ROLE kovira_trusted; EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n"
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\";")
                                    .arg(m_role));
        param(s("VorlaneNewsServer"), s("%1:%2").arg(c.host).arg(c.port));
        param(s("VorlaneNewsDatabase"), c.database);
    }
    // Adds one news item. Dates follow the ids, so id 1 is dated 2 March 2026 and id 3 is dated 4
    // March, and sorting by either gives the same order.
    void addItem(qint64 id, const QString &script, bool obligatory)
    {
        // The signature covers the id together with the script, so a script signed for item 2 does
        // not verify under another id. An item without a script gets NULL and no signature.
        m_news->db().exec(s("INSERT INTO News (new_id, new_date, new_text, new_obligatory, New_btn_1_Caption, New_btn_1_Sql, new_signature)"
                            " VALUES (:i, :d, :t, :o, :c, :s, :g)"),
                          {{s("i"), id},
                           {s("d"), QDate(2026, 3, 1).addDays(id)},
                           {s("t"), s("<p>Νέο <b>%1</b></p>").arg(id)},
                           {s("o"), obligatory ? 1 : 0},
                           {s("c"), s("Ενημέρωση τιμών")},
                           {s("s"), script.isEmpty() ? QVariant() : QVariant(script)},
                           {s("g"), script.isEmpty() ? QByteArray() : m_key.sign(nw::signedBytes(id, script.toUtf8()))}});
    }
    // The zip must come out byte for byte the same at every call, since separate calls make the
    // copy that is served, the one that is signed and the one compared with the download.
    QByteArray package() const { return makeZip({{s("kovira"), "#!/bin/sh\necho new\n", 0755}}); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.error().isEmpty(), qPrintable(m_server.error()));
        QVERIFY(m_server.start());
        // The keys 1 and 2 are matched with the session's Program_ID, for the version as well as
        // for the download link.
        QVERIFY(m_server.put(s("files/CurrVer.txt"),
                             "[CurrentVersions]\r\n1=14.00\r\n2=15.10\r\n[DownloadURL]\r\n1=" + m_server.url(s("files/retail.zip")).toUtf8()
                                 + "\r\n2=" + m_server.url(s("files/optics.zip")).toUtf8() + "\r\n"));
        QVERIFY(m_server.put(s("files/optics.zip"), package()));
        QVERIFY(m_server.put(s("files/optics.zip.sig"), m_key.sign(package())));
        QVERIFY(m_server.put(s("files/retail.zip"), package())); // no signature
        // This package is not named in CurrVer.txt. A form reaches it through the link announced
        // in the session.
        QVERIFY(m_server.put(s("files/build27.zip"), package()));
        QVERIFY(m_server.put(s("files/build27.zip.sig"), m_key.sign(package())));
        QVERIFY(writeFile(program(), "old"));
        QVERIFY(writeFile(up::helperPath(program()), "#!/bin/sh\n"));
        // Adds the owner's execute bit and keeps the permissions the file already has.
        QFile::setPermissions(up::helperPath(program()), QFile::permissions(up::helperPath(program())) | QFileDevice::ExeOwner);
        // The workstation folder names the public key.
        m_keepHome = qgetenv("KOVIRA_HOME");
        qputenv("KOVIRA_HOME", m_home.path().toUtf8());
        QVERIFY(writeFile(m_home.filePath(s("update-key.pem")), m_key.publicPem()));
        // The key file is given by bare name and is looked up in the workstation folder; the
        // helper's arguments are later checked for the full path.
        QVERIFY(writeFile(m_home.filePath(s("kovira.ini")), "[Update]\r\nPublicKeyFile=update-key.pem\r\n"));
        up::ServerConfig config;
        config.address = m_server.url();
        config.site = s("127.0.0.1");
        // The fetch function gets the test server's own CA file, because no system certificate
        // store knows it.
        config.fetch = net::updateFetch(m_server.caFile());
        // The configuration is shared by all forms in the process, so a test that changes it has
        // to put it back.
        up::installServer(config);
    }
    void cleanupTestCase() { qputenv("KOVIRA_HOME", m_keepHome); }

    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        logIn(co);
        // Program 2 at version 1400 and build 25: CurrVer.txt offers it 15.10, and an announced
        // build 27 is newer than its own.
        m_session.Program_ID = 2;
        m_session.SQL_VERSION = s("1400");
        m_session.EXE_BUILD = s("25");
        m_session.online = s("1");
        m_session.Region = s("1");
        m_news = std::make_unique<TestDatabase>(false);
        nw::createNewsSchema(m_news->db());
        // A package left in Temp by an earlier test would spoil the check that a refused download
        // leaves no file.
        QDir(m_home.filePath(s("prog/Temp"))).removeRecursively();
    }
    void cleanup()
    {
        // The news connection is closed first, as PostgreSQL does not drop a database that is
        // still in use.
        if (m_module)
            m_module->DisconnectNewsServer();
        logOut();
        // A role that still holds privileges cannot be dropped, and DROP OWNED works on the
        // current database, so this runs while the news database exists.
        if (!m_role.isEmpty())
            m_news->db().execScript(s("DROP OWNED BY \"%1\";").arg(m_role));
        m_news.reset();
        if (!m_role.isEmpty()) {
            // The news database is gone by now, so the role is dropped over a new connection to
            // the server.
            auto server = Database::open(postgresServer());
            server->execScript(s("DROP ROLE IF EXISTS \"%1\";").arg(m_role));
        }
        m_role.clear();
    }

    void updaterDownloadsAndStartsTheHelper()
    {
        forms::LabelBoxes boxes;
        TUpdater_form form;
        form.programPath = program();
        QStringList started;
        int quits = 0;
        form.startDetached = [&](const QString &p, const QStringList &a) {
            // The program goes in front of its arguments: element 0 is the helper, and mid(1)
            // below gives back the argument list.
            started = QStringList{p} + a;
            return true;
        };
        form.quit = [&] { ++quits; };
        QCOMPARE(form.windowTitle(), s(" Νέα έκδοση - Κατέβασμα από 127.0.0.1"));
        form.check();
        // The form shows the version without its dot: "15.10" in the file becomes "1510".
        QCOMPARE(form.versionLabel()->text(), s("1510"));
        QVERIFY(form.updateButton()->isEnabled());
        form.updateClick();
        QVERIFY2(form.lastMessage.isEmpty(), qPrintable(form.lastMessage));
        QCOMPARE(form.statusLabel()->text(), s("Η διαδικασία ολοκληρώθηκε με επιτυχία."));
        QCOMPARE(quits, 1);
        QCOMPARE(started.value(0), up::helperPath(program()));
        up::SwapRequest request;
        // The arguments are read back with the helper's own parser, so the form and the helper are
        // checked to agree on their format.
        QVERIFY(up::parseHelperArguments(started.mid(1), &request));
        QCOMPARE(request.program, program());
        QCOMPARE(readFile(request.package), package());
        // The helper is told to wait for this very process, whose program file it is to replace.
        QCOMPARE(request.waitPid, QCoreApplication::applicationPid());
        QCOMPARE(request.publicKeyFile, m_home.filePath(s("update-key.pem")));
    }

    void updaterRefusesAnUnsignedPackage()
    {
        // Program 1 leads to retail.zip, the package served without a .sig file. Its version 14.00
        // equals the session's 1400, and the button can still be used.
        m_session.Program_ID = 1;
        forms::LabelBoxes boxes;
        TUpdater_form form;
        form.programPath = program();
        bool started = false;
        int quits = 0;
        // The assignment also returns true, so a start would both be noticed and count as
        // successful.
        form.startDetached = [&](const QString &, const QStringList &) { return started = true; };
        form.quit = [&] { ++quits; };
        form.check();
        QCOMPARE(form.versionLabel()->text(), s("1400"));
        form.updateClick();
        QCOMPARE(form.lastMessage, up::text::notSigned());
        QVERIFY(boxes.saw(s("η ψηφιακή υπογραφή του αρχείου δεν επαληθεύτηκε")));
        QVERIFY(!started);
        QCOMPARE(quits, 0);
        // After a refusal the user can try again, and the downloaded file is gone from Temp.
        QVERIFY(form.updateButton()->isEnabled());
        QVERIFY(!QFileInfo::exists(m_home.filePath(s("prog/Temp/New_Version_kovira"))));
    }

    void announcedBuildTakesItsLinkAndClosingEnds()
    {
        // Build 27 is above the session's EXE_BUILD 25, so the form announces it and shows its
        // link.
        m_session.Param_Update_BUILD = s("27");
        m_session.Param_Update_BUILD_link = m_server.url(s("files/build27.zip"));
        forms::LabelBoxes boxes;
        TUpdater_form form;
        form.programPath = program();
        QStringList started;
        int quits = 0;
        form.startDetached = [&](const QString &p, const QStringList &a) {
            started = QStringList{p} + a;
            return false; // the helper does not start: the program keeps running
        };
        form.quit = [&] { ++quits; };
        form.check();
        QCOMPARE(form.findChild<QLabel *>(s("Label22"))->text(), s("THERE IS A NEW BUILD FOR YOUR INSTALLATION!"));
        QCOMPARE(form.findChild<QLabel *>(s("Label4"))->text(), m_session.Param_Update_BUILD_link);
        form.updateClick();
        // The server's request list proves that the announced link was fetched, although
        // CurrVer.txt names another file for program 2.
        QVERIFY(m_server.requests().contains(s("/files/build27.zip")));
        QCOMPARE(form.lastMessage, up::text::noHelper());
        QCOMPARE(quits, 0);
        // No quit has happened so far because the helper did not start. Closing the form while a
        // newer build is announced is what ends the program here.
        form.reject();
        QCOMPARE(quits, 1);
    }

    void updaterServerDown()
    {
        forms::LabelBoxes boxes;
        up::ServerConfig keep = up::installedServer();
        up::ServerConfig down = keep;
        down.address = s("https://127.0.0.1:1/");
        up::installServer(down);
        TUpdater_form form;
        form.programPath = program();
        form.check();
        // Restored before the checks: a failed QCOMPARE leaves the function, and later tests would
        // then meet the dead address.
        up::installServer(keep);
        QCOMPARE(form.lastMessage, s("Error while trying to download CurrVer.txt"));
        QVERIFY(!form.updateButton()->isEnabled());
        // The slot is called directly, past the disabled button, and has to refuse by itself.
        form.updateClick();
        QCOMPARE(form.lastMessage, up::text::noInternet());
    }

    void newsObligatoryItemKeepsTheFormOpen()
    {
        pointAtNews();
        grantMenuRight(db(), co.user, s("News"), s("Νέα"));
        addItem(1, {}, false);
        addItem(2, s("CREATE TABLE NewsProbe (x INTEGER);\n"), true);
        addItem(3, {}, false);
        forms::LabelBoxes boxes;
        boxes.answer = s("ΝΑΙ");
        Tnews_form form;
        // The form lives on the stack, so Qt must not delete it when it closes.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        // The rows arrive after show(), through the event loop, hence the waiting form of the
        // check.
        QTRY_COMPARE(form.grid()->rowCount(), 3);
        // The grid lists the newest item first: rows 0, 1, 2 hold ids 3, 2, 1, and the form starts
        // on the last row.
        QCOMPARE(form.currentRow(), 2); // the oldest
        QCOMPARE(form.grid()->item(2, 0)->text(), s("1"));
        // Item 1 has no script, so there is nothing to run and the button stays hidden until item
        // 2 is reached.
        QVERIFY(!form.actionButton()->isVisible());
        form.prevClick();
        QCOMPARE(form.items().at(form.currentRow()).id, qint64(2));
        QVERIFY(form.actionButton()->isVisible());
        // Marking the newest stops below the obligatory item; closing is refused.
        form.prevClick();
        form.seenAllClick();
        // The form stands on item 3, but item 2 is obligatory and has not run, so the mark stops
        // at 1.
        QCOMPARE(nw::lastSeen(db(), co.user), qint64(1));
        QVERIFY(!form.close());
        QVERIFY(boxes.saw(nw::text::obligatoryLeft()));
        // Run it: the question is answered, the button shows it executed.
        form.nextClick();
        QCOMPARE(form.items().at(form.currentRow()).id, qint64(2));
        // Answers the question asked before a script runs with yes.
        form.confirmRun = [] { return true; };
        form.runClick();
        QCOMPARE(form.actionButton()->text(), s("EXECUTED - Ενημέρωση τιμών"));
        QVERIFY(form.actionButton()->font().strikeOut());
        QCOMPARE(count(s("SELECT COUNT(*) FROM ExecutedNews WHERE ExecutedNew_new_id = 2")), 1);
        form.prevClick();
        form.seenAllClick();
        // With item 2 executed nothing holds the mark back, and it goes up to the newest item, 3.
        QCOMPARE(nw::lastSeen(db(), co.user), qint64(3));
        QVERIFY(form.close());
    }

    // The parameters are written by hand instead of through pointAtNews(), so they name a server
    // that cannot be reached and no role is created.
    void newsServerDown()
    {
        param(s("VorlaneNewsServer"), s("127.0.0.1:1"));
        param(s("VorlaneNewsDatabase"), s("nonews"));
        forms::LabelBoxes boxes;
        Tnews_form form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QTRY_VERIFY(boxes.saw(s("Η σύνδεση με τον Vorlane NEWS Server δεν ολοκληρώθηκε,")));
        QCOMPARE(form.grid()->rowCount(), 0);
        // With no items loaded there is no obligatory one to hold the form open, and the user's
        // mark stays at 0.
        QVERIFY(form.close());
        QCOMPARE(nw::lastSeen(db(), co.user), qint64(0));
    }
};

KOVIRA_DB_TEST_MAIN(UpdateFormsTest)
#include "tdb_update_forms.moc"
