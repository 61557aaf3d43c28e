// Deleting a print template: its fields go with it; a template that a document code still
// prints with is kept, so those documents never lose their layout.
#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"

#include <QSqlQuery>

using namespace kovira;

// 1 deleted; -1 a document code names it; 0 no such template or an unknown user.
KOVIRA_PROCEDURE(Delete_PrintTemplate, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int), required(QStringLiteral("@Template_ID"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), ctx.integer(QStringLiteral("@Template_ID"))}};
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Print_Templates WHERE Template_ID = :id"), byId).toInt() == 0)
                         return ctx.refuse(0);
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_Template_id = :id"), byId).toInt() > 0)
                         return ctx.refuse(-1);
                     ctx.exec(QStringLiteral("DELETE FROM Print_Templates_Details WHERE TemplateDetail_Template_ID = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM Print_Templates WHERE Template_ID = :id"), byId);
                     return 1;
                 });

// Deleting one field of a template. 1 deleted, 0 none.
KOVIRA_PROCEDURE(Delete_PrintTemplateDetail, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@TemplateDetail_ID"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return ctx.refuse(0);
                     QSqlQuery &q = ctx.exec(QStringLiteral("DELETE FROM Print_Templates_Details WHERE TemplateDetail_ID = :id"),
                                             {{QStringLiteral("id"), ctx.integer(QStringLiteral("@TemplateDetail_ID"))}});
                     return q.numRowsAffected() > 0 ? 1 : 0;
                 });
