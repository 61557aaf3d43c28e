#pragma once

// The store of a master card (cheques, money accounts, bank accounts): the rights, the
// code taken from the numbering and the row written in the caller's one transaction, so
// a refused store takes no code and writes nothing.
#include "database/Procedure.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kovira {
class DbError;
}

namespace kovira::finance {

enum MasterOutcome {
    MasterStored = 1,
    MasterNoRight = -1,  // no "Store" right (or no "New" right for a new row)
    MasterNotFound = -2, // no such row of the user's company
    MasterCodeEmpty = -3,
    MasterCodeTaken = -4, // another row of the company holds the code
};

// One master table as a card writes it.
struct MasterTable {
    QString table;
    QString key;
    QString codeColumn;
    QString companyColumn;
    QString userColumn; // stamped on every store; empty: none
    QString shopColumn; // the user's shop, stamped at creation; empty: none
    QStringList columns; // what the card may write (canonical spelling)
    QString rightsForm;  // the rights key of the card
    // The code names one row of the whole table, not only of the company.
    bool codeAcrossCompanies = false;
    QString codeTakenText;
    QString notFoundText;
};

struct MasterStoreRequest {
    qint64 userId = 0;
    qint64 id = 0;       // 0: a new row
    QVariantMap values;  // column -> value, any case
    // A new row showing the code the card proposed: the code is taken from template
    // codeId (or the prefix counter of the proposal) at the store itself.
    QString proposedCode;
    qint64 codeId = 0;
};

struct MasterStoreResult {
    int outcome = MasterStored;
    qint64 id = 0;
    QString code;
};

// Columns of `values` that are not the table's writable columns are refused (fail).
MasterStoreResult storeMasterRecord(ProcContext &ctx, const MasterTable &table, const MasterStoreRequest &request);

// The message of a refused store (empty for MasterStored).
QString masterOutcomeText(const MasterTable &table, int outcome);

// The engine refused a second row for a unique index.
bool isUniqueViolation(const DbError &error);

} // namespace kovira::finance
