#pragma once

#include "app/model/background/BackgroundRules.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>

class QTimer;

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::background {

// One parameter of the session's user (`SelectParameter`): Value1..Value3, null when missing.
struct ParameterValue {
    QVariant value1, value2, value3;
};
ParameterValue readParameter(Database &db, int userId, int companyId, const QString &code);

// The server's date (the checks compare with the server's day, as the queries did).
QDate serverToday(Database &db);

void markReminderNotified(Database &db, qint64 reminderId, int userId);

// The checks of due reminders, unread messages and the backup age, run on the main
// thread after the login and on the ticks of their timers.
class BackgroundPolls {
public:
    struct Hooks {
        std::function<void(qint64 reminderId, const QPoint &pos)> openReminder;
        std::function<void(qint64 messageId, const QPoint &pos)> openMessage;
        std::function<void()> beep;
        std::function<bool(int daysFromBackup)> askBackup; // true: Yes
        std::function<void()> openBackup;
        std::function<QDate()> today; // default: the server's date
        // Whether a pop-up of that reminder is open already: it gets no second one.
        std::function<bool(qint64 reminderId)> reminderShown;
    };

    BackgroundPolls(Database &db, const Session &session, Hooks hooks, QTimer *remindersTimer = nullptr,
                    QTimer *messagesTimer = nullptr);

    // Each returns how many windows it opened. Database errors and ParameterError propagate.
    int PollReminders();
    int PollMessages();
    // True when the backup question was asked.
    bool CheckLastBackup();

    // The reminders of the company, in the visible shops, due today and not yet
    // acknowledged by the user (the due rule in SQL).
    QList<qint64> dueReminders();
    // Days since the newest recorded backup; 0 when there is none.
    int daysFromBackup(const QDate &today);

    static constexpr int CascadeStart = 10;
    static constexpr int CascadeStep = 20;

private:
    QDate today();
    QList<qint64> unreadMessages();

    Database &m_db;
    const Session &m_session;
    Hooks m_hooks;
    QTimer *m_remindersTimer;
    QTimer *m_messagesTimer;
};

} // namespace kovira::background
