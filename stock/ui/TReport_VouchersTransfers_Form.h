#pragma once

#include "core/model/grid/GridModel.h"
#include "core/ui/frame/ModuleForm.h"
#include "stock/model/TransferReceptions.h"

#include <functional>

class QComboBox;
class QPushButton;
class QTabBar;

namespace kovira {

class Database;
class DataGrid;
class Session;

// "Αναμενόμενες Ενδοδιακινήσεις": the transfers sent to a storage in a year, in three tabs
// (open, closed, all); the open tab edits the receptions, stored row by row.
class TReport_VouchersTransfers_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TReport_VouchersTransfers_Form(QWidget *parent = nullptr);
    TReport_VouchersTransfers_Form(Database &db, Session &session, QWidget *parent = nullptr);

    GridTableModel &rows() { return m_rows; }
    DataGrid *grid() const { return m_grid; }
    QTabBar *tabs() const { return m_tabs; }
    void setStorage(const QVariant &id);

    // Messages and the Yes/No question (the system box unless a test replaces them).
    std::function<void(const QString &)> tell;
    std::function<bool(const QString &)> askYes;

public Q_SLOTS:
    void refresh_btnClick();
    // Stores the focused row of the open tab.
    void store_btnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Database &m_db;
    Session &m_session;
    stock::TransferReceptions m_receptions;
    GridTableModel m_rows;
    DataGrid *m_grid = nullptr;
    QTabBar *m_tabs = nullptr;
    QComboBox *m_storage = nullptr, *m_year = nullptr;
    QPushButton *m_store = nullptr;
    bool m_shown = false;
};

} // namespace kovira
