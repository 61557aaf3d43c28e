/*
 * Shows the lots of one product in a dialog and hands back the one that was picked. openLists
 * reads the lots and their quantities per storage together into m_lists, and from then on the
 * lower grid is filtered from that copy as the focus moves, with no further query. The caller sets
 * the product, calls openLists and then ShowMyModal, and reads the shared lot id only after a
 * result of 1. A grid row doubles as an index into m_lists.lots, so both must keep the same order.
 */
#include "products/ui/TProductsLots_Select_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

// Both are defined in TProductsLots_edit_form.cpp and declared by hand here, so a changed
// signature there must be repeated here or the link fails.
QList<GridColumn> lotQuantityColumns();
void fillQuantities(GridTableModel *model, const ResultSet &rows);

TProductsLots_Select_form::TProductsLots_Select_form(QWidget *parent)
    : TProductsLots_Select_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Both arguments are kept as references and must outlive the dialog.
TProductsLots_Select_form::TProductsLots_Select_form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("ProductsLots_Select_form"));
    setProperty("formClass", QStringLiteral("TProductsLots_Select_form"));
    setWindowTitle(QStringLiteral(" Επιλογή παρτίδας προϊόντος"));
    build();
    resize(760, 480);
}

TProductsLots_Select_form::~TProductsLots_Select_form() = default;

void TProductsLots_Select_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto col = [](const char *field, const char *caption, ColumnType type, int width) {
        GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
        c.width = width;
        c.readOnly = true;
        return c;
    };
    // openLists fills its rows by position in this order: code, expiry, total, info. A column
    // added or moved here needs the same change there.
    m_lots = new GridTableModel({col("ProductLot_Code", "Κωδικός Παρτίδας", ColumnType::Text, 180),
                                 col("ProductLot_DateOfExpiry", "Ημερομηνία Λήξης", ColumnType::Date, 120),
                                 col("Total", "Υπόλοιπο αποθ.", ColumnType::Decimal, 110),
                                 col("ProductLot_info", "Παρατηρήσεις", ColumnType::Text, 260)},
                                this);
    m_lotsGrid = new DataGrid;
    m_lotsGrid->setObjectName(QStringLiteral("ProductsLots_grid"));
    m_lotsGrid->setModel(m_lots);
    if (QLineEdit *quick = m_lotsGrid->quickFilterEdit())
        quick->setPlaceholderText(QStringLiteral("Γρήγορη αναζήτηση"));
    root->addWidget(m_lotsGrid, 3);
    root->addWidget(new QLabel(QStringLiteral("Ποσότητες ανά αποθηκευτικό χώρο")));
    m_detail = new GridTableModel(lotQuantityColumns(), this);
    m_detailGrid = new DataGrid;
    m_detailGrid->setObjectName(QStringLiteral("ProductsLotsQuantities_grid"));
    m_detailGrid->setModel(m_detail);
    root->addWidget(m_detailGrid, 2);
    connect(m_lotsGrid, &DataGrid::focusedRowChanged, this, [this] { showDetail(); });
    // Enter and a double click both activate the row.
    connect(m_lotsGrid->view(), &QAbstractItemView::activated, this, &TProductsLots_Select_form::insertClick);

    auto *buttons = new QHBoxLayout;
    auto *insert = new QPushButton(QStringLiteral("Εισαγωγή [F8]"));
    insert->setObjectName(QStringLiteral("insert_btn"));
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"));
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch();
    buttons->addWidget(insert);
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(insert, &QPushButton::clicked, this, &TProductsLots_Select_form::insertClick);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
}

int TProductsLots_Select_form::openLists(qint64 storageId)
{
    m_lists = lotPickLists(m_db, m_session.User_ID, Get_Product_id(), storageId);
    // A lot without a valid expiry date gets an empty QVariant, which leaves its cell blank.
    QList<QVariantList> rows;
    for (const ProductLot &l : m_lists.lots)
        rows << QVariantList{l.code, l.expiry.isValid() ? QVariant(l.expiry) : QVariant(), l.total, l.info};
    m_lots->setRows(rows);
    if (!m_lists.lots.isEmpty())
        m_lotsGrid->setFocusedRow(0);
    // Called outright because an empty list gives no row to focus; the detail rows of an earlier
    // product are cleared that way.
    showDetail();
    return int(m_lists.lots.size());
}

// Keeps the quantity rows whose lot id matches the focused lot. With lots 11 and 14 and row 1
// focused, only the rows of 14 are copied. A row out of range, such as -1, leaves the detail
// empty.
void TProductsLots_Select_form::showDetail()
{
    const int row = m_lotsGrid->focusedRow();
    ResultSet rows;
    // The columns go along even when no row matches, since fillQuantities finds its values by
    // field name.
    rows.columns = m_lists.quantities.columns;
    if (row >= 0 && row < m_lists.lots.size()) {
        const qint64 lot = m_lists.lots.at(row).id;
        for (int r = 0; r < m_lists.quantities.rowCount(); ++r)
            if (m_lists.quantities.value(r, QStringLiteral("StorageTransaction_ProductLot_id")).toLongLong() == lot)
                rows.rows << m_lists.quantities.rows.at(r);
    }
    fillQuantities(m_detail, rows);
}

// Folds every result but 1 into 2, including the 0 that QDialog gives when the window is closed by
// its frame.
int TProductsLots_Select_form::ShowMyModal()
{
    const int result = exec();
    return result == 1 ? 1 : 2;
}

void TProductsLots_Select_form::insertClick()
{
    const int row = m_lotsGrid->focusedRow();
    if (row < 0 || row >= m_lists.lots.size())
        return;
    // The shared id is written before done(1), so it is in place when exec returns to the caller.
    Set_ProductLot_id(m_lists.lots.at(row).id);
    done(1);
}

void TProductsLots_Select_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyUserRights(this);
    m_lotsGrid->view()->setFocus();
}

// F8 picks from wherever the focus is, but Enter does so only from the lots grid; elsewhere it
// goes on to QDialog.
void TProductsLots_Select_form::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        insertClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_lotsGrid->view()->hasFocus()) {
            insertClick();
            return;
        }
        break;
    case Qt::Key_Escape:
        done(2);
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kovira
