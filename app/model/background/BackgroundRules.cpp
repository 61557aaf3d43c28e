/*
 * Holds the decisions and texts behind the background checks, free of timers and windows.
 * Parameter values arrive as variants and are compared as trimmed text, so stray spaces don't
 * matter. The functions keep no state: the same input gives the same answer.
 */
#include "app/model/background/BackgroundRules.h"

#include "core/model/session/Session.h"
#include "crm/model/MessageBook.h"

namespace kovira::background {

QDate dateOf(const QVariant &value) { return crm::storedDate(value); }

// Answers only from the 2nd to the 7th, with the first day of the previous month: 5 January 2024
// gives 1 December 2023.
std::optional<QDate> chequeMonthToCheck(const QDate &today)
{
    if (!today.isValid() || today.day() < 2 || today.day() > 7)
        return std::nullopt;
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

bool chequeCheckAllowed(const QVariant &value1, const QVariant &value2, int userId)
{
    const QString user = value2.toString().trimmed();
    if (user.isEmpty() || value1.toString().trimmed() != QLatin1String("1"))
        return false;
    bool ok = false;
    // The ok test matters because toInt returns 0 for text that isn't a number, which would
    // otherwise match user id 0.
    return user.toInt(&ok) == userId && ok;
}

bool birthdayCheckAllowed(const QVariant &value1, const QVariant &value2, const QVariant &value3, int userId,
                          const QString &todayText)
{
    // A plain text comparison, so todayText must be in the same format as the stored value3.
    if (value3.toString().trimmed() == todayText)
        return false;
    return chequeCheckAllowed(value1, value2, userId);
}

// The limit itself is still fine: with 7, day 7 gives false and day 8 true. A limit of 0 or less
// turns the warning off.
bool backupWarningDue(int daysFromBackup, int limitDays) { return limitDays > 0 && daysFromBackup > limitDays; }

// Null or blank gives 0, "15" gives 15, and "abc" or "1.5" throws ParameterError. Negative numbers
// pass through, so callers must test for them.
int pollMinutes(const QString &code, const QVariant &value1)
{
    const QString text = value1.toString().trimmed();
    if (value1.isNull() || text.isEmpty())
        return 0;
    bool ok = false;
    const int minutes = text.toInt(&ok);
    if (!ok)
        throw ParameterError(code, text);
    return minutes;
}

QString birthdayNoticeText(qint64 count) { return crm::birthdayNotice(count); }

QString internetText(bool reply, qint64 roundTripMs)
{
    if (!reply)
        return QStringLiteral("Δεν υπάρχει σύνδεση Internet");
    return QStringLiteral("Ενεργή σύνδεση Internet") + QStringLiteral(" [") + QString::number(roundTripMs)
           + QStringLiteral(" msecs]");
}

QString chequeFromText(const QDate &month) { return QStringLiteral("1/%1/%2").arg(month.month()).arg(month.year()); }

// Ends on the month's real last day, without zero padding: February 2024 gives 29/2/2024.
QString chequeToText(const QDate &month)
{
    return QStringLiteral("%1/%2/%3").arg(month.daysInMonth()).arg(month.month()).arg(month.year());
}

} // namespace kovira::background
