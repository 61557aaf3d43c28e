#pragma once

// The test SMTP server (tests/fixtures/crm/smtp_server.py, aiosmtpd under Debian's python3):
// 127.0.0.1, a free port, the test authority's certificate; each message it accepts is
// read back as JSON (envelope, decoded headers, part tree).

#include "tests/crm/FixtureServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace kovira::test {

// A JSON array of the server's report (a part tree, the envelope's recipients) as strings.
inline QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

class SmtpTestServer : public FixtureServer {
public:
    // mode: plain, starttls, tls, garbage, drop; options as the script takes them.
    bool start(const QString &mode, const QStringList &options = {})
    {
        stop();
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        return launch(QStringList{fixture(QStringLiteral("crm/smtp_server.py")), mode, path(QStringLiteral("server.pem")), path(QStringLiteral("server.key")),
                                  out(), path(QStringLiteral("port"))}
                      + options);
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
    QString out() const { return path(QStringLiteral("out")); }
    QByteArray read(const QString &name) const
    {
        QFile f(out() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace kovira::test
