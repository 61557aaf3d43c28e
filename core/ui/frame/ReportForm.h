#pragma once

// The frame of the report windows: a filter tab and a results tab, the bottom row
// "Προβολή", "Καθαρισμός Κριτηρίων", "Κλείσιμο", a toolbar (export, print, grid print,
// column chooser, close) and the standard filters a report asks for: the period, a
// journal, one product, the storage check list with its shop groups. The report's
// procedure runs on a worker with its own connection while the window is disabled.
#include "core/model/grid/GridModel.h"
#include "core/model/report/ReportFrame.h"
#include "core/ui/frame/ModuleForm.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kovira {

class Database;
class DataGrid;
class Session;

class ReportForm : public ModuleForm {
    Q_OBJECT
    // 1 customers, 2 suppliers, in the windows that serve both sides; the opener sets it.
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
public:
    struct Texts {
        QString formClass, objectName, caption, groupTitle, reportTitle;
        // The grid layout's section in the user's layout file; empty: not kept. A report
        // with several views names each view's section through layoutSection().
        QString layoutSection = {};
    };
    ReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent = nullptr);
    ~ReportForm() override;

    DataGrid *grid() const { return m_grid; }
    GridTableModel &results() { return m_results; }
    QTabWidget *pages() const { return m_pages; }
    report::StorageChecks &storageChecks() { return m_storages; }
    bool isRunning() const { return m_running; }

    // The period edits (null date: empty).
    QDate startDate() const;
    QDate endDate() const;
    void setStartDate(const QDate &d);
    void setEndDate(const QDate &d);
    // The chosen journal's id (null: none) and title.
    QVariant journalId() const;
    QString journalTitle() const;
    void setJournal(qint64 id);
    qint64 productId() const { return m_productId; }
    // The single storage lookup's key (null: none) and the product lookups' keys by name
    // ("productCategory", "manufacturer", "manufacturerType", "supplier"; null: none).
    QVariant storageId() const;
    void setStorageId(const QVariant &id);
    QVariant lookupValue(const QString &name) const;
    void setLookupValue(const QString &name, const QVariant &id);
    void setProduct(qint64 id); // fills the code and the title; 0 empties them

    // The side and its standard texts: the heading, the code label and the party box.
    int customerType() const { return m_customerType; }
    void setCustomerType(int type);
    // The party filter: the code as typed or picked, and the names.
    QString partyCode() const;
    QString partyLastName() const;
    QString partyFirstName() const;
    // The side's party `id` into the code and the names; 0 or another company's empties them.
    void setParty(qint64 id);

    // Row openers, each a new child window beside this one: the product card, the party
    // card of the side, the document view (through the viewer the main window installs).
    QWidget *openProductCard(qint64 productId);
    QWidget *openPartyCard(qint64 customerId, int customerType);
    bool openDocument(qint64 voucherId, int customerType);
    static std::function<void(qint64 voucherId, int customerType, QWidget *sender)> &documentViewer();

    // Messages (the platform's message box unless a test replaces it).
    std::function<void(const QString &text)> tell;
    // The product picker (the shared pick dialog unless a test replaces it).
    std::function<int(const QString &text)> pickProduct;
    // The party picker of the side (the customers' or the suppliers' pick dialog).
    std::function<int(int customerType, const QString &text)> pickParty;

public Q_SLOTS:
    // Runs the report: refusals of validate() end it; otherwise the procedure runs on a
    // worker and the window is disabled until it answers.
    void refresh_btnClick();
    void newClick();
    void selectAllClick();
    void deselectAllClick();

Q_SIGNALS:
    // The run ended (rows shown, none found, or failed); tests wait for it.
    void runFinished(bool ok);

protected:
    // Parts a report asks for, built into the filter tab in this order.
    void addPeriod();
    void addJournal(const QString &table, const QString &stem);
    // The side's journals (customer or supplier), listed again when the side changes,
    // keeping the chosen one where the other side has it.
    void addPartyJournal(const QString &label);
    void addProduct();
    // The party group: "code1" with its ellipsis, "customer_lastname" and
    // "Customer_FirstName" filled by the picker; with `namesTyped` the names can be typed
    // too (a report that sends them); with `ellipsisTyped` the "…" picks with the typed code
    // rather than every party.
    void addParty(bool namesTyped = false, bool ellipsisTyped = false);
    void addStorages(bool recheck);
    // One storage: the company's storages in the report shops, ShopStorageForVouchers at
    // first; with LockStoragesForReport 1 it can be changed but not emptied.
    void addSingleStorage();
    // Category, manufacturer, manufacturer type (the chosen manufacturer's types; at first
    // every type of the company's manufacturers) and supplier.
    void addProductLookups();
    QFormLayout *filters() const { return m_filters; }
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The report's own: its refusals (empty: the run goes on), its procedure and parameters.
    virtual QString validate() const { return QString(); }
    // Before the checks: what a report settles itself (a default it fills in, a list it
    // checks again).
    virtual void prepareRun() {}
    // The rows as the procedure returned them, before the grid takes its columns.
    virtual void beforeRows(ResultSet &rows) { Q_UNUSED(rows); }
    // An output parameter of the last run ("@Ypolipo_Output"), null when it gave none.
    QVariant runOutput(const QString &name) const { return m_runOutputs.output(name); }
    virtual QString procedureName() const = 0;
    virtual Params parameters() const = 0;
    // After rows arrived and were shown.
    virtual void afterRows() {}
    // The filters the reset empties besides the period, product and lookups.
    virtual void resetOwn() {}
    // A double click on a result row (its row in the results model).
    virtual void rowActivated(int row) { Q_UNUSED(row); }
    // After the side changed: the report's own captions.
    virtual void sideChanged() {}
    // The results value of a row's field (null when the report has no such column).
    QVariant rowValue(int row, const QString &field) const;
    // The section the grid's layout is kept under for the view shown now: restored on show,
    // stored on close. The Texts' section unless a report has several views.
    virtual QString layoutSection() const { return m_texts.layoutSection; }
    // A report that changes its view keeps the leaving view's layout and shows the coming
    // one's through these (the user's layout file; an empty section does nothing).
    void storeLayout(const QString &section);
    void restoreLayout(const QString &section);

    Database &m_db;
    Session &m_session;
    QToolBar *m_toolbar = nullptr;
    QAction *m_excel = nullptr, *m_print = nullptr, *m_printGrid = nullptr, *m_customise = nullptr;
    QList<QAction *> m_resultActions;

private:
    void loadStorages();
    void showStorageChecks();
    void onRows(const ResultSet &rows, const QVariantMap &outputs);
    void onFailed(const QString &message);
    void setResultsEnabled(bool on);

    Texts m_texts;
    GridTableModel m_results;
    report::StorageChecks m_storages;
    QTabWidget *m_pages = nullptr;
    QWidget *m_filterTab = nullptr, *m_resultsTab = nullptr;
    QFormLayout *m_filters = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_refresh = nullptr, *m_new = nullptr, *m_close = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QComboBox *m_journal = nullptr;
    QLineEdit *m_code = nullptr, *m_title = nullptr;
    QLineEdit *m_partyCode = nullptr, *m_lastName = nullptr, *m_firstName = nullptr;
    QLabel *m_heading = nullptr, *m_codeLabel = nullptr;
    QGroupBox *m_partyBox = nullptr;
    int m_customerType = 1;
    bool m_partyJournal = false;
    void fillJournal(const QString &table, const QString &stem);
    QListWidget *m_storageList = nullptr;
    QComboBox *m_groups = nullptr;
    QComboBox *m_storage = nullptr;
    QHash<QString, QComboBox *> m_lookups;
    bool m_layoutRestored = false;
    qint64 m_productId = 0;
    bool m_running = false;
    ProcResult m_runOutputs; // the outputs only
    bool m_filling = false;
    QPointer<report::ReportRun> m_run;
};

} // namespace kovira
