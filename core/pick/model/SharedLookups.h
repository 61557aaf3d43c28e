#pragma once

#include "core/pick/model/LookupDataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kovira {

class Database;
class Session;

// The lookup lists that many forms bind their drop-down boxes to, opened once after the
// login and scoped to the session's company and visible shops. Each list's objectName is
// its dataset name ("shopsStorages", "salesmen_query" …).
class SharedLookups : public QObject {
    Q_OBJECT
public:
    SharedLookups(Database &db, const Session &session, QObject *parent = nullptr);

    // The names of the lists, in the order the start-up opens them.
    static const QStringList &names();
    // A list by name (null for an unknown name); not yet read until opened.
    LookupDataset *list(const QString &name) const { return m_lists.value(name); }

    // Opens one list; throws DbError.
    void open(const QString &name);
    // Opens every list in order; on the first error returns "Init_AllQueries failed "
    // with the error's kind and message and leaves the later lists closed. Empty on success.
    QString openAll();

private:
    Database *m_db = nullptr;
    qint64 m_company = 0;
    QHash<QString, LookupDataset *> m_lists;
};

} // namespace kovira
