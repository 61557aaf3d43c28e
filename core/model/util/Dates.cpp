/*
 * Turns the text of a date box into a date, or says what is wrong and whether more typing could
 * still help. parseTypedDate splits off the time, cuts the rest into day, month and year with a
 * digit count for each, fills the gaps from the reference and then checks month, day, year and
 * calendar in that order, so the message names the first part that fails. The digit counts drive
 * the outcome: they show what was left out and separate Partial from Refused. Nothing is kept
 * between calls, but the current date and RegionalFormats::program() influence the result.
 */
#include "core/model/util/Dates.h"

#include "core/model/session/Login.h"

#include <QLocale>
#include <QStringList>

namespace kovira {

namespace {

bool isDateSeparator(QChar c)
{
    // The three usual separators work whatever the program's regional setting is; its own
    // separator is accepted in addition.
    return c == u'/' || c == u'-' || c == u'.' || c == RegionalFormats::program().dateSeparator;
}

QString monthName(int month)
{
    // The standalone form is the nominative, which the article "ο" in the error text needs; the
    // locale is fixed so the name is Greek on any system.
    return QLocale(QLocale::Greek, QLocale::Greece).standaloneMonthName(month, QLocale::LongFormat);
}

int fullYear(int year, int digits)
{
    // Longer years are taken literally; only one or two digits get a century.
    if (digits > 2)
        return year;
    const int now = QDate::currentDate().year();
    const int century = now / 100 * 100;
    int full = century + year;
    // With 2026 as the current year, 46 gives 2046 and stays, while 47 gives 2047, beyond 2046,
    // and becomes 1947.
    if (full > now + 20)
        full -= 100;
    return full;
}

TypedDate refused(const QString &error)
{
    TypedDate t;
    t.state = TypedDate::State::Refused;
    t.error = error;
    return t;
}

TypedDate partial(const QString &error)
{
    TypedDate t;
    t.state = TypedDate::State::Partial;
    t.error = error;
    return t;
}

QString shape() { return QStringLiteral("Γράψτε την ημερομηνία ως ηη/μμ/εεεε (π.χ. 31/01/2028 ή 31012028)."); }

// The time part of a date-time box: "HH:mm", "HH:mm:ss", "HHmm", "HH".
bool readTime(const QString &text, QTime &time)
{
    QString digits;
    QList<int> parts;
    const QStringList pieces = text.split(u':');
    if (pieces.size() > 1) {
        for (const QString &p : pieces) {
            bool ok = false;
            const int v = p.toInt(&ok);
            // An empty piece fails toInt, so "9:" is rejected, while "9:5" is read as 09:05.
            if (!ok || p.size() > 2)
                return false;
            parts << v;
        }
    } else {
        const QString &p = pieces.first();
        for (QChar c : p)
            if (!c.isDigit())
                return false;
        // Without colons the length decides the split: "0930" is 9 and 30, but "930" is ambiguous
        // and rejected.
        if (p.size() <= 2)
            parts << p.toInt();
        else if (p.size() == 4)
            parts << p.left(2).toInt() << p.mid(2).toInt();
        else if (p.size() == 6)
            parts << p.left(2).toInt() << p.mid(2, 2).toInt() << p.mid(4).toInt();
        else
            return false;
    }
    // Missing minutes and seconds count as zero, so "9" means 09:00:00.
    while (parts.size() < 3)
        parts << 0;
    if (parts.size() > 3)
        return false;
    // QTime does the range check: hour 24 or minute 60 makes it invalid.
    time = QTime(parts[0], parts[1], parts[2]);
    return time.isValid();
}

} // namespace

TypedDate parseTypedDate(const QString &typed, const QDateTime &reference, bool withTime)
{
    const QDateTime ref = reference.isValid() ? reference : QDateTime(QDate::currentDate(), QTime(0, 0));
    QString text = typed.trimmed();
    if (text.isEmpty())
        return {};

    QString timeText;
    if (withTime) {
        // Must come before the character check, which refuses blanks; without withTime a blank
        // inside the text is therefore an error.
        const qsizetype blank = text.indexOf(u' ');
        if (blank >= 0) {
            timeText = text.mid(blank + 1).trimmed();
            text = text.left(blank);
        }
    }

    // Day, month and year as typed, each with its number of digits (0 = left out).
    int values[3] = {0, 0, 0};
    // The counts tell a typed zero from a missing part: "5/0" has a month digit, "5" has none and
    // takes the reference's month.
    int digits[3] = {0, 0, 0};
    bool hasSeparator = false;
    for (QChar c : text) {
        if (isDateSeparator(c))
            hasSeparator = true;
        else if (!c.isDigit() || c.digitValue() < 0 || c.unicode() > 127)
            return refused(shape());
    }
    if (hasSeparator) {
        int part = 0;
        for (QChar c : text) {
            if (isDateSeparator(c)) {
                // A separator needs digits before it, so "/5" and "5//2028" are refused; a
                // trailing one is fine, and "31/" reads like "31".
                if (digits[part] == 0)
                    return refused(shape());
                if (++part > 2)
                    return refused(shape());
                continue;
            }
            values[part] = values[part] * 10 + c.digitValue();
            ++digits[part];
            // Two digits for day and month and four for the year also keep the values far from
            // overflow.
            if (digits[part] > (part == 2 ? 4 : 2))
                return refused(shape());
        }
    } else {
        const auto n = text.size();
        auto num = [&text](int from, int count) { return text.mid(from, count).toInt(); };
        // Without separators the length alone fixes the layout: "310128" splits into 31, 01 and
        // 28, with two year digits for fullYear to expand.
        switch (n) {
        case 1:
        case 2: values[0] = num(0, int(n)); digits[0] = int(n); break;
        case 4: values[0] = num(0, 2); values[1] = num(2, 2); digits[0] = digits[1] = 2; break;
        case 6:
        case 8:
            values[0] = num(0, 2); values[1] = num(2, 2); values[2] = num(4, int(n) - 4);
            digits[0] = digits[1] = 2; digits[2] = int(n) - 4;
            break;
        // An odd length from 3 to 7 lies between two complete layouts, so one more digit can still
        // make it a date.
        case 3:
        case 5:
        case 7: return partial(shape());
        default: return refused(shape());
        }
    }
    // Three year digits, as in "31/1/202", are a step towards four.
    if (digits[2] == 3)
        return partial(shape());

    const int day = values[0];
    const int month = digits[1] ? values[1] : ref.date().month();
    const int year = digits[2] ? fullYear(values[2], digits[2]) : ref.date().year();
    if (digits[1] && (month < 1 || month > 12)) {
        // "31/0" or "31/1" may still become a month; "31/00" and "31/13" never will.
        if (month == 0 && digits[1] == 1)
            return partial(QStringLiteral("Ο μήνας %1 δεν υπάρχει.").arg(month));
        return refused(QStringLiteral("Ο μήνας %1 δεν υπάρχει: οι μήνες είναι από 1 έως 12.").arg(month));
    }
    if (day < 1 || day > 31) {
        // A single 0 can still grow into "05"; "00" cannot.
        if (day == 0 && digits[0] == 1)
            return partial(QStringLiteral("Η ημέρα 0 δεν υπάρχει."));
        return refused(QStringLiteral("Η ημέρα %1 δεν υπάρχει: οι ημέρες είναι από 1 έως 31.").arg(day));
    }
    if (year < 1 || year > 9999)
        return refused(shape());
    // QDate does not roll over: 31/02/2028 is simply invalid, and the message gives 29 days. A
    // borrowed month counts too, so "31" with a reference in April is refused.
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return refused(QStringLiteral("Η ημερομηνία %1/%2/%3 δεν υπάρχει: ο %4 του %3 έχει %5 ημέρες.")
                           .arg(day, 2, 10, QLatin1Char('0'))
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(year)
                           .arg(monthName(month))
                           .arg(QDate(year, month, 1).daysInMonth()));
    }

    // Starts as the reference's time, which stays when no time was typed.
    QTime time = ref.time();
    if (withTime && !timeText.isEmpty() && !readTime(timeText, time))
        return refused(QStringLiteral("Γράψτε την ώρα ως ωω:λλ (π.χ. 09:30)."));

    TypedDate t;
    t.state = TypedDate::State::Complete;
    t.value = QDateTime(date, withTime ? time : ref.time());
    return t;
}

} // namespace kovira
