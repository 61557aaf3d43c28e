#pragma once

// When a reminder falls due, in C++ for the form's "check" and in SQL for the poll: one
// rule, so the two never disagree.
#include <QDate>
#include <QString>
#include <QVariant>

namespace kovira {
class Dialect;
}

namespace kovira::crm {

// One reminder as the due rule reads it.
struct ReminderRow {
    qint64 id = 0;
    QVariant dateStart;  // date of creation (date or date-time; null allowed)
    QVariant remindDate; // the one-time date (date or date-time; null allowed)
    bool remindMe = false;
    int times = 0;      // repetitions still to come
    int daysSnooze = 0; // days between repetitions
    int done = 0;       // repetitions every assignee has acknowledged
};

// The calendar date of a stored date or date-time value (ISO text on SQLite); null when
// there is none. A time of day does not matter: a reminder is due on its day.
QDate storedDate(const QVariant &value);

// A repeating reminder: the repetition switch on and a snooze above 0.
bool isRepeating(const ReminderRow &row);
// The date of the next repetition (start + (done + 1) x snooze days); null when the
// reminder does not repeat or has no start.
QDate nextRepetition(const ReminderRow &row);

// Due on `today`: repetitions remain, and the next repetition's date or the one-time date
// has come. A date that passed while nobody checked stays due until acknowledged.
bool isReminderDue(const ReminderRow &row, const QDate &today);

// The same rule as an SQL condition over the columns of RemindersAppointments under
// `alias`, with `todayBind` (":today") bound to the day as a QDate.
QString reminderDueSql(const Dialect &dialect, const QString &alias, const QString &todayBind);
// A date or date-time column as a date, comparable with a bound QDate.
QString dateOnlySql(const Dialect &dialect, const QString &expr);

} // namespace kovira::crm
