/*
 * Decides whether an entry may be written despite the company's change-lock date. A date outside
 * the lock passes at once; a locked one is first refused, and the administrator code is then asked
 * for if the company has one. Stored procedures judge the code, and their return values are mapped
 * here.
 */
#include "core/model/rights/DateLock.h"
#include "core/procedures/RightsProcedures.h"

#include "core/model/session/Session.h"
#include "database/Procedure.h"


namespace kovira {

bool IsDateLocked(const Session &session, const QDate &date, bool periodOpen)
{
    if (!periodOpen || !session.Company_Up2ChangeDateActive || !date.isValid())
        return false;
    const QDate lock = session.Company_Up2ChangeDate.date();
    // The lock day itself is locked: with a lock of 31 December, 31 December is refused and 1
    // January passes.
    return lock.isValid() && date <= lock;
}

bool CompanyHasAdminPass(Database &db, int userId, int companyId)
{
    return proc::CompanyHasAdminPass(db, {.User_id = userId, .Company_id = companyId})
               .returnValue
        == 1;
}

AdminCodeCheck CheckAdminCode(Database &db, int userId, int companyId, const QString &typed)
{
    const int r = proc::CheckCompanyAdminPass(db, {.User_id = userId, .Company_id = companyId, .AdminPass = typed})
                      .returnValue;
    return r == 1 ? AdminCodeCheck::Right : r == 2 ? AdminCodeCheck::Wrong : AdminCodeCheck::NoCode;
}

bool CheckCompanyDateLock(Database &db, const Session &session, const QDate &date, bool periodOpen, const QString &explanation,
                          const DateLockDialogs &dialogs)
{
    if (!IsDateLocked(session, date, periodOpen))
        return true;
    // The dialogs are called without a test, so the caller must set all three.
    dialogs.refuse(explanation);
    if (!CompanyHasAdminPass(db, session.User_ID, session.Company_ID))
        return false;
    const std::optional<QString> typed = dialogs.askCode();
    // A cancelled prompt skips the database check and ends like a wrong code.
    if (typed && CheckAdminCode(db, session.User_ID, session.Company_ID, *typed) == AdminCodeCheck::Right) {
        dialogs.tell(QStringLiteral("Σωστός κωδικός Administrator."));
        return true;
    }
    dialogs.tell(QStringLiteral("Λάθος κωδικός Administrator."));
    return false;
}

} // namespace kovira
