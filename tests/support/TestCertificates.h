/*
 * Runs three openssl commands in the given folder to make a throwaway authority, then a server key
 * and request, then a server certificate signed by that authority. The certificate and key are
 * loaded into memory for the server, while the authority stays on disk and is passed on as a path.
 * A failed step sets an error text and returns early, so callers check isValid() before using the
 * rest.
 */
#pragma once

// A certificate authority and a server certificate for 127.0.0.1, made with openssl in a
// folder of the test, for HTTPS servers that tests start. The clients trust `caFile`.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace kovira::test {

struct TestCertificates {
    QString caFile;
    QSslCertificate certificate;
    QSslKey key;
    QString error;

    // The null checks catch a file that opened but did not parse: error stays empty then.
    bool isValid() const { return error.isEmpty() && !certificate.isNull() && !key.isNull(); }

    static TestCertificates make(const QString &folder)
    {
        TestCertificates made;
        auto openssl = [&folder](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(folder);
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        QFile ext(folder + QStringLiteral("/server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) {
            made.error = QStringLiteral("cannot write the certificate extensions");
            return made;
        }
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closing flushes the buffered text to disk before the openssl process reads it.
        ext.close();
        // The order matters: the last command signs server.csr with ca.pem and ca.key, and &&
        // stops at the first failure. Plain file names resolve in the folder set as working
        // directory, and -nodes leaves the keys unencrypted, so no passphrase is asked for.
        const bool ok =
            openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                     "/CN=Kovira Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
            && openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"})
            && openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem",
                        "-days", "2", "-extfile", "server.ext"});
        QFile cert(folder + QStringLiteral("/server.pem")), key(folder + QStringLiteral("/server.key"));
        if (!ok || !cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            made.error = QStringLiteral("openssl could not make the test certificates");
            return made;
        }
        made.caFile = folder + QStringLiteral("/ca.pem");
        made.certificate = QSslCertificate(&cert, QSsl::Pem);
        // The algorithm given here has to match the rsa:2048 of the request above.
        made.key = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
        return made;
    }
};

} // namespace kovira::test
