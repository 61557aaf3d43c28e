/*
 * Keeps the list of charge kinds and answers the VAT percentage of one kind. Storing and deleting
 * first turn away offline callers and users without the matching right on the charges form, then
 * check the data, and only then write, so a refused call has changed nothing. The percentage
 * lookup only reads and asks for no right. Refusals are told apart by their return codes, and
 * those differ between the two writing procedures.
 */
#include "documents/procedures/charges/ChargeProcedures.h"

#include "core/types/Money.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace docs {
QString chargesRightsForm() { return QStringLiteral("Charges_Edit_Form"); }
} // namespace docs

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Asks for one named right of the charges form for the calling user; every procedure that uses it
// must therefore have @User_id.
bool may(ProcContext &ctx, const char *component)
{
    return parties::holdsFormRight(ctx, ctx.integer(QStringLiteral("@User_id")), docs::chargesRightsForm(), QString::fromLatin1(component));
}

QVariant textOrNull(ProcContext &ctx, const char *param, int width)
{
    // Trimmed before it is cut, so leading blanks take none of the width. Text of blanks only is
    // stored as NULL, which leaves one form for "no account".
    const QString t = ctx.text(QString::fromLatin1(param)).trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(width));
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(StoreCharge, true, [](ProcContext &ctx) -> int {
    // Set before the first test, so no path leaves the output without a value.
    ctx.setOutput(QStringLiteral("@New_Charge_id"), 0);
    const qint64 id = ctx.integer(QStringLiteral("@Charge_id"));
    // The id decides the right as well as the statement: above 0 it is a change and needs "Store",
    // otherwise it is a new kind and needs "New".
    if (ctx.flag(QStringLiteral("@Offline")) || !may(ctx, id > 0 ? "Store" : "New"))
        return ctx.refuse(0);
    const QString title = ctx.text(QStringLiteral("@Charge_Title")).trimmed();
    if (title.isEmpty() || ctx.isNull(QStringLiteral("@Charge_CalculationWay_id")) || ctx.isNull(QStringLiteral("@Charge_VatState_id")))
        return ctx.refuse(-1);
    // One set of values serves both statements; the id is added only for the UPDATE, as the INSERT
    // has no such placeholder.
    Binds b{{QStringLiteral("t"), title.left(200)},
            {QStringLiteral("w"), ctx.integer(QStringLiteral("@Charge_CalculationWay_id"))},
            {QStringLiteral("v"), ctx.integer(QStringLiteral("@Charge_VatState_id"))},
            {QStringLiteral("z"), ctx.flag(QStringLiteral("@Charge_Tziros")) ? 1 : 0},
            {QStringLiteral("bg"), textOrNull(ctx, "@Charge_BuyGL", 50)},
            {QStringLiteral("sg"), textOrNull(ctx, "@Charge_SellGL", 50)},
            {QStringLiteral("bv"), textOrNull(ctx, "@Charge_BuyGL_Vat", 50)},
            {QStringLiteral("sv"), textOrNull(ctx, "@Charge_SellGL_Vat", 50)}};
    if (id > 0) {
        b.add(QStringLiteral("id"), id);
        // Any count other than one row means the kind is not there, for instance because it was
        // deleted while its card was open.
        if (ctx.exec(s("UPDATE Charges SET Charge_Title = :t, Charge_CalculationWay_id = :w, Charge_VatState_id = :v, Charge_Tziros = :z,"
                       " Charge_BuyGL = :bg, Charge_SellGL = :sg, Charge_BuyGL_Vat = :bv, Charge_SellGL_Vat = :sv WHERE Charge_id = :id"),
                     b)
                .numRowsAffected()
            != 1)
            return ctx.refuse(-2);
        ctx.setOutput(QStringLiteral("@New_Charge_id"), id);
        return 1;
    }
    const QVariant newId = ctx.scalar(s("INSERT INTO Charges (Charge_Title, Charge_CalculationWay_id, Charge_VatState_id, Charge_Tziros,"
                                        " Charge_BuyGL, Charge_SellGL, Charge_BuyGL_Vat, Charge_SellGL_Vat)"
                                        " VALUES (:t, :w, :v, :z, :bg, :sg, :bv, :sv) RETURNING Charge_id"),
                                      b);
    ctx.setOutput(QStringLiteral("@New_Charge_id"), newId.toLongLong());
    return 1;
});

// A kind that a stored document's charge or a charge being entered names stays: deleting it
// would leave the document's charge without its VAT and turnover rule.
KOVIRA_DEFINE_PROCEDURE(Delete_Charge, true, [](ProcContext &ctx) -> int {
    if (ctx.flag(QStringLiteral("@Offline")) || !may(ctx, "Delete"))
        return ctx.refuse(-1);
    const qint64 id = ctx.integer(QStringLiteral("@Charge_id"));
    const Binds b{{QStringLiteral("id"), id}};
    // Counts stored charges and those still in scratch tables, so a kind chosen in an unsaved
    // document is held too. The id is bound under two names, one per subquery.
    const qint64 used = ctx.scalar(s("SELECT (SELECT COUNT(*) FROM VouchersCharges WHERE vouchercharge_charge_id = :id)"
                                     " + (SELECT COUNT(*) FROM VouchersChargesTemp WHERE vouchercharge_charge_id = :id2)"),
                                   {{QStringLiteral("id"), id}, {QStringLiteral("id2"), id}})
                            .toLongLong();
    if (used > 0)
        return ctx.refuse(0);
    ctx.exec(s("DELETE FROM Charges WHERE Charge_id = :id"), b);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(VoucherCharge_GetVatstatePercentage, false, [](ProcContext &ctx) -> int {
    // The inner join yields no row when the kind or its VAT state is missing; both cases end as 0
    // below.
    const QVariant p = ctx.scalar(s("SELECT v.vatstate_percentage FROM Charges g JOIN Vatstates v ON v.vatstate_id = g.Charge_VatState_id"
                                    " WHERE g.Charge_id = :id"),
                                  {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Charge_id"))}});
    // Rounded to two decimals as Money before it becomes a double, so the rounding itself is done
    // on the decimal value.
    ctx.setOutput(QStringLiteral("@Percentage"), p.isNull() ? 0.0 : Money::fromVariant(p).round(2).toDouble());
    return 1;
});

} // namespace kovira
