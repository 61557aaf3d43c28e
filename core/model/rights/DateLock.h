#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace kovira {

class Database;
class Session;

// The company's change-lock date: storing or deleting an entry dated on or before it is
// refused unless the user types the company's administrator code. The code is checked
// by CheckCompanyAdminPass against its salted hash; the client never holds it.
enum class AdminCodeCheck { NoCode = 0, Right = 1, Wrong = 2 };

// Whether the rule applies: the lock is active, the fiscal year of the date is open and
// the date is on or before the lock date.
bool IsDateLocked(const Session &session, const QDate &date, bool periodOpen);

// Whether the company has an administrator code.
bool CompanyHasAdminPass(Database &db, int userId, int companyId);
AdminCodeCheck CheckAdminCode(Database &db, int userId, int companyId, const QString &typed);

// How the lock talks to the user; the form passes the system's message box and a masked
// prompt ("Εισάγετε αναγνωριστικό" / "Κωδικός Administrator"), standardDateLockDialogs().
struct DateLockDialogs {
    std::function<void(const QString &explanation)> refuse;
    std::function<std::optional<QString>()> askCode; // nullopt when cancelled
    std::function<void(const QString &text)> tell;
};

// The rule of an entry or deletion command, before it writes: true when the command may go on.
bool CheckCompanyDateLock(Database &db, const Session &session, const QDate &date, bool periodOpen,
                          const QString &explanation, const DateLockDialogs &dialogs);

} // namespace kovira
