// The per-user scratch rows of a document being entered: blank lines to type into, and
// the clearing of lines, charges, additional data and serial numbers. Every statement is
// limited to one user and one workstation slot, so two windows never touch each other.
#include "database/Procedure.h"

using namespace kovira;

namespace {

// Both parameter names are kept here so that the parameter specs and `owner` look up the same
// spelling.
const QString kUser = QStringLiteral("@User_ID");
const QString kKey = QStringLiteral("@Scratch_Key");

ParamSpec userParam() { return required(kUser, QMetaType::Int); }
// The key may be left out: a call without it takes the default `QString()`, and the statements
// then match the rows of that value only. The user id has no such default.
ParamSpec keyParam() { return in(kKey, QMetaType::QString, QString()); }

// Column names differ between the four scratch tables, but their statements share the placeholders
// `:user` and `:key`, so this one list of binds serves them all. A new statement on a scratch
// table needs both conditions, or it reaches into the rows of another window.
Binds owner(ProcContext &ctx)
{
    return {{QStringLiteral("user"), ctx.integer(kUser)}, {QStringLiteral("key"), ctx.text(kKey)}};
}

// Appends `count` blank lines; each gets its own static id (its line id), since serial
// numbers attach to it and the insert keeps it.
void addBlankLines(ProcContext &ctx, qint64 count, qint64 voucherId)
{
    // The inserted rows are identical, so one set of binds serves the whole loop. The insert names
    // only the voucher, the user and the key and leaves the static id to the UPDATE below.
    Binds b = owner(ctx);
    b.add(QStringLiteral("voucher"), voucherId);
    // A count of zero or less inserts nothing. The upper limit is left to the callers, which both
    // keep it at 1000.
    for (qint64 i = 0; i < count; ++i)
        ctx.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session)"
                                " VALUES (:voucher, :user, :key)"),
                 b);
    // A row's id exists only once it is inserted, so the static ids are filled in afterwards, by
    // one statement for all new rows: lines inserted as 41 and 42 get the static ids 41 and 42.
    // The `IS NULL` condition spares the lines already there, whose static ids may differ from
    // their row ids and may have serial numbers attached. The binds are built again because this
    // statement has no `:voucher`.
    ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id"
                            " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key AND VoucherDetail_StaticID IS NULL"),
             owner(ctx));
}

} // namespace

// Leaves the user with blank lines only, ready for a new document.
KOVIRA_PROCEDURE(VoucherClearDetailsTemp, true,
                 (QList<ParamSpec>{userParam(), keyParam(), in(QStringLiteral("@BlankLines"), QMetaType::Int, 30)}),
                 [](ProcContext &ctx) {
                     // The delete has to run before the blank lines are added, since its condition
                     // would match them too.
                     ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                              owner(ctx));
                     // An out-of-range count is pulled to the nearest limit: -5 gives 0 lines and
                     // 5000 gives 1000. `VoucherAddDetailsTemp` refuses such counts instead.
                     const qint64 count = qBound(qint64(0), ctx.integer(QStringLiteral("@BlankLines")), qint64(1000));
                     // The voucher id -1 is also the default of `@Voucher_id` in
                     // `VoucherAddDetailsTemp`, so blank lines outside an opened document carry
                     // the same mark whichever procedure adds them.
                     addBlankLines(ctx, count, -1);
                     return 1;
                 });

// Runs the same delete as `VoucherClearDetailsTemp` but adds nothing back, so the slot ends with
// no lines at all. The result is 1 even when there was nothing to delete.
KOVIRA_PROCEDURE(VoucherClearDetailsTempByUser, true, (QList<ParamSpec>{userParam(), keyParam()}), [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"), owner(ctx));
    return 1;
});

// Charges live in a table of their own that the line procedures do not name, so emptying a slot
// completely takes this call as well.
KOVIRA_PROCEDURE(VoucherClearChargesTemp, true, (QList<ParamSpec>{userParam(), keyParam()}), [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :user AND vouchercharge_session = :key"), owner(ctx));
    return 1;
});

// Additional data is likewise cleared on its own, and the lines and charges of the slot stay as
// they are.
KOVIRA_PROCEDURE(VoucherClearAddsTemp, true, (QList<ParamSpec>{userParam(), keyParam()}), [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :user AND VoucherAdd_session = :key"), owner(ctx));
    return 1;
});

// @Voucher_StaticID 0: every serial number of the user's slot; otherwise those of that document.
KOVIRA_PROCEDURE(VoucherClearSNsTemp, true,
                 (QList<ParamSpec>{userParam(), keyParam(), in(QStringLiteral("@Voucher_StaticID"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     Binds b = owner(ctx);
                     const qint64 staticId = ctx.integer(QStringLiteral("@Voucher_StaticID"));
                     // Zero is also the default, so a caller that leaves the parameter out clears
                     // the whole slot.
                     if (staticId == 0) {
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"), b);
                     } else {
                         // The static id narrows the delete further and does not replace the user
                         // and key conditions: serial numbers stored under the same static id in
                         // another slot remain.
                         b.add(QStringLiteral("static"), staticId);
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"
                                                 " AND VoucherSN_Voucher_StaticID = :static"),
                                  b);
                     }
                     return 1;
                 });

// Appends blank lines (of the opened document when @Voucher_id is given).
KOVIRA_PROCEDURE(VoucherAddDetailsTemp, true,
                 (QList<ParamSpec>{userParam(), keyParam(), in(QStringLiteral("@HowManyToAdd"), QMetaType::Int, 10),
                                   in(QStringLiteral("@Voucher_id"), QMetaType::Int, -1)}),
                 [](ProcContext &ctx) {
                     const qint64 count = ctx.integer(QStringLiteral("@HowManyToAdd"));
                     // The check comes before the first insert, so a refused call leaves the slot
                     // unchanged. Both limits are allowed: 0 and 1000 pass, -1 and 1001 are
                     // refused.
                     if (count < 0 || count > 1000)
                         return ctx.refuse(-1);
                     addBlankLines(ctx, count, ctx.integer(QStringLiteral("@Voucher_id")));
                     return 1;
                 });

// The document codes of one side the user may use, with the settings of the user's shop.
KOVIRA_PROCEDURE(SelectVoucherCodes, false,
                 (QList<ParamSpec>{required(QStringLiteral("@Company_id"), QMetaType::Int), required(QStringLiteral("@User_ID"), QMetaType::Int),
                                   required(QStringLiteral("@VoucherCode_type"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // The shop settings hang on LEFT JOINs, so a code without settings for the
                     // user's shop is still returned, with those columns null; moving the shop
                     // condition into WHERE would drop it. `Security_VouchersCodes` works as a
                     // list of exclusions: a user with no rows there gets every active code of the
                     // company and type that has a shortcut. The user id is bound twice, as
                     // `:user` for the join and `:user2` for the exclusions. Codes of equal order
                     // are sorted by id, which keeps the list stable.
                     ctx.returnRows(
                         QStringLiteral(
                             "SELECT c.*, s.VoucherCodeShop_id, s.VoucherCodeShop_Shop_id, s.VoucherCodeShop_number, s.VoucherCodeShop_Group4Numbering,"
                             " s.VoucherCodeShop_usesFHMsignature, s.VoucherCodeShop_Adhme, s.VoucherCodeShop_CanPrint, s.VoucherCodeShop_RTM,"
                             " s.VoucherCodeShop_DefaultPrice, s.VoucherCodeShop_Series, s.VoucherCodeShop_NeedAuthCode, s.VoucherCodeShop_ReverseShipment,"
                             " s.VoucherCodeShop_SendEmail, s.VoucherCodeShop_EmailStored_id, s.VoucherCodeShop_ShowMore, s.VoucherCodeShop_SMSReminder,"
                             " s.VoucherCodeShop_PrintBonus, s.VoucherCodeShop_PrintPaymentTransactions, s.VoucherCodeShop_MyData,"
                             " t.transaction_flag3 AS StorageTransaction_flag3"
                             " FROM VouchersCodes c"
                             " LEFT JOIN Security_Users u ON u.Security_User_id = :user"
                             " LEFT JOIN VouchersCodesShops s ON s.VoucherCodeShop_VoucherCode_id = c.vouchercode_id"
                             "   AND s.VoucherCodeShop_Shop_id = u.Security_User_shop_id"
                             " LEFT JOIN Transactions t ON t.transaction_id = c.vouchercode_storageTransaction_id"
                             " WHERE c.vouchercode_company_id = :company AND c.vouchercode_Type = :type AND c.VoucherCode_isActive = 1"
                             " AND COALESCE(c.vouchercode_shortcut, '') <> ''"
                             " AND c.vouchercode_id NOT IN (SELECT Security_VoucherCode_VoucherCode_id FROM Security_VouchersCodes"
                             "   WHERE Security_VoucherCode_User_id = :user2)"
                             " ORDER BY c.vouchercode_order, c.vouchercode_id"),
                         {{QStringLiteral("company"), ctx.integer(QStringLiteral("@Company_id"))},
                          {QStringLiteral("user"), ctx.integer(QStringLiteral("@User_ID"))},
                          {QStringLiteral("user2"), ctx.integer(QStringLiteral("@User_ID"))},
                          {QStringLiteral("type"), ctx.integer(QStringLiteral("@VoucherCode_type"))}});
                     return 1;
                 });
