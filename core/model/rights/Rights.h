#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace kovira {

class Database;
class Session;
struct ResultSet;

// One grant row of the logged-in user, as Get_User_Rights returns it.
struct RightRow {
    int Security_Right_Type = 0;
    bool Security_UserRight_value = false;
    QString Security_Right_component;
};

// The rights of the logged-in user, loaded once after the login and read by every form.
class UserRights {
public:
    // The rights of the running program (owned by the main window); null before login.
    static UserRights *current();
    static void setCurrent(UserRights *rights);

    QList<RightRow> Get_User_Rights;
    // One item per hidden data field: the user's list without parentheses, split at
    // commas, trimmed, empty items dropped. Compared without regard to case.
    QStringList UserHiddenDataFields;

    // The hidden-field list of a user's Security_User_HiddenDataFields text.
    static QStringList splitHiddenDataFields(const QString &input);
    // Rows of a Get_User_Rights / Get_User_Rights_4Forms result set (column names in any case).
    static QList<RightRow> rowsFrom(const ResultSet &rows);
    // Whether a data field is hidden (case-insensitive).
    bool isHiddenField(const QString &field) const;
};

// Get_User_Rights_4Forms of one form key for the logged-in user.
QList<RightRow> LoadFormRights(Database &db, int userId, const QString &formName);

// The action rights of a form ("New", "Delete", "Store") and its tab rights.
class FormRights {
public:
    bool Security_New = false;
    bool Security_Delete = false;
    bool Security_Store = false;

    // The type-3 rows: page index (Security_Right_component) and whether it shows.
    QList<std::pair<int, bool>> pageVisibility;

    // Resets the three flags and the pages, then: a type-2 row "New", "Delete" or "Store"
    // with the value true grants it; a type-3 row whose component is an index sets that
    // page's visibility to its value (applyPageRights shows it on a tab widget).
    void apply(const QList<RightRow> &rows);

    // SetEnabledProperty's rule: a new, delete or store command is enabled only when it is
    // requested and granted and, for forms that test it, the session is not offline.
    static bool commandEnabled(bool requested, bool granted, bool offline, bool testsOffline)
    {
        return requested && granted && !(testsOffline && offline);
    }
};

// The permission flags the start-up derives from the form rights (document lines and
// document-to-transaction), written into the session. A true row sets its flag; a later
// false row of the same permission does not clear it.
void LoadVoucherLinePermissions(Database &db, Session &session);
void LoadVoucherTransactionPermissions(Database &db, Session &session);

// LockStorages / LockStoragesForReport: 0 when the list names every shop of the table, else 1.
int LockShopsChange(Database &db, const QString &ids);

// Everything the login loads for the rights: Get_User_Rights, the hidden data fields, the
// permission flags and the storage lock flags. Throws DbError on a database failure.
void LoadUserRights(Database &db, Session &session, UserRights &rights);

// "Εντοπίστηκε πρόβλημα στην φόρτωση των Δικαιωμάτων του χρήστη!" … for a component.
QString rightsLoadingMessage(const QString &component);

} // namespace kovira
