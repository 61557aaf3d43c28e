/*
 * Lists the web shop's orders and turns them into sales documents through m_orders. The link
 * between the two is the voucherID of a row: above 0 the order has a document, which blocks a
 * second take-in and is required for a delete. The first show connects and fills the list, and
 * after a take-in or a delete the list is read again, so the links come from the shop and are not
 * patched in the grid. Buttons and the right-button menu lead to the same slots, and a double
 * click shows the order's XML.
 */
#include "eshop/ui/Rovud_Orders_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "eshop/procedures/ShopTables.h"
#include "eshop/ui/EshopWindows.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kCaption = QStringLiteral(" eshop - Παραγγελίες");

QList<GridColumn> orderColumns()
{
    // Columns are read-only unless opened below, since this window has no store for the cells.
    auto col = [](const char *field, const char *caption, ColumnType type = ColumnType::Text, int width = 100) {
        GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
        c.readOnly = true;
        c.width = width;
        return c;
    };
    QList<GridColumn> c{col("orderID", "ΑΑ", ColumnType::Integer, 60),
                        col("cust_linkCode", "Κωδικός πελάτη kovira"),
                        col("custFirstName", "Όνομα", ColumnType::Text, 120),
                        col("custLastName", "Επώνυμο", ColumnType::Text, 160),
                        col("orderRef", "Refference"),
                        col("voucherID", "voucherID", ColumnType::Integer, 80),
                        col("Amount", "Αξία", ColumnType::Money),
                        col("orderRunning", "Pending", ColumnType::Integer, 60),
                        col("orderValid", "Valid", ColumnType::Integer, 60),
                        col("orderResults", "orderResults", ColumnType::Text, 160),
                        col("orderCreatedDate", "Ημ/νία δημιουργίας", ColumnType::DateTime, 140),
                        col("orderModifiedDate", "Ημ/νία επεξεργασίας", ColumnType::DateTime, 140),
                        col("orderShop", "Πιστωτική"),
                        col("orderCurrency", "orderCurrency")};
    // Chosen by position: 3 is custLastName, counting from 0. A column inserted before it would
    // open a different one for typing.
    c[3].readOnly = false; // typed into the grid only; the shop keeps its own
    // Hidden but still loaded, so the value is in the model. This too goes by position and expects
    // orderCurrency to stay last.
    c.last().visible = false;
    return c;
}

} // namespace

Rovud_Orders_form::Rovud_Orders_form(QWidget *parent)
    : Rovud_Orders_form(DataModule::instance()->Varnholt(), *Session::current(),
                        sessionAccess(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), kCaption), parent)
{
}

Rovud_Orders_form::Rovud_Orders_form(Database &db, Session &session, ShopAccess access, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_orders(std::move(access))
{
    setObjectName(QStringLiteral("Rovud_Orders_form"));
    setProperty("formClass", QStringLiteral("Rovud_Orders_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, QStringLiteral(" Παραγγελίες e-shop / b2b"), QStringLiteral("Εμφανίζονται οι παραγγελίες όπως καταχωρήθηκαν στο e-shop / B2B.")));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("orders_grid"));
    m_model = new GridTableModel(orderColumns(), this);
    m_grid->setModel(m_model);
    // Several rows can be selected, but take-in, view, edit and delete each work on the focused
    // row alone.
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *top = new ButtonBar(this, ButtonBar::Close::None);
    top->addExport(QStringLiteral("ExportExcel_btn"), m_grid, QStringLiteral("Εξαγωγή σε Excel"));
    ExecuteInsertOrder_btn = top->add(QStringLiteral("ExecuteInsertOrder_btn"), QStringLiteral("Εισαγωγή σε Παραστατικά Kovira"));
    deleteVoucher = top->add(QStringLiteral("deleteVoucher"), QStringLiteral("Διαγραφή Παραστατικού"));
    ViewVoucher = top->add(QStringLiteral("ViewVoucher"), QStringLiteral("Προβολή Παραστατικού"));
    EditVoucher = top->add(QStringLiteral("EditVoucher"), QStringLiteral("Επεξεργασία Παραστατικού"));
    QPushButton *closebtn = top->add(QStringLiteral("closebtn"), QStringLiteral("Κλείσιμο"));
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    auto *bottom = new ButtonBar(this);
    refresh_btn = bottom->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    top_combo = new QComboBox(this);
    top_combo->setObjectName(QStringLiteral("top_combo"));
    // The position of the chosen text goes straight to m_orders.load, so the order of these
    // entries must match the ranges known there. A new choice takes effect at the next refresh, as
    // the combo itself is not connected.
    top_combo->addItems({QStringLiteral("τελευταίες 10 παραγγελίες"), QStringLiteral("τελευταίες 100 παραγγελίες"), QStringLiteral("όλες οι παραγγελίες")});
    bottom->insertWidget(1, top_combo);
    layout->addLayout(bottom);

    connect(closebtn, &QPushButton::clicked, this, &QWidget::close);
    connect(refresh_btn, &QPushButton::clicked, this, &Rovud_Orders_form::refresh);
    connect(ExecuteInsertOrder_btn, &QPushButton::clicked, this, &Rovud_Orders_form::takeIn);
    connect(deleteVoucher, &QPushButton::clicked, this, &Rovud_Orders_form::deleteDocument);
    connect(ViewVoucher, &QPushButton::clicked, this, &Rovud_Orders_form::viewDocument);
    connect(EditVoucher, &QPushButton::clicked, this, &Rovud_Orders_form::editDocument);
    // The take-in, view, edit and delete also on the list's right button.
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Clears the receivers already on this signal; otherwise another menu could open together with
    // the one from showMenu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &Rovud_Orders_form::showMenu);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &Rovud_Orders_form::showXml);

    // The sales document code and storage web orders are taken in with.
    if (DataModule *module = DataModule::instance(); module && &module->Varnholt() == &m_db) {
        m_orders.voucherCode = module->GetParameter(QStringLiteral("EshopVoucherCode_id")).value1.toLongLong();
        m_orders.storage = module->GetParameter(QStringLiteral("EshopStorage_id")).value1.toLongLong();
    }
    FormRights rights;
    // The rights are found by the object name, which is why it is set first in this constructor.
    // Take-in needs the right to create and delete the right to delete, and both need an online
    // session; view and edit are not restricted here.
    rights.apply(LoadFormRights(m_db, m_session.User_ID, objectName()));
    ExecuteInsertOrder_btn->setEnabled(rights.Security_New && !m_session.Offline);
    deleteVoucher->setEnabled(rights.Security_Delete && !m_session.Offline);
}

void Rovud_Orders_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    // Set before connecting, so the connection and the first reading are tried once in the
    // window's life.
    m_shown = true;
    // Without the shop the window says so and closes, having written nothing.
    if (!m_orders.access().connect()) {
        // Closing is put off until the show event is over, because the close also deletes the
        // window.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    refresh();
}

// Callers pass lambdas that hold their locals by reference, and openDocument and showXml use the
// result on the next lines. The action therefore has to run to its end before this returns.
void Rovud_Orders_form::act(QPushButton *button, const std::function<void()> &action)
{
    runAction(button, kCaption, action);
}

void Rovud_Orders_form::refresh()
{
    act(refresh_btn, [this] {
        const int at = m_grid->focusedRow();
        const ResultSet rows = m_orders.load(top_combo->currentIndex());
        QList<QVariantList> out;
        QList<int> from;
        // Finds for each grid column its place in the result by field name, so the shop may send
        // the columns in another order or send more of them. A field that is missing has a
        // negative place, and its cells are left empty.
        for (int c = 0; c < m_model->columnCount(); ++c)
            from << rows.column(m_model->column(c).field);
        for (const QVariantList &r : rows.rows) {
            QVariantList row;
            for (int i : std::as_const(from))
                row << (i >= 0 ? r.at(i) : QVariant());
            out << row;
        }
        // The rows are put together completely before the model changes, so a failure while
        // reading leaves the old list on the screen.
        m_model->setRows(out);
        if (m_model->rowCount() > 0)
            m_grid->setFocusedRow(qBound(0, at, m_model->rowCount() - 1));
    });
}

// An empty or non-numeric value reads as 0, which the callers treat as no id. Field names go
// through Latin-1, so they have to be plain ASCII like those in orderColumns.
qint64 Rovud_Orders_form::focused(const char *field) const { return m_grid->focusedValue(QString::fromLatin1(field)).toLongLong(); }

void Rovud_Orders_form::takeIn()
{
    if (m_grid->focusedRow() < 0 || !ExecuteInsertOrder_btn->isEnabled())
        return;
    const qint64 order = focused("orderID"), link = focused("voucherID");
    // An order that already has a document is skipped, so pressing the button twice does not take
    // it in again once the list shows the link.
    if (link > 0)
        return;
    act(ExecuteInsertOrder_btn, [&] { m_orders.takeIn(order, link); });
    refresh();
}

void Rovud_Orders_form::openDocument(bool edit)
{
    if (m_grid->focusedRow() < 0)
        return;
    // Stays 0 if the lookup finds no document or does not finish. In that case, or without
    // launchers, no document is opened and the list is read again.
    qint64 voucher = 0;
    act(edit ? EditVoucher : ViewVoucher, [&] { voucher = m_orders.documentToOpen(focused("orderID"), focused("voucherID")); });
    docs::DocumentLaunchers *launchers = docs::DocumentLaunchers::instance();
    if (voucher <= 0 || !launchers) {
        refresh();
        return;
    }
    // The document opens after act has returned, so the button's action is already over while the
    // user works in the other window.
    if (edit)
        launchers->EditVoucher(int(voucher), 1, this);
    else
        launchers->ShowVoucher(int(voucher), 1, this);
}

void Rovud_Orders_form::viewDocument() { openDocument(false); }
void Rovud_Orders_form::editDocument() { openDocument(true); }

void Rovud_Orders_form::deleteDocument()
{
    if (m_grid->focusedRow() < 0 || !deleteVoucher->isEnabled())
        return;
    // Both ids are read before the action and the refresh, while the focus is still on the chosen
    // order. Without a linked document there is nothing to delete.
    const qint64 order = focused("orderID"), link = focused("voucherID");
    if (link <= 0)
        return;
    act(deleteVoucher, [&] { m_orders.deleteDocument(order, link); });
    refresh();
}

void Rovud_Orders_form::showXml()
{
    if (m_grid->focusedRow() < 0)
        return;
    const qint64 order = focused("orderID");
    QString xml;
    act(nullptr, [&] {
        // The XML comes back through an output parameter, which is passed in empty. Without a
        // connection the text stays empty and the dialog opens with nothing in it.
        if (Database *shop = m_orders.access().connect())
            xml = proc::Ecom_OrderXml(*shop, {.orderID = order, .OrderXML = {}}).output(QStringLiteral("@OrderXML")).toString();
    });
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("XMLData %1").arg(order));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QPlainTextEdit(xml, &dialog);
    text->setObjectName(QStringLiteral("orderXMLData"));
    text->setReadOnly(true);
    layout->addWidget(text);
    auto *bar = new ButtonBar(&dialog);
    layout->addLayout(bar);
    connect(bar->closeButton(), &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.resize(700, 500);
    // Blocks until the dialog is closed, which is what allows it and its layout to live on the
    // stack.
    dialog.exec();
}

void Rovud_Orders_form::showMenu(const QPoint &pos)
{
    QMenu menu(this);
    // Each entry presses its button instead of calling the slot, so the button's text, state and
    // checks hold for the menu as well. An order that already has a document still shows the
    // take-in entry enabled; takeIn itself turns it down.
    for (QPushButton *b : {ExecuteInsertOrder_btn, ViewVoucher, EditVoucher, deleteVoucher}) {
        QAction *a = menu.addAction(b->text(), b, &QPushButton::click);
        a->setEnabled(b->isEnabled());
    }
    menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
}

KOVIRA_REGISTER_FORM(Rovud_Orders_form);

} // namespace kovira
