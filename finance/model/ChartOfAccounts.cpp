/*
 * Describes the accounts and journals tables to the generic table editor, and keeps the account
 * kinds as a flat list read as a tree. The specs only name columns, SQL and delete procedures;
 * they touch no database themselves. AccountTypeTree must be filled by load or setKinds first, and
 * its other methods then work on that list through indexOf, following parent ids upwards.
 */
#include "finance/model/ChartOfAccounts.h"

#include "database/Database.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace kovira::finance {

namespace {

GridColumn col(const QString &field, const QString &caption, ColumnType type = ColumnType::Text, bool readOnly = false, bool visible = true)
{
    GridColumn c(field, caption, type);
    c.readOnly = readOnly;
    c.visible = visible;
    return c;
}

} // namespace

reference::TableSpec accountsSpec()
{
    reference::TableSpec s;
    s.table = QStringLiteral("Accounts");
    s.key = QStringLiteral("Account_id");
    s.columns = {col(QStringLiteral("Account_code"), QStringLiteral("Κωδικός")),
                 col(QStringLiteral("Account_id"), QStringLiteral("ΑΑ"), ColumnType::Integer, true, false),
                 col(QStringLiteral("Account_Description"), QStringLiteral("Περιγραφή"))};
    // The subquery reads Account_AccountType_id from the outer account row. An account whose kind
    // is not found gets a null title and still stays in the list.
    s.addExpression(col(QStringLiteral("ChildType"), QStringLiteral("Κατηγορία"), ColumnType::Text, true),
                    QStringLiteral("SELECT t.AccountType_Title FROM AccountsTypes t WHERE t.AccountType_id = Account_AccountType_id"));
    // Goes from the account's kind to that kind's parent. For a root kind the join finds no row,
    // so the parent title is null.
    s.addExpression(col(QStringLiteral("ParentType"), QStringLiteral("Βασική Κατηγορία"), ColumnType::Text, true),
                    QStringLiteral("SELECT p.AccountType_Title FROM AccountsTypes t JOIN AccountsTypes p ON p.AccountType_id = t.AccountType_Parent_id"
                                   " WHERE t.AccountType_id = Account_AccountType_id"));
    s.columns << col(QStringLiteral("Account_Info"), QStringLiteral("Επεξήγηση"), ColumnType::Text, false, false)
              << col(QStringLiteral("Account_AccountType_id"), QStringLiteral("Τύπος"), ColumnType::Integer, false, false)
              << col(QStringLiteral("Account_CanMove"), QStringLiteral("Κινείται"), ColumnType::Bool, false, false);
    // The key and the two looked-up titles are left out: they are shown but not written to
    // Accounts.
    s.writeColumns = {QStringLiteral("Account_code"), QStringLiteral("Account_Description"), QStringLiteral("Account_Info"),
                      QStringLiteral("Account_AccountType_id"), QStringLiteral("Account_CanMove")};
    s.orderBy = QStringLiteral("Account_code");
    s.deleteProcedure = QStringLiteral("Delete_Account");
    s.deleteKeyParam = QStringLiteral("@Account_id");
    return s;
}

reference::TableSpec calendarsAccountsSpec()
{
    reference::TableSpec s;
    s.table = QStringLiteral("CalendarsAccounts");
    s.key = QStringLiteral("CalendarAccount_id");
    s.columns = {col(QStringLiteral("CalendarAccount_id"), QStringLiteral("ΑΑ"), ColumnType::Integer, true),
                 col(QStringLiteral("CalendarAccount_Title"), QStringLiteral("Περιγραφή"))};
    s.deleteProcedure = QStringLiteral("Delete_CalendarAccount");
    s.deleteKeyParam = QStringLiteral("@CalendarAccount_id");
    return s;
}

// An id of 0 or below is an account not stored yet, so it is answered without a query.
bool accountHasMovements(Database &db, qint64 accountId)
{
    if (accountId <= 0)
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM AccountsTransactions WHERE AccountTransaction_Account_id = :id"),
                     {{QStringLiteral("id"), accountId}})
               .toLongLong() > 0;
}

void AccountTypeTree::load(Database &db)
{
    // Filled apart and moved in at the end, so an error thrown while reading leaves the earlier
    // tree as it was. A null parent reads as 0, which makes the kind a root.
    QList<Kind> kinds;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT AccountType_id, AccountType_Title, AccountType_Parent_id FROM AccountsTypes ORDER BY AccountType_id"));
    while (q.next())
        kinds.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    m_kinds = std::move(kinds);
}

int AccountTypeTree::indexOf(qint64 id) const
{
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds.at(i).id == id)
            return i;
    return -1;
}

// A leaf is a known kind that no other names as its parent. An unknown id gives false, and so does
// a kind that is its own parent.
bool AccountTypeTree::isLeaf(qint64 id) const
{
    if (!contains(id))
        return false;
    return std::none_of(m_kinds.cbegin(), m_kinds.cend(), [id](const Kind &k) { return k.parentId == id; });
}

// Climbs from the kind to its root, putting each title in front. With kinds (1, "A", parent 0) and
// (2, "B", parent 1), path(2) collects "B", then "A" before it, stops at parent 0 and gives "A.B".
// The `seen` set ends the walk when the parents form a loop, and an index of -1 ends it at a
// missing parent.
QString AccountTypeTree::path(qint64 id) const
{
    QStringList titles;
    QSet<qint64> seen;
    for (int i = indexOf(id); i >= 0 && !seen.contains(m_kinds.at(i).id); i = indexOf(m_kinds.at(i).parentId)) {
        seen.insert(m_kinds.at(i).id);
        titles.prepend(m_kinds.at(i).title);
        if (m_kinds.at(i).parentId == 0)
            break;
    }
    return titles.join(u'.');
}

QList<AccountTypeTree::Kind> AccountTypeTree::leaves() const
{
    QList<Kind> out;
    for (const Kind &k : m_kinds)
        if (isLeaf(k.id))
            out.append(k);
    // Compares whole paths, so leaves of one branch come together; leaves with equal paths keep
    // the order they were loaded in.
    std::stable_sort(out.begin(), out.end(), [this](const Kind &a, const Kind &b) { return path(a.id) < path(b.id); });
    return out;
}

} // namespace kovira::finance
