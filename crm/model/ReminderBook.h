#pragma once

// The contact reminders of a company, headless: the year's list in the visible shops, the
// assignees of one reminder, the store with its refusals, "check", the acknowledgement and
// the poll's query of what is due for a user.
#include "crm/model/ReminderRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString remindersCaption() { return QStringLiteral("Υπενθυμίσεις Επαφών"); }
inline QString reminderNoAssignees()
{
    return QStringLiteral("Η αποθήκευση δεν μπορεί να ολοκληρωθεί.\rΔεν έχετε επιλέξει χρήστες στους οποίους θα εμφανιστεί η υπενθύμιση.");
}
inline QString oneWayOnly() { return QStringLiteral(" Επιλέξτε μόνο έναν τρόπο υπενθυμίσεων "); }
inline QString reminderNotFound() { return QStringLiteral("Η υπενθύμιση δεν βρέθηκε· ίσως διαγράφηκε από άλλο χρήστη."); }
inline QString deleteReminderQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της σειράς Υπενθυμίσεων ;"); }
inline QString deleteReminderSeriesQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της σειράς Υπενθυμήσεων Επαφών;"); }
} // namespace texts

struct Assignee {
    qint64 userId = 0;
    bool notified = false;
};

// The assignee list as the store procedures take it ("12,14:1": 14 already notified).
QString assigneeList(const QList<Assignee> &users);

struct ReminderEntry {
    ReminderRow rule; // id, dates, repetitions
    qint64 shopId = 0;
    qint64 customerId = 0;
    QString info;
    // The linked party, read-only.
    QString lastname, firstname, phone1, cellphone;
    QString fullName() const; // last name, a blank, first name
};

// The party a reminder links (customer 1 or supplier 2), through SelectCustomer.
struct PartyInfo {
    qint64 id = 0;
    int type = 0;
    QString code, lastname, firstname, phone1, cellphone, email;
    bool found() const { return id > 0; }
};
PartyInfo partyInfo(Database &db, const Session &session, qint64 partyId, int type);

// The company's users by last name (the assignee and recipient pickers).
QList<QPair<qint64, QString>> companyUsers(Database &db, qint64 company);

class ReminderBook {
public:
    ReminderBook(Database &db, const Session &session) : m_db(db), m_session(session) {}

    // The company's reminders of the visible shops whose start lies in the year, by id.
    QList<ReminderEntry> yearList(int year);
    // One reminder of the company with its party, or an entry with id 0.
    ReminderEntry load(qint64 id);
    QList<Assignee> assignees(qint64 reminderId);

    // A new reminder's defaults: start today (no time), one repetition, no snooze, the
    // repetition switch on.
    static ReminderEntry fresh(const QDate &today);

    // Stores the reminder with its assignees; the new id (or the same), or 0 with the
    // refusal's text in `refusal`. DbError propagates (a foreign party or assignee).
    qint64 store(const ReminderEntry &entry, const QList<Assignee> &users, QString *refusal);
    bool remove(qint64 id);

    // The texts "check" shows: one per due occurrence of a listed row on `today`.
    static QStringList checkTexts(const QList<ReminderEntry> &rows, const QDate &today);

    // The acknowledgement of the current user (ReminderAcknowledge).
    int acknowledge(qint64 reminderId);

private:
    Database &m_db;
    const Session &m_session;
};

// The reminders of the company in the visible shops that are due on `today` for the user
// and that he has not acknowledged, by id: the rule in SQL.
QList<qint64> dueReminders(Database &db, qint64 company, const QString &visibleShops, qint64 user, const QDate &today);

} // namespace kovira::crm
