#pragma once

// "Παρακολούθηση παραγγελιών": the shop counter's board of open customer orders in three
// stages (new, in progress with the supplier, ready for delivery), each an order grid over
// the lines of its orders, with the stage menus and a countdown that refreshes the board.
#include "core/ui/frame/ModuleForm.h"
#include "core/ui/widgets/CountDown.h"
#include "documents/model/orders/OrderBoard.h"

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QFrame;

namespace kovira {

class Database;
class Session;
class DataGrid;
class GridTableModel;

class TOrders4Main_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TOrders4Main_form(QWidget *parent = nullptr);
    TOrders4Main_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TOrders4Main_form() override;

    // Read at show from the user's parameters.
    QString EditSalesVouchers, AlwaysEditSalesVouchersCodes;
    docs::board::AgeBands bands;
    // Created at show when the refresh period is usable.
    TCountDown *cTimerD = nullptr;

    // The questions and messages of the board (dialogs unless a test answers them).
    std::function<bool(const QString &)> ask;
    std::function<void(const QString &)> tell;
    std::function<void(const QString &)> fail; // database errors
    // The countdown's clock (the wall clock unless set before show).
    TCountDown::Clock clock;

    DataGrid *ordersGrid(int stage) const;
    DataGrid *linesGrid(int stage) const;
    GridTableModel *ordersModel(int stage) const;
    GridTableModel *linesModel(int stage) const;
    QLabel *countLabel(int stage) const;
    QWidget *countDownPanel() const { return m_countDownPanel; }
    docs::board::Filters filters() const;
    // The filter strip's choices (what the pickers set).
    void setShop(qint64 shop);
    void setCategory(qint64 category);
    void setCustomerFilter(qint64 customer);
    void setProductFilter(qint64 product);

    // The stage's popup menu for its current order, as a right click opens it; null when the
    // stage has no current order.
    QMenu *stageMenu(int stage);
    // The colour a master row is painted in (none: the grid's own).
    std::optional<QColor> rowColour(int stage, int row) const;

public Q_SLOTS:
    void RefreshAllData();
    void UpgradeOrder(int stage);
    void DowngradeOrder(int stage);
    void OpenCustomer(qint64 customerId);
    void sendSms(int stage);
    void expandAll();
    void collapseAll();
    // The countdown's expiry: refresh, then count the full period again.
    void panelDExit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Stage {
        QFrame *panel = nullptr;
        QLabel *count = nullptr;
        DataGrid *orders = nullptr, *lines = nullptr;
        GridTableModel *orderModel = nullptr, *lineModel = nullptr;
        ResultSet allLines;
        QMenu *menu = nullptr;
        QAction *edit = nullptr;
        bool editOn = true;
    };
    void build();
    void buildStage(int stage, QWidget *parent);
    void buildFilters(QWidget *parent);
    void firstShow();
    void startCountDown();
    void moveOrders(int stage, int type);
    void showLines(int stage);
    QVariant current(int stage, const char *field) const;
    bool orderExists(int stage, QVariant *codeId = nullptr);
    void runAction(const std::function<void()> &action);
    void pickCustomer();
    void pickProduct();
    void openExport(int stage, bool suppliers);
    void emailHistory(int stage);

    Database &m_db;
    Session &m_session;
    std::array<Stage, docs::board::Stages> m_stages;
    QWidget *m_filters = nullptr, *m_countDownPanel = nullptr, *m_panelD = nullptr;
    QComboBox *m_storage = nullptr, *m_category = nullptr;
    QLineEdit *m_customer = nullptr, *m_product = nullptr;
    qint64 m_customerId = 0, m_productId = 0;
    int m_minutes = 0;
    bool m_shown = false, m_expanded = false;
};

} // namespace kovira
