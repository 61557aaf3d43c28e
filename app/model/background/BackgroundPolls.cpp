/*
 * Polls the database for due reminders, unread messages and an overdue backup, and shows the
 * results through the caller's hooks. Each poll reads its parameters again, so a changed setting
 * takes effect on the next run. The reminder and message polls also set and start their own
 * timers, then open one window per id in a diagonal cascade. Parsing and threshold decisions are
 * left to the rule functions, and errors pass through to the caller.
 */
#include "app/model/background/BackgroundPolls.h"
#include "core/procedures/SessionProcedures.h"
#include "crm/model/ReminderBook.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QTimer>

namespace kovira::background {

ParameterValue readParameter(Database &db, int userId, int companyId, const QString &code)
{
    const ProcResult r = proc::SelectParameter(db, {.User_id = userId, .Parameter_Code = code, .Company_id = companyId});
    return {r.output(QStringLiteral("@Value1")), r.output(QStringLiteral("@Value2")), r.output(QStringLiteral("@Value3"))};
}

// Runs a SELECT on every call, with the current-date expression supplied by the dialect.
QDate serverToday(Database &db) { return dateOf(db.scalar(QStringLiteral("SELECT ") + db.dialect().today())); }

// Matches both the reminder and the user, so the flags of other users on the same reminder stay as
// they are. Repeating the call changes nothing more.
void markReminderNotified(Database &db, qint64 reminderId, int userId)
{
    db.exec(QStringLiteral("UPDATE RemindersAppointmentsUsers SET ReminderAppointmentUser_notified = 1"
                           " WHERE ReminderAppointmentUser_ReminderAppointment_id = :r AND ReminderAppointmentUser_User_id = :u"),
            {{QStringLiteral("r"), reminderId}, {QStringLiteral("u"), userId}});
}

// The database and session are held by reference and must outlive this object. The timers may be
// null, and their timeouts are not connected here: the caller has to route them to the polls.
BackgroundPolls::BackgroundPolls(Database &db, const Session &session, Hooks hooks, QTimer *remindersTimer, QTimer *messagesTimer)
    : m_db(db), m_session(session), m_hooks(std::move(hooks)), m_remindersTimer(remindersTimer), m_messagesTimer(messagesTimer)
{
}

QDate BackgroundPolls::today() { return m_hooks.today ? m_hooks.today() : serverToday(m_db); }

QList<qint64> BackgroundPolls::dueReminders()
{
    return crm::dueReminders(m_db, m_session.Company_ID, m_session.User_Shops2See_Ids, m_session.User_ID, today());
}

// Stops before touching the timer unless CheckTodo is exactly 1 after trimming. Reminders already
// on screen are skipped, so a repeated tick doesn't stack windows.
int BackgroundPolls::PollReminders()
{
    const ParameterValue todo = readParameter(m_db, m_session.User_ID, m_session.Company_ID, QStringLiteral("CheckTodo"));
    if (todo.value1.toString().trimmed() != QLatin1String("1"))
        return 0;
    const int minutes = pollMinutes(QStringLiteral("CheckReminders"),
                                    readParameter(m_db, m_session.User_ID, m_session.Company_ID, QStringLiteral("CheckReminders")).value1);
    if (m_remindersTimer) {
        // Minutes become milliseconds, so 5 gives 300000. Zero or less keeps the interval the
        // timer already had.
        if (minutes > 0)
            m_remindersTimer->setInterval(minutes * 60000);
        // An interval of 0 means "never": a Qt timer of 0 would fire on every loop pass.
        if (m_remindersTimer->interval() > 0 && !m_remindersTimer->isActive())
            m_remindersTimer->start();
    }
    QPoint pos(CascadeStart, CascadeStart);
    int opened = 0;
    for (const qint64 id : dueReminders()) {
        if (m_hooks.reminderShown && m_hooks.reminderShown(id))
            continue;
        if (m_hooks.openReminder)
            m_hooks.openReminder(id, pos);
        // Moves on only after a reminder that wasn't skipped, so the cascade has no gaps: 10,10,
        // then 30,30, then 50,50.
        pos += QPoint(CascadeStep, CascadeStep);
        ++opened;
    }
    return opened;
}

QList<qint64> BackgroundPolls::unreadMessages()
{
    QList<qint64> ids;
    const QString shops = m_session.User_Shops2See_Ids.trimmed();
    // An empty or malformed shop list means no messages, and the query isn't run.
    if (shops.isEmpty() || !IdList::isValid(shops))
        return ids;
    QSqlQuery &q = m_db.exec(
        QStringLiteral("SELECT m.Message_id FROM Messages m WHERE m.Message_Company_ID = :company"
                       " AND m.Message_Shop_id IN (SELECT id FROM ")
            + m_db.dialect().idListSource(QStringLiteral(":shops"))
            + QStringLiteral(") AND EXISTS (SELECT 1 FROM MessagesUsers mu WHERE mu.MessageUser_Message_id = m.Message_id"
                             " AND mu.MessageUser_notified = 0 AND mu.MessageUser_User_id = :user)"
                             " ORDER BY m.Message_id"),
        {{QStringLiteral("company"), m_session.Company_ID}, {QStringLiteral("shops"), shops}, {QStringLiteral("user"), m_session.User_ID}});
    while (q.next())
        ids << q.value(0).toLongLong();
    // All ids are copied out and the query is finished before the caller runs any hook, so windows
    // that use the database don't meet a half-read result.
    q.finish();
    return ids;
}

int BackgroundPolls::PollMessages()
{
    const int minutes = pollMinutes(QStringLiteral("CheckMessages"),
                                    readParameter(m_db, m_session.User_ID, m_session.Company_ID, QStringLiteral("CheckMessages")).value1);
    // Zero or less skips this poll and leaves the timer as it is.
    if (minutes <= 0)
        return 0;
    if (m_messagesTimer) {
        m_messagesTimer->setInterval(minutes * 60000);
        // A running timer has already taken the new interval; only a stopped one needs starting.
        if (!m_messagesTimer->isActive())
            m_messagesTimer->start();
    }
    QPoint pos(CascadeStart, CascadeStart);
    int opened = 0;
    for (const qint64 id : unreadMessages()) {
        if (m_hooks.openMessage)
            m_hooks.openMessage(id, pos);
        if (m_hooks.beep)
            m_hooks.beep();
        pos += QPoint(CascadeStep, CascadeStep);
        ++opened;
    }
    return opened;
}

// Counts from the newest finish date to the given day: 10 March to 18 March gives 8. A missing or
// invalid date gives 0, and a finish date after the given day gives a negative number.
int BackgroundPolls::daysFromBackup(const QDate &day)
{
    const QDate last = dateOf(m_db.scalar(QStringLiteral("SELECT BackupHistory_FinishDate FROM BackupHistory"
                                                         " ORDER BY BackupHistory_FinishDate DESC")
                                          + m_db.dialect().limit(1)));
    if (!last.isValid() || !day.isValid())
        return 0;
    return int(last.daysTo(day));
}

// Asks only when the session's online value is "0"; otherwise no query runs. With no recorded
// backup the age is 0, which exceeds no positive limit, so nothing is asked. The result is true
// whether the answer was yes or no.
bool BackgroundPolls::CheckLastBackup()
{
    if (m_session.online != QLatin1String("0"))
        return false;
    const int days = daysFromBackup(today());
    // pollMinutes serves here as a plain whole-number parser; the value is a count of days.
    const int limit = pollMinutes(QStringLiteral("DaysFromLastBackup"),
                                  readParameter(m_db, m_session.User_ID, m_session.Company_ID, QStringLiteral("DaysFromLastBackup")).value1);
    if (!backupWarningDue(days, limit))
        return false;
    const bool yes = m_hooks.askBackup && m_hooks.askBackup(days);
    if (yes && m_hooks.openBackup)
        m_hooks.openBackup();
    return true;
}

} // namespace kovira::background
