#include "documents/model/save/PostingApproval.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"

#include <QDateTime>

namespace kovira::docs {

bool PostingApproval::CheckUnlockVoucher(DocumentSession &s, const ApprovalDialogs &dialogs)
{
    auto tell = [&](const QString &text) {
        if (dialogs.tell)
            dialogs.tell(text);
    };
    QString shortcut;
    for (auto it = s.code().constBegin(); it != s.code().constEnd(); ++it)
        if (it.key().compare(QLatin1String("vouchercode_shortcut"), Qt::CaseInsensitive) == 0)
            shortcut = it.value().toString();
    const QDate date = s.value(QStringLiteral("voucher_date")).toDate();
    const qint64 storage = s.value(QStringLiteral("voucher_shopstorage_id")).toLongLong();
    const qint64 customer = s.value(QStringLiteral("voucher_Customer_ID")).toLongLong();
    // A new sale has no number before the store gives it one, so the number is not asked for.
    if (!date.isValid() || s.code().isEmpty() || storage <= 0 || !s.hasCustomer()) {
        tell(QStringLiteral("Δεν είναι δυνατή η καταχώρηση.\rCheckUnlockVoucher"));
        return false;
    }
    const std::optional<QString> typed = dialogs.askCode ? dialogs.askCode() : std::nullopt;
    if (!typed || typed->trimmed().isEmpty())
        return false;
    const QString number = s.value(QStringLiteral("voucher_number")).toString();
    const ProcResult r = s.db().call(QStringLiteral("CompaniesUnlockVouchers_Check"),
                                     {{QStringLiteral("@CompanyUnlockVoucher_Pass"), *typed},
                                      {QStringLiteral("@CompanyUnlockVoucher_Date"), QDateTime(date, QTime(0, 0))},
                                      {QStringLiteral("@CompanyUnlockVoucher_User_id"), s.session().User_ID},
                                      {QStringLiteral("@CompanyUnlockVoucher_Voucher"), shortcut + QLatin1Char('-') + number},
                                      {QStringLiteral("@CompanyUnlockVoucher_Shopstorage_Id"), storage},
                                      {QStringLiteral("@CompanyUnlockVoucher_Customer_id"), customer}});
    if (r.returnValue == -1) {
        tell(QStringLiteral("Λάθος κωδικός καταχώρησης."));
        return false;
    }
    if (r.returnValue == -2) {
        tell(QStringLiteral("Χρησιμοποιημένος κωδικός."));
        return false;
    }
    return true;
}

} // namespace kovira::docs
