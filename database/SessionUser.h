#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kovira {

class Database;
struct Procedure;

// Who a PostgreSQL connection logged in as (ServerRoles): a program user's own role, the
// login role of the login window, or another role (the set-up's owner of the tables).
struct SessionIdentity {
    std::optional<qint64> user; // the program user of a user's role
    bool login = false;         // the login role: it reads the login views only
};

// Read once when the connection opens; SQLite and a database without the roles give an
// empty identity.
SessionIdentity readSessionIdentity(Database &db);

// A call on a user's role acts for that user only: a parameter naming the acting user
// (the procedure's @Acting_User_id, else its first acting-user parameter) that names
// anyone else is refused with DbError code OtherUserRefused before anything runs.
void refuseOtherUser(const Procedure &proc, const QVariantMap &values, qint64 sessionUser);

inline constexpr int OtherUserRefused = -901;

} // namespace kovira
