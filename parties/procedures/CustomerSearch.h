#pragma once

#include "database/Procedure.h"

#include <QString>
#include <QStringList>

namespace kovira::parties {

// A typed lookup text as the searches compare it: folded, the literal part before the
// first "*" (which an index range can serve) and the LIKE pattern of the whole text as a
// prefix, with "*" as the wildcard and the user's own %, _ and \ matched literally.
struct PrefixPattern {
    QString prefix;  // folded; empty when the text starts with "*" (a contains search)
    QString pattern; // folded LIKE pattern, ending in "%", escaped with LikeEscapeChar
    QString folded;  // the whole typed text folded, "*" kept

    static PrefixPattern of(const QString &typed);
    // Upper bound of the range of texts that start with `prefix` (byte and code-point order).
    QString upper() const;
};

// Where a customer's lookup text is compared, by kind of party.
QStringList customerSearchColumns(int customerType);
QStringList branchSearchColumns();

// SQL Server's ISNUMERIC applied to one character: digits, signs, separators, currency.
bool startsNumeric(const QString &text);

// The visible-shop list of a user as digits and commas (blanks and stray items dropped).
QString cleanIdList(const QString &list);

// A condition that kfold(column) starts as `p` describes: an index range on the folded
// prefix (when there is one) and, for a text with "*", the exact LIKE re-check. Binds are
// added under `key`.
QString foldedPrefixCondition(const Dialect &dialect, const QString &column, const PrefixPattern &p, const QString &key,
                              Binds &binds);

// At most this many parties answer one search; paging reads windows inside them.
inline constexpr int MaxSearchRows = 100;

// The rows of the search result a page covers: `pageSize` rows from `offset`, cut at
// MaxSearchRows. A page size of 0 or less asks for no window: all of the first 100.
struct SearchWindow {
    qint64 offset = 0;
    qint64 count = MaxSearchRows;
    static SearchWindow of(qint64 offset, qint64 pageSize);
};

// The statement of a mode-1 search (shops: a clean id list) and its values.
struct CustomerSearchSql {
    QString sql;
    Binds binds;
};
CustomerSearchSql customerSearchSql(const Dialect &dialect, qint64 company, int type, const QString &shops, const QString &typed,
                                    SearchWindow window = {});

// Mode 1 of SelectCustomer: the first 100 active parties of the kind, in the company and
// the user's visible shops, that the typed text finds (ordered by Customer_id), or the
// window of them a pick dialog pages through.
ResultSet selectCustomerRows(ProcContext &ctx, qint64 company, qint64 user, int type, const QString &typed, SearchWindow window = {});

} // namespace kovira::parties
