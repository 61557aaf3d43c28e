#include "documents/model/save/DocumentSaver.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"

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
    QVariantMap values = s.header();
    values.remove(QStringLiteral("Voucher_id"));
    return values;
}

} // namespace

QString DocumentSaver::failureText(const QString &kind, const QString &text)
{
    return QStringLiteral("Σφάλμα στην καταχώρηση του παραστατικού.\rΠροσπαθήστε ξανά.") + QLatin1Char('\n') + kind + QLatin1Char('\n') + text;
}

StoreOutcome DocumentSaver::storeNew(DocumentSession &s)
{
    StoreOutcome out;
    try {
        const ProcResult r = s.db().call(QStringLiteral("VoucherStoreNew"), {{QStringLiteral("@User_ID"), s.session().User_ID},
                                                                             {QStringLiteral("@Scratch_Key"), s.scratchKey()},
                                                                             {QStringLiteral("@Values"), headerForStore(s)},
                                                                             {QStringLiteral("@Offline"), s.session().Offline ? 1 : 0}});
        out.returnValue = r.returnValue;
        out.voucherId = r.output(QStringLiteral("@Voucher_id")).toLongLong();
        out.number = r.output(QStringLiteral("@Voucher_number")).toLongLong();
        if (!out.ok()) {
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            out.message = failureText(QStringLiteral("VoucherInsert"), why.isEmpty() ? QString::number(r.returnValue) : why);
        }
    } catch (const DbError &e) {
        out.returnValue = 0;
        out.message = failureText(kindName(e.kind()), e.message());
    }
    return out;
}

StoreOutcome DocumentSaver::storeEdit(DocumentSession &s, qint64 voucherOldId)
{
    StoreOutcome out;
    try {
        const ProcResult r = s.db().call(QStringLiteral("VoucherStoreEdit"), {{QStringLiteral("@User_ID"), s.session().User_ID},
                                                                              {QStringLiteral("@Scratch_Key"), s.scratchKey()},
                                                                              {QStringLiteral("@Voucher_id"), s.voucherId()},
                                                                              {QStringLiteral("@VoucherOldID"), voucherOldId},
                                                                              {QStringLiteral("@Values"), headerForStore(s)}});
        out.returnValue = r.returnValue;
        out.voucherId = s.voucherId();
        out.number = s.value(QStringLiteral("voucher_number")).toLongLong();
        if (!out.ok()) {
            const QString why = r.output(QStringLiteral("@ErrorMessage")).toString();
            if (why == QLatin1String("VoucherCancel Failed."))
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
