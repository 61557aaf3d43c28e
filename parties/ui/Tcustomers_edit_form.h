#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "parties/model/CustomerCard.h"
#include "parties/model/PartyLists.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFormLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class Session;
class PartyListGrid;
class CustomerCareTabs;
class DataGrid;
class GridTableModel;

namespace parties {
class TaxRegistryClient;
}

// The customer master card " Διαχείριση Πελατών" (type 1) and, as Tsuppliers_edit_form,
// the supplier card " Διαχείριση Προμηθευτών" (type 2). Thin widgets over
// parties::CustomerCard: editors bound to the record's columns by name.
//
// Opening: openCustomer(id) or add_newClick(); launchers that only hold the QWidget set
// the dynamic properties "CustomerType" (1/2), then "Customer_id" (opens that party) or
// "NewCustomer" (true: a new one).
class Tcustomers_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tcustomers_edit_form(QWidget *parent = nullptr);
    Tcustomers_edit_form(Database &db, Session &session, int customerType, QWidget *parent = nullptr);
    ~Tcustomers_edit_form() override;

    // Pages of PageControl by index (the tab rights address them so).
    enum Page {
        PagePersonal = 0,
        PageEconomics,
        PageBranches,
        PageOther,
        PageStatistics,
        PageServices,
        PagePrescriptions,
        PageHearing,
        PageHistory,
        PageMeasurements,
        PageTests,
        PageOpthalm21,
    };

    parties::CustomerCard &card() { return *m_card; }
    QTabWidget *pages() const { return m_pages; }
    PartyListGrid *branchGrid() const { return m_branchGrid; }
    PartyListGrid *contactGrid() const { return m_contactGrid; }
    DataGrid *storageGrid() const { return m_storageGrid; }
    // The prescriptions tab is shown after the tab rights.
    bool ShowPrescription_Tab() const { return m_showPrescriptionTab; }
    parties::PartyChildList &branches() { return m_branches; }
    parties::PartyChildList &contacts() { return m_contacts; }
    // The card's other lists (services and "Λοιπά"), by their description.
    parties::PartyChildList *cardList(const parties::PartyListDesc &desc) const;
    PartyListGrid *cardListGrid(const parties::PartyListDesc &desc) const;
    QComboBox *worksYear() const { return m_worksYear; }
    // The care records of the optical edition's tabs.
    CustomerCareTabs *care() const { return m_care; }
    void setCustomerType(int customerType);
    // Opening protocol 3; false when the party is not returned (the card stays empty).
    bool openCustomer(qint64 id);
    // The registry behind the tax-number button (tests bring their own).
    std::function<std::unique_ptr<parties::TaxRegistryClient>()> registryClient;

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void recalcClick();
    // The party's documents in the document browser.
    void documentsClick();
    void codeButtonClick();
    void afmButtonClick();
    void phonesListClick();
    void Search_txt1Enter();

protected:
    bool event(QEvent *e) override;
    // Enter, Down and Up move between the editors; a click on the search box brings back
    // the last text searched.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build();
    void loadLists();
    QLineEdit *line(QWidget *page, const QString &name, const QString &column, const QString &caption);
    QCheckBox *check(QWidget *page, const QString &name, const QString &column, const QString &caption);
    QComboBox *combo(QWidget *page, const QString &name, const QString &column, const QString &caption);
    QPlainTextEdit *memo(QWidget *page, const QString &name, const QString &column, const QString &caption);
    void dateEditor(QLineEdit *edit, const QString &column);
    void groupColorToScreen();
    void fillCombo(QComboBox *box, const QList<QPair<QVariant, QString>> &items);
    void toScreen();
    void afterRead();
    void updateButtons();
    void reloadChildLists();
    // Pages by edition and tab rights, the doctor's editor by edition.
    void applyPages();
    // The side's editors and captions: the supplier card shows its own editors only.
    void applySideEditors();
    void refreshBranchLookup();
    void postChildRows();
    PartyListGrid *addCardList(QWidget *parent, const parties::PartyListDesc &desc, const QString &name);
    void postCardList(parties::PartyChildList &list, PartyListGrid *grid);
    void cardListCellChanged(parties::PartyChildList &list, PartyListGrid *grid, int row, const QString &field);
    void cardListLookups();
    void fillWorksYears();
    void buildServices(QWidget *page);
    void buildOtherLists(QWidget *page);
    void buildTasks(QWidget *page);
    void updateTasks();
    QString caption() const;

    Database &m_db;
    Session &m_session;
    std::unique_ptr<parties::CustomerCard> m_card;
    parties::PartyChildList m_branches, m_contacts;
    bool m_loading = false;
    QTabWidget *m_pages = nullptr;
    QLabel *m_code = nullptr, *m_title = nullptr, *m_lastnameLabel = nullptr, *m_codeCaption = nullptr;
    QLineEdit *m_search = nullptr;
    PartyListGrid *m_branchGrid = nullptr, *m_contactGrid = nullptr;
    DataGrid *m_storageGrid = nullptr;
    GridTableModel *m_storageModel = nullptr;
    QComboBox *m_doctor = nullptr;
    QLabel *m_groupColor = nullptr;
    bool m_showPrescriptionTab = false;
    CustomerCareTabs *m_care = nullptr;
    struct CardList {
        std::unique_ptr<parties::PartyChildList> list;
        PartyListGrid *grid = nullptr;
    };
    std::vector<CardList> m_lists;
    QComboBox *m_worksYear = nullptr;
    // The common tasks: the caption of each side (empty: not on that side's card) and
    // whether it can run (its opener or form there, the card's side).
    struct CardTask {
        QPushButton *button = nullptr;
        QString customerText, supplierText;
        std::function<bool()> ready;
    };
    QList<CardTask> m_tasks;
    // A task's form, created beside the card; null when it is not part of the program.
    QWidget *openTaskForm(const QString &formClass);
    void smsClick();
    // Opens the task's form preset from the card (its table in CustomerTasks); null when refused.
    QWidget *presetTask(const QString &item);
    void banksClick();
    QHash<QString, QWidget *> m_editors; // column (lower case) → editor
    QHash<QString, QString> m_customerCaptions; // column → the customer card's caption
    QSet<QWidget *> m_sideHidden;               // editors hidden because the side has no place for them
    QList<QPair<QPushButton *, QPushButton *>> m_actions; // new, delete, refresh, store with twins
};

// " Διαχείριση Προμηθευτών": the same card for type 2.
class Tsuppliers_edit_form : public Tcustomers_edit_form {
    Q_OBJECT
public:
    explicit Tsuppliers_edit_form(QWidget *parent = nullptr);
    Tsuppliers_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
