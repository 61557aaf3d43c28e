#pragma once

#include "core/types/Money.h"
#include "database/Procedure.h"

#include <QDate>
#include <QString>

namespace kovira {
class WriteBatch;
}

namespace kovira::stock {

// One stock movement, as VoucherStorageUpdate takes it.
struct StockMovement {
    qint64 userId = 0;
    bool cancel = false;
    qint64 customerId = 0;
    qint64 kindId = 0; // Transactions row of type 3
    qint64 voucherId = 0;
    QString voucherNumber;
    QDate date;
    QString info;
    qint64 voucherDetailId = 0;
    qint64 storageId = 0;
    qint64 productId = 0;
    QString productDescription;
    Money quantity, discount, netValue, price, vatPercentage, finalPrice;
    bool doNotWriteTransaction = false;
    Money convertedQ;
    qint64 lotId = 0;
};

// The incoming (flag 2) and outgoing (flag 3) side of a stock kind, read once per posting.
struct StockKind {
    qint64 companyId = 0;
    QChar in, out; // '+', '-' or null
    // The signs (1, -1, 0) of the quantity the kind blocks (flag 7) and announces (flag 6),
    // when the caller read them with the kind.
    bool reserveRead = false;
    int blockedSign = 0, waitingSign = 0;
};
// False when the kind is not a stock kind.
bool readKind(ProcContext &ctx, qint64 kindId, StockKind *kind);
// The same from columns a caller has read with its own row (company, type, flag 2, flag 3
// of the Transactions row; all null when there is none).
bool kindFromRow(const QVariant &company, const QVariant &type, const QVariant &flag2, const QVariant &flag3, StockKind *kind);

// Writes the movement row (unless doNotWriteTransaction) and moves the stock of the product
// in the storage, inside the caller's transaction. A cancel takes back the rows the line
// posted under that kind (or, without such rows, moves the stock the other way). Returns 1,
// or -1 with *message when the kind, storage or product cannot take the movement.
// `known`: the kind already read; `storageChecked`: the storage is known to be the kind's
// company's (a document posting many lines checks it once).
int postMovement(ProcContext &ctx, const StockMovement &m, QString *message, const StockKind *known = nullptr, bool storageChecked = false);
// The movement fields a store procedure's own parameters carry (the ones every storage
// movement call declares), and the post of such a movement with @ReturnValue and
// @ErrorMessage set for the caller; a refusal rolls the call back.
StockMovement movementFromCall(ProcContext &ctx);
int postCalledMovement(ProcContext &ctx, const StockMovement &m);

// Every line of the stored document `doc.voucherId` in `doc.storageId`, as postMovement
// would post them one by one under `kind` (the same rows, values and order), in one
// statement per table: the stock rows moved in key order, so concurrent postings that
// create the same new stock rows queue instead of deadlocking. The lines must name each
// product once; the caller posts a document with a product on several lines line by line.
// With `batch`, the writes join it and the caller runs it; they read only the lines.
void postDocumentLines(ProcContext &ctx, const StockMovement &doc, const StockKind &kind, WriteBatch *batch = nullptr);

// Takes back every stock movement of a document version: the stock moves back and the rows
// are deleted. Returns the number of rows taken back.
int reverseVoucher(ProcContext &ctx, qint64 voucherId);

// Takes back one direct movement of the company: its stock moves back and the row is
// deleted. 1 done; -1 no such movement of the company; -2 the movement belongs to a
// document, which only the document's cancel or edit takes back.
int removeDirectMovement(ProcContext &ctx, qint64 companyId, qint64 movementId);

} // namespace kovira::stock
