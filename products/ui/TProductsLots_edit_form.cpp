/*
 * Keeps the lots of one product: their codes, expiry dates and notes on one tab, and the
 * quantities per storage on another. The data lives in m_editor; a cell edit is passed to it by
 * row number, and the handlers that change the list then redraw the grid from it through showLots.
 * Choosing a product, by Set_Product_id or by a code typed in the header, loads the editor first
 * and the widgets after. The quantity columns and their filling are also used by the lot picker.
 */
#include "products/ui/TProductsLots_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

GridColumn column(const char *field, const char *caption, ColumnType type, int width, bool readOnly = false)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

} // namespace

// The columns of the quantities per storage, shared with the picker's detail rows.
QList<GridColumn> lotQuantityColumns()
{
    // Each field name is also the key by which fillQuantities reads the result set, so it must
    // match a column of the query.
    return {column("storage_title", "Αποθ. Χώρος", ColumnType::Text, 180, true),
            column("ImportQuantity", "Εισαγωγές", ColumnType::Decimal, 90, true),
            column("ExportQuantity", "Εξαγωγές", ColumnType::Decimal, 90, true),
            column("Total", "Υπόλοιπο", ColumnType::Decimal, 90, true),
            column("ImportValue", "Αξία Εισαγωγών", ColumnType::Money, 110, true),
            column("ExportValue", "Αξία Εξαγωγών", ColumnType::Money, 110, true)};
}

// Builds each row in the order of the model's columns, not the query's. If the result set starts
// with Total and then storage_title, the grid still gets storage_title first. An empty result set
// clears the model.
void fillQuantities(GridTableModel *model, const ResultSet &rows)
{
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        for (const GridColumn &c : model->columns())
            row << rows.value(r, c.field);
        out << row;
    }
    model->setRows(out);
}

TProductsLots_edit_form::TProductsLots_edit_form(QWidget *parent)
    : TProductsLots_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The company and user are read from the session once, here, to build the editor; the database and
// session are kept as references and must outlive the form.
TProductsLots_edit_form::TProductsLots_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_editor(std::make_unique<ProductLotsEditor>(db, session.Company_ID, session.User_ID))
{
    setObjectName(QStringLiteral("ProductsLots_edit_form"));
    setProperty("formClass", QStringLiteral("TProductsLots_edit_form"));
    setWindowTitle(ProductLotsEditor::caption());
    // The lookup sits in a replaceable function. codeEnter takes an answer above 0 as a product id
    // and anything else as no choice.
    productLotIsActiveDialog = [this](const QString &text) -> qint64 {
        MainLookups lookups(m_db, m_session);
        return lookups.ProductLotIsActiveDialog(text);
    };
    build();
}

TProductsLots_edit_form::~TProductsLots_edit_form() = default;

void TProductsLots_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Επιλογή Είδους :")));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("code"));
    header->addWidget(m_code);
    // Makes a read-only header field and returns it, so that Set_Product_id can fill it later. It
    // captures the local layout by reference and is usable only inside build.
    auto shown = [&](const char *name, int stretch) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        header->addWidget(e, stretch);
        return e;
    };
    m_productCode = shown("product_code", 1);
    m_productTitle = shown("product_title", 3);
    m_category = shown("productcategory_title", 2);
    root->addLayout(header);
    connect(m_code, &QLineEdit::returnPressed, this, &TProductsLots_edit_form::codeEnter);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_tabs, 1);

    auto *lotsPage = new QWidget;
    m_tabs->addTab(lotsPage, QStringLiteral("Παρτίδες"));
    auto *lotsLayout = new QVBoxLayout(lotsPage);
    // These columns leave readOnly at false, which lets the user type in them once editing is
    // switched on below. showLots fills them by position: code, expiry, info.
    m_lots = new GridTableModel({column("ProductLot_Code", "Κωδικός Παρτίδας", ColumnType::Text, 180),
                                 column("ProductLot_DateOfExpiry", "Ημερομηνία Λήξης", ColumnType::Date, 120),
                                 column("ProductLot_info", "Παρατηρήσεις", ColumnType::Text, 320)},
                                this);
    m_lotsGrid = new DataGrid;
    m_lotsGrid->setObjectName(QStringLiteral("ProductsLots_grid"));
    m_lotsGrid->setModel(m_lots);
    m_lotsGrid->setEditing(true);
    lotsLayout->addWidget(m_lotsGrid, 1);
    // Translates the grid's field into the editor's own name, ignoring case:
    // ProductLot_DateOfExpiry becomes "expiry". Whatever is neither code nor expiry lands in
    // "info", so another editable column needs its own branch or it would overwrite the notes.
    connect(m_lots, &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &value) {
        // While showLots refills the model, a change is not the user's and must not return to the
        // editor as an edit.
        if (m_filling)
            return;
        const QString f = field.toLower();
        m_editor->edit(row, f == QLatin1String("productlot_code") ? QStringLiteral("code")
                                : f == QLatin1String("productlot_dateofexpiry") ? QStringLiteral("expiry")
                                                                                 : QStringLiteral("info"),
                       value);
    });
    auto *lotButtons = new QHBoxLayout;
    auto button = [&](QHBoxLayout *row, const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    m_new = button(lotButtons, "new_btn", "Νέα Καταχώρηση");
    m_delete = button(lotButtons, "delete_btn", "Διαγραφή");
    m_store = button(lotButtons, "store_btn", "Αποθήκευση");
    lotButtons->addStretch();
    lotsLayout->addLayout(lotButtons);
    connect(m_new, &QPushButton::clicked, this, &TProductsLots_edit_form::newClick);
    connect(m_delete, &QPushButton::clicked, this, &TProductsLots_edit_form::deleteClick);
    connect(m_store, &QPushButton::clicked, this, &TProductsLots_edit_form::storeClick);

    auto *quantitiesPage = new QWidget;
    m_tabs->addTab(quantitiesPage, QStringLiteral("Ποσότητες"));
    auto *ql = new QVBoxLayout(quantitiesPage);
    m_quantities = new GridTableModel(lotQuantityColumns(), this);
    m_quantitiesGrid = new DataGrid;
    m_quantitiesGrid->setObjectName(QStringLiteral("ProductsLotsQuantities_grid"));
    m_quantitiesGrid->setModel(m_quantities);
    ql->addWidget(m_quantitiesGrid, 1);
    // Index 1 is the quantities page because it is added second; a page put before it would need
    // this number changed. The quantities are read again at each turn to the page, so they follow
    // the lot focused at that moment.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            showQuantities();
    });

    auto *bar = new ButtonBar(this);
    QPushButton *refresh = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    connect(refresh, &QPushButton::clicked, this, &TProductsLots_edit_form::refreshClick);
    root->addLayout(bar);
}

// The move applies only when the direct parent is an MDI subwindow; shown any other way, the form
// keeps its position. It is repeated at each showing.
void TProductsLots_edit_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The editor opens at the top left corner of the area.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
}

void TProductsLots_edit_form::keyPressEvent(QKeyEvent *event)
{
    // Esc clicks the child named close_btn, so it takes the same path as the mouse. The key goes
    // no further even when no such button is found.
    if (event->key() == Qt::Key_Escape) {
        if (auto *close = findChild<QPushButton *>(QStringLiteral("close_btn")))
            close->click();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

// The editor must select the product first, since the header texts and the lots are all read back
// from it.
void TProductsLots_edit_form::Set_Product_id(int productId)
{
    m_editor->selectProduct(productId);
    m_productCode->setText(m_editor->productCode());
    m_productTitle->setText(m_editor->productTitle());
    m_category->setText(m_editor->categoryTitle());
    showLots();
}

// With no lookup set, the id counts as 0. An id of 0 or less leaves the present product on screen.
void TProductsLots_edit_form::codeEnter()
{
    const qint64 id = productLotIsActiveDialog ? productLotIsActiveDialog(m_code->text()) : 0;
    if (id > 0)
        Set_Product_id(int(id));
}

// Redraws the grid in the order of m_editor->lots(), which is what lets the other methods pass a
// grid row to the editor as its index. The m_filling flag covers just the setRows call and the
// building of its rows.
void TProductsLots_edit_form::showLots()
{
    m_filling = true;
    QList<QVariantList> rows;
    for (const ProductLot &l : m_editor->lots())
        rows << QVariantList{l.code, l.expiry.isValid() ? QVariant(l.expiry) : QVariant(), l.info};
    m_lots->setRows(rows);
    m_filling = false;
}

// The lot comes from the focused row of the first tab's grid, which keeps its focused row while
// the other page is in front.
void TProductsLots_edit_form::showQuantities()
{
    ResultSet rows;
    if (m_editor->quantities(m_lotsGrid->focusedRow(), &rows))
        fillQuantities(m_quantities, rows);
}

// The order matters: the grid must hold the new lot before its row can be focused, and the lots
// page must be in front before its view takes the keyboard. When newLot refuses, nothing on screen
// changes.
void TProductsLots_edit_form::newClick()
{
    if (!m_editor->newLot())
        return;
    showLots();
    m_tabs->setCurrentIndex(0);
    m_lotsGrid->setFocusedRow(m_editor->editingRow());
    m_lotsGrid->view()->setFocus();
}

// With no focused row, -1, nothing is deleted. Otherwise the grid is redrawn from the editor
// whatever deleteLot answers.
void TProductsLots_edit_form::deleteClick()
{
    const int row = m_lotsGrid->focusedRow();
    if (row < 0)
        return;
    m_editor->deleteLot(row);
    showLots();
}

void TProductsLots_edit_form::storeClick()
{
    // Taken before store(), since editingRow() need not name the same row afterwards; the refill
    // may also lose the focus, which this number restores. Any answer but 1 leaves the grid as it
    // is, with the typed values still there.
    const int row = m_editor->editingRow();
    if (m_editor->store() == 1) {
        showLots();
        m_lotsGrid->setFocusedRow(row);
    }
}

// showLots draws only what the editor holds, so the reload has to come first.
void TProductsLots_edit_form::refreshClick()
{
    m_editor->reload();
    showLots();
}

KOVIRA_REGISTER_FORM(TProductsLots_edit_form);

} // namespace kovira
