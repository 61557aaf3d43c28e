#pragma once

// Salesmen with their commissions, employees with their groups and time records, and the
// search of customers' branches.
#include "core/model/rights/Rights.h"
#include "core/model/grid/GridModel.h"
#include "reference/model/ScopedTable.h"
#include "reference/model/catalog/EmployeeTimes.h"
#include "reference/ui/catalog/CatalogFormBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

namespace reference::catalog {
class NamedColumnsModel;
}

// The salesmen of the company's visible shops and, per salesman, the commissions per
// product category and per manufacturer type.
class Tsalesmen_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit Tsalesmen_form(QWidget *parent = nullptr);
    Tsalesmen_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *salesmen() const { return m_salesmen; }
    reference::ScopedTable *categoryCommissions() const { return m_categories; }
    reference::ScopedTable *typeCommissions() const { return m_types; }
    DataGrid *salesmenGrid() const { return m_grid; }
    DataGrid *categoriesGrid() const { return m_catGrid; }
    DataGrid *typesGrid() const { return m_typeGrid; }
    QLineEdit *searchBox() const { return m_search; }

public Q_SLOTS:
    void refresh_btnClick();
    bool store_btnClick();
    void delete_btnClick();
    void add_newClick();
    void edit_btnClick();
    void searchEnter();
    void fillCategories();
    void fillTypes();
    void deleteCategoryCommission();
    void deleteTypeCommission();
    // Reloads both commission lists for the focused salesman.
    void salesmanChanged();

private:
    void loadNames();

    reference::ScopedTable *m_salesmen, *m_categories, *m_types;
    reference::catalog::NamedColumnsModel *m_salesView, *m_catView, *m_typeView;
    DataGrid *m_grid, *m_catGrid, *m_typeGrid;
    QLineEdit *m_search;
    QPushButton *m_new, *m_delete, *m_store;
    QString m_searchText;
};

// One salesman's card.
class Tsalesmen_edit_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit Tsalesmen_edit_form(QWidget *parent = nullptr);
    Tsalesmen_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *table() const { return m_table; }
    QLineEdit *editor(const QString &field) const;
    // Shows one salesman of the company (false: no such salesman).
    bool openSalesman(qint64 id);

public Q_SLOTS:
    void add_newClick();
    bool store_btnClick();
    void delete_btnClick();

protected:
    bool event(QEvent *e) override;

private:
    void toScreen();
    void updateButtons();

    reference::ScopedTable *m_table;
    QList<QPair<QString, QLineEdit *>> m_edits;
    QComboBox *m_shop;
    QPushButton *m_new, *m_delete, *m_store;
    bool m_filling = false;
    bool m_locked = false; // after a cancel or delete, until the next store
};

// The employees of the company's visible shops and the groups of the focused one.
class TEmployees_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TEmployees_form(QWidget *parent = nullptr);
    TEmployees_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *employees() const { return m_employees; }
    reference::ScopedTable *groups() const { return m_groups; }
    DataGrid *employeesGrid() const { return m_grid; }
    DataGrid *groupsGrid() const { return m_groupGrid; }

public Q_SLOTS:
    void refresh_btnClick();
    bool store_btnClick();
    void add_newClick();
    void delete_btnClick();
    void newGroupRow();
    void deleteGroupRow();
    void employeeChanged();

private:
    reference::ScopedTable *m_employees, *m_groups;
    reference::catalog::NamedColumnsModel *m_empView, *m_groupView;
    DataGrid *m_grid, *m_groupGrid;
    QPushButton *m_new, *m_delete, *m_store;
};

// One employee time record: new, changed or only shown.
class TDirectEmployeeTransaction_Form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TDirectEmployeeTransaction_Form(QWidget *parent = nullptr);
    TDirectEmployeeTransaction_Form(Database &db, Session &session, QWidget *parent = nullptr);

    void Set_EmployeeTransaction_id(qint64 id);
    qint64 Get_EmployeeTransaction_id() const { return m_id; }
    void setViewOnly();
    // The typed fields as a record.
    reference::catalog::TimeRecord record() const;
    void setRecord(const reference::catalog::TimeRecord &r);
    void setDateTime(const QDateTime &when);

    QComboBox *employeeBox() const { return m_employee; }
    QComboBox *storageBox() const { return m_storage; }
    QDoubleSpinBox *hoursBox() const { return m_hours; }
    QDateTimeEdit *dateBox() const { return m_date; }
    QPlainTextEdit *commentBox() const { return m_comment; }

public Q_SLOTS:
    bool store_btnClick();
    void delete_btnClick();

private:
    qint64 m_id = 0;
    QComboBox *m_employee, *m_storage;
    QDoubleSpinBox *m_hours;
    QDateTimeEdit *m_date;
    QPlainTextEdit *m_comment;
    QPushButton *m_storeBtn;
    QWidget *m_panel;
};

// The search of the company's time records by employee, period and storage.
class TEmployeesTransactions_edit_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TEmployeesTransactions_edit_form(QWidget *parent = nullptr);
    TEmployeesTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    GridTableModel *results() const { return m_results; }
    DataGrid *grid() const { return m_grid; }
    QComboBox *employeeBox() const { return m_employee; }
    QComboBox *storageBox() const { return m_storage; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QTabWidget *tabs() const { return m_tabs; }
    void clearDates();

public Q_SLOTS:
    int refresh_btnClick();
    void new_btnClick();
    QWidget *newRecord();
    QWidget *viewRecord();
    QWidget *editRecord();
    void deleteRecord();

private:
    QWidget *openEntry(int how);

    GridTableModel *m_results;
    DataGrid *m_grid;
    QComboBox *m_employee, *m_storage;
    QDateEdit *m_from, *m_to;
    QCheckBox *m_group;
    QTabWidget *m_tabs;
    QLabel *m_count;
};

// Customers' branches by address, district, city and postal code; a double click opens the
// branch's customer card.
class TYpokatastimataAdvSearch_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TYpokatastimataAdvSearch_form(QWidget *parent = nullptr);
    TYpokatastimataAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);

    GridTableModel *results() const { return m_results; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *filter(int i) const { return m_filters.at(i); } // address, district, city, zip
    QTabWidget *tabs() const { return m_tabs; }

public Q_SLOTS:
    int refresh_btnClick();
    void new_btnClick();
    // Opens the card of the row's customer; nullptr when the card is not available.
    QWidget *openRow(int row);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    GridTableModel *m_results;
    DataGrid *m_grid;
    QList<QLineEdit *> m_filters;
    QTabWidget *m_tabs;
    QLabel *m_count;
    QList<QPushButton *> m_resultCommands;
};

} // namespace kovira
