#pragma once

// The CRM search (" Ευρετήριο CRM"): customers by their data and their latest activity,
// listed once per activity of the latest date; from the list the CRM log, the customer card
// and the SMS queue.
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/CrmLog.h"

#include <QHash>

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
namespace criteria {
class Values;
}

class TCrmAdvSearch_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TCrmAdvSearch_form(QWidget *parent = nullptr);
    TCrmAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);

    // Opens the mass SMS window after the queue was filled (tests record it).
    std::function<void()> openSmsForm;

    DataGrid *results() const { return m_grid; }
    QWidget *filter(const char *control) const { return m_filters.value(QString::fromLatin1(control)); }

public slots:
    bool search();
    void clearFilters();
    void queueSms();
    void openCard();
    void openCrm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    criteria::Values values() const;
    void enableResults(bool on);
    void layouts(int mode);

    Database &m_db;
    Session &m_session;
    crm::SalesmanLock m_lock;
    QHash<QString, QWidget *> m_filters;
    bool m_placed = false;

public:
    QTabWidget *Pages = nullptr;
    QPushButton *Search_btn = nullptr, *Clear_btn = nullptr, *Close_btn = nullptr;
    QPushButton *Excel_btn = nullptr, *Print_btn = nullptr, *Columns_btn = nullptr;
    QLabel *Status_lbl = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

} // namespace kovira
