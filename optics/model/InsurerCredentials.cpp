/*
 * Finds, reads and creates the key file, and uses its key to seal and open the insurer's password.
 * The usual path is insurerKeyFilePath(), then loadInsurerKey(), and with a key in state Ready
 * either sealInsurerPassword() or openInsurerPassword(). Sealing and opening must agree on the
 * prefix, the additional data, the sizes and the order of nonce, cipher text and tag; changing one
 * of them makes texts already stored unreadable. Failures are reported through the state or an
 * empty result, not by exceptions.
 */
#include "optics/model/InsurerCredentials.h"

#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace kovira::optics {

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const char *const Prefix = "k1:";
// Binds a sealed text to its column, so it cannot be moved to another secret's place.
const QByteArray Aad = QByteArrayLiteral("Insurances.Insurance_password");

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

// An empty argument means the kovira.ini in the workstation's folder. When the file cannot be
// loaded the result is empty, which loadInsurerKey() reports as NotNamed.
QString insurerKeyFilePath(const QString &iniPath)
{
    IniFile ini;
    const QString path = iniPath.isEmpty() ? QDir(Workstation::folder()).filePath(QStringLiteral("kovira.ini")) : iniPath;
    if (!ini.load(path))
        return {};
    return ini.value(u"Security", u"InsurerKeyFile").trimmed();
}

QString InsurerKey::problem() const
{
    switch (state) {
    case KeyState::Ready:
        return {};
    case KeyState::NotNamed:
        return QStringLiteral("Ο κωδικός χρήστη δεν μπορεί να διαβαστεί σε αυτόν τον σταθμό: το kovira.ini δεν ορίζει αρχείο κλειδιού (InsurerKeyFile).");
    case KeyState::Missing:
        return QStringLiteral("Ο κωδικός χρήστη δεν μπορεί να διαβαστεί σε αυτόν τον σταθμό: δεν βρέθηκε το αρχείο κλειδιού της εγκατάστασης.");
    case KeyState::Unsafe:
        return QStringLiteral("Το αρχείο κλειδιού είναι προσβάσιμο και από άλλους χρήστες· επιτρέψτε την ανάγνωση μόνο στον κάτοχό του (0600).");
    case KeyState::Broken:
        return QStringLiteral("Το αρχείο κλειδιού δεν είναι έγκυρο.");
    }
    return {};
}

// Checks go from the name to the file, its type and mode, and finally its length; the bytes are
// filled in only for Ready, so callers must look at the state first.
InsurerKey loadInsurerKey(const QString &path)
{
    InsurerKey key;
    if (path.isEmpty())
        return key;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        key.state = KeyState::Missing;
        return key;
    }
    // Any permission bit for group or others refuses the file: 0600 passes and 0640 gives Unsafe.
    // Something that is not a regular file, such as a directory, gives Broken whatever its mode.
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        key.state = S_ISREG(st.st_mode) ? KeyState::Unsafe : KeyState::Broken;
        return key;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        key.state = KeyState::Missing;
        return key;
    }
    // Asks for one byte more than a key holds, so a longer file is noticed without reading it
    // whole: 32 bytes pass, 31 or 33 give Broken.
    const QByteArray bytes = f.read(KeySize + 1);
    if (bytes.size() != KeySize) {
        key.state = KeyState::Broken;
        return key;
    }
    key.state = KeyState::Ready;
    key.bytes = bytes;
    return key;
}

// O_EXCL makes the call fail if the file exists, because overwriting a key would make each
// password sealed under it unreadable.
bool createInsurerKey(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), KeySize) != 1)
        return false;
    // Created owner-only from the start: no moment when others could read it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The key counts as created only when all 32 bytes are written and flushed to disk. Otherwise
    // the file, which this call itself made, is removed so that no partial key stays in its place.
    const bool ok = ::write(fd, bytes.constData(), size_t(KeySize)) == KeySize && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        QFile::remove(path);
    return ok;
}

// The result is the prefix plus base64 of nonce, cipher text and tag. A password of 10 UTF-8 bytes
// gives 12 + 10 + 16 = 38 bytes, which is 52 base64 characters, or 55 with the prefix.
QString sealInsurerPassword(const QByteArray &key, const QString &password)
{
    if (password.isEmpty())
        return {};
    if (key.size() != KeySize)
        return {};
    const QByteArray plain = password.toUtf8();
    // GCM must not see the same nonce twice under one key, so each call draws a new one. Sealing
    // the same password again therefore gives a different text.
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1)
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray out(plain.size(), '\0');
    QByteArray tag(TagSize, '\0');
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The order matters: choose the cipher, set the nonce length, then give key and nonce. The
    // additional data goes in with a null output before the password, so it is authenticated but
    // not part of the result.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(Aad.constData()), int(Aad.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
               != 1)
        return {};
    total = len;
    // The tag can be fetched only after the final step has completed.
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return {};
    total += len;
    out.truncate(total);
    return QLatin1String(Prefix) + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> openInsurerPassword(const QByteArray &key, const QString &sealed)
{
    // No stored password is a valid answer and gives an empty string; nullopt is kept for a text
    // that cannot be opened.
    if (sealed.isEmpty())
        return QString();
    if (key.size() != KeySize || !isSealedInsurerPassword(sealed))
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(int(qstrlen(Prefix))).toLatin1());
    // Nonce and tag alone take 12 + 16 = 28 bytes; anything shorter could not be split into the
    // three parts below.
    if (raw.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray nonce = raw.left(NonceSize);
    // Not const, because the call that sets the expected tag takes a writable pointer.
    QByteArray tag = raw.right(TagSize);
    const QByteArray cipher = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray out(cipher.size(), '\0');
    int len = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(Aad.constData()), int(Aad.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()))
               != 1)
        return std::nullopt;
    int total = len;
    // The final step compares the tag, and fails for another key, other additional data or a
    // changed byte. The decrypted bytes in out must not be used before it succeeds.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.truncate(total);
    return QString::fromUtf8(out);
}

// Looks at the prefix only. Whether the rest decodes and authenticates is found out by
// openInsurerPassword().
bool isSealedInsurerPassword(const QString &stored)
{
    return stored.startsWith(QLatin1String(Prefix));
}

} // namespace kovira::optics
