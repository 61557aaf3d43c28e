// The daily banner check against a real HTTPS server on 127.0.0.1 with a certificate of the
// test's own authority: feed changed, unchanged, expired, a bad picture, no server; the files
// it leaves (Checks.ini byte for byte); the banner widget's place, start-up picture and click.
#include "tests/support/TestCertificates.h"
#include "services/model/banner/BannerCheck.h"
#include "services/ui/banner/BannerImage.h"
#include "core/model/session/Session.h"
#include "services/model/web/UrlOpener.h"

#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStatusBar>
#include <QStyle>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace kovira;
using namespace kovira::banner;
using kovira::test::TestCertificates;

namespace {

// The fixed day handed to the checks as today, so results do not hang on the clock. The rows count
// from it: 15/12/2026 is yesterday, 17/12/2026 a later day.
const QDate kToday(2026, 12, 16);
const QByteArray kLink = "https://shop.example/offer";

// Answers GET requests from a table of paths; counts the requests of each path.
class BannerServer : public QTcpServer {
public:
    // Certificate and key must be set before the first connection, as each new socket gets them in
    // incomingConnection().
    QSslCertificate certificate;
    QSslKey key;
    // Path to status and body. A path that is not in the table is answered with 404.
    QHash<QByteArray, QPair<int, QByteArray>> routes;
    // Raised before the route is looked up, so requests that end in 404 count too.
    QHash<QByteArray, int> hits;

protected:
    // Wraps the raw descriptor in a QSslSocket, where the base class would make a plain
    // QTcpSocket. Everything after that is driven by signals, so the thread owning the server must
    // keep its event loop running or no request is answered.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // Lives as long as the connection, because a request may arrive in several pieces. The
        // disconnected handler frees it.
        auto *buffer = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The blank line ends the request header. Until it is there, wait for the next
            // readyRead.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // "GET /img/good.jpg HTTP/1.1" splits into three parts, and part 1 is the path.
            // value() gives an empty path for a malformed line instead of reading out of range.
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = first.value(1);
            ++hits[path];
            const auto route = routes.value(path, {404, QByteArray("missing")});
            socket->write("HTTP/1.1 " + QByteArray::number(route.first) + " X\r\nContent-Length: "
                          + QByteArray::number(route.second.size()) + "\r\nConnection: close\r\n\r\n" + route.second);
            // Closes after the bytes still waiting have been written, in keeping with the
            // "Connection: close" just sent: one request for each connection.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        // Comes after both handlers are connected. From here readyRead delivers decrypted data.
        socket->startServerEncryption();
    }
};

// A missing file reads as empty, which QCOMPARE cannot tell from an empty file. Where that matters
// the tests check for existence as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. It has to return void because QVERIFY leaves the function with a
// plain return; a failure here ends this helper and not the calling test function.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A feed naming the optical edition (2) and the retail one (1); `picture` is a path on the
// test server, or a whole address.
QByteArray feed(const QByteArray &until, const QByteArray &picture = "/img/good.jpg", const QByteArray &link = kLink)
{
    // Entry 1 is a decoy with a date long past, another link and another picture, so a check
    // reading the wrong entry ends in another outcome or requests retail.jpg. %BASE% stands for
    // the server's address until withBase() fills it in, since the port is known only at run time.
    return "[ActiveDateUntil]\r\n1=01/01/2020\r\n2=" + until + "\r\n\r\n[BannerLink]\r\n1=https://retail.example\r\n2=" + link
           + "\r\n\r\n[DownloadURL]\r\n1=%BASE%/img/retail.jpg\r\n2="
           + (picture.startsWith("/") ? "%BASE%" + picture : picture) + "\r\n";
}

// Serves both as the state before a run and as the expected state after it. Line ends and key
// order matter, because the file is compared byte for byte.
QByteArray checks(const QByteArray &day, const QByteArray &link, const QByteArray &until)
{
    return "[DailyChecks]\r\nBannerCheck=" + day + "\r\nBannerLink=" + link + "\r\nBannerActiveUntil=" + until + "\r\n";
}

} // namespace

// Lets the outcome be stored in a QVariant, which the test data columns need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(kovira::banner::BannerOutcome)

class TestBanner : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by the test functions. Each one that uses it calls serve() first, which clears the
    // routes and counts of the one before.
    BannerServer m_server;
    QString m_ca;
    // The sound picture, made once in initTestCase(). The same bytes are served, placed as a
    // cached file and compared with the downloaded Banner.jpg.
    QByteArray m_jpeg;

    // Valid only once the server listens, as the system chooses the port.
    QByteArray base() const { return "https://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }
    // The lower-case form is needed too: the letter case row passes a whole feed through
    // toLower(), which turns %BASE% into %base%.
    QByteArray withBase(QByteArray text) const { return text.replace("%BASE%", base()).replace("%base%", base()); }

    // Points the check at the local server and has it trust the test's own authority. The 20
    // second timeout is shorter than the 60 seconds that run() keeps the server going.
    BannerSettings settings() const
    {
        BannerSettings s;
        s.server = QString::fromLatin1(base());
        s.caFile = m_ca;
        s.timeoutSeconds = 20;
        return s;
    }
    // A context in which the check does run. Program 2 selects entry 2 of the feed; tests that
    // need another case change one or two fields of the copy.
    static BannerContext greek()
    {
        BannerContext c;
        c.internet = true;
        c.region = QStringLiteral("1");
        c.programId = 2;
        c.today = kToday;
        return c;
    }
    // Resets the server to one feed and the set of pictures. A null feed text leaves the feed's
    // route out, so the server still answers, but with 404; a refused connection is tested
    // separately.
    void serve(const QByteArray &feedText)
    {
        m_server.hits.clear();
        m_server.routes.clear();
        if (!feedText.isNull())
            m_server.routes.insert("/files/KoviraBanners_GR.txt", {200, withBase(feedText)});
        m_server.routes.insert("/img/good.jpg", {200, m_jpeg});
        // Has the first and last marker bytes of a JPEG but nothing decodable between them, so
        // looking at the file's start alone would not reject it.
        m_server.routes.insert("/img/corrupt.jpg", {200, QByteArray("\xFF\xD8\xFF\xE0 this is no picture \xFF\xD9")});
        // A genuine JPEG header with part of the image data missing, for a decoder that would
        // accept half a picture.
        m_server.routes.insert("/img/truncated.jpg", {200, m_jpeg.left(m_jpeg.size() / 2)});
        // Sent with status 200, so only the content shows that it is no picture.
        m_server.routes.insert("/img/text.jpg", {200, QByteArray("<html>not found</html>")});
    }

    // The check blocks: it runs on a thread of its own while this thread serves it.
    static BannerResult run(const BannerCheck &check, const BannerContext &context)
    {
        // The lambda holds its own copies of check and context. Run on this thread, the check
        // would wait for a server that could not answer, as both would need the same event loop.
        auto future = std::async(std::launch::async, [check, context] { return check.run(context); });
        // qWaitFor processes events while polling the future, and that is what lets m_server
        // accept and answer. If the 60 seconds pass, get() still blocks until the check has
        // returned.
        [[maybe_unused]] const bool done =
            QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
        return future.get();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<BannerOutcome>();
        // A failure in initTestCase() stops the run, so a machine without TLS support reports this
        // one line and not a series of failed downloads.
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(m_dir.isValid());
        const TestCertificates made = TestCertificates::make(m_dir.path());
        QVERIFY2(made.isValid(), qPrintable(made.error));
        m_ca = made.caFile;
        m_server.certificate = made.certificate;
        m_server.key = made.key;
        QVERIFY(m_server.listen(QHostAddress::LocalHost));

        // The size is used again later: the tests expect 300 x 60, and the row with a side limit
        // of 200 relies on the width being above it.
        QImage picture(300, 60, QImage::Format_RGB32);
        picture.fill(QColor(20, 120, 200));
        QBuffer buffer(&m_jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG"));
    }

    // A null QByteArray in a cell means that the file or route does not exist, as opposed to being
    // empty. The last two columns are the requests expected for the feed and for pictures of any
    // path.
    void dailyCheck_data()
    {
        QTest::addColumn<QByteArray>("served");       // the feed on the server; null: the server is down
        QTest::addColumn<QByteArray>("previousFeed"); // KoviraBanners_GR.tmp before; null: none
        QTest::addColumn<QByteArray>("checksBefore"); // Checks.ini before; null: none
        QTest::addColumn<BannerOutcome>("outcome");
        QTest::addColumn<QByteArray>("checksAfter");  // null: no file
        QTest::addColumn<int>("feedRequests");
        QTest::addColumn<int>("pictureRequests");

        const QByteArray current = feed("31/12/2026");
        // The usual starting state: last checked the day before, with another link and date, so a
        // rewrite of the section shows in the bytes.
        const QByteArray yesterday = checks("15/12/2026", "https://old.example", "20/12/2026");
        const QByteArray done = checks("16/12/2026", kLink, "31/12/2026");
        QTest::newRow("first run without Checks.ini: shown") << current << QByteArray() << QByteArray() << BannerOutcome::Shown
                                                             << done << 1 << 1;
        // The comment line and the [Other] section stand before [DailyChecks] and must survive the
        // rewrite unchanged. The old picture's path has no route and must not be requested.
        QTest::newRow("feed changed: shown, other sections kept")
            << current << feed("20/12/2026", "/img/old.jpg", "https://old.example") << "; kept\r\n[Other]\r\nKeep=1\r\n\r\n" + yesterday
            << BannerOutcome::Shown << "; kept\r\n[Other]\r\nKeep=1\r\n\r\n" + done << 1 << 1;
        // The stored feed is the served one in lower case. Checks.ini keeps 15/12/2026, so an
        // unchanged feed does not mark the day as checked and the next start asks again.
        QTest::newRow("feed unchanged but for letter case: nothing written")
            << current << current.toLower() << yesterday << BannerOutcome::Unchanged << yesterday << 1 << 0;
        // Blank lines are not ignored in the comparison: one extra line end at the close of the
        // stored feed makes the two differ.
        QTest::newRow("a line more is a change") << current << current + "\r\n" << yesterday << BannerOutcome::Shown << done << 1
                                                 << 1;
        QTest::newRow("already checked today") << current << QByteArray() << done << BannerOutcome::AlreadyChecked << done << 0 << 0;
        // The recorded day, 17/12, lies after today, 16/12, as when a clock has been set back. The
        // test is "today or later", not "equal to today".
        QTest::newRow("checked on a later day") << current << QByteArray() << checks("17/12/2026", kLink, "31/12/2026")
                                                << BannerOutcome::AlreadyChecked << checks("17/12/2026", kLink, "31/12/2026")
                                                << 0 << 0;
        // 15/12 is before 16/12, so no picture is requested, yet the new link, date and day are
        // written.
        QTest::newRow("expired: hidden and the day counts as checked")
            << feed("15/12/2026") << QByteArray() << yesterday << BannerOutcome::Expired
            << checks("16/12/2026", kLink, "15/12/2026") << 1 << 0;
        // The boundary: a date equal to today has not expired.
        QTest::newRow("its last day is still shown") << feed("16/12/2026") << QByteArray() << QByteArray() << BannerOutcome::Shown
                                                     << checks("16/12/2026", kLink, "16/12/2026") << 1 << 1;
        // The feed's 1/1/2027 is accepted and written back padded, as 01/01/2027.
        QTest::newRow("date without leading zeros") << feed("1/1/2027") << QByteArray() << QByteArray() << BannerOutcome::Shown
                                                    << checks("16/12/2026", kLink, "01/01/2027") << 1 << 1;
        // Checks.ini stays at yesterday's state, so the day is not used up and a later start can
        // try again.
        QTest::newRow("corrupt picture: hidden, nothing written")
            << feed("31/12/2026", "/img/corrupt.jpg") << QByteArray() << yesterday << BannerOutcome::ImageFailed << yesterday << 1 << 1;
        QTest::newRow("picture cut half-way") << feed("31/12/2026", "/img/truncated.jpg") << QByteArray() << QByteArray()
                                              << BannerOutcome::ImageFailed << QByteArray() << 1 << 1;
        QTest::newRow("a page instead of a picture") << feed("31/12/2026", "/img/text.jpg") << QByteArray() << QByteArray()
                                                     << BannerOutcome::ImageFailed << QByteArray() << 1 << 1;
        // The path has no route. The 404 still counts as one picture request.
        QTest::newRow("picture missing on the server") << feed("31/12/2026", "/img/none.jpg") << QByteArray() << QByteArray()
                                                       << BannerOutcome::ImageFailed << QByteArray() << 1 << 1;
        // The refusal has to come before any request: the picture count stays 0 and the outcome is
        // a failed picture, not a failed feed.
        QTest::newRow("picture over plain http is not fetched")
            << feed("31/12/2026", "http://127.0.0.1:1/img/good.jpg") << QByteArray() << QByteArray() << BannerOutcome::ImageFailed
            << QByteArray() << 1 << 0;
        // The form is right but day 32 and month 13 do not exist. The stored state stays as it
        // was.
        QTest::newRow("unreadable date") << feed("32/13/2026") << QByteArray() << yesterday << BannerOutcome::BadFeed << yesterday
                                         << 1 << 0;
        QTest::newRow("no feed on the server") << QByteArray() << current << yesterday << BannerOutcome::FeedFailed << yesterday << 1
                                               << 0;
    }
    void dailyCheck()
    {
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, previousFeed);
        QFETCH(QByteArray, checksBefore);
        QFETCH(BannerOutcome, outcome);
        QFETCH(QByteArray, checksAfter);
        QFETCH(int, feedRequests);
        QFETCH(int, pictureRequests);
        QTemporaryDir temp;
        const QString folder = temp.filePath("Temp"); // created by the check
        serve(served);
        // With neither file in the row the folder is left out, so the check has to create it
        // itself.
        if (!previousFeed.isNull() || !checksBefore.isNull())
            QVERIFY(QDir().mkpath(folder));
        // Filled in with the same address as the served feed; otherwise the two would differ in
        // the address alone and never count as unchanged.
        if (!previousFeed.isNull())
            writeAll(folder + "/KoviraBanners_GR.tmp", withBase(previousFeed));
        if (!checksBefore.isNull())
            writeAll(folder + "/Checks.ini", checksBefore);

        const BannerResult r = run(BannerCheck(folder, settings()), greek());
        QCOMPARE(r.outcome, outcome);
        // Compared apart from the content, since readAll() gives the same result for a missing
        // file and an empty one.
        QCOMPARE(QFile::exists(folder + "/Checks.ini"), !checksAfter.isNull());
        QCOMPARE(readAll(folder + "/Checks.ini"), checksAfter);
        QCOMPARE(m_server.hits.value("/files/KoviraBanners_GR.txt"), feedRequests);
        // Adds up the requests below /img/ whatever their name, so an unexpected picture is
        // noticed as well as a missing one.
        int pictures = 0;
        for (auto it = m_server.hits.cbegin(); it != m_server.hits.cend(); ++it)
            if (it.key().startsWith("/img/"))
                pictures += it.value();
        QCOMPARE(pictures, pictureRequests);
        QCOMPARE(m_server.hits.value("/img/retail.jpg"), 0); // only the session's edition

        const bool shown = outcome == BannerOutcome::Shown;
        QCOMPARE(r.show(), shown);
        // The folder starts without Banner.jpg, so the file may exist only if this run stored it.
        QCOMPARE(QFile::exists(folder + "/Banner.jpg"), shown);
        if (shown) {
            // The picture is kept as received, byte for byte, not encoded again.
            QCOMPARE(readAll(folder + "/Banner.jpg"), m_jpeg);
            QCOMPARE(r.image.size(), QSize(300, 60));
            QCOMPARE(r.link, QString::fromLatin1(kLink));
        }
        // The feed kept for the next comparison: only one that was fully handled.
        const bool fetched = feedRequests > 0 && outcome != BannerOutcome::FeedFailed;
        // After a failed picture or a bad date the .tmp file must be missing or empty. Were it
        // kept, the next start would find the feed unchanged and never try the picture again.
        const bool kept = outcome == BannerOutcome::Shown || outcome == BannerOutcome::Expired || outcome == BannerOutcome::Unchanged;
        if (fetched)
            QCOMPARE(readAll(folder + "/KoviraBanners_GR.tmp"), kept ? withBase(served) : QByteArray());
        // Once a feed has been requested, the previous one is found under .tmpold, even if the
        // request failed, as in the row without a feed on the server.
        if (feedRequests > 0 && !previousFeed.isNull())
            QCOMPARE(readAll(folder + "/KoviraBanners_GR.tmpold"), withBase(previousFeed));
        if (outcome == BannerOutcome::BadFeed)
            QVERIFY(r.error.contains(QStringLiteral("32/13/2026")));
    }

    void noServerChangesNothingAndTheNextStartTriesAgain()
    {
        QTemporaryDir temp;
        BannerSettings s = settings();
        // Listens just long enough to be given a free port, then closes, so the address is well
        // formed but nothing answers there.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        s.server = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        const BannerResult r = run(BannerCheck(temp.path(), s), greek());
        QCOMPARE(r.outcome, BannerOutcome::FeedFailed);
        QVERIFY(!r.error.isEmpty());
        // Not a single file may be left behind. In particular there is no Checks.ini, which is why
        // the second run on the same day goes ahead and shows the banner.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList());
        serve(feed("31/12/2026"));
        QCOMPARE(run(BannerCheck(temp.path(), settings()), greek()).outcome, BannerOutcome::Shown);
    }

    void aFailedPictureIsFetchedAgainAtTheNextStart()
    {
        QTemporaryDir temp;
        serve(feed("31/12/2026", "/img/corrupt.jpg"));
        QCOMPARE(run(BannerCheck(temp.path(), settings()), greek()).outcome, BannerOutcome::ImageFailed);
        // Same feed, the picture now sound: not taken as unchanged.
        m_server.routes.insert("/img/corrupt.jpg", {200, m_jpeg});
        QCOMPARE(run(BannerCheck(temp.path(), settings()), greek()).outcome, BannerOutcome::Shown);
        // The day is recorded by the second run, the first one having failed at the picture.
        QCOMPARE(readAll(temp.filePath("Checks.ini")), checks("16/12/2026", kLink, "31/12/2026"));
    }

    void aSecondStartOnTheSameDayDoesNothing()
    {
        QTemporaryDir temp;
        serve(feed("31/12/2026"));
        QCOMPARE(run(BannerCheck(temp.path(), settings()), greek()).outcome, BannerOutcome::Shown);
        QCOMPARE(run(BannerCheck(temp.path(), settings()), greek()).outcome, BannerOutcome::AlreadyChecked);
        // Still one request after two runs: the second stopped at the recorded day without asking
        // the server.
        QCOMPARE(m_server.hits.value("/files/KoviraBanners_GR.txt"), 1);
        BannerContext tomorrow = greek();
        // On 17/12 the recorded 16/12 no longer counts, so the feed is requested a second time.
        // Its text equals the stored one and the outcome is Unchanged.
        tomorrow.today = kToday.addDays(1);
        QCOMPARE(run(BannerCheck(temp.path(), settings()), tomorrow).outcome, BannerOutcome::Unchanged);
        QCOMPARE(m_server.hits.value("/files/KoviraBanners_GR.txt"), 2);
    }

    // The first row passes with all limits wide; each of the others changes a single value, so the
    // outcome can be put down to that value.
    void limitsAndTrust_data()
    {
        QTest::addColumn<qint64>("maxFeed");
        QTest::addColumn<qint64>("maxPicture");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<BannerOutcome>("outcome");
        QTest::newRow("within the limits") << qint64(64 * 1024) << qint64(1 << 20) << 2000 << true << BannerOutcome::Shown;
        // The feed passes 40 bytes within its first section, so it is refused as a failed feed
        // before its content matters.
        QTest::newRow("feed too long") << qint64(40) << qint64(1 << 20) << 2000 << true << BannerOutcome::FeedFailed;
        QTest::newRow("picture file too large") << qint64(64 * 1024) << qint64(100) << 2000 << true << BannerOutcome::ImageFailed;
        // The picture is 300 wide and 60 high. With a limit of 200 the width alone is enough to
        // reject it.
        QTest::newRow("picture too wide") << qint64(64 * 1024) << qint64(1 << 20) << 200 << true << BannerOutcome::ImageFailed;
        QTest::newRow("server not trusted by the system authorities")
            << qint64(64 * 1024) << qint64(1 << 20) << 2000 << false << BannerOutcome::FeedFailed;
    }
    void limitsAndTrust()
    {
        QFETCH(qint64, maxFeed);
        QFETCH(qint64, maxPicture);
        QFETCH(int, maxSide);
        QFETCH(bool, trusted);
        QFETCH(BannerOutcome, outcome);
        QTemporaryDir temp;
        serve(feed("31/12/2026"));
        BannerSettings s = settings();
        s.maxFeedBytes = maxFeed;
        s.maxImageBytes = maxPicture;
        s.maxImageSide = maxSide;
        // Without the test authority's file the server's certificate cannot be verified, and the
        // connection fails before a feed arrives.
        if (!trusted)
            s.caFile.clear();
        QCOMPARE(run(BannerCheck(temp.path(), s), greek()).outcome, outcome);
        QCOMPARE(QFile::exists(temp.filePath("Banner.jpg")), outcome == BannerOutcome::Shown);
    }

    // Each row breaks one condition and leaves the others met.
    void runsOnlyOnlineInGreeceOverHttps_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("server"); // "" : the test server
        QTest::newRow("no internet") << false << "1" << "";
        QTest::newRow("other region") << true << "2" << "";
        QTest::newRow("plain http server") << true << "1" << "http://127.0.0.1:1";
        QTest::newRow("no server set") << true << "1" << " ";
    }
    void runsOnlyOnlineInGreeceOverHttps()
    {
        QFETCH(bool, internet);
        QFETCH(QString, region);
        QFETCH(QString, server);
        QTemporaryDir temp;
        const QString folder = temp.filePath("Temp");
        serve(feed("31/12/2026"));
        BannerSettings s = settings();
        // A cell holding a blank passes this test and is then trimmed to nothing, leaving the
        // setting empty. An empty cell keeps the test server's address.
        if (!server.isEmpty())
            s.server = server.trimmed();
        BannerContext c = greek();
        c.internet = internet;
        c.region = region;
        QCOMPARE(run(BannerCheck(folder, s), c).outcome, BannerOutcome::NotRun);
        // Not running means no trace at all: no request reaches the server and the folder is not
        // created.
        QVERIFY(m_server.hits.isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // An invalid QDate() is the expected answer for text that is no date; two invalid dates
    // compare equal.
    void readsDatesDayMonthYear_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("padded") << "05/03/2026" << QDate(2026, 3, 5);
        QTest::newRow("not padded, blanks") << " 5/3/2026 " << QDate(2026, 3, 5);
        // 2028 is a leap year and 2027 is not, so the same day and month are valid here and
        // refused in the next row.
        QTest::newRow("leap day") << "29/02/2028" << QDate(2028, 2, 29);
        QTest::newRow("no such day") << "29/02/2027" << QDate();
        // Read as day 12 of month 31, which does not exist. The parts are not swapped to make it
        // fit.
        QTest::newRow("month first is no date") << "12/31/2026" << QDate();
        QTest::newRow("other separator") << "05-03-2026" << QDate();
        QTest::newRow("two-digit year") << "05/03/26" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void readsDatesDayMonthYear()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(BannerCheck::readDate(text), date);
    }

    // The widget over a main window with its navigation bar and bottom bar.
    void bannerIsPlacedBesideTheNavigationBarOnTheBottomBar()
    {
        QTemporaryDir temp;
        serve(feed("31/12/2026"));
        QMainWindow window;
        window.setCentralWidget(new QMdiArea(&window));
        auto *nav = new QDockWidget(&window);
        nav->setObjectName("nbMain");
        nav->setWidget(new QWidget(nav));
        window.addDockWidget(Qt::LeftDockWidgetArea, nav);
        // A known width for the bar on the left and a fixed height of 23 for the bar below give
        // the position checks something definite to measure.
        window.resizeDocks({nav}, {142}, Qt::Horizontal);
        window.statusBar()->setFixedHeight(23);
        window.resize(1000, 700);
        // The widget takes from the session what greek() gives the check directly: connection,
        // region and edition.
        Session session;
        session.InternetConnection = true;
        session.Region = "1";
        session.Program_ID = 2;
        BannerImage banner(&window, &session);
        banner.setSettings(settings());
        banner.setTempFolder(temp.path());
        window.show();
        // Positions are compared further down, so the window has to be laid out on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<BannerOutcome> outcomes;
        // Connected before the run is started, so its outcome cannot be missed. The list also
        // shows whether the signal came more than once.
        connect(&banner, &BannerImage::checked, this, [&outcomes](BannerOutcome o) { outcomes << o; });
        QVERIFY(banner.DownloadImageBanner());
        QVERIFY(!banner.DownloadImageBanner()); // a run going on is not started twice
        QVERIFY(QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 60000));
        QCOMPARE(outcomes, QList<BannerOutcome>{BannerOutcome::Shown});
        QVERIFY(banner.isVisible());
        QCOMPARE(banner.size(), QSize(300, 60));
        // The left edge follows the navigation bar and the style's dock separator, whose width
        // differs between styles and is therefore asked for.
        QCOMPARE(banner.x(), nav->x() + nav->width() + window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window));
        QCOMPARE(banner.y() + banner.height(), window.statusBar()->y());
        QCOMPARE(session.BannerLink, QString::fromLatin1(kLink));
        window.resize(900, 600);
        // 600 - 23 = 577. The layout follows the resize through later events, so both comparisons
        // are retried until they hold.
        QTRY_COMPARE(window.statusBar()->y(), 600 - 23);
        QTRY_COMPARE(banner.y() + banner.height(), window.statusBar()->y());

        // The next day's feed brings a corrupt picture: the banner shown goes away.
        serve(feed("30/12/2026", "/img/corrupt.jpg"));
        // Overwrites the day that the first run recorded, since a day already checked would end
        // the run without a download.
        writeAll(temp.filePath("Checks.ini"), checks("15/12/2026", kLink, "31/12/2026"));
        // Without this the wait below would be met at once by the outcome of the first run.
        outcomes.clear();
        banner.DownloadImageBanner();
        QVERIFY(QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 60000));
        QCOMPARE(outcomes, QList<BannerOutcome>{BannerOutcome::ImageFailed});
        QVERIFY(!banner.isVisible());
    }

    // showCached() works from the two stored files alone; the session here has no connection set.
    // m_jpeg can be used in the rows because initTestCase() runs before the data functions.
    void cachedBannerAtStart_data()
    {
        QTest::addColumn<QByteArray>("picture"); // Banner.jpg; null: none
        QTest::addColumn<QByteArray>("checksFile");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("link");
        QTest::newRow("valid until today") << m_jpeg << checks("10/12/2026", kLink, "16/12/2026") << true << QString(kLink);
        // Hidden from the day after its last one, but the link is still read and passed on.
        QTest::newRow("passed yesterday") << m_jpeg << checks("10/12/2026", kLink, "15/12/2026") << false << QString(kLink);
        // Without Banner.jpg the link stays empty too, although Checks.ini has one; a file that
        // exists but cannot be decoded still lets the link through, as the next row shows.
        QTest::newRow("no picture downloaded") << QByteArray() << checks("10/12/2026", kLink, "31/12/2026") << false << QString();
        QTest::newRow("corrupt cached picture") << QByteArray("garbage") << checks("10/12/2026", kLink, "31/12/2026") << false
                                                << QString(kLink);
        QTest::newRow("no Checks.ini") << m_jpeg << QByteArray() << false << QString();
    }
    void cachedBannerAtStart()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QByteArray, checksFile);
        QFETCH(bool, visible);
        QFETCH(QString, link);
        QTemporaryDir temp;
        if (!picture.isNull())
            writeAll(temp.filePath("Banner.jpg"), picture);
        if (!checksFile.isNull())
            writeAll(temp.filePath("Checks.ini"), checksFile);
        QMainWindow window;
        Session session;
        BannerImage banner(&window, &session);
        banner.setTempFolder(temp.path());
        window.show();
        banner.showCached(kToday);
        QCOMPARE(banner.isVisible(), visible);
        QCOMPARE(banner.link(), link);
        // The link has to arrive in both places, the widget and the session.
        QCOMPARE(session.BannerLink, link);
    }

    void clickOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << kLink << true;
        QTest::newRow("http") << QByteArray("http://shop.example/") << true;
        QTest::newRow("local file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("script") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QByteArray("ftp://shop.example/x") << false;
        // The scheme is allowed, but the path ends in a program file, so the scheme alone does not
        // decide.
        QTest::newRow("program download") << QByteArray("https://shop.example/setup.exe") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void clickOpensOnlyWebLinks()
    {
        QFETCH(QByteArray, link);
        QFETCH(bool, opens);
        QTemporaryDir temp;
        writeAll(temp.filePath("Banner.jpg"), m_jpeg);
        // The row's link goes in through Checks.ini, the way a downloaded one would be found at
        // start.
        writeAll(temp.filePath("Checks.ini"), checks("16/12/2026", link, "31/12/2026"));
        QMainWindow window;
        Session session;
        BannerImage banner(&window, &session);
        banner.setTempFolder(temp.path());
        window.show();
        banner.showCached(kToday);
        // The banner shows even with a link that will not open. Were it hidden, the click would
        // prove nothing.
        QVERIFY(banner.isVisible());
        QList<QUrl> opened;
        // Takes the address in place of a browser, so the test can see what would have been
        // opened.
        web::UrlOpener::setSink([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(10, 10));
        // Reset before the comparison, because a failing QCOMPARE leaves the function and the sink
        // refers to the local list.
        web::UrlOpener::setSink(nullptr);
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(QString::fromLatin1(link))} : QList<QUrl>{});
    }

    void unreadableFeedDateIsReported()
    {
        QTemporaryDir temp;
        // Dots in place of slashes, which readDate() does not accept.
        serve(feed("31.12.2026"));
        QMainWindow window;
        Session session;
        session.InternetConnection = true;
        session.Region = "1";
        session.Program_ID = 2;
        BannerImage banner(&window, &session);
        banner.setSettings(settings());
        banner.setTempFolder(temp.path());
        QStringList errors;
        banner.setErrorSink([&errors](const QString &text) { errors << text; });
        bool finished = false;
        connect(&banner, &BannerImage::checked, this, [&finished] { finished = true; });
        banner.DownloadImageBanner();
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 60000));
        // One message for the run, quoting the date as the feed had it so the mistake can be found
        // there.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(QStringLiteral("31.12.2026")));
        QVERIFY(!banner.isVisible());
        // The bad feed does not use up the day, so the next start reads it again.
        QVERIFY(!QFile::exists(temp.filePath("Checks.ini")));
    }
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
