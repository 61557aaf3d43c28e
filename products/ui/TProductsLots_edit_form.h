#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductLots.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

// " Παρτίδες Προϊόντων": the batches of one product, edited in place, and the focused
// batch's quantities per storage.
class TProductsLots_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TProductsLots_edit_form(QWidget *parent = nullptr);
    TProductsLots_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TProductsLots_edit_form() override;

    products::ProductLotsEditor &editor() { return *m_editor; }
    DataGrid *lotsGrid() const { return m_lotsGrid; }
    DataGrid *quantitiesGrid() const { return m_quantitiesGrid; }
    // The product pick of the box "Επιλογή Είδους :" (the main window's batch-product
    // list unless replaced): the chosen id, 0 for none.
    std::function<qint64(const QString &text)> productLotIsActiveDialog;

public slots:
    // The opening protocol: the product whose batches are shown.
    void Set_Product_id(int productId);
    void codeEnter();
    void newClick();
    void deleteClick();
    void storeClick();
    void refreshClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void showLots();
    void showQuantities();

    Database &m_db;
    Session &m_session;
    std::unique_ptr<products::ProductLotsEditor> m_editor;
    QLineEdit *m_code = nullptr, *m_productCode = nullptr, *m_productTitle = nullptr, *m_category = nullptr;
    QTabWidget *m_tabs = nullptr;
    GridTableModel *m_lots = nullptr, *m_quantities = nullptr;
    DataGrid *m_lotsGrid = nullptr, *m_quantitiesGrid = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr;
    bool m_filling = false;
};

} // namespace kovira
