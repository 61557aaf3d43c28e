#pragma once

// The insurer's approval-site password, sealed with authenticated encryption (AES-256-GCM)
// under the installation's key. The key never enters the database: it is a file of 32
// random bytes, readable by its owner only, named in kovira.ini ([Security] InsurerKeyFile)
// and installed alike on every workstation of the installation.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kovira::optics {

// The key file this workstation's kovira.ini names (empty when it names none).
QString insurerKeyFilePath(const QString &iniPath = QString());

enum class KeyState { Ready, NotNamed, Missing, Unsafe, Broken };

struct InsurerKey {
    KeyState state = KeyState::NotNamed;
    QByteArray bytes; // 32 bytes when Ready
    // Why the password cannot be read or written here, in Greek; empty when Ready.
    QString problem() const;
};

// Reads the key; a file that others than its owner may read or write is refused (Unsafe).
InsurerKey loadInsurerKey(const QString &path);
// Writes a new random key (owner read/write only); false when the file exists or cannot be
// written. The caller reloads it.
bool createInsurerKey(const QString &path);

// The stored text of a password: "k1:" and the nonce, cipher text and tag in base64. An
// empty password is stored as empty.
QString sealInsurerPassword(const QByteArray &key, const QString &password);
// The password, or nothing when the text was sealed under another key or was altered.
std::optional<QString> openInsurerPassword(const QByteArray &key, const QString &sealed);
// Whether the text is in the sealed form (never a password in clear).
bool isSealedInsurerPassword(const QString &stored);

} // namespace kovira::optics
