#pragma once

// The test SMTP server (tests/fixtures/crm/smtp_server.py, aiosmtpd under Debian's python3):
// 127.0.0.1, a free port, the test authority's certificate; each message it accepts is
// read back as JSON (envelope, decoded headers, part tree).

#include "tests/support/Fixtures.h"
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace kovira::test {

class SmtpTestServer {
public:
    SmtpTestServer()
    {
        m_certs = TestCertificates::make(m_dir.path());
        if (m_certs.isValid()) {
            write(QStringLiteral("server.pem"), m_certs.certificate.toPem());
            write(QStringLiteral("server.key"), m_certs.key.toPem());
        }
    }
    ~SmtpTestServer() { stop(); }

    QString error() const { return m_certs.error; }
    QString caFile() const { return m_certs.caFile; }
    quint16 port() const { return m_port; }

    // mode: plain, starttls, tls, garbage, drop; options as the script takes them.
    bool start(const QString &mode, const QStringList &options = {})
    {
        stop();
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QFile::remove(path(QStringLiteral("port")));
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{fixture(QStringLiteral("crm/smtp_server.py")), mode, path(QStringLiteral("server.pem")),
                                                                       path(QStringLiteral("server.key")), out(), path(QStringLiteral("port"))}
                                                               + options);
        if (!m_process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 200; ++i) {
            QFile f(path(QStringLiteral("port")));
            if (f.open(QIODevice::ReadOnly)) {
                m_port = quint16(f.readAll().trimmed().toUInt());
                return m_port > 0;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The n-th message accepted (1 first), or an empty object.
    QJsonObject message(int n) const
    {
        QFile f(out() + QStringLiteral("/%1.json").arg(n));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    int messages() const { return int(QDir(out()).entryList({QStringLiteral("*.eml")}).size()); }
    QByteArray raw(int n) const { return read(QStringLiteral("%1.eml").arg(n)); }
    QStringList events() const { return QString::fromUtf8(read(QStringLiteral("events.log"))).split(u'\n', Qt::SkipEmptyParts); }
    QString authLog() const { return QString::fromUtf8(read(QStringLiteral("auth.log"))); }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    QByteArray read(const QString &name) const
    {
        QFile f(out() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &data)
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }

    QTemporaryDir m_dir;
    TestCertificates m_certs;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kovira::test
