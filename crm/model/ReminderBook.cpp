/*
 * Loads, saves and checks a company's appointment reminders, and supplies the party and user
 * lookups that go with them. Rows become entries through one shared column list and one reader,
 * and store() turns an entry back into the arguments of ReminderStore. Whether a reminder is due
 * is decided in two places, in memory for checkTexts() and in SQL for dueReminders(), so a change
 * to that rule concerns both. Except for partyInfo(), the lookups and lists use direct SELECTs;
 * the writes go through procedures.
 */
#include "crm/model/ReminderBook.h"

#include "core/model/session/Session.h"
#include "crm/procedures/ReminderProcedures.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "parties/procedures/CustomerSearchDecl.h"

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The order is a contract with entryOf(), which reads by position 0 to 13; a column added in the
// middle shifts every later one. The text already holds FROM and the join, so its users write
// "SELECT %1 WHERE ...". The LEFT JOIN keeps reminders that have no customer.
const char *EntryColumns = "r.ReminderAppointment_id, r.ReminderAppointment_Shop_id, r.ReminderAppointment_Customer_id,"
                           " r.ReminderAppointment_DateStart, r.ReminderAppointment_RemindDate, r.ReminderAppointment_remindme,"
                           " r.ReminderAppointment_times, r.ReminderAppointment_DaysSnooze, r.ReminderAppointment_done,"
                           " r.ReminderAppointment_info, c.Customer_LastName, c.Customer_FirstName, c.Customer_phone1, c.Customer_CellPhone"
                           " FROM RemindersAppointments r LEFT JOIN Customers c ON c.Customer_id = r.ReminderAppointment_Customer_id";

// The query must already stand on a row. The two dates are kept as the driver delivered them and
// are interpreted only on use, by dateTimeOf() or storedDate(). Null numbers become 0 and null
// texts become empty.
ReminderEntry entryOf(QSqlQuery &q)
{
    ReminderEntry e;
    e.rule.id = q.value(0).toLongLong();
    e.shopId = q.value(1).toLongLong();
    e.customerId = q.value(2).toLongLong();
    e.rule.dateStart = q.value(3);
    e.rule.remindDate = q.value(4);
    e.rule.remindMe = q.value(5).toInt() != 0;
    e.rule.times = q.value(6).toInt();
    e.rule.daysSnooze = q.value(7).toInt();
    e.rule.done = q.value(8).toInt();
    e.info = q.value(9).toString();
    e.lastname = q.value(10).toString();
    e.firstname = q.value(11).toString();
    e.phone1 = q.value(12).toString();
    e.cellphone = q.value(13).toString();
    return e;
}

// Brings a date in whatever form it was read or set to a QDateTime for the procedure. A bare date
// becomes midnight of that day, and text such as "2024-03-05 09:30:00" is parsed as ISO after its
// blank is replaced by a T. Null or unreadable input gives a null that still carries the QDateTime
// type.
QVariant dateTimeOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QVariant(QMetaType(QMetaType::QDateTime));
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v;
    const QDateTime t = QDateTime::fromString(v.toString().trimmed().replace(u' ', u'T'), Qt::ISODateWithMs);
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime));
}
} // namespace

// With both names empty this is a single blank, not an empty string, so a test with isEmpty() does
// not reveal a missing customer.
QString ReminderEntry::fullName() const { return lastname + u' ' + firstname; }

PartyInfo partyInfo(Database &db, const Session &session, qint64 partyId, int type)
{
    PartyInfo p;
    // An id of 0 or less, or a search without a row, gives back the default PartyInfo and no
    // error.
    if (partyId <= 0)
        return p;
    const ProcResult r = proc::SelectCustomer(db, {.Company_ID = session.Company_ID, .User_ID = session.User_ID, .Customer_ID = int(partyId),
                                                   .Customer_Type = type, .Customer_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSets.constFirst().rowCount() == 0)
        return p;
    const ResultSet &rs = r.resultSets.constFirst();
    p.id = rs.value(0, s("customer_id")).toLongLong();
    p.type = type;
    p.code = rs.value(0, s("customer_code")).toString();
    p.lastname = rs.value(0, s("customer_lastname")).toString();
    p.firstname = rs.value(0, s("customer_firstname")).toString();
    p.phone1 = rs.value(0, s("customer_phone1")).toString();
    p.cellphone = rs.value(0, s("customer_cellphone")).toString();
    p.email = rs.value(0, s("customer_email")).toString();
    // The requested id steps in when the row's own customer_id reads as 0, so a party that was
    // found has a positive id.
    if (p.id <= 0)
        p.id = partyId;
    return p;
}

QList<QPair<qint64, QString>> companyUsers(Database &db, qint64 company)
{
    QList<QPair<qint64, QString>> users;
    QSqlQuery &q = db.exec(s("SELECT Security_User_id, Security_User_lastname, Security_User_username FROM Security_Users"
                             " WHERE Security_User_Company_ID = :c ORDER BY Security_User_lastname, Security_User_id"),
                           {{s("c"), company}});
    while (q.next()) {
        // A user without a last name appears under the username. The sorting was done on the
        // stored last name, so such a user keeps the place of the empty name in the list.
        const QString last = q.value(1).toString().trimmed();
        users.append({q.value(0).toLongLong(), last.isEmpty() ? q.value(2).toString() : last});
    }
    q.finish();
    return users;
}

QList<ReminderEntry> ReminderBook::yearList(int year)
{
    QList<ReminderEntry> rows;
    const QString shops = m_session.User_Shops2See_Ids.trimmed();
    if (shops.isEmpty() || !IdList::isValid(shops) || year < 1 || year > 9998)
        return rows; // no visible shop: nothing of any shop is shown
    // Only the start date decides the year: a reminder that began in 2023 and still repeats is not
    // in the list of 2024. The range is half open, from 1 January 00:00 up to but not including
    // the next 1 January, which is why the year must leave room for year + 1.
    QSqlQuery &q = m_db.exec(s("SELECT %1 WHERE r.ReminderAppointment_Company_ID = :company"
                               " AND %2"
                               " AND r.ReminderAppointment_DateStart >= :from AND r.ReminderAppointment_DateStart < :to"
                               " ORDER BY r.ReminderAppointment_id")
                                 .arg(s(EntryColumns), inIdList(m_db.dialect(), s("r.ReminderAppointment_Shop_id"), s(":shops"))),
                             {{s("company"), m_session.Company_ID},
                              {s("shops"), shops},
                              {s("from"), QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                              {s("to"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))}});
    while (q.next())
        rows << entryOf(q);
    q.finish();
    return rows;
}

ReminderEntry ReminderBook::load(qint64 id)
{
    ReminderEntry e;
    QSqlQuery &q = m_db.exec(s("SELECT %1 WHERE r.ReminderAppointment_id = :id AND r.ReminderAppointment_Company_ID = :company").arg(s(EntryColumns)),
                             {{s("id"), id}, {s("company"), m_session.Company_ID}});
    // An unknown id and a reminder of another company look alike: both return the untouched
    // default entry.
    if (q.next())
        e = entryOf(q);
    q.finish();
    return e;
}

QList<Assignee> ReminderBook::assignees(qint64 reminderId)
{
    QList<Assignee> users;
    // The join to the reminder carries the company test, so a foreign reminder id gives an empty
    // list. Row id order returns the users in a stable sequence.
    QSqlQuery &q = m_db.exec(s("SELECT ru.ReminderAppointmentUser_User_id, ru.ReminderAppointmentUser_notified FROM RemindersAppointmentsUsers ru"
                               " JOIN RemindersAppointments r ON r.ReminderAppointment_id = ru.ReminderAppointmentUser_ReminderAppointment_id"
                               " WHERE r.ReminderAppointment_id = :id AND r.ReminderAppointment_Company_ID = :company"
                               " ORDER BY ru.ReminderAppointmentUser_id"),
                             {{s("id"), reminderId}, {s("company"), m_session.Company_ID}});
    while (q.next())
        users.append({q.value(0).toLongLong(), q.value(1).toInt() != 0});
    q.finish();
    return users;
}

ReminderEntry ReminderBook::fresh(const QDate &today)
{
    ReminderEntry e;
    // Starts at midnight, the same form dateTimeOf() gives a bare date. No shop is set here
    // because store() takes it from the session.
    e.rule.dateStart = QDateTime(today, QTime(0, 0));
    e.rule.times = 1;
    e.rule.daysSnooze = 0;
    e.rule.remindMe = true;
    return e;
}

// Writes the recipients as one text, for MessageBook::store() as well. User 5 already notified,
// user 7 not yet and an entry with id 0 give "5:1,7": the ":1" carries the notified flag through a
// save, and ids of 0 or less are dropped. With no user left the text is empty.
QString assigneeList(const QList<Assignee> &users)
{
    QStringList parts;
    for (const Assignee &a : users)
        if (a.userId > 0)
            parts << (a.notified ? s("%1:1").arg(a.userId) : QString::number(a.userId));
    return parts.join(u',');
}

qint64 ReminderBook::store(const ReminderEntry &e, const QList<Assignee> &users, QString *refusal)
{
    // The shop is the session's, for an edited reminder as for a new one, and e.shopId is not
    // used. A missing shop or customer goes as null, not as 0, and both dates pass through
    // dateTimeOf() so that the procedure gets a single type.
    const ProcResult r = proc::ReminderStore(m_db, {.User_id = m_session.User_ID,
                                                    .Company_id = m_session.Company_ID,
                                                    .Shop_id = m_session.User_Shop_Id.toInt() > 0 ? QVariant(m_session.User_Shop_Id.toInt()) : QVariant(),
                                                    .ReminderAppointment_id = int(e.rule.id),
                                                    .Customer_id = e.customerId > 0 ? QVariant(int(e.customerId)) : QVariant(),
                                                    .DateStart = dateTimeOf(e.rule.dateStart),
                                                    .RemindDate = dateTimeOf(e.rule.remindDate),
                                                    .times = e.rule.times,
                                                    .DaysSnooze = e.rule.daysSnooze,
                                                    .remindme = e.rule.remindMe,
                                                    .info = e.info,
                                                    .Users = assigneeList(users)});
    QString why;
    // Just the four named codes become a refusal with a text and a result of 0. Any other value is
    // returned as the procedure gave it, and *refusal is then left as it was, so it should be read
    // only after a 0.
    switch (r.returnValue) {
    case NoAssignees:
        why = texts::reminderNoAssignees();
        break;
    case BadRepetition:
    case BothWays:
        why = texts::oneWayOnly().trimmed();
        break;
    case NotFound:
        why = texts::reminderNotFound();
        break;
    default:
        return r.returnValue;
    }
    if (refusal)
        *refusal = why;
    return 0;
}

bool ReminderBook::remove(qint64 id)
{
    // A return value above zero means deleted; all others become false, with no reason given.
    return proc::ReminderDelete(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .ReminderAppointment_id = int(id)})
               .returnValue
           > 0;
}

QStringList ReminderBook::checkTexts(const QList<ReminderEntry> &rows, const QDate &today)
{
    QStringList out;
    for (const ReminderEntry &e : rows) {
        // Reminders that are not due leave no entry, so the texts can be fewer than the rows and
        // their positions do not match.
        if (!isReminderDue(e.rule, today))
            continue;
        const QDate start = storedDate(e.rule.dateStart);
        // The customer id is tested, not the name, because fullName() would give a lone blank for
        // a reminder without a customer.
        const QString who = e.customerId > 0 ? e.fullName() : QString();
        // Lines are separated by \r alone. Both values go into one arg() call, which fills them in
        // a single pass, so a name that happens to contain "%1" is not replaced in turn. A start
        // that cannot be read leaves the date blank; 5 March 2024 shows as 05/03/2024.
        out << s("-- ΥΠΑΡΧΕΙ ΕΝΕΡΓΗ ΥΠΕΝΘΥΜΙΣΗ --\r\rΗμερομηνία : %1\rΠελάτης-Προμηθευτής : %2\r")
                   .arg(start.isValid() ? start.toString(s("dd/MM/yyyy")) : QString(), who);
    }
    return out;
}

int ReminderBook::acknowledge(qint64 reminderId)
{
    // Unlike remove(), this hands the procedure's raw return value to the caller, who has to
    // interpret it.
    return proc::ReminderAcknowledge(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID,
                                            .ReminderAppointment_id = int(reminderId)})
        .returnValue;
}

QList<qint64> dueReminders(Database &db, qint64 company, const QString &visibleShops, qint64 user, const QDate &today)
{
    QList<qint64> ids;
    const QString shops = visibleShops.trimmed();
    // An invalid day is refused along with an empty or malformed shop list, since the due test
    // needs a real date to compare with.
    if (shops.isEmpty() || !IdList::isValid(shops) || !today.isValid())
        return ids;
    // Starts from the user's own recipient rows not yet marked as notified, then narrows by
    // company, visible shops and the due test for the given day. Both conditions arrive as SQL
    // text naming :shops and :today, so these names must match the bound values below.
    QSqlQuery &q = db.exec(s("SELECT r.ReminderAppointment_id FROM RemindersAppointmentsUsers ru"
                             " JOIN RemindersAppointments r ON r.ReminderAppointment_id = ru.ReminderAppointmentUser_ReminderAppointment_id"
                             " WHERE ru.ReminderAppointmentUser_User_id = :user AND ru.ReminderAppointmentUser_notified = 0"
                             " AND r.ReminderAppointment_Company_ID = :company AND %1"
                             " AND %2 ORDER BY r.ReminderAppointment_id")
                               .arg(inIdList(db.dialect(), s("r.ReminderAppointment_Shop_id"), s(":shops")), reminderDueSql(db.dialect(), s("r"), s(":today"))),
                           {{s("user"), user}, {s("company"), company}, {s("shops"), shops}, {s("today"), today}});
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // A user entered twice for one reminder brings its id twice. ORDER BY puts equal ids next
        // to each other, so comparing with the last one is enough: 4, 4, 9 becomes 4, 9. Without
        // that order, repeats could slip through.
        if (ids.isEmpty() || ids.last() != id)
            ids << id;
    }
    q.finish();
    return ids;
}

} // namespace kovira::crm
