/*
 * Accepts TLS connections on loopback, splits the byte stream into HTTP requests and writes back
 * what `handler` returns. start() makes the certificates, then runs a Server and its event loop on
 * a new thread. Each connection has a Conn that onData() fills as bytes arrive; a finished request
 * goes through record() and its reply out on the same socket. The test's thread gets copies of the
 * recorded requests, under m_mutex. Set `handler` and `cutAfter` before start(), since the
 * server's thread reads them unlocked.
 */
#pragma once

// An HTTPS server on 127.0.0.1 for tests of the outside-service clients, on a thread of
// its own so that the synchronous client under test may run on the test's thread. Its
// certificate is signed by an authority the test makes with openssl; caFile() names it.
// Each request is answered by `handler` (called on the server's thread) and recorded.

#include "tests/support/TestCertificates.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

namespace kovira::test {

struct HttpsRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool cut = false; // the server dropped the connection before the body was all in

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    // The first match wins. A missing header gives an empty array, which onData() reads as a
    // length of 0.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

struct HttpsReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    static HttpsReply json(const QByteArray &body, int status = 200)
    {
        return HttpsReply{status, body, {{"Content-Type", "application/json; charset=UTF-8"}}};
    }
};

class HttpsTestServer {
public:
    // Answers a complete request.
    std::function<HttpsReply(const HttpsRequest &)> handler;
    // Seen with the headers only: a number of body bytes after which the connection is
    // dropped (a transfer that fails half-way), or -1.
    std::function<qint64(const HttpsRequest &)> cutAfter;

    ~HttpsTestServer() { stop(); }

    bool start(QString *error)
    {
        if (!QSslSocket::supportsSsl()) {
            *error = QStringLiteral("no TLS support");
            return false;
        }
        if (!m_dir.isValid() || !makeCertificates(error))
            return false;
        // start() waits on this until the thread has bound a port or failed, so baseUrl() is right
        // once it returns true. A bound port is never 0, which leaves 0 to mean failure.
        std::promise<quint16> ready;
        auto port = ready.get_future();
        m_thread.reset(QThread::create([this, &ready] {
            // Created inside the thread so that the server and its sockets belong to it and the
            // loop below delivers their signals. listen() without a port number takes a free one.
            Server server(this);
            if (!server.listen(QHostAddress::LocalHost)) {
                ready.set_value(0);
                return;
            }
            ready.set_value(server.serverPort());
            QEventLoop loop; // ends with QThread::quit()
            loop.exec();
        }));
        m_thread->start();
        m_port = port.get();
        if (m_port == 0)
            *error = QStringLiteral("cannot listen on 127.0.0.1");
        return m_port != 0;
    }
    void stop()
    {
        // wait() returns only when Server and its sockets are gone, so the destructor can then let
        // go of the members they use. A second call does nothing.
        if (m_thread) {
            m_thread->quit();
            m_thread->wait();
            m_thread.reset();
        }
    }

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

    QList<HttpsRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

private:
    class Server : public QTcpServer {
    public:
        explicit Server(HttpsTestServer *owner) : m_owner(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override
        {
            // Takes over the descriptor in place of the plain socket QTcpServer would make.
            // Certificate and key have to be set before the handshake starts. The lambda's
            // shared_ptr keeps the Conn alive as long as readyRead stays connected.
            auto *socket = new QSslSocket(this);
            socket->setSocketDescriptor(descriptor);
            socket->setLocalCertificate(m_owner->m_certificate);
            socket->setPrivateKey(m_owner->m_key);
            auto state = std::make_shared<Conn>();
            connect(socket, &QSslSocket::readyRead, socket, [this, socket, state] { m_owner->onData(socket, *state); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            socket->startServerEncryption();
        }

    private:
        HttpsTestServer *m_owner;
    };
    friend class Server;

    // State of one connection, which may carry several requests in turn. Once haveHeaders is set,
    // buffer starts at the body.
    struct Conn {
        QByteArray buffer;
        bool haveHeaders = false;
        HttpsRequest request;
        qint64 length = 0;
        qint64 cutAt = -1;
    };

    void onData(QSslSocket *socket, Conn &c)
    {
        c.buffer.append(socket->readAll());
        // Each pass finishes one request or returns to wait for more bytes. Bytes beyond the
        // request stay in the buffer for the next pass.
        for (;;) {
            if (!c.haveHeaders) {
                const qsizetype end = c.buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> lines = c.buffer.left(end).split('\n');
                c.request = HttpsRequest{};
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                c.request.method = first.value(0);
                c.request.target = first.value(1);
                c.length = 0;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines.at(i).trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0)
                        c.request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                }
                c.length = c.request.header("Content-Length").toLongLong();
                c.buffer.remove(0, end + 4);
                c.haveHeaders = true;
                // Asked here, once per request, because the body may take many readyRead signals.
                c.cutAt = cutAfter ? cutAfter(c.request) : -1;
            }
            // A cut at or past the end of the body is ignored. With a length of 40000 and a cut at
            // 20000, 16000 buffered bytes go on waiting; from 20000 on, exactly 20000 are recorded
            // and the connection drops with no reply.
            if (c.cutAt >= 0 && c.buffer.size() >= c.cutAt && c.cutAt < c.length) {
                c.request.body = c.buffer.left(c.cutAt);
                c.request.cut = true;
                record(c.request);
                socket->abort();
                return;
            }
            if (c.buffer.size() < c.length)
                return;
            c.request.body = c.buffer.left(c.length);
            c.buffer.remove(0, c.length);
            c.haveHeaders = false;
            // Recorded before the reply is written, so a test that has its answer finds the
            // request in requests().
            record(c.request);
            const HttpsReply reply = handler ? handler(c.request) : HttpsReply{404, {}, {}};
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            for (const auto &h : reply.headers)
                out += h.first + ": " + h.second + "\r\n";
            // The connection stays open, so the client needs Content-Length to know where the
            // reply ends.
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
            socket->write(out);
        }
    }

    void record(const HttpsRequest &r)
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(r);
    }

    bool makeCertificates(QString *error)
    {
        // Done before the thread starts; from then on the certificate and key are only read.
        // *error is written on success too.
        const TestCertificates made = TestCertificates::make(m_dir.path());
        *error = made.error;
        m_certificate = made.certificate;
        m_key = made.key;
        return made.isValid();
    }

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<HttpsRequest> m_requests;
};

} // namespace kovira::test
