// The program kept in the database: stored in the active row only, installed only after
// its signature verifies (Ed25519 and RSA-PSS/SHA-256 keys made here), put in place over
// the running program and restarted with an argument list; a tampered or unsigned one
// writes nothing.
#include "admin/model/ProgramUpdate.h"
#include "database/Procedure.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/admin/UpdateTestKit.h"

using namespace kovira;

namespace {

using test::KeyPair;

// Stores a program and its signature in the Updates table and installs it from there over a
// stand-alone workstation folder. store() reads two files, the program and its signature beside
// it, and writes them into the active row. install() takes them back out, verifies them with the
// public key given to ProgramUpdate, swaps the program file and restarts it. The good case starts
// a real script and waits for the file it writes, while the refused cases replace start and quit
// with callbacks and compare the folder before and after. The small helpers here make the files,
// version rows and folder.
QByteArray fixtureProgram()
{
    QFile f(kovira::test::fixture(QStringLiteral("admin/new-program.sh")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY leaves a function with a plain return, so this one has to be void. A failure is
// recorded, but the calling test goes on. The file is closed, and so written out, when f goes out
// of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which lets a test poll for a file that does not
// exist yet.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Numbers rows from 1 and marks the one equal to active: 3 rows with active 2 give the flags 0, 1,
// 0. Passing 0 leaves no row active.
void addVersions(Database &db, int rows, int active)
{
    for (int i = 1; i <= rows; ++i)
        db.exec(QStringLiteral("INSERT INTO Updates (Update_SerialNo, Update_Version, Update_isActive) VALUES (:n, :v, :a)"),
                {{QStringLiteral("n"), i}, {QStringLiteral("v"), QStringLiteral("1.0.%1").arg(i)}, {QStringLiteral("a"), i == active ? 1 : 0}});
}

// A workstation folder with a running program "X" that the update replaces.
struct Workstation {
    // The folder is deleted together with this object, including whatever an install left in it.
    QTemporaryDir dir;
    QString program() const { return dir.path() + QStringLiteral("/X"); }
    Workstation() { write(program(), QByteArrayLiteral("#!/bin/sh\necho old\n")); }
    // Every file under the folder, relative, sorted.
    QStringList files() const
    {
        QStringList out;
        const QDir root(dir.path());
        // A std::function and not a plain lambda, because the walk calls itself by name for
        // subfolders.
        std::function<void(const QString &)> walk = [&](const QString &sub) {
            for (const QFileInfo &fi : QDir(sub).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                // Folders are listed as well as files, so even an empty new folder changes the
                // result.
                out << root.relativeFilePath(fi.absoluteFilePath());
                if (fi.isDir())
                    walk(fi.absoluteFilePath());
            }
        };
        walk(dir.path());
        // The walk's order depends on the folder listing; sorting makes two snapshots comparable.
        out.sort();
        return out;
    }
};

} // namespace

// Every test creates its own TestDatabase, so none depends on rows left by another and there is no
// init().
class TestUpdateProgram : public QObject {
    Q_OBJECT

private slots:
    void storingKeepsTheFileInTheActiveRowOnly()
    {
        test::TestDatabase t;
        addVersions(t.db(), 3, 2);
        // All three rows start with a program. The count of 1 below therefore shows that storing
        // also emptied the two inactive rows.
        t.db().exec(QStringLiteral("UPDATE Updates SET Update_EXE = :b"), {{QStringLiteral("b"), QByteArrayLiteral("stale")}});
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/kovira");
        write(file, QByteArrayLiteral("program bytes"));
        write(ProgramUpdate::signatureFileFor(file), QByteArrayLiteral("sig"));
        // No public key is given and "sig" is no real signature, yet storing succeeds:
        // verification belongs to install().
        ProgramUpdate update(t.db(), file, {});
        QCOMPARE(update.store(file), ProgramUpdate::Result::Stored);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Updates WHERE Update_EXE IS NOT NULL")).toInt(), 1);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT Update_EXE FROM Updates WHERE Update_isActive = 1")).toByteArray(),
                 QByteArrayLiteral("program bytes"));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT Update_EXE_Signature FROM Updates WHERE Update_isActive = 1")).toByteArray(),
                 QByteArrayLiteral("sig"));
    }

    void storingWithoutExactlyOneActiveRowChangesNothing_data()
    {
        QTest::addColumn<int>("active"); // 0: none, -1: two
        QTest::newRow("no active row") << 0;
        QTest::newRow("two active rows") << -1;
    }
    void storingWithoutExactlyOneActiveRowChangesNothing()
    {
        QFETCH(int, active);
        test::TestDatabase t;
        // For two active rows, addVersions() marks the first and the UPDATE below marks both,
        // since it can mark no more than one itself.
        addVersions(t.db(), 2, active == -1 ? 1 : 0);
        if (active == -1)
            t.db().exec(QStringLiteral("UPDATE Updates SET Update_isActive = 1"));
        // Old content in both rows makes a change visible: had storing emptied or replaced a row
        // before finding the problem, the check after it would have something to show.
        t.db().exec(QStringLiteral("UPDATE Updates SET Update_EXE = :b"), {{QStringLiteral("b"), QByteArrayLiteral("kept")}});
        QTemporaryDir dir;
        write(dir.path() + QStringLiteral("/kovira"), QByteArrayLiteral("new"));
        ProgramUpdate update(t.db(), dir.path() + QStringLiteral("/kovira"), {});
        QCOMPARE(update.store(dir.path() + QStringLiteral("/kovira")), ProgramUpdate::Result::NoActiveRow);
        // Both rows still hold a program, so the refusal came before other rows were emptied.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Updates WHERE Update_EXE IS NOT NULL")).toInt(), 2);
        QCOMPARE(ProgramUpdate::message(ProgramUpdate::Result::ReadFailed), ProgramUpdate::storeErrorText());
    }

    void aSignedProgramReplacesTheRunningOneAndRestarts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Ed25519") << "ed25519";
        QTest::newRow("RSA-PSS SHA-256") << "rsa";
    }
    void aSignedProgramReplacesTheRunningOneAndRestarts()
    {
        QFETCH(QString, kind);
        test::TestDatabase t;
        addVersions(t.db(), 1, 1);
        KeyPair keys(kind);
        const QByteArray program = fixtureProgram();
        QVERIFY(!program.isEmpty());
        Workstation ws;
        // The upload folder keeps the new files apart from the running program "X", which must not
        // change until install().
        const QString upload = ws.dir.path() + QStringLiteral("/upload");
        QDir().mkpath(upload);
        write(upload + QStringLiteral("/kovira"), program);
        write(upload + QStringLiteral("/kovira.sig"), keys.sign(program));
        // This object is used for storing alone and has no key. A second one, with the
        // workstation's program path and the public key, does the install.
        QCOMPARE(ProgramUpdate(t.db(), upload + QStringLiteral("/kovira"), {}).store(upload + QStringLiteral("/kovira")),
                 ProgramUpdate::Result::Stored);
        QVERIFY(!QFileInfo::exists(ws.dir.path() + QStringLiteral("/Temp"))); // made when missing

        ProgramUpdate update(t.db(), ws.program(), keys.publicPem());
        // The installed script is really started here, and it writes its arguments to the file
        // named by the first one. The second holds a space, so splitting by a shell would show.
        const QString marker = ws.dir.path() + QStringLiteral("/restarted");
        update.restartArguments = {marker, QStringLiteral("two words")};
        bool quit = false;
        // Replaced so that the test process lives on and can look at the result.
        update.quit = [&] { quit = true; };
        QCOMPARE(update.install(), ProgramUpdate::Result::Installed);
        QVERIFY(quit);
        QCOMPARE(read(ws.program()), program);
        // The database keeps bytes and no file mode, so the install has to set the execute
        // permission itself.
        QVERIFY(QFileInfo(ws.program()).isExecutable());
        // The replaced program is kept under another name, and the new one was moved into place,
        // leaving no copy at its temporary path.
        QCOMPARE(read(update.oldProgramPath()), QByteArrayLiteral("#!/bin/sh\necho old\n"));
        QVERIFY(!QFileInfo::exists(update.newProgramPath()));
        // The restarted program got its arguments one by one, no shell between.
        QTRY_COMPARE_WITH_TIMEOUT(read(marker), marker.toUtf8() + "\ntwo words\n", 5000);
    }

    void aTamperedOrUnsignedProgramIsRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::newRow("ed25519, a byte changed") << "ed25519" << "tampered";
        QTest::newRow("rsa, a byte changed") << "rsa" << "tampered";
        QTest::newRow("signed by another key") << "ed25519" << "otherKey";
        QTest::newRow("no signature stored") << "ed25519" << "unsigned";
        QTest::newRow("no public key set") << "ed25519" << "noKey";
        QTest::newRow("the signature of another file") << "rsa" << "otherFile";
    }
    void aTamperedOrUnsignedProgramIsRefusedAndNothingIsWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        test::TestDatabase t;
        addVersions(t.db(), 1, 1);
        KeyPair keys(kind);
        KeyPair other(kind);
        QByteArray program = fixtureProgram();
        // With "otherKey" the signature is valid in itself, but made by a key whose public half is
        // not the one given to the update.
        QByteArray signature = (fault == QLatin1String("otherKey") ? other : keys).sign(program);
        if (fault == QLatin1String("tampered"))
            program[program.size() / 2] = program[program.size() / 2] ^ 0x01;
        // Flips the lowest bit of the middle byte after signing. Length and all other bytes stay
        // the same, so nothing but the signature check can notice it.
        if (fault == QLatin1String("unsigned"))
            signature.clear();
        if (fault == QLatin1String("otherFile"))
            signature = keys.sign(QByteArrayLiteral("another program"));
        // Calls the procedure directly instead of store(), so that the faulty pair gets into the
        // active row without going through files.
        t.db().call(QStringLiteral("StoreUpdateExe"), {{QStringLiteral("@Exe"), program}, {QStringLiteral("@Signature"), signature}});

        Workstation ws;
        // Taken after the workstation has its program and before the update exists, so any file or
        // folder added later counts as a difference.
        const QStringList before = ws.files();
        // In the "noKey" case program and signature match; what is missing is the key to check
        // them with, and that must refuse as well.
        ProgramUpdate update(t.db(), ws.program(), fault == QLatin1String("noKey") ? QByteArray() : keys.publicPem());
        bool started = false, quit = false;
        // Would report success, so a start that slipped through would be seen in the flag and no
        // process would run.
        update.startDetached = [&](const QString &, const QStringList &) { return started = true; };
        update.quit = [&] { quit = true; };
        // All six faults end in the same result, including the stored program without a signature.
        QCOMPARE(update.install(), ProgramUpdate::Result::NotSigned);
        QCOMPARE(ws.files(), before); // not even the temporary folder
        // files() compares names only, so the content of the running program is checked
        // separately.
        QCOMPARE(read(ws.program()), QByteArrayLiteral("#!/bin/sh\necho old\n"));
        QVERIFY(!started);
        QVERIFY(!quit);
        QCOMPARE(ProgramUpdate::message(ProgramUpdate::Result::NotSigned), ProgramUpdate::signatureErrorText());
    }

    void installingWithoutAStoredProgramSaysSo()
    {
        test::TestDatabase t;
        // Row 2 is active but holds no program. install() reports this with the same result that
        // store() gives when no single row is active.
        addVersions(t.db(), 2, 2);
        Workstation ws;
        KeyPair keys(QStringLiteral("ed25519"));
        ProgramUpdate update(t.db(), ws.program(), keys.publicPem());
        QCOMPARE(update.install(), ProgramUpdate::Result::NoActiveRow);
        // This result maps to the install message, whereas ReadFailed maps to the store message.
        QCOMPARE(ProgramUpdate::message(ProgramUpdate::Result::NoActiveRow), ProgramUpdate::installErrorText());
        // Proper PEM header and footer lines are not enough: the text between them has to be a key
        // that can be loaded.
        QVERIFY(!SignatureVerifier::isUsableKey(QByteArrayLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")));
        QVERIFY(SignatureVerifier::isUsableKey(keys.publicPem()));
    }
};

KOVIRA_DB_TEST_MAIN(TestUpdateProgram)
#include "tdb_update_program.moc"
