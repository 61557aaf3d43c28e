/*
 * Describes the document and line workflow states for shared code, appends line-state changes, and
 * lists the recorded changes of documents and lines. The writer runs its checks before its first
 * insert, so a refused call leaves no history rows. It adds rows to the change table and updates
 * no line, and the line history procedure reads that same table. All three procedures take the
 * company from the acting user through reference::userCompany and limit their work to that
 * company's documents.
 */
#include "documents/procedures/states/StateProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QSet>

namespace kovira {

namespace {

// Decodes as UTF-8 because the captions below hold Greek text, which a Latin-1 conversion would
// garble.
QString s(const char *t) { return QString::fromUtf8(t); }

// Keeps the order and any duplicates: 12, 7, 12 becomes "12,7,12", and an empty list gives an
// empty string.
QString joined(const QList<qint64> &ids)
{
    QStringList out;
    out.reserve(ids.size());
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

} // namespace

namespace docs::states {

// The returned reference stays valid until program exit, since both descriptions are
// function-local statics built once, on the first call.
const TargetInfo &info(Target target)
{
    // The values are matched to TargetInfo by position and nearly all are QString, so two swapped
    // entries would still compile. The empty string is updateRemark and has to agree with
    // hasRemark being false at the end.
    static const TargetInfo document{Target::Document,
                                     s("VouchersStates"),
                                     s("VoucherState_id"),
                                     s("VoucherState_Title"),
                                     s("VoucherState_order"),
                                     s("UpdateVouchers_VouchersStates"),
                                     s("@User_ID"),
                                     s("@Vouchers_Ids"),
                                     s("@VoucherState_ID"),
                                     QString(),
                                     s("VouchersStatesChanges_List"),
                                     s("@Voucher_StaticID"),
                                     s("TVouchersStates_Select_form"),
                                     s(" Επιλογή Κατάστασης Παραστατικού"),
                                     s("TVoucherStateChange_form"),
                                     s(" Αλλαγές καταστάσεων παραστατικού"),
                                     false};
    static const TargetInfo line{Target::Line,
                                 s("VouchersDetailsStates"),
                                 s("VoucherdetailState_id"),
                                 s("VoucherdetailState_Title"),
                                 s("VoucherdetailState_order"),
                                 s("UpdateVouchersDetails_VouchersDetailsStates"),
                                 s("@User_ID"),
                                 s("@VouchersDetail_StaticIDs"),
                                 s("@VoucherDetailState_ID"),
                                 s("@VoucherdetailStateChange_Description"),
                                 s("VouchersDetailsStatesChanges_List"),
                                 s("@VoucherDetail_StaticID"),
                                 s("TVouchersDetailsStates_Select_form"),
                                 s("Επιλογή Κατάστασης Γραμμής Παραστατικού"),
                                 s("TVoucherDetailStateChange_form"),
                                 s("Αλλαγές Καταστάσεων Γραμμής Παραστατικού"),
                                 true};
    return target == Target::Document ? document : line;
}

} // namespace docs::states

KOVIRA_DEFINE_PROCEDURE(UpdateVouchersDetails_VouchersDetailsStates, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_ID"));
    const qint64 company = reference::userCompany(ctx, user);
    // An unreadable list and an empty one are different results: no value is refused with -1,
    // while an empty list goes on and ends in 0.
    const std::optional<QList<qint64>> ids = IdList::idsFromXml(ctx.text(s("@VouchersDetail_StaticIDs")));
    if (!ids)
        return ctx.refuse(-1);
    // NULL, zero and negative values all become -1, the removal mark, so 0 is stored as -1 and 5
    // stays 5.
    const qint64 state = ctx.isNull(s("@VoucherDetailState_ID")) || ctx.integer(s("@VoucherDetailState_ID")) <= 0
        ? -1
        : ctx.integer(s("@VoucherDetailState_ID"));
    // Removal skips the lookup because -1 is a mark, not a key to be found in
    // VouchersDetailsStates.
    if (state != -1
        && ctx.scalar(s("SELECT COUNT(*) FROM VouchersDetailsStates WHERE VoucherdetailState_id = :s"), {{s("s"), state}}).toInt() == 0)
        return ctx.refuse(-2);
    // Comes after both refusals, so an empty list with an unknown state still returns -2, not 0.
    if (ids->isEmpty() || company == 0)
        return 0;
    // Only the lines of the session company's documents: the rest of the list is left alone.
    const Dialect &d = ctx.dialect();
    const ResultSet mine = ctx.select(s("SELECT DISTINCT l.VoucherDetail_StaticID FROM VouchersDetails l"
                                        " JOIN Vouchers v ON v.Voucher_id = l.voucherdetail_voucher_id"
                                        " WHERE %1 AND v.Voucher_Company_ID = :c")
                                          .arg(inIdList(d, s("l.VoucherDetail_StaticID"), s(":ids"))),
                                      {{s("ids"), joined(*ids)}, {s("c"), company}});
    QSet<qint64> allowed;
    for (const QVariantList &row : mine.rows)
        allowed.insert(row.at(0).toLongLong());
    // Cut to the first 100 UTF-16 units; longer text is shortened without an error.
    const QString remark = ctx.text(s("@VoucherdetailStateChange_Description")).left(100);
    // %1 receives the dialect's current-time expression, so the database evaluates the time for
    // each insert.
    const QString insert = s("INSERT INTO VouchersDetailsStatesChanges (VoucherdetailStateChange_User_id,"
                             " VoucherdetailStateChange_VoucherDetailState_id, VoucherdetailStateChange_VoucherDetail_StaticID,"
                             " VoucherdetailStateChange_Description, VoucherdetailStateChange_RealDate) VALUES (:u, :s, :l, :r, %1)")
                               .arg(d.now());
    int written = 0;
    // Walks the caller's list, not the query result, because the SELECT has no ORDER BY. With 7,
    // 3, 9 requested and 3 and 7 allowed, it writes 7, then 3, and returns 2. The loop removes no
    // duplicates itself, so one row per line relies on idsFromXml giving each id once.
    for (qint64 id : *ids) {
        if (!allowed.contains(id))
            continue;
        // An empty remark is stored as NULL.
        ctx.exec(insert, {{s("u"), user}, {s("s"), state}, {s("l"), id}, {s("r"), remark.isEmpty() ? QVariant() : QVariant(remark)}});
        ++written;
    }
    return written;
});

// EXISTS tests the company without joining Vouchers, so several document rows sharing a static id
// don't repeat the history. Another company's document yields an empty result, still with return
// value 1. The left joins keep a change whose user or state finds no match, with NULL in that
// column.
KOVIRA_DEFINE_PROCEDURE(VouchersStatesChanges_List, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    ctx.returnRows(s("SELECT c.VoucherStateChange_id, c.VoucherStateChange_Voucher_StaticID, u.Security_User_username,"
                     " st.VoucherState_Title, c.VoucherStateChange_ReadDate"
                     " FROM VouchersStatesChanges c"
                     " LEFT JOIN Security_Users u ON u.Security_User_id = c.VoucherStateChange_User_id"
                     " LEFT JOIN VouchersStates st ON st.VoucherState_id = c.VoucherStateChange_VoucherState_id"
                     " WHERE c.VoucherStateChange_Voucher_StaticID = :st AND EXISTS (SELECT 1 FROM Vouchers v"
                     " WHERE v.Voucher_StaticID = :st2 AND v.Voucher_Company_ID = :c)"
                     " ORDER BY c.VoucherStateChange_id DESC"),
                   {{s("st"), ctx.integer(s("@Voucher_StaticID"))}, {s("st2"), ctx.integer(s("@Voucher_StaticID"))}, {s("c"), company}});
    return 1;
});

// A line has its company only through its document, hence the join inside EXISTS. A removal stored
// as -1 stays in the list through the left join, with a NULL title when no state has that key.
// Newest first follows the change id, not the recorded time.
KOVIRA_DEFINE_PROCEDURE(VouchersDetailsStatesChanges_List, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    ctx.returnRows(s("SELECT c.VoucherdetailStateChange_id, c.VoucherdetailStateChange_VoucherDetail_StaticID, u.Security_User_username,"
                     " c.VoucherdetailStateChange_RealDate, st.VoucherdetailState_Title, c.VoucherdetailStateChange_Description"
                     " FROM VouchersDetailsStatesChanges c"
                     " LEFT JOIN Security_Users u ON u.Security_User_id = c.VoucherdetailStateChange_User_id"
                     " LEFT JOIN VouchersDetailsStates st ON st.VoucherdetailState_id = c.VoucherdetailStateChange_VoucherDetailState_id"
                     " WHERE c.VoucherdetailStateChange_VoucherDetail_StaticID = :l AND EXISTS (SELECT 1 FROM VouchersDetails l"
                     " JOIN Vouchers v ON v.Voucher_id = l.voucherdetail_voucher_id"
                     " WHERE l.VoucherDetail_StaticID = :l2 AND v.Voucher_Company_ID = :c)"
                     " ORDER BY c.VoucherdetailStateChange_id DESC"),
                   {{s("l"), ctx.integer(s("@VoucherDetail_StaticID"))}, {s("l2"), ctx.integer(s("@VoucherDetail_StaticID"))}, {s("c"), company}});
    return 1;
});

} // namespace kovira
