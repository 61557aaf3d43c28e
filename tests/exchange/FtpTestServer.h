#pragma once

// The test FTP server (tests/fixtures/exchange/ftp_server.py, pyftpdlib under Debian's
// python3) on 127.0.0.1 with a root folder of its own: "plain", "ftps" (the test authority's
// certificate) or "garbage"; options "hostile" and "cut".
#include "tests/crm/FixtureServer.h"

#include <QDir>
#include <QFileInfo>

namespace kovira::test {

class FtpTestServer : public FixtureServer {
public:
    FtpTestServer() { QDir().mkpath(root()); }
    static QString user() { return QStringLiteral("ftpuser"); }
    static QString password() { return QStringLiteral("S3cret+pass"); }

    QString root() const { return path(QStringLiteral("root")); }
    bool start(const QString &mode, const QStringList &options = {})
    {
        return launch(QStringList{fixture(QStringLiteral("exchange/ftp_server.py")), mode, root(), path(QStringLiteral("server.pem")),
                                  path(QStringLiteral("server.key")), path(QStringLiteral("port"))}
                      + options);
    }
    // A file under the root, its folders made.
    void put(const QString &relative, const QByteArray &bytes) const
    {
        const QString full = root() + u'/' + relative;
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(root() + u'/' + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace kovira::test
