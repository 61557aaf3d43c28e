/*
 * Counts prescriptions per salesman, in total and per section, over the company and visible shops
 * of the acting user. One grouped query does the work, its conditions built together with their
 * bound values. Its rows are returned twice: whole as the master set, and cut down to the
 * salesman's id and the counts as the detail set.
 */
#include "optics/procedures/SalesmenPrescriptions.h"

#include "core/model/criteria/Conditions.h"
#include "parties/procedures/CustomerSearch.h"

#include <QDateTime>

using namespace kovira;

namespace {

// Paired by position with kCounts: the first gives the middle of the active column's name, the
// second the result column. The loop that builds the counts runs to 6, so a new section needs both
// arrays and that limit changed.
const char *const kSections[] = {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun"};
const char *const kCounts[] = {"Count_makran", "Count_mesaia", "Count_plhsion", "Count_polyestiaka", "Count_fakoi", "Count_Sun"};

// `column` from the day of `from` and before the day after `to`; a NULL end stays open.
void dayBounds(criteria::ConditionBuilder &b, const QString &column, const QVariant &from, const QVariant &to)
{
    // Times are dropped from both ends. An end of 31 March 15:00 becomes < 1 April, so the whole
    // last day counts.
    if (!from.isNull() && from.toDateTime().isValid())
        b.add(QStringLiteral("%1 >= %2").arg(column, b.bind(from.toDateTime().date())));
    if (!to.isNull() && to.toDateTime().isValid())
        b.add(QStringLiteral("%1 < %2").arg(column, b.bind(to.toDateTime().date().addDays(1))));
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(Report_SalesmenPrescriptions, false, [](ProcContext &ctx) {
    const ResultSet who = ctx.select(QStringLiteral("SELECT Security_User_Company_ID, Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"),
                                     {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}});
    // An unknown user still gets two result sets, as a normal run returns.
    if (who.rowCount() == 0) {
        ctx.returnRows(ResultSet());
        ctx.returnRows(ResultSet());
        return 0;
    }
    QVariantMap binds;
    // The builder writes its values into binds, which must go to the select with its SQL.
    criteria::ConditionBuilder b(ctx.dialect(), binds, QStringLiteral("sp"));
    b.add(QStringLiteral("c.Customer_Company_ID = %1").arg(b.bind(who.rows.at(0).at(0).toLongLong())));
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), parties::cleanIdList(who.rows.at(0).at(1).toString()));
    dayBounds(b, QStringLiteral("p.customerprescription_date"), ctx.param(QStringLiteral("@Start_Date")), ctx.param(QStringLiteral("@End_Date")));
    dayBounds(b, QStringLiteral("c.Customer_dateofEntry"), ctx.param(QStringLiteral("@Start_DateOfEntry")), ctx.param(QStringLiteral("@End_DateOfEntry")));
    QStringList counts;
    // A prescription with two active sections adds 1 to both, so the section counts can sum to
    // more than the total.
    for (int i = 0; i < 6; ++i)
        counts << QStringLiteral("SUM(CASE WHEN p.customerprescription_%1_active = 1 THEN 1 ELSE 0 END) AS %2")
                      .arg(QLatin1String(kSections[i]), QLatin1String(kCounts[i]));
    // The inner join drops prescriptions without a salesman of the customer's company; the left
    // join keeps salesmen without a shop.
    const ResultSet all = ctx.select(
        QStringLiteral("SELECT s.salesman_id AS Salesman_id, sh.shop_name AS Shop_Name, s.salesman_name AS Salesman_name, s.salesman_code AS Salesman_Code,"
                       " s.salesman_phone1 AS SalesMan_phone1, s.salesman_cellphone AS SalesMan_CellPhone, COUNT(*) AS Count_SalesmanPrescriptions, %1"
                       " FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
                       " JOIN Salesmen s ON s.salesman_id = p.customerprescription_Salesman_id AND s.salesman_Company_ID = c.Customer_Company_ID"
                       " LEFT JOIN Shops sh ON sh.shop_id = s.salesman_shop_id"
                       " WHERE %2"
                       " GROUP BY s.salesman_id, sh.shop_name, s.salesman_name, s.salesman_code, s.salesman_phone1, s.salesman_cellphone"
                       " ORDER BY s.salesman_name, s.salesman_id")
            .arg(counts.join(QStringLiteral(", ")), b.sql()),
        binds);
    // The master rows carry their breakdown too (the report window shows it beside each
    // salesman); the breakdown alone is cut from the same rows.
    ResultSet master = all, detail;
    // Columns 0 to 5 describe the salesman and the counts start at 6, so detail has the id, the
    // total and six section counts. Changing the select list means changing this index, here and
    // in the row loop.
    detail.columns = QStringList{all.columns.at(0)} + all.columns.mid(6);
    for (const QVariantList &row : all.rows)
        detail.rows << (QVariantList{row.at(0)} + row.mid(6));
    // Taken before master is moved away.
    const int n = master.rowCount();
    ctx.returnRows(std::move(master));
    ctx.returnRows(std::move(detail));
    return n;
});
