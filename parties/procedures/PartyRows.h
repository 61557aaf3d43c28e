#pragma once

#include "database/Procedure.h"

#include <QStringList>
#include <QVariantMap>

// Rows of the tables that hang off a party (branches, contacts, phones, the card's lists):
// they have no company column, so a procedure checks the party's company.
namespace kovira::parties::rows {

// The party is of the user's company.
bool partyOfUser(ProcContext &ctx, qint64 user, qint64 customer);
// The party a row points to, 0 for no such row.
qint64 ownerOf(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 id);
// Inserts or updates one row from a column map restricted to `columns`; returns its key.
qint64 storeRow(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, qint64 owner, qint64 id,
                const QStringList &columns, const QVariantMap &values);

} // namespace kovira::parties::rows
