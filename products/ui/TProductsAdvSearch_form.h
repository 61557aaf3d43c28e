#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/MassSpecification.h"
#include "products/model/ProductIndex.h"
#include "products/model/ProductIndexPrints.h"
#include "products/ui/EshopAssignDialog.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kovira {

class BackgroundDataset;
class DataGrid;
class Database;
class GridDataModel;
class Session;

// Who searches: the session values the index reads.
struct IndexSession {
    qint64 companyId = 0;
    qint64 userId = 0;
    QString userName;
    int programId = 1;
    bool offline = false;
    QString visibleShops; // comma list of shop ids
    bool cannotChangeDate = false;
    int gridMode = 0; // the user's UseServerModeGridInSearches, read when the index opens
    QStringList priceCaptions; // the company's names of the twenty prices (empty: the field name)
};

// The product index " Ευρετήριο Ειδών": the filter panel over the whole catalogue and the
// result grid, either the whole result in memory (data-set grid) or pages read from the
// server (server-mode grid). The search is products::IndexCriteria's; this is its panel.
class TProductsAdvSearch_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TProductsAdvSearch_form(QWidget *parent = nullptr);
    TProductsAdvSearch_form(Database &db, IndexSession session, QWidget *parent = nullptr);
    ~TProductsAdvSearch_form() override;

    // The form's public fields.
    QString Product_SearchString;
    int voucher_id = 0;
    int ctID = 0;
    int Selected_SiteID = 0;
    bool Security_Delete = false;

    // This index's grid mode (0 data set, 1 server mode), chosen when it opened.
    int searchGridMode() const { return m_session.gridMode; }
    DataGrid *grid() const { return m_grid; }
    GridDataModel *resultModel() const { return m_model.get(); }
    // The criteria as the panel holds them; empty message when every field reads.
    QString readCriteria(products::IndexCriteria &criteria) const;
    // The control of a filter (or any child) by its object name.
    QWidget *control(const QString &name) const;

    // The message box (the system's by default): caption, text, detail, yes, no, continue, icon.
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The document picker: party type (1 sales, 2 purchases) and the two days; 0 for none.
    std::function<int(int partyType, const QString &date1, const QString &date2)> pickDocument;
    // Opens the product card of a row.
    std::function<void(qint64 productId)> openProduct;

    // The right button's menu on the results: the actions on the selected products. Items
    // whose window is not part of this build are shown disabled.
    QMenu *rowMenu();
    // "(id1,id2,…)" of the selected products; empty, with the message shown, for none.
    QString selectedIdList();
    // The flag actions: 0/1 active on/off, 2/3 e-shop on/off, 4/5 b2b on/off, after the
    // question. The number of products changed, -1 when nothing ran.
    int setFlag(int action);
    // "Διαγραφή": every selected product through DeleteProduct, each failure shown with the
    // database's own reason, then the search again. The number deleted or deactivated.
    int deleteSelected();
    // "Αντιγραφή κωδικών σε Πρόχειρο": "(code1,code2,…)" of the selected rows.
    bool copyCodes();
    // The XML id list of the selected products; empty, with the message shown, for none.
    QString selectedIdXml();
    // The web-shop attribute dialogs over the selection; the dialog's result, 0 when none opened.
    int assignEshop(EshopAssignDialog::Kind kind);
    // "Μαζικά Χαρακτηριστικά Ecom" over the selection.
    products::MassSpecResult massSpecification();

    // The outputs: the grid to a spreadsheet, the grid printed, the label sheet. Labels of
    // the server-mode grid come from the search's print dataset (waited for while it fills).
    void exportGrid();
    void printGrid();
    bool printLabels();
    // The print dataset of the last server-mode search (null in the data-set grid).
    std::shared_ptr<BackgroundDataset> printDataset() const { return m_print; }

    // Where a label sheet goes (the preview by default).
    std::function<void(products::LabelPrint &)> showPrint;
    // The web shop's database (the data module's by default); null when it cannot be reached.
    std::function<Database *()> connectEshop;
    // Shows an assignment dialog modally (ShowMyModal by default).
    std::function<int(EshopAssignDialog &)> runDialog;
    // The value of a specification in one language (the value picker by default).
    std::function<int(const products::EshopLanguage &, qint64 spec, QString *value)> pickSpecValue;

public slots:
    void refresh_btnClick();
    void close_btnClick();
    void newClick();
    void Edit_btnClick();
    void SetEnabledProperty(bool enabled);
    void BuysSelectClick();
    void SalesSelectClick();
    void AfterThreadCompleted_btnClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The result count under the grid, after a search and after each filter inside the grid.
    void showCount();
    void build();
    QWidget *buildPage(const QString &page);
    QWidget *buildMagento();
    QWidget *buildDocuments();
    void fillLists();
    void fill(QComboBox *combo, const lists::Items &items, bool keep = false);
    void applyEdition();
    void applyColumnStates();
    void loadRights();
    void pickDocumentOf(int partyType);
    void showModel(std::unique_ptr<GridDataModel> model);
    void cellEdited(int row, const QString &field, const QVariant &value);
    void cellRefused(const QString &field, const QVariant &typed);
    void layouts(int mode);
    void pairDates(QDateEdit *first, QDateEdit *second);
    int ask(const QString &text, bool yesNo);
    std::shared_ptr<BackgroundDataset> readyPrintDataset();
    QMenu *buildPrintsMenu(QWidget *owner);

    Database &m_db;
    IndexSession m_session;
    QTabWidget *m_pages = nullptr;
    QTabWidget *m_filterTabs = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_customize = nullptr;
    QList<QPushButton *> m_resultButtons;
    QCheckBox *m_perStorage = nullptr;
    QGroupBox *m_mage1 = nullptr;
    QGroupBox *m_mage2 = nullptr;
    QHash<QString, QWidget *> m_controls;
    std::unique_ptr<GridDataModel> m_model;
    QList<products::IndexStorage> m_storages;
    bool m_modelPerStorage = false;
    std::shared_ptr<BackgroundDataset> m_print;
    QList<QAction *> m_printActions;
};

} // namespace kovira
