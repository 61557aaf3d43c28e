/*
 * Gives a test user one parameter by writing straight to the database: the catalogue row is added
 * if missing, then the user's old row for the code is deleted and a new one inserted, so a
 * repeated call replaces the values instead of adding a second row.
 */
#pragma once

#include "database/Database.h"

#include <QString>
#include <QVariant>

namespace kovira::test {

// One of a user's parameters with its three values (a null value stays null), and the
// company's catalogue row that SelectParameter reads it through.
inline void setUserParameter(Database &db, qint64 company, qint64 user, const QString &code, const QVariant &v1, const QVariant &v2 = QVariant(),
                             const QVariant &v3 = QVariant())
{
    // NOT EXISTS keeps repeated calls from adding a second 'user' row for the same company and
    // code. Code and company are bound twice because the statement uses them in two places.
    db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code)"
                           " SELECT :co, 'user', :c WHERE NOT EXISTS (SELECT 1 FROM Parameters p WHERE p.parameter_type = 'user'"
                           " AND p.parameter_code = :c2 AND p.parameter_company_id = :co2)"),
            {{QStringLiteral("co"), company}, {QStringLiteral("c"), code}, {QStringLiteral("c2"), code}, {QStringLiteral("co2"), company}});
    db.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
            {{QStringLiteral("u"), user}, {QStringLiteral("c"), code}});
    db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                           " Security_UserParameter_Value1, Security_UserParameter_Value2, Security_UserParameter_Value3)"
                           " VALUES (:u, :c, :v1, :v2, :v3)"),
            {{QStringLiteral("u"), user}, {QStringLiteral("c"), code}, {QStringLiteral("v1"), v1}, {QStringLiteral("v2"), v2}, {QStringLiteral("v3"), v3}});
}

} // namespace kovira::test
