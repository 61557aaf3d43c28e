// The small HTTP client against a real HTTPS server on 127.0.0.1: methods, headers and
// bodies as sent, the reply's status and headers, the size limit, progress and refusals.
#include "services/model/net/HttpClient.h"
#include "tests/services/support_https.h"

#include <QTest>

using namespace kovira::net;
using kovira::test::HttpsReply;
using kovira::test::HttpsRequest;
using kovira::test::HttpsTestServer;

// Sends real requests through HttpClient to one HTTPS server that is started once and shared by
// the tests. The server's handler picks its reply from the path, so a test chooses its case by
// URL: an echo, a 404 or a large body. The tests then compare two sides, the HttpResult the client
// returns and the request the server recorded. Since the server lives through the whole run, a
// test that reads recorded requests has to clear them first.
class TestCloudHttp : public QObject {
    Q_OBJECT
    HttpsTestServer m_server;

    // Gives the client the server's own CA file, without which the certificate check fails, as the
    // "server not trusted" row shows with default options.
    HttpOptions trusted() const
    {
        HttpOptions o;
        o.caFile = m_server.caFile();
        o.timeoutSeconds = 20;
        return o;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // The 201 of the last branch makes ok() prove that it accepts a success status other than
        // 200. The 100000 bytes of "/big" lie between the two limits used later, 50000 and 200000.
        m_server.handler = [](const HttpsRequest &r) {
            if (r.path() == "/big")
                return HttpsReply{200, QByteArray(100000, 'b'), {}};
            if (r.path() == "/missing")
                return HttpsReply{404, "no", {}};
            return HttpsReply{201, r.method + ":" + r.body, {{"X-Echo", r.header("X-Test")}, {"ETag", "\"v1\""}}};
        };
    }

    void eachMethodSendsItsBodyAndHeaders_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("a=1&b=%CE%91");
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty.
        QTest::newRow("PUT with binary") << QByteArray("PUT") << QByteArray("\x00\x01\xff", 3);
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray("{\"x\":1}");
        QTest::newRow("POST without a body") << QByteArray("POST") << QByteArray();
    }
    void eachMethodSendsItsBodyAndHeaders()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        // Makes constLast() below the request of this row and not one left by an earlier row.
        m_server.clearRequests();
        HttpClient http(trusted());
        const HttpResult r = http.send(method, m_server.baseUrl() + QStringLiteral("/echo?q=1"), body, {{"X-Test", "yes\r\nInjected: 1"}});
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r.status, 201);
        QCOMPARE(r.body, method + ":" + body);
        // The server sent "ETag", so this also holds the lookup to ignoring case.
        QCOMPARE(r.header("etag"), QByteArray("\"v1\""));
        const HttpsRequest seen = m_server.requests().constLast();
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.target, QByteArray("/echo?q=1"));
        QCOMPARE(seen.body, body);
        // A line break in a header value never starts a header of its own.
        QCOMPARE(seen.header("Injected"), QByteArray());
        // Only the two line-break bytes are dropped; the text on both sides is joined and still
        // sent as one value.
        QCOMPARE(seen.header("X-Test"), QByteArray("yesInjected: 1"));
    }

    void failuresAreReportedNotTakenForSuccess_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("transferred");
        QTest::addColumn<bool>("tooLarge");
        // A 404 counts as transferred, because a full reply arrived, yet ok() must be false. The
        // limit of 0 lets the two-byte body through, so 0 does not mean "no bytes allowed".
        QTest::newRow("HTTP 404") << "/missing" << true << qint64(0) << 404 << true << false;
        // 100000 bytes against a limit of 50000 ends the transfer. The 200 in this row is not
        // compared, since status is checked only for transferred replies.
        QTest::newRow("reply above the size limit") << "/big" << true << qint64(50000) << 200 << false << true;
        QTest::newRow("reply within the size limit") << "/big" << true << qint64(200000) << 200 << true << false;
        QTest::newRow("server not trusted") << "/echo" << false << qint64(0) << 0 << false << false;
    }
    void failuresAreReportedNotTakenForSuccess()
    {
        QFETCH(QString, path);
        QFETCH(bool, trust);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(bool, transferred);
        QFETCH(bool, tooLarge);
        HttpOptions o = trust ? trusted() : HttpOptions{};
        o.maxReplyBytes = limit;
        const HttpResult r = HttpClient(o).get(m_server.baseUrl() + path);
        QCOMPARE(r.transferred(), transferred);
        QCOMPARE(r.tooLarge, tooLarge);
        // Works out the expected ok() from the row: 404 gives false although transferred, and a
        // 200 that was cut off gives false too.
        QCOMPARE(r.ok(), transferred && status == 200);
        if (transferred)
            QCOMPARE(r.status, status);
        else
            QVERIFY(!r.errorText().isEmpty());
    }

    void plainHttpAndOtherSchemesAreRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:1/x");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no host") << QStringLiteral("https:///x");
    }
    void plainHttpAndOtherSchemesAreRefused()
    {
        QFETCH(QString, url);
        const HttpResult r = HttpClient(trusted()).get(url);
        QVERIFY(!r.transferred());
        // Status 0 means that no HTTP reply was received.
        QCOMPARE(r.status, 0);
    }

    void progressIsReportedAndMayAbort()
    {
        HttpOptions o = trusted();
        qint64 lastSent = 0, lastTotal = 0;
        // Returning true lets the transfer go on. The sent count keeps the last call's value while
        // the total keeps the largest seen, so a later call with a smaller total cannot lower it.
        o.progress = [&](qint64 sent, qint64 total, qint64, qint64) {
            lastSent = sent;
            lastTotal = qMax(lastTotal, total);
            return true;
        };
        const QByteArray body(300000, 'u');
        QVERIFY(HttpClient(o).post(m_server.baseUrl() + QStringLiteral("/echo"), body).ok());
        QCOMPARE(lastTotal, qint64(body.size()));
        QCOMPARE(lastSent, qint64(body.size()));
        // The new callback takes effect because the next line builds another client from the
        // changed options. Its false stops the transfer, which must show as aborted and not as a
        // success.
        o.progress = [](qint64, qint64, qint64, qint64) { return false; };
        const HttpResult stopped = HttpClient(o).post(m_server.baseUrl() + QStringLiteral("/echo"), body);
        QVERIFY(stopped.aborted);
        QVERIFY(!stopped.ok());
    }
};

QTEST_GUILESS_MAIN(TestCloudHttp)
#include "tst_cloud_http.moc"
