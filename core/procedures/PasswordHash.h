#pragma once

#include <QString>

namespace kovira {

// Passwords and secret codes are stored only as salted slow hashes:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>" (PBKDF2-HMAC-SHA256).
class PasswordHash {
public:
    static constexpr int DefaultIterations = 210000;

    // A new hash with a fresh random salt.
    static QString make(const QString &password, int iterations = DefaultIterations);
    // True when `password` gives `stored`; false for a malformed or empty stored text.
    static bool verify(const QString &password, const QString &stored);
    // The hash `password` gives with the salt and work factor of `salt`, a stored hash's
    // first three fields ("pbkdf2-sha256$<iterations>$<salt>"); empty when they are damaged.
    static QString withSaltOf(const QString &password, const QString &salt);
    // A random password of `length` characters from letters and digits that are not
    // easily confused (no 0/O, 1/l/I).
    static QString generate(int length = 12);
};

} // namespace kovira
