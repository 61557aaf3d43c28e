/*
 * Answers three report requests, each with one SELECT: the cheques of a party, the documents still
 * open for payment and the credit movements of fund customers. Each procedure takes the company
 * from the acting user, not from @Company_id, then builds a WHERE tail and its binds side by side.
 * The date limits come from dayBounds, and the finished text and binds go to returnRows together.
 * A condition added to the tail therefore needs its bind in the same branch, under a name the
 * statement does not use yet.
 */
#include "finance/procedures/ChequeReports.h"

#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QDateTime>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Whole days, each end on its own: an empty end leaves that side open.
void dayBounds(ProcContext &ctx, const QString &column, const QString &from, const QString &to, QString &where, Binds &b)
{
    // The time of day is dropped: a start of 5 March 14:30 becomes 5 March, and movements from
    // that morning are included.
    if (!ctx.isNull(from)) {
        where += QStringLiteral(" AND %1 >= :d_lo").arg(column);
        b.add(QStringLiteral("d_lo"), ctx.param(from).toDateTime().date());
    }
    // The upper limit is the day after the end, compared with "less than". An end of 31 March
    // gives "< 1 April", so a row stamped 31 March 18:00 is still in; "<= 31 March" would lose it.
    if (!ctx.isNull(to)) {
        where += QStringLiteral(" AND %1 < :d_hi").arg(column);
        b.add(QStringLiteral("d_hi"), ctx.param(to).toDateTime().date().addDays(1));
    }
}

} // namespace

} // namespace kovira

using namespace kovira;

// The party is the company's party of @CustomerType whose code is @Start_Customer_Code
// exactly; its cheques are those it issued or received. @End_Customer_Code and
// @Customer_LastName add nothing: the code names one party.
KOVIRA_DEFINE_PROCEDURE(Report_Bills_Customer, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     // The company is bound twice because the query tests it on both sides: the
                     // cheque must belong to it and so must the party.
                     Binds b{{QStringLiteral("c"), company},
                             {QStringLiteral("c2"), company},
                             {QStringLiteral("code"), ctx.text(QStringLiteral("@Start_Customer_Code")).trimmed()},
                             {QStringLiteral("t"), ctx.integer(QStringLiteral("@CustomerType"))}};
                     QString where;
                     dayBounds(ctx, s("b.bill_dateOfExpiry"), s("@Start_dateOfExpiry"), s("@End_dateOfExpiry"), where, b);
                     // The OR sits in the join condition, so a cheque that names the party both as
                     // issuer and as receiver comes out once, not twice. The lookup tables are
                     // LEFT JOINs: a cheque without a state, type, place or bank is still listed,
                     // with an empty title.
                     ctx.returnRows(
                         s("SELECT b.*, bs.billstate_title, bt.billtype_title, bw.billwhereis_title, bk.bank_title,"
                           " c.Customer_id AS customer_id, c.Customer_code AS customer_code, c.Customer_lastname AS customer_lastname,"
                           " c.Customer_Firstname AS customer_firstname"
                           " FROM Customers c JOIN Bills b ON b.bill_Company_ID = :c"
                           " AND (b.bill_issuedByCustomer_id = c.Customer_id OR b.bill_TakenByCustomer_id = c.Customer_id)"
                           " LEFT JOIN BillsStates bs ON bs.billstate_id = b.bill_billstate_id"
                           " LEFT JOIN BillsTypes bt ON bt.billtype_id = b.bill_billtype_id"
                           " LEFT JOIN BillsWhereIs bw ON bw.billwhereis_id = b.bill_billwhereis_id"
                           " LEFT JOIN Banks bk ON bk.bank_id = b.bill_bank_id"
                           " WHERE c.Customer_Company_ID = :c2 AND c.Customer_CustomerType = :t AND c.Customer_code = :code")
                             + where + s(" ORDER BY b.bill_dateOfExpiry, b.bill_id"),
                         b);
                     return 1;
                 });

// A document's expected payment day is its date plus the days of its payment way; it is
// listed while something of it is unpaid (total above the paid amount). Cancelled
// documents and documents without a payment way are left out.
KOVIRA_DEFINE_PROCEDURE(Report_PaymentDay, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     Binds b{{QStringLiteral("c"), company}, {QStringLiteral("t"), ctx.integer(QStringLiteral("@Customer_Type"))}};
                     // A document of 10 March with 30 days falls due on 9 April; a payment way
                     // without days makes it due on its own date.
                     const QString day = d.addDays(s("v.voucher_date"), s("COALESCE(pw.paymentway_days, 0)"));
                     QString where;
                     const QString code = ctx.text(QStringLiteral("@Start_Customer_Code")).trimmed();
                     // An empty code adds no condition, so the documents of every party of the
                     // chosen type are listed.
                     if (!code.isEmpty()) {
                         where += s(" AND c.Customer_code = :code");
                         b.add(QStringLiteral("code"), code);
                     }
                     // The limits apply to the computed day, not to the document date: the
                     // document of 10 March above belongs to an April period. The whole expression
                     // is passed because a WHERE clause cannot use the alias dayofpay, while ORDER
                     // BY can.
                     dayBounds(ctx, day, s("@Start_Date"), s("@End_Date"), where, b);
                     // Cast to text so that it can be joined to the code's shortcut with ||.
                     const QString number = d.castText(s("v.voucher_number"));
                     // The arg call fills only the SELECT text; `where` is added afterwards and
                     // already holds its own copy of the day expression. A total of 300 with 120
                     // paid gives a Ypolipo of 180. The plain join to PaymentWays is what drops
                     // documents without a payment way.
                     ctx.returnRows(
                         s("SELECT v.voucher_id, v.voucher_date, COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') AS Parastatiko,"
                           " v.voucher_customer_code, v.voucher_customer_name, c.Customer_Phone1 AS customer_phone1,"
                           " pw.paymentway_title, %2 AS dayofpay, v.voucher_totalvalue, v.Voucher_TotalValuePaid AS voucher_totalvaluePaid,"
                           " v.voucher_totalvalue - v.Voucher_TotalValuePaid AS Ypolipo, c.Customer_id AS Customer_ID,"
                           " c.Customer_code AS customer_code, c.Customer_lastname AS customer_lastname"
                           " FROM Vouchers v JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                           " JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
                           " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                           " WHERE v.Voucher_Company_ID = :c AND c.Customer_CustomerType = :t AND COALESCE(v.Voucher_Canceled, 0) = 0"
                           " AND v.voucher_totalvalue > v.Voucher_TotalValuePaid")
                                 .arg(number, day)
                             + where + s(" ORDER BY dayofpay, v.voucher_date, v.voucher_id"),
                         b);
                     return 1;
                 });

// A customer belongs to a fund when Customer_tameio_id names one; his credit movements
// (credit not zero) dated in the period are listed, the chosen fund's only when one is
// given.
KOVIRA_DEFINE_PROCEDURE(Report_CustomersDiatactics, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     Binds b{{QStringLiteral("c"), company}};
                     QString where;
                     const QString code = ctx.text(QStringLiteral("@Start_Customer_code")).trimmed();
                     if (!code.isEmpty()) {
                         where += s(" AND c.Customer_code = :code");
                         b.add(QStringLiteral("code"), code);
                     }
                     const QString fund = ctx.isNull(QStringLiteral("@Tameio_id")) ? QString() : ctx.text(QStringLiteral("@Tameio_id")).trimmed();
                     if (!fund.isEmpty()) {
                         // Text that is not a number is bound as -1 instead of dropping the
                         // condition, so a mistyped fund does not turn into a list of all funds.
                         // "12" is bound as the number 12.
                         bool ok = false;
                         const qint64 id = fund.toLongLong(&ok);
                         where += s(" AND c.Customer_tameio_id = :fund");
                         b.add(QStringLiteral("fund"), ok ? id : -1);
                     }
                     dayBounds(ctx, s("t.CustomerTransaction_Date"), s("@Start_Date"), s("@End_Date"), where, b);
                     // The plain join to CustomersTameia limits the list to customers whose fund
                     // exists. Sorting by the fund's id after its title keeps two funds with the
                     // same title apart, which matters to a reader that groups the rows by fund.
                     ctx.returnRows(
                         s("SELECT t.CustomerTransaction_ID, t.CustomerTransaction_Date, c.Customer_code AS customer_code,"
                           " c.Customer_lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname,"
                           " x.transaction_description, t.CustomerTransaction_VoucherNumber, tm.tameio_title,"
                           " c.Customer_ssn AS customer_ssn, t.CustomerTransaction_PistwshValue, t.CustomerTransaction_Info AS CustomerTransaction_info,"
                           " c.Customer_tameio_id AS customer_tameio_id, c.Customer_id AS Customer_ID"
                           " FROM CustomersTransactions t JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
                           " JOIN CustomersTameia tm ON tm.tameio_id = c.Customer_tameio_id"
                           " LEFT JOIN Transactions x ON x.transaction_id = t.CustomerTransaction_Transaction_ID"
                           " WHERE t.CustomerTransaction_Company_id = :c AND c.Customer_CustomerType = 1"
                           " AND t.CustomerTransaction_PistwshValue <> 0")
                             + where + s(" ORDER BY tm.tameio_title, c.Customer_tameio_id, t.CustomerTransaction_Date, t.CustomerTransaction_ID"),
                         b);
                     return 1;
                 });
