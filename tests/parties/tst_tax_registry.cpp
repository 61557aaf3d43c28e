// The registry client against a real HTTPS server on 127.0.0.1 with a certificate of the
// test's own authority: the posted envelope, each reply shape, and failures.
#include "tests/support/TestCertificates.h"
#include "parties/model/CustomerCard.h"
#include "parties/model/TaxRegistry.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include "tests/support/Fixtures.h"

using namespace kovira::parties;
using kovira::test::TestCertificates;

namespace {

// A file that cannot be opened gives an empty array and no error, so a caller that compares
// against a fixture has to check first that it is not empty.
QByteArray fixture(const QString &name)
{
    QFile f(kovira::test::fixture(QStringLiteral("parties/")) + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One request per connection: reads headers and body, answers `status` with `reply`.
class RegistryServer : public QTcpServer {
public:
    // Certificate and key are copied into each socket as it arrives, so they must be set before
    // the first connection.
    QSslCertificate certificate;
    QSslKey key;
    // The test sets reply and status before each lookup; they are read only when a complete
    // request has arrived. They keep their values between tests, so a test that leaves one out
    // answers with the value of the test before.
    QByteArray reply;
    int status = 200;
    QByteArray lastBody;
    QByteArray lastHeaders;

protected:
    // Qt calls this for each accepted connection. The socket belongs to the thread that runs the
    // server, so nothing is read or answered unless that thread processes events.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // The buffer lives on the heap because the request may come in several pieces, and the
        // handlers run long after this method has returned. The disconnected handler frees it
        // together with the socket.
        auto *buffer = new QByteArray;
        // Runs again for each piece that arrives and starts over from the whole buffer, returning
        // early until the request is complete.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray headers = buffer->left(end);
            // Stays 0 when no length header is found, and the request then counts as complete as
            // soon as its headers are.
            qsizetype length = 0;
            for (const QByteArray &line : headers.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 bytes are the blank line after the headers. With headers of 200 bytes and a
            // body of 500, nothing is answered before 704 bytes have arrived.
            if (buffer->size() - end - 4 < length)
                return;
            lastHeaders = headers;
            lastBody = buffer->mid(end + 4, length);
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                          + QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
            // Closes only after the pending bytes have been written, so the reply is not cut
            // short.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        // Comes last because the handshake needs the certificate and key, and the handlers have to
        // be in place before decrypted data arrives.
        socket->startServerEncryption();
    }
};

} // namespace

// One server serves all the tests of this class. A test sets the reply, runs lookup() and then
// looks at the returned lines, the error text or the request the server recorded.
class TestTaxRegistry : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    RegistryServer m_server;
    QString m_ca;

    // Reads the server's port at the time of the call, so it is of use only after initTestCase has
    // started listening. User name and password contain characters that XML must escape, which
    // brings the escaping into the comparison with the golden envelope.
    TaxRegistrySettings settings() const
    {
        TaxRegistrySettings s;
        s.endpoint = QStringLiteral("https://127.0.0.1:%1/RgWsPublic/RgWsPublicPort").arg(m_server.serverPort());
        s.caFile = m_ca;
        s.timeoutSeconds = 20;
        s.username = QStringLiteral("K&<USER>");
        s.password = QStringLiteral("p&ss<wo\"rd>");
        return s;
    }

    // The lookup runs on a thread of its own while this thread serves it.
    static QStringList lookup(const TaxRegistrySettings &s, const QString &afm, QString *error)
    {
        // The async policy is needed: a deferred task would run inside get() on this thread, where
        // nobody would be left to serve the request. Settings and number are copied, while error
        // points into the caller, which is sound because get() waits for the task before this
        // method returns.
        auto future = std::async(std::launch::async, [s, afm, error] {
            try {
                CurlTaxRegistryClient client(s);
                return LookupAfmAtGsis(client, afm);
            } catch (const TaxRegistryError &e) {
                *error = e.message();
                return QStringList();
            }
        });
        // Waiting with qWaitFor keeps this thread's event loop turning, and that is what lets the
        // server accept and answer. A plain get() here would block the server until the client
        // gave up. The 60 seconds leave room for the client's own timeout of 20.
        [[maybe_unused]] const bool done =
            QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
        return future.get();
    }

private Q_SLOTS:
    // Runs once before the tests. The certificate and key are handed over before listen(), and the
    // port is left to the system, so parallel runs do not collide.
    void initTestCase()
    {
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(m_dir.isValid());
        const TestCertificates made = TestCertificates::make(m_dir.path());
        QVERIFY2(made.isValid(), qPrintable(made.error));
        m_ca = made.caFile;
        m_server.certificate = made.certificate;
        m_server.key = made.key;
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    void postsTheEnvelopeOfTheGoldenFile()
    {
        m_server.reply = fixture(QStringLiteral("afm_reply_full.xml"));
        m_server.status = 200;
        QString error;
        lookup(settings(), QStringLiteral("094014201"), &error);
        // Checked first, so that a failed call shows its own message and not a puzzling difference
        // in the body.
        QCOMPARE(error, QString());
        const QByteArray golden = fixture(QStringLiteral("afm_request.xml"));
        // Guards against a golden file that cannot be read, which would otherwise turn up as a
        // difference from an empty body.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(m_server.lastBody, golden);
        QVERIFY(m_server.lastHeaders.startsWith("POST /RgWsPublic/RgWsPublicPort "));
        QVERIFY(m_server.lastHeaders.contains("SOAPAction: \"\""));
        QVERIFY(m_server.lastHeaders.contains("Content-Type: text/xml; charset=utf-8"));
    }

    // The basic and error lines make 16 + 2 = 18, and two activities bring the full reply to 22,
    // four lines more. A filled error record is still a normal reply of 18 lines: it raises
    // nothing, and its text is read from the list.
    void eachReplyGivesItsLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("firstActivityCode");
        QTest::newRow("full reply with two activities") << "afm_reply_full.xml" << 22 << "ΕΜΠΟΡΙΚΗ ΔΟΚΙΜΗ Α.Ε." << "" << "46431000";
        QTest::newRow("reply without activities: 16 basic and 2 error lines") << "afm_reply_no_activities.xml" << 18
                                                                               << "ΕΜΠΟΡΙΚΗ ΔΟΚΙΜΗ Α.Ε." << "" << "";
        QTest::newRow("error record filled: code, line break, trimmed text")
            << "afm_reply_error.xml" << 18 << ""
            << "RG_WS_PUBLIC_AFM_CALLED_BY_NOT_FOUND\nΟ Α.Φ.Μ. για τον οποίο ζητούνται πληροφορίες δεν υπάρχει." << "";
    }
    void eachReplyGivesItsLines()
    {
        QFETCH(QString, file);
        QFETCH(int, lines);
        QFETCH(QString, name);
        QFETCH(QString, errorText);
        QFETCH(QString, firstActivityCode);
        m_server.reply = fixture(file);
        m_server.status = 200;
        QString error;
        const QStringList reply = lookup(settings(), QStringLiteral("094014201"), &error);
        QCOMPARE(error, QString());
        QCOMPARE(reply.size(), lines);
        QCOMPARE(reply.at(AfmReply::Onomasia), name);
        QCOMPARE(CustomerCard::registryErrorText(reply), errorText);
        // value() gives an empty string past the end of the list, where at() would assert, so the
        // row without activities can expect an empty code.
        QCOMPARE(reply.value(AfmReply::FirstActivity + 1), firstActivityCode);
        if (errorText.isEmpty()) {
            QCOMPARE(reply.at(AfmReply::StopDate), QString()); // nil stays an empty line
            QCOMPARE(reply.at(AfmReply::CommerTitle), QStringLiteral("ΔΟΚΙΜΗ & ΣΙΑ"));
            QCOMPARE(reply.at(AfmReply::PostalZipCode), QStringLiteral("10434"));
        }
    }

    // Each row has a single cause of failure. The HTTP row sends the good reply with status 500,
    // and the untrusted row sends it with status 200, so neither can fail because of its content.
    void failuresRaiseAnErrorAndNoList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("trustTheTestAuthority");
        QTest::newRow("malformed reply") << "afm_reply_malformed.xml" << 200 << true;
        QTest::newRow("HTTP failure") << "afm_reply_full.xml" << 500 << true;
        QTest::newRow("server not trusted by the system authorities") << "afm_reply_full.xml" << 200 << false;
    }
    void failuresRaiseAnErrorAndNoList()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(bool, trustTheTestAuthority);
        m_server.reply = fixture(file);
        m_server.status = status;
        // A copy is changed here, so the missing authority does not carry over into the next row.
        TaxRegistrySettings s = settings();
        if (!trustTheTestAuthority)
            s.caFile.clear();
        QString error;
        const QStringList reply = lookup(s, QStringLiteral("094014201"), &error);
        QVERIFY(!error.isEmpty());
        QVERIFY(reply.isEmpty());
    }

    void noServerRaisesAnError()
    {
        QTcpServer probe;
        // Listening once makes the system hand out a free port. After close() a connection to it
        // is refused, so the test does not have to wait for a timeout.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        TaxRegistrySettings s = settings();
        s.endpoint = QStringLiteral("https://127.0.0.1:%1/RgWsPublic/RgWsPublicPort").arg(port);
        QString error;
        QVERIFY(lookup(s, QStringLiteral("094014201"), &error).isEmpty());
        // Only the start of the message is compared; the rest may vary.
        QVERIFY(error.startsWith(QStringLiteral("Αποτυχία επικοινωνίας με το μητρώο")));
    }
};

// No window system is needed, but the application object is, since the server and qWaitFor depend
// on its event handling.
QTEST_GUILESS_MAIN(TestTaxRegistry)
#include "tst_tax_registry.moc"
