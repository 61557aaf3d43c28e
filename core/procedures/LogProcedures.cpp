// The action log: one row per audited user action, stamped by the server's clock.
#include "database/Procedure.h"

namespace kovira {

namespace {

constexpr qsizetype LogDescriptionMax = 4000; // Logs.Log_Description

// A description longer than the column is cut rather than lost with the whole entry.
QString fitDescription(QString text)
{
    if (text.isNull())
        return QStringLiteral("");
    if (text.size() > LogDescriptionMax) {
        qsizetype end = LogDescriptionMax;
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text.truncate(end);
    }
    return text;
}

} // namespace

// Returns 1; @Log_id is the new row's key.
KOVIRA_PROCEDURE(InsertLog, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Log_Description"), QMetaType::QString),
                                   out(QStringLiteral("@Log_id"), QMetaType::LongLong)}),
                 [](ProcContext &ctx) {
                     const QVariant id = ctx.scalar(
                         QStringLiteral("INSERT INTO Logs (Log_User_id, Log_RealDate, Log_Description)"
                                        " VALUES (:user, %1, :description)%2")
                             .arg(ctx.dialect().now(), ctx.dialect().returning(QStringLiteral("Log_id"))),
                         {{QStringLiteral("user"), ctx.integer(QStringLiteral("@User_id"))},
                          {QStringLiteral("description"), fitDescription(ctx.text(QStringLiteral("@Log_Description")))}});
                     ctx.setOutput(QStringLiteral("@Log_id"), id.toLongLong());
                     return 1;
                 });

} // namespace kovira
