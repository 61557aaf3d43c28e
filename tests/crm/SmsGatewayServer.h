#pragma once

// The test SMS gateway (tests/fixtures/crm/sms_gateway.py) on Debian's python3: HTTPS on
// 127.0.0.1 and a free port, the test authority's certificate, replies from a table.

#include "tests/crm/FixtureServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kovira::test {

struct SmsReply {
    int status = 200;
    QString body;
    int size = 0;
    bool kill = false;
    QString type;
};

class SmsGatewayServer : public FixtureServer {
public:
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path); }

    bool start(const QList<SmsReply> &replies)
    {
        stop();
        QJsonArray list;
        for (const SmsReply &r : replies)
            list.append(QJsonObject{{"status", r.status}, {"body", r.body}, {"size", r.size}, {"kill", r.kill},
                                    {"type", r.type.isEmpty() ? QStringLiteral("text/plain; charset=utf-8") : r.type}});
        write(QStringLiteral("replies.json"), QJsonDocument(list).toJson());
        QFile::remove(path(QStringLiteral("requests.log")));
        return launch({fixture(QStringLiteral("crm/sms_gateway.py")), path(QStringLiteral("server.pem")), path(QStringLiteral("server.key")),
                       path(QStringLiteral("replies.json")), path(QStringLiteral("port")), path(QStringLiteral("requests.log"))});
    }

    // The request lines the gateway received, in order.
    QStringList requests() const
    {
        QFile f(path(QStringLiteral("requests.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace kovira::test
