#pragma once

// The two pop-ups of the background checks: a due reminder and an unread message. Each
// acts on its own id and reads the database afresh.
#include "core/ui/frame/ModuleForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

// The pop-up of one unread message (caption " Μήνυμα"). "Ειδοποιήθηκα" marks it read for
// the user and closes; "Θύμισε μου αργότερα" and Esc close it unmarked, so the next poll
// shows it again.
class TMessageShow_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMessageShow_form(QWidget *parent = nullptr);
    TMessageShow_form(Database &db, int userId, qint64 messageId, QWidget *parent = nullptr);

    qint64 messageId() const { return m_messageId; }
    Q_INVOKABLE void openMessage(qint64 messageId);

    QLineEdit *Title = nullptr;
    QLineEdit *user_lastname = nullptr;
    QTextEdit *info = nullptr;
    QPushButton *store = nullptr;
    QPushButton *close_btn = nullptr;

public slots:
    void close_btnClick();
    void storeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Database &m_db;
    int m_userId;
    qint64 m_messageId = 0;
};

// The pop-up of one due reminder ("Υπενθύμιση"): the party and the notes, read-only.
// "Ειδοποιήθηκα" acknowledges (one procedure) and closes; "Θύμισε μου αργότερα" and Esc
// close without writing; the card, SMS and e-mail actions leave it open.
class TReminderShow_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TReminderShow_form(QWidget *parent = nullptr);
    TReminderShow_form(Database &db, Session &session, qint64 reminderId, QWidget *parent = nullptr);

    qint64 reminderId() const { return m_reminderId; }
    // Reads the reminder with its party (the window is made by the registry, then told).
    Q_INVOKABLE void openReminder(qint64 reminderId);
    qint64 partyId() const { return m_partyId; }
    int partyType() const { return m_partyType; }

    QLineEdit *customer_lastname = nullptr;
    QLineEdit *customer_firstname = nullptr;
    QLineEdit *customer_phone1 = nullptr;
    QLineEdit *customer_cellphone = nullptr;
    QTextEdit *info = nullptr;
    QToolButton *opencustomer = nullptr;
    QPushButton *SendSMS = nullptr;
    QPushButton *SendMail = nullptr;
    QPushButton *store_btn = nullptr;
    QPushButton *close_btn = nullptr;

public slots:
    void close_btnClick();
    void store_btnClick();
    void opencustomerClick();
    void SendSMSClick();
    void SendMailClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Database &m_db;
    Session &m_session;
    qint64 m_reminderId = 0;
    qint64 m_partyId = 0;
    int m_partyType = 0;
};

} // namespace kovira::crm
