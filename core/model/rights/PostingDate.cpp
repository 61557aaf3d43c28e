/*
 * Guards a stock movement's date before it is stored or deleted, and logs the outcome of a typed
 * administrator code. The closed stock year is tested first and ends the matter; otherwise the
 * date-lock check decides, using a wrapped copy of the caller's dialogs.
 */
#include "core/model/rights/PostingDate.h"

#include "core/model/session/Session.h"
#include "core/model/util/Numbers.h"
#include "core/model/util/SystemUtils.h"

namespace kovira {

QString postingActionText(PostingAction action)
{
    return action == PostingAction::Delete ? QStringLiteral("Η Διαγραφή δεν θα εκτελεστεί.") : QStringLiteral("Η Καταχώρηση δεν θα εκτελεστεί.");
}

QString lockedStockYearMessage()
{
    return QStringLiteral("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\nΗ Καταχώρηση δεν θα εκτελεστεί.");
}

bool CheckPostingDate(Database &db, const Session &session, const QDateTime &date, bool checkFiscalYear, PostingAction action,
                      const DateLockDialogs &dialogs)
{
    const QDate day = date.date();
    if (checkFiscalYear && day.isValid() && !ProductsPeriodOpen(db, day.year())) {
        if (dialogs.tell)
            dialogs.tell(lockedStockYearMessage());
        return false;
    }
    // The prompt is wrapped so that the outcome of a typed code can be logged.
    bool asked = false;
    DateLockDialogs watched = dialogs;
    // The wrapper notes that the prompt was reached; a missing askCode counts as cancelled. It
    // captures locals by reference, so it must not outlive this call.
    watched.askCode = [&]() -> std::optional<QString> {
        asked = true;
        return dialogs.askCode ? dialogs.askCode() : std::nullopt;
    };
    const bool ok = CheckCompanyDateLock(db, session, day, true, postingActionText(action), watched);
    // Nothing is logged when the date was not locked or the company has no code, as the prompt
    // never came up.
    if (asked) {
        const QString what = action == PostingAction::Delete ? QStringLiteral("διαγραφή") : QStringLiteral("καταχώρηση");
        WriteLog(db, session.User_ID,
                 (ok ? QStringLiteral("Σωστός κωδικός Administrator: %1 κίνησης με ημερομηνία %2 (χρήστης %3).")
                     : QStringLiteral("Λάθος κωδικός Administrator: %1 κίνησης με ημερομηνία %2 (χρήστης %3) δεν εκτελέστηκε."))
                     .arg(what, day.toString(QStringLiteral("dd/MM/yyyy")), session.Username));
    }
    return ok;
}

} // namespace kovira
