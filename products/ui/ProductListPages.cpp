/*
 * Builds the card's child-list grids and keeps them in step with the database. Each builder makes
 * a model, a grid and its buttons; setProduct then rereads the lists, and builders that were never
 * called are skipped. For the three editable lists the rows last read stay in a ResultSet beside
 * the model, and row r of the grid is matched to row r of that copy to find ids and old values. An
 * edit arrives through cellEdited, is compared with the copy, stored through m_lists and followed
 * by a reload, so the grid shows what is stored. m_filling is shared by the lists and silences
 * those handlers while a reload writes rows.
 */
#include "products/ui/ProductListPages.h"

#include "core/model/lists/CompanyLists.h"
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

// Field names are plain Latin-1, while captions are Greek and have to be read as UTF-8.
GridColumn col(const char *field, const char *caption, ColumnType type, int width, bool readOnly)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// The grid is made without a parent; the layout it is added to hands it over to the group or page.
// The editing flag covers the whole grid, and the readOnly flag of each column narrows it further.
DataGrid *gridOf(GridTableModel *model, const char *name, bool editing)
{
    auto *g = new DataGrid;
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    g->setEditing(editing);
    return g;
}

// Adds the button to the row and returns it, so the caller can connect it in the same expression.
// It gets its parent once the row is added to the page's layout.
QPushButton *button(QHBoxLayout *row, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

// A number as the procedures take it (the grid gives doubles or typed text).
QString number(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

ProductListPages::ProductListPages(Database &db, qint64 companyId, qint64 userId, bool dot2Comma, QObject *parent)
    : QObject(parent), m_db(db), m_company(companyId), m_dot2Comma(dot2Comma), m_lists(db, companyId, userId)
{
}

// The flag is raised around setRows so that the cellEdited handlers don't take loaded values for
// typing and store them again. It drops to false at the end whatever it was before, so calls must
// not be nested.
void ProductListPages::fill(GridTableModel *model, const ResultSet &rows, bool *filling)
{
    *filling = true;
    // Values are looked up by field name and laid out in the order of the model's columns.
    // Handlers that read a cell by column number, such as limits 1 and 2, depend on that order.
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        for (const GridColumn &c : model->columns())
            row << rows.value(r, c.field);
        out << row;
    }
    model->setRows(out);
    *filling = false;
}

// A read-only list, so no copy of its rows is kept and no edit handler is connected.
QWidget *ProductListPages::stockGroup()
{
    auto *g = new QGroupBox(QStringLiteral("Ποσότητες ανά αποθηκευτικό χώρο"));
    auto *l = new QVBoxLayout(g);
    m_stock = new GridTableModel({col("storage_title", "Αποθήκη", ColumnType::Text, 200, true),
                                  col("prodstorage_waiting", "Αναμενόμενα", ColumnType::Decimal, 100, true),
                                  col("prodstorage_blockedquantity", "Δεσμευμένα", ColumnType::Decimal, 100, true),
                                  col("prodstorage_totalquantity", "Υπόλοιπο", ColumnType::Decimal, 100, true),
                                  col("prodstorage_freequantity", "Διαθέσιμα", ColumnType::Decimal, 100, true)},
                                 this);
    m_stockGrid = gridOf(m_stock, "ProductsStorages_grid", false);
    l->addWidget(m_stockGrid);
    return g;
}

QWidget *ProductListPages::limitsGroup()
{
    auto *g = new QGroupBox(QStringLiteral("Όρια ανά αποθηκευτικό χώρο"));
    auto *l = new QVBoxLayout(g);
    // Column order matters: the edit handler reads the security limit from column 1 and the order
    // limit from column 2.
    m_limits = new GridTableModel({col("storage_title", "Αποθήκη", ColumnType::Text, 200, true),
                                   col("ProductLimit_SecurityLimit", "Ασφαλείας", ColumnType::Decimal, 110, false),
                                   col("ProductLimit_OrderLimit", "Αναπαραγγελίας", ColumnType::Decimal, 110, false)},
                                  this);
    m_limitsGrid = gridOf(m_limits, "ProductsLimits_grid", true);
    l->addWidget(m_limitsGrid);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Αποθήκη :")));
    m_limitStorage = new QComboBox;
    m_limitStorage->setObjectName(QStringLiteral("ProductLimit_Storage_id"));
    // The storage id travels as item data, which newLimit reads back. The list is read once, when
    // the group is built, and not again on a change of product.
    for (const auto &[id, title] : lists::storages(m_db, m_company))
        m_limitStorage->addItem(title, id);
    row->addWidget(m_limitStorage, 1);
    connect(button(row, "LimitsNew_btn", "Νέα Καταχώρηση"), &QPushButton::clicked, this, &ProductListPages::newLimit);
    connect(button(row, "LimitsDelete_btn", "Διαγραφή"), &QPushButton::clicked, this, &ProductListPages::deleteLimit);
    l->addLayout(row);
    // Handles an edit of either limit. Both columns are compared as Money rather than as text, so
    // a number typed in another form but of equal value causes no write.
    connect(m_limits, &GridDataModel::cellEdited, this, [this](int r, const QString &, const QVariant &) {
        if (m_filling || r < 0 || r >= m_limitRows.rowCount())
            return;
        // A cell left as it was is no edit.
        if (Money::fromVariant(m_limits->value(r, 1)) == Money::fromVariant(m_limitRows.value(r, QStringLiteral("ProductLimit_SecurityLimit")))
            && Money::fromVariant(m_limits->value(r, 2)) == Money::fromVariant(m_limitRows.value(r, QStringLiteral("ProductLimit_OrderLimit"))))
            return;
        // Both limits are sent together although only one cell changed, with the other taken from
        // the grid. The row's id and storage id come from m_limitRows because the grid has no
        // column for them. The reload follows whatever the call returns, so a value that was not
        // stored doesn't linger on screen.
        m_lists.storeLimit(m_limitRows.value(r, QStringLiteral("ProductLimit_id")).toLongLong(),
                           m_limitRows.value(r, QStringLiteral("ProductLimit_Storage_id")).toLongLong(), number(m_limits->value(r, 1)),
                           number(m_limits->value(r, 2)));
        reloadLimits();
    });
    return g;
}

// Components are edited in place: typing a code starts a product pick, typing a quantity stores it
// directly. The description is read-only and is filled by the reload.
QWidget *ProductListPages::elementsGroup()
{
    auto *g = new QGroupBox(QStringLiteral("Α Ύλες"));
    auto *l = new QVBoxLayout(g);
    m_elements = new GridTableModel({col("ProductElement_Product_code", "Κωδικός", ColumnType::Text, 140, false),
                                     col("ProductElement_Product_Description", "Περιγραφή", ColumnType::Text, 300, true),
                                     col("ProductElement_Quantity", "Ποσότητα", ColumnType::Decimal, 100, false)},
                                    this);
    m_elementsGrid = gridOf(m_elements, "ProductsElements_grid", true);
    l->addWidget(m_elementsGrid);
    auto *row = new QHBoxLayout;
    connect(button(row, "ElementsNew_btn", "Νέα Καταχώρηση"), &QPushButton::clicked, this, &ProductListPages::newElement);
    connect(button(row, "ElementsDelete_btn", "Διαγραφή"), &QPushButton::clicked, this, &ProductListPages::deleteElement);
    QPushButton *xls = button(row, "xlsexportElements", "Εξαγωγή Πίνακα σε Excel");
    connect(xls, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_elementsGrid); });
    row->addStretch();
    l->addLayout(row);
    connect(m_elements, &GridDataModel::cellEdited, this, [this](int r, const QString &field, const QVariant &value) {
        if (m_filling)
            return;
        // A row past the end of m_elementRows is a blank one added by newElement and goes to
        // storeElement with id 0. With 4 stored rows, index 4 is such a row.
        const bool stored = r < m_elementRows.rowCount();
        const qint64 id = stored ? m_elementRows.value(r, QStringLiteral("ProductElement_id")).toLongLong() : 0;
        if (stored && m_elementRows.value(r, field).toString() == value.toString())
            return; // a cell left as it was
        // The edited column decides the branch: a code leads to a pick, while the other editable
        // column, the quantity, is written as typed.
        if (field.compare(QLatin1String("ProductElement_Product_code"), Qt::CaseInsensitive) == 0) {
            if (value.toString().trimmed().isEmpty())
                return;
            // The component comes from the pick; its quantity starts at 0 for the user to type.
            const qint64 component = productsDialog ? productsDialog(value.toString()) : 0;
            // Changing the component of a stored row keeps its quantity: a row with 3 of one
            // product becomes 3 of the picked one. With no pick nothing is stored, and the reload
            // below restores the old code or drops the blank row.
            if (component > 0)
                m_lists.storeElement(id, component, stored ? number(m_elementRows.value(r, QStringLiteral("ProductElement_Quantity")))
                                                           : QStringLiteral("0"));
        } else if (stored) {
            // A quantity needs a stored row, since its component id is read from there. Typed on a
            // blank row before the code, it is not kept, and the reload removes the row.
            m_lists.storeElement(id, m_elementRows.value(r, QStringLiteral("ProductElement_RealProduct_id")).toLongLong(), number(value));
        }
        reloadElements();
    });
    return g;
}

QWidget *ProductListPages::similarsPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    m_similars = new GridTableModel({col("product_code", "Κωδικός Προϊόντος", ColumnType::Text, 140, false),
                                     col("product_title", "Τίτλος", ColumnType::Text, 300, true),
                                     col("ProductSimilar_Relation", "Συσχετισμένο από", ColumnType::Text, 140, true)},
                                    this);
    m_similarsGrid = gridOf(m_similars, "ProductsSimilars_grid", true);
    l->addWidget(m_similarsGrid);
    auto *row = new QHBoxLayout;
    connect(button(row, "SimilarsNew_btn", "Νέα Καταχώρηση"), &QPushButton::clicked, this, &ProductListPages::newSimilar);
    m_similarDelete = button(row, "SimilarsDelete_btn", "Διαγραφή");
    connect(m_similarDelete, &QPushButton::clicked, this, &ProductListPages::deleteSimilar);
    row->addStretch();
    l->addLayout(row);
    // The lock on the code column depends on the focused row, so it is worked out again whenever
    // the focus moves.
    connect(m_similarsGrid, &DataGrid::focusedRowChanged, this, [this] { similarFocused(); });
    connect(m_similars, &GridDataModel::cellEdited, this, [this](int r, const QString &, const QVariant &value) {
        if (m_filling)
            return;
        const bool stored = r < m_similarRows.rowCount();
        if ((stored && m_similarRows.value(r, QStringLiteral("product_code")).toString() == value.toString()) || value.toString().trimmed().isEmpty())
            return; // a cell left as it was
        // The column lock normally prevents this edit; the check here also stops one that gets
        // through and puts the stored code back.
        if (stored && !ProductChildLists::similarEditable(m_similarRows, r)) {
            reloadSimilars();
            return;
        }
        // Only the search text is changed, so with the option on a typed 12.5 is looked up as
        // 12,5.
        QString text = value.toString();
        if (m_dot2Comma)
            text.replace(u'.', u',');
        const qint64 other = productsDialog ? productsDialog(text) : 0;
        // Id 0 makes a new relation; a stored row keeps its id and only points to the other
        // product. The reload below also clears a blank row when nothing was picked.
        if (other > 0)
            m_lists.storeSimilar(stored ? m_similarRows.value(r, QStringLiteral("ProductSimilar_id")).toLongLong() : 0, other);
        reloadSimilars();
    });
    return page;
}

// The id must reach m_lists first, because each reload asks it which product to read. With an id
// of 0 or less the grids are emptied without a query.
void ProductListPages::setProduct(qint64 productId)
{
    m_lists.setProduct(productId);
    reloadStock();
    reloadLimits();
    reloadElements();
    reloadSimilars();
}

void ProductListPages::reloadStock()
{
    if (m_stock)
        fill(m_stock, m_lists.productId() > 0 ? m_lists.stock() : ResultSet(), &m_filling);
}

void ProductListPages::reloadLimits()
{
    if (!m_limits)
        return;
    // The copy is replaced before the grid is filled, so both hold the same rows in the same order
    // when the next edit comes.
    m_limitRows = m_lists.productId() > 0 ? m_lists.limits() : ResultSet();
    fill(m_limits, m_limitRows, &m_filling);
}

void ProductListPages::reloadElements()
{
    if (!m_elements)
        return;
    m_elementRows = m_lists.productId() > 0 ? m_lists.elements() : ResultSet();
    fill(m_elements, m_elementRows, &m_filling);
}

void ProductListPages::reloadSimilars()
{
    if (!m_similars)
        return;
    m_similarRows = m_lists.productId() > 0 ? m_lists.similars() : ResultSet();
    fill(m_similars, m_similarRows, &m_filling);
    // The rows may have changed under an unchanged focus index, so the lock and the Delete button
    // are refreshed here too.
    similarFocused();
}

// Rows another product declared are read-only here and cannot be deleted.
void ProductListPages::similarFocused()
{
    // A blank row counts as own so that its code can be typed, but Delete needs a stored row. With
    // 3 stored rows, focus on index 3 leaves the code unlocked and Delete disabled.
    const int r = m_similarsGrid->focusedRow();
    const bool own = r < 0 || r >= m_similarRows.rowCount() || ProductChildLists::similarEditable(m_similarRows, r);
    m_similarsGrid->setColumnLocked(QStringLiteral("product_code"), !own);
    m_similarDelete->setEnabled(own && r >= 0 && r < m_similarRows.rowCount());
}

// Unlike components and related products, a limit is written at once with both values 0, since the
// storage is already known from the combo. The grid is reread only when the store returns 1.
void ProductListPages::newLimit()
{
    if (m_lists.productId() <= 0 || m_limitStorage->currentIndex() < 0)
        return;
    if (m_lists.storeLimit(0, m_limitStorage->currentData().toLongLong(), QStringLiteral("0"), QStringLiteral("0")) == 1)
        reloadLimits();
}

void ProductListPages::deleteLimit()
{
    const int r = m_limitsGrid->focusedRow();
    if (r < 0 || r >= m_limitRows.rowCount())
        return;
    if (m_lists.deleteLimit(m_limitRows.value(r, QStringLiteral("ProductLimit_id")).toLongLong()) == 1)
        reloadLimits();
}

// Adds a row to the grid only; the database is touched when a code is typed and a product picked.
// Until then the row lies beyond m_elementRows, which is how the edit handler recognises it, and
// any reload removes it.
void ProductListPages::newElement()
{
    if (m_lists.productId() <= 0)
        return;
    m_elements->appendRow({QVariant(), QVariant(), QVariant()});
    m_elementsGrid->setFocusedRow(m_elements->rowCount() - 1);
}

void ProductListPages::deleteElement()
{
    // A blank row has no id yet, so the range check against the stored rows leaves it alone.
    const int r = m_elementsGrid->focusedRow();
    if (r < 0 || r >= m_elementRows.rowCount())
        return;
    if (m_lists.deleteElement(m_elementRows.value(r, QStringLiteral("ProductElement_id")).toLongLong()) == 1)
        reloadElements();
}

void ProductListPages::newSimilar()
{
    if (m_lists.productId() <= 0)
        return;
    m_similars->appendRow({QVariant(), QVariant(), QVariant()});
    m_similarsGrid->setFocusedRow(m_similars->rowCount() - 1);
    // Called directly so the code column is unlocked for the new row even if the focus move sends
    // no signal.
    similarFocused();
}

// Repeats the ownership check of similarFocused, because this slot is public and can be called
// without the button.
void ProductListPages::deleteSimilar()
{
    const int r = m_similarsGrid->focusedRow();
    if (r < 0 || r >= m_similarRows.rowCount() || !ProductChildLists::similarEditable(m_similarRows, r))
        return;
    if (m_lists.deleteSimilar(m_similarRows.value(r, QStringLiteral("ProductSimilar_id")).toLongLong()) == 1)
        reloadSimilars();
}

} // namespace kovira
