// The program file kept in the active Updates row with its detached signature.
#include "database/Procedure.h"

namespace kovira {

// Empties the program file of every row, then stores @Exe and @Signature in the active
// row, in one transaction: 1 stored; 0 (nothing changed) when there is not exactly one
// active row or the file is empty.
KOVIRA_PROCEDURE(StoreUpdateExe, true,
                 (QList<ParamSpec>{required(QStringLiteral("@Exe"), QMetaType::QByteArray),
                                   in(QStringLiteral("@Signature"), QMetaType::QByteArray)}),
                 [](ProcContext &ctx) {
                     const QByteArray exe = ctx.param(QStringLiteral("@Exe")).toByteArray();
                     if (exe.isEmpty())
                         return ctx.refuse(0);
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Updates WHERE Update_isActive = 1")).toInt() != 1)
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("UPDATE Updates SET Update_EXE = NULL, Update_EXE_Signature = NULL"
                                             " WHERE Update_EXE IS NOT NULL OR Update_EXE_Signature IS NOT NULL"));
                     ctx.exec(QStringLiteral("UPDATE Updates SET Update_EXE = :exe, Update_EXE_Signature = :sig WHERE Update_isActive = 1"),
                              {{QStringLiteral("exe"), exe}, {QStringLiteral("sig"), ctx.param(QStringLiteral("@Signature")).toByteArray()}});
                     return 1;
                 });

// The active row's version, program file and signature (one result set); 0 and no rows
// when there is not exactly one active row.
KOVIRA_PROCEDURE(SelectUpdateExe, false, (QList<ParamSpec>{}), [](ProcContext &ctx) {
    const ResultSet rows = ctx.select(QStringLiteral("SELECT Update_id, Update_Version, Update_EXE, Update_EXE_Signature FROM Updates"
                                                     " WHERE Update_isActive = 1"));
    if (rows.rowCount() != 1)
        return 0;
    ctx.returnRows(rows);
    return 1;
});

} // namespace kovira
