/*
 * Declares a form that joins an editable rules table with a yearly cost recalculation, and hands
 * its table, grid and year box to callers.
 */
#pragma once

#include "core/ui/frame/ModuleForm.h"

class QComboBox;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;
namespace reference::tables {
class CodeTable;
}

// "Κανόνες Πιστωτικών Έκπτωσης": the credit discount rules, and the recalculation of the
// acquisition costs for an open year.
class TSetProductsCostsDiscounts_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSetProductsCostsDiscounts_form(QWidget *parent = nullptr);
    TSetProductsCostsDiscounts_form(Database &db, Session &session, QWidget *parent = nullptr);

    // Valid for the life of the form, which creates the table in its constructor and owns it as
    // QObject parent.
    reference::tables::CodeTable &rules() { return *m_rules; }
    DataGrid *grid() const { return m_grid; }
    QComboBox *years() const { return m_year; }

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void ToDo1btnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void load();

    // Kept as a reference, as is the session, so both must outlive the form.
    Database &m_db;
    Session &m_session;
    reference::tables::CodeTable *m_rules = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_basis = nullptr, *m_year = nullptr;
    QPushButton *m_run = nullptr;
    // Set by the first show event, so that later ones do not load again.
    bool m_loaded = false;
};

} // namespace kovira
