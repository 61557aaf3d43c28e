// The start-up on the engine under test, with real files in a workstation folder of the
// test's own and real dialogs answered by the modal driver.
#include "app/ui/MainWindow.h"
#include "database/ProcedureRight.h"
#include "app/ui/TrayIcons.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormFrame.h"
#include "core/model/rights/Rights.h"
#include "app/ui/StartupWidgets.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/model/SharedLookups.h"
#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/session/Workstation.h"
#include "core/ui/login/LoginForm.h"
#include "database/Procedure.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QSystemTrayIcon>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>

using namespace kovira;
using Stop = StartupSequence::Stop;

namespace {

// Truncates, so a second call on the same path replaces the file; several tests rewrite the
// sql.dat or kovira.ini of the Workplace this way. The QVERIFY returns from this helper only:
// after a failed open the calling test still runs on to its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The two lines of sql.dat that reach a database.
QByteArray serverLines(const ConnectionSettings &s)
{
    // An embedded database is written as the marker line and then its file path, a server as
    // host:port and then the database name, so host "db1" with port 5432 gives "db1:5432". The
    // user is not part of these lines; Workplace writes it to kovira.ini.
    if (s.engine == Engine::SQLite)
        return QByteArray(ConnectionSettings::EmbeddedMarker) + '\n' + s.database.toUtf8() + '\n';
    return s.host.toUtf8() + ':' + QByteArray::number(s.port) + '\n' + s.database.toUtf8() + '\n';
}

// What the dialogs said, in order: message-box texts and the system box's headline + text.
struct Answers {
    // The upgrade form and the login also leave an entry here ("upgrade 1300 -> 1400", "login"),
    // so a comparison with the whole list proves both the order of the dialogs and that no other
    // recorded one appeared.
    QStringList seen;
    bool confirm = true;        // the platform's Yes/No question
    bool upgrade = true;        // the upgrade form: "Αναβάθμιση" or "Κλείσιμο"
    QString password;           // typed into the login (empty: exit the login)
    // Declared after the fields that answer() reads, so they exist before the driver does and
    // outlive it. The callback holds this object's address. Tests create Answers before the
    // start-up runs, because a modal dialog with nobody to answer it would block the test.
    test::ModalDriver driver{[this](QWidget *w) { answer(w); }};

    void answer(QWidget *w)
    {
        // Message boxes are recognised by class, the program's own forms by object name and the
        // login by class again. A widget that matches no branch is neither recorded nor clicked.
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->text();
            // The inner click tries the OK button first. Only when that reports no click does
            // `confirm` choose between Yes and No, so a plain notice needs no setting in the test.
            test::ModalDriver::click(box, test::ModalDriver::click(box, QStringLiteral("Ok_btn")) ? QString()
                                              : confirm ? QStringLiteral("Yes_btn") : QStringLiteral("No_btn"));
        } else if (w->objectName() == QLatin1String("TDialogShow_Form")) {
            auto *big = w->findChild<QLabel *>(QStringLiteral("Big_lbl"));
            auto *small = w->findChild<QLabel *>(QStringLiteral("Small_lbl"));
            // The entry is title|headline|text. A missing label counts as empty text, so both bars
            // are present in every entry and tests can compare or match the start of the string.
            seen << w->windowTitle() + u'|' + (big ? big->text() : QString()) + u'|' + (small ? small->text() : QString());
            // The same order as for message boxes: a notice has an OK button and is done, a
            // question falls through to Yes or No according to `confirm`.
            if (!test::ModalDriver::click(w, QStringLiteral("ok_btn")))
                test::ModalDriver::click(w, confirm ? QStringLiteral("Yes_btn") : QStringLiteral("No_btn"));
        } else if (w->objectName() == QLatin1String("Updater_form")) {
            // Nothing is added to `seen` here, so the message counts in versionChecks do not
            // include the updater.
            test::ModalDriver::click(w, QStringLiteral("close_btn")); // the download updater: closed
        } else if (w->objectName() == QLatin1String("backupSimple_form")) {
            // The backup the upgrade form offers first; then the upgrade form is answered.
            QWidget *form = w->parentWidget();
            // The parent was read before this click, so the upgrade form can be answered without
            // touching the backup form after it has been told to close.
            test::ModalDriver::click(w, QStringLiteral("close_btn"));
            if (form)
                QTimer::singleShot(50, form, [this, form] {
                    // Runs 50 ms later, from the event loop, so the click on the backup form can
                    // return first. With the form as the timer's context the call is dropped if
                    // the form is destroyed in the meantime.
                    test::ModalDriver::click(form, upgrade ? QStringLiteral("Update_btn") : QStringLiteral("close_btn"));
                });
        } else if (w->objectName() == QLatin1String("TUpdateSQL_Form")) {
            // Only records the two versions shown. The button of this form is clicked from the
            // backup branch, because the backup form opens on top of it and has to be closed
            // first.
            seen << QStringLiteral("upgrade %1 -> %2")
                        .arg(w->findChild<QLineEdit *>(QStringLiteral("oldVersion"))->text(),
                             w->findChild<QLineEdit *>(QStringLiteral("NewVersion"))->text());
        } else if (auto *login = qobject_cast<TLogin_Form *>(w)) {
            seen << QStringLiteral("login");
            login->usernameEdit()->setText(QStringLiteral("admin"));
            login->passwordEdit()->setText(password);
            // Queued rather than called directly, so this callback returns before the login is
            // processed. The login is the timer's context, which cancels the call if the window is
            // gone by then.
            QTimer::singleShot(0, login, &TLogin_Form::enter_btnClick);
        }
    }
};

// A workstation folder with sql.dat to the test database, which holds the first company.
// Unprepared: an empty database, as a server hands it out.
struct Workplace {
    // The first member is the last one destroyed: the temporary folder is removed before the test
    // database object goes away.
    test::TestDatabase tdb;
    QTemporaryDir dir;
    QString password;
    // With `prepared` false there is no demo company and `password` stays empty. With `withSqlDat`
    // false the folder holds kovira.ini but no connection file, which is the case of the first
    // test.
    Workplace(bool withSqlDat = true, bool prepared = true) : tdb(prepared)
    {
        Workstation::setFolder(dir.path());
        // Hands back the administrator's password through the pointer. Tests that go through the
        // login copy it into Answers::password, since it is not a fixed text they could write
        // down.
        if (prepared)
            DemoCompany::createIfEmpty(tdb.db(), programVersion(), &password);
        // The administrator login is an installation setting (PostgreSQL: the test role). The
        // steps below are those of the administrator's own workstation, which may upgrade;
        // a user's workstation (the login role, then the user's own) is `usersWorkstation`.
        writeFile(dir.filePath(QStringLiteral("kovira.ini")),
                  "[Connection]\r\nAdminLogin=" + tdb.settings().user.toUtf8() + "\r\nUserRoles=0\r\n");
        if (withSqlDat)
            writeFile(dir.filePath(QStringLiteral("sql.dat")), serverLines(tdb.settings()));
    }
    // The workstation folder is a global setting, so it is cleared while the temporary folder
    // still exists: members are destroyed after this body. In the tests the Workplace is declared
    // first and therefore outlives the Answers and Start objects that use it.
    ~Workplace() { Workstation::setFolder(QString()); }
    // Gives a path only. Nothing in the fixture creates the file, so a connection to it has to
    // fail.
    QString missingDatabase() const { return dir.filePath(QStringLiteral("missing.db")); }
    // Changes the active row only and must run before the version check of a start. "13.0.0" makes
    // the database older than the program, "15.0.0" makes it newer.
    void setVersion(const QString &version)
    {
        tdb.db().exec(QStringLiteral("UPDATE Updates SET Update_Version = :v WHERE Update_isActive = 1"),
                      {{QStringLiteral("v"), version}});
    }
    QString activeVersion()
    {
        return tdb.db().scalar(QStringLiteral("SELECT Update_Version FROM Updates WHERE Update_isActive = 1")).toString();
    }
};

// One start of the program on the workplace: the data module, the session, the login
// window and the sequence with real dialogs.
struct Start {
    // The order of the members matters: the data module refers to the session, the login to both,
    // the prompts to the login and the sequence to all but the login. Destruction runs the other
    // way round. Constructing a Start runs none of the steps; a test calls run() for the whole
    // path, or connect(), readSystemParameters(), checkVersions() and login() one at a time.
    Session session;
    DataModule data{session};
    TLogin_Form login{data, session};
    WidgetPrompts prompts{nullptr, &login};
    StartupSequence sequence{data, session, prompts};
};

} // namespace

// Each private slot is a test of its own and builds its own Workplace, so no test depends on the
// database or files another one left. A slot ending in _data fills the table of rows for the test
// of the same name, which then runs once per row.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // The message is compared with literal text here, while later tests ask
    // StartupSequence::text() for it, so this one would also notice a change of the wording.
    void missingConnectionFileEndsTheProgram()
    {
        Workplace w(false);
        Answers a;
        Start s;
        QCOMPARE(s.sequence.run(), StartupSequence::Result::Stopped);
        QCOMPARE(s.sequence.stop(), Stop::NoConnectionFile);
        QCOMPARE(a.seen, QStringList{QStringLiteral("Δεν υπάρχει το αρχείο σύνδεσης, \nεπικοινωνείστε με τον υπεύθυνο του συστήματος.")});
    }

    void failedConnectionWithoutOfflineSettingsEndsTheProgram()
    {
        Workplace w;
        // Replaces the good sql.dat by one that names a file nobody made, as an embedded database
        // whatever engine is under test. There is no Offline.ini either, so the start has no local
        // database to offer and stops without a question.
        writeFile(w.dir.filePath(QStringLiteral("sql.dat")), "(embedded)\n" + w.missingDatabase().toUtf8() + "\n");
        Answers a;
        Start s;
        QCOMPARE(s.sequence.run(), StartupSequence::Result::Stopped);
        QCOMPARE(s.sequence.stop(), Stop::NoOfflineSettings);
        QCOMPARE(a.seen, QStringList{StartupSequence::text(Stop::NoOfflineSettings)});
        // SQLite normally creates a file that is missing when it is opened, so this shows that the
        // failed attempt did not leave an empty database behind.
        QVERIFY(!QFile::exists(w.missingDatabase())); // nothing created on the way
    }

    void failedConnectionOffersTheLocalDatabase_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("localExists");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QStringList>("seen");
        const QString question = QStringLiteral("Η σύνδεση με την online βάση δεδομένων δεν ήταν δυνατή.\nΘα θέλατε να συνδεθείτε στην τοπική;");
        // The local database exists in this row, so the refusal alone is what stops the start.
        QTest::newRow("declined") << false << true << int(Stop::DeclinedLocal)
                                  << QStringList{question, StartupSequence::text(Stop::DeclinedLocal)};
        // Here the answer is yes, but Offline.ini names the missing file as the local database
        // too, so the second connection fails as well.
        QTest::newRow("local fails") << true << false << int(Stop::LocalFailed)
                                     << QStringList{question, StartupSequence::text(Stop::LocalFailed)};
        // No stop text follows the question; this is the one row that goes on to the checks after
        // the early return.
        QTest::newRow("local works") << true << true << int(Stop::None) << QStringList{question};
    }
    void failedConnectionOffersTheLocalDatabase()
    {
        QFETCH(bool, answer);
        QFETCH(bool, localExists);
        QFETCH(int, stop);
        QFETCH(QStringList, seen);
        Workplace w;
        writeFile(w.dir.filePath(QStringLiteral("sql.dat")), "(embedded)\n" + w.missingDatabase().toUtf8() + "\n");
        // Reuses the format of sql.dat: element 0 is the server or the embedded marker and element
        // 1 the database. The closing newline adds an empty third element that is not used.
        const QList<QByteArray> local = serverLines(w.tdb.settings()).split('\n');
        const QString online = w.dir.filePath(QStringLiteral("online.db"));
        // The online database gets a path of its own, online.db, which does not exist yet. sql.dat
        // fails on missing.db, so the later probe can be seen to read its target from this file.
        writeFile(w.dir.filePath(QStringLiteral("Offline.ini")),
                  "[Offline DB]\r\nofflineServer=" + local.at(0) + "\r\nofflineDatabase="
                      + (localExists ? local.at(1) : w.missingDatabase().toUtf8())
                      + "\r\nofflineSyncEvery#Days=7\r\nofflineLatestSync=01/02/2024\r\n[Online DB]\r\nonlineServer=(embedded)\r\n"
                        "onlineDatabase=" + online.toUtf8() + "\r\nonlineCheckIntervalMin=3\r\n");
        Answers a;
        a.confirm = answer;
        Start s;
        // connect() reports success exactly in the row without a stop reason, and the reason is
        // checked separately on the next line.
        QCOMPARE(s.sequence.connect(), stop == int(Stop::None));
        QCOMPARE(int(s.sequence.stop()), stop);
        QCOMPARE(a.seen, seen);
        // The two failing rows have no connection, so nothing below applies to them.
        if (stop != int(Stop::None))
            return;
        QVERIFY(s.session.Offline);
        // The number of days is kept in the session as the text read from the file, not as a
        // number.
        QCOMPARE(s.session.OfflineSyncEvery, QStringLiteral("7"));
        QCOMPARE(s.session.OnlineDatabase, online); // from Offline.ini, not upper-cased
        // The file gives minutes and the sequence gives milliseconds: 3 minutes become 180000.
        QCOMPARE(s.sequence.onlineCheckIntervalMs(), 3 * 60000);
        // The main connection is the local database.
        QCOMPARE(s.data.Varnholt().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), 1);
        // The probe stays silent while the online database does not answer…
        QVERIFY(!s.sequence.probeOnline());
        // Still only the question asked by connect(): the failed probe added no message.
        QCOMPARE(a.seen.size(), 1);
        // …and asks for a restart once it does.
        Database::open(ConnectionSettings::sqlite(online));
        // Opening the path just before has made online.db exist, so the same probe that failed a
        // moment ago now gets an answer.
        QVERIFY(s.sequence.probeOnline());
        QCOMPARE(a.seen.last(), QStringLiteral("Η σύνδεση στην online βάση είναι πλέον δυνατή.\nΠαρακαλώ επαννεκινήστε το Kovira."));
        // After the successful probe the interval is no longer the 180000 from the file but
        // 300000, which is five minutes.
        QCOMPARE(s.sequence.onlineCheckIntervalMs(), 300000);
    }

    // A successful upgrade still ends the run: checkVersions() returns false with VersionMismatch,
    // and only the start after it works with the upgraded database.
    void olderDatabaseIsUpgradedAndTheRunEnds()
    {
        Workplace w;
        w.setVersion(QStringLiteral("13.0.0"));
        {
            // The inner block ends the first run, with its connection and its dialog driver,
            // before the database is inspected and the second Start is made.
            Answers a;
            Start s;
            QVERIFY(s.sequence.connect());
            s.sequence.readSystemParameters();
            QVERIFY(!s.sequence.checkVersions());
            QCOMPARE(s.sequence.stop(), Stop::VersionMismatch);
            // The upgrade form, its success message and the closing notice, in that order. The
            // backup form in between is answered but not recorded.
            QCOMPARE(a.seen, (QStringList{QStringLiteral("upgrade 1300 -> 1400"), QStringLiteral("Η Διαδικασία Ολοκληρώθηκε επιτυχώς !"),
                                          QStringLiteral(" Διαφορά εκδόσεων|Τερματισμός εφαρμογής !|")
                                              + StartupSequence::text(Stop::VersionMismatch)}));
        }
        QCOMPARE(w.activeVersion(), QStringLiteral("14.0.0"));
        // The upgrade has to leave exactly one active row. Two would make the next start stop with
        // ActiveUpdates, as the rows of versionChecks show.
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Updates WHERE Update_isActive = 1")).toInt(), 1);
        // The next start passes the versions.
        Answers a;
        Start s;
        QVERIFY(s.sequence.connect());
        // The same check now returns true and shows nothing, on the database that the first run
        // upgraded.
        QVERIFY(s.sequence.checkVersions());
        QCOMPARE(a.seen, QStringList{});
    }

    void upgradeDeclinedStillEndsTheRun()
    {
        Workplace w;
        w.setVersion(QStringLiteral("13.0.0"));
        Answers a;
        a.upgrade = false;
        Start s;
        QVERIFY(s.sequence.connect());
        QVERIFY(!s.sequence.checkVersions());
        // One entry fewer than in the accepted upgrade, which also reports that it completed.
        QCOMPARE(a.seen.size(), 2);
        // Declining must leave the recorded version alone, so that the next start offers the
        // upgrade again.
        QCOMPARE(w.activeVersion(), QStringLiteral("13.0.0"));
    }

    void versionChecks_data()
    {
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("version");
        // How many rows of Updates are active when the program starts; one is the only valid
        // number. `messages` counts the entries in Answers::seen, not every dialog that opened.
        QTest::addColumn<int>("activeRows");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("messages");
        QTest::newRow("same version") << "1" << "14.0.0" << 1 << true << 0;
        // The program is at 14.0.0, so a database at 15.0.0 means the workstation is the outdated
        // side. No upgrade of the database is offered; the user is told that the program will be
        // renewed.
        QTest::newRow("older program, updates from the database") << "0" << "15.0.0" << 1 << false << 3;
        QTest::newRow("older program, download updater") << "1" << "15.0.0" << 1 << false << 3;
        // The versions agree in this row and the next, so the number of active rows alone makes
        // the check fail.
        QTest::newRow("two active versions") << "1" << "14.0.0" << 2 << false << 1;
        QTest::newRow("no active version") << "1" << "14.0.0" << 0 << false << 1;
    }
    void versionChecks()
    {
        QFETCH(QString, online);
        QFETCH(QString, version);
        QFETCH(int, activeRows);
        QFETCH(bool, passes);
        QFETCH(int, messages);
        Workplace w;
        w.setVersion(version);
        // Set before the start, because readSystemParameters() takes this value over into
        // session.online.
        w.tdb.db().exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = :v WHERE parameter_code = 'OnLine'"),
                        {{QStringLiteral("v"), online}});
        // The comma joins both calls into the one statement governed by the if. The first adds a
        // second row for the same version, the second makes all rows active, which gives the two
        // active rows the case needs.
        if (activeRows == 2)
            DatabaseUpgrade::recordVersion(w.tdb.db(), version, QString()),
                w.tdb.db().exec(QStringLiteral("UPDATE Updates SET Update_isActive = 1"));
        // Keeps the row but deactivates it, so the table is not empty and yet has no active
        // version.
        if (activeRows == 0)
            w.tdb.db().exec(QStringLiteral("UPDATE Updates SET Update_isActive = 0"));
        Answers a;
        Start s;
        QVERIFY(s.sequence.connect());
        s.sequence.readSystemParameters();
        QCOMPARE(s.session.online, online);
        QCOMPARE(s.sequence.checkVersions(), passes);
        QCOMPARE(a.seen.size(), messages);
        // Zero and two active rows lead to the same stop reason and the same text, and no other
        // message follows.
        if (activeRows != 1) {
            QCOMPARE(s.sequence.stop(), Stop::ActiveUpdates);
            QCOMPARE(a.seen.first(), QStringLiteral("Υπάρχουν παραπάνω από μία ενεργοποιημένες ενημερώσεις."));
        } else if (!passes) {
            // The first of the three messages announces the update of the workstation and the last
            // one is the version notice that ends the run. The one between them is only counted.
            QCOMPARE(a.seen.first(), QStringLiteral(" Αναβάθμιση θέσης εργασίας - ΜΗΝ ΔΙΑΚΟΠΤΕΤΕ|Η θέση εργασίας θα αναβαθμιστεί με την νέα έκδοση.|"
                                                    "Η εφαρμογή θα τερματιστεί και θα εκτελεστεί με τα νέα πλέον στοιχεία."));
            QVERIFY(a.seen.last().startsWith(QStringLiteral(" Διαφορά εκδόσεων|")));
        } else {
            // After a pass the session holds the version and the build separately; the main window
            // later shows them together as "14.00 Build:1".
            QCOMPARE(s.session.tmpEXE_Version, QStringLiteral("14.00"));
            QCOMPARE(s.session.EXE_BUILD, QStringLiteral("1"));
        }
        // The current year has its fiscal period whenever there is one active version, even in the
        // rows where the version check then fails.
        if (activeRows == 1)
            QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriods WHERE FiscalPeriod_Year = :y"),
                                       {{QStringLiteral("y"), QDate::currentDate().year()}}).toInt(),
                     1);
    }

    void fiscalYearRowIsCreatedOnce()
    {
        Workplace w;
        Answers a;
        Start s;
        QVERIFY(s.sequence.connect());
        // Called twice with a year far from the current one, so the row can only come from here.
        // The second call must find it and add nothing, and the new year starts with its products
        // unlocked.
        s.sequence.ensureFiscalPeriod(2031);
        s.sequence.ensureFiscalPeriod(2031);
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriods WHERE FiscalPeriod_Year = 2031")).toInt(), 1);
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT FiscalPeriod_ProductsLocked FROM FiscalPeriods WHERE FiscalPeriod_Year = 2031")).toInt(), 0);
    }

    // A database made before a form existed: its rights rows arrive with the next start,
    // for the administrator to grant; nobody holds them yet and a second start adds nothing.
    void startAddsTheRightsRowsOfFormsNewerThanTheDatabase()
    {
        Workplace w;
        Database &db = w.tdb.db();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM Security_Rights");
        // The full number of rows in a new database, taken as the measure for both the removal and
        // the restored state.
        const int whole = db.scalar(count).toInt();
        // A form is a row whose parent is -1, and its items are rows whose parent is the id of the
        // form. The same query finds the form again later under its new id.
        const QString form = QStringLiteral("SELECT Security_Right_id FROM Security_Rights"
                                            " WHERE Security_Right_component = 'GiftsCerts_form' AND Security_Right_Parent_id = -1");
        const QVariant old = db.scalar(form);
        QVERIFY(old.isValid());
        // The grants go first: they are found through the rights rows, which must still be there
        // for the subselect. The id is bound under two names, once for the form itself and once as
        // the parent of its items.
        db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id IN"
                               " (SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_id = :id OR Security_Right_Parent_id = :id2)"),
                {{QStringLiteral("id"), old}, {QStringLiteral("id2"), old}});
        kovira::rightsChanged();
        db.exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_id = :id OR Security_Right_Parent_id = :id2"),
                {{QStringLiteral("id"), old}, {QStringLiteral("id2"), old}});
        // Four rows are gone: the form and its three items, the same three that are counted again
        // after the start.
        QCOMPARE(db.scalar(count).toInt(), whole - 4);

        Answers a;
        a.password = w.password;
        {
            // A complete start with a login. The block closes it before the rows are counted.
            Start s;
            QCOMPARE(s.sequence.run(), StartupSequence::Result::Running);
        }
        QCOMPARE(db.scalar(count).toInt(), whole);
        // Looked up anew because the restored form need not get its former id; the checks that
        // follow use this one.
        const QVariant added = db.scalar(form);
        QVERIFY(added.isValid());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Rights WHERE Security_Right_Parent_id = :p"),
                           {{QStringLiteral("p"), added}})
                     .toInt(),
                 3);
        // Counts grants with a value other than 0, so a grant row that holds 0 would still mean
        // that the user does not have the right.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur JOIN Security_Rights r"
                                          " ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                          " WHERE (r.Security_Right_id = :p OR r.Security_Right_Parent_id = :p2)"
                                          " AND ur.Security_UserRight_value <> 0"),
                           {{QStringLiteral("p"), added}, {QStringLiteral("p2"), added}})
                     .toInt(),
                 0);
        // The return value is the number of rows added, so 0 says that the start had already
        // completed the catalogue.
        QCOMPARE(DemoCompany::ensureRightsCatalogue(db), 0);
        QCOMPARE(db.scalar(count).toInt(), whole);
    }

    // The items that began to guard writes every user could run before (posting a document,
    // a stock movement) reach an older database with its next start already granted to every
    // user, so an upgrade locks nobody out of his daily work; a new form's items stay ungranted.
    void startGrantsTheItemsOfOlderWritesToEveryUser()
    {
        Workplace w;
        Database &db = w.tdb.db();
        // A second user in the administrator's company, without any grants. With the administrator
        // alone the test could not tell "every user" from "the administrator". The insert returns
        // the new id through RETURNING.
        const qint64 clerk = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                      " Security_User_password) SELECT Security_User_Company_ID, 'clerk', 'x'"
                                                      " FROM Security_Users WHERE Security_User_username = 'admin'"
                                                      " RETURNING Security_User_id"))
                                   .toLongLong();
        // Takes a condition on the alias r and removes the rights it selects. Grants are deleted
        // before the rights, since afterwards the condition would no longer find the ids they
        // refer to.
        const auto drop = [&db](const QString &where) {
            const QString ids = QStringLiteral("SELECT Security_Right_id FROM Security_Rights r WHERE ") + where;
            db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id IN (%1)").arg(ids));
            db.exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_id IN (SELECT Security_Right_id FROM (%1) x)").arg(ids));
        };
        // The "Store" item below the top-level row of the sales vouchers. Other forms may have an
        // item with the same component name, so the parent is part of the condition, and MIN picks
        // one row should several carry that name.
        const QString salesStore = QStringLiteral("r.Security_Right_component = 'Store' AND r.Security_Right_Parent_id ="
                                                  " (SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Parent_id = -1"
                                                  " AND Security_Right_component = 'Sales_Vouchers_View_btn')");
        // A template: %1 takes the component name of a form, and the result selects the items
        // below that form but not the form's own row.
        const QString formItems = QStringLiteral("r.Security_Right_Parent_id IN (SELECT Security_Right_id FROM Security_Rights"
                                                 " WHERE Security_Right_Parent_id = -1 AND Security_Right_component = '%1')");
        drop(salesStore);
        // The items have to go before their form. formItems reaches them through the form's row,
        // so with that row deleted first they would not be found and would stay behind. The same
        // holds for the gifts form below.
        drop(formItems.arg(QStringLiteral("StoragesTransactions_Edit_Form")));
        drop(QStringLiteral("r.Security_Right_Parent_id = -1 AND r.Security_Right_component = 'StoragesTransactions_Edit_Form'"));
        drop(formItems.arg(QStringLiteral("GiftsCerts_form")));
        drop(QStringLiteral("r.Security_Right_Parent_id = -1 AND r.Security_Right_component = 'GiftsCerts_form'"));
        kovira::rightsChanged();

        QVERIFY(DemoCompany::ensureRightsCatalogue(db) > 0);
        // Counts what one user really holds among the rights that match. The conditions are
        // evaluated again on each call, so they find the restored rows whatever ids these
        // received.
        const auto granted = [&db](qint64 user, const QString &where) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur JOIN Security_Rights r"
                                            " ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                            " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value <> 0 AND (%1)")
                                 .arg(where),
                             {{QStringLiteral("u"), user}})
                .toInt();
        };
        const qint64 admin = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_username = 'admin'")).toLongLong();
        // Both users must end up alike: the one "Store" item, the three items of the stock
        // movement form and nothing of the gifts form. The administrator gets no exception for the
        // new form.
        for (const qint64 user : {admin, clerk}) {
            QCOMPARE(granted(user, salesStore), 1);
            QCOMPARE(granted(user, formItems.arg(QStringLiteral("StoragesTransactions_Edit_Form"))), 3);
            QCOMPARE(granted(user, formItems.arg(QStringLiteral("GiftsCerts_form"))), 0);
        }
    }

    // The customer card's prescriptions page is shown by a page item of the card: a new
    // database's administrator holds it, and an older database gets it granted to every user
    // with its next start (no item showed the page before, so nobody had it).
    void prescriptionsPageItemReachesEveryUser()
    {
        Workplace w;
        Database &db = w.tdb.db();
        // Selects the page item through its parent, the top-level row of the customer card. Type
        // and component alone would not be tied to that form.
        const QString page = QStringLiteral("SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id ="
                                            " r.Security_Right_Parent_id WHERE p.Security_Right_Parent_id = -1 AND p.Security_Right_component ="
                                            " 'Customers_Edit_Form' AND r.Security_Right_Type = 3 AND r.Security_Right_component = '6'");
        const auto granted = [&](qint64 user) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"
                                            " AND Security_UserRight_value <> 0 AND Security_UserRight_Right_id IN (%1)")
                                 .arg(page),
                             {{QStringLiteral("u"), user}})
                .toInt();
        };
        const qint64 admin = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_username = 'admin'")).toLongLong();
        // Exactly one such item, otherwise the counts of grants below would not mean "holds it"
        // with 1.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) x").arg(page)).toInt(), 1);
        QCOMPARE(granted(admin), 1);
        // Added after the company was created, so the clerk cannot have received the item with the
        // rest of a new database.
        const qint64 clerk = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                      " Security_User_password) SELECT Security_User_Company_ID, 'clerk', 'x'"
                                                      " FROM Security_Users WHERE Security_User_username = 'admin'"
                                                      " RETURNING Security_User_id"))
                                   .toLongLong();
        // The same order as in the tests above: the grants first, while the page query still finds
        // the item, then the item itself.
        db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_Right_id IN (SELECT Security_Right_id FROM (%1) x)").arg(page));
        db.exec(QStringLiteral("DELETE FROM Security_Rights WHERE Security_Right_id IN (SELECT Security_Right_id FROM (%1) x)").arg(page));
        kovira::rightsChanged();
        // One right is missing and 1 is returned although two users receive it: the result counts
        // rights rows, not grants.
        QCOMPARE(DemoCompany::ensureRightsCatalogue(db), 1);
        QCOMPARE(granted(admin), 1);
        QCOMPARE(granted(clerk), 1);
        QCOMPARE(DemoCompany::ensureRightsCatalogue(db), 0);
    }

    void fullStartReachesTheRunningSession()
    {
        Workplace w;
        Answers a;
        a.password = w.password;
        Start s;
        QCOMPARE(s.sequence.run(), StartupSequence::Result::Running);
        // The login is the only dialog recorded, so a freshly prepared database passes the version
        // check without any message.
        QCOMPARE(a.seen, QStringList{QStringLiteral("login")});
        QVERIFY(s.session.GOOD_LOGIN);
        QCOMPARE(s.session.Username, QStringLiteral("admin"));
        QCOMPARE(s.session.Program_ID, 1);
        QCOMPARE(s.session.online, QStringLiteral("0")); // the demo's: program updates come from the database
    }

    // A user's workstation (the default): before the login the login role, which cannot
    // upgrade; after it the user's own role, checked by the server.
    void usersWorkstationLogsInAsTheUsersRole()
    {
        Workplace w;
        // Replaces the file of the Workplace and leaves out UserRoles=0, which turns this into a
        // user's workstation. AdminLogin stays the same.
        writeFile(w.dir.filePath(QStringLiteral("kovira.ini")), "[Connection]\r\nAdminLogin=" + w.tdb.settings().user.toUtf8() + "\r\n");
        const bool pg = w.tdb.settings().engine == Engine::PostgreSQL;
        {
            Answers a;
            Start s;
            QVERIFY(s.sequence.connect());
            // Before the login the connection runs under the login role on PostgreSQL only; with
            // the other engine the flag stays false.
            QCOMPARE(s.data.Varnholt().identity().login, pg);
            s.sequence.readSystemParameters();
            QCOMPARE(s.session.online, QStringLiteral("0"));
            // With equal versions the login role is enough to read the parameters and to pass the
            // check without a dialog.
            QVERIFY(s.sequence.checkVersions());
            QCOMPARE(a.seen, QStringList{});
        }
        {
            Answers a;
            a.password = w.password;
            Start s;
            QCOMPARE(s.sequence.run(), StartupSequence::Result::Running);
            QVERIFY(s.session.GOOD_LOGIN);
            const SessionIdentity &who = s.data.Varnholt().identity();
            // After the login the connection must have left the login role. On PostgreSQL its
            // identity also names the user of the session, and value_or(0) makes a missing user
            // fail the comparison.
            QVERIFY(!who.login);
            if (pg)
                QCOMPARE(who.user.value_or(0), qint64(s.session.User_ID));
            // Shows that the connection can still read a table after the change of identity; one
            // period at least must be there.
            QVERIFY(s.data.Varnholt().scalar(QStringLiteral("SELECT COUNT(*) FROM FiscalPeriods")).toInt() >= 1);
        }
        // The rest concerns a role that may not upgrade, which exists on PostgreSQL only.
        if (!pg)
            return;
        w.setVersion(QStringLiteral("13.0.0"));
        Answers a;
        Start s;
        QVERIFY(s.sequence.connect());
        QVERIFY(!s.sequence.checkVersions());
        // In place of the upgrade form the user is told which command upgrades the database.
        // value(0) yields an empty text if no dialog came, so the check fails with the list
        // printed instead of reading past its end.
        QVERIFY2(a.seen.value(0).contains(QStringLiteral("kovira-setup --upgrade")), qPrintable(a.seen.join(u'|')));
        QCOMPARE(w.activeVersion(), QStringLiteral("13.0.0"));
    }

    void emptyDatabaseIsPreparedInsteadOfUpgraded()
    {
        // A connection file but no demo company, so w.password is empty and the start itself has
        // to create the company and its administrator.
        Workplace w(true, false);
        Answers a;
        Start s;
        QVERIFY(s.sequence.connect());
        QVERIFY(s.sequence.prepareEmptyDatabase());
        QCOMPARE(a.seen.size(), 1);
        // The only message carries the new administrator's password. The pattern captures the run
        // of characters after the label up to the next white space.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Κωδικός: (\\S+)")).match(a.seen.first());
        QVERIFY2(m.hasMatch(), qPrintable(a.seen.first()));
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT company_name FROM Companies")).toString(), QStringLiteral("Εταιρία Επίδειξης"));
        // The versions agree, no upgrade is offered, and the printed password logs in.
        a.seen.clear();
        // The captured text is used for the login below, which proves that the password shown is
        // the one stored.
        a.password = m.captured(1);
        s.sequence.readSystemParameters();
        QVERIFY(s.sequence.checkVersions());
        QVERIFY(s.sequence.login());
        QCOMPARE(a.seen, QStringList{QStringLiteral("login")});
        // A prepared database is left as it is on the next start.
        Answers again;
        Start next;
        QVERIFY(next.sequence.connect());
        // Returns true here as well: the result means that the start may go on, not that something
        // was created. The single company and the silent dialogs show that nothing was.
        QVERIFY(next.sequence.prepareEmptyDatabase());
        QCOMPARE(again.seen, QStringList());
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), 1);
    }

    // The demo company holds what a first invoice needs, every reference named by its
    // parameters existing.
    void demoCompanyHoldsTheReferenceOfAFirstInvoice_data()
    {
        // Each query yields one column. The test joins its rows with spaces, so `expected` also
        // fixes their order and number.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Each entry is class/category/rate: "0/1/24" is class 0, category 1, 24 percent. The cast
        // to INTEGER drops the decimals, so the text does not depend on how an engine prints them.
        QTest::newRow("VAT: class, category, rate") << "SELECT vatstate_type || '/' || vatstate_basictype || '/' || CAST(CAST(vatstate_percentage AS INTEGER) AS VARCHAR(10))"
                                                       " FROM Vatstates ORDER BY vatstate_type, vatstate_basictype"
                                                    << "0/1/24 0/2/13 0/3/6 0/10/0 1/1/17 1/2/9 1/3/4 1/10/0";
        QTest::newRow("unit of a new product") << "SELECT measure_title FROM Measures WHERE measure_id = 1" << "Τεμάχια";
        // Each entry is type:description:stock kind:party kind. The outer joins keep codes without
        // a kind and show "-": the delivery note is "ΑΠΣ:-", a stock movement without an entry for
        // the party. In "ΕΝΔ-:-" the first minus belongs to the code itself.
        QTest::newRow("document codes on their kinds")
            << "SELECT c.vouchercode_Type || ':' || c.vouchercode_description || ':' || COALESCE(st.transaction_code, '-') || ':' || COALESCE(pt.transaction_code, '-')"
               " FROM VouchersCodes c LEFT JOIN Transactions st ON st.transaction_id = c.vouchercode_storageTransaction_id AND st.transaction_type = 3"
               " LEFT JOIN Transactions pt ON pt.transaction_id = c.vouchercode_customerTransaction_id AND pt.transaction_type = c.vouchercode_Type"
               " ORDER BY c.vouchercode_Type, c.vouchercode_order"
            << "1:Τιμολόγιο Πώλησης:ΠΩΛ:ΠΩΛ 1:Απόδειξη Λιανικής:ΠΩΛ:ΠΩΛ 1:Πιστωτικό Τιμολόγιο:ΕΠΠ:ΕΠΠ 1:Δελτίο Αποστολής:ΑΠΣ:- 1:Δελτίο Ενδοδιακίνησης:ΕΝΔ-:-"
               " 2:Τιμολόγιο Αγοράς:ΑΓΟ:ΑΓΟ 1089:Εγγραφή Γενικής Λογιστικής:-:- 1089:Εγγραφή Απογραφής:-:-";
        // The 8 equals the number of document codes listed in the row above, so each code has a
        // counter that starts at 1 and a default price.
        QTest::newRow("a counter per code in the shop")
            << "SELECT COUNT(*) FROM VouchersCodes c JOIN VouchersCodesShops s ON s.VoucherCodeShop_VoucherCode_id = c.vouchercode_id"
               " AND s.VoucherCodeShop_number = 1 AND s.VoucherCodeShop_DefaultPrice <> ''"
            << "8";
        // The flags follow the code directly. "ΠΩΛ+" is the code ΠΩΛ with one plus flag, while
        // "ΕΝΔ-+" and "ΕΝΔ++" are the codes ΕΝΔ- and ΕΝΔ+, each with one plus flag.
        QTest::newRow("stock kinds move quantity") << "SELECT transaction_code || COALESCE(transaction_flag2, '') || COALESCE(transaction_flag3, '') FROM Transactions"
                                                      " WHERE transaction_type = 3 ORDER BY transaction_order"
                                                   << "ΠΩΛ+ ΕΠΠ+ ΑΠΣ+ ΑΓΟ+ ΕΠΑ+ ΕΝΔ-+ ΕΝΔ++ ΑΠΓ++ ΑΠΓ-+";
        QTest::newRow("party kinds write the ledger") << "SELECT COUNT(*) FROM Transactions WHERE transaction_type IN (1, 2) AND transaction_flag0 = '+'"
                                                         " AND (transaction_flag1 = '+' OR transaction_flag2 = '+')"
                                                      << "8";
        QTest::newRow("payment ways") << "SELECT paymentway_title FROM PaymentWays ORDER BY PaymentWay_Order" << "Μετρητά Κάρτα Επί πιστώσει";
        // DISTINCT reduces the sales and purchase codes to a single name, so a code with another
        // template, or with none, would change the result.
        QTest::newRow("template of the invoice") << "SELECT DISTINCT VoucherCode_RTM FROM VouchersCodes WHERE vouchercode_Type IN (1, 2)" << "invoice.rtm";
        // A product whose category has no rate of class 0 drops out of the inner joins and lowers
        // the count. The VAT row above shows one rate per category in that class, so no product is
        // counted twice.
        QTest::newRow("every product priced in a category with a rate")
            << "SELECT COUNT(*) FROM Products p JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
               " JOIN Vatstates v ON v.vatstate_type = 0 AND v.vatstate_basictype = c.productcategory_VatstateBasicType"
               " WHERE p.product_priceXodrikhs > 0 AND p.product_priceLianikhs > 0"
            << "6";
        // Grouped by the type of the party: "1:4" means four rows of type 1, "2:1" one row of type
        // 2.
        QTest::newRow("customers and a supplier") << "SELECT Customer_CustomerType || ':' || COUNT(*) FROM Customers GROUP BY Customer_CustomerType"
                                                     " ORDER BY Customer_CustomerType"
                                                  << "1:4 2:1";
    }
    void demoCompanyHoldsTheReferenceOfAFirstInvoice()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Workplace w;
        QStringList got;
        QSqlQuery &q = w.tdb.db().exec(sql);
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got.join(u' '), expected);
    }

    // What the first day reads from the user's parameters, through the procedures it uses.
    void demoParametersNameWhatExists_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next"); // the next code of a numbering; else the value
        QTest::newRow("product code") << "CodeForNewProduct" << "000007";
        // The check digit follows the EAN-13 rule. In 200000000007 the 2 has weight 1 and the 7
        // weight 3, so the sum is 2 + 21 = 23, and 7 is missing to the next ten: 2000000000077.
        QTest::newRow("product barcode with its check digit") << "BarCodeForNewProduct" << "2000000000077";
        QTest::newRow("customer code") << "CodeForNewCustomer" << "00005";
        QTest::newRow("supplier code") << "CodeForNewSupplier" << "00001";
        QTest::newRow("laser print") << "InvoiceLaserPrint" << "1";
        QTest::newRow("copies") << "VoucherCopies" << "1";
        // The parameter has to exist, since the test also wants the return value 1, but its value
        // is empty.
        QTest::newRow("no ping check") << "DefaultPingCheck" << "";
        QTest::newRow("retail customer") << "RetailCustomer_code" << "00001";
    }
    void demoParametersNameWhatExists()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        Workplace w;
        Database &db = w.tdb.db();
        const qint64 user = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users")).toLongLong();
        const ProcResult p = db.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), code}});
        QCOMPARE(p.returnValue, 1);
        QString value = p.output(QStringLiteral("@Value1")).toString();
        // For these two prefixes the parameter holds the id of a numbering, and Return_Code turns
        // it into the next code, such as 000007. "RetailCustomer_code" starts with neither prefix,
        // so its value is compared as it stands.
        if (code.startsWith(QLatin1String("CodeFor")) || code.startsWith(QLatin1String("BarCodeFor"))) {
            const ProcResult r = db.call(QStringLiteral("Return_Code"), {{QStringLiteral("@User_id"), user},
                                                                        {QStringLiteral("@Code_id"), value.toLongLong()},
                                                                        {QStringLiteral("@Type"), 0}});
            value = r.output(QStringLiteral("@Code")).toString();
        }
        QCOMPARE(value, next);
    }

    // The parameters grid, the wizard and the user card show each parameter by its title:
    // every row of a new company has a Greek one of its own.
    void demoParametersHaveGreekTitles()
    {
        Workplace w;
        QSqlQuery &q = w.tdb.db().exec(QStringLiteral("SELECT parameter_code, parameter_title FROM Parameters ORDER BY parameter_code"));
        // The range covers the Greek and Coptic block. It is static so that the pattern is built
        // once.
        static const QRegularExpression greek(QStringLiteral("[\\x{0370}-\\x{03FF}]"));
        QStringList bad;
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString code = q.value(0).toString(), title = q.value(1).toString().trimmed();
            // A title is refused if it merely repeats the code, whatever the case of the letters,
            // or if it has no Greek letter at all. A title "price07" for the code Price07 would
            // fail on both counts.
            if (title.compare(code, Qt::CaseInsensitive) == 0 || !greek.match(title).hasMatch())
                bad << code + QStringLiteral(": ") + title;
        }
        // Without this an empty table would pass, because no row would ever reach the list of bad
        // titles.
        QVERIFY(rows > 100);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(u'\n')));
        // The numbered series carry their number.
        QCOMPARE(w.tdb.db().scalar(QStringLiteral("SELECT parameter_title FROM Parameters WHERE parameter_code = 'Price07'")).toString(),
                 QStringLiteral("Τίτλος τιμής 7"));
    }

    void demoAdministratorSettlesDocuments()
    {
        Workplace w;
        Session s;
        // No start-up runs here, so the user is put into the session by hand. This has to come
        // before the permissions are loaded, since the session is all that tells the loader whose
        // rights to read.
        s.User_ID = w.tdb.db().scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users")).toInt();
        LoadVoucherTransactionPermissions(w.tdb.db(), s);
        QVERIFY(s.Sales_VoucherCreateTranscations);
        QVERIFY(s.Buys_VoucherCreateTranscations);
    }

    void demoRegimeAndStorageAreTheCompanys()
    {
        Workplace w;
        Database &db = w.tdb.db();
        const qint64 user = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users")).toLongLong();
        // Reads a parameter of the administrator as a number. Both defaults checked here are ids,
        // which the queries below resolve to the title of the row they point to.
        auto value = [&](const char *code) {
            return db.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), QString::fromLatin1(code)}})
                .output(QStringLiteral("@Value1"))
                .toLongLong();
        };
        QCOMPARE(db.scalar(QStringLiteral("SELECT vatstate_title FROM Vatstates WHERE vatstate_id = :v"), {{QStringLiteral("v"), value("VatStateForVouchers")}})
                     .toString(),
                 QStringLiteral("ΦΠΑ 24%"));
        // The general default and the one for vouchers must name the same VAT regime, not just two
        // with equal titles.
        QCOMPARE(value("DefaultVatstate_ID"), value("VatStateForVouchers"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT storage_title FROM ShopsStorages WHERE storage_ID = :s"), {{QStringLiteral("s"), value("ShopStorageForVouchers")}})
                     .toString(),
                 QStringLiteral("Κεντρική Αποθήκη"));
    }

    void pendingOfflineWorkOffersOnlyTheUpload()
    {
        Workplace w;
        // One entry that is not 0 is enough to count as pending: there are no vouchers waiting,
        // but there are customer transactions.
        writeFile(w.dir.filePath(QStringLiteral("Offline.ini")), "[Sync]\r\nVouchers=0\r\nCustomersTransactions=1\r\n");
        Answers a;
        a.password = w.password;
        Start s;
        // A third outcome next to Running and Stopped, which the caller has to treat separately.
        QCOMPARE(s.sequence.run(), StartupSequence::Result::PendingUpload);
    }

    void lastSyncOfferedWhenTooOld_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("asked");
        // Dates are day/month/year. From 1 March to the test's 10 March are 9 days, more than the
        // 5 allowed; from 8 March there are only 2.
        QTest::newRow("older than allowed") << "01/03/2024" << true;
        QTest::newRow("within the days") << "08/03/2024" << false;
    }
    void lastSyncOfferedWhenTooOld()
    {
        QFETCH(QString, latest);
        QFETCH(bool, asked);
        Workplace w;
        writeFile(w.dir.filePath(QStringLiteral("Offline.ini")),
                  "[Offline DB]\r\nofflineSyncEvery#Days=5\r\nofflineLatestSync=" + latest.toUtf8() + "\r\n");
        Answers a;
        Start s;
        // The day is passed in, so the result does not depend on the clock. The step needs no
        // connection: it is called here without connect().
        QCOMPARE(s.sequence.checkLastSync(QDate(2024, 3, 10)), asked);
        QCOMPARE(a.seen.size(), asked ? 1 : 0);
        // Only the end of the message is compared; it carries the number of days from the first
        // row.
        if (asked)
            QVERIFY(a.seen.first().endsWith(QStringLiteral("Έχουν περάσει 9 ημέρες από το τελευταίο Sync της τοπικής βάσης δεδομένων.")));
    }

    void mainWindowRunsTheStartUpAndAsksBeforeClosing()
    {
        Workplace w;
        Answers a;
        a.password = w.password;
        // The window takes these three objects directly, so they are declared before it and
        // destroyed after it.
        Session session;
        DataModule data(session);
        TLogin_Form login(data, session);
        MainWindow window(data, session, &login);
        // The spy is connected before show(), so the signal cannot be missed. wait() then runs the
        // event loop for up to 20 seconds, which is when the start-up and its dialogs take place.
        QSignalSpy finished(&window, &MainWindow::startupFinished);
        window.show();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(window.windowTitle(), QStringLiteral(" Vorlane  - : KOVIRA Drasmere : -"));
        // One arg() call replaces every %1, so the shop, the access and the reports all have to
        // show the user's shop id.
        QCOMPARE(window.RzStatusPane3->text(), QStringLiteral("Κατάστημα: %1 - Πρόσβαση: %1 - Αναφορές: %1").arg(session.User_Shop_Id));
        QVERIFY(window.RzStatusPane1->text().startsWith(QStringLiteral("Εταιρία Επίδειξης:admin/")));
        QCOMPARE(window.version_lbl->text(), QStringLiteral("Τρέχουσα Έκδοση : 14.00 Build:1"));
        QCOMPARE(Session::current(), &session);
        // After the login the user's rights and the form frame are in place, and the menu of
        // the edition opens the forms that exist.
        QVERIFY(UserRights::current());
        QVERIFY(FormFrame::current());
        QVERIFY(window.lookups());
        // The shared lists are open for the company, with no loading error shown.
        QVERIFY(window.sharedLists());
        // Goes through all the names, so the failure message can say which list did not open.
        for (const QString &name : SharedLookups::names())
            QVERIFY2(window.sharedLists()->list(name)->isOpen(), qPrintable(name));
        QVERIFY(!a.seen.join(u'\n').contains(QStringLiteral("Init_AllQueries failed")));
        QCOMPARE(window.sharedLists()->list(QStringLiteral("VatExcludes"))->rowCount(), 23);
        QVERIFY(window.mainMenu()->isEnabled(QStringLiteral("customers_edit_btn")));
        QVERIFY(window.mainMenu()->isShown(QStringLiteral("UsersShow_btn")));
        // Busy and done texts of the main connection reach the pane.
        data.GetParameter(QStringLiteral("OnLine"));
        // The text shown after the GetParameter call above, which went through the main
        // connection.
        QCOMPARE(window.RzStatusPane2->text(), QStringLiteral("Η διαδικασία Ολοκληρώθηκε."));
        // No keeps the program running; Yes closes it.
        a.confirm = false;
        // The answer No makes close() return false and leaves the window visible. Without this
        // step the Yes below would not show that the question has any effect.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        a.confirm = true;
        QVERIFY(window.close());
        QVERIFY(a.seen.last().startsWith(QStringLiteral(" Έξοδος από το Kovira|Επιθυμείτε να συνεχίσετε  ;|")));
    }

    void trayIconFollowsTheUsersParameter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("picture"); // -1: the design icon
        QTest::newRow("-1 keeps the design icon") << "-1" << -1;
        QTest::newRow("the first") << "0" << 0;
        QTest::newRow("the third") << "2" << 2;
        QTest::newRow("the last") << "7" << 7;
        // There are eight pictures, numbered 0 to 7, so 8 is the first number past the list and
        // falls back to the design icon.
        QTest::newRow("past the list") << "8" << -1;
    }

    void trayIconFollowsTheUsersParameter()
    {
        QFETCH(QString, value);
        QFETCH(int, picture);
        Workplace w;
        // Changed before the window is created, because the icon is checked right after the
        // start-up without a further change of the setting.
        w.tdb.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v"
                                       " WHERE Security_UserParameter_Code = 'TrayIcon'"),
                        {{QStringLiteral("v"), value}});
        Answers a;
        a.password = w.password;
        Session session;
        DataModule data(session);
        TLogin_Form login(data, session);
        MainWindow window(data, session, &login);
        QSignalSpy finished(&window, &MainWindow::startupFinished);
        window.show();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(window.findChild<QSystemTrayIcon *>(QStringLiteral("Reminder")), window.Reminder);
        // QIcon has no comparison of its own, so the icons are compared by the pixels they draw at
        // 16 by 16.
        auto image = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
        // Makes sure the comparison below can tell pictures apart: with two equal images a wrong
        // icon would pass. The size is tested first, so the elements are read only when they
        // exist.
        QVERIFY(tray::icons().size() == 8 && image(tray::icons().at(0)) != image(tray::icons().at(1)));
        QCOMPARE(image(window.Reminder->icon()), image(picture < 0 ? tray::designIcon() : tray::icons().at(picture)));
        a.confirm = true;
        // Goes through the same closing question as in the test above, so `confirm` has to be true
        // for the window to close before the next row.
        QVERIFY(window.close());
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so the moc output is included at the
// very end, after the class it refers to.
KOVIRA_DB_TEST_MAIN(TestStartup)
#include "tdb_startup.moc"
