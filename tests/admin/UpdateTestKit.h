#pragma once

// What the update tests share: signing keys made here (Ed25519 and RSA-PSS/SHA-256), zip
// packages written with libzip (files, modes, links, hostile names), and the test update
// server (tests/fixtures/admin/update_server.py) on Debian's python3: HTTPS on 127.0.0.1
// and a free port with the test authority's certificate, serving a folder the test fills.

#include "tests/support/Fixtures.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <zip.h>

namespace kovira::test {

struct KeyPair {
    EVP_PKEY *key = nullptr;
    explicit KeyPair(const QString &kind = QStringLiteral("ed25519"))
    {
        key = kind == QLatin1String("ed25519") ? EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")
                                               : EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    KeyPair(const KeyPair &) = delete;
    KeyPair &operator=(const KeyPair &) = delete;

    QByteArray publicPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, int(n));
        BIO_free(bio);
        return pem;
    }
    QByteArray sign(const QByteArray &data) const
    {
        const bool ed = EVP_PKEY_id(key) == EVP_PKEY_ED25519;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_PKEY_CTX *pctx = nullptr;
        EVP_DigestSignInit(ctx, &pctx, ed ? nullptr : EVP_sha256(), nullptr, key);
        if (!ed) {
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST);
        }
        size_t len = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
        EVP_DigestSign(ctx, nullptr, &len, bytes, size_t(data.size()));
        QByteArray sig(int(len), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len, bytes, size_t(data.size()));
        sig.resize(int(len));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ZipEntry {
    QString name;
    QByteArray bytes; // a link's target when link is set
    unsigned mode = 0644;
    bool link = false;
};

// A zip of the entries, made in a file and read back; the same entries give the same bytes.
inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    QList<QByteArray> keep; // the sources read them at zip_close
    for (const ZipEntry &e : entries) {
        keep << e.bytes;
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index = zip_file_add(z, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(s);
            continue;
        }
        const zip_uint32_t mode = (e.link ? S_IFLNK | 0777 : S_IFREG | e.mode);
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        // A fixed stamp: two zips of the same entries are the same bytes, whatever second
        // each was made in (a test compares them, and signs one for the other).
        zip_file_set_mtime(z, zip_uint64_t(index), time_t(1767225600), 0);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    return readFile(path);
}

class UpdateTestServer {
public:
    UpdateTestServer()
    {
        m_certs = TestCertificates::make(m_dir.path());
        if (m_certs.isValid()) {
            writeFile(path(QStringLiteral("server.pem")), m_certs.certificate.toPem());
            writeFile(path(QStringLiteral("server.key")), m_certs.key.toPem());
        }
        QDir().mkpath(folder());
    }
    ~UpdateTestServer() { stop(); }

    QString error() const { return m_certs.error; }
    QString caFile() const { return m_certs.caFile; }
    QString folder() const { return m_dir.filePath(QStringLiteral("site")); }
    QString url(const QString &p = {}) const { return QStringLiteral("https://127.0.0.1:%1/%2").arg(m_port).arg(p); }
    // A file the server serves.
    bool put(const QString &name, const QByteArray &bytes) const { return writeFile(folder() + u'/' + name, bytes); }
    // The file is cut half-way.
    bool dropHalfway(const QString &name) const { return writeFile(folder() + u'/' + name + QStringLiteral(".drop"), "1"); }

    bool start()
    {
        m_port = startFixtureServer(m_process, QStringLiteral("admin/update_server.py"),
                                    {path(QStringLiteral("server.pem")), path(QStringLiteral("server.key")), folder(),
                                     path(QStringLiteral("port")), path(QStringLiteral("requests.log"))},
                                    path(QStringLiteral("port")));
        return m_port > 0;
    }
    void stop() { stopFixtureServer(m_process); }
    QStringList requests() const { return QString::fromUtf8(readFile(path(QStringLiteral("requests.log")))).split(u'\n', Qt::SkipEmptyParts); }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    TestCertificates m_certs;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kovira::test
