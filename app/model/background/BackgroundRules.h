#pragma once

#include "crm/model/ReminderRules.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovira::background {

// The due rule of the reminders is customer communication's (crm/model/ReminderRules).
using ReminderRow = crm::ReminderRow;
using crm::isReminderDue;

// The calendar date of a stored date or date-time value (ISO text on SQLite); null when
// there is none.
QDate dateOf(const QVariant &value);

// The month the own-cheques notice checks on `today` (its first day), or nothing outside
// days 2 to 7. January checks December of the year before.
std::optional<QDate> chequeMonthToCheck(const QDate &today);

// `CheckExpiredBills`: Value1 "1" and Value2 naming the session's user.
bool chequeCheckAllowed(const QVariant &value1, const QVariant &value2, int userId);

// `CheckCustomerBirthdays`: Value1 "1", Value2 the session's user, Value3 not today's text.
bool birthdayCheckAllowed(const QVariant &value1, const QVariant &value2, const QVariant &value3, int userId,
                          const QString &todayText);

// The warning comes only when the limit is above 0 and the backup is older than it.
bool backupWarningDue(int daysFromBackup, int limitDays);

// Minutes of a poll parameter as a whole number; ParameterError (core/Session.h) when it
// is not one. Empty or missing reads as 0.
int pollMinutes(const QString &code, const QVariant &value1);

// Texts of the checks.
QString birthdayNoticeText(qint64 count);
QString internetText(bool reply, qint64 roundTripMs);
QString chequeFromText(const QDate &month); // "1/m/yyyy"
QString chequeToText(const QDate &month);   // "last/m/yyyy"

namespace texts {
inline QString chequesNone()
{
    return QStringLiteral("Έγινε έλεγχος για ανεξόφλητα αξιόγραφα από έμάς αυτό τον μήνα και δεν βρέθηκε να εκκρεμεί κανένα.");
}
inline QString chequesQuestion()
{
    return QStringLiteral("Υπάρχουν ανεξόφλητα αξιόγραφα από εμάς αυτόν το μήνα,\r\n θα θέλατε να τα δείτε για να εξετάσετε την μετατροπή τους;");
}
inline QString ownIssuer() { return QStringLiteral("Εμάς"); }
inline QString noBirthdays() { return QStringLiteral("Δεν εντοπίστηκαν γενέθλια πελατών σήμερα."); }
inline QString badPingHost()
{
    return QStringLiteral("Το Hostname που έχει δωθεί στην παράμετρο DefaultPingCheck είναι λάθος.");
}
inline QString newsFailed()
{
    return QStringLiteral("Η σύνδεση με τον Vorlane NEWS Server δεν ολοκληρώθηκε,\rΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
}
inline QString newsCaption(qint64 count) { return QString::number(count) + QStringLiteral(" Νέα εντοπίστηκαν . . ."); }
inline QString newsBig() { return QStringLiteral("Επιθυμείτε να εμφανιστούν  ;"); }
inline QString newsSmall() { return QStringLiteral("Τα νέα αφορούν αυτόματες εισαγωγές και ενημερώσεις!"); }
inline QString backupCaption() { return QStringLiteral(" Έλεγχος παλαιότητας BACKUP"); }
inline QString backupBig() { return QStringLiteral("Επιθυμείτε να εκτελεστεί backup δεδομένων ;"); }
inline QString backupSmall(int days)
{
    return QStringLiteral("Έχουν περάσει ") + QString::number(days) + QStringLiteral(" ημέρες από το τελευταίο backup.");
}
inline QString reconnectQuestion() { return QStringLiteral("Θα θέλατε να προσπαθήσετε να κάνετε επανασύνδεση;"); }
inline QString reconnectDeclined()
{
    return QStringLiteral("Το Kovira θα τερματιστεί, δοκίμάστε να το ανοίξετε μόλις επανέλθει η σύνδεση στο ίντερνετ.");
}
inline QString reconnectListsFailed() { return QStringLiteral("Reconnect Basic Datasets failed "); }
} // namespace texts

} // namespace kovira::background
