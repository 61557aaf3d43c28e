/*
 * Tests a date against the company's lock day and, when it is locked, lets a user go on with an
 * administrator code. CheckCompanyDateLock runs the whole sequence: IsDateLocked needs only the
 * session, so the database is asked only once a date is known to be locked. The dialogs arrive as
 * callbacks in DateLockDialogs, and standard() supplies the real windows.
 */
#include "core/RightsDateLock.h"

#include "core/MessageBox.h"
#include "core/Session.h"
#include "database/Procedure.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kovira {

// The lock day itself is locked: with a lock on the 15th, the 15th is refused and the 16th passes.
// An invalid date or lock day locks nothing, and so does periodOpen false.
bool IsDateLocked(const Session &session, const QDate &date, bool periodOpen)
{
    if (!periodOpen || !session.Company_Up2ChangeDateActive || !date.isValid())
        return false;
    const QDate lock = session.Company_Up2ChangeDate.date();
    return lock.isValid() && date <= lock;
}

bool CompanyHasAdminPass(Database &db, int userId, int companyId)
{
    return db.call(QStringLiteral("CompanyHasAdminPass"), {{QStringLiteral("@User_id"), userId}, {QStringLiteral("@Company_id"), companyId}})
               .returnValue
        == 1;
}

AdminCodeCheck CheckAdminCode(Database &db, int userId, int companyId, const QString &typed)
{
    const int r = db.call(QStringLiteral("CheckCompanyAdminPass"), {{QStringLiteral("@User_id"), userId},
                                                                    {QStringLiteral("@Company_id"), companyId},
                                                                    {QStringLiteral("@AdminPass"), typed}})
                      .returnValue;
    // Every return value other than 1 and 2 counts as NoCode.
    return r == 1 ? AdminCodeCheck::Right : r == 2 ? AdminCodeCheck::Wrong : AdminCodeCheck::NoCode;
}

DateLockDialogs DateLockDialogs::standard(QWidget *parent)
{
    DateLockDialogs d;
    d.refuse = [](const QString &explanation) {
        ShowMessageBox(QStringLiteral(" Έλεγχος Ημερομηνιών κινήσεων"), QStringLiteral("Η ημερομηνία δεν είναι αποδεκτή !"), explanation,
                       false, false, true, QStringLiteral("Attention"));
    };
    d.askCode = [parent]() -> std::optional<QString> {
        bool ok = false;
        const QString code = QInputDialog::getText(parent, QStringLiteral("Εισάγετε αναγνωριστικό"), QStringLiteral("Κωδικός Administrator"),
                                                   QLineEdit::Password, QString(), &ok);
        // Cancel gives no value, while OK on an empty box gives an empty code that is still
        // checked.
        if (!ok)
            return std::nullopt;
        return code;
    };
    // The parent is captured as a plain pointer, so it must live as long as these callbacks are
    // used.
    d.tell = [parent](const QString &text) { QMessageBox::information(parent, QString(), text); };
    return d;
}

bool CheckCompanyDateLock(Database &db, const Session &session, const QDate &date, bool periodOpen, const QString &explanation,
                          const DateLockDialogs &dialogs)
{
    if (!IsDateLocked(session, date, periodOpen))
        return true;
    dialogs.refuse(explanation);
    // The refusal has already been shown, so this user gets no second message.
    if (!CompanyHasAdminPass(db, session.User_ID, session.Company_ID))
        return false;
    const std::optional<QString> typed = dialogs.askCode();
    // A cancelled dialog stops at the first test without a database call. It then ends like a
    // wrong code, with the message below and false.
    if (typed && CheckAdminCode(db, session.User_ID, session.Company_ID, *typed) == AdminCodeCheck::Right) {
        dialogs.tell(QStringLiteral("Σωστός κωδικός Administrator."));
        return true;
    }
    dialogs.tell(QStringLiteral("Λάθος κωδικός Administrator."));
    return false;
}

} // namespace kovira
