/*
 * Declares a window that lists insured documents in one grid and their claims in further grids.
 * The claims grid and the detail grids share one struct, ClaimGrid, so that filling and storing
 * can be written once and take the grid as an argument.
 */
#pragma once

// The insurance documents list " Παραστατικά Ασφαλειών": the insured sales documents, their
// claims staged for the outside claims system, and the claims' corrections and deletes.
#include "core/model/grid/GridModel.h"
#include "core/ui/frame/ModuleForm.h"
#include "database/Procedure.h"

#include <QHash>
#include <QVariantMap>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {
class Database;
class DataGrid;
class Session;
namespace docs::browser {
class BrowserActions;
}

class TVouchers_ViewInsurances_Form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(QString VoucherCodes_String MEMBER VoucherCodes_String)
public:
    explicit TVouchers_ViewInsurances_Form(QWidget *parent = nullptr);
    // Declared here and defined elsewhere because BrowserActions is just forward-declared, and the
    // unique_ptr needs the full type to delete it.
    ~TVouchers_ViewInsurances_Form() override;

    // The Qt property writes straight into this field, with no setter or change signal, so
    // assigning it starts nothing by itself.
    QString VoucherCodes_String;

public Q_SLOTS:
    void applyPresets();
    void search();
    void stageSelected();
    void refreshClaims();
    void refreshDetails();
    void storeClaimEdits();
    void storeDetailEdits();
    void deleteFocusedClaim();

private:
    struct ClaimGrid {
        int list = 0;
        GridTableModel *model = nullptr;
        DataGrid *grid = nullptr;
        ResultSet rows;
        // The key is a row index, not a claim id, so an entry is meaningful only as long as the
        // rows keep their order.
        QHash<int, QVariantMap> pending; // row → column → value
    };
    void build();
    void VoucherCodes_listClickCheck();
    void clearFilters();
    QVariantMap focusedRecord() const;
    QMenu *resultsMenu();
    void openDocument(qint64 voucherId, bool edit);
    void fillClaimGrid(ClaimGrid &g, const ResultSet &rows);
    bool storeEdits(ClaimGrid &g, qint64 claim);
    qint64 focusedClaim() const;
    void setExportEnabled(bool on);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<docs::browser::BrowserActions> m_actions;
    QList<QPair<qint64, QString>> m_types;
    ResultSet m_rows;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_typesList = nullptr;
    QComboBox *m_insurance = nullptr, *m_voucherCode = nullptr, *m_state = nullptr, *m_shop = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QLineEdit *m_batch = nullptr;
    QPushButton *m_excel = nullptr;
    QLabel *m_count = nullptr, *m_claimsCount = nullptr;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    ClaimGrid m_claims;
    // Held by value: appending may move the elements, so don't keep a ClaimGrid reference or
    // pointer across a change of the list.
    QList<ClaimGrid> m_details;
    qint64 m_detailsClaim = 0;
};

} // namespace kovira
