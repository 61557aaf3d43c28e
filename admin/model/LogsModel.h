#pragma once

// The action log viewer's model: `Logs` paged on the server, newest first, the user shown
// by name (last name immediately followed by first name) from a lookup of the users. Only
// the actions of the users of one company are listed: an administrator reads his own
// company's log, never another's.

#include "core/model/grid/ServerModeModel.h"

#include <QHash>

namespace kovira {

class LogsModel : public ServerModeModel {
    Q_OBJECT
public:
    LogsModel(Database &db, qint64 companyId, QObject *parent = nullptr);
    static ServerModeSource logsSource(qint64 companyId);
    static QString caption() { return QStringLiteral("Log Χρηστών"); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Reads the users lookup again.
    void reloadUsers();
    QString userName(qint64 id) const { return m_users.value(id); }

private:
    Database &m_db;
    qint64 m_company;
    QHash<qint64, QString> m_users;
    int m_userColumn = -1;
};

} // namespace kovira
