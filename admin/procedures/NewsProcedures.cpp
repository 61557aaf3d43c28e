// The news items a user has seen: the id of the last one he marked.
#include "admin/procedures/NewsProcedures.h"
#include "database/Procedure.h"

namespace kovira {

// Sets the acting user's own Security_User_LastNew_id; 1 when his row was changed.
KOVIRA_DEFINE_PROCEDURE(MarkNewsSeen, true, [](ProcContext &ctx) {
    const qint64 changed = ctx.exec(QStringLiteral("UPDATE Security_Users SET Security_User_LastNew_id = :n WHERE Security_User_id = :u"),
                                    {{QStringLiteral("n"), ctx.integer(QStringLiteral("@New_id"))},
                                     {QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}})
                               .numRowsAffected();
    return changed == 1 ? 1 : 0;
});

} // namespace kovira
