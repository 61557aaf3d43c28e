// The per-user scratch rows of a document being entered: blank lines to type into, and
// the clearing of lines, charges, additional data and serial numbers. Every statement is
// limited to one user and one workstation slot, so two windows never touch each other.
#include "documents/procedures/scratch/ScratchProcedures.h"
#include "database/Procedure.h"

#include <QHash>
#include <QSqlQuery>

using namespace kovira;

namespace {

const QString kUser = QStringLiteral("@User_ID");
const QString kKey = QStringLiteral("@Scratch_Key");


Binds owner(ProcContext &ctx)
{
    return {{QStringLiteral("user"), ctx.integer(kUser)}, {QStringLiteral("key"), ctx.text(kKey)}};
}

// Appends `count` blank lines; each gets its own static id (its line id), since serial
// numbers attach to it and the insert keeps it.
void addBlankLines(ProcContext &ctx, qint64 count, qint64 voucherId)
{
    Binds b = owner(ctx);
    b.add(QStringLiteral("voucher"), voucherId);
    for (qint64 i = 0; i < count; ++i)
        ctx.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session)"
                                " VALUES (:voucher, :user, :key)"),
                 b);
    ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id"
                            " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key AND VoucherDetail_StaticID IS NULL"),
             owner(ctx));
}

} // namespace

// Leaves the user with blank lines only, ready for a new document. -1 (nothing changed)
// for a count outside 0 to 1,000.
KOVIRA_DEFINE_PROCEDURE(VoucherClearDetailsTemp, true,
                 [](ProcContext &ctx) {
                     const qint64 count = ctx.integer(QStringLiteral("@BlankLines"));
                     if (count < 0 || count > 1000)
                         return ctx.refuse(-1);
                     ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                              owner(ctx));
                     addBlankLines(ctx, count, -1);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(VoucherClearDetailsTempByUser, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"), owner(ctx));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(VoucherClearChargesTemp, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :user AND vouchercharge_session = :key"), owner(ctx));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(VoucherClearAddsTemp, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :user AND VoucherAdd_session = :key"), owner(ctx));
    return 1;
});

// @Voucher_StaticID 0: every serial number of the user's slot; otherwise those of that document.
KOVIRA_DEFINE_PROCEDURE(VoucherClearSNsTemp, true,
                 [](ProcContext &ctx) {
                     Binds b = owner(ctx);
                     const qint64 staticId = ctx.integer(QStringLiteral("@Voucher_StaticID"));
                     if (staticId == 0) {
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"), b);
                     } else {
                         b.add(QStringLiteral("static"), staticId);
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"
                                                 " AND VoucherSN_Voucher_StaticID = :static"),
                                  b);
                     }
                     return 1;
                 });

// Appends blank lines (of the opened document when @Voucher_id is given); -1 for a count
// outside 0 to 1,000.
KOVIRA_DEFINE_PROCEDURE(VoucherAddDetailsTemp, true,
                 [](ProcContext &ctx) {
                     const qint64 count = ctx.integer(QStringLiteral("@HowManyToAdd"));
                     if (count < 0 || count > 1000)
                         return ctx.refuse(-1);
                     addBlankLines(ctx, count, ctx.integer(QStringLiteral("@Voucher_id")));
                     return 1;
                 });

// The document codes of one side the user may use, with the settings of the user's shop.
KOVIRA_DEFINE_PROCEDURE(SelectVoucherCodes, false,
                 [](ProcContext &ctx) {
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

// A product typed again while lines are merged: one more of it on every line of the slot
// that holds it. Returns the number of lines changed.
KOVIRA_DEFINE_PROCEDURE(IncreaseProductQuantity, true,
                 [](ProcContext &ctx) {
                     Binds b = owner(ctx);
                     b.add(QStringLiteral("product"), ctx.integer(QStringLiteral("@Product_id")));
                     QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = COALESCE(voucherdetail_quantity, 0) + 1,"
                                                            " voucherdetail_calcFrom = NULL"
                                                            " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"
                                                            " AND voucherdetail_product_id = :product"),
                                             b);
                     return int(q.numRowsAffected());
                 });

// Lines of the slot holding the same product (and the same lot) become one: the first of
// them carries the summed quantity, the others are removed, and their serial numbers move
// to the line that stays. Returns the number of lines removed.
KOVIRA_DEFINE_PROCEDURE(Voucher_NoDupsDetailsTemp, true, [](ProcContext &ctx) {
    const ResultSet rows = ctx.select(QStringLiteral("SELECT VoucherDetail_id, voucherdetail_product_id, COALESCE(voucherdetail_productLot_id, 0),"
                                                     " voucherdetail_quantity, VoucherDetail_StaticID FROM VouchersDetailsTemp"
                                                     " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"
                                                     " AND voucherdetail_product_id > 0 ORDER BY VoucherDetail_id"),
                                      owner(ctx));
    struct Kept {
        qint64 id;
        qint64 staticId;
        Money quantity;
        bool grown = false;
    };
    QHash<QPair<qint64, qint64>, int> byKey;
    QList<Kept> kept;
    int removed = 0;
    for (const QVariantList &r : rows.rows) {
        const QPair<qint64, qint64> key{r.at(1).toLongLong(), r.at(2).toLongLong()};
        const Money q = Money::fromVariant(r.at(3));
        const auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            byKey.insert(key, int(kept.size()));
            kept << Kept{r.at(0).toLongLong(), r.at(4).toLongLong(), q};
            continue;
        }
        Kept &k = kept[it.value()];
        k.quantity = k.quantity + q;
        k.grown = true;
        Binds b = owner(ctx);
        b.add(QStringLiteral("from"), r.at(4).toLongLong());
        b.add(QStringLiteral("to"), k.staticId);
        ctx.exec(QStringLiteral("UPDATE VouchersSNsTemp SET VoucherSN_VoucherDetail_StaticID = :to"
                                " WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key AND VoucherSN_VoucherDetail_StaticID = :from"),
                 b);
        Binds d = owner(ctx);
        d.add(QStringLiteral("id"), r.at(0).toLongLong());
        ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user"
                                " AND voucherdetail_session = :key"),
                 d);
        ++removed;
    }
    for (const Kept &k : std::as_const(kept)) {
        if (!k.grown)
            continue;
        Binds b = owner(ctx);
        b.add(QStringLiteral("q"), k.quantity.toVariant());
        b.add(QStringLiteral("id"), k.id);
        ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = :q, voucherdetail_calcFrom = NULL"
                                " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                 b);
    }
    return removed;
});

namespace {

// What a blanked line holds: the values of a free line (no product, nothing to sum); the
// row itself stays.
QString blankedColumns()
{
    return QStringLiteral("voucherdetail_storage_id = NULL, voucherdetail_product_id = 0, voucherdetail_vatstate_id = NULL,"
                          " voucherdetail_vatstate_percentage = 0, voucherdetail_comments = NULL, voucherdetail_measures_id = NULL,"
                          " voucherdetail_convertedQ = 0, voucherdetail_expenses = 0, voucherdetail_IsExpense = 0,"
                          " voucherdetail_productcode = NULL, voucherdetail_productdescription = NULL, voucherdetail_quantity = 0,"
                          " voucherdetail_productprice = 0, voucherdetail_discountpercentage = 0, voucherdetail_discountpercentage1 = 0,"
                          " voucherdetail_discountvalue = 0, voucherdetail_netvalue = 0, voucherdetail_VatValue = 0,"
                          " voucherdetail_ProductVatValue = 0, voucherdetail_ProductVatValueFloat = 0, voucherdetail_ExpensesVatValue = 0,"
                          " voucherdetail_ExpensesVatValueFloat = 0, voucherdetail_finalPrice = 0, voucherdetail_calcFrom = NULL,"
                          " voucherdetail_productLot_id = NULL, voucherdetail_BPused = 0, voucherdetail_vatexclude_id = NULL");
}

} // namespace

// Every line of the slot blanked, the rows kept as free lines.
KOVIRA_DEFINE_PROCEDURE(VoucherClearToZeroDetailsTemp, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET ") + blankedColumns()
                 + QStringLiteral(" WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"),
             owner(ctx));
    return 1;
});

// One line of the slot blanked (a line of another user or slot is left alone).
KOVIRA_DEFINE_PROCEDURE(VoucherClearToZeroOneDetailsTemp, true,
                 [](ProcContext &ctx) {
                     Binds b = owner(ctx);
                     b.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@VoucherDetail_id")));
                     ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET ") + blankedColumns()
                                  + QStringLiteral(" WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                              b);
                     return 1;
                 });

// A line whose code was cleared: the row goes, with the serial numbers typed for it (a
// line of another user or slot is left alone). Returns the number of lines removed.
KOVIRA_DEFINE_PROCEDURE(VoucherDeleteOneDetailsTemp, true,
                 [](ProcContext &ctx) {
                     Binds b = owner(ctx);
                     b.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@VoucherDetail_id")));
                     Binds sns = b;
                     sns.add(QStringLiteral("user2"), ctx.integer(kUser));
                     sns.add(QStringLiteral("key2"), ctx.text(kKey));
                     ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"
                                             " AND VoucherSN_VoucherDetail_StaticID IN (SELECT VoucherDetail_StaticID FROM VouchersDetailsTemp"
                                             " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user2 AND voucherdetail_session = :key2)"),
                              sns);
                     QSqlQuery &q = ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id"
                                                            " AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                                             b);
                     return int(q.numRowsAffected());
                 });
