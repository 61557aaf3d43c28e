#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "database/Database.h"
#include "parties/model/CustomerIndex.h"
#include "parties/model/CustomerIndexPrints.h"

#include <QHash>

#include <functional>
#include <memory>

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
class GridDataModel;
class GridTableModel;

// Who searches: the session values the customer index reads.
struct CustomerIndexSession {
    qint64 companyId = 0;
    qint64 userId = 0;
    QString userName;
    int programId = 1;
    bool offline = false;
    QString visibleShops; // comma list of shop ids
    QString region;       // "1" Greek VAT state names, "2" English
    int gridMode = 0;     // the user's UseServerModeGridInSearches, read when the index opens
};

// The customer index " Ευρετήριο Πελατών": the criteria tab and the results, either the
// whole result in memory (ordinary grid) or pages read from the server (server-mode grid),
// with the print dataset filled in the background. The search is parties::CustomerCriteria's;
// this is its panel.
class TcustomersAdvSearch_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TcustomersAdvSearch_form(QWidget *parent = nullptr);
    TcustomersAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent = nullptr);
    ~TcustomersAdvSearch_form() override;

    parties::PartyType party() const { return m_party; }

    // The condition of the last search.
    QString Customer_SearchString;

    int searchGridMode() const { return m_session.gridMode; }
    DataGrid *grid() const { return m_grid; }
    GridDataModel *resultModel() const { return m_model.get(); }
    QWidget *control(const QString &name) const;
    // The criteria as the panel holds them; empty message when every field reads.
    QString readCriteria(parties::CustomerCriteria &criteria) const;
    // The birthday prompt's preset: the day and month of `day`; nothing is searched.
    Q_INVOKABLE void presetBirthday(const QDate &day);

    // The print dataset of the last server-mode search (null in the ordinary grid, whose
    // prints read the grid itself, and before a search).
    std::shared_ptr<BackgroundDataset> printDataset() const { return m_print; }
    // For the print actions: waits for the fill behind a busy indicator that may cancel.
    // Returns the filled dataset, or null (cancelled, or failed: the failure is shown).
    std::shared_ptr<BackgroundDataset> readyPrintDataset();

    // The message box (the system's by default): caption, text, detail, yes, no, continue, icon.
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The customer (supplier) lookup with the typed text: the chosen id, 0 for none.
    std::function<qint64(const QString &)> pickCustomer;
    // Where a ready label print goes: the preview unless a test takes it.
    std::function<void(parties::CardPrint &)> showPrint;
    // The label designer on a layout file, with sample rows: true when saved.
    std::function<bool(const QString &, const report::ReportTable &)> designLayout;

    // The actions on the selected rows (the grid's right-button menu).
    QMenu *rowMenu();
    void openCard();
    void openCrm();
    void sendSms();
    // @ToDo 1 deactivates, 0 activates; the count changed, or -1 when nothing was called.
    int setActive(bool active);
    // Queues a label per selected customer; the count queued, or -1 when nothing was called.
    int addToLabels();
    // The zip-code labels in 2 or 3 columns of the last search's customers with an address;
    // the supplier labels of the results as they are, in their order.
    void printZipLabels(int columns);
    void designZipLabels(int columns);
    // The detailed list of the results (server mode: of the print dataset).
    void printResults();
    // Quick editing of the customers' grid on or off (not in the supplier index, nor offline).
    void setQuickEdit(bool on);

public slots:
    void refresh_btnClick();
    void close_btnClick();
    void newClick();

protected:
    TcustomersAdvSearch_form(Database &db, CustomerIndexSession session, parties::PartyType party, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

private:
    bool suppliers() const { return m_party == parties::PartyType::Supplier; }
    QString viewName() const;
    // The rows a print reads: the grid's in the ordinary grid, the print dataset's in server
    // mode (null when it is not ready); holder keeps a model read for the print.
    const GridDataModel *printRows(std::unique_ptr<GridTableModel> &holder);
    void build();
    QMenu *buildPrintsMenu(QWidget *owner);
    QString selectedIdList();
    void openRegistered(const QString &className);
    QWidget *buildCriteria();
    void fillLists();
    void applyEdition();
    void applyColumnStates(parties::CustomerGridMode mode);
    void showModel(std::unique_ptr<GridDataModel> model);
    void showResults();
    void layouts(int mode);
    void lookupCustomer(QLineEdit *box, bool fromCode);
    int ask(const QString &text, bool yesNo);
    void cellEdited(int row, const QString &field, const QVariant &value);

    Database &m_db;
    CustomerIndexSession m_session;
    parties::PartyType m_party = parties::PartyType::Customer;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_edit = nullptr;
    QGroupBox *m_more = nullptr;
    QList<QPushButton *> m_resultButtons;
    QHash<QString, QWidget *> m_controls;
    std::unique_ptr<GridDataModel> m_model;
    std::shared_ptr<BackgroundDataset> m_print;
    // The last search's condition and values (the zip-code labels re-run it).
    QString m_condition;
    QVariantMap m_binds;
};

// The supplier index " Ευρετήριο Προμηθευτών": the customer index over the suppliers, with
// their criteria, columns and actions.
class TSuppliersAdvSearch_form : public TcustomersAdvSearch_form {
    Q_OBJECT
public:
    explicit TSuppliersAdvSearch_form(QWidget *parent = nullptr);
    TSuppliersAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent = nullptr);
};

} // namespace kovira
