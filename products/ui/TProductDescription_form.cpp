/*
 * Edits the order and the active mark of the rows in two description-template lists, one per tab.
 * A row goes from ProductDescriptionTemplates through fill() into a grid model; a cell edit comes
 * back through cellEdited into the same list, where it stays pending until Save_btnClick posts it.
 * Saving runs from the button, on a tab switch and on a confirmed close. m_filling marks the
 * form's own writes to the models, so that they are not taken for typing.
 */
#include "products/ui/TProductDescription_form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using products::ProductDescriptionTemplates;

namespace {

// These names are both the fields of the grid columns and what the cellEdited handler compares
// with, so a column and its branch there must use the same constant.
const QString kOrder = QStringLiteral("ProductDescription_order");
const QString kActive = QStringLiteral("ProductDescription_isActive");
const QString kLabel = QStringLiteral("ProductDescription_Label");

// "Σειρά": a spin editor over the orders the store accepts.
class OrderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        spin->setObjectName(QStringLiteral("Order_spin"));
        // The editor and the cellEdited check share the same two limits, so a value picked here
        // passes the range test there.
        spin->setRange(ProductDescriptionTemplates::MinOrder, ProductDescriptionTemplates::MaxOrder);
        spin->setFrame(false);
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QSpinBox *>(editor)->setValue(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *spin = static_cast<QSpinBox *>(editor);
        // Text typed but not yet committed is parsed first; without this, value() could still give
        // the number from before the typing.
        spin->interpretText();
        // Stored as qint64, the type fill() puts in this column, so an edited cell and a loaded
        // one hold the same kind of value.
        model->setData(index, qint64(spin->value()), Qt::EditRole);
    }
};

// "Ενεργό": a tick box; an empty value shows unticked. A click or the space bar toggles it.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw an ordinary item with a check indicator, instead of painting a box by
    // hand.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // initStyleOption has put the cell's value in as text, which would otherwise be drawn
        // beside the box.
        opt.text.clear();
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = index.data(Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        // The widget's own style keeps the cell in line with the rest of the grid; the
        // application's style serves when the option carries no widget.
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }
    // No editor is opened for this column; the value changes through editorEvent alone.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &, const QModelIndex &index) override
    {
        // The release is used, not the press, so one click toggles once.
        const bool click = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (!click && !key)
            return false;
        // A cell the model reports as not editable keeps its value, whatever is clicked or
        // pressed.
        if (!(model->flags(index) & Qt::ItemIsEditable))
            return false;
        return model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
    }
};

// Without a current session the user id is 0.
qint64 sessionUser()
{
    const Session *s = Session::current();
    return s ? s->User_ID : 0;
}

} // namespace

TProductDescription_form::TProductDescription_form(QWidget *parent)
    : TProductDescription_form(DataModule::instance()->Varnholt(), sessionUser(), parent)
{
}

// The two lists exist before the body runs. build() must come before reopen(), because reopen()
// fills the models that build() creates.
TProductDescription_form::TProductDescription_form(Database &db, qint64 userId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_list1(std::make_unique<ProductDescriptionTemplates>(db, userId, 1)),
      m_list2(std::make_unique<ProductDescriptionTemplates>(db, userId, 2))
{
    setObjectName(QStringLiteral("ProductDescription_form"));
    setProperty("formClass", QStringLiteral("TProductDescription_form"));
    setWindowTitle(ProductDescriptionTemplates::caption());
    // A question gets the yes and no buttons, anything else the single continue button; closeEvent
    // compares the result with mrYes.
    messageBox = [](const QString &caption, const QString &big, bool question) {
        return ShowMessageBox(caption, big, QString(), question, question, !question,
                              question ? QStringLiteral("Attention") : QStringLiteral("Error"));
    };
    build();
    reopen();
}

TProductDescription_form::~TProductDescription_form() = default;

// Builds one tab's grid, hands its model back through the reference parameter and ties the model's
// edits to the list of that type.
DataGrid *TProductDescription_form::makeGrid(GridTableModel *&model, int type)
{
    GridColumn order(kOrder, QStringLiteral("Σειρά"), ColumnType::Integer);
    order.width = 70;
    GridColumn active(kActive, QStringLiteral("Ενεργό"), ColumnType::Bool);
    active.width = 70;
    GridColumn label(kLabel, QStringLiteral("Όνομα Πεδίου"));
    label.readOnly = true;
    label.width = 300;
    // The order of the columns is shared by position: the two delegates below and the row values
    // in fill() count on order 0, active 1 and label 2.
    model = new GridTableModel({order, active, label}, this);
    auto *grid = new DataGrid;
    grid->setObjectName(type == 1 ? QStringLiteral("Descriptions1_grid") : QStringLiteral("Descriptions2_grid"));
    grid->setModel(model);
    grid->setEditing(true);
    grid->view()->setItemDelegateForColumn(0, new OrderDelegate(grid));
    grid->view()->setItemDelegateForColumn(1, new TickDelegate(grid));
    // The grid row is used as the index in the list, which holds because fill() writes the rows in
    // the list's own order.
    connect(model, &GridDataModel::cellEdited, this, [this, type, model](int row, const QString &field, const QVariant &value) {
        // Values written by fill() or put back after a refusal arrive here too, and must not
        // become new edits.
        if (m_filling)
            return;
        ProductDescriptionTemplates &l = list(type);
        bool ok = true;
        if (field.compare(kOrder, Qt::CaseInsensitive) == 0) {
            bool number = false;
            // The range is tested on the 64-bit number before it is narrowed to int, and setOrder
            // is reached only when text and range are both good.
            const qint64 n = value.toLongLong(&number);
            ok = number && n >= ProductDescriptionTemplates::MinOrder && n <= ProductDescriptionTemplates::MaxOrder
                && l.setOrder(row, int(n));
        } else if (field.compare(kActive, Qt::CaseInsensitive) == 0) {
            ok = l.setActive(row, value.toBool());
        }
        if (!ok) {
            // Show the kept value again and say what the order may be.
            m_filling = true;
            if (row >= 0 && row < l.rowCount())
                model->setValue(row, 0, l.rows().at(row).order);
            m_filling = false;
            if (messageBox)
                messageBox(ProductDescriptionTemplates::caption(),
                           QStringLiteral("Η σειρά πρέπει να είναι ακέραιος από %1 έως %2.")
                               .arg(ProductDescriptionTemplates::MinOrder)
                               .arg(ProductDescriptionTemplates::MaxOrder),
                           false);
        }
    });
    return grid;
}

void TProductDescription_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Καρτέλα  Επεξεργασίας  Περιγραφών Προϊόντων"));
    title->setObjectName(QStringLiteral("Header_lbl"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    root->addWidget(title);
    auto *note = new QLabel(QStringLiteral("Εμφανίζονται  τα ονόματα των καταχωρημένων Περιγραφών.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."));
    note->setObjectName(QStringLiteral("Note_lbl"));
    root->addWidget(note);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_grid1 = makeGrid(m_model1, 1);
    m_grid2 = makeGrid(m_model2, 2);
    m_pages->addTab(m_grid1, QStringLiteral("Περιγραφή"));
    m_pages->addTab(m_grid2, QStringLiteral("Εναλλακτική Περιγραφή"));
    root->addWidget(m_pages, 1);
    // Connected after both tabs are added: the first addTab already changes the current page and
    // would otherwise start a save and a reload in the middle of build().
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        // Each list shows its stored order after a switch; a refused store keeps its rows.
        if (Save_btnClick())
            reopen();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("Αποθήκευση"));
    m_save->setObjectName(QStringLiteral("Save_btn"));
    m_close = new QPushButton(QStringLiteral("Κλείσιμο"));
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    root->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, [this] { Save_btnClick(); });
    connect(m_close, &QPushButton::clicked, this, &TProductDescription_form::close_btnClick);
    resize(520, 560);
}

void TProductDescription_form::fill(int type)
{
    GridTableModel *model = type == 1 ? m_model1 : m_model2;
    QList<QVariantList> rows;
    for (const ProductDescriptionTemplates::Row &r : list(type).rows())
        rows << QVariantList{qint64(r.order), r.active, r.label};
    // Raised only around setRows, so edits typed afterwards reach the list again.
    m_filling = true;
    model->setRows(rows);
    m_filling = false;
}

// Reads both lists from the store again. It runs at construction and after a successful save, so
// no pending edit is waiting when it is called.
void TProductDescription_form::reopen()
{
    for (int type : {1, 2}) {
        list(type).open();
        fill(type);
    }
}

// Works through type 1 and then type 2 and stops at the first refusal. If type 2 is refused, type
// 1 has already been posted; if type 1 is refused, type 2 has not been tried. With nothing pending
// the result is true.
bool TProductDescription_form::Save_btnClick()
{
    for (int type : {1, 2}) {
        ProductDescriptionTemplates &l = list(type);
        if (!l.isPending())
            continue;
        if (!l.post()) {
            if (messageBox)
                messageBox(ProductDescriptionTemplates::caption(), l.lastError(), false);
            return false;
        }
        // Shows the rows as the list holds them after the post.
        fill(type);
    }
    return true;
}

void TProductDescription_form::close_btnClick() { close(); }

// Yes with a failed save keeps the window open with its changes. Another answer closes it without
// posting, and so does Yes once the save succeeds.
void TProductDescription_form::closeEvent(QCloseEvent *event)
{
    if (!m_closing && (m_list1->isPending() || m_list2->isPending()) && messageBox) {
        // Nothing typed is dropped without the user saying so.
        const int answer = messageBox(ProductDescriptionTemplates::caption(),
                                      QStringLiteral("Υπάρχουν αλλαγές που δεν έχουν αποθηκευτεί. Να αποθηκευτούν;"), true);
        if (answer == mrYes && !Save_btnClick()) {
            event->ignore();
            return;
        }
    }
    // A further close event on this form then skips the question.
    m_closing = true;
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TProductDescription_form);

} // namespace kovira
