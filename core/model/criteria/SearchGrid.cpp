/*
 * Reduces a stored user parameter to a grid mode of 1 or 0, with a database error counted as 0.
 */
#include "core/model/criteria/SearchGrid.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"

namespace kovira::criteria {

int searchGridMode(Database &db, qint64 userId, qint64 companyId)
{
    try {
        const ProcResult r =
            proc::SelectParameter(db, {.User_id = userId, .Parameter_Code = QStringLiteral("UseServerModeGridInSearches"), .Company_id = companyId});
        // Surrounding blanks are ignored; an empty or different value gives 0.
        return r.output(QStringLiteral("@Value1")).toString().trimmed() == u"1" ? 1 : 0;
    } catch (const DbError &) {
        return 0;
    }
}

} // namespace kovira::criteria
