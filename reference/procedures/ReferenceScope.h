#pragma once

#include "database/Procedure.h"

#include <QString>
#include <QStringList>

namespace kovira::reference {

// The company of the acting user (0 for an unknown user): every reference procedure acts
// inside it only.
qint64 userCompany(ProcContext &ctx, qint64 userId);
// The user's shop and the comma list of shops the user may see (validated; empty when the
// stored list is not digits and commas).
qint64 userShop(ProcContext &ctx, qint64 userId);
QString userVisibleShops(ProcContext &ctx, qint64 userId);
// The shops whose figures the user may see in reports (the report list, else the visible
// shops, as the login reads them); validated like userVisibleShops.
QString userReportShops(ProcContext &ctx, qint64 userId);
// The storages a report of `userId` reads: the company's storages in the user's report
// shops, limited to `requested` (a comma list, blanks around it ignored) unless it is
// empty or "%", which stand for all of them. Returns a validated comma list (empty: none);
// a requested list that is not digits and commas fails the procedure.
QString reportStorages(ProcContext &ctx, qint64 userId, qint64 companyId, const QString &requested);

// Rows of other tables that name `id` in a column matching one of `patterns` (LIKE
// patterns on the lower-cased column name, '\' escapes), leaving out the tables in
// `skipTables` (lower case). Reads the engine's catalogue, so tables that later parts of
// the system add are counted too.
struct Reference {
    QString table;
    QString column;
    qint64 rows = 0;
};
QList<Reference> referencesTo(ProcContext &ctx, qint64 id, const QStringList &patterns, const QStringList &skipTables);
qint64 countReferences(const QList<Reference> &refs);

} // namespace kovira::reference
