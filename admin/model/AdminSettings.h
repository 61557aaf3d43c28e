#pragma once

#include <QString>

namespace kovira {

// The administration keys of the installation settings (kovira.ini in the workstation
// folder), read byte for byte:
//   [Maintenance] ServiceCodeHash=pbkdf2-sha256$…   hash of the maker's service code
//                                                    (empty: the maker's view stays shut)
//   [Update]      PublicKeyFile=update-key.pem       PEM public key (Ed25519 or RSA) that
//                                                    signs stored programs; relative to
//                                                    the workstation folder
//                 RenameRetries=5                    attempts to put the new program in place
class AdminSettings {
public:
    static AdminSettings load();
    static AdminSettings loadFile(const QString &path);

    QString serviceCodeHash;
    QString publicKeyFile; // absolute
    int renameRetries = 5;

    // The PEM text of the public key, or empty when none is set or readable.
    QByteArray publicKeyPem() const;
};

// The maker's view of the parameters opens only for the code whose hash the settings hold.
bool serviceCodeMatches(const QString &typed, const QString &storedHash);

} // namespace kovira
