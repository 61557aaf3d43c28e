/*
 * Hands a stored document over to another user who proves themselves with a name and a code. The
 * given version's static id is looked up first, then the dialog and the procedure alternate until
 * a match, a cancel or the last attempt. The connected user is sent along as the one asking, and
 * the session itself is not changed.
 */
#include "documents/model/save/UserSwitch.h"

#include "core/model/session/Session.h"
#include "core/model/util/SystemUtils.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/followup/FollowUpProcedures.h"

namespace kovira::docs {

qint64 UserSwitch::ChangeUserFromPass(Database &db, const Session &session, qint64 voucherId, const UserSwitchDialogs &dialogs)
{
    auto tell = [&](const QString &text) {
        if (dialogs.tell)
            dialogs.tell(text);
    };
    // The company condition keeps a document of another company from being found; without a
    // positive static id the user is not asked at all.
    const qint64 staticId = db.scalar(QStringLiteral("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                      {{QStringLiteral("v"), voucherId}, {QStringLiteral("c"), session.Company_ID}})
                                .toLongLong();
    if (staticId <= 0 || !dialogs.askUser)
        return 0;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        const std::optional<std::pair<QString, QString>> answer = dialogs.askUser();
        if (!answer)
            return 0;
        // A blank name or empty code skips the procedure but still uses up an attempt and is
        // logged.
        if (!answer->first.trimmed().isEmpty() && !answer->second.isEmpty()) {
            const ProcResult r = proc::UpdateVoucherFromSecretPass(
                db, {.User_id = session.User_ID, .Username = answer->first, .SecretPass = answer->second, .Voucher_id = staticId});
            if (r.returnValue == 1)
                return r.output(QStringLiteral("@Switched_User_id")).toLongLong();
        }
        // The name is kept for the administration; the code never is.
        WriteLog(db, session.User_ID,
                 QStringLiteral("Αποτυχημένη αλλαγή χρήστη παραστατικού %1 (όνομα \"%2\")").arg(staticId).arg(answer->first.trimmed().left(200)));
        // With three attempts this appears after the first and second; the third failure gets only
        // the closing message.
        if (attempt < MaxAttempts)
            tell(QStringLiteral("Δεν βρέθηκε χρήστης, ξαναπροσπαθήστε!"));
    }
    tell(QStringLiteral("Δεν βρέθηκε χρήστης. Το παραστατικό παραμένει στον χρήστη που το καταχώρησε."));
    return 0;
}

} // namespace kovira::docs
