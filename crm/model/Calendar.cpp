/*
 * Loads, saves and deletes the appointments of a company's calendar and works out the dates of
 * repeating ones. A series is stored as one row with its rule as text; CalendarBook::load fetches
 * the rows, parses the rule and lets Recurrence::starts produce the occurrences of the range. An
 * occurrence is known by its series and its index, counted from the first one; a changed or
 * deleted one has a row of its own with that index, which replaces the computed one. save and
 * remove leave the writing to procedures, and the free functions supply ranges, labels and texts.
 */
#include "crm/model/Calendar.h"

#include "core/model/criteria/Conditions.h"
#include "core/model/session/Session.h"
#include "core/types/IniFile.h"
#include "crm/procedures/SchedulerProcedures.h"
#include "database/Database.h"
#include "database/Dialect.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The value may arrive as a date or as text. "2028-01-31 09:30:00" becomes "2028-01-31T09:30:00"
// and is read as ISO, with milliseconds tried first; null or unreadable text gives an invalid
// date.
QDateTime stored(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QDateTime t = QDateTime::fromString(v.toString().trimmed().replace(u' ', u'T'), Qt::ISODateWithMs);
    return t.isValid() ? t : QDateTime::fromString(v.toString().trimmed().replace(u' ', u'T'), Qt::ISODate);
}

// A day of a month, or the month's last day when it has fewer.
QDate clampedDay(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

// rowOf reads these columns by position, so a change here has to be made there too. The prefix
// needs Scheduler to carry the alias s in the queries that use the list.
const char *Columns = "s.ID, s.ParentID, s.EventType, s.Start, s.Finish, s.Caption, s.Location, s.Message, s.LabelColor, s.State,"
                      " s.Options, s.RecurrenceIndex, s.RecurrenceInfo, s.ReminderDate, s.ReminderMinutesBeforeStart,"
                      " s.Scheduler_Customer_id, s.Scheduler_Salesman_id, s.Scheduler_Shop_id, s.Scheduler_User_id, s.Scheduler_Version";

Appointment rowOf(QSqlQuery &q)
{
    Appointment a;
    a.id = q.value(0).toLongLong();
    a.parentId = q.value(1).toLongLong();
    a.type = EventType(q.value(2).toInt());
    a.start = stored(q.value(3));
    a.finish = stored(q.value(4));
    a.caption = q.value(5).toString();
    a.location = q.value(6).toString();
    a.message = q.value(7).toString();
    a.labelColor = q.value(8).toInt();
    a.state = q.value(9).toInt();
    a.options = q.value(10).toInt();
    // Index 0 is the first occurrence of a series, so a missing index has to be -1. Missing
    // parent, customer and salesman ids become 0, which save turns back into null.
    a.recurrenceIndex = q.value(11).isNull() ? -1 : q.value(11).toInt();
    a.recurrenceInfo = q.value(12).toString();
    a.reminderDate = stored(q.value(13));
    a.reminderMinutes = q.value(14).toInt();
    a.customerId = q.value(15).toLongLong();
    a.salesmanId = q.value(16).toLongLong();
    a.shopId = q.value(17).toLongLong();
    a.userId = q.value(18).toLongLong();
    a.version = q.value(19).toInt();
    return a;
}
} // namespace

// Reads a rule such as "FREQ=WEEKLY;INTERVAL=2;DAYS=1,3;COUNT=10", the form text() writes. It is
// all or nothing: an unknown key, a part without "=" or a bad value gives no rule, and load then
// leaves the series out of its list.
std::optional<Recurrence> Recurrence::parse(const QString &text)
{
    Recurrence r;
    bool freq = false;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        if (eq < 1)
            return std::nullopt;
        const QString key = part.left(eq).trimmed().toUpper(), value = part.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == QLatin1String("FREQ")) {
            static const QMap<QString, Freq> names{{s("DAILY"), Freq::Daily}, {s("WEEKLY"), Freq::Weekly}, {s("MONTHLY"), Freq::Monthly},
                                                   {s("YEARLY"), Freq::Yearly}};
            if (!names.contains(value.toUpper()))
                return std::nullopt;
            r.freq = names.value(value.toUpper());
            freq = true;
        } else if (key == QLatin1String("INTERVAL")) {
            r.interval = value.toInt(&ok);
            // An interval of 0 would keep starts on the same dates until its step limit.
            ok = ok && r.interval >= 1;
        } else if (key == QLatin1String("DAYS")) {
            for (const QString &d : value.split(u',', Qt::SkipEmptyParts)) {
                const int day = d.trimmed().toInt(&ok);
                if (!ok || day < 1 || day > 7)
                    return std::nullopt;
                r.weekdays << day;
            }
            // starts ends at the first day past the limit, so the days have to come in ascending
            // order.
            std::sort(r.weekdays.begin(), r.weekdays.end());
        } else if (key == QLatin1String("COUNT")) {
            r.count = value.toInt(&ok);
            ok = ok && r.count >= 0;
        } else if (key == QLatin1String("UNTIL")) {
            r.until = QDate::fromString(value, Qt::ISODate);
            ok = r.until.isValid();
        } else {
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    if (!freq)
        return std::nullopt;
    return r;
}

QString Recurrence::text() const
{
    // Indexed by the value of Freq, so the names must keep the enum's order. The days go into the
    // text for a weekly rule only, as starts reads them in no other case.
    static const char *names[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    QString t = s("FREQ=%1;INTERVAL=%2").arg(QLatin1String(names[int(freq)])).arg(interval);
    if (freq == Freq::Weekly && !weekdays.isEmpty()) {
        QStringList days;
        for (int d : weekdays)
            days << QString::number(d);
        t += s(";DAYS=") + days.join(u',');
    }
    if (count > 0)
        t += s(";COUNT=%1").arg(count);
    if (until.isValid())
        t += s(";UNTIL=") + until.toString(Qt::ISODate);
    return t;
}

// Gives the index and start of the occurrences from fromDay up to the moment to. The walk begins
// at the first occurrence even when fromDay is much later, because index and count run from there:
// a daily series of 5 from 01/01/2028, asked from 04/01/2028, gives indexes 3 and 4. An invalid
// fromDay skips nothing.
QList<QPair<int, QDateTime>> Recurrence::starts(const QDateTime &first, const QDateTime &to, const QDate &fromDay) const
{
    QList<QPair<int, QDateTime>> out;
    if (!first.isValid())
        return out;
    const QTime time = first.time();
    const QDate lastDay = to.date();
    int index = 0;
    // Answers false once the series is over, which ends the loops below. The days have to be
    // offered in ascending order, as the first one past a limit stops the walk.
    auto take = [&](const QDate &day) {
        if (count > 0 && index >= count)
            return false;
        if (until.isValid() && day > until)
            return false;
        if (day > lastDay)
            return false;
        if (fromDay.isValid() && day < fromDay) {
            ++index; // counted, not wanted
            return true;
        }
        const QDateTime at(day, time);
        if (at > to)
            return false;
        out.append({index++, at});
        return true;
    };
    const QDate d0 = first.date();
    constexpr int Limit = 100000; // no series walks further than this many steps
    switch (freq) {
    case Freq::Daily:
        for (int k = 0; k < Limit && take(d0.addDays(qint64(k) * interval)); ++k) {
        }
        break;
    case Freq::Weekly: {
        const QList<int> days = weekdays.isEmpty() ? QList<int>{d0.dayOfWeek()} : weekdays;
        // Weeks are counted from the Monday of the first week, so interval 2 skips whole weeks.
        // With the first start on Wednesday 03/01/2024 and days 1 and 3, Monday 01/01 is passed
        // over without an index, then 03/01, 15/01 and 17/01 get 0, 1 and 2.
        const QDate monday = d0.addDays(1 - d0.dayOfWeek());
        for (int w = 0; w < Limit; ++w) {
            const QDate week = monday.addDays(qint64(w) * 7 * interval);
            bool more = true;
            for (int d : days) {
                const QDate day = week.addDays(d - 1);
                if (day < d0)
                    continue;
                if (!(more = take(day)))
                    break;
            }
            if (!more)
                break;
        }
        break;
    }
    case Freq::Monthly:
        for (int k = 0; k < Limit; ++k) {
            // Stepping from the 1st and clamping afterwards keeps the day from drifting: a series
            // begun on 31/01/2028 falls on 29/02 and then on 31/03 again.
            const QDate month = QDate(d0.year(), d0.month(), 1).addMonths(k * interval);
            if (!take(clampedDay(month.year(), month.month(), d0.day())))
                break;
        }
        break;
    case Freq::Yearly:
        // Each year is worked out from the first date, so 29/02/2028 repeats on 28/02/2029 and
        // returns to 29/02 in 2032.
        for (int k = 0; k < Limit; ++k)
            if (!take(clampedDay(d0.year() + k * interval, d0.month(), d0.day())))
                break;
        break;
    }
    return out;
}

// Tells save whether anything was edited. The row's id, parent, type, index, version, shop and
// user are not compared. A new field that can be edited has to be added here, or a change to it
// alone would not be saved.
bool Appointment::sameAs(const Appointment &o) const
{
    return start == o.start && finish == o.finish && caption == o.caption && location == o.location && message == o.message
           && labelColor == o.labelColor && state == o.state && options == o.options && recurrenceInfo == o.recurrenceInfo
           && reminderDate == o.reminderDate && reminderMinutes == o.reminderMinutes && customerId == o.customerId
           && salesmanId == o.salesmanId;
}

// Runs from the first day of this month to the last second of the next. addMonths shortens the day
// where needed, so 31/01/2028 leads to February and the range ends on 29/02/2028 at 23:59:59.
CalendarRange currentRange(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate next = today.addMonths(1);
    const QDate last(next.year(), next.month(), next.daysInMonth());
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

int labelColorValue(int position)
{
    static const int values[] = {536870912, 8689404, 14982788, 6610596, 13952740, 7649020, 16051844, 8703700, 16033476, 12897956};
    return position >= 1 && position <= 10 ? values[position - 1] : 0;
}

QColor CalendarLabel::color() const
{
    if (position == 1)
        return {}; // the default colour: none of its own
    // Red is in the lowest byte and blue in the third: 8689404, the value at position 2, becomes
    // red 252, green 150, blue 132.
    return QColor(colorValue & 0xff, (colorValue >> 8) & 0xff, (colorValue >> 16) & 0xff);
}

QList<CalendarLabel> calendarLabels(Database &db, qint64 company)
{
    QList<CalendarLabel> labels;
    QSqlQuery &q = db.exec(s("SELECT parameter_code, parameter_Value1 FROM Parameters WHERE parameter_company_id = :c"
                             " AND parameter_code LIKE 'SchedulerState__' ORDER BY parameter_code"),
                           {{s("c"), company}});
    int position = 0;
    while (q.next() && position < 10) {
        // "SchedulerState" and two characters make 16; a code of another length takes no position.
        if (q.value(0).toString().size() != 16)
            continue;
        // Counted before the test for "-", so a label left out leaves a gap: when the second is
        // "-", the third keeps position 3 and its colour.
        ++position;
        const QString caption = q.value(1).toString();
        if (caption.trimmed() == QLatin1String("-"))
            continue;
        labels.append({position, caption, labelColorValue(position)});
    }
    q.finish();
    return labels;
}

// The lines have the shape of the text file, a section and then key="text" pairs, so that
// calendarTexts can either write them out or read them directly. The section name has to match the
// one it asks for.
QStringList builtInCalendarLines()
{
    static const char *pairs[][2] = {
        {"scxEventLabel0", "Σημαντικό"},      {"scxEventLabel1", "Επαγγελματικό"},
        {"scxEventLabel2", "Προσωπικό"},      {"scxEventLabel3", "Διακοπές"},
        {"scxEventLabel4", "Απαιτεί παρουσία"}, {"scxEventLabel5", "Ταξίδι"},
        {"scxEventLabel6", "Χρειάζεται προετοιμασία"}, {"scxEventLabel7", "Γενέθλια"},
        {"scxEventLabel8", "Επέτειος"},       {"scxEventLabel9", "Κλήση"},
        {"scxEventLabelNone", "Καμία"},       {"scxpmNewEvent", "&Νέα Συνάντηση"},
        {"scxpmNewAllDayEvent", "Νέα Ολοήμερη Συνάντηση"}, {"scxpmNewRecurringEvent", "Νέα Επαναλαμβανόμενη Συνάντηση"},
        {"scxpmOpen", "Άνοιγμα"},             {"scxpmDelete", "Διαγραφή"},
        {"scxBusy", "Απασχολημένος"},         {"scxFree", "Διαθέσιμο"},
        {"scxTentative", "Δοκιμαστικός"},     {"scxOutOfOffice", "Εκτός γραφείου"},
        {"scxrCaptionReminder", "1 Υπενθύμιση"}, {"scxrCaptionReminders", "%d Υπενθυμίσεις"},
        {"scxrOpenItemButton", "&Άνοιγμα Αντικειμένου"}, {"scxrSnoozeButton", "&Παράταση"},
        {"scxrDismissButton", "&Ματαίωση"},   {"scxrDismissAllButton", "Ματαίωση &Όλων"},
        {"scxDeleteTypeDialogCaption", "Διαγραφή"}, {"scxDeleteTypeOccurrenceLabel", "Διαγραφή αυτής της συνάντησης"},
        {"scxDeleteTypeSeriesLabel", "Διαγραφή της σειράς"},
        {"scxEventsConflict", "Συγκρούεται με κάποια άλλη συνάντηση στο πρόγραμμά σας."},
        {"scxUntitledEvent", "Συνάντηση χωρίς Τίτλο"}, {"scxDayView", "Ημέρα"},
        {"scxWeekView", "Εβδομάδα"},          {"scxMonthView", "Μήνας"},
        {"scxYearView", "Έτος"},              {"scxAllDay", "Ολοήμερη"},
    };
    QStringList lines{s("[1032]")};
    for (const auto &p : pairs)
        lines << s("%1=\"%2\"").arg(QLatin1String(p[0]), QString::fromUtf8(p[1]));
    return lines;
}

// Region 1 takes its texts from the file at path, which is first created from builtIn when
// missing; other regions use builtIn alone, as does region 1 when the file cannot be loaded. A
// file that loads is not filled up from builtIn, so a key missing there is missing in the result.
QHash<QString, QString> calendarTexts(const QString &path, int region, const QStringList &builtIn)
{
    QHash<QString, QString> texts;
    auto fill = [&texts](const QStringList &lines) {
        for (const QString &line : lines) {
            const int eq = line.indexOf(u'=');
            if (eq <= 0 || line.startsWith(u'['))
                continue;
            QString v = line.mid(eq + 1).trimmed();
            // The length test keeps a text of one lone quote from counting as both ends.
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
                v = v.mid(1, v.size() - 2);
            texts.insert(line.left(eq).trimmed(), v);
        }
    };
    if (region != 1) {
        fill(builtIn);
        return texts;
    }
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write((builtIn.join(s("\r\n")) + s("\r\n")).toUtf8());
    }
    IniFile ini;
    if (!ini.load(path)) {
        fill(builtIn);
        return texts;
    }
    for (const QString &key : ini.keys(u"1032")) {
        QString v = ini.value(u"1032", key).trimmed();
        if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
            v = v.mid(1, v.size() - 2);
        texts.insert(key, v);
    }
    return texts;
}

// Puts the salesman's name in brackets before the subject, in place of a bracketed start it
// already has, so repeated calls do not pile up: "[North] Visit" with South gives "[South] Visit".
// Without a name the old one is just removed; a "[" that is not closed stays as typed.
QString prefixedSubject(const QString &subject, const QString &salesmanName)
{
    QString typed = subject;
    if (typed.startsWith(u'[')) {
        const int close = typed.indexOf(u']');
        if (close > 0) {
            typed = typed.mid(close + 1);
            if (typed.startsWith(u' '))
                typed = typed.mid(1);
        }
    }
    const QString name = salesmanName.trimmed();
    return name.isEmpty() ? typed : u'[' + name + QStringLiteral("] ") + typed;
}

QList<Appointment> CalendarBook::rows(const CalendarFilter &f, const QDate &today)
{
    QVariantMap binds;
    criteria::ConditionBuilder b(m_db.dialect(), binds, s("sc"));
    b.add(s("sh.shop_company_id = %1").arg(b.bind(m_session.Company_ID)));
    b.visibleShops(s("s.Scheduler_Shop_id"), m_session.User_Shops2See_Ids);
    if (f.salesmanId > 0)
        b.equals(s("s.Scheduler_Salesman_id"), f.salesmanId);
    if (f.customerId > 0)
        b.equals(s("s.Scheduler_Customer_id"), f.customerId);
    if (f.shopId > 0)
        b.equals(s("s.Scheduler_Shop_id"), f.shopId);
    if (f.personal) {
        // Added to the filters above, not put in their place: a personal view with another shop
        // chosen finds nothing.
        b.equals(s("s.Scheduler_Shop_id"), m_session.User_Shop_Id.toLongLong());
        b.equals(s("s.Scheduler_User_id"), m_session.User_ID);
    }
    if (!f.allDates) {
        // The range's own rows, every series begun before its end (it may reach into it) and
        // the changed and deleted occurrences of those series.
        const CalendarRange r = currentRange(today);
        // One second past 23:59:59 is midnight, so the test "before end" also takes in a start
        // within the last second.
        const QDateTime end = r.to.addSecs(1);
        const QString from = b.bind(r.from), end1 = b.bind(end), end2 = b.bind(end), end3 = b.bind(end);
        // Changed and deleted occurrences are fetched whatever their own start, since one moved
        // out of the range must still keep the computed one from showing.
        b.add(s("((s.EventType IN (0, 2) AND s.Start >= %1 AND s.Start < %2) OR (s.EventType = 1 AND s.Start < %3)"
                " OR (s.EventType IN (2, 3) AND s.ParentID IN (SELECT p.ID FROM Scheduler p WHERE p.EventType = 1 AND p.Start < %4)))")
                  .arg(from, end1, end2, end3));
    }
    QList<Appointment> out;
    QSqlQuery &q = m_db.exec(s("SELECT %1 FROM Scheduler s JOIN Shops sh ON sh.shop_id = s.Scheduler_Shop_id WHERE %2 ORDER BY s.Start, s.ID")
                                 .arg(s(Columns), b.sql()),
                             binds);
    while (q.next())
        out << rowOf(q);
    q.finish();
    return out;
}

QList<Appointment> CalendarBook::load(const CalendarFilter &f, const QDate &today)
{
    const QList<Appointment> stored = rows(f, today);
    const CalendarRange r = currentRange(today);
    // Every date: a series without an end is shown up to two years ahead, not without end.
    const QDateTime to = f.allDates ? QDateTime(today.addYears(2), QTime(23, 59, 59)) : r.to;
    const QDateTime from = f.allDates ? QDateTime() : r.from;
    QHash<qint64, QSet<int>> replaced; // series -> occurrence indexes changed or deleted
    for (const Appointment &a : stored)
        if (a.type == EventType::Changed || a.type == EventType::Deleted)
            replaced[a.parentId].insert(a.recurrenceIndex);
    QList<Appointment> out;
    for (const Appointment &a : stored) {
        if (a.type == EventType::Single || a.type == EventType::Changed) {
            out << a;
            continue;
        }
        // Deleted rows have done their work in replaced and are not shown.
        if (a.type != EventType::Pattern)
            continue;
        const auto rule = Recurrence::parse(a.recurrenceInfo);
        if (!rule)
            continue;
        const qint64 length = a.start.secsTo(a.finish);
        // An occurrence may begin before the range and reach into it, so the search starts earlier
        // by its length in days and one more: for a length of three days and a range from
        // 01/03/2028, on 26/02/2028. The test in the loop drops those that ended before the range.
        const QDate fromDay = from.isValid() ? from.date().addDays(-(length / 86400) - 1) : QDate();
        for (const auto &[index, at] : rule->starts(a.start, to, fromDay)) {
            if (replaced.value(a.id).contains(index) || (from.isValid() && at.addSecs(length) < from))
                continue;
            // The copy keeps the id, type and version of the series row; parentId and
            // recurrenceIndex tell which occurrence it is.
            Appointment o = a;
            o.parentId = a.id;
            o.recurrenceIndex = index;
            o.start = at;
            o.finish = at.addSecs(length);
            out << o;
        }
    }
    // The occurrences of a series were added together, so the query's order by start no longer
    // holds. Equal starts keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](const Appointment &x, const Appointment &y) { return x.start < y.start; });
    return out;
}

// Gives a default Appointment when the id is not found in a shop of the session's company.
Appointment CalendarBook::read(qint64 id)
{
    Appointment a;
    QSqlQuery &q = m_db.exec(s("SELECT %1 FROM Scheduler s JOIN Shops sh ON sh.shop_id = s.Scheduler_Shop_id"
                               " WHERE s.ID = :id AND sh.shop_company_id = :c")
                                 .arg(s(Columns)),
                             {{s("id"), id}, {s("c"), m_session.Company_ID}});
    if (q.next())
        a = rowOf(q);
    q.finish();
    return a;
}

// opened is the appointment as it was read, e the one after editing. Returns the id, or 0 with a
// message in refusal when the caller passed one.
qint64 CalendarBook::save(const Appointment &opened, const Appointment &e, QString *refusal)
{
    if (opened.id > 0 && opened.sameAs(e))
        return opened.id; // OK without a change writes nothing: the appointment stays its owner's
    auto date = [](const QDateTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime)); };
    QVariantMap values{{s("Start"), date(e.start)},
                       {s("Finish"), date(e.finish)},
                       {s("Caption"), e.caption},
                       {s("Location"), e.location},
                       {s("Message"), e.message},
                       {s("LabelColor"), e.labelColor},
                       {s("State"), e.state},
                       {s("Options"), e.options},
                       {s("RecurrenceInfo"), e.recurrenceInfo},
                       {s("EventType"), int(e.type)},
                       {s("ParentID"), e.parentId > 0 ? QVariant(e.parentId) : QVariant(QMetaType(QMetaType::LongLong))},
                       {s("RecurrenceIndex"), e.recurrenceIndex >= 0 ? QVariant(e.recurrenceIndex) : QVariant(QMetaType(QMetaType::Int))},
                       {s("ReminderDate"), date(e.reminderDate)},
                       {s("ReminderMinutesBeforeStart"), e.reminderMinutes}};
    // The version read with the row goes along, and a change made meanwhile comes back as
    // ChangedMeanwhile. Customer and salesman travel apart from Values, as null when not chosen.
    const ProcResult r = proc::SchedulerStore(m_db, {.User_id = m_session.User_ID,
                                                     .Company_id = m_session.Company_ID,
                                                     .Shop_id = m_session.User_Shop_Id.toInt(),
                                                     .ID = int(e.id),
                                                     .Version = e.version,
                                                     .Customer_id = e.customerId > 0 ? QVariant(int(e.customerId)) : QVariant(),
                                                     .Salesman_id = e.salesmanId > 0 ? QVariant(int(e.salesmanId)) : QVariant(),
                                                     .Values = values});
    if (r.returnValue > 0)
        return r.returnValue;
    if (refusal) {
        switch (r.returnValue) {
        case ChangedMeanwhile:
            *refusal = texts::appointmentChanged();
            break;
        case EndBeforeStart:
            *refusal = texts::endBeforeStart();
            break;
        case NoOccurrences:
            *refusal = texts::noOccurrences();
            break;
        default:
            *refusal = texts::appointmentGone();
        }
    }
    return 0;
}

// Only a positive answer counts as deleted; no reason is given for the others.
bool CalendarBook::remove(qint64 id, int occurrence)
{
    return proc::SchedulerDelete(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .ID = int(id),
                                        .RecurrenceIndex = occurrence})
               .returnValue
           > 0;
}

// Looks for an exact match of the trimmed code among the company's customers of type 1; a blank
// code gives 0 without a query.
qint64 customerByCode(Database &db, qint64 company, const QString &code)
{
    if (code.trimmed().isEmpty())
        return 0;
    return db
        .scalar(s("SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1 AND Customer_Code = :k"),
                {{s("c"), company}, {s("k"), code.trimmed()}})
        .toLongLong();
}

// An id of 0 stands for no salesman and gives an empty name, with which prefixedSubject writes no
// brackets. Otherwise the name is looked up within the session's company.
QString CalendarBook::salesmanName(qint64 salesmanId)
{
    if (salesmanId <= 0)
        return {};
    return m_db
        .scalar(s("SELECT salesman_name FROM Salesmen WHERE salesman_id = :id AND salesman_Company_ID = :c"),
                {{s("id"), salesmanId}, {s("c"), m_session.Company_ID}})
        .toString();
}

} // namespace kovira::crm
