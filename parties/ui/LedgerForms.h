#pragma once

// The two ledger windows of a side (customers 1, suppliers 2): the movements browser
// `TCustomersTransactions_edit_form` and the party statement `TReport_CustomerVouchers_Form`.
// Their openers (the shared openers) set the side, the captions and the party, then click
// refresh_btn. Movements and documents open through the services the openers install, as
// this library sits below the documents.
#include "core/ui/frame/ModuleForm.h"
#include "parties/model/LedgerBrowsers.h"

#include <QList>
#include <QPair>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class GridTableModel;

namespace report {
class ReportDocument;
}

// What the ledger windows open in the areas above them.
struct LedgerServices {
    // A movement in the movement form: view, or edit with the window as the sender.
    std::function<void(qint64 movementId, int customerType, QObject *sender, bool edit)> movement;
    // A document through the launchers.
    std::function<void(qint64 voucherId, int customerType, QObject *sender, bool edit)> document;
    std::function<void(qint64 movementId)> printMovement;
    // Shows a report (the print preview by default).
    std::function<void(report::ReportDocument &doc, QWidget *parent)> preview;
    static LedgerServices &global();
};

class TCustomersTransactions_edit_form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
    Q_PROPERTY(QString RightsFormName MEMBER RightsFormName)
    Q_PROPERTY(qint64 var_Customer_ID MEMBER var_Customer_ID)
    Q_PROPERTY(qint64 var_transaction_id MEMBER var_transaction_id)
public:
    explicit TCustomersTransactions_edit_form(QWidget *parent = nullptr);
    TCustomersTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TCustomersTransactions_edit_form() override;

    int customerType() const { return m_side; }
    void setCustomerType(int side);
    // The rights of the form key: Store and Delete.
    Q_INVOKABLE void loadFormRights(const QString &formName);

    QString RightsFormName;
    qint64 var_Customer_ID = 0;
    qint64 var_transaction_id = 0;
    QString Transaction_SearchString;

    parties::MovementFilters filters() const;
    void clearFilters();
    void search();
    DataGrid *grid() const { return m_grid; }
    const FormRights &rights() const { return m_rights; }
    parties::MovementRow focusedRow() const;
    // The row menu as the right button opens it, entries enabled by the rules.
    QMenu *rowMenu();
    // The printed report of the last search ("Customers_Results" / "Suppliers_Results").
    std::unique_ptr<report::ReportDocument> resultsReport() const;
    // Asks before a delete, tells its outcome; the message box by default.
    parties::DeleteDialogs deleteDialogs;
    // The party lookups (the pick dialogs by default): the chosen party or kind id, 0 none.
    std::function<int(int side, const QString &text)> pickParty, pickKind;

private:
    void init();
    void build();
    void loadLists();
    void partyLookup(const QString &text, bool fromName, bool button);
    void kindLookup(const QString &text);
    void deleteFocused();
    void openPartyCard();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    int m_side = 1;
    FormRights m_rights;
    QTabWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_kind = nullptr;
    QLineEdit *m_net1 = nullptr, *m_net2 = nullptr, *m_total1 = nullptr, *m_total2 = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr, *m_real1 = nullptr, *m_real2 = nullptr;
    QComboBox *m_origin = nullptr, *m_storage = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QPushButton *m_customise = nullptr;
    ResultSet m_result;
};

class TReport_CustomerVouchers_Form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
    Q_PROPERTY(qint64 var_Customer_ID MEMBER var_Customer_ID)
public:
    explicit TReport_CustomerVouchers_Form(QWidget *parent = nullptr);
    TReport_CustomerVouchers_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TReport_CustomerVouchers_Form() override;

    int customerType() const { return m_side; }
    void setCustomerType(int side);

    qint64 var_Customer_ID = 0;
    QString VoucherCodes_String;

    // Rebuilds VoucherCodes_String from the ticked items' ids.
    Q_INVOKABLE void VoucherCodes_listClickCheck();
    void showStatement();
    void clearFilters();
    DataGrid *grid() const { return m_grid; }
    DataGrid *linesGrid() const { return m_lines; }
    const ResultSet &rows() const { return m_rows; }
    const ResultSet &analysisRows() const { return m_analysis; }
    const parties::StatementRules &rules() const { return m_rules; }
    void setRules(const parties::StatementRules &rules) { m_rules = rules; }
    QMenu *rowMenu();
    // The two prints: "vouchers_Results" and, with the analysis, "report_CustomerVouchersDetails".
    std::unique_ptr<report::ReportDocument> listReport() const;
    std::unique_ptr<report::ReportDocument> detailsReport() const;
    std::function<int(int side, const QString &text)> pickParty;

private:
    void init();
    void build();
    bool loadParty(qint64 id);
    void partyLookup(const QString &text);
    void setResultsEnabled(bool on);
    QVariantMap focusedRecord() const;
    void rowAction(bool edit);
    std::unique_ptr<report::ReportDocument> report(const QString &name, const ResultSet &rows) const;

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    int m_side = 1;
    parties::StatementRules m_rules;
    QVariantMap m_party; // the loaded party's row, lower-case names
    ResultSet m_rows, m_analysis;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr;
    QLabel *m_headerCode = nullptr, *m_headerName = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QComboBox *m_storage = nullptr;
    QListWidget *m_types = nullptr;
    QCheckBox *m_analysisBox = nullptr;
    DataGrid *m_grid = nullptr, *m_lines = nullptr;
    GridTableModel *m_model = nullptr, *m_linesModel = nullptr;
    QPushButton *m_excel = nullptr, *m_print = nullptr, *m_printGrid = nullptr, *m_customise = nullptr;
    QAction *m_printList = nullptr, *m_printDetails = nullptr;
    QLabel *m_tziros = nullptr, *m_profit = nullptr, *m_count = nullptr, *m_sum = nullptr, *m_balance = nullptr;
};

} // namespace kovira
