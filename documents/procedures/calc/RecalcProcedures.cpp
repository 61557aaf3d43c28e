// Document totals and VAT analysis: `Voucher_SumDetailsTemp` (the totals of a program
// window's scratch lines), `Voucher_RecalcDetailsTemp` (every scratch line priced again,
// the VAT cents spread, the totals returned) and `Voucher_ComputeVats` (the VAT analysis
// of a stored document in `VouchersVats`).
#include "database/Procedure.h"
#include "documents/procedures/calc/DetailsTempLines.h"

namespace kovira::docs {

namespace {

// A null @Voucher_id leaves the key's Voucher_id as ScratchKey initialises it, instead of turning
// null into a number that would name a document. The three scratch parameters come from
// scratchParams, so both scratch procedures can build their key here.
ScratchKey scratchKey(ProcContext &ctx)
{
    ScratchKey key;
    key.User_id = ctx.integer(QStringLiteral("@User_id"));
    key.Session = ctx.text(QStringLiteral("@Scratch_Key"));
    if (!ctx.isNull(QStringLiteral("@Voucher_id")))
        key.Voucher_id = ctx.integer(QStringLiteral("@Voucher_id"));
    return key;
}

// Both scratch procedures return their totals through this one row, so a caller can read either
// result the same way. Names and values are paired by position only: a new total has to be
// inserted at the same place in both lists.
ResultSet totalsRow(const VoucherTotals &t)
{
    ResultSet rs;
    rs.columns = {QStringLiteral("Quantity"),         QStringLiteral("DiscountValue"),
                  QStringLiteral("ExpensesNetValue"), QStringLiteral("ExpensesVatValue"),
                  QStringLiteral("ProductsNetValue"), QStringLiteral("ProductsVatValue"),
                  QStringLiteral("ProductsExpensesNetValue"), QStringLiteral("ProductsExpensesVatValue"),
                  QStringLiteral("TotalValue"),       QStringLiteral("HasNulls"),
                  QStringLiteral("VatRemains")};
    // Money is not one of QVariant's built-in types, so it is wrapped explicitly; the two int
    // counters convert by themselves.
    auto m = [](Money v) { return QVariant::fromValue(v); };
    rs.rows.append(QVariantList{m(t.Quantity), m(t.DiscountValue), m(t.ExpensesNetValue), m(t.ExpensesVatValue),
                                m(t.ProductsNetValue), m(t.ProductsVatValue), m(t.ProductsExpensesNetValue),
                                m(t.ProductsExpensesVatValue), m(t.TotalValue), t.HasNulls, t.VatRemains});
    return rs;
}

// The common start of both parameter lists; each procedure appends its own with <<.
// RecalcProcedures.h declares the same three with the same defaults, so a change here belongs
// there too.
QList<ParamSpec> scratchParams()
{
    return {required(QStringLiteral("@User_id"), QMetaType::Int), in(QStringLiteral("@Scratch_Key"), QMetaType::QString, QString()),
            in(QStringLiteral("@Voucher_id"), QMetaType::Int, QVariant())};
}

} // namespace

} // namespace kovira::docs

namespace kovira {

using namespace docs;

// One row of totals over the scratch lines of (@User_id, @Scratch_Key[, @Voucher_id]); a user
// without product lines gets a row of zeros.
KOVIRA_PROCEDURE(Voucher_SumDetailsTemp, false,
                 (scratchParams() << in(QStringLiteral("@VoucherCode_OnValidateVatCalculate"), QMetaType::Bool, false)),
                 [](ProcContext &ctx) {
                     // The last argument is where Voucher_RecalcDetailsTemp passes the code's levy
                     // flag. Nothing is priced here, the stored values are only summed, so false
                     // is passed.
                     const std::vector<VoucherDetailLine> lines = loadDetailsTemp(ctx.db(), scratchKey(ctx), false);
                     ctx.returnRows(totalsRow(SumDetails(lines, ctx.flag(QStringLiteral("@VoucherCode_OnValidateVatCalculate")))));
                     return 1;
                 });

// The recalculation of the entry form in one transaction: the code's flags come from
// @VoucherCode_id, the document discount and the party side from the caller. Writes the
// lines whose values changed and returns the final totals as Voucher_SumDetailsTemp does.
KOVIRA_PROCEDURE(Voucher_RecalcDetailsTemp, true,
                 (scratchParams() << in(QStringLiteral("@VoucherCode_id"), QMetaType::Int, 0)
                                  << in(QStringLiteral("@VoucherCustomer_Type"), QMetaType::Int, 1)
                                  << in(QStringLiteral("@Voucher_discount"), QMetaType::QString, QVariant::fromValue(Money()))
                                  << out(QStringLiteral("@LinesWritten"), QMetaType::Int, 0)),
                 [](ProcContext &ctx) {
                     const ScratchKey key = scratchKey(ctx);
                     const VoucherCodeFlags flags = loadVoucherCodeFlags(ctx.db(), ctx.integer(QStringLiteral("@VoucherCode_id")));
                     // The two flags come from the document code's record, while the party side
                     // and the discount are the caller's, since the header being entered may not
                     // be stored with them yet.
                     LineCalcSettings settings;
                     settings.VoucherCustomer_Type = int(ctx.integer(QStringLiteral("@VoucherCustomer_Type")));
                     settings.VoucherCode_OnValidateVatCalculate = flags.VoucherCode_OnValidateVatCalculate;
                     settings.VoucherCode_Eisfora = flags.VoucherCode_Eisfora;
                     // The discount arrives as text and may not parse. The lines below use the
                     // value without a further test, so they count on fail ending the procedure.
                     bool ok = false;
                     settings.voucher_discount = Money::fromVariant(ctx.param(QStringLiteral("@Voucher_discount")), &ok);
                     if (!ok)
                         ctx.fail(QStringLiteral("Μη έγκυρη έκπτωση παραστατικού."));
                     // Loaded only now because the load takes the levy flag, which comes from the
                     // code's record.
                     std::vector<VoucherDetailLine> lines = loadDetailsTemp(ctx.db(), key, settings.VoucherCode_Eisfora);
                     // RecalcDocument changes the lines in place, so the values as read are kept
                     // aside; storeCalculatedValues compares the two sets to find the lines to
                     // write, and its result becomes @LinesWritten.
                     const std::vector<VoucherDetailLine> before = lines;
                     const VoucherTotals totals = RecalcDocument(lines, settings);
                     ctx.setOutput(QStringLiteral("@LinesWritten"), storeCalculatedValues(ctx.db(), key, lines, before));
                     // These totals were summed from the lines in memory after the cents were
                     // spread, so the scratch table is not read again.
                     ctx.returnRows(totalsRow(totals));
                     return 1;
                 });

// Rebuilds the document's rows of VouchersVats from its stored lines. Returns 0 when the
// document does not exist.
KOVIRA_PROCEDURE(Voucher_ComputeVats, true, (QList<ParamSpec>{required(QStringLiteral("@Voucher_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 voucher = ctx.integer(QStringLiteral("@Voucher_id"));
                     // The stored net and VAT are the targets that ComputeVats brings the groups
                     // to, so the header's totals must be up to date before this procedure runs.
                     const ResultSet header = ctx.select(QStringLiteral("SELECT voucher_netvalue, voucher_vatvalue FROM Vouchers"
                                                                        " WHERE Voucher_id = :v"),
                                                         {{QStringLiteral("v"), voucher}});
                     // Deleting before inserting makes the procedure repeatable. It also comes
                     // before the existence test, so VAT rows left under an id without a header
                     // are removed as well.
                     ctx.exec(QStringLiteral("DELETE FROM VouchersVats WHERE VoucherVat_Voucher_id = :v"), {{QStringLiteral("v"), voucher}});
                     if (header.rowCount() == 0)
                         return 0;
                     // If the lines give a single 24 % group with net 100.00 and VAT 24.00 and the
                     // header holds a VAT of 24.01, the group takes the missing cent and is stored
                     // with 24.01.
                     const std::vector<VoucherVatRow> rows =
                         ComputeVats(loadDetails(ctx.db(), voucher), Money::fromVariant(header.rows.at(0).at(0)),
                                     Money::fromVariant(header.rows.at(0).at(1)));
                     for (const VoucherVatRow &r : rows) {
                         // ComputeVats sees only lines and cannot know the basic type, so it is
                         // looked up for each row. A VAT state that is not found, or has no basic
                         // type, is stored as 0. The value goes straight into the INSERT; the
                         // field in the row stays unfilled.
                         const QVariant basic = ctx.scalar(QStringLiteral("SELECT vatstate_basictype FROM Vatstates WHERE vatstate_id = :id"),
                                                           {{QStringLiteral("id"), r.VoucherVat_VatState_id}});
                         ctx.exec(QStringLiteral("INSERT INTO VouchersVats (VoucherVat_Voucher_id, VoucherVat_NetValue,"
                                                 " VoucherVat_Vatstate_Percentage, VoucherVat_VatValue, VoucherVat_VatState_id,"
                                                 " VoucherVat_VatState_BasicType) VALUES (:v, :n, :p, :vat, :s, :b)"),
                                  {{QStringLiteral("v"), voucher},
                                   {QStringLiteral("n"), QVariant::fromValue(r.VoucherVat_NetValue)},
                                   {QStringLiteral("p"), QVariant::fromValue(r.VoucherVat_Vatstate_Percentage)},
                                   {QStringLiteral("vat"), QVariant::fromValue(r.VoucherVat_VatValue)},
                                   {QStringLiteral("s"), r.VoucherVat_VatState_id},
                                   {QStringLiteral("b"), basic.isNull() ? QVariant(0) : QVariant(basic.toInt())}});
                     }
                     return 1;
                 });

} // namespace kovira
