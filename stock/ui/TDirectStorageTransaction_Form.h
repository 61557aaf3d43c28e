#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "stock/model/DirectStockMovement.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovira {

class Database;
class Session;

// One stock movement outside documents: a new one, a stored one for viewing, or an edit
// that replaces the stored one. The openers fill it by the names of its parts and its
// fields (var_product_id, var_transaction_id, var_customer_id, Editing_StorageTransaction,
// Tran2Delete_ID, MySenderForm).
class TDirectStorageTransaction_Form : public ModuleForm {
    Q_OBJECT
public:
    // The pick lists the window asks: each returns the chosen id, 0 for none.
    struct Pickers {
        std::function<int(const QString &)> product, kind, customer, supplier;
    };

    explicit TDirectStorageTransaction_Form(QWidget *parent = nullptr);
    TDirectStorageTransaction_Form(Database &db, Session &session, QWidget *parent = nullptr);

    void setPickers(Pickers pickers) { m_pickers = std::move(pickers); }
    void setDialogs(stock::StockMovementDialogs dialogs) { m_dialogs = std::move(dialogs); }
    // A product chosen by id (the product card's opener): fields, prices, default price.
    Q_INVOKABLE void setProduct(int productId);

    // The window's input as the store sends it.
    stock::StockMovementInput input() const;

public slots:
    void store_btnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void pickProduct(const QString &text, bool fromCode, bool fromButton);
    void showProduct(const QVariantMap &row);
    void pickKind(const QString &text, bool fromEnter);
    void partyTicked(QCheckBox *box, bool on);
    void pickParty(const QString &text, bool fromEnter);
    void recalc();
    void openValuation();
    void tell(const QString &text);
    void openFresh();

    Database &m_db;
    Session &m_session;
    stock::DirectStockMovement m_model;
    Pickers m_pickers;
    stock::StockMovementDialogs m_dialogs;

    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_kind = nullptr, *m_customer = nullptr;
    QLabel *m_kindLabel = nullptr, *m_customerLabel = nullptr;
    QCheckBox *m_custCheck = nullptr, *m_supplierCheck = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_storage = nullptr;
    QLineEdit *m_number = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QLineEdit *m_quantity = nullptr, *m_price = nullptr, *m_discount = nullptr, *m_net = nullptr;
    QLineEdit *m_lastBuy = nullptr, *m_average = nullptr;
    QPushButton *m_valuation = nullptr, *m_store = nullptr, *m_close = nullptr;
    QPushButton *m_customerButton = nullptr;
    bool m_ticking = false;
};

} // namespace kovira
