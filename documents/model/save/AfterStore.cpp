/*
 * Works out what has to happen once a document is stored, without doing any of it. followUpPlan
 * walks the steps in enum order and asks followUpApplies about each one, which in turn derives the
 * two print steps from printRequests. stayOpenCommand stands apart from the plan and names the
 * command that opens the next document. Nothing here keeps state or reaches the database: results
 * depend only on the rows and facts passed in.
 */
#include "documents/model/save/AfterStore.h"

namespace kovira::docs {

namespace {

bool flag(const QVariantMap &row, const char *name) { return rowFlag(row, name); }

} // namespace

// Scans the whole map because QVariantMap looks keys up case-sensitively, while the column names
// used here vary in case (Vouchercode_canprint, VoucherCode_Resta). A missing column gives an
// invalid QVariant.
QVariant rowValue(const QVariantMap &row, const char *name)
{
    const QString key = QString::fromLatin1(name);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool rowFlag(const QVariantMap &row, const char *name)
{
    const QVariant v = rowValue(row, name);
    // A missing column, NULL, 0 and text that is not a number all read as false; any other number
    // is true, negative ones included.
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

QString stepName(FollowUpStep step)
{
    switch (step) {
    case FollowUpStep::Marks: return QStringLiteral("marks");
    case FollowUpStep::PurchaseReminder: return QStringLiteral("reminder");
    case FollowUpStep::UserSwitch: return QStringLiteral("userSwitch");
    case FollowUpStep::Settlement: return QStringLiteral("settlement");
    case FollowUpStep::ChangeDue: return QStringLiteral("changeDue");
    case FollowUpStep::ExtraData: return QStringLiteral("extraData");
    case FollowUpStep::Print: return QStringLiteral("print");
    case FollowUpStep::Envelope: return QStringLiteral("envelope");
    case FollowUpStep::PaymentPrints: return QStringLiteral("paymentPrints");
    case FollowUpStep::Email: return QStringLiteral("email");
    case FollowUpStep::Bonus: return QStringLiteral("bonus");
    case FollowUpStep::SmsReminder: return QStringLiteral("smsReminder");
    case FollowUpStep::CostFolder: return QStringLiteral("costFolder");
    }
    return {};
}

Money amountDue(const QVariantMap &header)
{
    const Money due = Money::fromVariant(rowValue(header, "Voucher_TotalValue")) - Money::fromVariant(rowValue(header, "Voucher_TotalValuePaid"));
    // Total 50.00 with 20.00 paid gives 30.00; with 60.00 paid the difference is -10.00 and the
    // result is 0.
    return due > Money() ? due : Money();
}

bool followUpApplies(FollowUpStep step, const FollowUpFacts &f)
{
    const QList<PrintRequest> prints = printRequests(f.code, f.edited);
    // Type 3, the tax-device export, counts as a document print here, so the Print step also runs
    // for codes that export instead of printing.
    auto hasPrint = [&prints](bool envelope) {
        for (const PrintRequest &r : prints)
            if ((r.voucherType == 2) == envelope)
                return true;
        return false;
    };
    switch (step) {
    case FollowUpStep::Marks: return true;
    case FollowUpStep::Settlement: return flag(f.code, "VoucherCode_VoucherCreateTransactions");
    case FollowUpStep::Print: return hasPrint(false);
    case FollowUpStep::Envelope: return hasPrint(true);
    default: break;
    }
    // Everything below is for new documents only. A step that edits must also run belongs in the
    // switch above this return.
    if (f.edited)
        return false;
    switch (step) {
    case FollowUpStep::PurchaseReminder: {
        // A parameter of "0" means that no user is to be reminded, the same as a blank one.
        const QString to = f.user2Remind.trimmed();
        return f.customerType == 2 && (f.formState == 1 || f.formState == 4) && !f.reminderInfo.isEmpty() && !to.isEmpty()
               && to != QLatin1String("0");
    }
    case FollowUpStep::UserSwitch: return f.userFromPass;
    case FollowUpStep::ChangeDue: return flag(f.code, "VoucherCode_Resta") && amountDue(f.header) > Money();
    case FollowUpStep::ExtraData: return flag(f.code, "VoucherCodeShop_ShowMore");
    case FollowUpStep::PaymentPrints: return f.customerType == 1 && flag(f.code, "VoucherCodeShop_PrintPaymentTransactions");
    case FollowUpStep::Email:
        return flag(f.code, "VoucherCodeShop_SendEmail") && rowValue(f.code, "VoucherCodeShop_EmailStored_id").toLongLong() > 0
               && !f.customerEmail.trimmed().isEmpty();
    case FollowUpStep::Bonus: return f.customerType == 1 && flag(f.code, "VoucherCodeShop_PrintBonus");
    case FollowUpStep::SmsReminder: return f.hasCustomer && flag(f.code, "VoucherCodeShop_SMSReminder");
    case FollowUpStep::CostFolder: return f.fromCostFolder;
    default: return false;
    }
}

QList<FollowUpStep> followUpPlan(const FollowUpFacts &facts)
{
    QList<FollowUpStep> out;
    // Relies on the enumerators being consecutive and declared in running order. A step added
    // after CostFolder would not be visited unless this bound moves too.
    for (int i = int(FollowUpStep::Marks); i <= int(FollowUpStep::CostFolder); ++i)
        if (followUpApplies(FollowUpStep(i), facts))
            out << FollowUpStep(i);
    return out;
}

QList<PrintRequest> printRequests(const QVariantMap &code, bool edited)
{
    QList<PrintRequest> out;
    if (edited) {
        // For an edit only the code's own columns count; VouchercodeShop_canprint is not looked
        // at.
        if (flag(code, "Vouchercode_canprint"))
            out << PrintRequest{1, false, false};
        if (flag(code, "Vouchercode_Envelopeprint"))
            out << PrintRequest{2, false, false};
        return out;
    }
    // Either the code or its shop row can switch the export on, and the signature flag is then not
    // read at all.
    const bool taxDevice = flag(code, "VouchercodeShop_adhme") || flag(code, "Vouchercode_adhme");
    if (!taxDevice) {
        if (flag(code, "Vouchercode_canprint") || flag(code, "VouchercodeShop_canprint"))
            out << PrintRequest{1, true, flag(code, "VoucherCode_usesFhmSignature") || flag(code, "VoucherCodeShop_usesFhmSignature")};
    } else {
        // The tax-device export replaces the document print.
        out << PrintRequest{3, true, false};
    }
    // Independent of the branch above, so an envelope can follow the export as well as the print.
    // It comes last because the requests are listed in opening order.
    if (flag(code, "Vouchercode_Envelopeprint"))
        out << PrintRequest{2, false, false};
    return out;
}

QString stayOpenCommand(int voucherStayOpen, int formState, int customerType, const QString &partyCode, const QString &retailCustomerCode)
{
    if (voucherStayOpen != 1 || !(formState == 1 || formState == 4 || formState == 5 || formState == 6))
        return {};
    // Purchases are settled first, so the party code is compared with the retail customer's for
    // sales only.
    if (customerType == 2)
        return QStringLiteral("Buys_Vouchers_create_btn");
    return partyCode != retailCustomerCode ? QStringLiteral("Sales_Vouchers_create_btn") : QStringLiteral("SalesRetail_Vouchers_create_btn");
}

} // namespace kovira::docs
