/*
 * Builds the paged query over one company's log and shows each user by name where the table holds
 * an id. The constructor passes the query description to the server-mode base, then finds the user
 * column, fills the name lookup and sorts by the key, descending. data() answers the display role
 * of the user column from that lookup and leaves the rest to the base class.
 */
#include "admin/model/LogsModel.h"

#include "database/Database.h"

namespace kovira {

ServerModeSource LogsModel::logsSource(qint64 companyId)
{
    ServerModeSource s;
    s.table = QStringLiteral("Logs");
    s.keyField = QStringLiteral("Log_id");
    // The plus keeps the planner reading newest first by the key; through the user index it
    // would sort every row of the company before the first page.
    s.condition = QStringLiteral("+Log_User_id IN (SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :company)");
    s.binds = {{QStringLiteral("company"), companyId}};
    GridColumn id(QStringLiteral("Log_id"), QStringLiteral("ΑΑ"), ColumnType::Integer);
    id.nullable = false;
    GridColumn user(QStringLiteral("Log_User_id"), QStringLiteral("Χρήστης"), ColumnType::Integer);
    user.nullable = false;
    // The column holds ids while the view shows names, so a search on it would compare with
    // numbers, not with the text on screen.
    user.searchable = false;
    GridColumn date(QStringLiteral("Log_RealDate"), QStringLiteral("Ημερομηνία"), ColumnType::DateTime);
    date.nullable = false;
    date.width = 140;
    GridColumn text(QStringLiteral("Log_Description"), QStringLiteral("Περιγραφή Δράσης"));
    text.width = 400;
    s.columns = {id, user, date, text};
    return s;
}

LogsModel::LogsModel(Database &db, qint64 companyId, QObject *parent)
    : ServerModeModel(db, logsSource(companyId), parent), m_db(db), m_company(companyId)
{
    // Looked up by name, so the columns in logsSource() can be reordered without breaking data().
    m_userColumn = columnIndex(QStringLiteral("Log_User_id"));
    reloadUsers();
    sort(columnIndex(QStringLiteral("Log_id")), Qt::DescendingOrder);
}

void LogsModel::reloadUsers()
{
    m_users.clear();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Security_User_id, Security_User_lastname, Security_User_firstname FROM Security_Users"
                                            " WHERE Security_User_Company_ID = :company"),
                             {{QStringLiteral("company"), m_company}});
    while (q.next())
        m_users.insert(q.value(0).toLongLong(), q.value(1).toString() + q.value(2).toString());
}

QVariant LogsModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == m_userColumn && role == Qt::DisplayRole) {
        const qint64 id = value(index.row(), m_userColumn).toLongLong();
        auto it = m_users.constFind(id);
        // An id missing from the lookup, such as a user added since the last reloadUsers(), shows
        // as its number: 57 gives "57".
        return it != m_users.constEnd() ? *it : QString::number(id);
    }
    return ServerModeModel::data(index, role);
}

} // namespace kovira
