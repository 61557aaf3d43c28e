// The FTP client against a real server the test starts (pyftpdlib on 127.0.0.1): listings of
// both forms read, the login lines masked in the log, FTPS with the test authority trusted and
// an untrusted certificate refused, plain FTP only where allowed, transfers from an offset
// both ways, folder and file commands, and a server that is down, speaks no FTP, refuses the
// login or cuts a transfer half-way (the part kept and resumed).
#include "exchange/model/FtpClient.h"
#include "tests/exchange/FtpTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::exchange;
using namespace kovira::test;

namespace {

// The content depends only on the position, so bytes(100000).left(40000) equals bytes(40000) and a
// partial file can be checked as a prefix of the whole. The i / 251 term shifts the letters by one
// more every 251 bytes: position 251 gives 'q' where i * 7 alone would give 'p'. The pattern
// therefore repeats only after 251 * 26 = 6,526 bytes, and a piece written 4,096 or 8,192 bytes
// off fails the comparison.
QByteArray bytes(int n)
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char('a' + (i * 7 + i / 251) % 26));
    return b;
}

// A file that cannot be opened reads as empty, just like one with no content. Where the file must
// be there, compare with known content or check the size as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pairs a client with a record of what it reported through its hooks: c->open() reaches the
// client, while c.log, c.done and c.total read the record. The record is declared before the
// client, so it is destroyed after it, and a hook called during the client's destruction would
// still find it alive.
struct Client {
    QStringList log;
    // -1 means that no progress has been reported yet, which keeps it apart from a report of 0
    // bytes.
    qint64 done = -1, total = -1;
    std::unique_ptr<FtpClient> ftp;
    Client(quint16 port, const QString &caFile, bool plain, const QString &password = FtpTestServer::password())
    {
        FtpSettings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.user = FtpTestServer::user();
        s.password = password;
        s.caFile = caFile;
        s.allowPlain = plain;
        // Short limits, so that a server that does not answer fails the test within seconds
        // instead of holding up the run.
        s.connectTimeoutSeconds = 5;
        s.stallSeconds = 10;
        FtpHooks h;
        // Both hooks keep the address of this object. It must stay where it was built: a moved
        // Client would leave them writing to the old place.
        h.log = [this](const QString &l) { log << l; };
        h.progress = [this](qint64 d, qint64 t) {
            done = d;
            total = t;
        };
        ftp = std::make_unique<FtpClient>(s, h);
    }
    FtpClient *operator->() { return ftp.get(); }
};

} // namespace

// Each test that needs a server starts its own on a port of its own, so no files or logins carry
// over from one test to the next. QTest calls a slot ending in _data first and then runs the slot
// of the same name once per row.
class TestFtpClient : public QObject {
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void texts_data();
    void texts();
    void plainServer();
    void ftpsServer();
    void untrustedRefused();
    void plainRefusedUnlessAllowed();
    void nothingListening();
    void garbageServer();
    void loginRefused();
    void cutTransferResumed();
    void abortStopsTheTransfer();
};

// An empty name marks a line that must give no entry at all; the folder and size columns of such a
// row are not looked at.
void TestFtpClient::listing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<qint64>("size");
    QTest::newRow("unix file") << QByteArray("-rw-r--r--   1 owner    group        1234 Jan 01 00:00 ΚΑΤΑΛΟΓΟΣ 1.txt\r\n") << "ΚΑΤΑΛΟΓΟΣ 1.txt" << false << qint64(1234);
    QTest::newRow("unix folder") << QByteArray("drwxr-xr-x   2 owner    group        4096 Dec 18  2025 Ulvar\r\n") << "Ulvar" << true << qint64(4096);
    // A link is named by the part before the arrow and counts as a folder, whatever its target
    // looks like.
    QTest::newRow("unix link") << QByteArray("lrwxrwxrwx 1 o g 7 Mar  3 10:00 latest -> 2026/03\n") << "latest" << true << qint64(7);
    // With one column fewer the size moves to the left, so the parser cannot rely on a fixed
    // column number.
    QTest::newRow("no group") << QByteArray("-rw-r--r-- 1 ftp 5 Jan 01 00:00 a.mns\r\n") << "a.mns" << false << qint64(5);
    // This form shows no size for folders, and the entry must say -1 rather than 0, which would
    // read as an empty file.
    QTest::newRow("dos folder") << QByteArray("01-02-24  10:30AM       <DIR>          Brimsar\r\n") << "Brimsar" << true << qint64(-1);
    QTest::newRow("dos file") << QByteArray("01-02-2024  22:05     98765 price list.txt\r\n") << "price list.txt" << false << qint64(98765);
    QTest::newRow("dot") << QByteArray("drwxr-xr-x 2 o g 4096 Jan 01 00:00 .\r\n") << "" << false << qint64(0);
    QTest::newRow("total line") << QByteArray("total 12\r\n") << "" << false << qint64(0);
}

// One line goes in at a time, so exactly one entry or none must come out. QTEST compares the value
// with the column of that name in the current row.
void TestFtpClient::listing()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    const QList<FtpEntry> entries = parseFtpListing(line);
    if (name.isEmpty()) {
        QVERIFY(entries.isEmpty());
        return;
    }
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).name, name);
    QTEST(entries.at(0).folder, "folder");
    QTEST(entries.at(0).size, "size");
}

// The kind column picks the function under test, so one table covers four small text functions.
void TestFtpClient::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The mask has the same length for each hidden line. Keeping the length of the original would
    // give away how long the user name or password is.
    const QString x(49, u'x');
    QTest::newRow("USER") << "sent" << "USER ftpuser" << x;
    QTest::newRow("PASS") << "sent" << "PASS S3cret+pass" << x;
    QTest::newRow("pass lower") << "sent" << "pass S3cret+pass" << x;
    QTest::newRow("other command") << "sent" << "  CWD /a  " << "CWD /a";
    // The replies to USER and PASS are masked too, since a server may repeat the user name in
    // them.
    QTest::newRow("331") << "reply" << "331 Username ok, send password." << x;
    QTest::newRow("230") << "reply" << "230 Login successful." << x;
    QTest::newRow("other reply") << "reply" << "250 \"/\" is the current directory." << "250 \"/\" is the current directory.";
    // A name sent by the server must not lead out of the local folder: only what follows the last
    // slash or backslash counts, and ".." or nothing after the slash gives an empty name.
    QTest::newRow("name ../x.txt") << "local" << "../x.txt" << "x.txt";
    QTest::newRow("name a/b") << "local" << "a/b" << "b";
    QTest::newRow("name a\\b") << "local" << "a\\..\\b.txt" << "b.txt";
    QTest::newRow("name ..") << "local" << ".." << "";
    QTest::newRow("name a/") << "local" << "a/" << "";
    QTest::newRow("folder //x") << "folder" << "//x/a" << "/x/a";
    QTest::newRow("folder /") << "folder" << "/" << "/";
    // The bar separates the two arguments of ftpJoin: "/x|/a" is split into "/x" and "/a" and
    // gives "/x/a". The root must not double the slash.
    QTest::newRow("join root") << "join" << "/|/a" << "/a";
    QTest::newRow("join folder") << "join" << "/x|/a" << "/x/a";
}

void TestFtpClient::texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    if (kind == u"sent" || kind == u"reply")
        QCOMPARE(ftpLogLine(in, kind == u"sent"), out);
    else if (kind == u"local")
        QCOMPARE(ftpLocalName(in), out);
    else if (kind == u"folder")
        QCOMPARE(ftpFolderPath(in), out);
    else
        QCOMPARE(ftpJoin(in.section(u'|', 0, 0), in.section(u'|', 1)), out);
}

// The steps share one connection and build on each other: up.bin is uploaded, then renamed into
// the new folder, which can only be removed once the file is gone.
void TestFtpClient::plainServer()
{
    FtpTestServer server;
    server.put(QStringLiteral("f1.txt"), "hello");
    server.put(QStringLiteral("sub/b.txt"), bytes(300000));
    QVERIFY(server.start(QStringLiteral("plain")));
    Client c(server.port(), server.caFile(), true);
    QVERIFY2(c->open(), qPrintable(c.log.join(u'\n')));
    QCOMPARE(c->entryPath(), QStringLiteral("/"));

    QList<FtpEntry> entries;
    QVERIFY(c->list(QStringLiteral("/"), &entries));
    QCOMPARE(entries.size(), 2);
    // Folders get a leading slash so that the comparison checks the kind together with the name.
    // Sorting makes it independent of the order in which the server lists.
    QStringList names;
    for (const FtpEntry &e : entries)
        names << (e.folder ? u'/' + e.name : e.name);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("/sub"), QStringLiteral("f1.txt")}));

    // The log: the plain connection said so, the login lines masked, no password anywhere.
    QVERIFY(c.log.first().contains(QStringLiteral("χωρίς κρυπτογράφηση")));
    // The four are USER, its reply, PASS and its reply. The count is taken after open() and
    // list(), so a second login in between would raise it.
    QCOMPARE(c.log.count(QString(49, u'x')), 4);
    // The lines are joined first because contains() on a list matches whole entries only, and a
    // password inside a longer line would go unnoticed.
    QVERIFY(!c.log.join(u'\n').contains(FtpTestServer::password()));
    QVERIFY(!c.log.join(u'\n').contains(FtpTestServer::user()));

    qint64 size = 0;
    QVERIFY(c->size(QStringLiteral("/sub/b.txt"), &size));
    QCOMPARE(size, qint64(300000));
    QVERIFY(c->exists(QStringLiteral("/f1.txt")));
    QVERIFY(!c->exists(QStringLiteral("/none.txt")));

    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("b.txt"));
    QVERIFY(c->download(QStringLiteral("/sub/b.txt"), target));
    QCOMPARE(readFile(target), bytes(300000));
    QCOMPARE(c.done, qint64(300000));
    // The data is collected under the part name, which must be gone once the download has
    // succeeded.
    QVERIFY(!QFile::exists(FtpClient::partPath(target)));

    // Upload from an offset appends the rest to what the server holds.
    const QString up = local.filePath(QStringLiteral("up.bin"));
    {
        QFile f(up);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes(100000));
    }
    // The server already holds the first 40,000 bytes, so only the other 60,000 are to be sent.
    // Progress still counts from the start of the file, which is why done ends at 100,000 and not
    // at 60,000.
    server.put(QStringLiteral("up.bin"), bytes(100000).left(40000));
    QVERIFY(c->upload(up, QStringLiteral("/up.bin"), 40000));
    QCOMPARE(server.read(QStringLiteral("up.bin")), bytes(100000));
    QCOMPARE(c.done, qint64(100000));
    QCOMPARE(c.total, qint64(100000));

    // The Greek letters and the blank also check how names are encoded: the folder is looked up on
    // the server's disk, not through another FTP command.
    QVERIFY(c->makeFolder(QStringLiteral("/νέος φάκελος")));
    QVERIFY(QFileInfo(server.root() + QStringLiteral("/νέος φάκελος")).isDir());
    QVERIFY(c->rename(QStringLiteral("/up.bin"), QStringLiteral("/νέος φάκελος/up2.bin")));
    QCOMPARE(server.read(QStringLiteral("νέος φάκελος/up2.bin")), bytes(100000));
    QVERIFY(!c->removeFolder(QStringLiteral("/νέος φάκελος"))); // not empty
    QVERIFY(c->remove(QStringLiteral("/νέος φάκελος/up2.bin")));
    QVERIFY(c->removeFolder(QStringLiteral("/νέος φάκελος")));
    QVERIFY(!QFileInfo::exists(server.root() + QStringLiteral("/νέος φάκελος")));

    // A name that would carry a second command is refused before anything is sent.
    const FtpResult bad = c->remove(QStringLiteral("/f1.txt\r\nDELE /sub/b.txt"));
    QVERIFY(!bad.ok);
    QVERIFY(QFile::exists(server.root() + QStringLiteral("/sub/b.txt")));
}

void TestFtpClient::ftpsServer()
{
    FtpTestServer server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    server.put(QStringLiteral("cat/Ulvar 1.txt"), bytes(70000));
    QVERIFY(server.start(QStringLiteral("ftps")));
    Client c(server.port(), server.caFile(), false);
    // Asked before open(), so it must already be true from the settings, with plain FTP not
    // allowed.
    QVERIFY(c->secure());
    QVERIFY2(c->open(), qPrintable(c.log.join(u'\n')));
    QList<FtpEntry> entries;
    const FtpResult listed = c->list(QStringLiteral("/cat"), &entries);
    QVERIFY2(listed, qPrintable(listed.error));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).name, QStringLiteral("Ulvar 1.txt"));
    QTemporaryDir local;
    QVERIFY(c->download(QStringLiteral("/cat/Ulvar 1.txt"), local.filePath(QStringLiteral("u.txt"))));
    QCOMPARE(readFile(local.filePath(QStringLiteral("u.txt"))), bytes(70000));
    // Here contains() looks for a log entry that is exactly this command.
    QVERIFY(c.log.contains(QStringLiteral("AUTH TLS")));
    QCOMPARE(c.log.count(QString(49, u'x')), 4);
    QVERIFY(!c.log.join(u'\n').contains(FtpTestServer::password()));
}

void TestFtpClient::untrustedRefused()
{
    FtpTestServer server;
    QVERIFY(server.start(QStringLiteral("ftps")));
    Client c(server.port(), QString(), false); // the system's authorities only
    const FtpResult r = c->open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("δεν είναι έμπιστο")), qPrintable(r.error));
    // The absence of a masked line shows that the certificate was checked before USER went out.
    QVERIFY(!c.log.contains(QString(49, u'x'))); // nothing of the login was sent
}

void TestFtpClient::plainRefusedUnlessAllowed()
{
    FtpTestServer server;
    server.put(QStringLiteral("f1.txt"), "hello");
    QVERIFY(server.start(QStringLiteral("plain")));
    Client c(server.port(), server.caFile(), false);
    const FtpResult r = c->open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("δεν δέχεται ασφαλή σύνδεση")), qPrintable(r.error));
    QVERIFY(!c.log.contains(QString(49, u'x'))); // no USER, no PASS

    FtpInstallation settings;
    // The blanks around the entry are deliberate: a server name in the list must match even when
    // written with blanks beside it.
    settings.plainServers = {QStringLiteral(" 127.0.0.1 ")};
    QVERIFY(settings.plainAllowed(QStringLiteral("127.0.0.1")));
    QVERIFY(!settings.plainAllowed(QStringLiteral("ftp.example.gr")));
}

void TestFtpClient::nothingListening()
{
    // Listening for a moment makes the system hand out a free port, which is then closed again.
    // The number has to be read before close(), as serverPort() gives 0 afterwards.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Client c(port, QString(), false);
    const FtpResult r = c->open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("Δεν ήταν δυνατή η σύνδεση")), qPrintable(r.error));
    QVERIFY(!c->isOpen());
}

void TestFtpClient::garbageServer()
{
    FtpTestServer server;
    QVERIFY(server.start(QStringLiteral("garbage")));
    // Plain FTP is allowed here, so the failure has to come from the unreadable answer and not
    // from the refusal of an unencrypted connection.
    Client c(server.port(), server.caFile(), true);
    const FtpResult r = c->open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("δεν απαντά ως διακομιστής FTP")), qPrintable(r.error));
}

void TestFtpClient::loginRefused()
{
    FtpTestServer server;
    QVERIFY(server.start(QStringLiteral("ftps")));
    // The test authority is trusted, so the connection gets as far as the login and only the
    // password is wrong. Even a wrong password must stay out of the log.
    Client c(server.port(), server.caFile(), false, QStringLiteral("wrong"));
    const FtpResult r = c->open();
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("δεν δέχτηκε το όνομα χρήστη")), qPrintable(r.error));
    QVERIFY(!c.log.join(u'\n').contains(QStringLiteral("wrong")));
}

void TestFtpClient::cutTransferResumed()
{
    FtpTestServer cutting;
    cutting.put(QStringLiteral("big.txt"), bytes(2000000));
    QVERIFY(cutting.start(QStringLiteral("plain"), {QStringLiteral("cut")}));
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("big.txt"));
    {
        Client c(cutting.port(), QString(), true);
        QVERIFY(c->open());
        const FtpResult r = c->download(QStringLiteral("/big.txt"), target);
        QVERIFY(!r.ok);
        QVERIFY2(r.cut, qPrintable(r.error));
        QVERIFY(r.error.contains(QStringLiteral("διακόπηκε")));
    }
    QVERIFY(!QFile::exists(target)); // never a short file under the chosen name
    const QByteArray part = readFile(FtpClient::partPath(target));
    // Both limits matter: an empty part would make the resume below an ordinary download, and a
    // complete one would leave nothing to resume.
    QVERIFY(part.size() > 0);
    QVERIFY(part.size() < 2000000);
    QCOMPARE(part, bytes(2000000).left(part.size()));

    // The same file from a server that stays: the transfer continues from the part's end.
    FtpTestServer whole;
    whole.put(QStringLiteral("big.txt"), bytes(2000000));
    QVERIFY(whole.start(QStringLiteral("plain")));
    Client c(whole.port(), QString(), true);
    QVERIFY(c->open());
    // The offset must be the size of the part on disk. With a part of 500,000 bytes the client
    // sends REST 500000 and the server delivers the remaining 1,500,000; any other offset would
    // leave a gap or an overlap, which the full comparison finds.
    QVERIFY(c->download(QStringLiteral("/big.txt"), target, part.size()));
    QCOMPARE(readFile(target), bytes(2000000));
    QVERIFY(c.log.contains(QStringLiteral("REST %1").arg(part.size())));
    QVERIFY(!QFile::exists(FtpClient::partPath(target)));
}

// "Ακύρωση" during a transfer: the download stops at once, the part stays to resume, the
// chosen name is not written, and the next call works on the same client.
void TestFtpClient::abortStopsTheTransfer()
{
    FtpTestServer server;
    server.put(QStringLiteral("big.txt"), bytes(3000000));
    QVERIFY(server.start(QStringLiteral("plain")));
    Client c(server.port(), QString(), true);
    QVERIFY(c->open());
    // The Client above has its own hooks, so its settings are borrowed for a second client whose
    // progress hook can abort.
    FtpSettings s = c->settings();
    // The hook is needed to build the client, and the client is needed by the hook. Capturing this
    // pointer by reference resolves that: it is set right after construction, before open() can
    // cause a call.
    FtpClient *ftp = nullptr;
    FtpHooks h;
    h.progress = [&ftp](qint64 done, qint64) {
        // Waiting for the first bytes puts the abort inside the transfer and not before it.
        if (done > 0)
            ftp->abort();
    };
    FtpClient aborting(s, h);
    ftp = &aborting;
    QVERIFY(aborting.open());
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("big.txt"));
    const FtpResult r = aborting.download(QStringLiteral("/big.txt"), target);
    QVERIFY(!r.ok);
    QVERIFY(r.aborted);
    QCOMPARE(r.error, QStringLiteral("Η μεταφορά ακυρώθηκε."));
    QVERIFY(!QFile::exists(target));
    // This also holds when no part was written, since readFile then gives an empty result.
    QVERIFY(readFile(FtpClient::partPath(target)).size() < 3000000);
    QList<FtpEntry> entries;
    QVERIFY(aborting.list(QStringLiteral("/"), &entries));
    QCOMPARE(entries.size(), 1);
}

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftp_client.moc"
