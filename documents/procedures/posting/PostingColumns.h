#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kovira::posting {

// The line columns a stored line and a scratch line share and a move copies as they are
// (keys, owner, slot, header, storage and the static ids are set by the move itself).
inline const QStringList &lineColumns()
{
    static const QStringList c = QStringLiteral(
        "voucherdetail_product_id,voucherdetail_productcode,voucherdetail_productdescription,voucherdetail_measures_id,"
        "voucherdetail_quantity,voucherdetail_productprice,voucherdetail_discountpercentage,voucherdetail_discountpercentage1,"
        "voucherdetail_discountvalue,voucherdetail_netvalue,voucherdetail_vatstate_id,voucherdetail_vatstate_percentage,"
        "voucherdetail_VatValue,voucherdetail_ProductVatValue,voucherdetail_ProductVatValueFloat,voucherdetail_expenses,"
        "voucherdetail_ExpensesVatValue,voucherdetail_ExpensesVatValueFloat,voucherdetail_finalPrice,voucherdetail_calcFrom,"
        "voucherdetail_IsExpense,voucherdetail_convertedQ,voucherdetail_productLot_id,voucherdetail_BPused,"
        "voucherdetail_vatexclude_id,voucherdetail_comments")
                                     .split(u',');
    return c;
}

// The shared line columns but those a copy works out itself (quantity, value …).
inline QStringList lineColumnsWithout(std::initializer_list<const char *> computed)
{
    QStringList out;
    for (const QString &c : lineColumns()) {
        bool skip = false;
        for (const char *x : computed)
            skip = skip || c.compare(QLatin1String(x), Qt::CaseInsensitive) == 0;
        if (!skip)
            out << c;
    }
    return out;
}

inline const QStringList &chargeColumns()
{
    static const QStringList c =
        QStringLiteral("vouchercharge_charge_id,vouchercharge_netvalue,vouchercharge_vatvalue,vouchercharge_finalprice").split(u',');
    return c;
}

inline const QStringList &addColumns()
{
    static const QStringList c = QStringLiteral(
        "VoucherAdd_Insurance_id,VoucherAdd_MemberShipNo,VoucherAdd_InsurancePolicy_id,VoucherAdd_InsurancePolicyClass_id,"
        "VoucherAdd_Doctor_id,VoucherAdd_PONumber,VoucherAdd_GRN,VoucherAdd_Employee_id,VoucherAdd_DeliveryNote,"
        "VoucherAdd_Insurance_SupervisorCode,VoucherAdd_ApprovalAmount,VoucherAdd_DeductableAmount,VoucherAdd_DeductablePercentage,"
        "VoucherAdd_DeductableLimit,VoucherAdd_CustomerPayable,VoucherAdd_Info,VoucherAdd_ApprovalCode,VoucherAdd_InsurancePolicy,"
        "VoucherAdd_InsurancePolicyClass,VoucherAdd_InsurancePolicyCompany,VoucherAdd_InsurancePolicyNetwork")
                                     .split(u',');
    return c;
}

inline const QStringList &snColumns()
{
    static const QStringList c = QStringLiteral("VoucherSN_Product_id,VoucherSN_SerialNumber,VoucherSN_SNStatus_id").split(u',');
    return c;
}

// The workstation slot of scratch rows: a key left out is the empty slot, never NULL.
inline QString slotKey(const QString &key) { return key.isNull() ? QStringLiteral("") : key; }

// "a, b, c" or "x.a, x.b, x.c"
inline QString joined(const QStringList &columns, const QString &alias = {})
{
    if (alias.isEmpty())
        return columns.join(QStringLiteral(", "));
    QStringList out;
    out.reserve(columns.size());
    for (const QString &c : columns)
        out << alias + u'.' + c;
    return out.join(QStringLiteral(", "));
}

} // namespace kovira::posting
