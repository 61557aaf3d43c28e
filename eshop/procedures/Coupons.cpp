/*
 * Reads, checks, stores, copies and deletes the rows of ECOM_Coupons through procedures that take
 * their parameters from a ProcContext. couponColumns feeds the column lists of the SELECT, INSERT
 * and UPDATE texts, and couponID must stay first in it because the writers drop it with mid(1).
 * Storing and copying check their values and look for the code in other coupons before the first
 * write, and answer a refusal code when a check fails. The texts in ECOM_CouponsCaptions hang on
 * the coupon's id, so a delete removes them first and a copy adds them once the new id is known.
 */
#include "eshop/procedures/Coupons.h"

#include "database/Procedure.h"

#include <QDate>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The prefix goes before every name, so "c." would give "c.couponID, c.coupon_custID" and so on.
QString columnList(const QString &prefix = {})
{
    QStringList c;
    for (const QString &name : eshop::couponColumns())
        c << prefix + name;
    return c.join(s(", "));
}

// A code a customer can type: not empty, no spaces or control characters.
bool typableCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    // Format characters such as a zero-width joiner are invisible and isSpace does not catch them;
    // without the last test two codes could look alike and still differ.
    for (const QChar ch : code)
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            return false;
    return true;
}

// Reads the parameter @name as a number and turns null into 0, so the column gets 0 and not NULL.
// Pass real as true for amounts that may have a fraction, or they are read as integers.
QVariant orZero(const ProcContext &ctx, const char *name, bool real = false)
{
    const QString n = s("@") + s(name);
    if (ctx.isNull(n))
        return 0;
    return real ? QVariant(ctx.real(n)) : QVariant(ctx.integer(n));
}

} // namespace

namespace eshop {
// Built on the first call and shared from then on. A column added here also enters the list, the
// store and the copy, and Ecom_StoreCoupon then needs a bind of the same name.
const QStringList &couponColumns()
{
    static const QStringList c{s("couponID"), s("coupon_custID"), s("coupon_ctID"), s("coupon_mnfID"), s("coupon_tpID"), s("coupon_prID"),
                               s("coupon_prPieces"), s("couponMinimumAmount"), s("couponQuantity"), s("couponRemainQuantity"),
                               s("couponCode"), s("couponSecurityCode"), s("couponRequiredSecurityCode"), s("couponStartDate"),
                               s("couponEndDate"), s("couponDiscount"), s("couponDiscountValue"), s("couponDiscountExtraValue"),
                               s("couponVoucherID"), s("couponPerProduct"), s("couponPerProductQuantity")};
    return c;
}
} // namespace eshop

KOVIRA_DEFINE_PROCEDURE(Ecom_CouponsList, false, [](ProcContext &ctx) -> int {
    const qint64 range = ctx.integer(s("@Range"));
    const QString today = ctx.dialect().today();
    QString sql = s("SELECT ") + columnList() + s(" FROM ECOM_Coupons");
    // BETWEEN takes in both end days. A null start or end date can make the test null, and NOT
    // null is null too, so such a row may be in neither range 1 nor range 2.
    if (range == 1)
        sql += s(" WHERE ") + today + s(" BETWEEN couponStartDate AND couponEndDate");
    else if (range == 2)
        sql += s(" WHERE NOT (") + today + s(" BETWEEN couponStartDate AND couponEndDate)");
    sql += s(" ORDER BY couponID DESC");
    // The limit has to come after ORDER BY, so that it keeps the ten highest ids and not ten
    // arbitrary rows.
    if (range == 0)
        sql += ctx.dialect().limit(10);
    ctx.returnRows(sql);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_CouponCodeCount, false, [](ProcContext &ctx) -> int {
    // Trimmed as Ecom_StoreCoupon trims before storing, so " SPRING " is looked up as "SPRING".
    return ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Coupons WHERE couponCode = :c"), {{s("c"), ctx.text(s("@CouponCode")).trimmed()}}).toInt();
});

// The checks run before any write and the first that fails decides the code. An update sets every
// column but the id, so the caller must pass the whole coupon: a parameter left null overwrites
// the stored value with its default.
KOVIRA_DEFINE_PROCEDURE(Ecom_StoreCoupon, true, [](ProcContext &ctx) -> int {
    const qint64 id = ctx.integer(s("@couponID"));
    const QDate today = QDate::currentDate();
    // Null dates become today before the comparison. With today 10 May, a start of 20 May and no
    // end, the end is 10 May and the coupon is refused with -1.
    const QDate start = ctx.isNull(s("@couponStartDate")) ? today : ctx.date(s("@couponStartDate"));
    const QDate end = ctx.isNull(s("@couponEndDate")) ? today : ctx.date(s("@couponEndDate"));
    if (end < start)
        return ctx.refuse(-1);
    const double discount = ctx.isNull(s("@couponDiscount")) ? 0.0 : ctx.real(s("@couponDiscount"));
    if (discount < 0 || discount > 100)
        return ctx.refuse(-2);
    const QString code = ctx.isNull(s("@couponCode")) ? QString() : ctx.text(s("@couponCode")).trimmed();
    // Coupons without a code skip this check, so many may have none. Leaving out the coupon's own
    // id lets it be saved again with its code unchanged.
    if (!code.isEmpty()
        && ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Coupons WHERE couponCode = :c AND couponID <> :i"), {{s("c"), code}, {s("i"), id}}).toInt() > 0)
        return ctx.refuse(-3);

    // The bind names equal the column names, because the placeholders below are made from
    // couponColumns. An empty code is bound as a null string and stored as NULL, while an empty
    // security code is stored as empty text.
    Binds b{{s("coupon_custID"), orZero(ctx, "coupon_custID")},
            {s("coupon_ctID"), orZero(ctx, "coupon_ctID")},
            {s("coupon_mnfID"), orZero(ctx, "coupon_mnfID")},
            {s("coupon_tpID"), orZero(ctx, "coupon_tpID")},
            {s("coupon_prID"), orZero(ctx, "coupon_prID")},
            {s("coupon_prPieces"), orZero(ctx, "coupon_prPieces", true)},
            {s("couponMinimumAmount"), orZero(ctx, "couponMinimumAmount", true)},
            {s("couponQuantity"), orZero(ctx, "couponQuantity")},
            {s("couponRemainQuantity"), orZero(ctx, "couponRemainQuantity")},
            {s("couponCode"), code.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(code)},
            {s("couponSecurityCode"), ctx.isNull(s("@couponSecurityCode")) ? QString(s("")) : ctx.text(s("@couponSecurityCode"))},
            {s("couponRequiredSecurityCode"), ctx.isNull(s("@couponRequiredSecurityCode")) || ctx.integer(s("@couponRequiredSecurityCode")) == 0 ? 0 : 1},
            {s("couponStartDate"), start},
            {s("couponEndDate"), end},
            {s("couponDiscount"), discount},
            {s("couponDiscountValue"), orZero(ctx, "couponDiscountValue", true)},
            {s("couponDiscountExtraValue"), orZero(ctx, "couponDiscountExtraValue", true)},
            {s("couponVoucherID"), orZero(ctx, "couponVoucherID")},
            {s("couponPerProduct"), ctx.isNull(s("@couponPerProduct")) || ctx.integer(s("@couponPerProduct")) == 0 ? 0 : 1},
            {s("couponPerProductQuantity"), orZero(ctx, "couponPerProductQuantity")}};
    QStringList names, values, sets;
    // One pass builds three matching lists: couponCode gives "couponCode", ":couponCode" and
    // "couponCode = :couponCode". The id is left out, as the insert gets it from the database and
    // the update uses it in WHERE.
    for (const QString &c : eshop::couponColumns().mid(1)) {
        names << c;
        values << s(":") + c;
        sets << c + s(" = :") + c;
    }
    if (id <= 0)
        return int(ctx.scalar(s("INSERT INTO ECOM_Coupons (") + names.join(s(", ")) + s(") VALUES (") + values.join(s(", ")) + s(") RETURNING couponID"), b)
                       .toLongLong());
    // Bound for the update alone, since the insert text has no :id placeholder.
    b.add(s("id"), id);
    if (ctx.exec(s("UPDATE ECOM_Coupons SET ") + sets.join(s(", ")) + s(" WHERE couponID = :id"), b).numRowsAffected() != 1)
        return ctx.refuse(-4);
    return int(id);
});

KOVIRA_DEFINE_PROCEDURE(sp_KOVIRA_DeleteCoupons, true, [](ProcContext &ctx) -> int {
    const Binds b{{s("i"), ctx.integer(s("@CouponID"))}};
    // The texts go first, so none is left pointing at a deleted coupon; the result depends on the
    // coupon's own row.
    ctx.exec(s("DELETE FROM ECOM_CouponsCaptions WHERE couponcp_couponID = :i"), b);
    return ctx.exec(s("DELETE FROM ECOM_Coupons WHERE couponID = :i"), b).numRowsAffected() == 1 ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(sp_KOVIRA_InsertCouponsFromSelected, true, [](ProcContext &ctx) -> int {
    const qint64 model = ctx.integer(s("@CouponID"));
    const QString code = ctx.text(s("@NewCouponCode")).trimmed();
    if (!typableCode(code) || ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Coupons WHERE couponCode = :c"), {{s("c"), code}}).toInt() > 0)
        return ctx.refuse(0);
    // The code is replaced by :c while the other columns are copied under the same list on both
    // sides, so names and values stay aligned. The remaining quantity and the dates come over as
    // the model has them.
    QStringList copied = eshop::couponColumns().mid(1);
    copied.removeOne(s("couponCode"));
    const QString list = copied.join(s(", "));
    const QVariant id = ctx.scalar(s("INSERT INTO ECOM_Coupons (couponCode, ") + list + s(") SELECT :c, ") + list
                                       + s(" FROM ECOM_Coupons WHERE couponID = :m RETURNING couponID"),
                                   {{s("c"), code}, {s("m"), model}});
    // A missing model gives the SELECT no row, so nothing is inserted and no id comes back.
    if (!id.isValid() || id.isNull())
        return ctx.refuse(0);
    ctx.exec(s("INSERT INTO ECOM_CouponsCaptions (couponcp_couponID, couponcp_lngID, couponcpDiscountDescription, couponcpDiscountExtraDescription)"
               " SELECT :n, couponcp_lngID, couponcpDiscountDescription, couponcpDiscountExtraDescription FROM ECOM_CouponsCaptions WHERE couponcp_couponID = :m"),
             {{s("n"), id}, {s("m"), model}});
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_CouponLookups, false, [](ProcContext &ctx) -> int {
    // The column names come from the first SELECT. Ids of different tables may coincide, so a
    // reader must match on Kind and ID together.
    ctx.returnRows(s("SELECT 'cust' AS Kind, custID AS ID, custUsername AS Code FROM Ecom_Customers"
                     " UNION ALL SELECT 'ct', \"ctID\", ctTitle FROM ECOM_Categories" // quoted: PostgreSQL's ctid is a system column
                     " UNION ALL SELECT 'mnf', mnfID, mnfCode FROM ECOM_Manufacturers"
                     " UNION ALL SELECT 'tp', tpID, tpCode FROM ECOM_ProductsTypes"
                     " UNION ALL SELECT 'pr', prID, prCode FROM ECOM_Products"));
    return 1;
});

} // namespace kovira
