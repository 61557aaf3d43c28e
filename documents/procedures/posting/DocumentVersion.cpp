/*
 * Reads one stored document row, the acting user's company and the number of its lines in a single
 * select, and turns them into the Version that cancelling and deleting decide on. A missing row
 * gives a default Version with found still false, while a row of another company goes to ctx.fail.
 */
#include "documents/procedures/posting/DocumentVersion.h"

#include "parties/procedures/ledger/LedgerPosting.h"

namespace kovira::posting {

Version readVersion(ProcContext &ctx, qint64 user, qint64 voucherId)
{
    Version v;
    // The user is LEFT JOINed so that an unknown user still returns the row: the company is then
    // NULL, reads as 0 and fails the company check instead of passing for a missing document.
    const ResultSet r = ctx.select(
        QStringLiteral("SELECT v.Voucher_Company_ID, v.Voucher_StaticID, v.voucher_vouchercode_id, v.voucher_shopstorage_id, v.voucher_Customer_ID,"
                       " v.voucher_salesman_id, v.Voucher_sxetiko_id, v.voucher_date, v.voucher_netvalue, v.voucher_vatvalue, v.voucher_totalvalue,"
                       " v.voucher_info, v.voucher_offline, v.Voucher_Canceled, u.Security_User_Company_ID,"
                       " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id) AS stored_lines"
                       " FROM Vouchers v LEFT JOIN Security_Users u ON u.Security_User_id = :u WHERE v.Voucher_id = :v"),
        {{QStringLiteral("u"), user}, {QStringLiteral("v"), voucherId}});
    if (r.rowCount() != 1)
        return v;
    auto at = [&](const char *column) { return r.value(0, QLatin1String(column)); };
    v.company = at("Voucher_Company_ID").toLongLong();
    if (at("Security_User_Company_ID").toLongLong() != v.company)
        ctx.fail(QStringLiteral("Το παραστατικό %1 δεν ανήκει στην εταιρία του χρήστη.").arg(voucherId));
    v.found = true;
    const qint64 staticId = at("Voucher_StaticID").toLongLong();
    // NULL reads as 0, and the version's own id then stands in: voucher 57 without a static id
    // gets 57.
    v.staticId = staticId != 0 ? staticId : voucherId;
    v.codeId = at("voucher_vouchercode_id").toLongLong();
    v.storageId = at("voucher_shopstorage_id").toLongLong();
    v.customerId = at("voucher_Customer_ID").toLongLong();
    v.salesmanId = at("voucher_salesman_id").toLongLong();
    const qint64 sxetiko = at("Voucher_sxetiko_id").toLongLong();
    // Needs the static id resolved above: with static id 57, a stored -999 becomes 57, and other
    // values pass unchanged.
    v.sxetiko = sxetiko == -999 ? v.staticId : sxetiko;
    v.date = ledger::toDate(at("voucher_date"));
    v.net = Money::fromVariant(at("voucher_netvalue"));
    v.vat = Money::fromVariant(at("voucher_vatvalue"));
    v.total = Money::fromVariant(at("voucher_totalvalue"));
    v.info = at("voucher_info").toString();
    v.offline = at("voucher_offline").toInt() != 0;
    v.canceled = at("Voucher_Canceled").toInt() == 1;
    // Judged by stored lines alone, so callers also look for stock and ledger rows before they
    // treat a version as unposted.
    v.posted = at("stored_lines").toLongLong() > 0;
    return v;
}

} // namespace kovira::posting
