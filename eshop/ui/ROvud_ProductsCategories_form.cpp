/*
 * Edits the shop's category tree and offers a read-only picker over the same tree. Both windows
 * keep the rows in a CategoryTreeEditor and draw them with fillTree; a tree item carries the
 * category id in the Id column's user role, and that id is how the window gets back to the row. In
 * the editor form, cell changes flow through itemChanged into the editor, while inserts, deletes,
 * moves and drops first store pending edits, then act, then redraw the tree. m_filling silences
 * the item handlers while the code itself changes the tree. The editor opens the picker through
 * the form registry and learns its result as a number.
 */
#include "eshop/ui/ROvud_ProductsCategories_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "eshop/procedures/CategoryTree.h"
#include "eshop/ui/EshopWindows.h"
#include "eshop/ui/Rovud_Update_form.h"
#include "services/model/web/UrlOpener.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kPickerCaption = QStringLiteral(" Επιλογή Κατηγορίας Προϊόντων Ecom");

// The order is shared by headers() and the widths in setColumns, so a new column has to be placed
// in both. Columns stands last and therefore equals the count, 9.
enum Column { Id, Title, B2E, B2B, First, Last, Sort, Products, Vat, Columns };

QStringList headers()
{
    return {QStringLiteral("Α.Α."), QStringLiteral("Κωδικός"), QStringLiteral("e-shop"), QStringLiteral("B2B"), QStringLiteral("Πρώτη επιλογή"),
            QStringLiteral("Τελευταία επιλογή"), QStringLiteral("Σειρά"), QStringLiteral("Προϊόντα"), QStringLiteral("ΦΠΑ")};
}

QString fieldOf(int column)
{
    // Id, Last and Products fall to the default: an empty name tells the itemChanged handler that
    // the column is not the user's to edit.
    switch (column) {
    case Title: return QStringLiteral("title");
    case B2E: return QStringLiteral("b2e");
    case B2B: return QStringLiteral("b2b");
    case First: return QStringLiteral("first");
    case Sort: return QStringLiteral("sort");
    case Vat: return QStringLiteral("vat");
    default: return {};
    }
}

Who sessionWho()
{
    // Without a current session a default Who is returned instead of reading through a null
    // pointer.
    const Session *s = Session::current();
    return s ? Who{s->User_ID, s->Company_ID} : Who{};
}

Prompts boxPrompts(const QString &caption)
{
    // The caption is captured by value because the two functions outlive this call inside the
    // forms and the editor.
    return {[caption](const QString &t) { tell(caption, t); }, [caption](const QString &t) { return askYesNo(caption, t); }};
}

// The categories as tree items, each under its parent, in the editor's order.
void fillTree(QTreeWidget *tree, const CategoryTreeEditor &editor, const lists::Items &vat, bool editable)
{
    tree->clear();
    const std::function<void(QTreeWidgetItem *, qint64, int)> add = [&](QTreeWidgetItem *under, qint64 parent, int depth) {
        // Stops the recursion should the parent links ever form a loop. With 3 rows the deepest
        // honest chain puts items at depths 0, 1 and 2 and makes one last empty call at depth 3,
        // so depth 4 can be reached only by going round.
        if (depth > editor.rows().size())
            return;
        for (const CategoryRow *r : editor.children(parent)) {
            auto *item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tree);
            item->setData(Id, Qt::UserRole, r->id);
            item->setText(Id, QString::number(r->id));
            item->setText(Title, r->title);
            const auto check = [&](int c, bool on) {
                item->setCheckState(c, on ? Qt::Checked : Qt::Unchecked);
            };
            check(B2E, r->b2e);
            check(B2B, r->b2b);
            check(First, r->first);
            check(Last, r->last);
            // A null order is shown as an empty cell, which keeps it apart from a real order of 0.
            item->setText(Sort, r->sort.isNull() ? QString() : QString::number(r->sort.toInt()));
            item->setText(Products, QString::number(r->products));
            // The VAT cell holds the class id in the user role and its name as text. CellDelegate
            // reads and writes the same pair, so both sides must keep to it. An id that is not in
            // the list leaves the text empty.
            item->setData(Vat, Qt::UserRole, r->vat);
            for (const auto &v : vat)
                if (!r->vat.isNull() && v.first.toLongLong() == r->vat.toLongLong())
                    item->setText(Vat, v.second);
            // Flags belong to the whole item, not to a cell, so an editable row is editable in all
            // columns as far as the item goes; CellDelegate and the itemChanged handler narrow
            // that down.
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable)
                flags |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
            item->setFlags(flags);
            add(item, r->id, depth + 1);
        }
    };
    // Top-level categories are those whose parent is 0; they are added to the tree itself since
    // there is no item above them.
    add(nullptr, 0, 0);
}

void setColumns(QTreeWidget *tree)
{
    tree->setColumnCount(Columns);
    tree->setHeaderLabels(headers());
    // Widths follow the Column order: index 1, Title, gets 260 pixels.
    const int widths[Columns] = {90, 260, 70, 70, 110, 130, 70, 80, 140};
    for (int c = 0; c < Columns; ++c)
        tree->setColumnWidth(c, widths[c]);
}

void expandAll(QTreeWidget *tree, bool open)
{
    // An empty tree has no first item to make current below.
    if (tree->topLevelItemCount() == 0)
        return;
    if (open)
        tree->expandAll();
    else
        tree->collapseAll();
    tree->setCurrentItem(tree->topLevelItem(0));
}

QTreeWidgetItem *findItem(QTreeWidget *tree, qint64 id)
{
    // Walks the whole tree, collapsed branches included, and returns null when no item carries the
    // id.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(Id, Qt::UserRole).toLongLong() == id)
            return *it;
    return nullptr;
}

QHBoxLayout *expandButtons(QWidget *form, QTreeWidget *tree)
{
    auto *row = new QHBoxLayout;
    QPushButton *expand = namedButton(form, QStringLiteral("Expand"), QString());
    QPushButton *collapse = namedButton(form, QStringLiteral("NoExpand"), QString());
    expand->setIcon(form->style()->standardIcon(QStyle::SP_ArrowDown));
    expand->setToolTip(QStringLiteral("Ανάπτυξη όλων"));
    collapse->setIcon(form->style()->standardIcon(QStyle::SP_ArrowUp));
    collapse->setToolTip(QStringLiteral("Σύμπτυξη όλων"));
    // The tree is the context object of the connection, so the handler is disconnected when the
    // tree is destroyed and its captured pointer is not used after that.
    QObject::connect(expand, &QPushButton::clicked, tree, [tree] { expandAll(tree, true); });
    QObject::connect(collapse, &QPushButton::clicked, tree, [tree] { expandAll(tree, false); });
    row->addWidget(expand);
    row->addWidget(collapse);
    row->addStretch();
    return row;
}

// Only the title, the order and the VAT class are typed; the flags are ticked; the rest of
// the row is the tree's own.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(lists::Items vat, QObject *parent) : QStyledItemDelegate(parent), m_vat(std::move(vat)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == Vat) {
            auto *box = new QComboBox(parent);
            // The blank first entry carries an invalid value and stands for no VAT class; it is
            // also what setEditorData falls back to.
            box->addItem(QString(), QVariant());
            for (const auto &v : m_vat)
                box->addItem(v.second, v.first);
            return box;
        }
        // Returning no editor keeps the cell from being typed in. Ticking still works, because
        // check boxes are handled by the delegate's base class without an editor widget.
        if (index.column() != Title && index.column() != Sort)
            return nullptr;
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && index.column() == Sort)
            line->setValidator(new QIntValidator(-999999, 999999, line));
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // The stored id is looked up among the entries' data. findData gives -1 when it is
            // absent, and then the blank entry at index 0 is shown.
            const int i = box->findData(index.data(Qt::UserRole));
            box->setCurrentIndex(i < 0 ? 0 : i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // The id must go in before the text. Either setData can raise itemChanged, and the
            // handler reads the id from the user role: with the text first, the editor would be
            // handed the old id.
            model->setData(index, box->currentData(), Qt::UserRole);
            model->setData(index, box->currentText(), Qt::DisplayRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    lists::Items m_vat;
};

// A drop onto a node hands the move to the editor and leaves the items to its refresh.
class CategoryTreeWidget : public QTreeWidget {
public:
    std::function<void(qint64 node, qint64 target)> dropped;
    using QTreeWidget::QTreeWidget;

protected:
    void dropEvent(QDropEvent *e) override
    {
        // The base dropEvent is not called, so Qt does not rearrange the items itself. The dragged
        // row is taken to be the current item, and a drop on the empty area below the rows has no
        // target and does nothing.
        QTreeWidgetItem *source = currentItem();
        QTreeWidgetItem *target = itemAt(e->position().toPoint());
        // With a move action the view would remove the dragged rows once the drag ends. Reporting
        // IgnoreAction keeps them until the form redraws the tree.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        if (source && target && dropped)
            dropped(source->data(Id, Qt::UserRole).toLongLong(), target->data(Id, Qt::UserRole).toLongLong());
    }
};

} // namespace

// ------------------------------------------------------------------ the tree editor

ROvud_ProductsCategories_form::ROvud_ProductsCategories_form(QWidget *parent)
    : ROvud_ProductsCategories_form(DataModule::instance()->Varnholt(), sessionWho(), boxPrompts(texts::CategoriesCaption), parent)
{
    // The page address and the close hook are set after the delegated constructor has built the
    // form. A form made with an explicit database starts without them unless its creator fills
    // them in.
    if (const Session *s = Session::current())
        editPage = s->LinkForEshopEditPage;
    syncOnClose = [](QWidget *form, const std::function<void()> &store) {
        return Rovud_Update_form::syncOnClose(form, QStringLiteral("UpdateProductsCategories_btn"), store);
    };
}

ROvud_ProductsCategories_form::ROvud_ProductsCategories_form(Database &db, Who who, Prompts prompts, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_who(who), m_prompts(prompts), m_editor(db, who, prompts)
{
    setObjectName(QStringLiteral("ROvud_ProductsCategories_form"));
    setProperty("formClass", QStringLiteral("ROvud_ProductsCategories_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::CategoriesCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, QStringLiteral(" Kovira Κατηγορίες e-shop / B2B"),
                                QStringLiteral("Εμφανίζονται οι κατηγορίες των προϊόντων του Kovira e-shop / B2B.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.")));
    auto *tree = new CategoryTreeWidget(this);
    m_tree = tree;
    m_tree->setObjectName(QStringLiteral("CategoriesTreeList1"));
    setColumns(m_tree);
    const lists::Items vat = lists::companyVatStates(m_db, m_who.company);
    // setItemDelegate does not take ownership, so the tree is passed as the delegate's parent and
    // frees it.
    m_tree->setItemDelegate(new CellDelegate(vat, m_tree));
    m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addLayout(expandButtons(this, m_tree));
    layout->addWidget(m_tree, 1);
    auto *bar = new ButtonBar(this);
    m_store = bar->addStore(QStringLiteral("store_btn"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    QPushButton *refreshButton = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    refreshButton->setToolTip(QStringLiteral("Ανανέωση της καρτέλας"));
    layout->addLayout(bar);
    resize(1100, 640);

    FormRights rights;
    // The rights are looked up by objectName(), so the name has to be set before this line. They
    // are copied into three flags that the actions test again later, besides the disabled menu
    // entries and button.
    rights.apply(LoadFormRights(m_db, int(m_who.user), objectName()));
    m_canNew = rights.Security_New;
    m_canDelete = rights.Security_Delete;
    m_canStore = rights.Security_Store;
    applyRights();

    connect(m_store, &QPushButton::clicked, this, &ROvud_ProductsCategories_form::store);
    connect(refreshButton, &QPushButton::clicked, this, &ROvud_ProductsCategories_form::refresh);
    // Passes a user's change on to the editor as id, field and value. Ticking column 2, for
    // instance, gives the field "b2e" and the value true; the change then waits in the editor
    // until it is stored.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_filling)
            return;
        const QString field = fieldOf(column);
        if (field.isEmpty()) {
            // The last-level flag is the tree's own: a click on it is undone.
            if (const CategoryRow *r = m_editor.find(item->data(Id, Qt::UserRole).toLongLong()); r && column == Last) {
                // Setting the tick back raises itemChanged again, so the flag is held up to make
                // that second call return at once.
                m_filling = true;
                item->setCheckState(Last, r->last ? Qt::Checked : Qt::Unchecked);
                m_filling = false;
            }
            return;
        }
        const qint64 id = item->data(Id, Qt::UserRole).toLongLong();
        QVariant value;
        // Ticks are sent as booleans, the VAT class as its id rather than the name on screen, and
        // the title and order as the typed text.
        if (column == B2E || column == B2B || column == First)
            value = item->checkState(column) == Qt::Checked;
        else if (column == Vat)
            value = item->data(Vat, Qt::UserRole);
        else
            value = item->text(column);
        m_editor.edit(id, field, value);
    });
    // Moving to another category posts the edits of the one left, as the list does.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        // Both items must exist, which skips the first selection and the loss of the current item.
        // m_filling skips the jumps made by fill() and focus().
        if (!m_filling && before && now && m_editor.hasEdits())
            m_editor.store();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // popup() works on the current item, so the row under the mouse is made current first. A
        // click beside the rows keeps the current one.
        if (QTreeWidgetItem *i = m_tree->itemAt(at))
            m_tree->setCurrentItem(i);
        if (QMenu *menu = popup())
            menu->popup(m_tree->viewport()->mapToGlobal(at));
    });
    tree->dropped = [this](qint64 node, qint64 target) { dropOnto(node, target); };

    try {
        // Installed before the first refresh. The picker is created and called by name through the
        // meta-object system, so its class needs no direct call here, and the unique_ptr frees it
        // after its result is read. The answer is 1 for a choice made and 2 for none; result
        // starts at 2, so a failed call counts as no choice.
        m_editor.openPicker = [](const QString &ids) {
            std::unique_ptr<QWidget> picker(FormRegistry::global().create(QStringLiteral("ROvud_ProductsCategories_Select_form")));
            if (!picker)
                return 2;
            QMetaObject::invokeMethod(picker.get(), "Set_Products_ids", Q_ARG(QString, ids));
            QMetaObject::invokeMethod(picker.get(), "Set_Type", Q_ARG(int, 0));
            int result = 2;
            QMetaObject::invokeMethod(picker.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
            return result;
        };
        m_editor.refresh();
        fill();
    } catch (const DbError &e) {
        // A database error is reported and the constructor still completes, so the window opens
        // and can be refreshed later.
        m_prompts.say(e.message());
    }
}

void ROvud_ProductsCategories_form::applyRights()
{
    // Without the store right the button is disabled and dragging is off; fill() passes the same
    // flag to fillTree, which then leaves the rows uneditable.
    m_store->setEnabled(m_canStore);
    if (m_canStore) {
        m_tree->setDragDropMode(QAbstractItemView::InternalMove);
        m_tree->setDragEnabled(true);
        m_tree->setAcceptDrops(true);
        m_tree->setDropIndicatorShown(true);
    } else {
        m_tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
}

void ROvud_ProductsCategories_form::fill()
{
    // Building the items sets texts and ticks, which would otherwise reach the editor as if the
    // user had made the changes.
    m_filling = true;
    fillTree(m_tree, m_editor, lists::companyVatStates(m_db, m_who.company), m_canStore);
    m_tree->expandAll();
    m_filling = false;
}

QTreeWidgetItem *ROvud_ProductsCategories_form::item(qint64 id) const { return findItem(m_tree, id); }

qint64 ROvud_ProductsCategories_form::focused() const
{
    // Returns 0 when no item is current; callers treat that as no category.
    QTreeWidgetItem *i = m_tree->currentItem();
    return i ? i->data(Id, Qt::UserRole).toLongLong() : 0;
}

void ROvud_ProductsCategories_form::focus(qint64 id)
{
    // The flag keeps this jump from storing edits through currentItemChanged. An id that is not in
    // the tree leaves the current item as it is.
    m_filling = true;
    if (QTreeWidgetItem *i = item(id))
        m_tree->setCurrentItem(i);
    m_filling = false;
}

void ROvud_ProductsCategories_form::refresh()
{
    // The id is remembered rather than the item, because fill() deletes the items and builds new
    // ones.
    const qint64 at = focused();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_editor.refresh();
    } catch (const DbError &e) {
        // The wait cursor is taken off before the message appears. The tree is not redrawn after
        // an error, so it keeps what it showed.
        QApplication::restoreOverrideCursor();
        m_prompts.say(e.message());
        return;
    }
    fill();
    QApplication::restoreOverrideCursor();
    focus(at);
}

void ROvud_ProductsCategories_form::store()
{
    if (!m_canStore)
        return;
    // The tree is redrawn only after a successful store; otherwise the typed values stay on
    // screen.
    if (m_editor.store())
        refresh();
}

void ROvud_ProductsCategories_form::insertCategory(bool child)
{
    // Pending edits are stored first, and the insert is given up if that fails, since the refresh
    // below redraws the tree from the editor. The same order is kept by the delete, the product
    // move and the drop.
    if (!m_canNew || !m_editor.store())
        return;
    // focused() is 0 in an empty tree, which is how the first category is inserted. The new row is
    // made current only when the editor returns a positive id.
    const qint64 id = m_editor.insert(focused(), child);
    refresh();
    if (id > 0)
        focus(id);
}

void ROvud_ProductsCategories_form::deleteCategory()
{
    // A category can be deleted only at the last level of the tree, and only with the delete
    // right. The menu greys the entry by the same two conditions, but this method can also be
    // called directly.
    const CategoryRow *row = m_editor.find(focused());
    if (!m_canDelete || !row || !row->last || !m_editor.store())
        return;
    // The editor returns the id to move to, since the focused row may be gone after the refresh.
    const qint64 next = m_editor.remove(row->id);
    refresh();
    focus(next);
}

void ROvud_ProductsCategories_form::moveProducts()
{
    const qint64 id = focused();
    // An id of 0 or less means there is no category whose products could be moved.
    if (id <= 0 || !m_editor.store())
        return;
    m_editor.moveProducts(id);
    refresh();
}

bool ROvud_ProductsCategories_form::dropOnto(qint64 node, qint64 target)
{
    if (!m_canStore || !m_editor.store())
        return false;
    // The items were not touched by the drop, so the refresh is what shows the move. It runs for a
    // refused move too, and the caller gets the editor's answer.
    const bool moved = m_editor.move(node, target);
    refresh();
    focus(node);
    return moved;
}

void ROvud_ProductsCategories_form::openCaptionPage(const QString &field)
{
    // A new or unsaved row has no page yet: its id is the database's once stored.
    const qint64 id = focused();
    if (id <= 0 || m_editor.hasEdits())
        return;
    const QUrl url = CategoryTreeEditor::captionPage(editPage, id, field);
    // An empty address means the edit page could not be built, so the user is told instead of a
    // browser being opened.
    if (url.isEmpty()) {
        m_prompts.say(QStringLiteral("Δεν έχει οριστεί η διεύθυνση της σελίδας επεξεργασίας του e-shop."));
        return;
    }
    web::UrlOpener::open(url);
}

QMenu *ROvud_ProductsCategories_form::popup()
{
    const CategoryRow *row = m_editor.find(focused());
    // An empty tree offers its first category; otherwise the menu is a focused category's.
    if (!row && !m_editor.rows().isEmpty())
        return nullptr;
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    // Adds one named entry to the menu. The slots capture the form and not the row, so they look
    // up the focused category again when clicked.
    const auto add = [this](const QString &name, const QString &text, bool enabled, auto slot) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(name);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("InsertRec"), QStringLiteral("Νεα Κατηγορία"), m_canNew, [this] { insertCategory(false); });
    // In an empty tree the menu ends here, with the single entry for a first category.
    if (!row)
        return m_menu;
    add(QStringLiteral("InsertChild"), QStringLiteral("Νέα Κατηγορία Παιδί"), m_canNew, [this] { insertCategory(true); });
    add(QStringLiteral("DeleteCategory"), QStringLiteral("Διαγραφή Κατηγορίας"), m_canDelete && row->last, [this] { deleteCategory(); });
    m_menu->addSeparator();
    add(QStringLiteral("UpdateProductCategory_Ecom"), QStringLiteral("Αλλαγή κατηγορίας"), true, [this] { moveProducts(); });
    m_menu->addSeparator();
    for (const CaptionField &f : categoryCaptionPages().fields)
        add(f.action, f.caption, true, [this, field = f.field] { openCaptionPage(field); });
    return m_menu;
}

void ROvud_ProductsCategories_form::closeEvent(QCloseEvent *e)
{
    // The flag makes the offer once, even if the form receives another close event. The hook gets
    // a function that stores pending edits, its answer is not used here, and the event goes on to
    // the base class either way.
    if (!m_closing && syncOnClose) {
        m_closing = true;
        syncOnClose(this, [this] { m_editor.store(); });
    }
    ModuleForm::closeEvent(e);
}

KOVIRA_REGISTER_FORM(ROvud_ProductsCategories_form);

// ------------------------------------------------------------------ the picker

ROvud_ProductsCategories_Select_form::ROvud_ProductsCategories_Select_form(QWidget *parent)
    : ROvud_ProductsCategories_Select_form(nullptr, sessionWho(), boxPrompts(kPickerCaption), parent)
{
}

ROvud_ProductsCategories_Select_form::ROvud_ProductsCategories_Select_form(Database &db, Who who, Prompts prompts, QWidget *parent)
    : ROvud_ProductsCategories_Select_form(&db, who, std::move(prompts), parent)
{
}

ROvud_ProductsCategories_Select_form::ROvud_ProductsCategories_Select_form(Database *db, Who who, Prompts prompts, QWidget *parent)
    : QDialog(parent), m_db(db), m_who(who), m_prompts(std::move(prompts))
{
    // The picker made by its callers finds the main connection through the data module.
    if (!m_db && DataModule::instance() && DataModule::instance()->hasMain())
        m_db = &DataModule::instance()->Varnholt();
    // Without a connection there is no editor. The window can still be built, but reload() and
    // choose() then do nothing and ShowMyModal() returns 2.
    if (m_db)
        m_editor = std::make_unique<CategoryTreeEditor>(*m_db, m_who, m_prompts);
    setObjectName(QStringLiteral("ROvud_ProductsCategories_Select_form"));
    setProperty("formClass", QStringLiteral("ROvud_ProductsCategories_Select_form"));
    setWindowTitle(kPickerCaption);
    auto *layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("CategoriesTreeList1"));
    setColumns(m_tree);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addLayout(expandButtons(this, m_tree));
    layout->addWidget(m_tree, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    QPushButton *ok = namedButton(this, QStringLiteral("store"), QStringLiteral("Εισαγωγή [F8]"));
    QPushButton *close = namedButton(this, QStringLiteral("close_btn"), QStringLiteral("Κλείσιμο [Esc]"));
    bar->addWidget(ok);
    bar->addWidget(close);
    layout->addLayout(bar);
    resize(1100, 560);
    connect(ok, &QPushButton::clicked, this, &ROvud_ProductsCategories_Select_form::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ROvud_ProductsCategories_Select_form::choose);
    FormFrame::attach(this);
    // Its callers free it and read its values afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ROvud_ProductsCategories_Select_form::reload()
{
    if (!m_editor)
        return;
    try {
        m_editor->refresh();
    } catch (const DbError &e) {
        m_prompts.say(e.message());
    }
    // Runs after a database error as well and draws whatever rows the editor holds. The last
    // argument leaves the rows without edit, tick and drag flags.
    fillTree(m_tree, *m_editor, m_db ? lists::companyVatStates(*m_db, m_who.company) : lists::Items{}, false);
    m_tree->expandAll();
    // A first row is made current so that F8 has a category to act on without a click.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void ROvud_ProductsCategories_Select_form::focus(qint64 id)
{
    if (QTreeWidgetItem *i = findItem(m_tree, id))
        m_tree->setCurrentItem(i);
}

int ROvud_ProductsCategories_Select_form::ShowMyModal()
{
    if (!m_editor)
        return 2;
    reload();
    // Centres the picker over the active window: for a window centred on (960, 540) and a picker
    // of 1100 by 560, whose own centre is (549, 279), the corner goes to (411, 261).
    if (QWidget *main = QApplication::activeWindow())
        move(main->geometry().center() - rect().center());
    // The callers expect 1 for a choice and 2 for any other way of closing, not Qt's own codes of
    // 1 and 0.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void ROvud_ProductsCategories_Select_form::choose()
{
    QTreeWidgetItem *i = m_tree->currentItem();
    // The row is null when nothing is current, when there is no editor, or when the editor does
    // not know the id; the method then returns and the window stays open.
    const CategoryRow *row = i && m_editor ? m_editor->find(i->data(Id, Qt::UserRole).toLongLong()) : nullptr;
    if (!row)
        return;
    bool done = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = chooseCategory(*m_db, m_who, m_prompts, *row);
        QApplication::restoreOverrideCursor();
    }
    // The dialog closes only if the choice was carried out, so after a refusal the user can pick
    // another category.
    if (done)
        accept();
}

void ROvud_ProductsCategories_Select_form::keyPressEvent(QKeyEvent *e)
{
    // F8 does the same as the button whose caption names it, and the key is not passed on to the
    // dialog.
    if (e->key() == Qt::Key_F8) {
        choose();
        return;
    }
    QDialog::keyPressEvent(e); // Esc closes with 2
}

KOVIRA_REGISTER_FORM(ROvud_ProductsCategories_Select_form);

} // namespace kovira
