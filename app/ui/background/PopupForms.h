#pragma once

#include "core/ui/frame/ModuleForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace kovira {
class Database;
} // namespace kovira

namespace kovira::background {

// The pop-up of one unread message (caption " Μήνυμα"). "Ειδοποιήθηκα" marks it read for
// the user and closes; "Θύμισε μου αργότερα" and Esc close it unmarked, so the next poll
// shows it again.
class TMessageShow_form : public ModuleForm {
    Q_OBJECT
public:
    TMessageShow_form(Database &db, int userId, qint64 messageId, QWidget *parent = nullptr);

    qint64 messageId() const { return m_messageId; }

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
    qint64 m_messageId;
};

// The pop-up of one due reminder: what the reminder polls rely on until the reminders of
// customer communication bring their own window. "Ειδοποιήθηκα" marks the user's row;
// Esc closes without marking.
class TReminderShow_form : public ModuleForm {
    Q_OBJECT
public:
    TReminderShow_form(Database &db, int userId, qint64 reminderId, QWidget *parent = nullptr);

    qint64 reminderId() const { return m_reminderId; }

    QLabel *info = nullptr;
    QPushButton *close_btn = nullptr;

public slots:
    void close_btnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Database &m_db;
    int m_userId;
    qint64 m_reminderId;
};

} // namespace kovira::background
