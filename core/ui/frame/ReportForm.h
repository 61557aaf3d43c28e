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
public:
    struct Texts {
        QString formClass, objectName, caption, groupTitle, reportTitle;
        // The grid layout's section in the user's layout file; empty: not kept.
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

    // Messages (the platform's message box unless a test replaces it).
    std::function<void(const QString &text)> tell;
    // The product picker (the shared pick dialog unless a test replaces it).
    std::function<int(const QString &text)> pickProduct;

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
    void addProduct();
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
    virtual QString procedureName() const = 0;
    virtual Params parameters() const = 0;
    // After rows arrived and were shown.
    virtual void afterRows() {}
    // The filters the reset empties besides the period, product and lookups.
    virtual void resetOwn() {}

    Database &m_db;
    Session &m_session;
    QToolBar *m_toolbar = nullptr;
    QAction *m_excel = nullptr, *m_print = nullptr, *m_printGrid = nullptr, *m_customise = nullptr;
    QList<QAction *> m_resultActions;

private:
    void loadStorages();
    void showStorageChecks();
    void onRows(const ResultSet &rows);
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
    QListWidget *m_storageList = nullptr;
    QComboBox *m_groups = nullptr;
    QComboBox *m_storage = nullptr;
    QHash<QString, QComboBox *> m_lookups;
    bool m_layoutRestored = false;
    qint64 m_productId = 0;
    bool m_running = false;
    bool m_filling = false;
    QPointer<report::ReportRun> m_run;
};

} // namespace kovira
