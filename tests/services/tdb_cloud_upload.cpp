// The cloud upload against an emulated drive on 127.0.0.1 over HTTPS (the test's own
// authority): each file's fate, the VouchersUploads rows, how often the folder tree is
// fetched, a retry after a failure, link sharing, the token file and the browser consent.
#include "services/model/cloud/DriveUpload.h"
#include "services/model/net/DriveFolders.h"
#include "services/model/net/GoogleDrive.h"
#include "tests/services/cloud_drive_emulator.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <sys/stat.h>

using namespace kovira;
using namespace kovira::cloud;
using kovira::test::DriveEmulator;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// These tests drive the upload classes directly, without a window. Database and emulator are
// shared by the class, and vouchers stay from test to test, so each test uses document numbers of
// its own.
class TestCloudUpload : public QObject {
    Q_OBJECT
    DriveEmulator m_drive;
    std::unique_ptr<test::TestDatabase> m_tdb;
    // The second company exists so that a file can name a document which is really there but
    // belongs to someone else.
    test::CompanyFixture m_a, m_b;
    qint64 m_sales = 0, m_buys = 0, m_twice = 0, m_other = 0;
    qint64 m_nextStatic = 1000;
    // Holds the token file and nothing else; the documents lie in a temporary folder of each test.
    QTemporaryDir m_home;
    // What the browser does with the consent page: the test plays it.
    QString m_browserState; // "" : answers with the page's state; else this state
    // Tells a consent given in the browser from a token refreshed without it.
    int m_browserOpened = 0;

    // Gives a fresh copy on each call, so a test can change one field without touching the others.
    // The token path is the same in each copy, which lets a second client find what the first one
    // stored.
    net::DriveSettings settings(bool share = false) const
    {
        net::DriveSettings d;
        d.authUrl = m_drive.authUrl();
        d.tokenUrl = m_drive.tokenUrl();
        d.apiUrl = m_drive.apiUrl();
        d.uploadUrl = m_drive.uploadUrl();
        // The emulator's certificate comes from an authority of its own, which the client can
        // verify only if it is given this file.
        d.caFile = m_drive.server.caFile();
        d.shareWithLink = share;
        d.clientId = s("client-1");
        d.clientSecret = s("secret-1");
        d.tokenFile = QDir(m_home.path()).filePath(s("GDriveToken.json"));
        d.authTimeoutSeconds = 20;
        return d;
    }
    // With 3000 seconds left the client needs neither a refresh nor the browser, so a test that
    // calls this is about the upload alone.
    void writeValidToken()
    {
        QVERIFY(net::GoogleDriveClient::writeTokenFile(
            settings().tokenFile,
            QJsonObject{{s("access_token"), s("AT-0")}, {s("refresh_token"), s("RT-1")},
                        {s("expires_at"), QDateTime::currentDateTimeUtc().addSecs(3000).toString(Qt::ISODate)}},
            nullptr));
    }
    // Date and storage decide the folder on the drive: a sale of 5 January 2025 goes under its
    // storage into Sales and then 2025-1.
    qint64 voucher(const test::CompanyFixture &f, qint64 code, int number, const QDate &date, qint64 storage)
    {
        const qint64 sid = ++m_nextStatic;
        m_tdb->db().exec(s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                           " voucher_shopstorage_id, Voucher_myMode) VALUES (:sid, :c, :v, :n, :d, :st, 0)"),
                         {{s("sid"), sid}, {s("c"), f.company}, {s("v"), code}, {s("n"), number}, {s("d"), date}, {s("st"), storage}});
        return sid;
    }
    // The type picks the branch of the folder tree: documents of type 1 are expected under Sales
    // and those of type 2 under Buys.
    qint64 code(const test::CompanyFixture &f, int type, const QString &shortcut)
    {
        return m_tdb->db()
            .scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                      " VALUES (:c, :t, :s, :s) RETURNING vouchercode_id"),
                    {{s("c"), f.company}, {s("t"), type}, {s("s"), shortcut}})
            .toLongLong();
    }
    // The header adds 9 bytes to the given size, so 5000 makes a file of 5009 bytes; the progress
    // test relies on this.
    static void writeFile(const QString &path, qint64 size)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n" + QByteArray(size, 'x'));
    }
    qint64 uploadRows() { return m_tdb->db().scalar(s("SELECT COUNT(*) FROM VouchersUploads")).toLongLong(); }

public slots:
    // The browser given the consent page: the user agrees, and the browser goes back to
    // the program's listener with the code and the state.
    void browse(const QUrl &url)
    {
        ++m_browserOpened;
        const QUrlQuery q(url);
        // The address of the program's listener is percent-encoded inside the query and has to be
        // decoded in full before its host and port can be read.
        const QUrl back(q.queryItemValue(s("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery answer;
        answer.addQueryItem(s("code"), s("CODE-1"));
        // The program recognises its own request by the state. Sending back another one plays an
        // answer that belongs to some other request.
        answer.addQueryItem(s("state"), m_browserState.isEmpty() ? q.queryItemValue(s("state")) : m_browserState);
        // The consent request must carry a challenge hashed with SHA-256, so that a code picked up
        // on the way is of no use without the matching verifier.
        QVERIFY(!q.queryItemValue(s("code_challenge")).isEmpty());
        QCOMPARE(q.queryItemValue(s("code_challenge_method")), s("S256"));
        // Nothing is waited for here. The slot returns at once, and the connection is made later
        // by the event loop in which the program waits for its answer. The socket deletes itself
        // when the listener hangs up.
        auto *socket = new QTcpSocket(this);
        const QByteArray request = "GET /?" + answer.toString(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->connectToHost(back.host(), quint16(back.port()));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_drive.start(&error), qPrintable(error));
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(m_tdb->db(), s("Α"), s("A"));
        m_b = test::makeCompany(m_tdb->db(), s("Β"), s("B"));
        m_sales = code(m_a, 1, s("ΤΔΑ"));
        m_buys = code(m_a, 2, s("ΤΑΓ"));
        m_twice = code(m_a, 1, s("ΔΙΠ"));
        m_other = code(m_b, 1, s("ΞΕΝ"));
        // Consent pages opened through QDesktopServices arrive at browse(), which is looked up by
        // name as a slot.
        QDesktopServices::setUrlHandler(s("https"), this, "browse");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(s("https")); }

    void init()
    {
        m_drive.reset();
        m_browserState.clear();
        m_browserOpened = 0;
        // Each test begins without consent; one that needs a token writes it itself.
        QFile::remove(settings().tokenFile);
        m_tdb->db().exec(s("DELETE FROM VouchersUploads"));
    }

    // One folder of 104 files: 100 documents, one large document whose first upload fails, and
    // three misnamed files. The counts below all follow from these numbers.
    void uploadsAHundredFilesSetsAsideMisnamedAndRetriesAFailure()
    {
        writeValidToken();
        // The tree starts with four folders: VoucherScans, the first storage and its Sales, and an
        // unrelated one. The run has to use the first three and create what is missing.
        const QString scans = m_drive.addFolder(s("VoucherScans"), s("root"));
        const QString st = m_drive.addFolder(QString::number(m_a.storage1), scans);
        m_drive.addFolder(s("Sales"), st);
        m_drive.addFolder(s("Other"), s("root"));
        QTemporaryDir folder;
        QHash<QString, qint64> expected; // file → static id
        for (int n = 1; n <= 100; ++n) {
            // Odd numbers are sales of storage1 in April, even ones purchases of storage2 in
            // March. For example n = 1 is ΤΔΑ-5001 dated 10 April 2024, and n = 2 is ΤΑΓ-5002
            // dated 10 March.
            const bool sale = n % 2 == 1;
            const qint64 sid = voucher(m_a, sale ? m_sales : m_buys, 5000 + n, QDate(2024, 3 + n % 2, 10), sale ? m_a.storage1 : m_a.storage2);
            const QString name = s("%1-%2.pdf").arg(sale ? s("ΤΔΑ") : s("ΤΑΓ")).arg(5000 + n);
            writeFile(folder.filePath(name), 200 + n);
            expected.insert(name, sid);
        }
        // The only document of May. Its month folder is created before the upload fails, so it
        // counts among the five new folders below.
        const qint64 bigSid = voucher(m_a, m_sales, 7777, QDate(2024, 5, 1), m_a.storage1);
        writeFile(folder.filePath(s("ΤΔΑ-7777.pdf")), 40000);
        // Three ways to miss the pattern of code, hyphen and number: no hyphen, letters in place
        // of the number, and nothing before the hyphen.
        for (const char *bad : {"scan0001.pdf", "ΤΔΑ-abc.pdf", "-12.pdf"})
            writeFile(folder.filePath(s(bad)), 100);
        // One failure, for uploads above 30000 bytes. The other documents are at most 309 bytes,
        // so only ΤΔΑ-7777 can meet it.
        m_drive.failBigUploads(1, 30000);

        net::GoogleDriveClient client(settings());
        DriveUploadRun run(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        QStringList statuses;
        run.onStatus = [&](const QString &t) { statuses << t; };
        const QList<FileOutcome> first = run.run();
        // A single failed file is an outcome of that file. The connection error stays empty and
        // the run goes on to the rest.
        QCOMPARE(run.connectionError(), QString());
        QCOMPARE(first.size(), 104);
        QHash<FileFate, int> fates;
        for (const FileOutcome &o : first) {
            ++fates[o.fate];
            if (o.fate == FileFate::Uploaded) {
                // The large document is not in the expected list, so it would fail here if it were
                // taken for uploaded.
                QCOMPARE(o.staticId, expected.value(o.fileName));
                QCOMPARE(o.uploadedName, DriveUploadRun::uploadName(o.fileName, o.staticId));
                QVERIFY(!QFileInfo::exists(folder.filePath(o.fileName)));
            }
        }
        QCOMPARE(fates.value(FileFate::Uploaded), 100);
        QCOMPARE(fates.value(FileFate::MovedAside), 3);
        QCOMPARE(fates.value(FileFate::Failed), 1);
        // The failed file leaves no row behind, which is what allows a later run to record it
        // once.
        QCOMPARE(uploadRows(), 100);
        // The misnamed files wait aside; the failed one is still there under its own name.
        for (const char *bad : {"scan0001.pdf", "ΤΔΑ-abc.pdf", "-12.pdf"})
            QVERIFY(QFileInfo::exists(QDir(folder.filePath(DriveUploadRun::asideFolderName())).filePath(s(bad))));
        QVERIFY(QFileInfo::exists(folder.filePath(s("ΤΔΑ-7777.pdf"))));
        // One text per file with a code and a number, counted without the names set aside.
        const QRegularExpression syncing(s("^Syncing (\\d+) of (\\d+)$"));
        int shown = 0;
        for (const QString &t : std::as_const(statuses)) {
            // An empty text clears the pane and names no file.
            if (t.isEmpty())
                continue;
            const QRegularExpressionMatch m = syncing.match(t);
            QVERIFY2(m.hasMatch(), qPrintable(t));
            QVERIFY(m.captured(2).toInt() <= 103);
            ++shown;
        }
        // 104 files less the three set aside. The file that fails is announced like the others.
        QCOMPARE(shown, 101);
        // The tree: the root and one listing of the folders (in pages), once for the run.
        QCOMPARE(run.treeLoads(), 1);
        QCOMPARE(m_drive.count("GET", "/drive/v3/files/root"), 1);
        QCOMPARE(m_drive.count("GET", "/drive/v3/files?"), 2); // 4 folders, 3 a page
        // Created once each: Buys and the month folders (Sales exists; storage2 is new).
        // Created once each: 2024-4 and 2024-5 under Sales; storage2, its Buys and 2024-3.
        QCOMPARE(m_drive.count("POST", "/drive/v3/files?"), 5);
        // Every uploaded document is in the folder of its storage, kind and month.
        for (const auto &item : m_drive.items()) {
            // The folders are in the same list and have no document path to check.
            if (item.mimeType != u"application/pdf")
                continue;
            const QStringList path = m_drive.pathOf(item.id);
            QCOMPARE(path.value(0), s("VoucherScans"));
            // Four folders and the file itself: VoucherScans, storage, kind, month, name.
            QCOMPARE(path.size(), 5);
            QVERIFY2(path.at(2) == u"Sales" || path.at(2) == u"Buys", qPrintable(path.join(u'/')));
        }
        QCOMPARE(m_drive.permissions(), QStringList()); // restricted unless the setting says otherwise

        // The next run takes the file that failed, and only it.
        m_drive.server.clearRequests();
        // Needs no memory of the first run: the file still lying in the folder is the whole record
        // of what remains to be done.
        DriveUploadRun again(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        const QList<FileOutcome> second = again.run();
        QCOMPARE(second.size(), 1);
        QCOMPARE(int(second.at(0).fate), int(FileFate::Uploaded));
        // The static id goes between the base name and the extension. Ids start at 1001 and this
        // is the 101st voucher, so with this test running first the name is ΤΔΑ-7777 1101.pdf.
        QCOMPARE(second.at(0).uploadedName, s("ΤΔΑ-7777 %1.pdf").arg(bigSid));
        QCOMPARE(uploadRows(), 101);
        QVERIFY(!QFileInfo::exists(folder.filePath(s("ΤΔΑ-7777.pdf"))));
        QCOMPARE(m_tdb->db().scalar(s("SELECT VoucherUpload_SharedURL FROM VouchersUploads WHERE VoucherUpload_StaticID = :s"),
                                    {{s("s"), bigSid}}).toString().startsWith(u"https://drive.test/file/d/"), true);
    }

    void eachFileNameMeetsItsFate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fate");
        QTest::addColumn<bool>("staysInFolder");
        // Text after a second hyphen is ignored when the document is looked up, but it stays in
        // the uploaded name.
        QTest::newRow("code, number and more text") << s("ΤΔΑ-12-copy.pdf") << int(FileFate::Uploaded) << false;
        QTest::newRow("code in other letter case") << s("τδα-12.pdf") << int(FileFate::Uploaded) << false;
        QTest::newRow("upper-case extension") << s("ΤΔΑ-12.PDF") << int(FileFate::Uploaded) << false;
        QTest::newRow("no such number") << s("ΤΔΑ-999.pdf") << int(FileFate::NotFound) << true;
        // Company B has a document 1 under this code. Only the restriction to the run's own
        // company keeps it from being found.
        QTest::newRow("another company's code") << s("ΞΕΝ-1.pdf") << int(FileFate::NotFound) << true;
        QTest::newRow("two documents: skipped, never a pick dialog") << s("ΔΙΠ-3.pdf") << int(FileFate::Ambiguous) << true;
        // A number that cannot be read is a naming error, so the file is moved aside; a
        // well-formed name without a document stays where it is and can match later.
        QTest::newRow("number not an integer") << s("ΤΔΑ-12a.pdf") << int(FileFate::MovedAside) << false;
        QTest::newRow("no hyphen") << s("ΤΔΑ12.pdf") << int(FileFate::MovedAside) << false;
    }
    void eachFileNameMeetsItsFate()
    {
        QFETCH(QString, file);
        QFETCH(int, fate);
        QFETCH(bool, staysInFolder);
        writeValidToken();
        // The function runs once for each row on the same database. Inserting the vouchers again
        // would give ΤΔΑ-12 a second document and turn the expected uploads into ambiguous files.
        static bool seeded = false;
        static qint64 sid = 0;
        if (!seeded) {
            sid = voucher(m_a, m_sales, 12, QDate(2025, 1, 5), m_a.storage1);
            voucher(m_a, m_twice, 3, QDate(2025, 1, 5), m_a.storage1);
            // The same number with another date and storage. Neither is part of a file name, so
            // nothing in ΔΙΠ-3.pdf can decide between the two.
            voucher(m_a, m_twice, 3, QDate(2025, 2, 5), m_a.storage2);
            voucher(m_b, m_other, 1, QDate(2025, 1, 5), m_b.storage1);
            seeded = true;
        }
        QTemporaryDir folder;
        writeFile(folder.filePath(file), 50);
        net::GoogleDriveClient client(settings());
        DriveUploadRun run(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        const QList<FileOutcome> out = run.run();
        QCOMPARE(out.size(), 1);
        QCOMPARE(int(out.at(0).fate), fate);
        QCOMPARE(QFileInfo::exists(folder.filePath(file)), staysInFolder);
        QCOMPARE(uploadRows(), fate == int(FileFate::Uploaded) ? 1 : 0);
        if (fate == int(FileFate::Uploaded)) {
            // The suffix is taken from the file as it is, so ΤΔΑ-12.PDF keeps its capitals in the
            // uploaded name.
            QCOMPARE(out.at(0).uploadedName, QFileInfo(file).completeBaseName() + s(" %1.").arg(sid) + QFileInfo(file).suffix());
            // The drive was emptied before the test, so the run had to create all four folders.
            // The PDF is added after them and is therefore the last item; its own name is cut from
            // the path.
            QCOMPARE(m_drive.pathOf(m_drive.items().constLast().id).mid(0, 4),
                     (QStringList{s("VoucherScans"), QString::number(m_a.storage1), s("Sales"), s("2025-1")}));
        } else {
            // A file that was not uploaded must say why, since this text is what the user can be
            // shown.
            QVERIFY(!out.at(0).message.isEmpty());
        }
    }

    void linkSharingOnlyWhenTheSettingAsks_data()
    {
        QTest::addColumn<bool>("share");
        QTest::newRow("restricted by default") << false;
        QTest::newRow("anyone with the link") << true;
    }
    void linkSharingOnlyWhenTheSettingAsks()
    {
        QFETCH(bool, share);
        writeValidToken();
        // Each row has a number of its own. The voucher of the first row is still in the database,
        // and using its number again would make the second file ambiguous.
        const int number = share ? 89 : 88;
        const qint64 sid = voucher(m_a, m_buys, number, QDate(2024, 3, 2), m_a.storage2);
        QTemporaryDir folder;
        writeFile(folder.filePath(s("ΤΑΓ-%1.pdf").arg(number)), 10);
        net::GoogleDriveClient client(settings(share));
        DriveUploadRun run(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        const QList<FileOutcome> out = run.run();
        // value(0) gives a default outcome when the list is empty, so a run that found no file
        // does not read past its end.
        QCOMPARE(int(out.value(0).fate), int(FileFate::Uploaded));
        QCOMPARE(out.at(0).staticId, sid);
        QCOMPARE(m_drive.permissions().size(), share ? 1 : 0);
        if (share)
            QVERIFY(m_drive.permissions().at(0).endsWith(u":anyone"));
    }

    void largeFilesGoUpResumable()
    {
        writeValidToken();
        voucher(m_a, m_sales, 4242, QDate(2024, 6, 1), m_a.storage1);
        QTemporaryDir folder;
        writeFile(folder.filePath(s("ΤΔΑ-4242.pdf")), 5000);
        net::DriveSettings d = settings();
        // Lowers the size from which a resumable upload is used, so that a file of 5009 bytes is
        // large enough and the test needs no truly big one.
        d.resumableFrom = 1000;
        net::GoogleDriveClient client(d);
        QList<qint64> progress;
        DriveUploadRun run(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        run.onProgress = [&](qint64 pos, qint64) { progress << pos; };
        QCOMPARE(int(run.run().value(0).fate), int(FileFate::Uploaded));
        // A resumable upload takes two steps: the POST opens it and the PUT carries the content,
        // here in one piece.
        QCOMPARE(m_drive.count("POST", "/upload/drive/v3/files?uploadType=resumable"), 1);
        QCOMPARE(m_drive.count("PUT", "/upload/drive/v3/files?uploadType=resumable"), 1);
        // The last byte was reported: 9 bytes of header and 5000 of filler. The final 0 checked
        // next puts the display back at rest.
        QVERIFY(progress.contains(5009));
        QCOMPARE(progress.constLast(), 0);
    }

    void theBrowserConsentGivesATokenOnlyTheOwnerReads()
    {
        net::GoogleDriveClient client(settings());
        // init() removed the token file, so the only way to connect is through the consent page
        // that browse() answers.
        QVERIFY2(client.connect(), qPrintable(client.lastError()));
        QCOMPARE(m_browserOpened, 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(settings().tokenFile).constData(), &st), 0);
        // The mask drops the file type and leaves the permission bits: read and write for the
        // owner, nothing for anyone else.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // If the file cannot be opened this yields an empty object, and the comparison below fails
        // on the missing token.
        const QJsonObject token = QJsonDocument::fromJson([&] {
                                      QFile f(settings().tokenFile);
                                      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                  }()).object();
        QCOMPARE(token.value(u"refresh_token").toString(), s("RT-1"));

        // Expired: the refresh token brings a new one, without the browser; the file stays 0600.
        QVERIFY(net::GoogleDriveClient::writeTokenFile(settings().tokenFile,
                                                       QJsonObject{{s("access_token"), s("AT-old")}, {s("refresh_token"), s("RT-1")},
                                                                   {s("expires_at"), s("2001-01-01T00:00:00Z")}},
                                                       nullptr));
        ::chmod(QFile::encodeName(settings().tokenFile).constData(), 0644);
        // The file was opened up to 0644 just before, so finding 0600 afterwards means that
        // storing the refreshed token set the permissions again and did not merely keep them.
        net::GoogleDriveClient later(settings());
        QVERIFY2(later.connect(), qPrintable(later.lastError()));
        QCOMPARE(m_browserOpened, 1);
        QCOMPARE(::stat(QFile::encodeName(settings().tokenFile).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // The last request the emulator saw was the refresh, which together with the unchanged
        // browser count shows where the new token came from.
        QVERIFY(m_drive.server.requests().constLast().body.contains("grant_type=refresh_token"));
    }

    void aForeignStateIsNotTakenAsConsent()
    {
        m_browserState = s("forged");
        net::DriveSettings d = settings();
        // The forged answer brings no consent, so this bounds how long connect() can wait for a
        // proper one.
        d.authTimeoutSeconds = 2;
        net::GoogleDriveClient client(d);
        QVERIFY(!client.connect());
        QVERIFY(!client.lastError().isEmpty());
        QVERIFY(!QFileInfo::exists(d.tokenFile));
        // The code that came with the wrong state was not exchanged: the token address got no
        // request at all.
        QCOMPARE(m_drive.count("POST", "/token"), 0);
    }

    void documentFolders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("storage");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<int>("created");
        // Storage 12 has a 2024-3 already, but under Sales. The purchase needs Buys and a month
        // folder inside it, hence two new folders.
        QTest::newRow("first purchase of March beside Sales/2024-3") << 7 << qint64(12) << QDate(2024, 3, 9)
                                                                      << QStringList{s("VoucherScans"), s("12"), s("Buys"), s("2024-3")} << 2;
        QTest::newRow("sale of storage 12 on 5 January 2025") << 6 << qint64(12) << QDate(2025, 1, 5)
                                                               << QStringList{s("VoucherScans"), s("12"), s("Sales"), s("2025-1")} << 1;
        QTest::newRow("existing month folder, any letter case") << 6 << qint64(12) << QDate(2024, 3, 1)
                                                                 << QStringList{s("VoucherScans"), s("12"), s("Sales"), s("2024-3")} << 0;
        // Nothing exists for storage 40, so the storage, the kind and the month are created, one
        // request each.
        QTest::newRow("new storage") << 6 << qint64(40) << QDate(2024, 12, 31)
                                     << QStringList{s("VoucherScans"), s("40"), s("Sales"), s("2024-12")} << 3;
    }
    void documentFolders()
    {
        QFETCH(int, kind);
        QFETCH(qint64, storage);
        QFETCH(QDate, date);
        QFETCH(QStringList, path);
        QFETCH(int, created);
        writeValidToken();
        // The existing names differ in letter case from those the program writes. A lookup that
        // minded the case would create a second VoucherScans beside this one.
        const QString scans = m_drive.addFolder(s("voucherSCANS"), s("root"));
        const QString st12 = m_drive.addFolder(s("12"), scans);
        m_drive.addFolder(s("2024-3"), m_drive.addFolder(s("sales"), st12));
        // Storage 13 has the same Sales and 2024-3 below it. A search by name that ignored the
        // parent could end up in the wrong storage.
        m_drive.addFolder(s("2024-3"), m_drive.addFolder(s("Sales"), m_drive.addFolder(s("13"), scans)));
        net::GoogleDriveClient client(settings());
        net::DriveFolderTree tree(client);
        tree.refresh();
        QCOMPARE(tree.findByText(s("voucherscans")).id, scans);
        QVERIFY(tree.findByText(s("nothing")).isNull());
        // Counting the difference leaves out requests made before the folder was asked for.
        const int before = m_drive.count("POST", "/drive/v3/files?");
        const net::DriveItem folder = tree.voucherScanFolder(kind, storage, date);
        QCOMPARE(m_drive.count("POST", "/drive/v3/files?") - before, created);
        QStringList got = m_drive.pathOf(folder.id);
        // Folders that already existed keep their own spelling, such as voucherSCANS, so both
        // paths are compared in capitals.
        for (QString &p : got)
            p = p.toUpper();
        for (QString &p : path)
            p = p.toUpper();
        QCOMPARE(got, path);
        // Asked again: found in the tree, nothing created, nothing fetched.
        const int requests = int(m_drive.server.requests().size());
        // The folders created a moment ago must have been added to the tree in memory; otherwise
        // this second call would create them again.
        QCOMPARE(tree.voucherScanFolder(kind, storage, date).id, folder.id);
        QCOMPARE(int(m_drive.server.requests().size()), requests);
    }

    void aDriveThatCannotBeReachedLeavesEveryFile()
    {
        writeValidToken();
        QTemporaryDir folder;
        for (int n = 0; n < 5; ++n)
            writeFile(folder.filePath(s("ΤΔΑ-%1.pdf").arg(n)), 10);
        net::DriveSettings d = settings();
        // Nothing listens on this port. The token is still valid, so the run gets past the sign-in
        // and fails only when it turns to the drive.
        d.apiUrl = s("https://127.0.0.1:1/drive/v3");
        d.uploadUrl = s("https://127.0.0.1:1/upload/drive/v3");
        net::GoogleDriveClient client(d);
        // Only ΤΔΑ-0 has a document, so it is the one that can fail at the drive; the other four
        // are not found, whatever the state of the connection.
        voucher(m_a, m_sales, 0, QDate(2024, 1, 1), m_a.storage1);
        DriveUploadRun run(m_tdb->db(), client, m_a.user, m_a.company, folder.path());
        const QList<FileOutcome> out = run.run();
        QCOMPARE(out.size(), 5);
        for (const FileOutcome &o : out)
            QVERIFY(o.fate == FileFate::Failed || o.fate == FileFate::NotFound);
        // Whichever fate a file met, it is still in the folder under its own name and can be taken
        // by a later run.
        QCOMPARE(DriveUploadRun::pdfFiles(folder.path()).size(), 5);
        QCOMPARE(uploadRows(), 0);
    }

    void theOfferNeedsFiveFilesAndARate_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("offer");
        QTest::newRow("4 files") << 4 << 10 << false;
        QTest::newRow("5 files") << 5 << 10 << true;
        QTest::newRow("5 files, uploads off") << 5 << 0 << false;
    }
    // The rule needs only the folder and the rate, neither database nor drive. The names X-0.pdf
    // and so on match no document: files are counted by their extension alone.
    void theOfferNeedsFiveFilesAndARate()
    {
        QFETCH(int, files);
        QFETCH(int, rate);
        QFETCH(bool, offer);
        QTemporaryDir folder;
        for (int n = 0; n < files; ++n)
            writeFile(folder.filePath(s("X-%1.pdf").arg(n)), 1);
        // Makes five files in the row with four PDFs, where the offer must still not be made.
        writeFile(folder.filePath(s("note.txt")), 1);
        QCOMPARE(DriveUploadRun::shouldOffer(folder.path(), rate), offer);
    }
};

KOVIRA_DB_TEST_MAIN(TestCloudUpload)
#include "tdb_cloud_upload.moc"
