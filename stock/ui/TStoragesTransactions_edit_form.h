#pragma once

// The stock movements manager " Διαχείριση Κινήσεων Ειδών": its criteria on the condition
// builder (stock::movementsCondition), the found movements in the server-mode grid, and the
// row actions (product card, new, view, edit, delete). Movements open through the services
// the shared openers install, as this library sits below the documents.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "stock/model/StockMovements.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class Database;
class ServerModeModel;
class Session;

// What the manager opens in the areas above it.
struct StockMovementServices {
    // A movement in the movement form: view, or edit with the window as the sender.
    std::function<void(qint64 movementId, QObject *sender, bool edit)> movement;
    static StockMovementServices &global();
};

class TStoragesTransactions_edit_form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(qint64 var_product_id MEMBER var_product_id)
    Q_PROPERTY(qint64 var_transaction_id MEMBER var_transaction_id)
    Q_PROPERTY(qint64 var_customer_id MEMBER var_customer_id)
public:
    explicit TStoragesTransactions_edit_form(QWidget *parent = nullptr);
    TStoragesTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TStoragesTransactions_edit_form() override;

    qint64 var_product_id = 0;
    qint64 var_transaction_id = 0;
    qint64 var_customer_id = 0;
    QString Transaction_SearchString;
    bool Security_Delete = false;
    bool Security_Store = false;

    // The product card's opener: criteria reset, the product chosen, the search run.
    Q_INVOKABLE void Set_Product(int productId, const QString &code, const QString &title);
    // The criteria as the panel holds them; empty message when every field reads.
    QString readSearch(stock::MovementSearch &search) const;
    DataGrid *grid() const { return m_grid; }
    ServerModeModel *resultModel() const { return m_model.get(); }
    QWidget *control(const QString &name) const;
    // The rows of the grid's selection, in selection order.
    QList<stock::SelectedMovement> selectedMovements() const;
    // The row menu for the focused row, entries enabled by the rules (after the stale-row
    // check); null when there is no row or it was stale.
    QMenu *rowMenu();
    // "Εκτύπωση ανά Προϊόν" over every found movement; null (and *error) before a search.
    std::unique_ptr<report::ReportDocument> movementsDocument(QString *error = nullptr);
    // The actions of the focused row as the menu enables them.
    stock::MovementActions focusedActions() const;

    // Messages and questions (the message box by default).
    std::function<void(const QString &)> tell;
    stock::DeleteDialogs deleteDialogs;
    // The pickers (the pick dialogs by default): the chosen id, 0 none.
    std::function<int(const QString &text)> pickProduct, pickTransaction;
    std::function<int(int partyType, const QString &text)> pickParty;

public Q_SLOTS:
    void refresh_btnClick();
    void newClick();
    void deleteSelected();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void init();
    void build();
    void loadLists();
    void loadRights();
    void applyEdition();
    void showResults();
    void setResultsEnabled(bool on);
    void productLookup(QLineEdit *box);
    void transactionLookup();
    void partyLookup();
    void partyKind(int kind);
    bool staleRowCheck();
    void openProductCard();
    void newMovement();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    QTabWidget *m_pages = nullptr;
    QHash<QString, QWidget *> m_controls;
    QGroupBox *m_optical = nullptr;
    QList<QRadioButton *> m_partyKinds;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_customise = nullptr;
    QList<QPushButton *> m_resultButtons;
    std::unique_ptr<ServerModeModel> m_model;
    QString m_storageList;
};

} // namespace kovira
