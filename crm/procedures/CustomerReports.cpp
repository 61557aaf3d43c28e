/*
 * Builds two listings, of phone calls and of works, and adds to each row its duration as text and
 * as seconds. Both procedures take the same path: companyConditions puts the shared limits into a
 * condition builder, the procedure adds its own dates and filters, and the joined SELECT runs with
 * the collected binds. The rows then pass through withDurations, which asks a function of the
 * procedure for the seconds of each row. Calls have full start and end times while works have only
 * clock texts, hence two separate rules for the seconds but one for the text.
 */
#include "crm/procedures/CustomerReports.h"

#include "core/model/criteria/Conditions.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

#include <QRegularExpression>

#include <cmath>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

std::optional<qint64> callSeconds(const QDateTime &start, const QDateTime &end)
{
    // An end at exactly 00:00 counts as no end time, whatever its date, so a call that ends on the
    // stroke of midnight shows no duration.
    if (!start.isValid() || !end.isValid() || end.time() == QTime(0, 0))
        return std::nullopt;
    const qint64 ms = start.msecsTo(end);
    // A half second goes to the even neighbour: 2500 ms gives 2 and 3500 ms gives 4.
    return qint64(std::nearbyint(double(ms) / 1000.0)); // the default rounding: halves to even
}

std::optional<qint64> workSeconds(const QString &start, const QString &end)
{
    // Hours run from 0 to 23 with one or two digits, minutes need two, and spaces around are
    // allowed: "9:05" passes, "24:00", "9:5" and "09:05:00" do not. An empty text fails as well,
    // so a work without times has no duration.
    static const QRegularExpression time(QStringLiteral("^\\s*([01]?\\d|2[0-3]):([0-5]\\d)\\s*$"));
    const auto a = time.match(start), b = time.match(end);
    if (!a.hasMatch() || !b.hasMatch())
        return std::nullopt;
    const qint64 from = a.captured(1).toLongLong() * 3600 + a.captured(2).toLongLong() * 60;
    qint64 to = b.captured(1).toLongLong() * 3600 + b.captured(2).toLongLong() * 60;
    // 22:30 to 01:15 is 81000 and 4500 seconds; the second becomes 90900 and the result is 9900.
    // Equal times give 0, not a full day.
    if (to < from)
        to += 86400;
    return to - from;
}

QString durationText(qint64 seconds)
{
    // Hours are not cut at 24. For 9900 seconds h is 2, m is 165 - 120 = 45 and r is 0, which
    // gives "02:45:00".
    const qint64 h = seconds / 3600, m = seconds / 60 - h * 60, r = seconds - (h * 3600 + m * 60);
    auto part = [](qint64 v) {
        const QString t = QString::number(v);
        return t.size() == 1 ? u'0' + t : t;
    };
    return part(h) + u':' + part(m) + u':' + part(r);
}

namespace {

QDate dayOf(ProcContext &ctx, const char *param)
{
    const QVariant v = ctx.param(s(param));
    // An absent day comes back as an invalid QDate, which the callers read as "no limit on this
    // side".
    if (v.isNull() || !v.isValid())
        return {};
    return v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
}

// The company's customers; a row's employee, when it has one, the company's too.
void companyConditions(ProcContext &ctx, criteria::ConditionBuilder &b, const char *customer, const char *employee)
{
    // The company comes from the acting user and not from a parameter of its own. The caller's SQL
    // must join the customers as c and the employees as e, since the conditions name those
    // aliases.
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    b.add(s("c.Customer_Company_ID = ") + b.bind(company));
    // The test is on the row's own employee column, not on the joined one. A row without an
    // employee stays, while one whose employee is of another company, or is not found by the LEFT
    // JOIN, drops out.
    b.add(s("(%1 IS NULL OR e.Employee_Company_id = %2)").arg(QString::fromLatin1(employee), b.bind(company)));
    // With an employee chosen, rows without one no longer match.
    if (ctx.integer(s("@Employee_id")) > 0)
        b.equals(QString::fromLatin1(employee), ctx.integer(s("@Employee_id")));
    if (ctx.integer(s("@Customer_id")) > 0)
        b.equals(QString::fromLatin1(customer), ctx.integer(s("@Customer_id")));
}

// The rows with their two duration columns, the durations from `seconds`.
template<typename Seconds>
ResultSet withDurations(const ResultSet &rows, Seconds seconds)
{
    ResultSet out = rows;
    // The new columns go to the end, so the positions the callers looked up in the original rows
    // still hold.
    out.columns << s("Duration") << s("DurationSeconds");
    for (int i = 0; i < out.rows.size(); ++i) {
        const std::optional<qint64> d = seconds(rows, i);
        // A missing duration becomes a null of the column's own type, so text and number columns
        // keep their types and "no duration" stays distinct from 0 seconds.
        out.rows[i] << (d ? QVariant(durationText(*d)) : QVariant(QMetaType::fromType<QString>()))
                    << (d ? QVariant(*d) : QVariant(QMetaType::fromType<qint64>()));
    }
    return out;
}

} // namespace

} // namespace kovira::crm

using namespace kovira;
using namespace kovira::crm;

KOVIRA_DEFINE_PROCEDURE(Report_CustomerCalls, false, [](ProcContext &ctx) -> int {
    QVariantMap binds;
    criteria::ConditionBuilder b(ctx.dialect(), binds, s("rc"));
    companyConditions(ctx, b, "k.CustomerCall_Customer_id", "k.CustomerCall_Employee_id");
    const QDate from = dayOf(ctx, "@TimeStart"), to = dayOf(ctx, "@TimeEnd");
    if (from.isValid())
        b.add(s("k.CustomerCall_TimeStart >= ") + b.bind(QDateTime(from, QTime(0, 0))));
    // The upper limit is midnight after the last day, exclusive. With the 7th as @TimeEnd a call
    // at 23:59 on the 7th is listed and one at 00:00 on the 8th is not.
    if (to.isValid())
        b.add(s("k.CustomerCall_TimeStart < ") + b.bind(QDateTime(to.addDays(1), QTime(0, 0))));
    const ResultSet rows = ctx.select(
        s("SELECT k.CustomerCall_id, TRIM(COALESCE(e.Employee_LastName, '') || ' ' || COALESCE(e.Employee_FirstName, '')) AS Employee_FullName,"
          " c.Customer_id, c.Customer_Code, c.Customer_lastname, k.CustomerCall_TimeStart, k.CustomerCall_TimeEnd, k.CustomerCall_Info"
          " FROM CustomersCalls k JOIN Customers c ON c.Customer_id = k.CustomerCall_Customer_id"
          " LEFT JOIN Employees e ON e.Employee_id = k.CustomerCall_Employee_id WHERE ")
            + b.sql() + s(" ORDER BY k.CustomerCall_TimeStart, k.CustomerCall_id"),
        binds);
    const int start = rows.column(s("CustomerCall_TimeStart")), end = rows.column(s("CustomerCall_TimeEnd"));
    // The return type is written out because one branch returns nullopt and the other an optional,
    // from which a lambda cannot deduce a common type.
    ctx.returnRows(withDurations(rows, [&](const ResultSet &r, int i) -> std::optional<qint64> {
        const QVariant e = r.rows.at(i).at(end);
        if (e.isNull())
            return std::nullopt;
        return callSeconds(r.rows.at(i).at(start).toDateTime(), e.toDateTime());
    }));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Report_CustomerWorks, false, [](ProcContext &ctx) -> int {
    QVariantMap binds;
    criteria::ConditionBuilder b(ctx.dialect(), binds, s("rw"));
    companyConditions(ctx, b, "w.CustomerWork_Customer_id", "w.CustomerWork_Employee_id");
    const QDate from = dayOf(ctx, "@TimeStart"), to = dayOf(ctx, "@TimeEnd");
    // A reversed range is refused with a message before the query runs; it can only be judged when
    // both days are given.
    if (from.isValid() && to.isValid() && to < from)
        ctx.fail(s("Η ημερομηνία «έως» είναι πριν από την αρχική."));
    if (from.isValid())
        b.add(s("w.CustomerWork_Date >= ") + b.bind(from));
    if (to.isValid())
        b.add(s("w.CustomerWork_Date < ") + b.bind(to.addDays(1)));
    if (!ctx.isNull(s("@CustomersWorksType_id")) && ctx.integer(s("@CustomersWorksType_id")) > 0)
        b.equals(s("w.CustomerWork_Type_id"), ctx.integer(s("@CustomersWorksType_id")));
    // A null payment mark counts as unpaid, so such works are listed too.
    if (ctx.integer(s("@ToBePaid")) == 1)
        b.add(s("COALESCE(w.CustomerWork_isPayed, 0) = 0"));
    const ResultSet rows = ctx.select(
        s("SELECT w.CustomerWork_id, TRIM(COALESCE(e.Employee_LastName, '') || ' ' || COALESCE(e.Employee_FirstName, '')) AS Employee_FullName,"
          " c.Customer_id, c.Customer_Code, c.Customer_lastname, t.CustomerWorkType_Title, t.CustomerWorkType_ValuePerHour, w.CustomerWork_Value,"
          " w.CustomerWork_Date, w.CustomerWork_TimeStart AS TimeStart, w.CustomerWork_TimeEnd AS TimeEnd, w.CustomerWork_text AS CustomerWork_Text,"
          " w.CustomerWork_Progress, w.CustomerWork_isPayed"
          " FROM CustomersWorks w JOIN Customers c ON c.Customer_id = w.CustomerWork_Customer_id"
          " LEFT JOIN Employees e ON e.Employee_id = w.CustomerWork_Employee_id"
          " LEFT JOIN CustomersWorksTypes t ON t.CustomerWorkType_id = w.CustomerWork_Type_id WHERE ")
            + b.sql() + s(" ORDER BY w.CustomerWork_Date, w.CustomerWork_id"),
        binds);
    // These are the aliases given in the SELECT; renaming them there breaks this lookup.
    const int start = rows.column(s("TimeStart")), end = rows.column(s("TimeEnd"));
    ctx.returnRows(withDurations(rows, [&](const ResultSet &r, int i) {
        return workSeconds(r.rows.at(i).at(start).toString(), r.rows.at(i).at(end).toString());
    }));
    return 1;
});
