/*
 * Inserts parties and sets up form rights directly in the database for tests. addParty() turns a
 * map of column values into a single INSERT and returns the new id. grantFormRights() replaces a
 * user's grants for one form, creates the right rows it does not find, and calls rightsChanged()
 * after the old grants go and after each new one.
 */
#pragma once

// Parties of two companies, and the card rights granted to a user.
#include "database/Procedure.h"
#include "database/ProcedureRight.h"
#include "tests/reference/ReferenceFixture.h"

#include <QVariantMap>

namespace kovira::test {

// Map keys are written into the SQL as column names, while values are bound. The keys must not
// repeat the three columns set here. With only Customer_lastname in the map, the values become
// :company, :shop, :type, :v0.
inline qint64 addParty(Database &db, qint64 company, qint64 shop, int type, const QVariantMap &columns)
{
    QStringList cols{QStringLiteral("Customer_Company_ID"), QStringLiteral("Customer_Shop_id"), QStringLiteral("Customer_CustomerType")};
    QStringList marks{QStringLiteral(":company"), QStringLiteral(":shop"), QStringLiteral(":type")};
    Binds b{{QStringLiteral("company"), company}, {QStringLiteral("shop"), shop}, {QStringLiteral("type"), type}};
    int i = 0;
    // Names, marks and binds grow in the same pass, which keeps the n-th column paired with its
    // own value.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it, ++i) {
        cols << it.key();
        marks << QStringLiteral(":v%1").arg(i);
        b.add(QStringLiteral("v%1").arg(i), it.value());
    }
    return db.scalar(QStringLiteral("INSERT INTO Customers (%1) VALUES (%2) RETURNING Customer_id")
                         .arg(cols.join(u','), marks.join(u',')),
                     b)
        .toLongLong();
}

// Grants `components` ("New", "Delete", "Store") of a form to the user: the user's grants
// of that form become exactly those.
inline void grantFormRights(Database &db, qint64 user, const QString &form, const QStringList &components)
{
    // Removes grants on the form's child rights, found through their parent row. As this happens
    // before any insert, an empty component list leaves the user with none of them.
    db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                           " (SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                           " WHERE LOWER(p.Security_Right_component) = LOWER(:f))"),
            {{QStringLiteral("u"), user}, {QStringLiteral("f"), form}});
    // Needed here as well as in the loop, which does not run when the list is empty.
    kovira::rightsChanged();
    // MIN gives one row even when nothing matches; its NULL converts to 0, which the check below
    // takes as not found.
    qint64 parent = db.scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_component = :f"),
                              {{QStringLiteral("f"), form}})
                        .toLongLong();
    if (parent == 0)
        parent = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type)"
                                          " VALUES (:f, :f, 1) RETURNING Security_Right_id"),
                           {{QStringLiteral("f"), form}})
                     .toLongLong();
    for (const QString &c : components) {
        // An existing right of this form is reused, so grants to several users point to the same
        // right row.
        qint64 right = db.scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Parent_id = :p"
                                                " AND Security_Right_component = :c AND Security_Right_Type = 2"),
                                 {{QStringLiteral("p"), parent}, {QStringLiteral("c"), c}})
                           .toLongLong();
        if (right == 0)
            right = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                             " Security_Right_component, Security_Right_Type) VALUES (:p, :c, :c, 2)"
                                             " RETURNING Security_Right_id"),
                              {{QStringLiteral("p"), parent}, {QStringLiteral("c"), c}})
                        .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id,"
                               " Security_UserRight_value) VALUES (:u, :r, 1)"),
                {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}});
        kovira::rightsChanged();
    }
}

} // namespace kovira::test
