/*
 * Lets a test prepare the answers of an SMS gateway and read back what was asked of it. The
 * constructor puts certificate and key into a temporary folder; start() writes the replies there
 * as JSON, runs the script on these files and keeps the port it gets back. The port is 0 until a
 * start succeeds, so url() is usable only after that. The script and requests() share the log file
 * in the same folder.
 */
#pragma once

// The test SMS gateway (tests/fixtures/crm/sms_gateway.py) on Debian's python3: HTTPS on
// 127.0.0.1 and a free port, the test authority's certificate, replies from a table.

#include "tests/support/Fixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace kovira::test {

struct SmsReply {
    int status = 200;
    QString body;
    int size = 0;
    bool kill = false;
    // Left empty, start() sends text/plain in UTF-8 instead.
    QString type;
};

class SmsGatewayServer {
public:
    SmsGatewayServer()
    {
        m_certs = TestCertificates::make(m_dir.path());
        if (m_certs.isValid()) {
            write(QStringLiteral("server.pem"), m_certs.certificate.toPem());
            write(QStringLiteral("server.key"), m_certs.key.toPem());
        }
    }
    ~SmsGatewayServer() { stop(); }

    // The constructor cannot return a failure; without a valid certificate it writes neither file,
    // and the reason is found here.
    QString error() const { return m_certs.error; }
    QString caFile() const { return m_certs.caFile; }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path); }

    bool start(const QList<SmsReply> &replies)
    {
        // Ending an earlier run first lets one object be started again with other replies.
        stop();
        QJsonArray list;
        for (const SmsReply &r : replies)
            list.append(QJsonObject{{"status", r.status}, {"body", r.body}, {"size", r.size}, {"kill", r.kill},
                                    {"type", r.type.isEmpty() ? QStringLiteral("text/plain; charset=utf-8") : r.type}});
        write(QStringLiteral("replies.json"), QJsonDocument(list).toJson());
        // The folder outlives a restart, so the old log is removed and requests() cannot return
        // lines of the previous run.
        QFile::remove(path(QStringLiteral("requests.log")));
        m_port = startFixtureServer(m_process, QStringLiteral("crm/sms_gateway.py"),
                                    {path(QStringLiteral("server.pem")), path(QStringLiteral("server.key")), path(QStringLiteral("replies.json")),
                                     path(QStringLiteral("port")), path(QStringLiteral("requests.log"))},
                                    path(QStringLiteral("port")));
        return m_port > 0;
    }

    void stop() { stopFixtureServer(m_process); }

    // The request lines the gateway received, in order.
    QStringList requests() const
    {
        QFile f(path(QStringLiteral("requests.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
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
