#pragma once

// The customer searches by measurements (`TcustomersMeasurementsSearch_form`) and by tests
// (`TcustomersTestSearch_form`): one window with the differences of CareSearchSide. From the
// results the card, the SMS queue and the label queue.
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/CareSearch.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

class CustomerCareSearch : public ModuleForm {
    Q_OBJECT
public:
    CustomerCareSearch(Database &db, Session &session, crm::CareSearchKind kind, QWidget *parent = nullptr);

    // Open a registered window beside this one (tests record it).
    std::function<QWidget *(const QString &formClass)> openWindow;

    crm::CareSearchFilter filter() const;
    DataGrid *results() const { return m_grid; }

public slots:
    bool search();
    void clearFilters();
    void queueSms();
    int addToLabels();
    void openCard();
    // The card on the row's record (the double click); the card, or null.
    QWidget *openRecord();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void enableResults(bool on);
    void layouts(int mode);

    Database &m_db;
    Session &m_session;
    crm::CareSearchKind m_kind;
    bool m_placed = false;

public:
    QTabWidget *Pages = nullptr;
    QDateEdit *Date1 = nullptr, *Date2 = nullptr;
    QLineEdit *last_name = nullptr, *first_name = nullptr, *cellphone = nullptr;
    QComboBox *doc_lkp = nullptr; // measurements only
    QPushButton *Search_btn = nullptr, *Clear_btn = nullptr, *Close_btn = nullptr;
    QPushButton *Excel_btn = nullptr, *Print_btn = nullptr, *Columns_btn = nullptr;
    QLabel *Status_lbl = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

class TcustomersMeasurementsSearch_form : public CustomerCareSearch {
    Q_OBJECT
public:
    explicit TcustomersMeasurementsSearch_form(QWidget *parent = nullptr);
};

class TcustomersTestSearch_form : public CustomerCareSearch {
    Q_OBJECT
public:
    explicit TcustomersTestSearch_form(QWidget *parent = nullptr);
};

} // namespace kovira
