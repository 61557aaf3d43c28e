#pragma once

// "Υπενθυμίσεις Επαφών": the year's reminders of the company's visible shops, and the edit
// page of one reminder with its party and assignees. The reminder and its assignees are
// stored together by "Αποθήκευση", never one without the other.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/ReminderBook.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace kovira {
class DataGrid;
class Database;
class GridTableModel;
class Session;
} // namespace kovira

namespace kovira::crm {

class AssigneeGrid;

class TRemindersAppointments_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TRemindersAppointments_form(QWidget *parent = nullptr);
    TRemindersAppointments_form(Database &db, Session &session, QWidget *parent = nullptr);

    // What the openers of other windows use.
    Q_INVOKABLE void add_newClick();
    // Links the party (of the searched kind) and shows its name and phones; an id that
    // finds no party changes nothing.
    Q_INVOKABLE void SetReminderCustomer_id(int Result_ID);
    Q_INVOKABLE void addAssignee(int userId);
    Q_INVOKABLE void setRemindDate(const QDate &date);
    Q_INVOKABLE QDate startDate() const;
    Q_INVOKABLE void setStartDate(const QDate &date);
    Q_INVOKABLE void setTimes(int times);
    Q_INVOKABLE void setInfo(const QString &text);
    Q_INVOKABLE void setPartyType(int type); // 1 customer, 2 supplier
    Q_INVOKABLE void focusLastName();

    // The day a new reminder starts on (the current date unless a test sets another).
    static std::function<QDate()> &today();

    // The lookup of a typed name (the main window's dialogs otherwise); a test sets it.
    std::function<int(int partyType, const QString &typed)> pickParty;

    // The year shown and the reminder being edited.
    void setYear(int year);
    int year() const;
    const QList<ReminderEntry> &rows() const { return m_rows; }
    const ReminderEntry &current() const { return m_entry; }
    QList<Assignee> assignees() const;

    QTabWidget *PageControl = nullptr;
    QComboBox *Year = nullptr;
    DataGrid *list = nullptr;
    QPushButton *add_new = nullptr, *delete_btn = nullptr, *store_btn = nullptr, *check = nullptr, *close_btn = nullptr;
    QToolButton *delete_btn1 = nullptr;
    QDateTimeEdit *date_edit = nullptr;
    QDateEdit *cxDBDateEdit1 = nullptr;
    QSpinBox *times = nullptr, *snooze = nullptr;
    QCheckBox *remindme = nullptr;
    QRadioButton *searchCustomers = nullptr, *searchSuppliers = nullptr;
    QLineEdit *name_edit = nullptr, *first_name = nullptr, *phone1 = nullptr, *cellphone = nullptr;
    QTextEdit *info = nullptr;
    AssigneeGrid *users = nullptr;
    QToolButton *userInsert = nullptr, *userDelete = nullptr;

public slots:
    void reload();
    bool store_btnClick();
    void delete_btnClick();
    void delete_btn1Click();
    void checkClick();
    // Enter in a name field: the customer (or supplier) lookup with the typed text.
    void nameEnter(QLineEdit *field);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showEntry(const ReminderEntry &entry);
    void readEditors();
    void loadAssignees(qint64 reminderId);
    void focusRow(qint64 id);
    void rowFocused(int row);
    void deleteCurrent(const QString &question);
    void applyRights();

    Database &m_db;
    Session &m_session;
    ReminderBook m_book;
    GridTableModel *m_model = nullptr;
    QList<ReminderEntry> m_rows;
    ReminderEntry m_entry;
    QList<QPair<qint64, QString>> m_users;
    FormRights m_rights;
    bool m_shown = false;
};

} // namespace kovira::crm
