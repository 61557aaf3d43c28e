/*
 * Declares three Qt windows that work on a Database reference and hold their input in members
 * until it is asked for or stored. The picker takes product ids, a site and a category list
 * through setters, runs modally and gives the list back through a getter. The two ModuleForms read
 * their tables into grid models and collect edits in pending lists until store() is called. The
 * details form opens the picker through a replaceable function, and the mageui functions fill
 * combo boxes that several dialogs need.
 */
#pragma once

// The Magento mirror's windows: the site-level tables with the whole-shop runs, the
// category picker, and one product's details.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/EshopShop.h"
#include "eshop/model/MageAdmin.h"
#include "eshop/model/MageCategoryTicks.h"

#include <QDialog>
#include <QList>
#include <QMap>

// Only pointers to these classes appear below, so forward declarations are enough; a source file
// that uses one of the returned widgets has to include its Qt header itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;

// The order of calls matters: set the ids, the site and the list, then call ShowMyModal(), and
// take Get_CategoriesString() over only when it returned 1. An empty id string is a valid input,
// for a caller that just wants a list of categories chosen.
class TMage_ProductsCategories_Select_form : public QDialog {
    Q_OBJECT
public:
    explicit TMage_ProductsCategories_Select_form(QWidget *parent = nullptr);
    // Takes the database from the caller, as the mass actions form does, so that the picker reads
    // from the same one.
    TMage_ProductsCategories_Select_form(Database &db, QWidget *parent = nullptr);

    // The setters only store their value and read nothing, so they have to run before prepare() or
    // ShowMyModal(). Q_INVOKABLE also makes them callable by name through Qt's meta-object system.
    Q_INVOKABLE void Set_Products_ids(const QString &ids) { m_products = ids; }
    Q_INVOKABLE QString Get_Products_ids() const { return m_products; }
    Q_INVOKABLE void Set_SiteID(int site) { m_site = site; }
    Q_INVOKABLE int Get_SiteID() const { return m_site; }
    Q_INVOKABLE void Set_CategoriesString(const QString &list) { m_list = list; }
    Q_INVOKABLE QString Get_CategoriesString() const { return m_list; }
    // 1 after "Εισαγωγή [F8]", 2 after "Κλείσιμο [Esc]".
    Q_INVOKABLE int ShowMyModal();

    // Reads the site's categories and ticks the input list, as the showing does.
    void prepare();
    // Returns the picker's own ticks by reference: a change made through it is a change in the
    // dialog, and the reference is good only while the dialog lives.
    eshop::MageCategoryTicks &ticks() { return m_ticks; }
    QTreeWidget *tree() const { return m_tree; }
    void accept() override; // "Εισαγωγή [F8]"

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void build();
    void fillTree();
    void showMarks();
    // Held by reference, not owned: the database must outlive the dialog. The same goes for the
    // two forms below.
    Database &m_db;
    QString m_products, m_list;
    int m_site = 0;
    eshop::MageCategoryTicks m_ticks;
    QTreeWidget *m_tree = nullptr;
    // The tree widget owns its items, so clearing the tree leaves these pointers dangling; the map
    // and the tree have to be refilled together.
    QMap<qint64, QTreeWidgetItem *> m_items;
    bool m_filling = false;
};

class TMageTables_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMageTables_form(QWidget *parent = nullptr);
    TMageTables_form(Database &db, eshop::Who who, eshop::Prompts prompts, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *siteBox() const { return m_site; }
    qint64 site() const;
    void refresh();
    bool store(); // the active tab's pending edits
    void runSync(int index);
    GridTableModel *setsModel() const { return m_sets; }
    GridTableModel *availabilitiesModel() const { return m_availabilities; }
    GridTableModel *groupsModel() const { return m_groups; }
    GridTableModel *byCategoryModel() const { return m_byCategory; }
    GridTableModel *queueModel() const { return m_queue; }
    QLabel *resultLine() const { return m_result; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void siteChanged();
    void readTab(int index);
    void readSets();
    void readCategories();
    void readAvailabilities();
    void readGroups();
    void readByCategory();
    void readAttributes();
    void readQueue();
    void groupVisibility();
    bool storeByCategory();
    void say(const QString &text);

    Database &m_db;
    eshop::Who m_who;
    eshop::Prompts m_prompts;
    QComboBox *m_site = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_groupsPage = nullptr;
    GridTableModel *m_sets = nullptr, *m_availabilities = nullptr, *m_groups = nullptr, *m_byCategory = nullptr, *m_attributes = nullptr,
                   *m_queue = nullptr;
    DataGrid *m_groupsGrid = nullptr, *m_queueGrid = nullptr;
    QTreeWidget *m_categories = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_store = nullptr;
    // The model is kept beside the row number because several grids feed this one list, and row 3
    // alone would not tell which grid was meant. A row number holds only as long as its model is
    // not read again.
    QList<std::pair<GridTableModel *, int>> m_pending; // edited rows, in the order edited
    QList<qint64> m_pendingCategories;
    qint64 m_group = -1;
    bool m_shown = false, m_reading = false;
};

class TMageDetailTables_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMageDetailTables_form(QWidget *parent = nullptr);
    TMageDetailTables_form(Database &db, eshop::Who who, eshop::MageDetails::Hooks hooks, QWidget *parent = nullptr);

    Q_INVOKABLE void Set_Product_id(int product);
    Q_INVOKABLE void Set_Product_code(const QString &code);
    // The id is kept as a qint64 but goes in and out of this interface as an int, so it has to
    // stay within 2147483647 to come back unchanged.
    Q_INVOKABLE int Get_Product_id() const { return int(m_product); }
    Q_INVOKABLE QString Get_Product_code() const { return m_code; }

    void GetData();
    void refresh();
    bool store();
    void synchronise();
    void pickCategories();
    void focusSite(int row);
    void newTierPrice();
    void deleteTierPrice(int row);
    GridTableModel *tierPricesModel() const { return m_tierPrices; }
    // The picker as the form opens it (a test answers it).
    std::function<int(TMage_ProductsCategories_Select_form &)> showPicker;

    DataGrid *siteGrid() const { return m_siteGrid; }
    QLabel *stateLine() const { return m_state; }
    QLineEdit *categoriesEdit() const { return m_categories; }
    // QMap::value() gives nullptr for a field name that has no editor, so the result needs a check
    // unless the name is known to be there.
    QLineEdit *priceEdit(const QString &field) const { return m_prices.value(field); }
    QComboBox *setBox() const { return m_set; }
    QPushButton *syncButton() const { return m_sync; }
    GridTableModel *groupPricesModel() const { return m_groupPrices; }
    qint64 focusedSite() const { return m_siteId; }

private:
    void build();
    void readRow();
    void readPrices();
    void readGroupPrices();
    void readTierPrices();
    bool storeTierPrices();
    void fillList(QComboBox *box, const QString &sql, bool empty = true);
    bool storeRow();
    void tabsBySite();

    Database &m_db;
    eshop::Who m_who;
    eshop::Prompts m_prompts; // before m_details, which takes the hooks
    eshop::MageDetails m_details;
    qint64 m_product = 0, m_siteId = 0;
    QString m_code;
    DataGrid *m_siteGrid = nullptr, *m_groupGrid = nullptr, *m_tierGrid = nullptr;
    GridTableModel *m_siteRows = nullptr, *m_groupPrices = nullptr, *m_tierPrices = nullptr;
    QLabel *m_siteTitle = nullptr, *m_state = nullptr, *m_codeLabel = nullptr, *m_titleLabel = nullptr, *m_entity = nullptr, *m_lastSync = nullptr,
           *m_lastGroupSync = nullptr, *m_lastTierSync = nullptr;
    QCheckBox *m_syncBox = nullptr, *m_visible = nullptr, *m_syncGroups = nullptr, *m_syncTiers = nullptr;
    QComboBox *m_tax = nullptr, *m_set = nullptr, *m_status = nullptr, *m_stock = nullptr, *m_availability = nullptr;
    // The empty braces set all four pointers to nullptr, as for the single widgets above.
    QComboBox *m_priceFields[4] = {};
    QDateEdit *m_dates[4] = {};
    QLineEdit *m_categories = nullptr;
    QPushButton *m_changeSet = nullptr, *m_sync = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_groupPage = nullptr, *m_tierPage = nullptr;
    QMap<QString, QLineEdit *> m_prices;
    QMap<QString, QString> m_priceTexts; // as read
    QList<int> m_pendingGroups, m_pendingTiers;
    QList<std::pair<qint64, QString>> m_siteGroups; // the focused site's, for the tier lists
    // A QVariant can be null, which a plain integer could not tell apart from an id of 0.
    QVariant m_entityId;
};

// The choice lists the details editor and the mass dialogs share: the price columns (with
// the user's captions), the e-shop status and the stock scenario, each with an empty item.
namespace mageui {
// The caller decides about the empty item here; the two functions below take no such flag.
void fillPriceFields(QComboBox *box, bool empty);
void fillStatus(QComboBox *box);
void fillStockScenario(QComboBox *box);
} // namespace mageui

} // namespace kovira
