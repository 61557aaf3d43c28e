#pragma once

// Makes a user an administrator: the grant of the users-list item of the rights catalogue
// (added when the catalogue lacks it). grantAllRights: every item of the program's
// catalogue, as the first administrator of a new database holds them.
#include "core/model/startup/StartupDemo.h"
#include "database/Database.h"
#include "database/ProcedureRight.h"

namespace kovira::test {

// The grant of a main-menu item (type 1), the item added when the catalogue lacks it.
inline void grantMenuRight(Database &db, qint64 user, const QString &component, const QString &title)
{
    const Binds c{{QStringLiteral("c"), component}};
    QVariant right = db.scalar(QStringLiteral("SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_component = :c"
                                              " AND Security_Right_Type = 1"), c);
    if (!right.isValid())
        right = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Program_id,"
                                         " Security_Right_Type) VALUES (:t, :c, '1,2,3', 1)")
                              + db.dialect().returning(QStringLiteral("Security_Right_id")),
                          {{QStringLiteral("t"), title}, {QStringLiteral("c"), component}});
    db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id = :r"),
            {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}});
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                           " VALUES (:u, :r, 1)"),
            {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}});
    rightsChanged();
}

inline void grantAllRights(Database &db, qint64 user)
{
    DemoCompany::ensureRightsCatalogue(db);
    db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), user}});
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                           " Security_UserRight_value) SELECT :u, Security_Right_id, 1 FROM Security_Rights"),
            {{QStringLiteral("u"), user}});
    rightsChanged();
}

inline void grantAdminRight(Database &db, qint64 user)
{
    grantMenuRight(db, user, QStringLiteral("UsersShow_btn"), QStringLiteral("Διαχείριση Χρηστών"));
}

} // namespace kovira::test
