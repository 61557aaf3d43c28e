#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "parties/model/DirectMovement.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kovira {

class Database;
class Session;

// One customer or supplier movement outside documents, " Νέα Κίνηση Πελάτη" and its
// siblings. The openers set its public fields and editors by name after it is created
// (lists are loaded by then); TempCustomer_id loads the stored movement's party.
class TDirectCustomerTransaction_Form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
    Q_PROPERTY(int var_transaction_id MEMBER m_kindId)
    Q_PROPERTY(int sxetiko MEMBER m_sxetiko)
    Q_PROPERTY(bool Editing_CustomerTransaction MEMBER m_editing)
    Q_PROPERTY(int Tran2Delete_ID MEMBER m_tran2Delete)
    Q_PROPERTY(int TempCustomer_id READ tempCustomer WRITE setTempCustomer)
    Q_PROPERTY(int TempCustomerType MEMBER m_tempType)
    Q_PROPERTY(int TempCustomerTransaction_id MEMBER m_tempTransaction)
    Q_PROPERTY(QObject *MySenderForm MEMBER m_sender)
public:
    explicit TDirectCustomerTransaction_Form(QWidget *parent = nullptr);
    TDirectCustomerTransaction_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TDirectCustomerTransaction_Form() override;

    int customerType() const { return m_type; }
    void setCustomerType(int type);
    int tempCustomer() const { return m_tempCustomer; }
    void setTempCustomer(int id);
    qint64 partyId() const { return m_party.value(QStringLiteral("customer_id")).toLongLong(); }

    // What the form asks other windows; the real dialogs unless a caller replaces them.
    struct Services {
        std::function<int(int type, const QString &text)> party;   // CustomersDialog / SuppliersDialog
        std::function<int(int type, const QString &text)> kind;    // TransactionCustomersCodesDialog / …Suppliers…
        std::function<int(int type, qint64 partyId)> unpaidDocument; // VouchersNotPaidDialog
        std::function<bool(const QString &question)> ask;          // Yes / No
        std::function<void(const QString &text)> tell;
        std::function<void(int id)> print;                         // the transaction print dialog
        // The link dialog: party, type, movement, value; read-only without a value.
        std::function<void(qint64 party, int type, qint64 movement, bool readOnly)> links;
        DateLockDialogs dateLock;
    };
    Services services;
    // The transaction print dialog of the program (the shared openers install it).
    static std::function<void(int id)> &transactionPrinter();

    Q_INVOKABLE void TransactionNumber();
    Q_INVOKABLE void SetCustomersValues();
    // Loads a party by id and shows it (the openers that name a party).
    Q_INVOKABLE bool loadCustomer(int id);
    // The kind lookup with a search text; a chosen kind proposes its number.
    Q_INVOKABLE bool TransactionLookup(const QString &search);
    parties::MovementInput input() const;

public slots:
    void storeClick();
    void close_btnClick();
    void Vouchers2Pay_btnClick();
    void sxetiko_voucherClick();
    void partyLookup(bool byName, bool byEnter);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void loadLists();
    void loadCards();
    void recomputeSum();
    void openFresh();

    Database &m_db;
    Session &m_session;
    parties::DirectMovement m_model;
    int m_type = 1;
    int m_kindId = 0;
    int m_sxetiko = 0;
    bool m_editing = false;
    int m_tran2Delete = 0;
    int m_tempCustomer = 0;
    int m_tempType = 0;
    int m_tempTransaction = 0;
    QObject *m_sender = nullptr;
    QVariantMap m_party;
    QString m_proposed;

    QLabel *m_header = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_kind = nullptr, *m_kindLabel = nullptr, *m_number = nullptr, *m_related = nullptr;
    QLineEdit *m_info = nullptr, *m_time = nullptr, *m_cardNumber = nullptr, *m_net = nullptr, *m_vat = nullptr, *m_sum = nullptr;
    QLineEdit *m_balance = nullptr, *m_expired = nullptr, *m_pending = nullptr, *m_turnover = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_storage = nullptr, *m_salesman = nullptr, *m_bankAccount = nullptr, *m_bank = nullptr, *m_card = nullptr;
    QCheckBox *m_offline = nullptr, *m_archive = nullptr;
    QPushButton *m_links = nullptr, *m_store = nullptr, *m_close = nullptr;
};

} // namespace kovira
