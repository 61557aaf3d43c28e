#pragma once

#include "documents/model/settlement/Settlement.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace kovira {

class Database;
class Session;

// " Εξοφλητικές Κινήσεις Παραστατικού": how one stored document is paid. Payment lines
// (instalments a month apart) and gift certificates are stored as they are typed and
// posted by "Εισαγωγή [F8]"; a fully paid document opens in history mode. A line of the
// card gateway's payment way is charged first on the tab "Πληρωμή μέσω API".
class TVoucherCreateTransactions_form : public QDialog {
    Q_OBJECT
public:
    explicit TVoucherCreateTransactions_form(QWidget *parent = nullptr);
    TVoucherCreateTransactions_form(Database &db, const Session &session, QWidget *parent = nullptr);
    ~TVoucherCreateTransactions_form() override;

    // Static id before id: the id loads the lines and the history by the static id.
    void Set_Voucher_StaticID(int staticId);
    void Set_Voucher_id(int voucherId);
    int Get_Voucher_id() const;
    int Get_Voucher_StaticID() const;
    // 1 after a settlement call, 2 when closed with "Κλείσιμο [Esc]".
    int ShowMyModal();

    settlement::SettlementModel *model() const { return m_model.get(); }
    // The card lookup of a bank (MainLookups::BankCreditCardsDialog unless a test replaces it).
    std::function<int(int bank)> cardLookup;
    // The gateway the pay button charges through (the relay page unless a test replaces it).
    std::function<std::unique_ptr<settlement::CardGateway>()> gateway;
    // The relay page's address shown with the request.
    QString relayUrl() const;

public slots:
    void newClick();
    void deleteClick();
    void storeClick();
    void payClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void load();
    void refreshLines();
    void refreshGifts();
    void refreshHistory();
    void refreshFooter();
    void cellEdited(int row, int column);
    void pickCard(int row);
    void addGiftCode();
    settlement::SettlementPrompts prompts();
    void tell(const QString &text);

    Database *m_db = nullptr;
    const Session *m_session = nullptr;
    std::unique_ptr<settlement::SettlementModel> m_model;
    bool m_filling = false;
    int m_result = 2;

    QLabel *m_document = nullptr, *m_customer = nullptr, *m_oldBalance = nullptr, *m_newBalance = nullptr, *m_totalBalance = nullptr,
           *m_bonus = nullptr;
    QLabel *m_final = nullptr, *m_paid = nullptr, *m_open = nullptr, *m_approval = nullptr, *m_deductable = nullptr, *m_payable = nullptr,
           *m_remaining = nullptr, *m_sumFooter = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_paymentsTab = nullptr, *m_giftsTab = nullptr, *m_historyTab = nullptr, *m_apiTab = nullptr;
    QTableWidget *m_lines = nullptr, *m_history = nullptr;
    QListWidget *m_gifts = nullptr;
    QLineEdit *m_giftCode = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr, *m_close = nullptr;
    // The gateway tab.
    QLineEdit *m_supplier = nullptr, *m_password = nullptr, *m_tranmode = nullptr, *m_ccno = nullptr, *m_cvv = nullptr, *m_holder = nullptr,
              *m_url = nullptr, *m_finalUrl = nullptr;
    QComboBox *m_month = nullptr, *m_year = nullptr, *m_currency = nullptr, *m_credType = nullptr;
    QDoubleSpinBox *m_sum = nullptr, *m_fpay = nullptr, *m_spay = nullptr;
    QSpinBox *m_npay = nullptr;
    QGroupBox *m_instalments = nullptr;
    QPushButton *m_pay = nullptr, *m_test = nullptr;
};

} // namespace kovira
