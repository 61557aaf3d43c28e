// The FTP windows on the engine under test, against real servers (pyftpdlib over FTPS, the
// test authority named in the installation settings): each download window reads only its own
// parameters, "Αποθ. Όλων" saves the files of the folder (folders passed over, local files
// replaced, hostile names kept inside the chosen folder), folders open and "Πάνω" goes to the
// root, the log masks the login; the file manager opens without connecting for a server "-",
// an upload stopped with "Ακύρωση" on the second of three files, a download resumed (and
// fetched whole when the local part is not smaller), rename, folder made and deleted.
#include "app/model/commands/CommandTable.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "exchange/ui/FtpForms.h"
#include "tests/documents/UserParameters.h"
#include "tests/exchange/FtpTestServer.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::exchange;
using namespace kovira::test;

namespace {

// Shared by all tests through record(): one entry per message box, as "icon|text", in the order
// shown. Tests that check its size or its first entry have to clear it just before the step they
// examine.
QStringList told;
// Takes the place of the message box and answers Yes, so a step that asks first goes ahead without
// a click: the folder deletion in fileManager() relies on that. Only the icon and the main text
// are kept, which is why a success reads "Done|...".
int record(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &icon)
{
    told << icon + u'|' + big;
    return mrYes;
}

// A missing or unreadable file comes back as an empty array, the same as an empty file. The
// comparisons below all expect some bytes, so a file that was never written still fails them.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so old content is gone even when the new bytes are fewer.
// Folders are not created and a failed open is passed over silently, so the folder has to exist
// beforehand.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Keeps the list's own order, so comparing with the result checks the sorting of the entries as
// well as their names.
QStringList items(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// Database, company, session and home folder are made once and serve all the tests, so user
// parameters and kovira.ini written by one test are still there for the next. Each test therefore
// stores the parameters it depends on before it connects or loads them.
class TestFtpWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a;
    QTemporaryDir home;
    Session session;
    // The handler that was in force before record(); cleanupTestCase() puts it back.
    MessageBoxHandler before = nullptr;

    // Stores the connection under the parameter names of the given set, for the fixture's company
    // and user, the same two the session carries. A set that names no port parameter has its port
    // skipped, and the argument is then ignored.
    void parameters(const FtpParameterSet &set, quint16 port, const QString &server = QStringLiteral("127.0.0.1"))
    {
        setUserParameter(tdb->db(), a.company, a.user, QString::fromLatin1(set.server), server);
        if (set.port)
            setUserParameter(tdb->db(), a.company, a.user, QString::fromLatin1(set.port), QString::number(port));
        setUserParameter(tdb->db(), a.company, a.user, QString::fromLatin1(set.user), FtpTestServer::user());
        setUserParameter(tdb->db(), a.company, a.user, QString::fromLatin1(set.password), FtpTestServer::password());
    }
    // Rewrites the whole kovira.ini, so the last call wins and only one CaFile is in force. To
    // trust two servers at once, pass one file that holds both certificates, as downloadWindows()
    // does.
    void trust(const QString &caFile)
    {
        writeFile(Workstation::path(QStringLiteral("kovira.ini")), "[Ftp]\r\nCaFile=" + caFile.toUtf8() + "\r\n");
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(tdb->db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("A"));
        session.User_ID = int(a.user);
        session.Company_ID = int(a.company);
        // Comes before any trust() call, so that kovira.ini is written to the temporary folder and
        // not to a real installation's.
        Workstation::setFolder(home.path());
        before = setMessageBoxHandler(record);
    }
    void cleanupTestCase() { setMessageBoxHandler(before); }
    // Qt Test runs this before each test function and each data row, so no test starts with
    // another's messages.
    void init() { told.clear(); }

    // The menu's three items open the registered windows (an item is enabled by its form).
    void menuItemsOpenTheWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::newRow("Ulvar") << "UlvarProductsImportFiles_btn" << "TUlvarProductsImportFiles_Form";
        QTest::newRow("Brimsar") << "BrimsarProductsImportFiles_btn" << "TBrimsarProductsImportFiles_Form";
        QTest::newRow("FTP") << "FTP_btn" << "TFtpForm";
    }
    void menuItemsOpenTheWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        const menu::CommandBinding *binding = menu::findCommand(item);
        // Stops the row here when the command is unknown; the next line dereferences the pointer.
        QVERIFY(binding);
        QCOMPARE(binding->form, form);
        // The binding carries just the form's name, so a matching name is not enough: the form
        // must also be registered under it.
        QVERIFY(FormRegistry::global().has(form));
    }

    void downloadWindows()
    {
        FtpTestServer ulvar, brimsar;
        ulvar.put(QStringLiteral("f1.txt"), "new one");
        ulvar.put(QStringLiteral("x.txt"), "x file");
        ulvar.put(QStringLiteral("a/b"), "b file");
        ulvar.put(QStringLiteral("sub/inner.txt"), "inner");
        brimsar.put(QStringLiteral("brimsar.txt"), "B");
        // With "hostile" the listing also offers "../x.txt" and "a/b", names that carry a path of
        // their own. Both lead to files put above, so they can really be fetched.
        QVERIFY(ulvar.start(QStringLiteral("ftps"), {QStringLiteral("hostile")}));
        QVERIFY(brimsar.start(QStringLiteral("ftps")));
        parameters(FtpParameterSet::ulvar(), ulvar.port());
        parameters(FtpParameterSet::brimsar(), brimsar.port());
        // Each server has an authority of its own: the installation trusts both.
        const QString bundle = home.filePath(QStringLiteral("authorities.pem"));
        writeFile(bundle, readFile(ulvar.caFile()) + readFile(brimsar.caFile()));
        trust(bundle);

        TUlvarProductsImportFiles_Form window(tdb->db(), session, FtpParameterSet::ulvar());
        QCOMPARE(window.windowTitle(), QStringLiteral("Σύνδεση για αρχεία αυτόματων εισαγωγών"));
        window.connectServer();
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
        QCOMPARE(window.windowTitle(), QStringLiteral("Σύνδεση για αρχεία αυτόματων εισαγωγών - Συνδεδεμένοι"));
        // Folders are shown with a leading "/", files without. Of the six entries two are folders,
        // "/a" and "/sub", and four count as files, among them the two names with a path in them.
        QCOMPARE(items(window.entryList()),
                 (QStringList{QStringLiteral("../x.txt"), QStringLiteral("/a"), QStringLiteral("/sub"), QStringLiteral("a/b"), QStringLiteral("f1.txt"),
                              QStringLiteral("x.txt")}));
        const QString log = window.logView()->toPlainText();
        // QString::count counts overlapping matches: a run of exactly 49 gives one, a run of 50
        // gives two. A mask of another length would therefore change the total, as would a masked
        // text more or less in the log.
        QCOMPARE(log.count(QString(49, u'x')), 4);
        QVERIFY(!log.contains(FtpTestServer::password()));

        // A second connect only says so.
        window.connectServer();
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(QStringLiteral("Είστε συνδεδεμένοι")));
        told.clear();

        // The chosen folder is a subfolder of this one, so a file that climbed out through
        // "../x.txt" would land in parent, where the check of its entries finds it.
        QTemporaryDir parent;
        const QString local = parent.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(local));
        // As long as the server's "new one", seven bytes each, so a comparison of sizes could not
        // tell them apart; only a real replacement passes.
        writeFile(local + QStringLiteral("/f1.txt"), "old one");
        // Counts the entries saved, not the files left on disk: "../x.txt", "a/b", "f1.txt" and
        // "x.txt" make four, but the first and the last both end up as x.txt, so the folder holds
        // three.
        QCOMPARE(window.saveAllTo(local), 4);
        QCOMPARE(told, QStringList{QStringLiteral("Done|Η διαδικασία ολοκληρώθηκε επιτυχώς.")});
        QCOMPARE(readFile(local + QStringLiteral("/f1.txt")), QByteArray("new one"));
        QCOMPARE(readFile(local + QStringLiteral("/x.txt")), QByteArray("x file"));
        QCOMPARE(readFile(local + QStringLiteral("/b")), QByteArray("b file"));
        QCOMPARE(QDir(local).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("b"), QStringLiteral("f1.txt"), QStringLiteral("x.txt")}));
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("in")});

        window.focusEntry(QStringLiteral("/sub"));
        window.openFocused();
        QCOMPARE(window.browser().folder(), QStringLiteral("/sub"));
        QCOMPARE(items(window.entryList()), QStringList{QStringLiteral("inner.txt")});
        window.focusEntry(QStringLiteral("inner.txt"));
        // Saved beside "in", which is possible only now that the check of parent's entries is
        // done.
        QVERIFY(window.saveFocused(parent.filePath(QStringLiteral("one.txt"))));
        QCOMPARE(readFile(parent.filePath(QStringLiteral("one.txt"))), QByteArray("inner"));
        window.goUp();
        QCOMPARE(window.browser().folder(), QStringLiteral("/"));
        window.disconnectServer();
        QCOMPARE(window.entryList()->count(), 0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Σύνδεση για αρχεία αυτόματων εισαγωγών"));

        // The twin reads its own parameters: the other server.
        told.clear();
        // Both servers are still running, so a window that read the wrong parameters would connect
        // just as well; the single entry brimsar.txt tells which server answered.
        TBrimsarProductsImportFiles_Form twin(tdb->db(), session);
        twin.connectServer();
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
        QCOMPARE(items(twin.entryList()), QStringList{QStringLiteral("brimsar.txt")});
    }

    void badSettingsAndServers()
    {
        FtpTestServer garbage;
        QVERIFY(garbage.start(QStringLiteral("garbage")));
        parameters(FtpParameterSet::ulvar(), garbage.port());
        // Overwrites the port that parameters() has just stored. The message has to name the
        // parameter, so that the user knows which setting to correct.
        setUserParameter(tdb->db(), a.company, a.user, QStringLiteral("ftp_Port"), QStringLiteral("21a"));
        TUlvarProductsImportFiles_Form window(tdb->db(), session, FtpParameterSet::ulvar());
        window.connectServer();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("ftp_Port")), qPrintable(told.first()));
        told.clear();
        // The same window is used again: it was built while the port was "21a", so reaching the
        // server now shows that connectServer() reads the parameters at each call.
        parameters(FtpParameterSet::ulvar(), garbage.port());
        window.connectServer();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("δεν απαντά ως διακομιστής FTP")), qPrintable(told.first()));
        QVERIFY(!window.browser().connected());
        QCOMPARE(window.windowTitle(), QStringLiteral("Σύνδεση για αρχεία αυτόματων εισαγωγών"));
    }

    void fileManagerWithoutServer()
    {
        setUserParameter(tdb->db(), a.company, a.user, QStringLiteral("EshopFTP_ip"), QStringLiteral("-"));
        TFtpForm window(tdb->db(), session);
        window.loadParameters();
        QCOMPARE(window.hostField()->text(), QStringLiteral("-"));
        QVERIFY(!window.browser().connected());
        QCOMPARE(window.windowTitle(), QStringLiteral(" Kovira Ftp "));
        QVERIFY(!window.makeFolder(QStringLiteral("x")));
        QVERIFY(!window.uploadFiles({home.filePath(QStringLiteral("kovira.ini"))}));
        // The refused folder and upload answer false without a message box, and so does loading a
        // server "-".
        QVERIFY(told.isEmpty());
    }

    void fileManager()
    {
        FtpTestServer server;
        server.put(QStringLiteral("shop/one.txt"), "1");
        server.put(QStringLiteral("shop/two.txt"), "old two");
        server.put(QStringLiteral("shop/big.bin"), QByteArray(100000, 'k'));
        QVERIFY(server.start(QStringLiteral("ftps")));
        // The port is passed as 0 because the real one is typed into the window's port field
        // further down, after loadParameters() has filled the fields.
        parameters(FtpParameterSet::eshop(), 0);
        trust(server.caFile());
        TFtpForm window(tdb->db(), session);
        window.loadParameters();
        // The field must not show the stored password, yet the login below has to succeed with it.
        QVERIFY(window.findChild<QLineEdit *>(QStringLiteral("Password_edit"))->text() != FtpTestServer::password());
        window.portField()->setText(QString::number(server.port()));
        window.connectServer();
        QVERIFY2(window.browser().connected(), qPrintable(told.join(u'\n')));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ftp Clinet - Connected"));
        QCOMPARE(window.startDirField()->text(), QStringLiteral("/"));
        QCOMPARE(items(window.entryList()), QStringList{QStringLiteral("/shop")});
        window.focusEntry(QStringLiteral("/shop"));
        window.openFocused();
        QCOMPARE(window.browser().folder(), QStringLiteral("/shop"));

        // Three uploads, the second already there: "Ακύρωση" ends the upload, no "Done".
        QTemporaryDir local;
        // Only two.txt is already on the server, so the question comes after one finished upload
        // and before one not yet begun. Each file holds its own name as content, which tells an
        // uploaded two.txt from the server's "old two".
        const QStringList files{local.filePath(QStringLiteral("new.txt")), local.filePath(QStringLiteral("two.txt")), local.filePath(QStringLiteral("three.txt"))};
        for (const QString &f : files)
            writeFile(f, QFileInfo(f).fileName().toUtf8());
        QStringList asked;
        {
            // Set up before the upload, since uploadFiles() does not return until the dialog is
            // answered. Each dialog adds to asked, so the single entry expected below also proves
            // that new.txt raised no question.
            ModalDriver driver([&](QWidget *w) {
                asked << w->windowTitle() + u'|' + w->findChild<QLabel *>(QStringLiteral("Message_label"))->text();
                ModalDriver::click(w, QStringLiteral("Ακύρωση"));
            });
            QVERIFY(!window.uploadFiles(files));
        }
        QCOMPARE(asked, QStringList{QStringLiteral("Το αρχείο που επιλέξατε υπάρχει|File already exists two.txt")});
        QCOMPARE(server.read(QStringLiteral("shop/new.txt")), QByteArray("new.txt"));
        QCOMPARE(server.read(QStringLiteral("shop/two.txt")), QByteArray("old two"));
        QVERIFY(!QFile::exists(server.root() + QStringLiteral("/shop/three.txt")));
        QVERIFY(!told.contains(QStringLiteral("Done|Done")));
        // The list is read again even when the upload was stopped, so the file that did get
        // through is shown.
        QVERIFY(items(window.entryList()).contains(QStringLiteral("new.txt")));

        // A download resumed from the local part, then one whose part is as large: fetched whole.
        const QString target = local.filePath(QStringLiteral("big.bin"));
        // 30000 of the 100000 bytes, so a resume has 70000 left to fetch. Part and rest are the
        // same letter, so the finished file alone cannot tell a resume from a full download; the
        // REST line in the log does.
        writeFile(target, QByteArray(30000, 'k'));
        window.focusEntry(QStringLiteral("big.bin"));
        {
            ModalDriver driver([](QWidget *w) { ModalDriver::click(w, QStringLiteral("Συνέχεια")); });
            QVERIFY(window.downloadFocused(target));
        }
        QCOMPARE(readFile(target), QByteArray(100000, 'k'));
        QVERIFY(window.logView()->toPlainText().contains(QStringLiteral("REST 30000")));
        QCOMPARE(told.last(), QStringLiteral("Done|Done"));
        // As large as the server's file but with other bytes: nothing is left to resume, and a
        // transfer that was skipped would leave the 'z' in place.
        writeFile(target, QByteArray(100000, 'z'));
        {
            ModalDriver driver([](QWidget *w) { ModalDriver::click(w, QStringLiteral("Συνέχεια")); });
            QVERIFY(window.downloadFocused(target));
        }
        QCOMPARE(readFile(target), QByteArray(100000, 'k'));

        // Rename: the same name does nothing; another renames.
        window.focusEntry(QStringLiteral("one.txt"));
        QVERIFY(!window.renameFocused(QStringLiteral("one.txt")));
        // The Greek name has to survive both ways: as the file's name on the server's disk and in
        // the list read back.
        QVERIFY(window.renameFocused(QStringLiteral("ένα.txt")));
        QCOMPARE(server.read(QStringLiteral("shop/ένα.txt")), QByteArray("1"));
        QVERIFY(items(window.entryList()).contains(QStringLiteral("ένα.txt")));

        // A folder made, refused while it holds a file, deleted once empty; a file deleted.
        QVERIFY(window.makeFolder(QStringLiteral("νέος")));
        QVERIFY(items(window.entryList()).contains(QStringLiteral("/νέος")));
        window.focusEntry(QStringLiteral("/νέος"));
        // Cleared so that the first entry is the question about the deletion, which record()
        // answers with Yes.
        told.clear();
        QVERIFY(window.removeFocusedFolder());
        QVERIFY(told.first().contains(QStringLiteral("Επιθυμείτε την οριστική διαγραφή του :/νέος ?")));
        QVERIFY(!QFileInfo::exists(server.root() + QStringLiteral("/shop/νέος")));
        // The file left by the stopped upload above, so this step depends on that one.
        window.focusEntry(QStringLiteral("new.txt"));
        QVERIFY(window.deleteFocusedFile());
        QVERIFY(!QFile::exists(server.root() + QStringLiteral("/shop/new.txt")));
        window.goUp();
        QCOMPARE(window.browser().folder(), QStringLiteral("/"));
    }
};

KOVIRA_DB_TEST_MAIN(TestFtpWindows)
#include "tdb_ftp_windows.moc"
