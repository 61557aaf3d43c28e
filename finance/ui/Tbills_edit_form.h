#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/ChequeCard.h"
#include "finance/model/MasterCard.h"

#include <QVariantMap>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class Session;

// The cheque card " Διαχείριση Αξιογράφων": one cheque at a time searched, entered,
// changed, deleted, and handed over to a customer or supplier movement.
class Tbills_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tbills_edit_form(QWidget *parent = nullptr);
    Tbills_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The opening protocol of the register and the reports: the card on one cheque.
    Q_INVOKABLE bool openBill(int Bill_ID);

    // What the card asks other windows; the real dialogs unless a caller replaces them.
    struct Services {
        std::function<void(const QString &)> tell;
        std::function<bool(const QString &)> ask;
        std::function<int(int kind, const QString &text)> pickParty; // CustomersDialog / SuppliersDialog
        std::function<int(const QString &text)> pickBill;            // BillsDialog
    };
    Services services;

    finance::CardState state() const { return m_state; }
    qint64 billId() const { return m_row.value(QStringLiteral("bill_id")).toLongLong(); }
    finance::CardCommands commands() const { return m_commands; }

public Q_SLOTS:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    // A reminder of the stored cheque: its expiry as the one-time date, its facts as notes.
    void reminderClick();
    void CustomerUpdate_btnClick();
    void searchEntered();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Side {
        QComboBox *kind = nullptr;
        QLineEdit *code = nullptr, *name = nullptr;
        qint64 remembered = 0;
    };
    void build();
    void loadLists();
    void loadRights();
    void SetEnabledProperty(bool n, bool d, bool r, bool s);
    void setState(finance::CardState state);
    void showRow();
    QVariantMap rowFromEditors() const;
    void kindChanged(Side &side);
    void pickSide(Side &side, bool byName, bool byEnter);
    void recomputeTotal(bool valueChanged);
    void proposeCode();
    void edited();
    finance::PartySide partySide(const Side &side) const;
    void tell(const QString &text) const;
    bool ask(const QString &text) const;

    Database &m_db;
    Session &m_session;
    FormRights m_rights;
    finance::CardState m_state = finance::CardState::Empty;
    finance::CardCommands m_commands;
    QVariantMap m_row;
    QString m_proposed;
    bool m_filling = false;
    bool m_onlyGenerated = false;

    QTabWidget *m_pages = nullptr;
    QLabel *m_codeLbl = nullptr, *m_titleLbl = nullptr;
    QLabel *m_codeLabel = nullptr, *m_typeLabel = nullptr, *m_stateLabel = nullptr;
    QLineEdit *m_search = nullptr, *m_code = nullptr, *m_number = nullptr;
    QComboBox *m_type = nullptr, *m_billState = nullptr, *m_shopGroup = nullptr, *m_whereIs = nullptr, *m_bank = nullptr,
              *m_account = nullptr;
    QDateEdit *m_issue = nullptr, *m_expiry = nullptr, *m_payment = nullptr;
    QLineEdit *m_value = nullptr, *m_interest = nullptr, *m_sum = nullptr;
    QPlainTextEdit *m_info = nullptr;
    Side m_issuer, m_taker;
    QPushButton *m_addNew = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_store = nullptr, *m_close = nullptr;
    QPushButton *m_customerUpdate = nullptr, *m_reminder = nullptr;
    QAction *m_addNewBar = nullptr, *m_deleteBar = nullptr, *m_refreshBar = nullptr, *m_storeBar = nullptr, *m_copy = nullptr;
};

} // namespace kovira
