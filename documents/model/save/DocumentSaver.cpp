/*
 * Stores a document through a single procedure call and turns every refusal or DbError into a
 * StoreOutcome with a text for the user. storeNew inserts a new document and storeEdit replaces a
 * stored version; both send the header values and the scratch key by which the procedure finds the
 * lines. Only storeNew deals with the offline mark, which has to be in place before the call and
 * is taken back when the store does not succeed.
 */
#include "documents/model/save/DocumentSaver.h"
#include "documents/procedures/save/StoreProcedures.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/session/OfflineMark.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"

#include <QFileInfo>

namespace kovira::docs {

namespace {

QString kindName(DbError::Kind kind)
{
    switch (kind) {
    case DbError::Kind::Connection: return QStringLiteral("Connection");
    case DbError::Kind::Statement: return QStringLiteral("Statement");
    case DbError::Kind::UnknownProcedure: return QStringLiteral("UnknownProcedure");
    case DbError::Kind::UnknownParameter: return QStringLiteral("UnknownParameter");
    case DbError::Kind::MissingParameter: return QStringLiteral("MissingParameter");
    case DbError::Kind::Procedure: return QStringLiteral("Procedure");
    case DbError::Kind::Retry: return QStringLiteral("Retry");
    }
    return {};
}

QVariantMap headerForStore(DocumentSession &s)
{
    // A copy, so the session's own header keeps its Voucher_id. The id is left out of the values
    // because each caller passes it as a separate parameter.
    QVariantMap values = s.header();
    values.remove(QStringLiteral("Voucher_id"));
    return values;
}

} // namespace

QString DocumentSaver::failureText(const QString &kind, const QString &text)
{
    // The fixed sentence, the kind and the detail each start on a line of their own.
    return QStringLiteral("Σφάλμα στην καταχώρηση του παραστατικού.\rΠροσπαθήστε ξανά.") + QLatin1Char('\n') + kind + QLatin1Char('\n') + text;
}

StoreOutcome DocumentSaver::storeNew(DocumentSession &s)
{
    StoreOutcome out;
    OfflineMark mark(s.session().Offline, QStringLiteral("Vouchers"));
    // Marking comes first so that a document cannot be stored offline without its mark. On failure
    // nothing has been sent, and returnValue is still 0, so ok() is false.
    if (!mark.set()) {
        out.message = failureText(QStringLiteral("Offline.ini"), QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου %1.").arg(Workstation::offlineIniPath()));
        return out;
    }
    try {
        // A session without a working copy may hold a negative id, which qMax turns into 0: -1 is
        // sent as 0, 57 as 57.
        const ProcResult r = proc::VoucherStoreNew(s.db(), {.User_ID = s.session().User_ID, .Scratch_Key = s.scratchKey(), .Values = headerForStore(s), .Offline = s.session().Offline ? 1 : 0,
                                                               .WorkingCopy_id = qMax<qint64>(s.voucherId(), 0)});
        out.returnValue = r.returnValue;
        out.voucherId = r.output(QStringLiteral("@Voucher_id")).toLongLong();
        out.number = r.output(QStringLiteral("@Voucher_number")).toLongLong();
        if (!out.ok()) {
            // The procedure's own text wins; without one the user sees the return code, for
            // example "-3".
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            out.message = failureText(QStringLiteral("VoucherInsert"), why.isEmpty() ? QString::number(r.returnValue) : why);
        }
    } catch (const DbError &e) {
        // Keeps ok() false wherever in the block the error was thrown, so the undo below also runs
        // for exceptions.
        out.returnValue = 0;
        out.message = failureText(kindName(e.kind()), e.message());
    }
    if (!out.ok())
        mark.undo();
    return out;
}

StoreOutcome DocumentSaver::storeEdit(DocumentSession &s, qint64 voucherOldId)
{
    StoreOutcome out;
    try {
        const ProcResult r = proc::VoucherStoreEdit(s.db(), {.User_ID = s.session().User_ID, .Scratch_Key = s.scratchKey(), .Voucher_id = s.voucherId(), .VoucherOldID = voucherOldId, .Values = headerForStore(s)});
        out.returnValue = r.returnValue;
        // Id and number come from the session, not from the procedure's output, and are filled in
        // on a refusal too. Callers must test ok() before using them.
        out.voucherId = s.voucherId();
        out.number = s.value(QStringLiteral("voucher_number")).toLongLong();
        if (!out.ok()) {
            // Cancellation is recognised by its exact text or by code -5. Other refusals are
            // wrapped by failureText, with the return code standing in for a missing text.
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            // The cancellation texts are the user's whole answer.
            if (why == QLatin1String("VoucherCancel Failed.") || r.returnValue == CancelledRefusal)
                out.message = why;
            else
                out.message = failureText(QStringLiteral("VoucherRepost"), why.isEmpty() ? QString::number(r.returnValue) : why);
        }
    } catch (const DbError &e) {
        out.returnValue = 0;
        out.message = failureText(kindName(e.kind()), e.message());
    }
    return out;
}

} // namespace kovira::docs
