// Backup and restore of the user's database and the script runner, on the engine under
// test: a round trip compared table by table, a truncated dump that changes nothing, a
// second connection across the restore, the refusals with no file written, and the
// password kept off every command line and out of the output.
#include "admin/model/DatabaseBackup.h"
#include "admin/model/ScriptRunner.h"
#include "app/model/background/ConnectionLoss.h"
#include "core/types/TextCodec.h"
#include "database/ServerRoles.h"
#include "tests/support/AdminRight.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using namespace kovira;
using namespace kovira::admin;

namespace {

// Ids of the two users init() inserts for the current test; Admin gets the backup and restore
// rights, Plain gets neither. They stand outside the class because job() takes Admin as a default
// argument, which a non-static member could not be. The default is read at each call, so it is the
// id in the database of the running test.
qint64 Admin = 0;
qint64 Plain = 0;

// SQLite keeps a table's name as declared while PostgreSQL folds an unquoted one, so names are
// lower-cased to give the same keys on both engines. A caller that picks one table out of a
// fingerprint must use that spelling, as with "backuphistory".
QStringList tables(Database &db)
{
    // SQLite's own tables and the Trigram_ ones are left out of the comparison; on PostgreSQL only
    // real tables of the public schema count, so views are not read.
    QSqlQuery &q = db.exec(db.engine() == Engine::SQLite
                               ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                                                " AND name NOT LIKE 'Trigram_%'")
                               : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"
                                                " AND table_type = 'BASE TABLE'"));
    // exec() hands back a reference, not a query of the caller's own. Reading all names out here
    // keeps the loop in fingerprint() independent of the statements it runs for each table.
    QStringList out;
    while (q.next())
        out << q.value(0).toString().toLower();
    out.sort();
    return out;
}

// Every table's row count and a checksum of its rows (in any order).
QMap<QString, QString> fingerprint(Database &db)
{
    // Maps a table's name to "rows:sha1". Two maps are equal only if they have the same tables,
    // each with the same row count and the same cell texts, so one QCOMPARE covers the whole
    // database.
    QMap<QString, QString> out;
    for (const QString &t : tables(db)) {
        QSqlQuery &q = db.exec(QStringLiteral("SELECT * FROM %1").arg(t));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(u'|');
        }
        // A SELECT without ORDER BY promises no order, and restored rows may lie differently in
        // the table, so the row texts are sorted before they are hashed.
        rows.sort();
        out.insert(t, QStringLiteral("%1:%2").arg(rows.size()).arg(QString::fromLatin1(
                                                       QCryptographicHash::hash(rows.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex())));
    }
    return out;
}

// A backup that succeeds adds one row here and a refused one adds none, so the tests compare this
// count before and after.
int historyRows(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BackupHistory")).toInt();
}

// Makes one deletion and one insertion, so a restore has to bring rows back and also take a row
// away. Tests call it after the backup; otherwise the dump would already hold the changed state.
void changeData(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM VatExcludes"));
    db.exec(QStringLiteral("INSERT INTO BackupHistory (BackupHistory_FinishDate, BackupHistory_File) VALUES (:d, 'changed')"),
            {{QStringLiteral("d"), QDateTime::currentDateTime()}});
}

// Reconnects the same Database object instead of making a new one, so references already held by a
// test still work afterwards. On failure the tests print what was left in *error.
bool reconnect(Database &db, QString *error)
{
    return background::reconnectInPlace(db, 3, error);
}

// The command lines of this process's children.
QStringList childCommandLines()
{
    // Reads /proc, so it works on Linux only. Entries without a readable stat file, such as a
    // process that ended after the listing, are skipped, and only direct children of this process
    // are collected.
    QStringList out;
    const QString me = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fourth field of stat is the parent's pid: "812 (pg_dump) S 640 ..." gives f[3] =
        // "640", which is compared with this process's own pid. The index holds for program names
        // without a blank.
        const QList<QByteArray> f = stat.readAll().split(' ');
        if (f.size() > 3 && f[3] == me.toLatin1()) {
            // The kernel separates the arguments with NUL bytes; turning them into blanks gives
            // one line that can be searched and printed.
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmd.open(QIODevice::ReadOnly))
                out << QString::fromUtf8(cmd.readAll().replace('\0', ' '));
        }
    }
    return out;
}

} // namespace

// Each test gets its own database from init(), but m_dir is one folder for the whole class, so
// files of earlier tests are still there. Tests therefore use file names of their own, and those
// that must prove nothing was written compare the folder's listing before and after. Results come
// back as an Outcome: ok for success, message for the user's text, detail for what the tests print
// on a failure.
class TestBackupRestore : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_t;
    QTemporaryDir m_dir;

    Database &db() { return m_t->db(); }
    // The plain case: a user with the rights and an installation that is not hosted ("0"; the
    // "hosted" row of refusals sets "1"). Tests that need a password, an owner's login or a pump
    // set it on the returned copy.
    backup::Job job(qint64 user = Admin)
    {
        backup::Job j;
        j.userId = user;
        j.online = QStringLiteral("0");
        return j;
    }
    QString file(const QString &name) { return m_dir.filePath(name); }
    // db() is looked up when the callback runs, not when it is made. The restore needs it because
    // it can end the very session it was started from.
    std::function<bool(QString *)> reconnector()
    {
        return [this](QString *e) { return reconnect(db(), e); };
    }

private slots:
    // Runs before every test and every data row, so the ids in Admin and Plain belong to the new
    // database and must not be kept from one test to the next.
    void init()
    {
        m_t = std::make_unique<test::TestDatabase>();
        const QVariant company = db().scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Backup')")
                                             + db().dialect().returning(QStringLiteral("company_id")));
        // One statement serves both users. The RETURNING clause makes the insert yield the new id,
        // which scalar() then reads like a query's result.
        const QString user = QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password) VALUES (:c, :n, 'x')")
                             + db().dialect().returning(QStringLiteral("Security_User_id"));
        Admin = db().scalar(user, {{QStringLiteral("c"), company}, {QStringLiteral("n"), QStringLiteral("admin")}}).toLongLong();
        Plain = db().scalar(user, {{QStringLiteral("c"), company}, {QStringLiteral("n"), QStringLiteral("plain")}}).toLongLong();
        // Both rights go to Admin only; the "no right" row depends on Plain having none.
        test::grantMenuRight(db(), Admin, QString::fromLatin1(backup::BackupRight), QStringLiteral("BackUp Δεδομένων"));
        test::grantMenuRight(db(), Admin, QString::fromLatin1(backup::RestoreRight), QStringLiteral("Επαναφορά Δεδομένων"));
    }
    void cleanup() { m_t.reset(); }

    // The date is written day, month, year with leading zeros: 5 March 2024 after the prefix
    // "/b/Shop_" gives "/b/Shop_05032024.bak".
    void fileName()
    {
        QCOMPARE(backup::backupFileName(QStringLiteral("/b/Shop_"), QDate(2024, 3, 5)), QStringLiteral("/b/Shop_05032024.bak"));
    }

    void roundTrip()
    {
        const auto before = fingerprint(db());
        const int history = historyRows(db());
        const QString f = file(QStringLiteral("round.bak"));
        const backup::Outcome b = backup::backupTo(db(), f, job());
        QVERIFY2(b.ok, qPrintable(b.detail));
        QCOMPARE(b.message, backup::text::done());
        QVERIFY(QFileInfo::exists(f));
        // A finished backup leaves just the final name; a file with the .part ending must not stay
        // beside it.
        QVERIFY(!QFileInfo::exists(f + QStringLiteral(".part")));
        QCOMPARE(historyRows(db()), history + 1);

        changeData(db());
        QVERIFY(fingerprint(db()) != before);
        // Opened and used before the restore, so that a live second session exists while the
        // database is replaced. Its count of 0 also shows that it sees the deletion made by
        // changeData().
        auto other = m_t->connect();
        QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM VatExcludes")).toInt(), 0);

        const backup::Outcome r = backup::restoreFrom(db(), f, job(), reconnector());
        QVERIFY2(r.ok, qPrintable(r.message + QStringLiteral(" ") + r.detail));
        // The fingerprint was taken before the backup, so equality also shows that the dump does
        // not hold the history row of its own backup. Starting from n history rows, there are n +
        // 1 after the backup, n + 2 after changeData() and n again after the restore.
        QCOMPARE(fingerprint(db()), before);

        // The second connection was ended on the server (PostgreSQL) or kept (SQLite);
        // either way it works again through the reconnect path and sees the restored rows.
        int vat = -1;
        // Each branch checks the engine as well, so a PostgreSQL session that survived or an
        // SQLite one that was cut off fails the test, even if the count could still be read.
        try {
            vat = other->scalar(QStringLiteral("SELECT COUNT(*) FROM VatExcludes")).toInt();
            QCOMPARE(db().engine(), Engine::SQLite);
        } catch (const DbError &) {
            QCOMPARE(db().engine(), Engine::PostgreSQL);
            QString error;
            QVERIFY2(reconnect(*other, &error), qPrintable(error));
            vat = other->scalar(QStringLiteral("SELECT COUNT(*) FROM VatExcludes")).toInt();
        }
        // The number of VatExcludes rows a new test database starts with. changeData() deleted
        // them all, so they can only have come from the dump; the figure has to follow if those
        // starting rows change.
        QCOMPARE(vat, 23);
        // PostgreSQL refuses every new connection to a database whose datallowconn is false, so a
        // restore that left it off would lock out all later logins.
        if (db().engine() == Engine::PostgreSQL)
            QCOMPARE(db().scalar(QStringLiteral("SELECT datallowconn FROM pg_database WHERE datname = current_database()")).toBool(), true);
    }

    void truncatedDumpChangesNothing()
    {
        const QString f = file(QStringLiteral("cut.bak"));
        QVERIFY(backup::backupTo(db(), f, job()).ok);
        {
            // Cuts the second half off, so the start of the dump is still genuine and only its end
            // is missing. The inner block closes the file before the restore opens it.
            QFile cut(f);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(cut.size() / 2));
        }
        // The data must differ from the dump here. Without this change, a restore that went
        // through would leave the same fingerprint as one that did nothing.
        changeData(db());
        const auto changed = fingerprint(db());
        const backup::Outcome r = backup::restoreFrom(db(), f, job(), reconnector());
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(fingerprint(db()), changed);
        auto again = m_t->connect(); // new connections are accepted
        QCOMPARE(again->scalar(QStringLiteral("SELECT COUNT(*) FROM VatExcludes")).toInt(), 0);
    }

    // The version row exists while the dump is made and is deleted straight after, so only the
    // dump carries version 999999. The refusal must therefore come from what the dump contains,
    // and it must come before any data is replaced.
    void newerDumpRefused()
    {
        const QString f = file(QStringLiteral("newer.bak"));
        db().exec(QStringLiteral("INSERT INTO SchemaVersion (Version, Script, Applied_at) VALUES (999999, 'future', :d)"),
                  {{QStringLiteral("d"), QDateTime::currentDateTime()}});
        QVERIFY(backup::backupTo(db(), f, job()).ok);
        db().exec(QStringLiteral("DELETE FROM SchemaVersion WHERE Version = 999999"));
        changeData(db());
        const auto changed = fingerprint(db());
        const backup::Outcome r = backup::restoreFrom(db(), f, job(), reconnector());
        QVERIFY(!r.ok);
        QCOMPARE(r.message, backup::text::newerDump());
        QCOMPARE(fingerprint(db()), changed);
    }

    // Each row breaks a single condition and keeps the others valid, so the message shows which
    // check refused. An empty name and one of blanks expect the same text, which means blanks
    // count as no name.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing file") << QStringLiteral("exists.bak") << true << QStringLiteral("0") << backup::text::fileExists();
        QTest::newRow("empty name") << QString() << true << QStringLiteral("0") << backup::text::badBackupData();
        QTest::newRow("blanks") << QStringLiteral("   ") << true << QStringLiteral("0") << backup::text::badBackupData();
        QTest::newRow("hosted") << QStringLiteral("hosted.bak") << true << QStringLiteral("1") << backup::text::online();
        QTest::newRow("no right") << QStringLiteral("plain.bak") << false << QStringLiteral("0") << backup::text::noRight();
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(bool, admin);
        const qint64 user = admin ? Admin : Plain;
        QFETCH(QString, online);
        QFETCH(QString, message);
        // Written again for every row because the folder outlives the rows. It must exist before
        // the listing below is taken, or the comparison would report it as a new file.
        QFile existing(file(QStringLiteral("exists.bak")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        const int history = historyRows(db());
        backup::Job j = job(user);
        j.online = online;
        // Blank names go in as they are. Passed through file(), they would become a path inside
        // the folder and no longer test an empty name.
        const QString target = name.trimmed().isEmpty() ? name : file(name);
        const backup::Outcome b = backup::backupTo(db(), target, j);
        QVERIFY(!b.ok);
        QCOMPARE(b.message, message);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QCOMPARE(historyRows(db()), history);
        // The listing shows names only; reading the content back shows that the existing file was
        // not overwritten.
        QFile kept(file(QStringLiteral("exists.bak")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));

        // The restore refuses the same way (its own empty-name text), nothing changed.
        const auto fp = fingerprint(db());
        const backup::Outcome r = backup::restoreFrom(db(), target, j, reconnector());
        QVERIFY(!r.ok);
        // An existing file is no reason to refuse a restore, so for that row only the failure
        // counts: "keep" is not a dump. The hosted and no-right rows name files that do not exist
        // and still expect their own message, so those two checks come ahead of any complaint
        // about the file.
        if (message == backup::text::badBackupData())
            QCOMPARE(r.message, backup::text::badRestoreData());
        else if (message != backup::text::fileExists())
            QCOMPARE(r.message, message);
        QCOMPARE(fingerprint(db()), fp);
    }

    // The refused name stands second in the list on purpose: the first database is backed up, then
    // the refusal ends the run with an error and leaves the first file in place.
    void serverDatabaseRefused()
    {
        if (db().engine() != Engine::PostgreSQL)
            QSKIP("the server's own databases exist on PostgreSQL only");
        for (const QString &name : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
            // A folder for each pass, because both passes write the first database under the same
            // name and an existing file would be refused.
            QTemporaryDir folder;
            const backup::Outcome b = backup::backupMany(db(), {db().settings().database, name}, folder.path(), job());
            QVERIFY(!b.ok);
            QCOMPARE(b.message, backup::text::serverDatabase(name));
            // The databases before it stay backed up; nothing of the refused one.
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                     QStringList{backup::backupFileName(db().settings().database)});
        }
    }

    // The session works through a forwarder to the server; the forwarder ends, so the
    // server's port is closed under an open session, as a server that went down.
    void serverDown()
    {
        if (db().engine() != Engine::PostgreSQL)
            QSKIP("an embedded database has no server to lose");
        QTemporaryDir dir;
        // The same path goes to the forwarder as its last argument and to the helper that starts
        // it, which returns the port to connect to.
        const QString portFile = dir.filePath(QStringLiteral("port"));
        QProcess forward;
        const int port = test::startFixtureServer(forward, QStringLiteral("admin/tcp_forward.py"),
                                                  {db().settings().host, QString::number(db().settings().port), portFile}, portFile);
        QVERIFY(port > 0);
        // Only host and port change, so the session reaches the same database as db(). db() keeps
        // its direct connection and can still read the history after the forwarder is gone.
        ConnectionSettings through = db().settings();
        through.host = QStringLiteral("127.0.0.1");
        through.port = port;
        auto session = Database::open(through);
        QVERIFY(session->isOpen());
        // Shows that the session works through the forwarder and that the right is there, so the
        // later failure cannot be put down to a missing right.
        QVERIFY(backup::hasMenuRight(*session, Admin, QString::fromLatin1(backup::BackupRight)));
        // Made over the direct connection while all is well, so the restore below gets a complete
        // dump and the lost server is the only thing that can stop it.
        const QString good = file(QStringLiteral("good.bak"));
        QVERIFY(backup::backupTo(db(), good, job()).ok);
        const int history = historyRows(db());
        test::stopFixtureServer(forward);

        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        const backup::Outcome b = backup::backupTo(*session, file(QStringLiteral("down.bak")), job());
        QVERIFY(!b.ok);
        QCOMPARE(b.message, backup::text::serverDown());
        // The callback reconnects the same session, whose settings point to the closed port, so
        // the attempt to reconnect cannot rescue the restore.
        const backup::Outcome r = backup::restoreFrom(*session, good, job(), [&](QString *e) { return reconnect(*session, e); });
        QVERIFY(!r.ok);
        QCOMPARE(r.message, backup::text::serverDown());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QCOMPARE(historyRows(db()), history);
    }

    // A session on a program user's own role: the server keeps that role to its company's
    // rows and pg_dump refuses such tables, so the backup and the restore log in as the
    // owner's login; one the server refuses is said so, and nothing is written.
    void usersRoleBacksUpAndRestoresAsTheOwner()
    {
        if (db().engine() == Engine::SQLite)
            QSKIP("an embedded database has no roles");
        // The role has to be set up on the server before its name can be used to log in; the
        // password given here is the one the role's session then uses.
        ServerRoles::syncUserRole(db(), Admin, QStringLiteral("admin-pass"));
        ConnectionSettings s = db().settings();
        s.user = ServerRoles::roleOf(db(), Admin);
        s.password = QStringLiteral("admin-pass");
        auto role = Database::open(s);
        QVERIFY(role->identity().user);
        // Read through db(), the owner's session. The role's own session would show only the rows
        // of its company, and a loss in other companies would go unnoticed.
        const auto before = fingerprint(db());
        const int history = historyRows(db());
        backup::Job j = job();
        // The session stays on the role while the dump and restore tools log in under this name.
        j.ownerLogin = db().settings().user;

        const QString f = file(QStringLiteral("role.bak"));
        const backup::Outcome b = backup::backupTo(*role, f, j);
        QVERIFY2(b.ok, qPrintable(b.message + QStringLiteral(" ") + b.detail));
        QCOMPARE(historyRows(db()), history + 1);

        changeData(db());
        const auto written = fingerprint(db());
        const backup::Outcome r = backup::restoreFrom(*role, f, j, [&](QString *e) { return reconnect(*role, e); });
        QVERIFY2(r.ok, qPrintable(r.message + QStringLiteral(" ") + r.detail));
        QString error;
        // For this restore db() is the second connection, which PostgreSQL ends, so it must
        // reconnect before it can read the result.
        QVERIFY2(reconnect(db(), &error), qPrintable(error));
        auto restored = fingerprint(db());
        QVERIFY(restored != written);
        // Every company's rows came back, not the role's company's only.
        restored.remove(QStringLiteral("backuphistory"));
        auto expected = before;
        expected.remove(QStringLiteral("backuphistory"));
        QCOMPARE(restored, expected);
        // After the restore the session is still tied to the program user; it did not come back as
        // the owner.
        QVERIFY(role->identity().user);

        // A login the server does not know. The file f is a dump that has just been restored, so
        // the refused login is the only possible cause, and the message must name it. The listing
        // is taken first, so a leftover of refused.bak would show.
        j.ownerLogin = QStringLiteral("kovira_no_such_owner");
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        const backup::Outcome refused = backup::backupTo(*role, file(QStringLiteral("refused.bak")), j);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, backup::text::toolLoginRefused(j.ownerLogin));
        const backup::Outcome notRestored = backup::restoreFrom(*role, f, j, [&](QString *e) { return reconnect(*role, e); });
        QVERIFY(!notRestored.ok);
        QCOMPARE(notRestored.message, backup::text::toolLoginRefused(j.ownerLogin));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
    }

    void runnerOutputAndErrors()
    {
        ScriptRunner runner(db().settings());
        const QString out = file(QStringLiteral("out.txt"));
        // The phrase is selected last, so finding it in the output shows that the script reached
        // its end. The Greek text checks that letters outside ASCII survive both in memory and in
        // the file.
        ScriptRun ok = runner.run(QStringLiteral("SELECT 'Καλημέρα';\nSELECT '%1';\n").arg(upgradeSuccessPhrase()), out);
        QVERIFY2(ok.ok, qPrintable(ok.output));
        QVERIFY(outputHasPhrase(ok.output, upgradeSuccessPhrase()));
        QVERIFY(ok.output.contains(QStringLiteral("Καλημέρα")));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), ok.output);

        // The failing statement stands in the middle: "ran" is true because the script started,
        // "ok" is false, and the missing phrase shows that nothing after the error was executed.
        ScriptRun bad = runner.run(QStringLiteral("SELECT 'before';\nSELECT * FROM NoSuchTable;\nSELECT '%1';\n").arg(upgradeSuccessPhrase()));
        QVERIFY(bad.ran);
        QVERIFY(!bad.ok);
        QVERIFY(bad.output.contains(QLatin1String("ERROR")));
        QVERIFY2(!bad.output.contains(QLatin1String("ERROR: ERROR")), qPrintable(bad.output)); // one severity per line
        // PostgreSQL reports an unquoted name in lower case and SQLite as written, so the
        // comparison ignores case.
        QVERIFY(bad.output.contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive));
        QVERIFY(!outputHasPhrase(bad.output, upgradeSuccessPhrase()));

        if (db().engine() == Engine::PostgreSQL) {
            // A DO block returns no rows, so this text can reach the output only as a notice.
            ScriptRun notice = runner.run(QStringLiteral("DO $$ BEGIN RAISE NOTICE 'ειδοποίηση'; END $$;"));
            QVERIFY(notice.ok);
            QVERIFY(notice.output.contains(QStringLiteral("ειδοποίηση")));
        }

        // A file without a byte-order mark is Windows-1253.
        const QString script = file(QStringLiteral("greek.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In Windows-1253 each Greek letter is one byte, so the word takes 6 bytes where UTF-8
        // needs 12. Read as UTF-8, these bytes would not give the word back, so the check fails if
        // the code page is not applied.
        f.write(TextCodec::encode(u"SELECT 'Ελλάδα';\n", Codepage::Windows1253));
        f.close();
        ScriptRun greek = runner.runFile(script);
        QVERIFY(greek.ok);
        QVERIFY(greek.output.contains(QStringLiteral("Ελλάδα")));
    }

    void passwordOnNoCommandLine()
    {
        if (db().engine() != Engine::PostgreSQL)
            QSKIP("no password on SQLite");
        // The pid makes the text differ between runs, so a match can only be the password set
        // here.
        const QString secret = QStringLiteral("S3cret-%1").arg(getpid());
        backup::Job j = job();
        j.password = secret;
        QStringList seen;
        // The backup calls the pump while it works, which is the moment to look at the command
        // lines of the running tools.
        j.pump = [&] { seen << childCommandLines(); };
        const QString f = file(QStringLiteral("secret.bak"));
        const backup::Outcome b = backup::backupTo(db(), f, j);
        QVERIFY2(b.ok, qPrintable(b.detail));
        // Without a single sample the loop below would pass with nothing checked.
        QVERIFY(!seen.isEmpty());
        for (const QString &line : seen)
            QVERIFY2(!line.contains(secret), qPrintable(line));
        // The dump is searched as raw bytes, since it need not be text.
        QFile dump(f);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QVERIFY(!dump.readAll().contains(secret.toUtf8()));

        ScriptRun run = ScriptRunner(db().settings(), secret).run(QStringLiteral("SELECT current_user;"));
        QVERIFY(run.ok);
        QVERIFY(!run.output.contains(secret));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file,
// so the code generated for it has to be compiled in here.
KOVIRA_DB_TEST_MAIN(TestBackupRestore)
#include "tdb_backup_restore.moc"
