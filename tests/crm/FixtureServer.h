#pragma once

// A python3 test server of tests/fixtures on 127.0.0.1: its own folder, the test
// authority's certificate and key written there as server.pem and server.key, and the
// port the script writes to the file "port" once it listens.

#include "tests/support/Fixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace kovira::test {

class FixtureServer {
public:
    FixtureServer()
    {
        m_certs = TestCertificates::make(m_dir.path());
        if (m_certs.isValid()) {
            write(QStringLiteral("server.pem"), m_certs.certificate.toPem());
            write(QStringLiteral("server.key"), m_certs.key.toPem());
        }
    }
    ~FixtureServer() { stop(); }
    FixtureServer(const FixtureServer &) = delete;
    FixtureServer &operator=(const FixtureServer &) = delete;

    QString error() const { return m_certs.error; }
    QString caFile() const { return m_certs.caFile; }
    quint16 port() const { return m_port; }

    void stop() { stopFixtureServer(m_process); }

protected:
    // Starts python3 with the script's arguments and waits up to ten seconds for the port.
    bool launch(const QStringList &args)
    {
        stop();
        const QString portFile = path(QStringLiteral("port"));
        QFile::remove(portFile);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        m_port = m_process.waitForStarted(10000) ? waitForPortFile(m_process, portFile) : 0;
        return m_port > 0;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &data)
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }

private:
    QTemporaryDir m_dir;
    TestCertificates m_certs;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kovira::test
