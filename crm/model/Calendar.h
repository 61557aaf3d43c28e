#pragma once

// The appointment calendar, headless: the loaded range, the filters, the recurrence of a
// series and its expansion into the range, the labels from the parameters, the texts file,
// the subject's salesman prefix and the editor's save.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString calendarCaption() { return QStringLiteral("Ημερολόγιο Συναντήσεων"); }
inline QString noAppointments() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
inline QString appointmentChanged()
{
    return QStringLiteral("Η συνάντηση άλλαξε από άλλο χρήστη μετά το άνοιγμά της.\rΟι αλλαγές σας δεν αποθηκεύτηκαν· ανοίξτε την ξανά.");
}
inline QString endBeforeStart() { return QStringLiteral("Η λήξη της συνάντησης είναι πριν από την έναρξη."); }
inline QString noOccurrences() { return QStringLiteral("Η επανάληψη δεν δίνει καμία συνάντηση· ορίστε τουλάχιστον μία φορά."); }
inline QString appointmentGone() { return QStringLiteral("Η συνάντηση δεν βρέθηκε· ίσως διαγράφηκε από άλλο χρήστη."); }
inline QString unknownCustomerCode() { return QStringLiteral("Δεν βρέθηκε πελάτης με αυτόν τον κωδικό."); }
inline QString cantLoadDate() { return QStringLiteral("Can't load date"); }
inline QString cantLoadData() { return QStringLiteral("Can't load data"); }
} // namespace texts

// Event kinds of a row.
enum class EventType { Single = 0, Pattern = 1, Changed = 2, Deleted = 3 };
// Bits of Options.
constexpr int AllDayOption = 1;

// A series' rule: "FREQ=WEEKLY;INTERVAL=1;DAYS=1,3;COUNT=4" or "…;UNTIL=2025-12-31".
struct Recurrence {
    enum class Freq { Daily, Weekly, Monthly, Yearly };
    Freq freq = Freq::Weekly;
    int interval = 1;
    QList<int> weekdays; // 1 Monday … 7 Sunday; weekly only, empty: the start's weekday
    int count = 0;       // 0: until `until` (or without end)
    QDate until;

    static std::optional<Recurrence> parse(const QString &text);
    QString text() const;
    // The occurrences' starts from the series' first start, by their index, up to `to`
    // (inclusive); stops at `count` or `until`. A monthly or yearly day a month lacks falls
    // on that month's last day. Occurrences on a day before `fromDay` keep their index but
    // are left out.
    QList<QPair<int, QDateTime>> starts(const QDateTime &first, const QDateTime &to, const QDate &fromDay = QDate()) const;
};

struct Appointment {
    qint64 id = 0;
    qint64 parentId = 0;
    EventType type = EventType::Single;
    QDateTime start, finish;
    QString caption, location, message;
    int labelColor = 0;
    int state = 0;
    int options = 0;
    int recurrenceIndex = -1; // an occurrence of a series: its index
    QString recurrenceInfo;
    QDateTime reminderDate;
    int reminderMinutes = 0;
    qint64 customerId = 0, salesmanId = 0, shopId = 0, userId = 0;
    int version = 0;
    bool allDay() const { return options & AllDayOption; }
    // The same appointment as the editor shows it (what a save compares).
    bool sameAs(const Appointment &other) const;
};

// The range the calendar loads at first: the first day of this month 00:00 to the end of
// the last day of next month.
struct CalendarRange {
    QDateTime from, to; // to: the last second included
};
CalendarRange currentRange(const QDate &today);

struct CalendarFilter {
    qint64 salesmanId = 0, customerId = 0, shopId = 0;
    bool personal = true;
    bool allDates = false;
};

// One label: its caption and its position's colour.
struct CalendarLabel {
    int position = 0; // 1 … 10
    QString caption;
    int colorValue = 0; // as stored in LabelColor, low byte red
    QColor color() const;
};
// The colour values of the ten positions.
int labelColorValue(int position);
// The first ten "SchedulerState" + two characters parameter rows of the company, in code
// order; a caption "-" leaves its position out.
QList<CalendarLabel> calendarLabels(Database &db, qint64 company);

// The calendar's texts. With region 1 the file `path` is written from `builtIn` ("key=\"text\""
// lines under [1032]) when it is missing, then read; another region uses the built-in texts
// and neither writes nor reads the file.
QHash<QString, QString> calendarTexts(const QString &path, int region, const QStringList &builtIn);
// The built-in texts the views use, as the file's lines.
QStringList builtInCalendarLines();

// "[salesman] " in front of the typed subject: only a leading "[…] " is taken off first, so a
// subject like "Κλήση [επείγον]" stays whole. No salesman: the subject alone.
QString prefixedSubject(const QString &subject, const QString &salesmanName);

// The company's customer with this code, or 0.
qint64 customerByCode(Database &db, qint64 company, const QString &code);

class CalendarBook {
public:
    CalendarBook(Database &db, const Session &session) : m_db(db), m_session(session) {}

    // The appointments the filter keeps, series expanded into the range (changed occurrences
    // in place of theirs, deleted ones left out), by start.
    QList<Appointment> load(const CalendarFilter &filter, const QDate &today);
    // The stored rows the filter keeps, before the expansion (the bench's bare part).
    QList<Appointment> rows(const CalendarFilter &filter, const QDate &today);
    Appointment read(qint64 id);

    // The editor's OK: nothing is written when nothing changed (returns the id); otherwise the
    // row is stored as the saver's. The id, or 0 with the refusal in `refusal`. DbError
    // propagates (another company's salesman or customer).
    qint64 save(const Appointment &opened, const Appointment &edited, QString *refusal);
    bool remove(qint64 id, int occurrence = -1);

    // Salesman names of the company by id.
    QString salesmanName(qint64 salesmanId);

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::crm
