#pragma once

// The user switch after a store: a user of the company gives a name and a secret code, and
// becomes the user of the stored document. The code is checked on the server, against the
// salted hash the user card keeps (docs/user-switch.md says why the name is asked as well).

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

struct UserSwitchDialogs {
    // "Αλλαγή Χρήστη για Καταχώρηση Παραστατικού": the user name and the secret code;
    // nullopt when cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> askUser;
    std::function<void(const QString &)> tell;
};

class UserSwitch {
public:
    // Wrong answers are asked again, up to this many in all.
    static constexpr int MaxAttempts = 3;

    // For the stored document `voucherId` (its current version): the user found, 0 when the
    // switch was cancelled or the attempts ran out (the document keeps its user). Every
    // wrong answer is logged.
    static qint64 ChangeUserFromPass(Database &db, const Session &session, qint64 voucherId, const UserSwitchDialogs &dialogs);
};

} // namespace kovira::docs
