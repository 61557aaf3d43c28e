/*
 * Declares a window that is built first and pointed at a product afterwards, through setters that
 * Qt can also invoke by name.
 */
#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "stock/model/ProductValuations.h"

class QLabel;
class QPushButton;

namespace kovira {

class Database;
class DataGrid;
class Session;

// The stored valuation of one product per storage and month, read-only.
class TProductsValuations_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TProductsValuations_form(QWidget *parent = nullptr);
    TProductsValuations_form(Database &db, const Session &session, QWidget *parent = nullptr);

    Q_INVOKABLE void Set_Product_id(int Product_id);
    Q_INVOKABLE void Set_Product_Title(const QString &Title);
    const stock::ProductValuationsModel &rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The database and the session are held by reference, so both must outlive the window.
    Database &m_db;
    const Session &m_session;
    // The grid displays this model directly, so loading it is what changes the view.
    stock::ProductValuationsModel m_rows;
    DataGrid *m_grid = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace kovira
