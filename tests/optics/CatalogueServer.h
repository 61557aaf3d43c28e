/*
 * Runs real server processes and sockets for connection tests. CatalogueCluster keeps its keys,
 * data, socket and log in one temporary directory: start() builds them once and launches the
 * server, after which stop() and resume() can alternate on the same data and port. Its steps
 * return false on failure and leave the reason in error. Clients combine port with options().
 * GarbageServer needs no such calls, as its port is known once the constructor returns.
 */
#pragma once

// A PostgreSQL cluster of the test's own on 127.0.0.1, serving TLS with the test CA's
// certificate only (hostssl, trust), and a port that answers garbage.
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace kovira::test {

// Port 0 makes the system pick an unused port. The listener closes on return, which leaves the
// number for the caller's own server.
inline int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class CatalogueCluster {
public:
    QTemporaryDir dir;
    TestCertificates certs;
    // Stays 0 until start() is about to launch the server; the destructor reads it to tell whether
    // there is anything to stop.
    int port = 0;
    QString error;

    // Looks through Debian's version directories in reverse order of name, so with 15 and 16
    // installed it takes 16. Empty when none has the program.
    static QString binary(const QString &name)
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString &v : versions)
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name)))
                return QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        return {};
    }

    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        // Merged so that the text put in error also holds what the program wrote to standard
        // error.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The server refuses to run as root: a root test runs it as the postgres user.
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), binary(program)} + args);
        else
            p.start(binary(program), args);
        // waitForFinished is false for a program that did not start as well as for one still
        // running after two minutes.
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok)
            error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString data() const { return dir.path() + QStringLiteral("/data"); }

    bool start()
    {
        if (binary(QStringLiteral("initdb")).isEmpty()) {
            error = QStringLiteral("no initdb");
            return false;
        }
        certs = TestCertificates::make(dir.path());
        if (!certs.isValid()) {
            error = certs.error;
            return false;
        }
        // PostgreSQL refuses a private key that other users can read.
        QFile::setPermissions(dir.path() + QStringLiteral("/server.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Comes after the keys are made and before initdb, because the postgres user must read the
        // keys and create the data directory here.
        if (::geteuid() == 0 && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:"), dir.path()}) != 0) {
            error = QStringLiteral("chown failed");
            return false;
        }
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
                                            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")}))
            return false;
        QFile conf(data() + QStringLiteral("/postgresql.conf"));
        // Appended, since the last of two equal settings wins in this file. The socket goes to the
        // temporary directory, and fsync is off because the data is thrown away.
        conf.open(QIODevice::Append);
        conf.write(QStringLiteral("\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '%1'\nssl = on\nssl_cert_file = '%1/server.pem'\n"
                                  "ssl_key_file = '%1/server.key'\nfsync = off\n")
                       .arg(dir.path())
                       .toUtf8());
        conf.close();
        QFile hba(data() + QStringLiteral("/pg_hba.conf"));
        hba.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // These two lines replace initdb's rules. A TCP connection without TLS matches neither and
        // is refused; trust asks for no password, yet the role must exist.
        hba.write("local all all trust\nhostssl all all 127.0.0.1/32 trust\n");
        hba.close();
        port = freePort();
        return resume();
    }
    // The port is passed at each launch and is not in the configuration. With -w the call returns
    // once the server accepts connections.
    bool resume()
    {
        return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-l"), dir.path() + QStringLiteral("/log"), QStringLiteral("-w"),
                                              QStringLiteral("-o"), QStringLiteral("-p %1").arg(port), QStringLiteral("start")});
    }
    // Fast mode ends open sessions instead of waiting for the clients to leave.
    bool stop() { return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")}); }
    ~CatalogueCluster()
    {
        if (port)
            stop();
    }

    // The verified options a client of the cluster uses.
    QString options(const QString &caFile = {}) const
    {
        // verify-full checks both the signing CA and the host name. Passing another CA file gives
        // a client that must reject this server.
        return QStringLiteral("sslmode=verify-full;sslrootcert=") + (caFile.isEmpty() ? certs.caFile : caFile);
    }
};

// Accepts connections on 127.0.0.1 and answers each with a line of noise.
class GarbageServer : public QThread {
public:
    int port = 0;
    GarbageServer()
    {
        QSemaphore ready;
        m_ready = &ready;
        start();
        // Blocks until run() has set port. The semaphore is local to the constructor, and run()
        // uses it once, for this.
        ready.acquire();
    }
    ~GarbageServer() override
    {
        quit();
        // A QThread must not be destroyed while it still runs, so the event loop is ended and
        // waited for first.
        wait();
    }

protected:
    void run() override
    {
        // Created inside run() so that the server belongs to this thread and its signals are
        // handled by exec() below.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->write("HTTP/1.0 418 nonsense\r\n\r\nnot a database\r\n");
                s->flush();
                s->disconnectFromHost();
            }
        });
        port = server.serverPort();
        m_ready->release();
        exec();
    }

private:
    QSemaphore *m_ready = nullptr;
};

} // namespace kovira::test
