/*
 * Shows one user's tree of POS nodes in two parallel widgets: a narrow titles tree for dragging
 * and a wide tree for editing. Both are filled from the node list of ProductsPosTree, and their
 * items are matched by the node id kept under IdRole. User changes go to the model first; after
 * that the nodes are read again and both trees rebuilt, so what is displayed comes from the model
 * and not from the edited cell. m_filling marks a rebuild, so that the signals it raises are not
 * taken for user actions. The first show event triggers the first load.
 */
#include "products/ui/TProductsPos_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "products/ui/ToolForms.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

// The node id, stored on column 0 of the items in both trees. It ties an item to its PosNode,
// since the items themselves are destroyed and made again with each rebuild.
constexpr int IdRole = Qt::UserRole + 1;
// Column numbers of the wide tree. Their order has to match the header labels set in build(),
// because edited() and the double click decide by these numbers.
enum Col { Title, Picture, Active, Order, Product };

// Message boxes get the caption without surrounding blanks, while the window title takes it as it
// is.
QString caption() { return ProductsPosTree::caption().trimmed(); }

// The titles tree: a node dropped on another becomes its child; the form decides.
class PosDragTree : public QTreeWidget {
public:
    // Receives the id of the dragged node and of the node under the cursor, with -1 as the parent
    // when the drop lands on the empty area. If it is not set, a drop does nothing.
    std::function<void(qint64 node, qint64 parent)> dropped;
    using QTreeWidget::QTreeWidget;

protected:
    // The base handler is deliberately not called: it would move the items by itself, before the
    // model has had a say about the move.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *moving = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // After a drag that ends as a MoveAction, a Qt item view removes the dragged rows itself.
        // Reporting IgnoreAction prevents that, so the callback alone settles what the tree shows.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (moving && dropped)
            dropped(moving->data(0, IdRole).toLongLong(), target ? target->data(0, IdRole).toLongLong() : -1);
    }
};

} // namespace

// Takes the database and the session of the running program, so the DataModule instance and a
// current session must both exist before the form is created this way.
TProductsPos_edit_form::TProductsPos_edit_form(QWidget *parent)
    : TProductsPos_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TProductsPos_edit_form::TProductsPos_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_tree(std::make_unique<ProductsPosTree>(db, session.Company_ID, session.User_ID))
{
    setObjectName(QStringLiteral("ProductsPos_edit_form"));
    setProperty("formClass", QStringLiteral("TProductsPos_edit_form"));
    setWindowTitle(ProductsPosTree::caption());
    // Both picks are replaceable members. The handlers look at them at the moment of use, so a
    // replacement made after construction still takes effect.
    productsDialog = [this](const QString &text) -> qint64 {
        MainLookups lookups(m_db, m_session);
        return lookups.ProductsDialog(text);
    };
    pictureFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Εικόνα"), QString(),
                                            QStringLiteral("Εικόνες (*.png *.jpg *.jpeg *.bmp *.gif);;Όλα τα αρχεία (*)"));
    };
    build();
}

TProductsPos_edit_form::~TProductsPos_edit_form() = default;

void TProductsPos_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(toolHeading(QStringLiteral("Διαχείριση Προϊόντων POS")));
    auto *trees = new QHBoxLayout;
    root->addLayout(trees, 1);

    auto *titles = new PosDragTree;
    titles->setObjectName(QStringLiteral("DBTreeView1"));
    titles->setHeaderHidden(true);
    titles->setDragDropMode(QAbstractItemView::InternalMove);
    titles->setDefaultDropAction(Qt::MoveAction);
    titles->setMaximumWidth(220);
    titles->dropped = [this](qint64 node, qint64 parent) { dropNode(node, parent); };
    m_titles = titles;
    trees->addWidget(m_titles);

    m_main = new QTreeWidget;
    m_main->setObjectName(QStringLiteral("ProductsPos_Tree"));
    m_main->setHeaderLabels({QStringLiteral("Τίτλος"), QStringLiteral("Εικόνα 48x48"), QStringLiteral("Ενεργό"), QStringLiteral("Σειρά"),
                             QStringLiteral("Συνδεόμενο Προϊόν")});
    m_main->setIconSize(QSize(ProductsPosTree::GlyphSize, ProductsPosTree::GlyphSize));
    m_main->header()->resizeSection(Title, 220);
    m_main->header()->resizeSection(Picture, 90);
    m_main->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // eventFilter() has to see the key presses before the tree does, to take over Delete in the
    // picture column.
    m_main->installEventFilter(this);
    trees->addWidget(m_main, 1);
    // itemChanged also fires for changes fill() makes to items already in the tree; edited()
    // returns at once while m_filling is set.
    connect(m_main, &QTreeWidget::itemChanged, this, &TProductsPos_edit_form::edited);
    connect(m_main, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int column) {
        if (column == Picture && pictureFile) {
            const QString path = pictureFile();
            // A cancelled file dialog gives an empty path, which leaves the picture as it is.
            if (!path.isEmpty())
                setPicture(path);
        }
    });
    // Carries the focus from the wide tree to the titles tree by equal node id, not the other way
    // round. It must not act during a rebuild, when the titles tree is only partly filled.
    connect(m_main, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now) {
        if (m_filling || !now)
            return;
        const qint64 id = now->data(0, IdRole).toLongLong();
        for (QTreeWidgetItemIterator it(m_titles); *it; ++it)
            if ((*it)->data(0, IdRole).toLongLong() == id)
                m_titles->setCurrentItem(*it);
    });

    auto *bar = new ButtonBar(this);
    connect(bar->addNew(QStringLiteral("add_new")), &QPushButton::clicked, this, &TProductsPos_edit_form::newClick);
    connect(bar->addDelete(QStringLiteral("delete_btn")), &QPushButton::clicked, this, &TProductsPos_edit_form::deleteClick);
    connect(bar->addStore(QStringLiteral("store_btn")), &QPushButton::clicked, this, &TProductsPos_edit_form::storeClick);
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση")), &QPushButton::clicked, this, &TProductsPos_edit_form::refresh);
    connect(bar->add(QStringLiteral("StoreUsers_btn"), QStringLiteral("Αποθήκευση [Χρήστες]")), &QPushButton::clicked, this,
            &TProductsPos_edit_form::copyToUsersClick);
    root->addLayout(bar);
}

void TProductsPos_edit_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Show events also come when a hidden window returns; the flag limits the automatic load to
    // the first one.
    if (!m_loaded) {
        m_loaded = true;
        refresh();
    }
}

void TProductsPos_edit_form::refresh()
{
    // If the reload fails, fill() still runs and draws the nodes the model holds at that point.
    try {
        m_tree->reload();
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
    fill();
}

// Rebuilds both trees from the model's nodes and focuses the former node again if it still exists.
// The old items are destroyed, so an item pointer taken before the call must not be used after it.
void TProductsPos_edit_form::fill()
{
    // Read before clear(), which drops the current item.
    const qint64 keep = focusedId();
    m_filling = true;
    m_main->clear();
    m_titles->clear();
    QHash<qint64, QTreeWidgetItem *> mains, titles;
    const QList<PosNode> &nodes = m_tree->nodes();
    // Parents may come after their children in the order: place in passes.
    QList<int> pending;
    for (int i = 0; i < nodes.size(); ++i)
        pending << i;
    int count = 0;
    while (!pending.isEmpty()) {
        QList<int> later;
        for (int i : pending) {
            const PosNode &n = nodes.at(i);
            QTreeWidgetItem *parentMain = mains.value(n.parent), *parentTitle = titles.value(n.parent);
            const bool orphan = n.parent != -1 && !parentMain;
            // An orphan waits for the next pass unless it is the last one and all before it were
            // put off too; then it goes to the top level. With three waiting nodes that all lack
            // their parent, later.size() + 1 is 1, 2 and 3 against 3, so the third is placed. Each
            // pass thus places at least one node, and the loop ends even with a missing parent or
            // a cycle.
            if (orphan && later.size() + 1 < pending.size()) {
                later << i;
                continue;
            }
            auto *m = parentMain ? new QTreeWidgetItem(parentMain) : new QTreeWidgetItem(m_main);
            m->setData(0, IdRole, n.id);
            m->setText(Title, n.title);
            m->setText(Order, QString::number(n.order));
            m->setText(Product, n.productTitle);
            m->setCheckState(Active, n.visible ? Qt::Checked : Qt::Unchecked);
            if (!n.glyph.isEmpty()) {
                QPixmap pixmap;
                pixmap.loadFromData(n.glyph);
                m->setIcon(Picture, QIcon(pixmap));
            }
            m->setSizeHint(Title, QSize(0, 55));
            m->setFlags(m->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
            mains.insert(n.id, m);
            auto *t = parentTitle ? new QTreeWidgetItem(parentTitle) : new QTreeWidgetItem(m_titles);
            t->setData(0, IdRole, n.id);
            t->setText(0, n.title);
            // Every second title is bold: the 2nd, 4th, 6th and so on, counted in the order of
            // placement, which can differ from the order on screen.
            if (++count % 2 == 0) {
                QFont f = t->font(0);
                f.setBold(true);
                t->setFont(0, f);
            }
            titles.insert(n.id, t);
        }
        pending = later;
    }
    m_main->expandAll();
    m_titles->expandAll();
    // value() gives a null pointer when the node is gone, and then no item is made current. This
    // still runs under m_filling, so the titles tree does not follow.
    if (QTreeWidgetItem *again = mains.value(keep))
        m_main->setCurrentItem(again);
    m_filling = false;
}

qint64 TProductsPos_edit_form::focusedId() const
{
    const QTreeWidgetItem *item = m_main ? m_main->currentItem() : nullptr;
    return item ? item->data(0, IdRole).toLongLong() : 0;
}

// Writes a changed cell back. Title, order and check mark are read from the item together and
// stored as one node, whereas text typed in the product column is a search text for productsDialog
// and is not stored itself.
void TProductsPos_edit_form::edited(QTreeWidgetItem *item, int column)
{
    if (m_filling)
        return;
    const int i = m_tree->indexOf(item->data(0, IdRole).toLongLong());
    if (i < 0)
        return;
    PosNode n = m_tree->nodes().at(i);
    if (column == Product) {
        const QString typed = item->text(Product);
        // Empty text or a pick of 0 changes no link; the refresh below then replaces the typed
        // text with the product title from the model.
        const qint64 product = productsDialog && !typed.isEmpty() ? productsDialog(typed) : 0;
        if (product > 0)
            m_tree->link(n.id, product);
        refresh();
        return;
    }
    n.title = item->text(Title);
    // toInt() gives 0 for text that is not a number, so such an entry is stored as order 0.
    n.order = item->text(Order).toInt();
    n.visible = item->checkState(Active) == Qt::Checked;
    try {
        m_tree->store(n);
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
    // Runs after a failed store as well, so the rejected entry gives way to what the model holds.
    refresh();
}

bool TProductsPos_edit_form::dropNode(qint64 node, qint64 newParent)
{
    // A refused move needs just a redraw from the nodes in memory; an accepted one is followed by
    // a reload.
    if (!m_tree->move(node, newParent)) {
        ShowMessageBox(caption(), ProductsPosTree::cycleText(), QString(), false, false, true, QStringLiteral("Attention"));
        fill();
        return false;
    }
    refresh();
    return true;
}

bool TProductsPos_edit_form::setPicture(const QString &path)
{
    // Without a current item the id is 0. When no node has the id, the call ends without a
    // message.
    const int i = m_tree->indexOf(focusedId());
    if (i < 0)
        return false;
    QString error;
    const std::optional<QByteArray> glyph = ProductsPosTree::glyphFromFile(path, &error);
    if (!glyph) {
        ShowMessageBox(caption(), error, QString(), false, false, true, QStringLiteral("Error"));
        return false;
    }
    // A copy of the whole node goes to store() with just the glyph replaced, so its title, order,
    // parent and visibility are passed on as they were.
    PosNode n = m_tree->nodes().at(i);
    n.glyph = *glyph;
    m_tree->store(n);
    refresh();
    return true;
}

void TProductsPos_edit_form::clearPicture()
{
    const int i = m_tree->indexOf(focusedId());
    if (i < 0)
        return;
    PosNode n = m_tree->nodes().at(i);
    n.glyph.clear();
    m_tree->store(n);
    refresh();
}

// Delete is taken over while the picture column is current; in other columns it goes on to the
// base class. Returning true keeps the tree from handling the key as well.
bool TProductsPos_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && m_main->currentColumn() == Picture) {
        clearPicture();
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

void TProductsPos_edit_form::newClick()
{
    PosNode n;
    n.parent = -1;
    // The new node goes to the end of the top level, one above the highest order there. With
    // top-level orders 0, 1 and 4 it gets 5; with no top-level node it gets 0.
    int order = 0;
    for (const PosNode &other : m_tree->nodes())
        if (other.parent == -1)
            order = qMax(order, other.order + 1);
    n.order = order;
    qint64 id = 0;
    try {
        id = m_tree->store(n);
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    // The item of the new node exists only after the rebuild, so it is looked up by the id that
    // store() returned, and its title is opened for typing.
    refresh();
    for (QTreeWidgetItemIterator it(m_main); *it; ++it)
        if ((*it)->data(0, IdRole).toLongLong() == id) {
            m_main->setCurrentItem(*it);
            m_main->editItem(*it, Title);
        }
}

void TProductsPos_edit_form::deleteClick()
{
    const qint64 id = focusedId();
    if (id <= 0)
        return;
    if (ShowMessageBox(caption(), ProductsPosTree::deleteQuestion(), QString(), true, true, false, QStringLiteral("Attention")) == mrYes) {
        // A result of exactly 1 counts as deleted; anything else is reported as an error.
        const int r = m_tree->remove(id);
        ShowMessageBox(caption(), r == 1 ? ProductsPosTree::deletedText() : ProductsPosTree::notDeletedText(), QString(), false, false, true,
                       r == 1 ? QStringLiteral("Done") : QStringLiteral("Error"));
    }
    refresh();
}

void TProductsPos_edit_form::storeClick()
{
    if (QTreeWidgetItem *item = m_main->currentItem())
        m_main->closePersistentEditor(item);
    refresh();
}

void TProductsPos_edit_form::copyToUsersClick()
{
    const int trees = m_tree->otherUsers();
    if (ShowMessageBox(caption(), ProductsPosTree::copyQuestion(trees), QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return;
    storeClick();
    int copied = 0;
    try {
        copied = m_tree->copyToAllUsers();
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    ShowMessageBox(caption(), ProductsPosTree::copiedText(copied), QString(), false, false, true, QStringLiteral("Done"));
}

KOVIRA_REGISTER_FORM(TProductsPos_edit_form);

} // namespace kovira
