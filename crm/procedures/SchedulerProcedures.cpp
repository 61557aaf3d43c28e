/*
 * Saves and deletes rows of the Scheduler table for the acting user's company. Both procedures
 * take the company from the user id and compare it with the company of the shop stored on the row.
 * A store first checks the dates and the recurrence rule, then builds its column list from the
 * names present in @Values, and inserts for an id of 0 or less or updates otherwise. Updates are
 * guarded by Scheduler_Version, so a caller must send back the version it last received. A series
 * and its exceptions are tied together by ParentID and RecurrenceIndex.
 */
#include "crm/procedures/SchedulerProcedures.h"

#include "crm/model/Calendar.h"
#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Null, zero and negative ids all become a typed SQL NULL, so 0 stores no party while 17 stores
// 17.
QVariant nullableId(ProcContext &ctx, const char *name)
{
    const qint64 id = ctx.isNull(s(name)) ? 0 : ctx.integer(s(name));
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

// Accepts a real QDateTime or text. The space in "2024-05-03 10:00:00" becomes a T so that it
// parses as ISO; unreadable text gives an invalid date, which the store refuses.
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString().trimmed().replace(u' ', u'T'), Qt::ISODateWithMs);
}

// The calendar's columns a store writes, as @Values names them.
const char *const Written[] = {"Start", "Finish", "Caption", "Location", "Message", "LabelColor", "State", "Options", "RecurrenceInfo",
                               "EventType", "ParentID", "RecurrenceIndex", "ReminderDate", "ReminderMinutesBeforeStart"};
} // namespace

KOVIRA_DEFINE_PROCEDURE(SchedulerStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QVariantMap values = ctx.param(s("@Values")).toMap();
    QVariantMap row; // lower-cased, as the record may carry them
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key().toLower(), it.value());
    // Missing or unreadable dates get the same refusal as a finish before the start. Equal start
    // and finish are accepted.
    const QDateTime start = dateTimeOf(row.value(s("start"))), finish = dateTimeOf(row.value(s("finish")));
    if (!start.isValid() || !finish.isValid() || finish < start)
        return ctx.refuse(crm::EndBeforeStart);
    const QString rule = row.value(s("recurrenceinfo")).toString().trimmed();
    // A row marked as a pattern must have a usable rule even if the rule text is empty, and a rule
    // is checked whatever the event type says.
    if (row.value(s("eventtype")).toInt() == int(crm::EventType::Pattern) || !rule.isEmpty()) {
        const auto r = crm::Recurrence::parse(rule);
        // A rule without an end yields its first occurrence within two years (a yearly one at
        // the latest), so the check never walks an endless series.
        const QDateTime horizon = r && r->until.isValid() ? QDateTime(r->until, QTime(23, 59, 59)) : start.addYears(2);
        // The last test covers a series bounded by date alone: until 10 March with a start on 11
        // March is refused.
        if (!r || r->starts(start, horizon).isEmpty()
            || (r->count == 0 && r->until.isValid() && r->until < start.date()))
            return ctx.refuse(crm::NoOccurrences);
    }
    Binds b{{s("shop"), ctx.integer(s("@Shop_id"))}, {s("user"), user}, {s("cu"), nullableId(ctx, "@Customer_id")},
            {s("sm"), nullableId(ctx, "@Salesman_id")}};
    QStringList columns, marks, sets;
    int n = 0;
    for (const char *c : Written) {
        // The number advances for skipped columns too, so names follow the position in Written:
        // Start, Finish and State alone give :v0, :v1 and :v6. Columns and marks must grow
        // together, as the INSERT pairs them by position.
        const QString column = s(c), bind = s("v%1").arg(n++);
        QVariant v = row.value(column.toLower());
        // Start and Finish are bound as the parsed dates instead of the raw values. Other columns
        // missing from @Values are left out, so an update keeps what they hold.
        if (column == QLatin1String("Start"))
            v = start;
        else if (column == QLatin1String("Finish"))
            v = finish;
        else if (!row.contains(column.toLower()))
            continue;
        columns << column;
        marks << u':' + bind;
        sets << column + s(" = :") + bind;
        b.add(bind, v);
    }
    const qint64 id = ctx.integer(s("@ID"));
    if (id <= 0) {
        const qint64 made = ctx.scalar(s("INSERT INTO Scheduler (%1, Scheduler_Customer_id, Scheduler_Salesman_id, Scheduler_Shop_id,"
                                         " Scheduler_User_id, Scheduler_Version) VALUES (%2, :cu, :sm, :shop, :user, 1)%3")
                                           .arg(columns.join(u','), marks.join(u','), ctx.dialect().returning(s("ID"))),
                                       b)
                                 .toLongLong();
        // Must agree with the literal 1 the INSERT puts in Scheduler_Version, or the caller's next
        // save would be refused.
        ctx.setOutput(s("@New_Version"), 1);
        return int(made);
    }
    // The company's row only, and only while nobody saved it since it was opened.
    const QVariant owner = ctx.scalar(s("SELECT sh.shop_company_id FROM Scheduler x JOIN Shops sh ON sh.shop_id = x.Scheduler_Shop_id WHERE x.ID = :id"),
                                      {{s("id"), id}});
    if (!owner.isValid() || owner.isNull() || owner.toLongLong() != company)
        return ctx.refuse(crm::AppointmentNotFound);
    b.add(s("id"), id);
    b.add(s("version"), ctx.integer(s("@Version")));
    // The version test sits in the UPDATE itself, so no other save can slip in between check and
    // write. If two users opened version 4, the first save makes it 5 and the second matches no
    // row.
    const int changed = ctx.exec(s("UPDATE Scheduler SET %1, Scheduler_Customer_id = :cu, Scheduler_Salesman_id = :sm, Scheduler_Shop_id = :shop,"
                                   " Scheduler_User_id = :user, Scheduler_Version = Scheduler_Version + 1"
                                   " WHERE ID = :id AND Scheduler_Version = :version")
                                     .arg(sets.join(s(", "))),
                                 b)
                            .numRowsAffected();
    if (changed != 1)
        return ctx.refuse(crm::ChangedMeanwhile);
    ctx.setOutput(s("@New_Version"), ctx.integer(s("@Version")) + 1);
    return int(id);
});

KOVIRA_DEFINE_PROCEDURE(SchedulerDelete, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const qint64 id = ctx.integer(s("@ID"));
    const QVariant owner = ctx.scalar(s("SELECT sh.shop_company_id FROM Scheduler x JOIN Shops sh ON sh.shop_id = x.Scheduler_Shop_id WHERE x.ID = :id"),
                                      {{s("id"), id}});
    // A row of another company looks the same to the caller as one that does not exist.
    if (!owner.isValid() || owner.isNull() || owner.toLongLong() != company)
        return 0;
    const qint64 occurrence = ctx.integer(s("@RecurrenceIndex"));
    // Zero is a real occurrence index, so a negative value is what selects the whole series.
    if (occurrence >= 0) {
        // One occurrence of the series: a changed one goes, a deleted one takes its place.
        ctx.exec(s("DELETE FROM Scheduler WHERE ParentID = :id AND RecurrenceIndex = :k"), {{s("id"), id}, {s("k"), occurrence}});
        // The new row copies its dates, shop and user from the series row. Because the earlier
        // exception with this index was removed first, repeating the call does not pile up rows.
        ctx.exec(s("INSERT INTO Scheduler (ParentID, EventType, Start, Finish, RecurrenceIndex, Scheduler_Shop_id, Scheduler_User_id)"
                   " SELECT ID, 3, Start, Finish, :k, Scheduler_Shop_id, Scheduler_User_id FROM Scheduler WHERE ID = :id"),
                 {{s("id"), id}, {s("k"), occurrence}});
        return 1;
    }
    // The exceptions go first, while the return value counts the main row alone.
    ctx.exec(s("DELETE FROM Scheduler WHERE ParentID = :id"), {{s("id"), id}});
    return ctx.exec(s("DELETE FROM Scheduler WHERE ID = :id"), {{s("id"), id}}).numRowsAffected();
});

} // namespace kovira
