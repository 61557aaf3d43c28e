/*
 * Decides whether a reminder is due on a given day, in one path over a loaded row and in another
 * as an SQL condition. Both take the next repetition as the start date plus whole snooze periods,
 * and while repetitions remain, either that date or the one-time date having come is enough. The
 * C++ path reduces stored values to plain dates first, and the SQL path leaves that to the engine.
 * A change to one path needs its twin in the other.
 */
#include "crm/model/ReminderRules.h"

#include "database/Dialect.h"

namespace kovira::crm {

QDate storedDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    // Ten characters hold the ISO day, so "2024-03-05 14:30:00" and "2024-03-05T14:30" both give 5
    // March 2024.
    const QString text = value.toString().trimmed();
    if (text.size() < 10)
        return {};
    return QDate::fromString(text.left(10), Qt::ISODate);
}

bool isRepeating(const ReminderRow &row) { return row.remindMe && row.daysSnooze > 0; }

QDate nextRepetition(const ReminderRow &row)
{
    const QDate start = storedDate(row.dateStart);
    if (!isRepeating(row) || !start.isValid())
        return {};
    // Start 1 March, snooze 7 and done 2 give (2 + 1) x 7 = 21 days, so 22 March. A negative done
    // counts as 0, and the qint64 keeps the product from overflowing an int.
    return start.addDays(qint64(qMax(row.done, 0) + 1) * row.daysSnooze);
}

bool isReminderDue(const ReminderRow &row, const QDate &today)
{
    if (row.times <= 0 || !today.isValid())
        return false;
    const QDate next = nextRepetition(row);
    // A null date here only means there is no repetition; the one-time date below can still make
    // the row due.
    if (next.isValid() && next <= today)
        return true;
    const QDate remind = storedDate(row.remindDate);
    return remind.isValid() && remind <= today;
}

QString dateOnlySql(const Dialect &dialect, const QString &expr)
{
    // SQLite has no date type and its CAST would yield a number, while date() gives ISO text that
    // sorts in calendar order.
    if (dialect.engine() == Engine::SQLite)
        return QStringLiteral("date(%1)").arg(expr);
    return QStringLiteral("CAST(%1 AS DATE)").arg(expr);
}

QString reminderDueSql(const Dialect &dialect, const QString &alias, const QString &todayBind)
{
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    const QString today = dialect.engine() == Engine::SQLite ? QStringLiteral("date(%1)").arg(todayBind) : todayBind;
    const QString next = dialect.addDays(a + QStringLiteral("ReminderAppointment_DateStart"),
                                         QStringLiteral("(%1ReminderAppointment_done + 1) * %1ReminderAppointment_DaysSnooze").arg(a));
    // The multi-argument arg() substitutes in a single pass, so a percent sign inside an inserted
    // expression is not taken for a placeholder.
    return QStringLiteral("(%1ReminderAppointment_times > 0 AND ((%1ReminderAppointment_remindme <> 0 AND %1ReminderAppointment_DaysSnooze > 0"
                          " AND %1ReminderAppointment_DateStart IS NOT NULL AND %2 <= %3)"
                          " OR (%1ReminderAppointment_RemindDate IS NOT NULL AND %4 <= %3)))")
        .arg(a, next, today, dateOnlySql(dialect, a + QStringLiteral("ReminderAppointment_RemindDate")));
}

} // namespace kovira::crm
