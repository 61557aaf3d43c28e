/*
 * Makes and checks salted PBKDF2 hashes kept as one text of four fields separated by dollar signs.
 * Making a hash draws a new salt; checking one parses the stored text and repeats the derivation
 * with the salt and iterations found there. Every derivation goes through derive(), and both
 * readers of stored text share settingsOf() after checking the number of fields themselves.
 */
#include "core/procedures/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>

namespace kovira {

namespace {

constexpr int SaltBytes = 16;
// verify() refuses a stored hash of any other length, so changing this would make existing hashes
// fail. The salt length is not bound this way, as the salt is read back from the text.
constexpr int HashBytes = 32;
// Refuse absurd iteration counts from a damaged row instead of hanging the login.
constexpr int MaxIterations = 10'000'000;

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), n) != 1)
        throw std::runtime_error("no random bytes from the system");
    return bytes;
}

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
    if (!kdf)
        throw std::runtime_error("PBKDF2 is not available");
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx)
        throw std::runtime_error("PBKDF2 context");
    char digest[] = "SHA256";
    unsigned int iter = static_cast<unsigned int>(iterations);
    // The array holds pointers, not copies: iter, digest, password and salt must all live until
    // the derivation returns.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string("pass", const_cast<char *>(password.constData()), size_t(password.size())),
        OSSL_PARAM_construct_octet_string("salt", const_cast<char *>(salt.constData()), size_t(salt.size())),
        OSSL_PARAM_construct_uint("iter", &iter),
        OSSL_PARAM_construct_utf8_string("digest", digest, 0),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(HashBytes, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// The iterations and salt of a stored hash's first three fields.
struct Settings {
    int iterations = 0;
    QByteArray salt;
};
std::optional<Settings> settingsOf(const QStringList &parts)
{
    if (parts.size() < 3 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.isEmpty())
        return std::nullopt;
    return Settings{iterations, salt.decoded};
}

QString hashText(int iterations, const QByteArray &salt, const QByteArray &hash)
{
    // Base64 contains no dollar sign, so splitting the text at that character gives back exactly
    // these four fields.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace

QString PasswordHash::withSaltOf(const QString &password, const QString &salt)
{
    const QStringList parts = salt.split(u'$');
    // Exactly three fields are accepted here, so a whole stored hash with its fourth field gives
    // an empty result.
    const std::optional<Settings> s = parts.size() == 3 ? settingsOf(parts) : std::nullopt;
    if (!s)
        return {};
    return hashText(s->iterations, s->salt, derive(password.toUtf8(), s->salt, s->iterations));
}

QString PasswordHash::make(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(SaltBytes);
    return hashText(iterations, salt, derive(password.toUtf8(), salt, iterations));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    const std::optional<Settings> s = parts.size() == 4 ? settingsOf(parts) : std::nullopt;
    if (!s)
        return false;
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!hash || hash.decoded.size() != HashBytes)
        return false;
    // Uses the iterations of the stored text, not the default, so hashes made with another work
    // factor still verify.
    const QByteArray typed = derive(password.toUtf8(), s->salt, s->iterations);
    // The comparison takes the same time wherever the bytes differ, so timing does not tell how
    // much of the hash matched.
    return CRYPTO_memcmp(typed.constData(), hash.decoded.constData(), size_t(HashBytes)) == 0;
}

QString PasswordHash::generate(int length)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr int n = int(sizeof(alphabet)) - 1;
    QString out;
    while (out.size() < length) {
        // Rejection sampling keeps every character equally likely.
        const QByteArray bytes = randomBytes(length);
        for (char c : bytes) {
            const int v = static_cast<unsigned char>(c);
            // The alphabet has 56 characters and 256 % 56 is 32, so bytes from 224 up are dropped
            // and each character keeps four byte values. Byte 60 gives index 4, 'e'; byte 230 is
            // skipped. Without the limit the first 32 characters would come up more often. The
            // size test ignores surplus bytes of a second draw.
            if (v < 256 - 256 % n && out.size() < length)
                out += QLatin1Char(alphabet[v % n]);
        }
    }
    return out;
}

} // namespace kovira
