/*
 * Builds the print data of one customer transaction, called by the name SelectTransaction4Print. A
 * single joined select fetches the transaction with its titles and document numbers, limited to
 * the acting user's company. A pass in C++ then rewrites the time cells through timeText and
 * appends the total in words in two forms. The two new column names are added before that pass, so
 * the pass has to add exactly two cells to each row to keep names and cells aligned.
 */
#include "documents/procedures/print/TransactionPrintProcedures.h"

#include "database/Dialect.h"
#include "documents/procedures/print/NumToWords.h"
#include "reference/procedures/ReferenceScope.h"

#include <QTime>

namespace kovira {

namespace {
// Reads the literal as UTF-8, which the Greek texts bound to :own and :doc depend on.
QString s(const char *t) { return QString::fromUtf8(t); }

// "14:05:09:000" from the stored "14:05:09" (or with milliseconds); other text as it is.
QString timeText(const QVariant &stored)
{
    const QString t = stored.toString().trimmed();
    // A format must match the whole text, so each accepted form has its own entry: "9:05:09" fails
    // on HH, passes as H:mm:ss and prints "09:05:09:000", while "14:05" prints "14:05:00:000".
    for (const char *f : {"HH:mm:ss.zzz", "HH:mm:ss", "H:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(f));
        if (time.isValid())
            return time.toString(s("HH:mm:ss:zzz"));
    }
    return t;
}
} // namespace

KOVIRA_DEFINE_PROCEDURE(SelectTransaction4Print, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Dialect &d = ctx.dialect();
    const QString ownNumber = d.castText(s("COALESCE(t.CustomerTransaction_VoucherNumber, '0')"));
    // A transaction whose voucher id is null or 0 prints its own number, otherwise shortcut-number
    // such as "AB-12". The COALESCE calls keep one missing part from making the joined text null.
    // The related document is joined only within the same company.
    ResultSet r = ctx.select(
        s("SELECT t.*, cu.*, tr.transaction_code, tr.transaction_description,"
          " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN %1"
          "  ELSE %2 END AS Parastatiko,"
          " CASE WHEN sv.Voucher_id IS NULL THEN NULL ELSE %3 END AS SxetikoParastatiko,"
          " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN :own ELSE :doc END AS Type,"
          " st.storage_title AS storage_title, t.CustomerTransaction_time AS customertransaction_time, j.job_title AS job_title,"
          " co.company_title AS company_title, dy.doy_title AS doy_title, b.bank_title AS bank_title, sm.salesman_name AS salesman_name,"
          " ts.TransactionShop_RTM AS TransactionShop_RTM"
          " FROM CustomersTransactions t"
          " LEFT JOIN Customers cu ON cu.Customer_id = t.CustomerTransaction_Customer_ID"
          " LEFT JOIN Transactions tr ON tr.transaction_id = t.CustomerTransaction_Transaction_ID"
          " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID"
          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
          " LEFT JOIN Vouchers sv ON sv.Voucher_id = t.CustomerTransaction_SxetikoVoucher_id AND sv.Voucher_Company_ID = :c"
          " LEFT JOIN VouchersCodes svc ON svc.vouchercode_id = sv.voucher_vouchercode_id"
          " LEFT JOIN Companies co ON co.company_id = cu.Customer_Company_ID"
          " LEFT JOIN Doy dy ON dy.doy_id = cu.Customer_doy_id"
          " LEFT JOIN Jobs j ON j.job_id = cu.Customer_job_id"
          " LEFT JOIN Banks b ON b.bank_id = t.CustomerTransaction_Bank_id"
          " LEFT JOIN Salesmen sm ON sm.salesman_id = t.CustomerTransaction_Salesman_id"
          " LEFT JOIN ShopsStorages st ON st.storage_ID = t.CustomerTransaction_ShopStorage_id"
          " LEFT JOIN TransactionsShops ts ON ts.TransactionShop_Transaction_id = t.CustomerTransaction_Transaction_ID"
          "  AND ts.TransactionShop_Shop_id = st.storage_shop_id"
          " WHERE t.CustomerTransaction_id = :id AND t.CustomerTransaction_Company_id = :c")
            .arg(ownNumber,
                 d.concat({s("COALESCE(vc.vouchercode_shortcut, '')"), s("'-'"), s("COALESCE(%1, '')").arg(d.castText(s("v.voucher_number")))}),
                 d.concat({s("COALESCE(svc.vouchercode_shortcut, '')"), s("'-'"), s("COALESCE(%1, '')").arg(d.castText(s("sv.voucher_number")))})),
        {{s("id"), ctx.integer(s("@CustomerTransaction_id"))}, {s("c"), company}, {s("own"), s("Εγγραφή")}, {s("doc"), s("Παραστατικό")}});
    const int total = r.column(s("CustomerTransaction_TotalValue"));
    // The names go in before the cells, which is why the loop over the time columns stops at
    // size() - 2: the rows are still two cells shorter.
    r.columns << s("TotalInWords_GR") << s("TotalInWords_EN");
    for (QVariantList &row : r.rows) {
        // Both the table's column and the alias carry the printed form.
        for (int i = 0; i < r.columns.size() - 2; ++i)
            if (r.columns.at(i).compare(s("customertransaction_time"), Qt::CaseInsensitive) == 0)
                row[i] = timeText(row.at(i));
        // Same order as the two names added above. value() gives an empty variant where at() would
        // fail on an index outside the row.
        row << fnNum_ToWords(row.value(total), 1) << fnNum_ToWords(row.value(total), 2);
    }
    ctx.returnRows(r);
    return 1;
});

} // namespace kovira
