#include "documents/model/save/AfterStore.h"

namespace kovira::docs {

namespace {

bool flag(const QVariantMap &row, const char *name)
{
    const QString key = QString::fromLatin1(name);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return !it.value().isNull() && it.value().toInt() != 0;
    return false;
}

} // namespace

QList<PrintRequest> printRequests(const QVariantMap &code, bool edited)
{
    QList<PrintRequest> out;
    if (edited) {
        if (flag(code, "Vouchercode_canprint"))
            out << PrintRequest{1, false, false};
        if (flag(code, "Vouchercode_Envelopeprint"))
            out << PrintRequest{2, false, false};
        return out;
    }
    const bool taxDevice = flag(code, "VouchercodeShop_adhme") || flag(code, "Vouchercode_adhme");
    if (!taxDevice) {
        if (flag(code, "Vouchercode_canprint") || flag(code, "VouchercodeShop_canprint"))
            out << PrintRequest{1, true, flag(code, "VoucherCode_usesFhmSignature") || flag(code, "VoucherCodeShop_usesFhmSignature")};
    } else {
        // The tax-device export replaces the document print.
        out << PrintRequest{3, true, false};
    }
    if (flag(code, "Vouchercode_Envelopeprint"))
        out << PrintRequest{2, false, false};
    return out;
}

QString stayOpenCommand(int voucherStayOpen, int formState, int customerType, const QString &partyCode, const QString &retailCustomerCode)
{
    if (voucherStayOpen != 1 || !(formState == 1 || formState == 4 || formState == 5 || formState == 6))
        return {};
    if (customerType == 2)
        return QStringLiteral("Buys_Vouchers_create_btn");
    return partyCode != retailCustomerCode ? QStringLiteral("Sales_Vouchers_create_btn") : QStringLiteral("SalesRetail_Vouchers_create_btn");
}

} // namespace kovira::docs
