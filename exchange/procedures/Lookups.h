#pragma once

// The lookup columns of the sheet imports (table Foreigns): which sheet column names rows of
// which table, by which text. Every name is checked against the schema before any statement
// is built from it, so a row naming a table or column the schema lacks is refused.

#include "database/Binds.h"

#include <QList>
#include <QString>

#include <optional>

namespace kovira {
class Database;
class ProcContext;
}

namespace kovira::exchange {

struct Lookup {
    QString field;       // the sheet column
    QString table;       // the lookup table
    QString match;       // its text column compared with the cell
    QString identity;    // its key, which replaces the text
    QString company;     // its company column; empty for a list the companies share
    QString parent;      // its column naming a parent row; empty for none
    QString parentField; // the sheet column that holds the parent's id
};

// The lookup rows of an import ("Customers", "Products"), in their stored order; a row that
// names an unknown table or column comes back with *refused holding its field and reason.
struct LookupRows {
    QList<Lookup> rows;
    QList<std::pair<QString, QString>> refused; // field, Greek reason
};
LookupRows readLookups(Database &db, const QString &masterTable);
LookupRows readLookups(ProcContext &ctx, const QString &masterTable);

// The Greek reason a lookup row is refused, empty when every name is a column of the schema.
QString lookupProblem(const Lookup &lookup);

// The condition (without WHERE) that keeps a lookup table's rows to the company and, when
// parentId is given, to the parent; binds :company and :parent. With the parent's lookup
// and no parentId, a row must belong to one of the company's parent rows.
QString lookupScope(const Lookup &lookup, const Lookup *parentLookup, bool withParent, Binds &binds, qint64 company, qint64 parentId);

} // namespace kovira::exchange
