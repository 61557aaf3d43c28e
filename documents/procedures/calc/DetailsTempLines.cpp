/*
 * Moves document lines between the database and VoucherDetailLine objects. Both loaders select the
 * same column list and pass each row to one reader, which depends on the order of that list. The
 * caller normally loads the scratch lines, recalculates them in memory and hands them back with
 * the loaded copy, so that only changed lines are written. Loading sorts by line id, and the write
 * step relies on that order when it pairs lines by position. The flags of a document code are read
 * by a separate small query.
 */
#include "documents/procedures/calc/DetailsTempLines.h"

#include <QSqlQuery>

namespace kovira::docs {

namespace {

// The line columns read, in this order, from either line table (alias d).
const char *const lineColumns =
    "d.VoucherDetail_id, d.voucherdetail_product_id, d.voucherdetail_measures_id, d.voucherdetail_vatstate_id,"
    " d.voucherdetail_IsExpense, d.voucherdetail_quantity, d.voucherdetail_productprice,"
    " d.voucherdetail_discountpercentage, d.voucherdetail_vatstate_percentage, d.voucherdetail_calcFrom,"
    " d.voucherdetail_discountpercentage1, d.voucherdetail_discountvalue, d.voucherdetail_netvalue,"
    " d.voucherdetail_finalPrice, d.voucherdetail_ProductVatValue, d.voucherdetail_ProductVatValueFloat,"
    " d.voucherdetail_expenses, d.voucherdetail_ExpensesVatValue, d.voucherdetail_ExpensesVatValueFloat,"
    " d.voucherdetail_VatValue";
// Index of the levy, which follows the twenty shared columns 0 to 19. A column added to the list
// above moves this index and must be matched in readLine.
constexpr int LevyColumn = 20;

// Reads by position, so the indexes must follow lineColumns exactly. Pass withLevy as true only
// when the query also selected the levy, since column 20 does not exist otherwise.
VoucherDetailLine readLine(const QSqlQuery &q, bool withLevy)
{
    VoucherDetailLine l;
    l.VoucherDetail_id = q.value(0).toLongLong();
    l.VoucherDetail_Product_id = q.value(1).toLongLong();
    l.VoucherDetail_Measures_id = q.value(2).toLongLong();
    l.VoucherDetail_VatState_id = q.value(3).toLongLong();
    l.VoucherDetail_IsExpense = q.value(4).toInt() != 0;
    l.VoucherDetail_Quantity = Money::fromVariant(q.value(5));
    l.VoucherDetail_ProductPrice = Money::fromVariant(q.value(6));
    l.VoucherDetail_DiscountPercentage = Money::fromVariant(q.value(7));
    l.VoucherDetail_VatState_Percentage = Money::fromVariant(q.value(8));
    l.VoucherDetail_CalcFrom = q.value(9).toString();
    l.VoucherDetail_DiscountPercentage1 = Money::fromVariant(q.value(10));
    l.VoucherDetail_DiscountValue = Money::fromVariant(q.value(11));
    l.VoucherDetail_NetValue = Money::fromVariant(q.value(12));
    l.VoucherDetail_FinalPrice = Money::fromVariant(q.value(13));
    l.VoucherDetail_ProductVatValue = Money::fromVariant(q.value(14));
    l.VoucherDetail_ProductVatValueFloat = Money::fromVariant(q.value(15));
    l.VoucherDetail_Expenses = Money::fromVariant(q.value(16));
    l.VoucherDetail_ExpensesVatValue = Money::fromVariant(q.value(17));
    l.VoucherDetail_ExpensesVatValueFloat = Money::fromVariant(q.value(18));
    l.VoucherDetail_VatValue = Money::fromVariant(q.value(19));
    // The values CalcRow writes, missing: the line was never priced.
    for (int c : {12, 13, 14, 15, 19})
        if (q.value(c).isNull())
            l.incomplete = true;
    // A product without a levy, or a line whose product was not found by the left join, gives NULL
    // here, and Product_Eisfora then keeps its default.
    if (withLevy && !q.value(LevyColumn).isNull())
        l.Product_Eisfora = Money::fromVariant(q.value(LevyColumn));
    return l;
}

// Compares the eleven columns that storeCalculatedValues writes, plus the incomplete mark. With
// the mark included, two lines of equal amounts still count as different when only one of them had
// missing values. A column added to the UPDATE must be added here as well, or a change in that
// column alone would be skipped.
bool sameValues(const VoucherDetailLine &a, const VoucherDetailLine &b)
{
    return a.VoucherDetail_DiscountPercentage == b.VoucherDetail_DiscountPercentage
        && a.VoucherDetail_DiscountPercentage1 == b.VoucherDetail_DiscountPercentage1
        && a.VoucherDetail_DiscountValue == b.VoucherDetail_DiscountValue && a.VoucherDetail_NetValue == b.VoucherDetail_NetValue
        && a.VoucherDetail_FinalPrice == b.VoucherDetail_FinalPrice && a.VoucherDetail_ProductVatValue == b.VoucherDetail_ProductVatValue
        && a.VoucherDetail_ProductVatValueFloat == b.VoucherDetail_ProductVatValueFloat && a.VoucherDetail_Expenses == b.VoucherDetail_Expenses
        && a.VoucherDetail_ExpensesVatValue == b.VoucherDetail_ExpensesVatValue
        && a.VoucherDetail_ExpensesVatValueFloat == b.VoucherDetail_ExpensesVatValueFloat && a.VoucherDetail_VatValue == b.VoucherDetail_VatValue
        && a.incomplete == b.incomplete;
}

// Wraps the amount in a variant as a Money, with no conversion to a floating-point number at this
// point.
QVariant money(Money m) { return QVariant::fromValue(m); }

} // namespace

// Builds the statement in pieces because the levy join and the document condition are both
// optional. The left join keeps blank lines, which have no matching product; an inner join would
// drop them.
std::vector<VoucherDetailLine> loadDetailsTemp(Database &db, const ScratchKey &key, bool withLevy)
{
    QString sql = QStringLiteral("SELECT ") + QLatin1String(lineColumns);
    if (withLevy)
        sql += QStringLiteral(", p.product_eisfora FROM VouchersDetailsTemp d LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id");
    else
        sql += QStringLiteral(" FROM VouchersDetailsTemp d");
    sql += QStringLiteral(" WHERE d.voucherdetail_user_id = :u AND d.voucherdetail_session = :s");
    Binds binds{{QStringLiteral("u"), key.User_id}, {QStringLiteral("s"), key.Session}};
    // Tests whether a document was given, not whether its id is non-zero: an id of 0 still filters
    // on 0, while an empty optional returns the lines of every document in that user's session.
    if (key.Voucher_id) {
        sql += QStringLiteral(" AND d.voucherdetail_voucher_id = :v");
        binds.add(QStringLiteral("v"), *key.Voucher_id);
    }
    sql += QStringLiteral(" ORDER BY d.VoucherDetail_id");
    QSqlQuery &q = db.exec(sql, binds);
    std::vector<VoucherDetailLine> lines;
    while (q.next())
        lines.push_back(readLine(q, withLevy));
    return lines;
}

// Blank lines are left out by the product condition, unlike in the scratch loader, and the levy is
// not selected, so Product_Eisfora stays at its default in the result.
std::vector<VoucherDetailLine> loadDetails(Database &db, qint64 voucherId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT ") + QLatin1String(lineColumns)
                               + QStringLiteral(" FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :v"
                                                " AND d.voucherdetail_product_id > 0 ORDER BY d.VoucherDetail_id"),
                           {{QStringLiteral("v"), voucherId}});
    std::vector<VoucherDetailLine> lines;
    while (q.next())
        lines.push_back(readLine(q, false));
    return lines;
}

// Issues one UPDATE per changed product line. Quantity, price and the other inputs are not in the
// statement, so changes to them in memory are not saved here. The user and session in the
// condition keep the write inside the key's own scratch lines even if a line id belongs to someone
// else.
int storeCalculatedValues(Database &db, const ScratchKey &key, const std::vector<VoucherDetailLine> &lines,
                          const std::vector<VoucherDetailLine> &before)
{
    // Equal sizes are the only check that the two lists match; the caller must keep the order, as
    // lines are paired by index. With three lines loaded and only the second changed, one UPDATE
    // runs and the result is 1. With an empty or differently sized list, no comparison is made and
    // all three are written.
    const bool compare = before.size() == lines.size();
    int written = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const VoucherDetailLine &l = lines[i];
        if (!l.hasProduct() || (compare && sameValues(l, before[i])))
            continue;
        db.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_discountpercentage = :dp,"
                               " voucherdetail_discountpercentage1 = :dp1, voucherdetail_discountvalue = :dv,"
                               " voucherdetail_netvalue = :nv, voucherdetail_finalPrice = :fp, voucherdetail_ProductVatValue = :pv,"
                               " voucherdetail_ProductVatValueFloat = :pvf, voucherdetail_expenses = :ex,"
                               " voucherdetail_ExpensesVatValue = :ev, voucherdetail_ExpensesVatValueFloat = :evf,"
                               " voucherdetail_VatValue = :vv"
                               " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :u AND voucherdetail_session = :s"),
                {{QStringLiteral("dp"), money(l.VoucherDetail_DiscountPercentage)},
                 {QStringLiteral("dp1"), money(l.VoucherDetail_DiscountPercentage1)},
                 {QStringLiteral("dv"), money(l.VoucherDetail_DiscountValue)},
                 {QStringLiteral("nv"), money(l.VoucherDetail_NetValue)},
                 {QStringLiteral("fp"), money(l.VoucherDetail_FinalPrice)},
                 {QStringLiteral("pv"), money(l.VoucherDetail_ProductVatValue)},
                 {QStringLiteral("pvf"), money(l.VoucherDetail_ProductVatValueFloat)},
                 {QStringLiteral("ex"), money(l.VoucherDetail_Expenses)},
                 {QStringLiteral("ev"), money(l.VoucherDetail_ExpensesVatValue)},
                 {QStringLiteral("evf"), money(l.VoucherDetail_ExpensesVatValueFloat)},
                 {QStringLiteral("vv"), money(l.VoucherDetail_VatValue)},
                 {QStringLiteral("id"), l.VoucherDetail_id},
                 {QStringLiteral("u"), key.User_id},
                 {QStringLiteral("s"), key.Session}});
        ++written;
    }
    return written;
}

// An id of zero or below returns the defaults without a query. A NULL flag converts to 0 and so
// reads as false.
VoucherCodeFlags loadVoucherCodeFlags(Database &db, qint64 voucherCodeId)
{
    VoucherCodeFlags f;
    if (voucherCodeId <= 0)
        return f;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT VoucherCode_OnValidateVatCalculate, VoucherCode_Eisfora FROM VouchersCodes"
                                          " WHERE vouchercode_id = :id"),
                           {{QStringLiteral("id"), voucherCodeId}});
    if (q.next()) {
        f.VoucherCode_OnValidateVatCalculate = q.value(0).toInt() != 0;
        f.VoucherCode_Eisfora = q.value(1).toInt() != 0;
    }
    return f;
}

} // namespace kovira::docs
