#pragma once

// "Ημερολόγιο Συναντήσεων": the appointments of the filter in day, week, month and year
// views with the two-month navigator, the filter panel, and the editor dialog every new or
// opened appointment goes through.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/Calendar.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QTimer;
class QToolButton;

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

class CalendarView;

// The editor of one appointment. `apply()` keeps the typed values in `edited()`; the
// caller saves.
class TScheduleEditor : public QDialog {
    Q_OBJECT
public:
    TScheduleEditor(Database &db, const Session &session, const Appointment &opened, bool readOnly, QWidget *parent = nullptr);

    const Appointment &opened() const { return m_opened; }
    // The typed appointment (the subject with the salesman's prefix); nullopt with the
    // refusal shown when a typed value is wrong.
    std::optional<Appointment> edited(QString *refusal) const;

    // The customer of the typed code (its name and phones shown); false for an unknown code.
    bool setCustomerCode(const QString &code);
    void setCustomer(qint64 customerId);
    void setSalesman(qint64 salesmanId);

    // The customer lookup (the main window's dialog otherwise); a test sets it.
    std::function<int(const QString &typed)> pickCustomer;
    // Saving: the caller stores and answers a refusal, or an empty text when stored.
    std::function<QString(const Appointment &opened, const Appointment &edited)> store;

    QLineEdit *Subject = nullptr, *Location = nullptr;
    QComboBox *Label = nullptr, *ShowTimeAs = nullptr, *Salesman = nullptr, *Recurrence = nullptr;
    QDateTimeEdit *StartDate = nullptr, *FinishDate = nullptr;
    QCheckBox *AllDay = nullptr, *Reminder = nullptr;
    QSpinBox *ReminderMinutes = nullptr, *Interval = nullptr, *Occurrences = nullptr;
    QTextEdit *Message = nullptr;
    QLineEdit *CustomerCode = nullptr, *CustomerName = nullptr, *Phone = nullptr, *Mobile = nullptr;
    QToolButton *CustomerPick = nullptr;
    QPushButton *Manage_btn = nullptr, *Sms_btn = nullptr, *OK_btn = nullptr, *Cancel_btn = nullptr;
    QLabel *Refusal = nullptr;

public Q_SLOTS:
    void okClick();
    void pickClick();
    void manageClick();
    void smsClick();

private:
    void build(bool readOnly);
    void show(const Appointment &a);

    Database &m_db;
    const Session &m_session;
    Appointment m_opened;
    qint64 m_customerId = 0;
    QList<CalendarLabel> m_labels;
};

class TSchedule_form : public ModuleForm {
    Q_OBJECT
public:
    enum class View { Day, Week, Month, Year };

    explicit TSchedule_form(QWidget *parent = nullptr);
    TSchedule_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The current date (a test sets another) and the Scheduler.ini folder.
    static std::function<QDate()> &today();
    static std::function<QString()> &textsFolder();

    void setView(View view);
    View view() const { return m_view; }
    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    const QList<Appointment> &appointments() const { return m_items; }
    const QHash<QString, QString> &texts() const { return m_texts; }
    const QList<CalendarLabel> &labels() const { return m_labels; }
    bool readOnly() const;

    // The editor for a new appointment at `start` (all day, or a weekly series) or for a
    // shown one; the caller may drive it before exec.
    TScheduleEditor *newEditor(const QDateTime &start, bool allDay, bool recurring);
    TScheduleEditor *openEditor(const Appointment &shown);
    // Runs an editor (modal) with the form's save; true when OK stored it (or had nothing to
    // store). The editor is freed after.
    bool edit(TScheduleEditor *editor);
    // Moves or resizes a shown appointment to [start, finish) and stores it; a refusal is
    // told.
    bool moveTo(const Appointment &shown, const QDateTime &start, const QDateTime &finish);
    // Deletes one occurrence (of a series) or the whole appointment.
    bool deleteShown(const Appointment &shown, bool series);
    // The appointments whose reminder is due at `now` and not yet dismissed in this form.
    QList<Appointment> dueReminders(const QDateTime &now) const;

    // The filter panel.
    QComboBox *Shop_cb = nullptr, *Salesman_cb = nullptr, *Range_cb = nullptr;
    QLineEdit *CustomerCode = nullptr, *CustomerName = nullptr;
    QToolButton *CustomerPick = nullptr;
    QCheckBox *Personal_chk = nullptr;
    QPushButton *Show_btn = nullptr, *Clear_btn = nullptr;
    QPushButton *Day_btn = nullptr, *Week_btn = nullptr, *Month_btn = nullptr, *Year_btn = nullptr;
    QCalendarWidget *Navigator1 = nullptr, *Navigator2 = nullptr;
    CalendarView *Scheduler = nullptr;
    QLabel *Empty_lbl = nullptr;

    // The lookup of the panel's customer; a test sets it.
    std::function<int(const QString &typed)> pickCustomer;
    // A test answers the editor instead of exec (true: OK pressed).
    std::function<bool(TScheduleEditor *)> runEditor;

public Q_SLOTS:
    void showClick();
    void clearClick();
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void applyRights();
    CalendarFilter filter() const;
    void checkReminders();
    QString text(const char *key) const;

    Database &m_db;
    Session &m_session;
    CalendarBook m_book;
    FormRights m_rights;
    QHash<QString, QString> m_texts;
    QList<CalendarLabel> m_labels;
    QList<Appointment> m_items;
    View m_view = View::Week;
    QDate m_date;
    qint64 m_customerId = 0;
    QSet<QString> m_dismissed;
    QTimer *m_reminderTimer = nullptr;
    bool m_loaded = false;
    friend class CalendarView;
};

// The views' painting and mouse work.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarView(TSchedule_form *form);
    QSize sizeHint() const override { return {900, 640}; }
    // The shown appointment at a point, or null.
    const Appointment *itemAt(const QPoint &p, bool *onBottomEdge = nullptr) const;
    // The time of a point in the day, week and month views (the day alone in the month view).
    QDateTime timeAt(const QPoint &p) const;
    QRect itemRect(const Appointment &a) const;
    QList<QDate> days() const;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QRect dayColumn(int index) const;
    int hourHeight() const;
    TSchedule_form *m_form;
    std::optional<Appointment> m_drag;
    bool m_resizing = false;
    QPoint m_pressAt;
    QDateTime m_pressTime;
    QRect m_ghost;
};

} // namespace kovira::crm
