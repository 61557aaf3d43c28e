#pragma once

// The bonus setting (`TSetCustomersBonus_form`): customers chosen by their master data, then
// one action for the whole list through SetCustomersBonus, after a question naming the count.
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/BonusSearch.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

class SetCustomersBonusForm : public ModuleForm {
    Q_OBJECT
public:
    SetCustomersBonusForm(Database &db, Session &session, QWidget *parent = nullptr);

    crm::BonusSearchFilter filter() const;
    DataGrid *results() const { return m_grid; }
    QString restriction() const { return m_restriction; }

public slots:
    bool search();
    void clearFilters();
    // The list narrowed to the selected rows (kept for later searches).
    void restrictToSelected();
    void chooseAction(int index);
    // The chosen action over the listed customers; the count changed, or -1.
    int apply();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void enableResults(bool on);
    bool reload();
    void pickCustomer(QLineEdit *typed, bool byCode);

    Database &m_db;
    Session &m_session;
    QString m_restriction;
    bool m_placed = false;

public:
    QTabWidget *Pages = nullptr;
    QLineEdit *code = nullptr, *last_name = nullptr, *first_name = nullptr, *afm = nullptr, *phone1 = nullptr, *cellphone = nullptr;
    QLineEdit *age_from = nullptr, *age_to = nullptr, *systhse = nullptr, *address = nullptr, *city = nullptr, *district = nullptr;
    QLineEdit *zip = nullptr, *father_name = nullptr;
    QPushButton *code_btn = nullptr, *last_name_btn = nullptr;
    QComboBox *doy_lkp = nullptr, *sex_cmb = nullptr, *job_lkp = nullptr, *group_lkp = nullptr;
    QDateEdit *entry_from = nullptr, *entry_to = nullptr;
    QComboBox *ToDo1 = nullptr;
    QLineEdit *Bonus = nullptr, *BonusPaid = nullptr;
    QDateEdit *Start_Date = nullptr, *End_Date = nullptr;
    QPushButton *Apply_btn = nullptr;
    QProgressBar *Progress = nullptr;
    QPushButton *Search_btn = nullptr, *Clear_btn = nullptr, *Close_btn = nullptr, *Excel_btn = nullptr, *Columns_btn = nullptr;
    QLabel *Status_lbl = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

class TSetCustomersBonus_form : public SetCustomersBonusForm {
    Q_OBJECT
public:
    explicit TSetCustomersBonus_form(QWidget *parent = nullptr);
};

} // namespace kovira
