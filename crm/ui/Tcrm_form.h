#pragma once

// The CRM log of one customer (" CRM Module"): the customer found through the customer
// lookup, his main data, the current activity and the next planned contact, his contact
// persons and the history of his activities, newest first. The CRM tables window keeps the
// category lists and the ways of communication.
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/CrmLog.h"

#include <QVariantMap>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

// The customer card on a customer, beside the opener (the CRM windows' "Διαχείριση πελάτη").
void openCustomerCard(qint64 customerId, QWidget *opener);

class Tcrm_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tcrm_form(QWidget *parent = nullptr);
    Tcrm_form(Database &db, Session &session, QWidget *parent = nullptr);

    // Opens the form in the main window's area on a customer (every caller's one way).
    static Tcrm_form *openFor(qint64 customerId, QWidget *opener);
    // The customer lookup (tests put their own).
    std::function<qint64(const QString &)> pickCustomer;
    // The day a new activity starts with (tests fix it).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The mail program's opener (tests record the address).
    std::function<bool(const QString &)> openMail;

    qint64 customerId() const { return m_customerId; }
    const crm::CrmActivity &current() const { return m_current; }
    DataGrid *history() const { return m_history; }

public slots:
    Q_INVOKABLE void openCustomer(qint64 customerId);
    void newActivity();
    bool storeActivity();
    void deleteActivity();
    void reloadActivities();
    void newContact();
    bool storeContacts();
    void deleteContact();
    void reloadContacts();
    bool storeCustomer();
    void mailClick();
    void openCard();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Openers that set the "Customer_id" property (the balances report) open that customer.
    bool event(QEvent *event) override;

private:
    void build();
    void fillLists();
    void searchCustomer();
    void showCustomer();
    void showActivity(const crm::CrmActivity &a);
    crm::CrmActivity editedActivity() const;
    void showColours();
    void layouts(int mode);
    void say(const QString &text);

    Database &m_db;
    Session &m_session;
    crm::CrmLog m_log;
    crm::SalesmanLock m_lock;
    qint64 m_customerId = 0;
    QVariantMap m_customer;
    crm::CrmActivity m_current;
    bool m_placed = false;

public:
    // The controls by their object names.
    QLineEdit *Search_txt = nullptr;
    QComboBox *CustomerSalesman_cmb = nullptr;
    QPushButton *OpenCustomer_btn = nullptr;
    QLineEdit *Code_txt = nullptr, *LastName_txt = nullptr, *FirstName_txt = nullptr, *Address_txt = nullptr, *AddressNo_txt = nullptr,
              *Zip_txt = nullptr, *Phone1_txt = nullptr, *Phone2_txt = nullptr, *Email_txt = nullptr, *Web_txt = nullptr;
    QComboBox *Group_cmb = nullptr, *City_cmb = nullptr, *District_cmb = nullptr;
    QLabel *GroupColour_lbl = nullptr;
    QPushButton *Mail_btn = nullptr, *CustomerStore_btn = nullptr;
    QTabWidget *Pages = nullptr;
    QDateEdit *AppDate_date = nullptr, *NextDate_date = nullptr;
    QComboBox *AppType_cmb = nullptr, *Contact_cmb = nullptr, *Salesman_cmb = nullptr, *NextType_cmb = nullptr, *NextContact_cmb = nullptr;
    QComboBox *Cat_cmb[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel *CatColour_lbl[4] = {nullptr, nullptr, nullptr, nullptr};
    QPlainTextEdit *Info_txt = nullptr, *NextInfo_txt = nullptr;
    QPushButton *New_btn = nullptr, *Delete_btn = nullptr, *Reload_btn = nullptr, *Store_btn = nullptr, *Close_btn = nullptr;
    QTableWidget *Contacts_grid = nullptr;
    QPushButton *ContactNew_btn = nullptr, *ContactDelete_btn = nullptr, *ContactReload_btn = nullptr, *ContactStore_btn = nullptr,
                *ContactClose_btn = nullptr;
    DataGrid *m_history = nullptr;
    GridTableModel *m_historyModel = nullptr;
};

// The CRM tables (" Πίνακες CRM"): the four category lists and the ways, each tab the one
// code-table editor of its list.
class TCrmTables_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TCrmTables_form(QWidget *parent = nullptr);
    TCrmTables_form(Database &db, Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
