#pragma once

// The one lock order of every writer that posts or takes postings back (docs/TRANSACTIONS.md):
// the numbering counter (taken by the posting itself), the parties, the products, and only
// then the stored documents' own rows. A party stands for its storage and month rows
// (CustomersStorages, CustomersBalances), which only its holder writes; a product for its
// stock rows. Two such writers then queue on the first row they share instead of deadlocking.
#include "database/Binds.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kovira {
class ProcContext;
}

namespace kovira::posting {

// PostgreSQL: the parties in id order, then the products of the subquery `products` (over
// `binds`) in id order; one statement for one party. Returns the first party's balance as
// it was locked (NULL without its row). SQLite's writer holds the whole database: nothing is
// locked or read, and the result is invalid.
QVariant lockPartiesAndProducts(ProcContext &ctx, const QList<qint64> &parties, const QString &products, const Binds &binds);

// Before the postings of stored versions are taken back or their rows deleted: the versions'
// parties (and `alsoParties`, a party the edit copy is given), the products of their lines
// and stock movements (and of the edit copy's slot lines, with `slotUser` > 0), then the
// versions' rows in id order. A stored version's party and lines never change (an edit
// replaces the version), so they are read before the locks.
void lockVersions(ProcContext &ctx, const QList<qint64> &versions, const QList<qint64> &alsoParties = {}, qint64 slotUser = 0,
                  const QString &slotKey = {});

} // namespace kovira::posting
