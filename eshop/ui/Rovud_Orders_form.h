#pragma once

// " eshop - Παραγγελίες": the web shop's orders, each taken in as a sales document, and the
// document an order became viewed, edited or deleted through the document launchers.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/EshopOrders.h"

class QComboBox;
class QPushButton;

namespace kovira {

class DataGrid;
class GridTableModel;
class Session;

class Rovud_Orders_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Rovud_Orders_form(QWidget *parent = nullptr);
    Rovud_Orders_form(Database &db, Session &session, eshop::ShopAccess access, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QComboBox *range() const { return top_combo; }
    const eshop::EshopOrders &orders() const { return m_orders; }

public slots:
    void refresh();
    void takeIn();
    void viewDocument();
    void editDocument();
    void deleteDocument();
    // The focused order's XML, read from the shop for it alone, in a read-only window.
    void showXml();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qint64 focused(const char *field) const;
    void openDocument(bool edit);
    void showMenu(const QPoint &pos);
    // Runs an action with the hourglass, its database errors told.
    void act(QPushButton *button, const std::function<void()> &action);

    Database &m_db;
    Session &m_session;
    eshop::EshopOrders m_orders;
    bool m_shown = false;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QPushButton *ExecuteInsertOrder_btn = nullptr;
    QPushButton *deleteVoucher = nullptr;
    QPushButton *ViewVoucher = nullptr;
    QPushButton *EditVoucher = nullptr;
    QPushButton *refresh_btn = nullptr;
    QComboBox *top_combo = nullptr;
};

} // namespace kovira
