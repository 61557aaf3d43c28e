#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(VoucherInsert, Company,
                         (User_ID, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (Voucher_id, required, Int, Voucher),
                         (Type, in, Int, None, 1),
                         (ErrorMessage, out, QString, None))

#include "database/Binds.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira {
class ProcContext;
namespace docs {
// VoucherInsert's body, run inside the caller's procedure: for a caller that refuses on
// any result but 1, so no savepoint of its own is needed, and whose header is its user's
// company's by construction. `headerJustWritten`: the caller inserted the header in this
// transaction. *number gets the stored document's number.
int insertVoucher(ProcContext &ctx, qint64 user, const QString &scratchKey, qint64 voucherId, int type, bool headerJustWritten,
                  QVariant *number = nullptr);
// The same for a new document whose header row (Vouchers `columns` given `values`, SQL
// expressions over `headerValues`) it writes in the same step; *voucherId gets its id.
int insertNewVoucher(ProcContext &ctx, qint64 user, const QString &scratchKey, const QStringList &columns, const QStringList &values,
                     const Binds &headerValues, qint64 *voucherId, QVariant *number);
} // namespace docs
} // namespace kovira
