/*
 * Keeps the writable column names of a voucher header in one list and translates a name typed in
 * any case into the spelling of that list. The lookup tests the identity column first and then
 * walks the same list the writers use, so adding a name to the list makes it known to both.
 */
#pragma once

// The columns of `Vouchers` as the schema spells them: header values are keyed by these
// names, and only these names ever reach the SQL text of a header write.
#include <QString>
#include <QStringList>

namespace kovira::docs {

// Both members are static and there is no per-object state, so no instance is needed.
struct VoucherColumns {
    // Every column but the identity `Voucher_id`.
    static const QStringList &writable()
    {
        // Built once on first use. The spelling of each entry matters, because canonical returns
        // it unchanged, and the prefix is Voucher_ in some names and voucher_ in others. Note the
        // near twins Voucher_sxetiko_id and voucher_sxetika_id, which differ by one letter beyond
        // case and are separate columns. A column left out of this list is unknown to canonical.
        static const QStringList names{
            QStringLiteral("Voucher_StaticID"),
            QStringLiteral("Voucher_Company_ID"),
            QStringLiteral("voucher_vouchercode_id"),
            QStringLiteral("voucher_number"),
            QStringLiteral("voucher_date"),
            QStringLiteral("voucher_dateofdelivery"),
            QStringLiteral("voucher_time"),
            QStringLiteral("voucher_shopstorage_id"),
            QStringLiteral("voucher_shopstorage2Transfer_id"),
            QStringLiteral("voucher_Customer_ID"),
            QStringLiteral("voucher_customer_code"),
            QStringLiteral("voucher_customer_name"),
            QStringLiteral("voucher_customer_address"),
            QStringLiteral("voucher_customer_district"),
            QStringLiteral("voucher_customer_city"),
            QStringLiteral("voucher_customer_zipcode"),
            QStringLiteral("voucher_customer_branch_id"),
            QStringLiteral("voucher_vatstate_id"),
            QStringLiteral("voucher_salesman_id"),
            QStringLiteral("voucher_paymentway_id"),
            QStringLiteral("voucher_shipmentway_id"),
            QStringLiteral("voucher_payman_id"),
            QStringLiteral("voucher_whymove_id"),
            QStringLiteral("voucher_loadingPlace"),
            QStringLiteral("voucher_DestinationPlace"),
            QStringLiteral("voucher_info"),
            QStringLiteral("voucher_discount"),
            QStringLiteral("voucher_netdiscountvalue"),
            QStringLiteral("voucher_expenses"),
            QStringLiteral("voucher_expensesVatValue"),
            QStringLiteral("voucher_ProductsNetValue"),
            QStringLiteral("voucher_ProductsVatValue"),
            QStringLiteral("voucher_netvalue"),
            QStringLiteral("voucher_vatvalue"),
            QStringLiteral("voucher_totalvalue"),
            QStringLiteral("voucher_SumDetails"),
            QStringLiteral("Voucher_TotalValuePaid"),
            QStringLiteral("Voucher_Currency_id"),
            QStringLiteral("Voucher_Isotimia"),
            QStringLiteral("voucher_CurrencyNetvalue"),
            QStringLiteral("voucher_CurrencyVatvalue"),
            QStringLiteral("voucher_CurrencyTotalvalue"),
            QStringLiteral("voucher_manualUse"),
            QStringLiteral("voucher_manualNetValue"),
            QStringLiteral("voucher_manualVatValue"),
            QStringLiteral("voucher_manualTotalValue"),
            QStringLiteral("voucher_EnvelopeNumber"),
            QStringLiteral("voucher_FHM_Code"),
            QStringLiteral("Voucher_sxetiko_id"),
            QStringLiteral("voucher_sxetika_id"),
            QStringLiteral("voucher_syndeomeno"),
            QStringLiteral("voucher_User_ID"),
            QStringLiteral("voucher_VoucherStatus_id"),
            QStringLiteral("voucher_voucherstate_id"),
            QStringLiteral("voucher_offline"),
            QStringLiteral("voucher_offLineID"),
            QStringLiteral("Voucher_myMode"),
            QStringLiteral("Voucher_Canceled"),
            QStringLiteral("Voucher_old_Customer_Balance"),
            QStringLiteral("Voucher_new_Customer_Balance"),
            QStringLiteral("Voucher_NetCost"),
            QStringLiteral("Voucher_MyData_Mark"),
            QStringLiteral("Voucher_MyData_InvoiceUid"),
            QStringLiteral("Voucher_MyData_ResponseCode"),
            QStringLiteral("Voucher_MyData_SendDate"),
            QStringLiteral("Voucher_MyData_CancelInvoice"),
        };
        // The reference stays valid for the rest of the program, so callers need not copy the
        // list.
        return names;
    }
    // The schema's spelling of a column name in any case ("voucher_id" → "Voucher_id"); empty when unknown.
    static QString canonical(const QString &name)
    {
        // The identity is not in writable(), so it needs its own test. It follows that a non-empty
        // result does not prove a column may be written: "VOUCHER_ID" gives "Voucher_id", which a
        // header write has to leave out.
        if (name.compare(QLatin1String("Voucher_id"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Voucher_id");
        // Whole names are compared, so "voucher_date" cannot match "voucher_dateofdelivery".
        // Nothing is trimmed: a name with a space around it is unknown.
        for (const QString &c : writable())
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        // A null QString, to be tested with isEmpty() before the name is put into SQL text.
        return {};
    }
};

} // namespace kovira::docs
