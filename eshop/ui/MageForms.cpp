/*
 * Lets the user edit the Magento data kept in the ERP database: a category picker, a window of
 * tables for one site, and a window for one product's details on each site. Reads fill grids,
 * combos and trees; edits are noted as pending rows or ids, and store sends them to stored
 * procedures and reads the result back. The site chosen in a combo or grid drives the other reads,
 * so it must be set before they run. The detail window opens the picker and takes back its
 * category list. Flags such as m_reading and m_filling keep programmatic changes from counting as
 * edits.
 */
#include "eshop/ui/MageForms.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Numbers.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/Captions.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "core/model/grid/IdLists.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/procedures/SiteParameters.h"
#include "eshop/ui/EshopWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kTablesCaption = QStringLiteral(" eshop - Mage Πίνακες");
const QString kPickerCaption = QStringLiteral(" Επιλογή Κατηγορίας Προϊόντων Magento");

// Grid rows whose typed values pass a check before they are kept.
class CheckedModel : public GridTableModel {
public:
    using GridTableModel::GridTableModel;
    // Assigned after construction, because the checks capture the model to look up its columns and
    // other rows. While it is empty, values go straight to the base class.
    std::function<bool(int row, int column, const QVariant &value)> check;

protected:
    bool storeValue(int row, int column, const QVariant &value) override
    {
        // Returning false ends the edit before the base class sees the value, so the row keeps
        // what it had. The check is expected to have told the user why.
        if (check && !check(row, column, value))
            return false;
        return GridTableModel::storeValue(row, column, value);
    }
};

// Columns are locked unless `editable` is passed, so a new column cannot be typed into by
// accident. Decimal columns get two decimals.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool editable = false, int width = 100)
{
    GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
    c.readOnly = !editable;
    c.width = width;
    if (type == ColumnType::Decimal)
        c.decimals = 2;
    return c;
}

DataGrid *gridFor(QWidget *parent, GridTableModel *model, const char *name, bool editable = false)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells typed into in place; the read-only columns stay locked.
    if (editable)
        g->setEditing(true);
    return g;
}

// Runs one query into a model. The query object belongs to the database, so it is finished as soon
// as the model has loaded, which frees the cursor before the next statement.
void load(GridTableModel *model, Database &db, const QString &sql, const Binds &b = {})
{
    QSqlQuery &q = db.exec(sql, b);
    model->load(q);
    q.finish();
}

// Without a session the user and company count as 0, so building a window does not depend on
// someone being logged in.
int sessionUser() { return Session::current() ? Session::current()->User_ID : 0; }
int sessionCompany() { return Session::current() ? Session::current()->Company_ID : 0; }

// The price-column choices, the twenty shown by the user's captions.
void fillPriceFields(QComboBox *box, bool empty)
{
    box->clear();
    if (empty)
        box->addItem(QString(), QString());
    // The visible text is the description and the item data is the column name. What gets stored
    // is the data, so captions can change per user without touching saved values.
    for (const auto &c : magePriceChoices())
        box->addItem(c.second, c.first);
    if (Session::current())
        ApplyPriceCaptionsToImageComboBox(box, *Session::current());
    // A price without a caption of its own keeps its description.
    const QList<std::pair<QString, QString>> choices = magePriceChoices();
    // Runs after the user's captions have been applied and puts the description back wherever the
    // text came out blank. The leading blank choice has no item data, so it is skipped and stays
    // blank.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).trimmed().isEmpty() && !box->itemData(i).toString().isEmpty())
            for (const auto &c : choices)
                if (c.first == box->itemData(i).toString())
                    box->setItemText(i, c.second);
}

void selectData(QComboBox *box, const QVariant &value)
{
    // Tries an exact match first. A value that is not a string is tried again as a 64-bit number,
    // the type the id lists use for their data; a string is compared again without regard to case,
    // so PRODUCT_PRICE01 still finds product_price01.
    int i = box->findData(value);
    if (i < 0 && value.metaType().id() != QMetaType::QString)
        i = box->findData(value.toLongLong());
    if (i < 0 && value.metaType().id() == QMetaType::QString)
        for (int k = 0; k < box->count(); ++k)
            if (box->itemData(k).toString().compare(value.toString(), Qt::CaseInsensitive) == 0)
                i = k;
    // An unknown value falls back to the first entry, which is the blank one in lists that have
    // it. Lists without a blank entry will therefore show their first real choice.
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A cell chosen from a list (a price column, a customer group of the site), shown by the
// list's text.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    // The list is produced by a callback instead of being stored, so each use sees the current
    // choices. The tier price grid relies on this when the focused site changes its customer
    // groups.
    ChoiceDelegate(std::function<void(QComboBox *)> fill, QObject *parent) : QStyledItemDelegate(parent), m_fill(std::move(fill)) {}
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // A temporary combo is filled for each cell drawn, which keeps the shown text equal to the
        // editor's text. The callback therefore has to stay cheap and must not depend on the combo
        // having a parent.
        QComboBox box;
        m_fill(&box);
        // Entries without data are passed over, so an empty cell never matches the blank choice. A
        // value that is not in the list is shown as it is stored, which keeps an unknown id or
        // column name visible.
        for (int i = 0; i < box.count(); ++i)
            if (!box.itemData(i).toString().isEmpty() && box.itemData(i).toString().compare(value.toString(), Qt::CaseInsensitive) == 0)
                return box.itemText(i);
        return value.toString();
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        m_fill(box);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override { selectData(static_cast<QComboBox *>(editor), index.data(Qt::EditRole)); }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writes the item data, meaning the id or column name, and not the caption the user sees.
        model->setData(index, static_cast<QComboBox *>(editor)->currentData(), Qt::EditRole);
    }

private:
    std::function<void(QComboBox *)> m_fill;
};

ChoiceDelegate *priceFieldDelegate(QObject *parent)
{
    return new ChoiceDelegate([](QComboBox *box) { fillPriceFields(box, true); }, parent);
}

// The categories as tree items in tree order, each under its parent; `columns` fills a row.
QMap<qint64, QTreeWidgetItem *> categoryItems(QTreeWidget *tree, const MageCategoryTicks &categories,
                                              const std::function<void(QTreeWidgetItem *, const MageCategory &)> &columns)
{
    // Builds the tree from a flat list in tree order. `byDepth` holds the path from the top level
    // to the last item made, so the parent of a node at depth d is the entry at d - 1. The
    // returned map finds an item by category id.
    QMap<qint64, QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> byDepth;
    for (const MageCategoryTicks::Node &n : categories.treeOrder()) {
        const MageCategory &c = categories.categories()[n.row];
        // A node at depth 0, or one deeper than the path built so far, has no parent in the path
        // and becomes a top-level item.
        QTreeWidgetItem *parent = n.depth > 0 && n.depth <= byDepth.size() ? byDepth[n.depth - 1] : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        // The category id is kept with the item, because the change handlers and store read it
        // back from here and not from the displayed text.
        item->setData(0, Qt::UserRole, c.id);
        columns(item, c);
        // Cuts the path back to the node's own depth before adding it. With depths 0, 1, 2, 1 for
        // A, B, C, D the path grows to A, B, C; then D takes A as its parent, the path is cut to A
        // and becomes A, D.
        byDepth = byDepth.mid(0, n.depth);
        byDepth << item;
        items.insert(c.id, item);
    }
    return items;
}

} // namespace

// ------------------------------------------------------------------ the category picker

TMage_ProductsCategories_Select_form::TMage_ProductsCategories_Select_form(QWidget *parent)
    : TMage_ProductsCategories_Select_form(DataModule::instance()->Varnholt(), parent)
{
}

// Keeps a reference to the database, which must outlive the dialog. No category is read until
// ShowMyModal prepares the tree.
TMage_ProductsCategories_Select_form::TMage_ProductsCategories_Select_form(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Mage_ProductsCategories_Select_form"));
    setProperty("formClass", QStringLiteral("TMage_ProductsCategories_Select_form"));
    setWindowTitle(kPickerCaption);
    build();
}

void TMage_ProductsCategories_Select_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *collapse = new QPushButton(QStringLiteral("-"), this);
    collapse->setObjectName(QStringLiteral("collapse_btn"));
    auto *expand = new QPushButton(QStringLiteral("+"), this);
    expand->setObjectName(QStringLiteral("expand_btn"));
    for (QPushButton *b : {collapse, expand}) {
        b->setFixedWidth(28);
        top->addWidget(b);
    }
    top->addStretch();
    layout->addLayout(top);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("categories_tree"));
    m_tree->setHeaderLabels({QStringLiteral("Α.Α Κατηγορίας"), QStringLiteral("Site"), QStringLiteral("Α.Α Γονικής Κατηγορίας"), QStringLiteral("Τίτλος"),
                             QStringLiteral("Σειρά")});
    m_tree->setColumnWidth(0, 150);
    m_tree->setColumnWidth(3, 260);
    layout->addWidget(m_tree, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Εισαγωγή [F8]"), this);
    ok->setObjectName(QStringLiteral("insert_btn"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    bar->addWidget(ok);
    bar->addWidget(close);
    layout->addLayout(bar);
    setFixedSize(640, 520);
    connect(ok, &QPushButton::clicked, this, &TMage_ProductsCategories_Select_form::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Opens or closes the first top-level item and all its descendants, using a queue instead of
    // recursion. Other top-level items are left alone, and an empty tree is skipped because there
    // is no item 0 to start from.
    auto firstBranch = [this](bool open) {
        if (m_tree->topLevelItemCount() == 0)
            return;
        QList<QTreeWidgetItem *> todo{m_tree->topLevelItem(0)};
        while (!todo.isEmpty()) {
            QTreeWidgetItem *i = todo.takeFirst();
            i->setExpanded(open);
            for (int c = 0; c < i->childCount(); ++c)
                todo << i->child(c);
        }
    };
    connect(collapse, &QPushButton::clicked, this, [firstBranch] { firstBranch(false); });
    connect(expand, &QPushButton::clicked, this, [firstBranch] { firstBranch(true); });
    // Only the check mark changes a tick; the rest of the row does nothing.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Setting a check mark from code raises this same signal. Without the m_filling test,
        // showMarks would toggle the ticks again while drawing them.
        if (m_filling || column != 0)
            return;
        // The ticks live in m_ticks, not in the tree. A click is passed there as a toggle, then
        // all marks are redrawn from it, so the tree shows the state that accept will turn into
        // the result.
        m_ticks.toggle(item->data(0, Qt::UserRole).toLongLong());
        showMarks();
    });
}

// Needs the site and the category list set beforehand, because it reads the categories of m_site
// and then applies m_list to them. Called for each showing, so the tree follows the database and
// the latest input.
void TMage_ProductsCategories_Select_form::prepare()
{
    m_ticks.setCategories(MageCategoryTicks::read(m_db, m_site));
    m_ticks.setInput(m_list);
    fillTree();
}

void TMage_ProductsCategories_Select_form::fillTree()
{
    // Creating items and changing their texts and flags raises itemChanged, which must not reach
    // the toggle handler.
    m_filling = true;
    m_tree->clear();
    // Clearing the tree has deleted its items, so the pointers in this map are dangling and have
    // to go as well.
    m_items.clear();
    m_items = categoryItems(m_tree, m_ticks, [](QTreeWidgetItem *item, const MageCategory &c) {
        item->setText(0, QString::number(c.id));
        item->setText(1, QString::number(c.site));
        item->setText(2, QString::number(c.parent));
        item->setText(3, c.title);
        item->setText(4, QString::number(c.order));
        // Adds the check box and takes away in-place editing; the texts are for display only.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    });
    m_filling = false;
    showMarks();
    m_tree->expandAll();
}

void TMage_ProductsCategories_Select_form::showMarks()
{
    // Sets and clears the guard itself, so it can be called both from fillTree and from the toggle
    // handler. It must not be called while a caller still relies on the guard being set, since it
    // ends with false.
    m_filling = true;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value()->setCheckState(0, m_ticks.ticked(it.key()) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

int TMage_ProductsCategories_Select_form::ShowMyModal()
{
    prepare();
    // Centres the dialog on the active window. For a window at (100, 100) sized 1000 by 800 the
    // centre is (599, 499); the centre of this 640 by 520 dialog is (319, 259), so it moves to
    // (280, 240). Without an active window the position is left to the system.
    if (QWidget *main = QApplication::activeWindow())
        move(main->geometry().center() - rect().center());
    // Returns 1 when the choice was confirmed and 2 for every other ending. pickCategories
    // compares with 1, so these numbers are part of the contract.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TMage_ProductsCategories_Select_form::accept()
{
    // The list is replaced only here, so cancelling leaves the caller's list as it was handed in.
    // It has to be set before the base accept ends the modal loop.
    m_list = m_ticks.result();
    QDialog::accept();
}

void TMage_ProductsCategories_Select_form::keyPressEvent(QKeyEvent *e)
{
    // F8 takes the same path as the insert button, so the result is collected in both cases.
    if (e->key() == Qt::Key_F8) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e); // Esc rejects
}

// ------------------------------------------------------------------ the site-level tables

TMageTables_form::TMageTables_form(QWidget *parent)
    : TMageTables_form(DataModule::instance()->Varnholt(), {sessionUser(), sessionCompany()},
                       {[](const QString &t) { tell(kTablesCaption, t); }, [](const QString &t) { return askYesNo(kTablesCaption, t); }}, parent)
{
}

// Database, user and prompts come from outside, so the window can run without a session or real
// message boxes. Building reads nothing from the database; the first read happens when the window
// is shown.
TMageTables_form::TMageTables_form(Database &db, Who who, Prompts prompts, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_who(who), m_prompts(std::move(prompts))
{
    setObjectName(QStringLiteral("MageTables_form"));
    setProperty("formClass", QStringLiteral("TMageTables_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTablesCaption);
    build();
}

void TMageTables_form::say(const QString &text) { m_prompts.say(text); }

// The order in which tabs are added matters. readTab and store know the sets as tab 0, the
// categories as 1 and the availabilities as 2, the groups tab is found by its widget, and the
// tasks tab is taken to be the last one. A new tab in between needs changes in both methods.
void TMageTables_form::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, QStringLiteral("Πίνακες Magento"), QString()));
    auto *siteRow = new QHBoxLayout;
    siteRow->addWidget(new QLabel(QStringLiteral("Επιλέξτε Site:"), this));
    m_site = new QComboBox(this);
    m_site->setObjectName(QStringLiteral("Site_combo"));
    m_site->setMinimumWidth(240);
    siteRow->addWidget(m_site);
    siteRow->addStretch();
    layout->addLayout(siteRow);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("MageTabs"));
    layout->addWidget(m_tabs, 1);

    // Single-choice flags: the other rows of the grid holding the flag, plus the new one.
    auto single = [this](CheckedModel *m, QStringList flags) {
        m->check = [this, m, flags](int row, int column, const QVariant &value) {
            // Columns that are not in the list of flags pass unchecked, so one check serves a
            // model with several kinds of columns.
            if (!flags.contains(m->column(column).field))
                return true;
            // Collects the flag of the other rows in the same column. The edited row is left out
            // because it still holds its old value; with rows true, false, false and an edit in
            // row 1, the list is true, false.
            QList<bool> others;
            for (int r = 0; r < m->rowCount(); ++r)
                if (r != row)
                    others << m->value(r, column).toBool();
            if (singleChoiceAccepted(others, value.toBool()))
                return true;
            // Explains the refusal here and returns false, which CheckedModel turns into an
            // unchanged cell. The cellRefused handler counts on this message when it stays silent
            // for the reason "write".
            say(mage::SingleChoice);
            return false;
        };
    };
    auto pending = [this](GridTableModel *m) {
        connect(m, &GridDataModel::cellEdited, this, [this, m](int row) {
            // Notes a row once, at the place of its first edit, however many cells are changed.
            // Loads are shut out by m_reading. The pair holds a row number, so it is valid only
            // for the rows loaded at that time.
            if (!m_reading && !m_pending.contains(std::pair{m, row}))
                m_pending << std::pair{m, row};
        });
        // A refused write has said why already.
        connect(m, &GridDataModel::cellRefused, this, [this](int, const QString &, const QVariant &typed, const QString &reason) {
            if (reason != QLatin1String("write"))
                say(QStringLiteral("Μη αποδεκτή τιμή: %1").arg(typed.toString()));
        });
    };

    // store reads these columns by number: 0 is the id and 2 the default flag. Moving a column
    // means changing it there too.
    auto *sets = new CheckedModel({col("attributeset_entity_id", "Magento ID", ColumnType::Integer), col("attributeset_title", "Τίτλος Σετ Χαρακτηριστικών", ColumnType::Text, false, 260),
                                   col("attributeset_is_default", "is Default", ColumnType::Bool, true)},
                                  this);
    single(sets, {QStringLiteral("attributeset_is_default")});
    m_sets = sets;
    pending(m_sets);
    m_tabs->addTab(gridFor(this, m_sets, "sets_grid", true), QStringLiteral("Σετ Χαρακτηριστικών"));

    m_categories = new QTreeWidget(this);
    m_categories->setObjectName(QStringLiteral("categories_tree"));
    m_categories->setHeaderLabels({QStringLiteral("Magento ID"), QStringLiteral("Parent ID"), QStringLiteral("Τίτλος"), QStringLiteral("Σειρά"), QStringLiteral("is Default")});
    connect(m_categories, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Only the check mark in column 4 is an edit. Filling the tree sets texts and marks as
        // well, which raises the same signal, so m_reading has to be tested. The id is noted
        // instead of the item, because items are deleted at each reload.
        const qint64 id = item->data(0, Qt::UserRole).toLongLong();
        if (!m_reading && column == 4 && !m_pendingCategories.contains(id))
            m_pendingCategories << id;
    });
    m_tabs->addTab(m_categories, QStringLiteral("Κατηγορίες"));

    // The Magento ID can be edited here although it also identifies the row. The hidden
    // key_option_id keeps the id as loaded: if 5 is overtyped with 7, store sends 5 as the row to
    // find and 7 as its new id.
    auto *av = new CheckedModel({col("availability_option_id", "Magento ID", ColumnType::Integer, true), col("availability_title", "Τίτλος", ColumnType::Text, false, 260),
                                 col("availability_is_instock", "Επιλογή isInStock", ColumnType::Bool, true),
                                 col("availability_is_outofstock", "Επιλογή isOutOfStock", ColumnType::Bool, true), col("key_option_id", "", ColumnType::Integer)},
                                this);
    // Each flag is checked within its own column, so one row may be the in-stock choice while
    // another, or the same one, is the out-of-stock choice.
    single(av, {QStringLiteral("availability_is_instock"), QStringLiteral("availability_is_outofstock")});
    m_availabilities = av;
    pending(m_availabilities);
    DataGrid *avGrid = gridFor(this, m_availabilities, "availabilities_grid", true);
    avGrid->setColumnVisible(QStringLiteral("key_option_id"), false);
    m_tabs->addTab(avGrid, QStringLiteral("Διαθεσιμότητες"));

    m_groupsPage = new QWidget(this);
    auto *split = new QHBoxLayout(m_groupsPage);
    auto *groups = new CheckedModel({col("customergroup_entity_id", "Magento ID", ColumnType::Integer), col("customergroup_title", "Τίτλος Γκρουπ Πελατών", ColumnType::Text, false, 200),
                                     col("customergroup_vat_percent", "ΦΠΑ συντ.", ColumnType::Decimal, true),
                                     col("customergroup_price_field", "Πεδίο Τιμής", ColumnType::Text, true, 150),
                                     col("customergroup_price_percent", "Ποσοστό", ColumnType::Decimal, true)},
                                    this);
    m_groups = groups;
    // Adds a test of the price column name on top of whatever check the model already has. It must
    // run after such a check was assigned, because assigning one later would replace this one.
    auto priceField = [this](CheckedModel *m, const QString &field) {
        // Keeps the earlier check by value, since m->check is overwritten next and the new lambda
        // still has to call the old one.
        auto previous = m->check;
        m->check = [this, m, field, previous](int row, int column, const QVariant &value) {
            // Only the named column is tested against the allowed price columns; the other columns
            // go on to the earlier check, or are accepted when there was none.
            if (m->column(column).field == field && !isMagePriceField(value.toString())) {
                say(QStringLiteral("Μη αποδεκτό πεδίο τιμής: %1").arg(value.toString()));
                return false;
            }
            return previous ? previous(row, column, value) : true;
        };
    };
    priceField(groups, QStringLiteral("customergroup_price_field"));
    pending(m_groups);
    m_groupsGrid = gridFor(this, m_groups, "groups_grid", true);
    // Column 3 is the position of customergroup_price_field in the list above; the delegate has to
    // move along with it.
    m_groupsGrid->view()->setItemDelegateForColumn(3, priceFieldDelegate(m_groupsGrid));
    split->addWidget(m_groupsGrid, 1);
    auto *byCat = new CheckedModel({col("category_title", "Κατηγορία", ColumnType::Text, false, 200), col("customergroupprice_active", "Ενεργό", ColumnType::Bool, true),
                                    col("customergroupprice_price_field", "Πεδίο Τιμής", ColumnType::Text, true, 150),
                                    col("customergroupprice_vat_percent", "ΦΠΑ συντ.", ColumnType::Decimal, true),
                                    col("customergroupprice_price_percent", "Ποσοστό", ColumnType::Decimal, true),
                                    col("customergroupprice_productcategory_id", "", ColumnType::Integer)},
                                   this);
    priceField(byCat, QStringLiteral("customergroupprice_price_field"));
    m_byCategory = byCat;
    pending(m_byCategory);
    DataGrid *byCatGrid = gridFor(this, m_byCategory, "bycategory_grid", true);
    byCatGrid->setColumnVisible(QStringLiteral("customergroupprice_productcategory_id"), false);
    // Here the price column stands at position 2, one place earlier than in the groups grid.
    byCatGrid->view()->setItemDelegateForColumn(2, priceFieldDelegate(byCatGrid));
    split->addWidget(byCatGrid, 1);
    m_tabs->addTab(m_groupsPage, QStringLiteral("Γκρουπ Πελατών"));
    // Leaving a group posts its by-category edits first.
    connect(m_groupsGrid, &DataGrid::focusedRowChanged, this, [this] {
        // Loading the groups can move the focus too. Storing or reading at that moment would work
        // on half-loaded rows, and readGroups calls readByCategory itself when it is done.
        if (m_reading)
            return;
        // The order is essential. m_group still names the group being left, and storeByCategory
        // writes under it; readByCategory then sets m_group to the newly focused group and
        // replaces the rows.
        storeByCategory();
        readByCategory();
    });

    // Display only: no column is editable and no pending handler is connected, so store has no
    // branch for this model.
    m_attributes = new GridTableModel({col("attribute_entity_id", "Magento ID", ColumnType::Integer), col("attribute_code", "Κωδικός", ColumnType::Text, false, 200),
                                       col("attribute_type", "Τύπος"), col("attribute_required", "Υποχρεωτικό", ColumnType::Bool),
                                       col("attribute_scope", "Scope"), col("attribute_sync", "Συγχρονισμός", ColumnType::Bool),
                                       col("master_attribute_entity_id", "Master ID", ColumnType::Integer)},
                                      this);
    m_tabs->addTab(gridFor(this, m_attributes, "attributes_grid"), QStringLiteral("Χαρακτηριστικά"));

    auto *tasks = new QWidget(this);
    auto *tl = new QVBoxLayout(tasks);
    auto *buttons = new QGridLayout;
    // Each button captures its index and runSync looks the entry up again. The object name is the
    // entry's own name, by which runSync finds the button to disable.
    for (int i = 0; i < wholeSyncs().size(); ++i) {
        const WholeSync &w = wholeSyncs()[i];
        auto *b = new QPushButton(w.caption, tasks);
        b->setObjectName(w.name);
        auto *l = new QLabel(w.explanation, tasks);
        l->setWordWrap(true);
        buttons->addWidget(b, i, 0);
        buttons->addWidget(l, i, 1);
        connect(b, &QPushButton::clicked, this, [this, i] { runSync(i); });
    }
    buttons->setColumnStretch(1, 1);
    tl->addLayout(buttons);
    m_queue = new GridTableModel({col("site_title", "Site"), col("actionID", "Action ID", ColumnType::Integer), col("actionType", "Action Type"),
                                  col("action_erpID", "Kovira ID", ColumnType::Integer), col("action_erpCode", "Product Code"),
                                  col("product_title", "Τίτλος Προϊόντος", ColumnType::Text, false, 200), col("action_eshopID", "Magento ID", ColumnType::Integer),
                                  col("actionData", "Action Data"), col("actionCreated", "actionCreated", ColumnType::DateTime, false, 140),
                                  col("actionStarted", "actionStarted", ColumnType::DateTime, false, 140),
                                  col("actionFinished", "actionFinished", ColumnType::DateTime, false, 140)},
                                 this);
    m_queueGrid = gridFor(tasks, m_queue, "ActionsTableView");
    tl->addWidget(m_queueGrid, 1);
    m_result = new QLabel(tasks);
    m_result->setObjectName(QStringLiteral("result_label"));
    tl->addWidget(m_result);
    m_tabs->addTab(tasks, QStringLiteral("Βοηθητικές Εργασίες"));

    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση")), &QPushButton::clicked, this, &TMageTables_form::refresh);
    m_store = bar->add(QStringLiteral("store_btn"), QStringLiteral("Αποθήκευση"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    connect(m_store, &QPushButton::clicked, this, [this] { store(); });
    layout->addLayout(bar);

    connect(m_site, &QComboBox::currentIndexChanged, this, [this] {
        // Filling and clearing the combo changes its index several times; the guard keeps each of
        // those steps from reloading every table.
        if (!m_reading)
            siteChanged();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The guard lets showEvent bring the last tab to the front without a read, as siteChanged
        // follows there anyway.
        if (!m_reading)
            readTab(index);
    });
}

// An empty combo has no current data, so the site is 0.
qint64 TMageTables_form::site() const { return m_site->currentData().toLongLong(); }

void TMageTables_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Later showings return above, so the combo is filled once here. The guard covers the filling
    // and the tab change, and is lifted before siteChanged does the one complete read.
    m_reading = true;
    for (const MageSite &s : mageSites(m_db))
        m_site->addItem(s.title, s.id);
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    m_reading = false;
    m_store->hide();
    // Mode 2 puts the user's saved column layout back on the queue grid; closeEvent passes mode 1
    // with the same file and name to save it. Without a user name there is no file to use.
    if (Session::current() && !Session::current()->Username.isEmpty())
        StoreRestoreGridLayout(2, tableLayoutFile(Session::current()->Username), m_queueGrid, QStringLiteral("ActionsTableView"));
    siteChanged();
}

void TMageTables_form::closeEvent(QCloseEvent *e)
{
    // A window that was never shown has not had its layout restored, so saving it would overwrite
    // the user's layout with the default one.
    if (m_shown && Session::current() && !Session::current()->Username.isEmpty())
        StoreRestoreGridLayout(1, tableLayoutFile(Session::current()->Username), m_queueGrid, QStringLiteral("ActionsTableView"));
    ModuleForm::closeEvent(e);
}

void TMageTables_form::groupVisibility()
{
    // Starts hidden: the groups tab appears only if the chosen site is found and its parameters
    // switch group prices on. The parameters are read anew, so a change made elsewhere takes
    // effect at the next refresh.
    bool groups = false;
    for (const MageSite &s : mageSites(m_db))
        if (s.id == site() && m_site->currentIndex() >= 0)
            groups = siteParameterBit(s.parameters, QStringLiteral("detail_sync_group_prices"));
    m_tabs->setTabVisible(m_tabs->indexOf(m_groupsPage), groups);
}

void TMageTables_form::siteChanged()
{
    try {
        // Pending entries hold row numbers and ids of the site shown before. Kept any longer, they
        // would be stored against rows of the new site, so a change of site drops unsaved edits.
        m_pending.clear();
        m_pendingCategories.clear();
        readSets();
        readCategories();
        readAvailabilities();
        readGroups();
        readAttributes();
        groupVisibility();
        // Asks for the index only now, because hiding the groups tab may have brought another tab
        // to the front. This call also fills the queue when the tasks tab is open and shows or
        // hides the store button.
        readTab(m_tabs->currentIndex());
    } catch (const DbError &e) {
        say(e.message());
    }
}

void TMageTables_form::readTab(int index)
{
    // The tasks tab is recognised by being last. It has nothing to save, so the store button is
    // hidden there.
    const bool tasks = index == m_tabs->count() - 1;
    m_store->setVisible(!tasks);
    try {
        if (tasks)
            readQueue();
        else if (index == 0)
            readSets();
        else if (index == 1)
            readCategories();
        else if (index == 2)
            readAvailabilities();
        else if (m_tabs->widget(index) == m_groupsPage)
            readGroups();
        else
            readAttributes();
    } catch (const DbError &e) {
        say(e.message());
    }
}

void TMageTables_form::readSets()
{
    // Guards against the load being taken for edits. A missing default flag is read as 0, so the
    // grid shows a plain unticked box.
    m_reading = true;
    load(m_sets, m_db, QStringLiteral("SELECT attributeset_entity_id, attributeset_title, COALESCE(attributeset_is_default, 0) AS attributeset_is_default FROM Mage_AttributesSets"
                                      " WHERE attributeset_site_id = :s ORDER BY attributeset_entity_id"),
         {{QStringLiteral("s"), site()}});
    m_sets->setEditingEnabled(true);
    m_reading = false;
}

void TMageTables_form::readCategories()
{
    m_reading = true;
    m_categories->clear();
    MageCategoryTicks tree;
    tree.setCategories(MageCategoryTicks::read(m_db, site()));
    // The default flags come from a query of their own and are joined to the tree by category id.
    // An id that is missing from the map gives false, so the category is drawn unticked.
    QMap<qint64, bool> defaults;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT category_entity_id, COALESCE(category_is_default, 0) FROM Mage_Categories WHERE category_site_id = :s"),
                             {{QStringLiteral("s"), site()}});
    while (q.next())
        defaults.insert(q.value(0).toLongLong(), q.value(1).toInt() != 0);
    // The reading is over and the results are in the map, so the cursor is released before
    // anything else uses the database.
    q.finish();
    categoryItems(m_categories, tree, [&defaults](QTreeWidgetItem *item, const MageCategory &c) {
        item->setText(0, QString::number(c.id));
        item->setText(1, QString::number(c.parent));
        item->setText(2, c.title);
        item->setText(3, QString::number(c.order));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(4, defaults.value(c.id) ? Qt::Checked : Qt::Unchecked);
    });
    m_categories->expandAll();
    // The marks now show the stored state, so no category counts as changed any more.
    m_pendingCategories.clear();
    m_reading = false;
}

void TMageTables_form::readAvailabilities()
{
    m_reading = true;
    // Selects the option id twice: once for the editable column and once as key_option_id, which
    // keeps the stored id while the first is overtyped.
    load(m_availabilities, m_db,
         QStringLiteral("SELECT availability_option_id, availability_title, COALESCE(availability_is_instock, 0) AS availability_is_instock,"
                        " COALESCE(availability_is_outofstock, 0) AS availability_is_outofstock, availability_option_id AS key_option_id"
                        " FROM Mage_Availabilities WHERE availability_site_id = :s ORDER BY availability_option_id"),
         {{QStringLiteral("s"), site()}});
    m_availabilities->setEditingEnabled(true);
    m_reading = false;
}

void TMageTables_form::readGroups()
{
    m_reading = true;
    load(m_groups, m_db,
         QStringLiteral("SELECT customergroup_entity_id, customergroup_title, customergroup_vat_percent, customergroup_price_field, customergroup_price_percent"
                        " FROM Mage_CustomersGroups WHERE customergroup_site_id = :s ORDER BY customergroup_entity_id"),
         {{QStringLiteral("s"), site()}});
    m_groups->setEditingEnabled(true);
    m_reading = false;
    // The focus handler was shut out during the load, so the by-category rows have to be read
    // explicitly for the group that now has the focus.
    readByCategory();
}

void TMageTables_form::readByCategory()
{
    m_reading = true;
    // No focused row is treated as the first one, so the right-hand grid has content as soon as
    // there are groups.
    const int row = qMax(0, m_groupsGrid->focusedRow());
    // Remembers whose rows are about to be loaded; storeByCategory saves under this id even after
    // the focus has moved. Without any group it is -1.
    m_group = m_groups->rowCount() > row ? m_groups->value(row, 0).toLongLong() : -1;
    // The category titles are joined from the left, so a price whose category is not found for
    // this company still appears, with an empty title.
    load(m_byCategory, m_db,
         QStringLiteral("SELECT c.productcategory_title AS category_title, COALESCE(g.customergroupprice_active, 0) AS customergroupprice_active,"
                        " g.customergroupprice_price_field, g.customergroupprice_vat_percent, g.customergroupprice_price_percent, g.customergroupprice_productcategory_id"
                        " FROM Mage_CustomersGroupsPricesByCategories g"
                        " LEFT JOIN ProductsCategories c ON c.productcategory_id = g.customergroupprice_productcategory_id AND c.productcategory_company_id = :c"
                        " WHERE g.customergroupprice_customergroup_entity_id = :g AND g.customergroupprice_customergroup_site_id = :s"
                        " ORDER BY g.customergroupprice_customergroup_entity_id, g.customergroupprice_customergroup_site_id, g.customergroupprice_productcategory_id"),
         {{QStringLiteral("c"), m_who.company}, {QStringLiteral("g"), m_group}, {QStringLiteral("s"), site()}});
    m_byCategory->setEditingEnabled(true);
    m_reading = false;
}

void TMageTables_form::readAttributes()
{
    // No guard is needed here, as this model has no handler that notes edits.
    load(m_attributes, m_db,
         QStringLiteral("SELECT attribute_entity_id, attribute_code, attribute_type, attribute_required, attribute_scope, attribute_sync, master_attribute_entity_id"
                        " FROM Mage_Attributes WHERE attribute_site_id = :s ORDER BY attribute_entity_id"),
         {{QStringLiteral("s"), site()}});
}

void TMageTables_form::readQueue()
{
    // The queue table may be absent from a database. The grid is then emptied and the count below
    // shows 0 instead of an error.
    if (!lists::tableExists(m_db, QStringLiteral("Mage_Import_Actions"))) {
        m_queue->clear();
    } else {
        // Left joins keep an action in the list even if its site or product is not found; only the
        // titles stay empty.
        load(m_queue, m_db,
             QStringLiteral("SELECT s.site_title, a.actionID, a.actionType, a.action_erpID, a.action_erpCode, p.product_title, a.action_eshopID, a.actionData,"
                            " a.actionCreated, a.actionStarted, a.actionFinished FROM Mage_Import_Actions a"
                            " LEFT JOIN Mage_Sites s ON s.site_id = a.action_site_id"
                            " LEFT JOIN Products p ON p.product_id = a.action_erpID AND p.product_company_id = :c ORDER BY a.actionID"),
             {{QStringLiteral("c"), m_who.company}});
    }
    m_result->setText(QStringLiteral("Αποτελέσματα : %1").arg(m_queue->rowCount()));
}

void TMageTables_form::refresh()
{
    try {
        m_reading = true;
        // Clearing the combo loses the current choice, so the site id is taken first and looked up
        // again after the refill.
        const qint64 current = site();
        m_site->clear();
        for (const MageSite &s : mageSites(m_db))
            m_site->addItem(s.title, s.id);
        // If the site no longer exists, findData gives -1 and the first site is taken.
        const int i = m_site->findData(current);
        m_site->setCurrentIndex(i < 0 ? 0 : i);
        m_reading = false;
        // Reloads all tables and thereby drops edits that were not stored.
        siteChanged();
    } catch (const DbError &e) {
        // A failed read must not leave the guard set, or later edits and changes of tab would be
        // ignored.
        m_reading = false;
        say(e.message());
    }
}

bool TMageTables_form::storeByCategory()
{
    // The loop header has no increment, because taking an entry out moves the next one into its
    // place. With entries sets, prices, prices, k goes to 1 after the first, then both price
    // entries are taken at 1.
    for (int k = 0; k < m_pending.size();) {
        if (m_pending[k].first != m_byCategory) {
            ++k;
            continue;
        }
        const int r = m_pending.takeAt(k).second;
        auto num = [&](int c) { return m_byCategory->value(r, c); };
        // Saves under m_group, the group whose rows are loaded, and not under the focused row,
        // which may already be another. VAT and percentage stay variants, so an empty cell is not
        // turned into 0.
        proc::Mage_StoreGroupCategoryPrice(m_db, {.User_id = m_who.user, .Site_id = site(), .Group_id = m_group,
                                                  .ProductCategory_id = num(5).toLongLong(), .active = num(1).toBool() ? 1 : 0,
                                                  .price_field = num(2).toString(), .vat_percent = num(3), .price_percent = num(4)});
    }
    return true;
}

bool TMageTables_form::store()
{
    try {
        QWidget *page = m_tabs->currentWidget();
        // Saves the tab in front only. Categories live in a tree with a pending list of ids, so
        // they take their own path and return before the grid rows are looked at.
        if (page == m_categories) {
            for (QTreeWidgetItemIterator it(m_categories); *it; ++it) {
                const qint64 id = (*it)->data(0, Qt::UserRole).toLongLong();
                // Walks the whole tree to reach the current check marks but writes only the
                // categories that were changed, in tree order and not in the order of the clicks.
                if (m_pendingCategories.contains(id))
                    proc::Mage_StoreCategory(m_db, {.User_id = m_who.user, .Site_id = site(), .Entity_id = id, .is_default = (*it)->checkState(4) == Qt::Checked ? 1 : 0});
            }
            m_pendingCategories.clear();
            readCategories();
            return true;
        }
        if (page == m_groupsPage)
            storeByCategory();
        // The rows in the order they were edited: a cleared flag goes before the new one.
        for (int k = 0; k < m_pending.size();) {
            auto [m, r] = m_pending[k];
            // Decides whether a pending row belongs to the open tab. By-category rows are not
            // matched here, since storeByCategory has already taken them out of the list.
            const bool here = (page == m_groupsPage && m == m_groups) || (m == m_sets && m_tabs->indexOf(page) == 0)
                              || (m == m_availabilities && m_tabs->indexOf(page) == 2);
            if (!here) {
                ++k;
                continue;
            }
            // Removes the entry without advancing k, for the same reason as in storeByCategory.
            // The model and row were copied out above, so they remain valid.
            m_pending.removeAt(k);
            if (m == m_sets)
                proc::Mage_StoreAttributeSet(m_db, {.User_id = m_who.user, .Site_id = site(), .Entity_id = m->value(r, 0).toLongLong(), .is_default = m->value(r, 2).toBool() ? 1 : 0});
            else if (m == m_availabilities)
                proc::Mage_StoreAvailability(m_db, {.User_id = m_who.user, .Site_id = site(), .Option_id = m->value(r, 4).toLongLong(),
                                                    .New_option_id = m->value(r, 0).toLongLong(), .is_instock = m->value(r, 2).toBool() ? 1 : 0,
                                                    .is_outofstock = m->value(r, 3).toBool() ? 1 : 0});
            else
                proc::Mage_StoreCustomerGroup(m_db, {.User_id = m_who.user, .Site_id = site(), .Entity_id = m->value(r, 0).toLongLong(), .vat_percent = m->value(r, 2),
                                                     .price_field = m->value(r, 3).toString(), .price_percent = m->value(r, 4)});
        }
        // Reads the tab again, so the grid shows what the database holds after the procedures have
        // run, not what was typed.
        readTab(m_tabs->currentIndex());
        return true;
    } catch (const DbError &e) {
        say(e.message());
        return false;
    }
}

void TMageTables_form::runSync(int index)
{
    const WholeSync &w = wholeSyncs().at(index);
    // Starts from the entry's own setting and is replaced by the result of the run. If the user
    // declines or the run fails, the setting alone decides about the reload below.
    bool refresh = w.refreshAfter;
    if (m_prompts.ask(mage::SyncQuestion)) {
        // The hourglass while the guard and the call run, restored on every path.
        BusyAction busy(findChild<QPushButton *>(w.name));
        try {
            // The user has already agreed, so the inner prompts answer yes to further questions
            // while messages still go to the real prompt.
            refresh = runWholeSync(m_db, m_who, {m_prompts.say, [](const QString &) { return true; }}, w);
        } catch (const DbError &e) {
            say(e.message());
        }
    }
    // The local variable hides the method of the same name, hence this->. If no full reload is
    // due, the queue alone is read again while the tasks tab is open, as a run may have added
    // actions.
    if (refresh)
        this->refresh();
    else if (m_tabs->currentIndex() == m_tabs->count() - 1)
        readQueue();
}

// ------------------------------------------------------------------ one product's details

TMageDetailTables_form::TMageDetailTables_form(QWidget *parent)
    : TMageDetailTables_form(DataModule::instance()->Varnholt(), {sessionUser(), sessionCompany()},
                             {{[](const QString &t) { tell(kTablesCaption, t); }, [](const QString &t) { return askYesNo(kTablesCaption, t); }},
                              [](const QString &t) {
                                  // Cancel is the default button, so pressing Enter without
                                  // reading does not confirm the warning.
                                  return QMessageBox::warning(QApplication::activeWindow(), kTablesCaption, t, QMessageBox::Ok | QMessageBox::Cancel,
                                                              QMessageBox::Cancel)
                                         == QMessageBox::Ok;
                              }},
                             parent)
{
}

// m_prompts is copied out of `hooks` before `hooks` is moved into m_details. Members are
// initialised in the order of their declaration, so m_prompts has to stay declared ahead of
// m_details.
TMageDetailTables_form::TMageDetailTables_form(Database &db, Who who, MageDetails::Hooks hooks, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_who(who), m_prompts(hooks.prompts), m_details(db, who, std::move(hooks))
{
    setObjectName(QStringLiteral("MageDetailTables_form"));
    setProperty("formClass", QStringLiteral("TMageDetailTables_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTablesCaption);
    // The way the picker is shown is a replaceable function, so a caller can supply the answer
    // without a modal dialog. It must return 1 for a confirmed choice, as ShowMyModal does.
    showPicker = [](TMage_ProductsCategories_Select_form &p) { return p.ShowMyModal(); };
    build();
}

void TMageDetailTables_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    m_siteTitle = new QLabel(this);
    m_siteTitle->setObjectName(QStringLiteral("site_label"));
    QFont big = m_siteTitle->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    m_siteTitle->setFont(big);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state_label"));
    m_codeLabel = new QLabel(this);
    m_codeLabel->setObjectName(QStringLiteral("code_label"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("title_label"));
    head->addWidget(m_siteTitle, 0, 0);
    head->addWidget(m_state, 1, 0);
    head->addWidget(m_codeLabel, 0, 1);
    head->addWidget(m_titleLabel, 1, 1);
    layout->addLayout(head);

    // One row per column: field, caption and a kind letter. b is a flag, d a date, D a date with
    // time and t a text; anything else is an integer. refresh fills the grid by these field names,
    // and readRow finds its values by them, including the hidden ids at the end.
    const char *gridCaptions[][3] = {
        {"site_title", "Site", "t"}, {"detail_visible", "Να υπάρχει", "b"}, {"detail_sync", "Να συγχρονίζει", "b"},
        {"detail_product_id", "Kovira ID", "i"}, {"detail_entity_id", "Magento ID", "i"}, {"detail_status_id", "Κατάσταση", "s"},
        {"detail_stocksenario_id", "Διαχείριση Τεμαχίων", "k"}, {"availability_title", "Διαθεσιμότητα όταν (Τεμάχια = 0)", "t"},
        {"attributeset_title", "Σετ Χαρακτηριστικών", "t"}, {"taxclass_title", "Κλάση Φ.Π.Α.", "t"}, {"detail_categories_entities_ids", "Κατηγορίες", "t"},
        {"detail_price_field", "Κανονική Τιμή", "t"}, {"detail_special_price_field", "Τιμή Έκπτωσης", "t"}, {"detail_store_price_field", "Τιμή Καταστήματος", "t"},
        {"detail_msrp_price_field", "Τιμή Κατασκευαστή", "t"}, {"detail_news_from_date", "Νέο από", "d"}, {"detail_news_to_date", "Νέο έως", "d"},
        {"detail_special_from_date", "Προσφορά από", "d"}, {"detail_special_to_date", "Προσφορά έως", "d"},
        {"detail_sync_group_prices", "Να συγχρονίζει Γκρουπ Τιμών", "b"}, {"detail_sync_tier_prices", "Να συγχρονίζει Τιμές ανά Τεμάχια", "b"},
        {"detail_last_sync_product_detail_datetime", "Τελ. Συγχρονισμός Προϊόντος", "D"}, {"detail_last_sync_product_detail_has_error", "Πρόβλημα", "b"},
        {"detail_last_sync_group_prices_datetime", "Τελ. Συγχρονισμός Γκρουπ Τιμών", "D"}, {"detail_last_sync_group_prices_has_error", "Πρόβλημα", "b"},
        {"detail_last_sync_tier_prices_datetime", "Τελ. Συγχρονισμός Γκρουπ Τιμών Τεμαχίων", "D"}, {"detail_last_sync_tier_prices_has_error", "Πρόβλημα", "b"},
        {"detail_site_id", "", "i"}, {"detail_attributeset_entity_id", "", "i"}, {"detail_taxclass_entity_id", "", "i"}, {"detail_availability_option_id", "", "i"},
    };
    QList<GridColumn> columns;
    for (const auto &c : gridCaptions) {
        const char kind = c[2][0];
        ColumnType t = kind == 'b' ? ColumnType::Bool : kind == 'd' ? ColumnType::Date : kind == 'D' ? ColumnType::DateTime : kind == 't' ? ColumnType::Text : ColumnType::Integer;
        GridColumn g = col(c[0], c[1], t);
        // Kinds s and k hold integer codes that the grid shows as texts. Code 2 in
        // detail_status_id, for example, appears as its title from this list while the cell keeps
        // the number that readRow needs for the combo.
        if (kind == 's')
            g.codeTitles = {{1, QStringLiteral("ESHOP->ΕΝΕΡΓΟ by USER or MANAGE STOCK")}, {2, QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by User")}, {3, QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by MANAGE STOCK")}};
        if (kind == 'k')
            g.codeTitles = {{1, QStringLiteral("NO MANAGE STOCK")}, {2, QStringLiteral("MANAGE STOCK->NOT VISIBLE")}, {3, QStringLiteral("MANAGE STOCK->VISIBLE->OUT OF STOCK")},
                            {4, QStringLiteral("MANAGE STOCK->VISIBLE->BACK ORDER")}};
        columns << g;
    }
    m_siteRows = new GridTableModel(columns, this);
    m_siteGrid = gridFor(this, m_siteRows, "sites_grid");
    // These ids are needed in the rows, because focusSite and readRow use them to find the site
    // and select the combo entries, but they mean nothing to the user.
    for (const char *hidden : {"detail_site_id", "detail_attributeset_entity_id", "detail_taxclass_entity_id", "detail_availability_option_id"})
        m_siteGrid->setColumnVisible(QLatin1String(hidden), false);
    m_siteGrid->setMaximumHeight(130);
    layout->addWidget(m_siteGrid);
    connect(m_siteGrid, &DataGrid::focusedRowChanged, this, [this](int row) { focusSite(row); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("DetailTabs"));
    layout->addWidget(m_tabs, 1);
    auto *general = new QWidget(this);
    auto *gl = new QHBoxLayout(general);
    auto *form = new QFormLayout;
    gl->addLayout(form, 2);
    m_syncBox = new QCheckBox(general);
    m_syncBox->setObjectName(QStringLiteral("sync_check"));
    m_visible = new QCheckBox(general);
    m_visible->setObjectName(QStringLiteral("visible_check"));
    m_entity = new QLabel(general);
    m_tax = new QComboBox(general);
    m_tax->setObjectName(QStringLiteral("taxclass_combo"));
    m_tax->installEventFilter(this);
    m_set = new QComboBox(general);
    m_set->setObjectName(QStringLiteral("attributeset_combo"));
    m_changeSet = new QPushButton(QStringLiteral("..."), general);
    m_changeSet->setObjectName(QStringLiteral("changeset_btn"));
    m_changeSet->setFixedWidth(28);
    auto *setRow = new QHBoxLayout;
    setRow->addWidget(m_set, 1);
    setRow->addWidget(m_changeSet);
    m_categories = new QLineEdit(general);
    m_categories->setObjectName(QStringLiteral("categories_edit"));
    // The list of ids is filled from the picker only; typing is blocked here, which keeps the
    // comma-separated form that storeRow's message describes.
    m_categories->setReadOnly(true);
    auto *pick = new QPushButton(QStringLiteral("..."), general);
    pick->setObjectName(QStringLiteral("categories_btn"));
    pick->setFixedWidth(28);
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(m_categories, 1);
    catRow->addWidget(pick);
    m_status = new QComboBox(general);
    m_status->setObjectName(QStringLiteral("status_combo"));
    mageui::fillStatus(m_status);
    m_stock = new QComboBox(general);
    m_stock->setObjectName(QStringLiteral("stock_combo"));
    mageui::fillStockScenario(m_stock);
    m_availability = new QComboBox(general);
    m_availability->setObjectName(QStringLiteral("availability_combo"));
    const char *priceNames[4] = {"price_combo", "special_price_combo", "store_price_combo", "msrp_price_combo"};
    for (int i = 0; i < 4; ++i) {
        m_priceFields[i] = new QComboBox(general);
        m_priceFields[i]->setObjectName(QLatin1String(priceNames[i]));
        fillPriceFields(m_priceFields[i], true);
    }
    for (int i = 0; i < 4; ++i) {
        m_dates[i] = new QDateEdit(general);
        m_dates[i]->setCalendarPopup(true);
        m_dates[i]->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The minimum date stands for "no date": the special text makes it look blank. readRow
        // sets it for an empty value and storeRow turns it back into an empty one, so all three
        // places must agree.
        m_dates[i]->setMinimumDate(QDate(1900, 1, 1));
        m_dates[i]->setSpecialValueText(QStringLiteral(" "));
    }
    auto pair = [&](QDateEdit *a, QDateEdit *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(QStringLiteral("Έως :"), general));
        h->addWidget(b);
        return h;
    };
    m_lastSync = new QLabel(general);
    form->addRow(QStringLiteral("Να συγχρονίζει :"), m_syncBox);
    form->addRow(QStringLiteral("Να είναι ορατό :"), m_visible);
    form->addRow(QStringLiteral("Magento ID :"), m_entity);
    form->addRow(QStringLiteral("Κλάση Φ.Π.Α. :"), m_tax);
    form->addRow(QStringLiteral("Σετ Χαρακτηριστικών :"), setRow);
    form->addRow(QStringLiteral("Κατηγορίες :"), catRow);
    form->addRow(QStringLiteral("Κατάσταση :"), m_status);
    form->addRow(QStringLiteral("Διαχείριση Τεμαχίων :"), m_stock);
    form->addRow(QStringLiteral("Διαθεσιμότητα :"), m_availability);
    form->addRow(QStringLiteral("Κανονική Τιμή :"), m_priceFields[0]);
    form->addRow(QStringLiteral("Τιμή Έκπτωσης :"), m_priceFields[1]);
    form->addRow(QStringLiteral("Τιμή Καταστήματος :"), m_priceFields[2]);
    form->addRow(QStringLiteral("Τιμή Κατασκευαστή :"), m_priceFields[3]);
    form->addRow(QStringLiteral("Νέο Από :"), pair(m_dates[0], m_dates[1]));
    form->addRow(QStringLiteral("Προσφορά Από :"), pair(m_dates[2], m_dates[3]));
    form->addRow(QStringLiteral("Τελεύταια Ημ. Συγχρ. :"), m_lastSync);
    auto *prices = new QGroupBox(QStringLiteral(" Ανάλυση τιμών "), general);
    prices->setObjectName(QStringLiteral("prices_group"));
    auto *pl = new QGridLayout(prices);
    const QList<std::pair<QString, QString>> choices = magePriceChoices();
    for (int i = 0; i < choices.size(); ++i) {
        // The first two choices have names of their own, and numbering starts with the third: i =
        // 2 gives price 1, and i = 13 gives price 12.
        const QString label = i == 0 ? QStringLiteral("Τιμή Λιανικής :") : i == 1 ? QStringLiteral("Τιμή Χονδρικής :") : QStringLiteral("Τιμή %1 :").arg(i - 1);
        auto *l = new QLabel(label, prices);
        // The label is named after its column, so the loop below can find it when the session has
        // a caption for that price. Numbers are padded to two digits there: 5 looks for
        // label_product_price05.
        l->setObjectName(QStringLiteral("label_") + choices[i].first);
        auto *e = new QLineEdit(prices);
        e->setObjectName(choices[i].first);
        e->setAlignment(Qt::AlignRight);
        m_prices.insert(choices[i].first, e);
        // Eleven prices stand below each other, then a new pair of columns starts. For i = 13 the
        // row is 13 % 11 = 2 and the pair is 13 / 11 = 1, so the label goes to column 2 and the
        // field to column 3.
        pl->addWidget(l, i % 11, (i / 11) * 2);
        pl->addWidget(e, i % 11, (i / 11) * 2 + 1);
    }
    // The price captions of the session for "Τιμή 1 :" … "Τιμή 20 :".
    if (Session::current())
        for (int i = 1; i <= 20; ++i)
            if (auto c = PriceCaption(QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0')), *Session::current()); c && !c->trimmed().isEmpty())
                if (auto *l = prices->findChild<QLabel *>(QStringLiteral("label_product_price%1").arg(i, 2, 10, QLatin1Char('0'))))
                    l->setText(*c + QStringLiteral(" :"));
    gl->addWidget(prices, 1);
    m_tabs->addTab(general, QStringLiteral("Γενικά"));

    m_groupPage = new QWidget(this);
    auto *gp = new QFormLayout(m_groupPage);
    m_syncGroups = new QCheckBox(m_groupPage);
    m_lastGroupSync = new QLabel(m_groupPage);
    gp->addRow(QStringLiteral("Να συγχρονίζει Group Τιμών :"), m_syncGroups);
    gp->addRow(QStringLiteral("Τελευταία Ημ. Συγχρ. Group Τιμών :"), m_lastGroupSync);
    // store reads these columns by number: 1 active, 2 manual, 3 price and the hidden 4 for the
    // customer group. The title in column 0 is for display.
    m_groupPrices = new GridTableModel({col("customergroup_title", "Γκρουπ Πελατών", ColumnType::Text, false, 200), col("groupprice_isactive", "Ενεργό", ColumnType::Bool, true),
                                        col("groupprice_ismanual", "Χειροκίνητο", ColumnType::Bool, true), col("groupprice_price", "Τιμή", ColumnType::Decimal, true),
                                        col("groupprice_customergroup_entity_id", "", ColumnType::Integer)},
                                       this);
    connect(m_groupPrices, &GridDataModel::cellEdited, this, [this](int row) {
        if (!m_pendingGroups.contains(row))
            m_pendingGroups << row;
    });
    connect(m_groupPrices, &GridDataModel::cellRefused, this, [this](int, const QString &, const QVariant &typed) {
        m_prompts.say(QStringLiteral("Μη αποδεκτή τιμή: %1").arg(typed.toString()));
    });
    m_groupGrid = gridFor(m_groupPage, m_groupPrices, "groupprices_grid", true);
    m_groupGrid->setColumnVisible(QStringLiteral("groupprice_customergroup_entity_id"), false);
    gp->addRow(m_groupGrid);
    m_tabs->addTab(m_groupPage, QStringLiteral("Group Τιμών"));

    m_tierPage = new QWidget(this);
    auto *tp = new QFormLayout(m_tierPage);
    m_syncTiers = new QCheckBox(m_tierPage);
    m_lastTierSync = new QLabel(m_tierPage);
    tp->addRow(QStringLiteral("Να συγχρονίζει Τιμές ανά Τεμάχια :"), m_syncTiers);
    tp->addRow(QStringLiteral("Τελευταία Ημ. Συγχρ. Τιμών Τεμαχίων :"), m_lastTierSync);
    // storeTierPrices, newTierPrice and deleteTierPrice depend on this order. The hidden
    // tierprice_id in column 6 tells a stored row, with an id above 0, from a new one.
    m_tierPrices = new GridTableModel({col("tierprice_customergroup_entity_id", "Γκρουπ Πελατών", ColumnType::Integer, true, 200),
                                       col("tierprice_isactive", "Ενεργό", ColumnType::Bool, true), col("tierprice_ismanual", "Χειροκίνητο", ColumnType::Bool, true),
                                       col("tierprice_price", "Τιμή", ColumnType::Decimal, true), col("tierprice_qtyabove", "Ποσότητα πάνω από", ColumnType::Decimal, true),
                                       col("tierprice_from_customergroup_entity_id", "Από Group Πελατών", ColumnType::Integer, true, 200),
                                       col("tierprice_id", "", ColumnType::Integer)},
                                      this);
    connect(m_tierPrices, &GridDataModel::cellEdited, this, [this](int row) {
        if (!m_pendingTiers.contains(row))
            m_pendingTiers << row;
    });
    m_tierGrid = gridFor(m_tierPage, m_tierPrices, "tierprices_grid", true);
    m_tierGrid->setColumnVisible(QStringLiteral("tierprice_id"), false);
    // Both group columns choose among the focused site's groups.
    auto groups = [this](QComboBox *box) {
        // Reads m_siteGroups when it is called, so the same two delegates serve every site. The
        // blank entry has no data and allows a tier price without a group.
        box->addItem(QString(), QVariant());
        for (const auto &[id, title] : std::as_const(m_siteGroups))
            box->addItem(title, id);
    };
    m_tierGrid->view()->setItemDelegateForColumn(0, new ChoiceDelegate(groups, m_tierGrid));
    m_tierGrid->view()->setItemDelegateForColumn(5, new ChoiceDelegate(groups, m_tierGrid));
    tp->addRow(m_tierGrid);
    auto *tierButtons = new QHBoxLayout;
    auto *addTier = new QPushButton(QStringLiteral("Νέα Καταχώρηση"), m_tierPage);
    addTier->setObjectName(QStringLiteral("tier_new_btn"));
    auto *deleteTier = new QPushButton(QStringLiteral("Διαγραφή"), m_tierPage);
    deleteTier->setObjectName(QStringLiteral("tier_delete_btn"));
    tierButtons->addWidget(addTier);
    tierButtons->addWidget(deleteTier);
    tierButtons->addStretch();
    tp->addRow(tierButtons);
    connect(addTier, &QPushButton::clicked, this, &TMageDetailTables_form::newTierPrice);
    connect(deleteTier, &QPushButton::clicked, this, [this] {
        // The question comes before the row is looked up, and deleteTierPrice itself does not ask
        // again.
        if (m_prompts.ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
            deleteTierPrice(m_tierGrid->focusedRow());
    });
    m_tabs->addTab(m_tierPage, QStringLiteral("Τιμές / Τεμάχια"));

    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("clear_btn"), QStringLiteral("Καθαρισμός τελευταίας εντολής")), &QPushButton::clicked, this, [this] {
        // The edits are saved first, because refresh below would overwrite them. If saving fails,
        // the last command is left as it is.
        if (!store())
            return;
        try {
            proc::Mage_Sync_ProductClearLastActionData(m_db, {.User_id = m_who.user, .param_product_id = m_product});
        } catch (const DbError &e) {
            m_prompts.say(e.message());
        }
        refresh();
    });
    connect(bar->add(QStringLiteral("fix_btn"), QStringLiteral("Διόρθωση από Magento")), &QPushButton::clicked, this, [this] {
        // Works on the product by its number alone: it neither saves the open edits nor reloads
        // the window afterwards.
        try {
            proc::Mage_Sync_DataFromMagento(m_db, {.User_id = m_who.user, .sync_from_kovira_to_magento = 1, .product_ids = QString::number(m_product)});
        } catch (const DbError &e) {
            m_prompts.say(e.message());
        }
    });
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση")), &QPushButton::clicked, this, &TMageDetailTables_form::refresh);
    QPushButton *storeButton = bar->add(QStringLiteral("store_btn"), QStringLiteral("Αποθήκευση"));
    storeButton->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    connect(storeButton, &QPushButton::clicked, this, [this] { store(); });
    m_sync = bar->add(QStringLiteral("sync_btn"), QStringLiteral("Συγχρονισμός"));
    connect(m_sync, &QPushButton::clicked, this, &TMageDetailTables_form::synchronise);
    layout->addLayout(bar);

    connect(pick, &QPushButton::clicked, this, &TMageDetailTables_form::pickCategories);
    // The set of a product already in Magento: the other sets of the site, chosen anew.
    connect(m_changeSet, &QPushButton::clicked, this, [this] {
        // Enabling the combo has a second effect: synchronise passes the enabled state on together
        // with the chosen set. The current set is taken out of the list so that only a different
        // one can be picked. The next readRow locks the combo again.
        const QVariant current = m_set->currentData();
        m_set->setEnabled(true);
        const int i = m_set->findData(current);
        if (i >= 0)
            m_set->removeItem(i);
        m_set->showPopup();
    });
    resize(1100, 720);
}

// Opens the window on a product and loads it at once. The id is used together with the code that
// is set at that moment.
void TMageDetailTables_form::Set_Product_id(int product)
{
    m_product = product;
    GetData();
}

void TMageDetailTables_form::Set_Product_code(const QString &code)
{
    m_code = code;
    m_details.open(m_product, code);
    m_codeLabel->setText(code);
    // The title is looked up with the company as well as the product id, so a product of another
    // company gives no title.
    const QString title = m_db.scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                      {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_who.company}})
                              .toString();
    m_titleLabel->setText(title);
}

void TMageDetailTables_form::GetData()
{
    if (!m_details.open(m_product, m_code)) {
        // Setting the product to 0 is what makes refresh, store, newTierPrice and pickCategories
        // refuse to work, in addition to the window being disabled.
        m_product = 0;
        m_siteRows->clear();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const QList<MageSite> sites = mageSites(m_db);
    // With exactly one site there is nothing to choose, so the grid is hidden. Its model is still
    // filled, and the details are read from it.
    m_siteGrid->setVisible(sites.size() != 1);
    refresh();
}

void TMageDetailTables_form::refresh()
{
    if (m_product <= 0)
        return;
    try {
        // The rows are about to be replaced, so the focused position is kept; no focus counts as
        // the first row.
        const int keep = qMax(0, m_siteGrid->focusedRow());
        const ResultSet rs = m_details.rows();
        QList<QVariantList> rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QVariantList row;
            // Copies the values by field name in the order of the grid's columns, so the order in
            // the result set does not matter.
            for (const GridColumn &c : m_siteRows->columns())
                row << rs.value(r, c.field);
            rows << row;
        }
        m_siteRows->setRows(rows);
        // Stays on the same row if it still exists. With row 2 kept and two rows left, it goes to
        // row 1; with no rows it passes -1, and focusSite then sets the site to 0.
        focusSite(qMin(keep, rows.size() - 1));
        // A successful synchronise switches this button off; a reload makes it available again.
        m_sync->setEnabled(true);
    } catch (const DbError &e) {
        m_prompts.say(e.message());
    }
}

// Expects a query with the id first, the title second and the site as :s. The ids are stored as
// 64-bit numbers, which selectData looks for.
void TMageDetailTables_form::fillList(QComboBox *box, const QString &sql, bool empty)
{
    box->clear();
    if (empty)
        box->addItem(QString(), QVariant());
    QSqlQuery &q = m_db.exec(sql, {{QStringLiteral("s"), m_siteId}});
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0).toLongLong());
    q.finish();
}

void TMageDetailTables_form::tabsBySite()
{
    QString params;
    for (const MageSite &s : mageSites(m_db))
        if (s.id == m_siteId)
            params = s.parameters;
    const SiteDefaults d = siteDefaults(params);
    m_tabs->setTabVisible(m_tabs->indexOf(m_groupPage), d.syncGroupPrices);
    m_tabs->setTabVisible(m_tabs->indexOf(m_tierPage), d.syncTierPrices);
}

void TMageDetailTables_form::focusSite(int row)
{
    // Site 0 means that no site is chosen. store and newTierPrice test for it and do nothing.
    if (row < 0 || row >= m_siteRows->rowCount()) {
        m_siteId = 0;
        return;
    }
    // Must come before all the reads below, since each of them binds or compares m_siteId.
    m_siteId = m_siteRows->value(row, m_siteRows->columnIndex(QStringLiteral("detail_site_id"))).toLongLong();
    m_siteTitle->setText(m_siteRows->value(row, 0).toString());
    try {
        // The combos are filled before readRow, which can only select entries that are already
        // there. Each site has its own classes, sets and availabilities, so they are rebuilt on
        // every change.
        fillList(m_tax, QStringLiteral("SELECT taxclass_entity_id, taxclass_title FROM Mage_TaxClasses WHERE taxclass_site_id = :s ORDER BY taxclass_entity_id"));
        fillList(m_set, QStringLiteral("SELECT attributeset_entity_id, attributeset_title FROM Mage_AttributesSets WHERE attributeset_site_id = :s ORDER BY attributeset_entity_id"));
        fillList(m_availability, QStringLiteral("SELECT availability_option_id, availability_title FROM Mage_Availabilities WHERE availability_site_id = :s ORDER BY availability_option_id"));
        readRow();
        readPrices();
        readGroupPrices();
        readTierPrices();
        tabsBySite();
    } catch (const DbError &e) {
        m_prompts.say(e.message());
    }
}

void TMageDetailTables_form::readRow()
{
    const int row = qMax(0, m_siteGrid->focusedRow());
    // Finds the row by site id, because the grid's focus may not match the site yet after a
    // reload. The focused row is used only if the site is not among the rows.
    int r = -1;
    for (int k = 0; k < m_siteRows->rowCount(); ++k)
        if (m_siteRows->value(k, m_siteRows->columnIndex(QStringLiteral("detail_site_id"))).toLongLong() == m_siteId)
            r = k;
    if (r < 0)
        r = row;
    auto v = [&](const char *f) { return m_siteRows->value(r, m_siteRows->columnIndex(QLatin1String(f))); };
    // The flags and prices columns straight from the row as stored.
    const ResultSet rs = m_details.rows();
    // Takes a value from a fresh read of the rows, for the site in question; an unknown site gives
    // an empty value. The dates below use it.
    auto raw = [&](const char *f) {
        for (int k = 0; k < rs.rowCount(); ++k)
            if (rs.value(k, QStringLiteral("detail_site_id")).toLongLong() == m_siteId)
                return rs.value(k, QLatin1String(f));
        return QVariant();
    };
    m_syncBox->setChecked(v("detail_sync").toBool());
    m_visible->setChecked(v("detail_visible").toBool());
    m_entityId = v("detail_entity_id");
    m_entity->setText(m_entityId.isNull() ? QString() : m_entityId.toString());
    selectData(m_tax, v("detail_taxclass_entity_id"));
    selectData(m_set, v("detail_attributeset_entity_id"));
    selectData(m_availability, v("detail_availability_option_id"));
    selectData(m_status, v("detail_status_id"));
    selectData(m_stock, v("detail_stocksenario_id"));
    m_categories->setText(v("detail_categories_entities_ids").toString());
    const char *fields[4] = {"detail_price_field", "detail_special_price_field", "detail_store_price_field", "detail_msrp_price_field"};
    // Converted to text, so selectData compares without regard to case and an empty value finds
    // the blank entry.
    for (int i = 0; i < 4; ++i)
        selectData(m_priceFields[i], v(fields[i]).toString());
    const char *dates[4] = {"detail_news_from_date", "detail_news_to_date", "detail_special_from_date", "detail_special_to_date"};
    for (int i = 0; i < 4; ++i) {
        const QDate d = raw(dates[i]).toDate();
        // An empty or invalid date becomes the minimum date, which the field shows as blank.
        m_dates[i]->setDate(d.isValid() ? d : m_dates[i]->minimumDate());
    }
    m_syncGroups->setChecked(v("detail_sync_group_prices").toBool());
    m_syncTiers->setChecked(v("detail_sync_tier_prices").toBool());
    m_lastSync->setText(v("detail_last_sync_product_detail_datetime").toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    m_lastGroupSync->setText(v("detail_last_sync_group_prices_datetime").toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    m_lastTierSync->setText(v("detail_last_sync_tier_prices_datetime").toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // In Magento already: the set is locked, changed only through its button.
    const bool inMagento = m_entityId.toLongLong() > 0;
    // An entity id above 0 means the product exists in Magento. An empty id converts to 0, so a
    // new product can choose its set freely and has no need of the change button.
    m_set->setEnabled(!inMagento);
    m_changeSet->setVisible(inMagento);
    const DetailState st = detailState(m_entityId, v("detail_last_sync_product_detail_has_error").toBool(), v("detail_last_sync_group_prices_has_error").toBool(),
                                       v("detail_last_sync_tier_prices_has_error").toBool());
    m_state->setText(st.text);
    m_state->setStyleSheet(st.colour == DetailState::Red ? QStringLiteral("color: red;") : st.colour == DetailState::Green ? QStringLiteral("color: green;") : QStringLiteral("color: black;"));
}

void TMageDetailTables_form::readPrices()
{
    m_priceTexts.clear();
    const QMap<QString, QVariant> p = m_details.prices();
    for (auto it = m_prices.constBegin(); it != m_prices.constEnd(); ++it) {
        const QVariant v = p.value(it.key());
        // Keeps the exact text put into each field, so store can tell by comparison which prices
        // were typed over. A stored 12.346 is shown with two decimals; as the text is unchanged on
        // saving, it is not sent and keeps its third decimal.
        const QString text = v.isNull() ? QString() : amountLocale().toString(v.toDouble(), 'f', 2);
        it.value()->setText(text);
        m_priceTexts.insert(it.key(), text);
    }
}

void TMageDetailTables_form::readGroupPrices()
{
    // The pending row numbers refer to the rows being replaced, so they are dropped before the
    // load.
    m_pendingGroups.clear();
    // The inner join limits the prices to a product of this company. The group is joined from the
    // left, so a price remains visible even if its group has no title on this site.
    load(m_groupPrices, m_db,
         QStringLiteral("SELECT g.customergroup_title, COALESCE(p.groupprice_isactive, 0) AS groupprice_isactive, COALESCE(p.groupprice_ismanual, 0) AS groupprice_ismanual,"
                        " p.groupprice_price, p.groupprice_customergroup_entity_id FROM Mage_GroupsPrices p"
                        " JOIN Products pr ON pr.product_id = p.groupprice_product_id AND pr.product_company_id = :c"
                        " LEFT JOIN Mage_CustomersGroups g ON g.customergroup_site_id = p.groupprice_site_id AND g.customergroup_entity_id = p.groupprice_customergroup_entity_id"
                        " WHERE p.groupprice_product_id = :p AND p.groupprice_site_id = :s ORDER BY p.groupprice_customergroup_entity_id"),
         {{QStringLiteral("c"), m_who.company}, {QStringLiteral("p"), m_product}, {QStringLiteral("s"), m_siteId}});
    m_groupPrices->setEditingEnabled(true);
}

void TMageDetailTables_form::readTierPrices()
{
    m_pendingTiers.clear();
    // The site's groups are read before the prices, because the delegates of both group columns
    // need them to show titles instead of ids.
    m_siteGroups.clear();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT customergroup_entity_id, customergroup_title FROM Mage_CustomersGroups WHERE customergroup_site_id = :s"
                                            " ORDER BY customergroup_entity_id"),
                             {{QStringLiteral("s"), m_siteId}});
    while (q.next())
        m_siteGroups << std::pair{q.value(0).toLongLong(), q.value(1).toString()};
    q.finish();
    load(m_tierPrices, m_db,
         QStringLiteral("SELECT t.tierprice_customergroup_entity_id, COALESCE(t.tierprice_isactive, 0) AS tierprice_isactive, COALESCE(t.tierprice_ismanual, 0) AS tierprice_ismanual,"
                        " t.tierprice_price, t.tierprice_qtyabove, t.tierprice_from_customergroup_entity_id, t.tierprice_id"
                        " FROM Mage_TierPrices t JOIN Products pr ON pr.product_id = t.tierprice_product_id AND pr.product_company_id = :c"
                        " WHERE t.tierprice_product_id = :p AND t.tierprice_site_id = :s ORDER BY t.tierprice_customergroup_entity_id, t.tierprice_qtyabove"),
         {{QStringLiteral("c"), m_who.company}, {QStringLiteral("p"), m_product}, {QStringLiteral("s"), m_siteId}});
    m_tierPrices->setEditingEnabled(true);
}

void TMageDetailTables_form::newTierPrice()
{
    if (m_product <= 0 || m_siteId <= 0)
        return;
    // The values follow the column order: group, active, manual, price, quantity, source group and
    // id. The id 0 marks a row that is not in the database yet, which deleteTierPrice tests for.
    m_tierPrices->appendRow({QVariant(), false, false, QVariant(), QVariant(), QVariant(), 0});
    // The new row is the last one, so its number is known only after it was appended. It is
    // pending from the start and is sent even if nothing is typed into it.
    m_pendingTiers << m_tierPrices->rowCount() - 1;
}

void TMageDetailTables_form::deleteTierPrice(int row)
{
    if (row < 0 || row >= m_tierPrices->rowCount())
        return;
    const qint64 id = m_tierPrices->value(row, 6).toLongLong();
    try {
        // A row that was never stored has id 0 and needs no call; the reload alone removes it. The
        // reload also drops other tier edits that were not saved.
        if (id > 0)
            proc::Mage_DeleteTierPrice(m_db, {.User_id = m_who.user, .Product_id = m_product, .Tier_id = id});
        readTierPrices();
    } catch (const DbError &e) {
        m_prompts.say(e.message());
    }
}

bool TMageDetailTables_form::storeTierPrices()
{
    for (int row : std::as_const(m_pendingTiers)) {
        auto v = [&](int c) { return m_tierPrices->value(row, c); };
        const ProcResult r = proc::Mage_StoreTierPrice(m_db, {.User_id = m_who.user, .Product_id = m_product, .Site_id = m_siteId, .Tier_id = v(6).toLongLong(),
                                                              .Group_id = v(0), .isactive = v(1).toBool() ? 1 : 0, .ismanual = v(2).toBool() ? 1 : 0,
                                                              .price = v(3), .qtyabove = v(4), .from_group_id = v(5)});
        // Stops at the first refused row and keeps the pending list, so the user can correct the
        // value and save again. Rows before it have already been sent and will be sent once more.
        if (r.returnValue == MageNoRow || r.returnValue == MageBadValue) {
            m_prompts.say(r.returnValue == MageNoRow ? mage::NotOnSite : QStringLiteral("Μη αποδεκτό Γκρουπ Πελατών για το site."));
            return false;
        }
    }
    // Cleared only when every row was accepted.
    m_pendingTiers.clear();
    return true;
}

bool TMageDetailTables_form::storeRow()
{
    // The counterpart of readRow: the minimum date is sent as an empty value, any other as the
    // start of that day.
    auto date = [](QDateEdit *e) { return e->date() == e->minimumDate() ? QVariant() : QVariant(e->date().startOfDay()); };
    // Sends the whole row, changed or not. Combos give their item data, so a blank choice arrives
    // as an empty value for ids and as an empty text for price columns.
    const ProcResult r = proc::Mage_StoreProductDetail(
        m_db, {.User_id = m_who.user, .Product_id = m_product, .Site_id = m_siteId, .visible = m_visible->isChecked() ? 1 : 0, .sync = m_syncBox->isChecked() ? 1 : 0,
               .attributeset_entity_id = m_set->currentData(), .taxclass_entity_id = m_tax->currentData(), .categories_entities_ids = m_categories->text(),
               .status_id = m_status->currentData(), .stocksenario_id = m_stock->currentData(), .availability_option_id = m_availability->currentData(),
               .price_field = m_priceFields[0]->currentData().toString(), .special_price_field = m_priceFields[1]->currentData().toString(),
               .store_price_field = m_priceFields[2]->currentData().toString(), .msrp_price_field = m_priceFields[3]->currentData().toString(),
               .news_from_date = date(m_dates[0]), .news_to_date = date(m_dates[1]), .special_from_date = date(m_dates[2]), .special_to_date = date(m_dates[3]),
               .sync_group_prices = m_syncGroups->isChecked() ? 1 : 0, .sync_tier_prices = m_syncTiers->isChecked() ? 1 : 0});
    // Problems the procedure recognises come back as return codes, each with its own message;
    // database failures arrive as a DbError, which store catches.
    if (r.returnValue == MageBadValue) {
        m_prompts.say(QStringLiteral("Μη αποδεκτή τιμή στα στοιχεία του προϊόντος (κατηγορίες: αριθμοί χωρισμένοι με κόμμα).\nΔεν αποθηκεύτηκε τίποτα."));
        return false;
    }
    if (r.returnValue == MageNoRow) {
        m_prompts.say(mage::NotOnSite);
        return false;
    }
    return true;
}

bool TMageDetailTables_form::store()
{
    if (m_product <= 0 || m_siteId <= 0)
        return false;
    try {
        // Collects only the prices whose text differs from what readPrices put there, keyed by
        // column name.
        QMap<QString, QString> typed;
        for (auto it = m_prices.constBegin(); it != m_prices.constEnd(); ++it)
            if (it.value()->text() != m_priceTexts.value(it.key()))
                typed.insert(it.key(), it.value()->text());
        // The prices first: a word typed as a price stores nothing at all.
        if (!m_details.storePrices(typed))
            return false;
        // The row must be accepted before group and tier prices are sent, so a product that is not
        // on the site stops here.
        if (!storeRow())
            return false;
        for (int row : std::as_const(m_pendingGroups)) {
            const ProcResult r = proc::Mage_StoreGroupPrice(m_db, {.User_id = m_who.user, .Product_id = m_product, .Site_id = m_siteId,
                                                                   .Group_id = m_groupPrices->value(row, 4).toLongLong(),
                                                                   .isactive = m_groupPrices->value(row, 1).toBool() ? 1 : 0,
                                                                   .ismanual = m_groupPrices->value(row, 2).toBool() ? 1 : 0, .price = m_groupPrices->value(row, 3)});
            // A missing row is reported, but the loop goes on with the other groups, unlike the
            // tier prices, where the first refusal ends the saving.
            if (r.returnValue == MageNoRow)
                m_prompts.say(mage::NotOnSite);
        }
        if (!storeTierPrices())
            return false;
    } catch (const DbError &e) {
        m_prompts.say(e.message());
        return false;
    }
    // Shows the stored state and, through the reads it triggers, empties the pending lists and
    // renews the texts that prices are compared with.
    refresh();
    return true;
}

void TMageDetailTables_form::synchronise()
{
    try {
        // The enabled state and the chosen set are taken before the call. The callback runs store,
        // whose refresh reloads the combo and may lock it, so reading them afterwards could give
        // other answers.
        if (m_details.synchronise(m_set->isEnabled(), m_set->currentData(), [this] { return store(); }))
            m_sync->setEnabled(false);
    } catch (const DbError &e) {
        m_prompts.say(e.message());
    }
}

void TMageDetailTables_form::pickCategories()
{
    if (m_product <= 0)
        return;
    TMage_ProductsCategories_Select_form picker(m_db);
    picker.Set_Products_ids(IdAsXml(QString::number(m_product)));
    // Site and category list have to be set before the dialog is shown, as it builds its tree from
    // them at that moment.
    picker.Set_SiteID(int(m_siteId));
    picker.Set_CategoriesString(m_categories->text());
    // Only a confirmed choice changes the field. Nothing is written to the database until the
    // product is stored.
    if (showPicker(picker) == 1)
        m_categories->setText(picker.Get_CategoriesString());
}

KOVIRA_REGISTER_FORM(TMage_ProductsCategories_Select_form);
KOVIRA_REGISTER_FORM(TMageTables_form);
KOVIRA_REGISTER_FORM(TMageDetailTables_form);

namespace mageui {
// The full qualification is needed: the plain name would find this function again and call itself
// without end.
void fillPriceFields(QComboBox *box, bool empty) { ::kovira::fillPriceFields(box, empty); }

void fillStatus(QComboBox *box)
{
    // The blank entry has no data and stands for a status that is not set. The numbers must match
    // the code titles of detail_status_id in the sites grid. Entries are added without clearing,
    // so the box is expected to be empty.
    box->addItem(QString(), QVariant());
    box->addItem(QStringLiteral("ESHOP->ΕΝΕΡΓΟ by USER or MANAGE STOCK"), 1);
    box->addItem(QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by USER"), 2);
    box->addItem(QStringLiteral("ESHOP->ΑΝΕΝΕΡΓΟ by MANAGE STOCK"), 3);
}

void fillStockScenario(QComboBox *box)
{
    // Same pattern as fillStatus: the codes 1 to 4 must match the titles of detail_stocksenario_id
    // in the sites grid, and storeRow sends the number, not the text.
    box->addItem(QString(), QVariant());
    box->addItem(QStringLiteral("NO MANAGE STOCK"), 1);
    box->addItem(QStringLiteral("MANAGE STOCK->NOT VISIBLE"), 2);
    box->addItem(QStringLiteral("MANAGE STOCK->VISIBLE->OUT OF STOCK"), 3);
    box->addItem(QStringLiteral("MANAGE STOCK ->VISIBLE->BACK ORDER"), 4);
}
} // namespace mageui

} // namespace kovira
