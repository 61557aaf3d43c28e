#pragma once

#include "reference/model/ScopedTable.h"

#include <QList>
#include <QString>

namespace kovira {
class Database;
}

namespace kovira::finance {

// The chart of accounts as its window lists and edits it: every account, ordered by code,
// with the title of its kind and of the kind's parent.
reference::TableSpec accountsSpec();
// The ledger journals, edited in place.
reference::TableSpec calendarsAccountsSpec();

// An account with ledger lines keeps its code, title, kind and explanation. Throws DbError.
bool accountHasMovements(Database &db, qint64 accountId);

// The account kinds, a tree the database keeps: only leaves are chosen, each shown with
// the titles from its root down joined by ".".
class AccountTypeTree {
public:
    struct Kind {
        qint64 id = 0;
        QString title;
        qint64 parentId = 0; // 0 at the roots
    };

    // Reads every kind; throws DbError.
    void load(Database &db);
    void setKinds(QList<Kind> kinds) { m_kinds = std::move(kinds); }

    bool contains(qint64 id) const { return indexOf(id) >= 0; }
    bool isLeaf(qint64 id) const;
    // "Ενεργητικό.Διαθέσιμα"; empty for an unknown kind. A broken chain (a loop or a
    // missing parent) ends the path where it breaks.
    QString path(qint64 id) const;
    // The leaves in the order of their paths: what the kind chooser offers.
    QList<Kind> leaves() const;

private:
    int indexOf(qint64 id) const;
    QList<Kind> m_kinds;
};

} // namespace kovira::finance
