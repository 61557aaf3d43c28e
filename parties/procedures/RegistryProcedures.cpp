// Tax offices and professions that come from the tax registry: kept with the registry's
// code in parentheses at the end of the title, so the code finds them again.
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"

using namespace kovira;

namespace {

struct CodeTable {
    QString table, key, title;
};

CodeTable codeTable(int kind)
{
    return kind == 2 ? CodeTable{QStringLiteral("Jobs"), QStringLiteral("job_id"), QStringLiteral("job_title")}
                     : CodeTable{QStringLiteral("Doy"), QStringLiteral("doy_id"), QStringLiteral("doy_title")};
}

} // namespace

// @Kind 1 tax office (Doy), 2 profession (Jobs): the first row whose title ends with
// "(" + @Code + ")", in @Found_id (0 when none).
KOVIRA_PROCEDURE(FindRegistryCode, false,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   in(QStringLiteral("@Kind"), QMetaType::Int, 1),
                                   in(QStringLiteral("@Code"), QMetaType::QString, QString()),
                                   out(QStringLiteral("@Found_id"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     const CodeTable t = codeTable(int(ctx.integer(QStringLiteral("@Kind"))));
                     const QVariant id = ctx.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 LIKE :p ESCAPE '\\'").arg(t.key, t.table, t.title),
                                                    {{QStringLiteral("p"), u'%' + likeEscape(u'(' + ctx.text(QStringLiteral("@Code")) + u')')}});
                     ctx.setOutput(QStringLiteral("@Found_id"), id.isNull() ? 0 : id.toLongLong());
                     return 1;
                 });

// Registers a tax office or profession named by the registry: title := name + " (" + code + ")"
// (a profession's name cut to 88 characters). @New_id is the new row's key.
KOVIRA_PROCEDURE(InsertRegistryCode, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   in(QStringLiteral("@Kind"), QMetaType::Int, 1),
                                   in(QStringLiteral("@Name"), QMetaType::QString, QString()),
                                   in(QStringLiteral("@Code"), QMetaType::QString, QString()),
                                   out(QStringLiteral("@New_id"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return ctx.refuse(0);
                     const int kind = int(ctx.integer(QStringLiteral("@Kind")));
                     const CodeTable t = codeTable(kind);
                     QString name = ctx.text(QStringLiteral("@Name"));
                     if (kind == 2)
                         name = name.left(88);
                     const QString title = name + QStringLiteral(" (") + ctx.text(QStringLiteral("@Code")) + u')';
                     ctx.setOutput(QStringLiteral("@New_id"),
                                   ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (:t) RETURNING %3").arg(t.table, t.title, t.key),
                                              {{QStringLiteral("t"), title}})
                                       .toLongLong());
                     return 1;
                 });
