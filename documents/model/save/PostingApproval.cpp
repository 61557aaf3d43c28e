/*
 * Asks the user for an approval code and has a stored procedure check it against the document at
 * hand. Both entry points follow the same path: codeUse collects the header values, askCode
 * obtains the text, the procedure answers with a return value, and refusals are logged and told.
 * The posting check answers with a bool, while the discount check returns an outcome and may also
 * change the document's discount.
 */
#include "documents/model/save/PostingApproval.h"

#include "core/model/session/Session.h"
#include "core/model/util/SystemUtils.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"

#include <QDateTime>

namespace kovira::docs {

namespace {

// What both codes need of the header; nullopt when something is missing. A new sale has no
// number before the store gives it one, so the number is not asked for.
struct CodeUse {
    QDateTime date;
    QString voucherText; // "ΤΔΑ-12"
    qint64 storage = 0;
    qint64 customer = 0;
};

// Builds the values sent with either code. Date, voucher code, storage and customer are required;
// the voucher number is not, so an unnumbered document gives a text that ends in the dash, such as
// "ΤΔΑ-".
std::optional<CodeUse> codeUse(const DocumentSession &s)
{
    QString shortcut;
    // The key is matched without regard to case, as map lookup would be case-sensitive. Without a
    // match the shortcut stays empty and the text starts with the dash.
    for (auto it = s.code().constBegin(); it != s.code().constEnd(); ++it)
        if (it.key().compare(QLatin1String("vouchercode_shortcut"), Qt::CaseInsensitive) == 0)
            shortcut = it.value().toString();
    const QDate date = s.value(QStringLiteral("voucher_date")).toDate();
    CodeUse u;
    u.storage = s.value(QStringLiteral("voucher_shopstorage_id")).toLongLong();
    u.customer = s.value(QStringLiteral("voucher_Customer_ID")).toLongLong();
    if (!date.isValid() || s.code().isEmpty() || u.storage <= 0 || !s.hasCustomer())
        return std::nullopt;
    // Midnight is fixed as the time, so the same voucher date gives the same parameter whatever
    // the hour of the check.
    u.date = QDateTime(date, QTime(0, 0));
    u.voucherText = shortcut + QLatin1Char('-') + s.value(QStringLiteral("voucher_number")).toString();
    return u;
}

std::optional<QString> askCode(const ApprovalDialogs &dialogs)
{
    // An unset callback, a cancelled dialog and a blank entry all end as nullopt, which the
    // callers treat as giving up: no procedure call, no log entry and no message. Other text is
    // passed on exactly as typed, since trimming serves only the blank test.
    const std::optional<QString> typed = dialogs.askCode ? dialogs.askCode() : std::nullopt;
    if (!typed || typed->trimmed().isEmpty())
        return std::nullopt;
    return typed;
}

// A refused code leaves a trace for the administration; the typed text is not kept.
void logRefusal(DocumentSession &s, const QString &what, const CodeUse &u)
{
    WriteLog(s.db(), s.session().User_ID, what + QStringLiteral(" στο παραστατικό ") + u.voucherText);
}

} // namespace

bool PostingApproval::CheckUnlockVoucher(DocumentSession &s, const ApprovalDialogs &dialogs)
{
    auto tell = [&](const QString &text) {
        if (dialogs.tell)
            dialogs.tell(text);
    };
    const std::optional<CodeUse> u = codeUse(s);
    // An incomplete header is told before the user is asked for a code, unlike in the discount
    // check, which returns silently.
    if (!u) {
        tell(QStringLiteral("Δεν είναι δυνατή η καταχώρηση.\rCheckUnlockVoucher"));
        return false;
    }
    const std::optional<QString> typed = askCode(dialogs);
    if (!typed)
        return false;
    const ProcResult r = s.db().call(QStringLiteral("CompaniesUnlockVouchers_Check"),
                                     {{QStringLiteral("@CompanyUnlockVoucher_Pass"), *typed},
                                      {QStringLiteral("@CompanyUnlockVoucher_Date"), u->date},
                                      {QStringLiteral("@CompanyUnlockVoucher_User_id"), s.session().User_ID},
                                      {QStringLiteral("@CompanyUnlockVoucher_Voucher"), u->voucherText},
                                      {QStringLiteral("@CompanyUnlockVoucher_Shopstorage_Id"), u->storage},
                                      {QStringLiteral("@CompanyUnlockVoucher_Customer_id"), u->customer}});
    // -1 is a wrong code and -2 one already used; each is logged with the voucher text before the
    // user is told.
    if (r.returnValue == -1) {
        logRefusal(s, QStringLiteral("Λάθος κωδικός καταχώρησης"), *u);
        tell(QStringLiteral("Λάθος κωδικός καταχώρησης."));
        return false;
    }
    if (r.returnValue == -2) {
        logRefusal(s, QStringLiteral("Χρησιμοποιημένος κωδικός καταχώρησης"), *u);
        tell(QStringLiteral("Χρησιμοποιημένος κωδικός."));
        return false;
    }
    return true;
}

DiscountUnlock DiscountApproval::CheckPassToEnableDiscounts(DocumentSession &s, const ApprovalDialogs &dialogs)
{
    auto tell = [&](const QString &text) {
        if (dialogs.tell)
            dialogs.tell(text);
    };
    DiscountUnlock out;
    // Discount codes apply to customer type 1 only; other types get the default result without a
    // dialog.
    if (s.customerType() != 1)
        return out;
    const std::optional<CodeUse> u = codeUse(s);
    if (!u)
        return out;
    const std::optional<QString> typed = askCode(dialogs);
    if (!typed)
        return out;
    const ProcResult r = s.db().call(QStringLiteral("CompaniesUnlockDiscounts_Check"),
                                     {{QStringLiteral("@CompanyUnlockDiscount_Pass"), *typed},
                                      {QStringLiteral("@CompanyUnlockDiscount_Date"), u->date},
                                      {QStringLiteral("@CompanyUnlockDiscount_User_id"), s.session().User_ID},
                                      {QStringLiteral("@CompanyUnlockDiscount_Voucher"), u->voucherText},
                                      {QStringLiteral("@CompanyUnlockDiscount_Shopstorage_Id"), u->storage},
                                      {QStringLiteral("@CompanyUnlockDiscount_Customer_id"), u->customer}});
    // A null or blank output would not be a number to parse, so it becomes a default Money, which
    // leads to the branch without a maximum.
    const QString maxText = r.output(QStringLiteral("@CompanyUnlockDiscount_maxDiscount")).toString().trimmed();
    const Money max = maxText.isEmpty() ? Money() : Money::fromVariant(maxText);
    // Return value 1 splits in two. With a maximum of 15 the document discount is set to 15 and
    // the outcome is Granted; with an empty or zero maximum the last test for 1 below gives
    // Unlocked. This test must stay ahead of that one, or the maximum would not be applied.
    if (r.returnValue == 1 && max.isPositive()) {
        s.setDocumentDiscount(max);
        out.outcome = DiscountUnlock::Granted;
        out.maxDiscount = max;
        tell(QStringLiteral("Οι εκπτώσεις ενεργοποιήθηκαν."));
    } else if (r.returnValue == -1) {
        out.outcome = DiscountUnlock::Wrong;
        logRefusal(s, QStringLiteral("Λάθος κωδικός εκπτώσεων"), *u);
        tell(QStringLiteral("Λάθος κωδικός Εκπτώσεων."));
    } else if (r.returnValue == -2) {
        out.outcome = DiscountUnlock::Used;
        logRefusal(s, QStringLiteral("Χρησιμοποιημένος κωδικός εκπτώσεων"), *u);
        tell(QStringLiteral("Χρησιμοποιημένος κωδικός εκπτώσεων."));
    } else if (r.returnValue == 1) {
        // The code was accepted without a positive maximum, so the document discount stays as it
        // was and maxDiscount is not filled.
        out.outcome = DiscountUnlock::Unlocked;
        tell(QStringLiteral("Οι εκπτώσεις ενεργοποιήθηκαν."));
    } else {
        // Remaining return values are neither told nor logged; the caller learns of them only
        // through the outcome.
        out.outcome = DiscountUnlock::Other;
    }
    return out;
}

} // namespace kovira::docs
