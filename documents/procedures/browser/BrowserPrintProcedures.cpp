/*
 * Removes a stored document's fiscal signature and lists the payment transactions linked to a
 * document. Both procedures derive the company from the acting user and filter by it, so an id
 * from another company finds nothing. The removal is a chain of refusals: document and signature
 * first, then the user's right, then the administrator code. The log row and the update are
 * reached after all three have passed.
 */
#include "documents/procedures/browser/BrowserPrintProcedures.h"

#include "core/procedures/LogProcedures.h"
#include "core/procedures/RightsProcedures.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

using namespace docs::browser;

// The checks run on the server, so a client that skips its own questions changes nothing.
KOVIRA_DEFINE_PROCEDURE(Delete_VoucherFHM, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // The inner join to Customers supplies the side, so a document without a party gives no row.
    // The columns are read by position below: 0 signature, 1 type and number, 2 party type, 3
    // static id.
    const ResultSet doc = ctx.select(s("SELECT v.voucher_FHM_Code, COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, ''),"
                                       " c.Customer_CustomerType, v.Voucher_StaticID FROM Vouchers v"
                                       " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                       " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c AND v.Voucher_myMode <> 1")
                                         .arg(ctx.dialect().castText(s("v.voucher_number"))),
                                     {{s("v"), voucher}, {s("c"), company}});
    // A missing document and one of another company get the same refusal as one without a
    // signature.
    if (doc.rowCount() != 1 || doc.rows.at(0).at(0).isNull())
        return ctx.refuse(FhmNoSignature);
    const QVariantList &r = doc.rows.at(0);
    const QString browser = r.at(2).toInt() == 2 ? s("Buys_Vouchers_View_btn") : s("Sales_Vouchers_View_btn");
    // The right has the same component name under both browsers, so the join to its parent p tells
    // them apart: a grant under sales does not cover purchases.
    const qint64 granted = ctx.scalar(s("SELECT COUNT(*) FROM Security_usersRights ur"
                                        " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                        " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                        " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = :yes"
                                        " AND r.Security_Right_Type = 2 AND r.Security_Right_component = :right"
                                        " AND p.Security_Right_component = :browser"),
                                      {{s("u"), user}, {s("yes"), true}, {s("right"), s(DeleteFhmRight)}, {s("browser"), browser}})
                               .toLongLong();
    if (granted == 0)
        return ctx.refuse(FhmNoRight);
    // The result is read as 0 for no code and 1 for a match; any other value counts as a wrong
    // code.
    const int status = proc::CheckCompanyAdminPass(ctx, {.User_id = user, .Company_id = company, .AdminPass = ctx.text(s("@AdminPass"))}).returnValue;
    if (status == 0)
        return ctx.refuse(FhmNoAdminCode);
    if (status != 1)
        return ctx.refuse(FhmWrongCode);
    // The text uses the signature read at the start, so the log keeps it after the column is set
    // to NULL.
    proc::InsertLog(ctx, {.User_id = user,
                          .Log_Description = s("Delete FHM Voucher=%1 ID=%2 StaticID=%3 FHM=%4")
                                                 .arg(r.at(1).toString(), QString::number(voucher), r.at(3).toString(), r.at(0).toString())});
    ctx.exec(s("UPDATE Vouchers SET voucher_FHM_Code = NULL WHERE Voucher_id = :v"), {{s("v"), voucher}});
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Voucher_PaymentTransactions, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    ctx.returnRows(s("SELECT CustomerTransaction_id FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"
                     " AND CustomerTransaction_Company_id = :c ORDER BY CustomerTransaction_id"),
                   {{s("s"), ctx.integer(s("@Voucher_StaticID"))}, {s("c"), company}});
    return 1;
});

} // namespace kovira
