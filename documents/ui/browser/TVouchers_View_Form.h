#pragma once

// The document browser (" Παραστατικά"): the filters on two pages, the search through
// Vouchers_View, the results with state colours and sums, the five layout slots and the
// menu of actions on the selected documents. Openers follow its protocol: create it, set
// CustomerType and the two labels, fill or check VoucherCodes_list, preset code1/name_edit
// or the product, empty the dates, then click refresh_btn.
#include "core/ui/frame/ModuleForm.h"
#include "documents/model/browser/VoucherBrowser.h"

#include <QList>
#include <QPair>

#include <memory>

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
}

namespace kovira::docs::browser {
class BrowserPrints;
class VoucherRowsModel;
}

namespace kovira::report {
class ReportDocument;
}

namespace kovira {

class TVouchers_View_Form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
public:
    explicit TVouchers_View_Form(QWidget *parent = nullptr);
    ~TVouchers_View_Form() override;

    int customerType() const { return m_side; }
    void setCustomerType(int side);

    // The opener's presets are in: the document types of the side are read again.
    Q_INVOKABLE void applyPresets();
    // Rebuilds VoucherCodes_String from the checked items.
    Q_INVOKABLE void VoucherCodes_listClickCheck();
    // A party or a product as openers preset them.
    Q_INVOKABLE void presetParty(const QString &code, const QString &name);
    Q_INVOKABLE void presetProduct(qint64 productId, const QString &text);

    qint64 var_product_id = 0;
    QString VoucherCodes_String;

    DataGrid *grid() const { return m_grid; }
    docs::browser::BrowserActions &actions() { return *m_actions; }
    docs::browser::BrowserPrints &prints() { return *m_prints; }
    // The print menu of the results (Print_btn).
    QMenu *printMenu() const { return m_printMenu; }
    // The search's reports: 0 the list, 1 the check with prices, 2 without; null with the
    // reason (or the no-rows message) when there is nothing to print.
    std::unique_ptr<report::ReportDocument> searchReport(int which, QString *error);
    // The action menu of the focused row, its entries shown and enabled by the rules.
    QMenu *actionMenu();
    docs::browser::Row focusedRow() const;
    QList<docs::browser::Row> selectedRows() const;
    // The filters as the query takes them.
    docs::browser::Filters filters() const;
    void clearFilters();
    void chooseLayout(int slot);
    int layoutSlot() const { return m_slot; }
    static QString layoutSection(int slot);

private:
    void build();
    void loadLookups();
    void search();
    void closeWithLayout();
    void runAction(const std::function<bool()> &action);
    void setGridCommandsEnabled(bool on);
    void partyPick(bool all);
    // "Κατάσταση Παραστατικών" and "Ιστορικό καταστάσεων" of the selection.
    bool changeStates();
    bool stateHistory();
    void buildPrintMenu();
    void printSearch(int which);
    bool reprintFiscal(const docs::browser::Row &row);
    bool scanDocument(const docs::browser::Row &row, bool upload);
    bool exportEdi(const docs::browser::Row &row);
    bool emailHistory(const docs::browser::Row &row);
    // The order list of the chosen documents by supplier or by manufacturer.
    bool orderList(bool bySupplier);
    void productPick(bool all);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    int m_side = 1;
    int m_slot = 0;
    std::unique_ptr<docs::browser::BrowserActions> m_actions;
    std::unique_ptr<docs::browser::BrowserPrints> m_prints;
    QMenu *m_printMenu = nullptr;
    QList<QPair<qint64, QString>> m_types; // the side's types, id and description
    QTabWidget *m_pages = nullptr;
    QWidget *m_filtersPage = nullptr, *m_resultsPage = nullptr;
    QLabel *m_title = nullptr, *m_codeLabel = nullptr, *m_status = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_number = nullptr, *m_connected = nullptr, *m_barcode = nullptr,
              *m_product = nullptr, *m_membership = nullptr, *m_po = nullptr, *m_grn = nullptr, *m_shipment = nullptr;
    QComboBox *m_voucherCode = nullptr, *m_whyMove = nullptr, *m_payment = nullptr, *m_user = nullptr, *m_statusBox = nullptr,
              *m_state = nullptr, *m_salesman = nullptr, *m_storage = nullptr, *m_insurance = nullptr, *m_policy = nullptr,
              *m_group = nullptr, *m_order = nullptr, *m_slotBox = nullptr;
    QCheckBox *m_stateless = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr, *m_delivery1 = nullptr, *m_delivery2 = nullptr;
    QListWidget *m_types_list = nullptr;
    DataGrid *m_grid = nullptr;
    docs::browser::VoucherRowsModel *m_model = nullptr;
    QPushButton *m_excel = nullptr, *m_printGrid = nullptr, *m_customise = nullptr, *m_print = nullptr;
};

} // namespace kovira
