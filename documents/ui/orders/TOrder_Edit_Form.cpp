/*
 * Shows ordered document lines in a filterable grid, for customer orders or for orders to
 * suppliers, and starts the work done on them: state changes, conversion, staging of products,
 * cards and prints. The constructor adds filters and actions to the base report form;
 * currentFilters collects their values and parameters turns them into query parameters, while
 * beforeRows and afterRows adjust the result and the grid. The customer type, Quantity_Check and
 * the four colours are shared state, read by both the row painter and rowColourAt. Menu entries
 * act on focused or selected rows, so the ids they use must be in the result even when their
 * columns are hidden.
 */
#include "documents/ui/orders/TOrder_Edit_Form.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridDelegate.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/ui/states/StateForms.h"
#include "reports/model/ReportDocument.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace kovira {

namespace {

// Captions are UTF-8 literals, so they must pass through here to become QStrings. It is an
// ordinary function: the parenthesis after the name matters, since u8 directly before a quote
// would be the language's literal prefix instead.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Builds one column definition. The field name is read as Latin-1 and the caption as UTF-8, so
// Greek belongs in the caption only. Every column made here is read-only: the grid displays and
// selects lines but does not edit them.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, SummaryKind sum = SummaryKind::None,
               int decimals = 2)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.summary = sum;
    c.decimals = decimals;
    c.readOnly = true;
    return c;
}

// Lens, contact-lens, frame and sunglasses columns: shown in the optics edition only.
const QStringList &opticsColumns()
{
    // The names serve two places: ordersColumns adds them as columns and afterRows hides them by
    // the same names, so a field added here is covered by both. The list is built once and
    // returned by reference, which stays valid because it is static.
    static const QStringList c{
        QStringLiteral("customer_tameio_id"),           QStringLiteral("product_fakoi_ADD"),
        QStringLiteral("product_fakoi_sphere"),         QStringLiteral("product_fakoi_cylinder"),
        QStringLiteral("product_fakoi_diametros"),      QStringLiteral("product_fakoi_moires"),
        QStringLiteral("product_fakoiEpafhs_Add"),      QStringLiteral("product_fakoiEpafhs_AddText"),
        QStringLiteral("product_fakoiEpafhs_water"),    QStringLiteral("product_fakoiEpafhs_paxos"),
        QStringLiteral("product_fakoiEpafhs_diametros"), QStringLiteral("product_fakoiEpafhs_moires"),
        QStringLiteral("product_fakoiEpafhs_megethos"), QStringLiteral("product_fakoiEpafhs_sphere"),
        QStringLiteral("product_fakoiEpafhs_cylinder"), QStringLiteral("product_fakoiEpafhs_kabylothta"),
        QStringLiteral("fakoiEpafhs_Color_title"),      QStringLiteral("product_skeletoi_modello"),
        QStringLiteral("product_skeletoi_color"),       QStringLiteral("product_skeletoi_megethos"),
        QStringLiteral("product_skeletoi_megethosbraxion"), QStringLiteral("product_hliou_modello"),
        QStringLiteral("product_hliou_color"),          QStringLiteral("product_hliou_megethos"),
        QStringLiteral("product_hliou_megethosbraxion")};
    return c;
}

QList<GridColumn> ordersColumns()
{
    using T = ColumnType;
    using S = SummaryKind;
    // Columns with the argument false start hidden but are still needed: the line menu reads
    // voucherdetail_StaticID, Customer_id, Customer_ID_1 and others by field name, and the painter
    // reads WeCanDeliver. Fields ending in _1 carry the supplier of the line, those without it the
    // customer. WeHave_Title is filled by beforeRows, not taken from the incoming rows.
    QList<GridColumn> c{col("Security_User_Username", "Χρήστης"),
                        col("VoucherDetailState_Title", "Κατάσταση"),
                        col("VoucherdetailStateChange_RealDate", "Ημ/νία Κατάστασης", T::DateTime),
                        col("VoucherdetailStateChange_description", "Κατάσταση Παρατηρήσεις"),
                        col("voucher_date", "Ημερομηνία", T::Date),
                        col("voucherdetail_productdescription", "Περιγραφή"),
                        col("voucherdetail_productcode", "Κωδικός Προϊόντος"),
                        col("voucherdetail_quantity", "Ποσότητα Παραγγελίας", T::Decimal, true, S::Sum, 0),
                        col("voucherdetail_convertedQ", "Τιμολογημένη Ποσότητα", T::Decimal, true, S::Sum),
                        col("Ypoloipo", "Υπόλοιπο Παραγγελίας", T::Decimal, true, S::Sum),
                        col("customer_lastname", "Πελάτης"),
                        col("customer_lastname_1", "Προμηθευτής"),
                        col("voucherdetail_finalPrice", "Συνολική Αξία", T::Money, true, S::Sum),
                        col("WeHave_Title", "Διαθεσιμότητα"),
                        col("voucherdetail_netvalue", "Καθαρή Αξία", T::Money, false, S::Sum),
                        col("WeHave", "WeHave", T::Integer, false),
                        col("WeCanDeliver", "WeCanDeliver", T::Integer, false),
                        col("Parastatiko", "Παραστατικό", T::Text, false),
                        col("Reference", "Αναφορά", T::Text, false),
                        col("voucher_id", "voucher_id", T::Integer, false),
                        col("voucher_StaticID", "voucher_StaticID", T::Integer, false),
                        col("voucherdetail_voucher_id", "voucherdetail_voucher_id", T::Integer, false),
                        col("voucherdetail_id", "voucherdetail_id", T::Integer, false),
                        col("voucherdetail_StaticID", "voucherdetail_StaticID", T::Integer, false),
                        col("voucherdetail_product_id", "voucherdetail_product_id", T::Integer, false),
                        col("voucher_EnvelopeNumber", "Αρ. Φακέλου", T::Text, false),
                        col("voucher_shopstorage_id", "Αποθηκευτικός Χώρος", T::Text, false),
                        col("voucher_syndeomeno", "Συνδεόμενο", T::Text, false),
                        col("voucher_info", "Παρατηρήσεις", T::Text, false),
                        col("Insurance_title", "Ασφαλιστική", T::Text, false),
                        col("Salesman_code", "Κωδ. Πωλητή", T::Text, false),
                        col("Salesman_Name", "Πωλητής", T::Text, false),
                        col("voucherdetail_productprice", "Τιμή", T::Money, false),
                        col("voucherdetail_discountvalue", "Έκπτωση", T::Money, false),
                        col("Customer_id", "Customer_id", T::Integer, false),
                        col("customer_code", "Κωδ. Συναλλασσόμενου", T::Text, false),
                        col("customer_firstname", "Όνομα", T::Text, false),
                        col("customer_afm", "ΑΦΜ", T::Text, false),
                        col("customer_address", "Διεύθυνση", T::Text, false),
                        col("customer_city", "Πόλη", T::Text, false),
                        col("customer_phone1", "Τηλέφωνο", T::Text, false),
                        col("customer_cellphone", "Κινητό", T::Text, false),
                        col("customer_email", "e-mail", T::Text, false),
                        col("customer_tameio_id", "Ασφαλιστικό Ταμείο", T::Text, false),
                        col("Customer_ID_1", "Customer_ID_1", T::Integer, false),
                        col("customer_code_1", "Κωδ. Προμηθευτή", T::Text, false),
                        col("product_code", "Κωδικός", T::Text, false),
                        col("Product_BarCode", "Barcode", T::Text, false),
                        col("product_TotalQuantity", "Συνολικό Υπόλοιπο", T::Decimal, false),
                        col("product_freeQuantity", "Ελεύθερο", T::Decimal, false),
                        col("product_Waiting", "Αναμενόμενα", T::Decimal, false),
                        col("AnamPlusFree", "Αναμ. + Ελεύθερα", T::Decimal, false),
                        col("myStorage_free", "Ελεύθερα Αποθήκης", T::Decimal, false),
                        col("centralStorage_free", "Ελεύθερα Κεντρικής", T::Decimal, false),
                        col("manufacturer_name", "Κατασκευαστής", T::Text, false),
                        col("ManufacturerType_Title", "Τύπος Κατασκευαστή", T::Text, false),
                        col("productcategory_title", "Κατηγορία", T::Text, false)};
    // Fields already defined above are skipped, so customer_tameio_id keeps its Greek caption and
    // its text type instead of appearing twice. The rest start hidden with the field name as
    // caption. The type follows from the name: product_skeletoi_modello becomes text,
    // product_fakoi_sphere a decimal. The match is case-sensitive, which is why
    // fakoiEpafhs_Color_title has to be named in full.
    for (const QString &f : opticsColumns())
        if (findColumn(c, f) < 0)
            c << col(f.toLatin1().constData(), f.toLatin1().constData(), f == QLatin1String("fakoiEpafhs_Color_title") || f.contains(QLatin1String("modello"))
                                                                                  || f.contains(QLatin1String("color")) || f.contains(QLatin1String("Text"))
                                                                              ? ColumnType::Text
                                                                              : ColumnType::Decimal,
                     false);
    return c;
}

// Paints a row in the availability colours; selected cells keep the selection's.
class AvailabilityDelegate : public GridDelegate {
public:
    // Keeps plain pointers to the form and the grid's model and owns neither, so both must outlive
    // the painting. The form is asked for its customer type, check flag and colours at each paint,
    // so a change there needs a repaint but no new delegate.
    AvailabilityDelegate(TOrder_Edit_Form *form, GridDataModel *model, QObject *parent) : GridDelegate(parent), m_form(form), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option first; the colours set below would be overwritten if it
        // ran afterwards.
        GridDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            return;
        const QAbstractItemModel *m = index.model();
        // The positions are looked up by field name at each paint, so they hold when the column
        // list changes. If either field is absent the row keeps its normal look.
        const int deliver = m_model->columnIndex(QStringLiteral("WeCanDeliver")), owed = m_model->columnIndex(QStringLiteral("Ypoloipo"));
        if (deliver < 0 || owed < 0 || index.column() < 0)
            return;
        // Values are read from the model the index belongs to, in the painted cell's own row, so
        // they match the line on screen. EditRole asks for the value behind the cell rather than
        // its display text.
        const QVariant d = m->index(index.row(), deliver, index.parent()).data(Qt::EditRole);
        const QVariant o = m->index(index.row(), owed, index.parent()).data(Qt::EditRole);
        const auto colour = docs::orders::rowColour(m_form->customerType(), m_form->Quantity_Check == 1, d, o, m_form->colours());
        if (!colour)
            return;
        option->backgroundBrush = colour->background;
        // Setting the role without a colour group changes it for active, inactive and disabled
        // alike, so the row keeps its text colour when the window loses focus.
        option->palette.setColor(QPalette::Text, colour->text);
    }

private:
    TOrder_Edit_Form *m_form;
    GridDataModel *m_model;
};

// A box for one end of a lens range. It starts at 0, the value resetOwn returns it to, and moves
// in quarter steps: 0, 0.25, 0.50. Negative values are allowed down to -99999.
QDoubleSpinBox *lensBox(QWidget *parent, const char *name)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setDecimals(2);
    b->setRange(-99999, 99999);
    b->setSingleStep(0.25);
    return b;
}

} // namespace

// Delegates to the full constructor with the program's current database and session. Both are
// dereferenced at once, so the data module and a current session must exist before the form is
// created this way.
TOrder_Edit_Form::TOrder_Edit_Form(QWidget *parent) : TOrder_Edit_Form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// Builds the form in a fixed order: the base class's filter groups first, then the form's own
// groups, buttons, menus and start values. The order of the addRow calls is the order of the
// groups on the page. Parts made by the base class are found by object name, and each such lookup
// is checked for null before use.
TOrder_Edit_Form::TOrder_Edit_Form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TOrder_Edit_Form"), QStringLiteral("Order_Edit_Form"), u8("Διαχείριση Παραγγελιών"), u8("Διαχείριση Παραγγελιών"),
                  u8("Παραγγελίες Πελατών"), QStringLiteral("VouchersDetails_gridDBTableView1")},
                 ordersColumns(), parent)
{
    grid()->setObjectName(QStringLiteral("VouchersDetails_grid"));
    addParty();
    // The label gets the name under which sideChanged looks it up to switch between customer code
    // and supplier code. Without the rename that caption would stay as it was created.
    if (auto *l = findChild<QLabel *>(QStringLiteral("Label1")))
        l->setObjectName(QStringLiteral("Label16"));
    if (auto *box = findChild<QGroupBox *>(QStringLiteral("RzGroupBox4")))
        box->setObjectName(QStringLiteral("RzGroupBox2"));
    addProductLookups();
    addSingleStorage();
    addPeriod();
    auto *period = findChild<QWidget *>(QStringLiteral("date1"));
    if (period)
        period->parentWidget()->setProperty("dateGroup", true);

    // Technical characteristics: lens ranges, doctor and the colour boxes.
    m_technical = new QGroupBox(u8("Τεχνικά Χαρακτηριστικά"), pages()->widget(0));
    m_technical->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *tech = new QGridLayout(m_technical);
    const char *names[6] = {"sphere_from", "sphere_to", "cylinder_from", "cylinder_to", "diametros_from", "diametros_to"};
    const char *labels[3] = {"Σφαίρωμα", "Κύλινδρος", "Διάμετρος"};
    // Each pass makes one row of two boxes, the lower bound at index 2i and the upper at 2i + 1.
    // For i = 1 these are m_lens[2] and m_lens[3], cylinder_from and cylinder_to. currentFilters
    // reads the array by these fixed positions, so the order of names must not change.
    for (int i = 0; i < 3; ++i) {
        m_lens[2 * i] = lensBox(m_technical, names[2 * i]);
        m_lens[2 * i + 1] = lensBox(m_technical, names[2 * i + 1]);
        tech->addWidget(new QLabel(u8(labels[i]), m_technical), i, 0);
        tech->addWidget(m_lens[2 * i], i, 1);
        tech->addWidget(new QLabel(u8("έως"), m_technical), i, 2);
        tech->addWidget(m_lens[2 * i + 1], i, 3);
    }
    m_doctor = new QComboBox(m_technical);
    m_doctor->setObjectName(QStringLiteral("doctors"));
    // The blank first entry carries an invalid value and stands for no choice of doctor; resetOwn
    // goes back to it by index 0.
    m_doctor->addItem(QString(), QVariant());
    tech->addWidget(new QLabel(u8("Γιατροί - Οπτομέτρες :"), m_technical), 3, 0);
    tech->addWidget(m_doctor, 3, 1, 1, 3);
    m_colourBox = new QGroupBox(u8("Χρώματα Διαθεσιμότητας"), m_technical);
    m_colourBox->setObjectName(QStringLiteral("RzGroupBox5"));
    auto *colours = new QFormLayout(m_colourBox);
    const char *colourNames[4] = {"FontCl_Available", "FontCl_NotAvailable", "LineCl_Available", "LineCl_NotAvailable"};
    const char *colourLabels[4] = {"Γραμματοσειρά Διαθέσιμων :", "Γραμματοσειρά μη Διαθέσιμων :", "Γραμμή Διαθέσιμων :", "Γραμμή μη Διαθέσιμων :"};
    for (int i = 0; i < 4; ++i) {
        m_colourEdits[i] = new QLineEdit(m_colourBox);
        m_colourEdits[i]->setObjectName(QLatin1String(colourNames[i]) + QStringLiteral("_box"));
        m_colourEdits[i]->setReadOnly(true);
        colours->addRow(u8(colourLabels[i]), m_colourEdits[i]);
    }
    tech->addWidget(m_colourBox, 0, 4, 4, 1);
    filters()->addRow(m_technical);

    m_choiceBox = new QGroupBox(pages()->widget(0));
    m_choiceBox->setObjectName(QStringLiteral("RzGroupBox3"));
    auto *choice = new QHBoxLayout(m_choiceBox);
    auto *choiceLabel = new QLabel(u8("Επιλογή Ειδών :"), m_choiceBox);
    choiceLabel->setObjectName(QStringLiteral("products_that_lbl"));
    m_productsThat = new QComboBox(m_choiceBox);
    m_productsThat->setObjectName(QStringLiteral("products_that"));
    // currentFilters passes on the index of the chosen entry, not its text. Reordering or
    // inserting entries therefore changes what the query is asked for.
    m_productsThat->addItems({u8("Όλα τα είδη"), u8("Είδη που έχουν πρόβλημα (ποσότητα < υπολοίπου) για επιλεγμένη αποθήκη"),
                              u8("Είδη που δεν έχουν τιμολογηθεί σε πελάτη")});
    choice->addWidget(choiceLabel);
    choice->addWidget(m_productsThat, 1);
    filters()->addRow(m_choiceBox);

    if (auto *refresh = findChild<QPushButton *>(QStringLiteral("refresh_btn"))) {
        refresh->setText(u8("Αναζήτηση"));
        m_check = new QPushButton(u8("Έλεγχος"), this);
        m_check->setObjectName(QStringLiteral("quantitycheck"));
        // The button goes into the last item of the layout around the refresh button, provided
        // that item is itself a horizontal layout, at position 1, directly after the first item.
        // If the cast fails the button still exists but is placed in no layout.
        if (auto *row = qobject_cast<QHBoxLayout *>(refresh->parentWidget()->layout()->itemAt(refresh->parentWidget()->layout()->count() - 1)->layout()))
            row->insertWidget(1, m_check);
        connect(m_check, &QPushButton::clicked, this, &TOrder_Edit_Form::quantitycheckClick);
    }
    if (auto *clear = findChild<QPushButton *>(QStringLiteral("new")))
        clear->setText(u8("Καθαρισμός πεδίων"));

    // The print menu after the grid print.
    m_printMenu = new QMenu(u8("Εκτυπώσεις"), this);
    m_printMenu->setObjectName(QStringLiteral("Prints_menu"));
    m_detailed = m_printMenu->addAction(u8("Αναλυτική Κατάσταση Παραγγελιών"));
    m_detailed->setObjectName(QStringLiteral("dxBarButton12"));
    m_lensList = m_printMenu->addAction(u8("Εκτύπωση Λίστας Προμηθευτή (Οφθαλμικοί Φακοί)"));
    m_lensList->setObjectName(QStringLiteral("dxBarButton13"));
    m_contactList = m_printMenu->addAction(u8("Εκτύπωση Λίστας Προμηθευτή (Φακοί Επαφής)"));
    m_contactList->setObjectName(QStringLiteral("dxBarButton14"));
    QAction *printVoucher = m_printMenu->addAction(u8("Εκτύπωση Παραστατικού"));
    printVoucher->setObjectName(QStringLiteral("PrintVoucher"));
    QAction *printEnvelope = m_printMenu->addAction(u8("Εκτύπωση Φακέλου"));
    printEnvelope->setObjectName(QStringLiteral("PrintEnvelope"));
    m_prints = m_printMenu->menuAction();
    m_prints->setObjectName(QStringLiteral("Prints_btn"));
    // insertAction places the menu in front of the grid print action. The tool button exists only
    // once the action is on the toolbar, so its popup mode has to be set after this; InstantPopup
    // makes a plain click open the menu.
    m_toolbar->insertAction(m_printGrid, m_prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_prints)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_print->setVisible(false); // the report menu takes its place
    // Collected in one list so that they can be switched together. They start disabled because no
    // rows have been loaded yet.
    m_resultActions = {m_excel, m_printGrid, m_customise, m_prints};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    connect(m_detailed, &QAction::triggered, this, [this] { printReport(docs::orders::Report::Detailed); });
    connect(m_lensList, &QAction::triggered, this, [this] { printReport(docs::orders::Report::OphthalmicLenses); });
    connect(m_contactList, &QAction::triggered, this, [this] { printReport(docs::orders::Report::ContactLenses); });
    connect(printVoucher, &QAction::triggered, this, [this] { printDocument(1); });
    connect(printEnvelope, &QAction::triggered, this, [this] { printDocument(2); });

    // The line menu replaces the grid's own.
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes the grid's own handler from the signal before the form connects its own; with both
    // connected, one right click could open two menus.
    disconnect(grid()->view(), &QWidget::customContextMenuRequested, grid(), nullptr);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = lineMenu()) {
            // Each request builds a new menu whose parent is the form. Deleting it on close keeps
            // used menus from piling up until the form itself is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(grid()->view()->viewport()->mapToGlobal(pos));
        }
    });
    // The view does not take ownership of a delegate set this way, so the view is also passed as
    // its parent and deletes it along with itself.
    grid()->view()->setItemDelegate(new AvailabilityDelegate(this, grid()->model(), grid()->view()));
    grid()->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->sortBy(QStringLiteral("voucher_date"));

    // The show step: today's dates, the first choice, the edition's parts.
    setStartDate(QDate::currentDate());
    setEndDate(QDate::currentDate());
    m_lensList->setVisible(false);
    m_contactList->setVisible(false);
    // Editions 2 and 3 show the technical group and the two lens lists. The doctors are read from
    // the database for edition 2 only; elsewhere the list holds just its blank entry.
    const int edition = m_session.Program_ID;
    m_technical->setVisible(edition == 2 || edition == 3);
    m_lensList->setVisible(edition == 2 || edition == 3);
    m_contactList->setVisible(edition == 2 || edition == 3);
    if (edition == 2)
        for (const auto &[id, name] : lists::doctors(m_db, m_session.Company_ID))
            m_doctor->addItem(name, id);
    setCustomerType(1);
}

// Takes over the values set on the form as properties. A customer type other than 2, including one
// that was not set, means the customer side, 1.
void TOrder_Edit_Form::applyPresets()
{
    setCustomerType(property("CustomerType").toInt() == 2 ? 2 : 1);
    const char *names[4] = {"FontCl_Available", "FontCl_NotAvailable", "LineCl_Available", "LineCl_NotAvailable"};
    QColor *targets[4] = {&m_colours.fontAvailable, &m_colours.fontNotAvailable, &m_colours.lineAvailable, &m_colours.lineNotAvailable};
    for (int i = 0; i < 4; ++i) {
        // A colour that cannot be parsed leaves the current one in place. The sample box is
        // painted afterwards in either case, so it shows the colour really in use.
        if (const auto c = docs::orders::parameterColour(property(names[i]).toString()))
            *targets[i] = *c;
        m_colourEdits[i]->setStyleSheet(QStringLiteral("background-color: %1").arg(targets[i]->name()));
    }
}

// Adapts captions and visible parts to the chosen side. The quantity check, the availability
// colours and the choice of products are offered for customer orders only, so they are hidden for
// suppliers. m_check is tested because the constructor creates it only when it finds the refresh
// button.
void TOrder_Edit_Form::sideChanged()
{
    const bool suppliers = customerType() == 2;
    if (auto *l = findChild<QLabel *>(QStringLiteral("Label37")))
        l->setText(suppliers ? u8("Παραγγελίες σε Προμηθευτές") : u8("Παραγγελίες Πελατών"));
    if (auto *l = findChild<QLabel *>(QStringLiteral("Label16")))
        l->setText(suppliers ? u8("Κωδ. Προμηθευτή :") : u8("Κωδ. Πελάτη :"));
    grid()->model()->setColumnCaption(grid()->model()->columnIndex(QStringLiteral("customer_lastname")), suppliers ? u8("Προμηθευτής") : u8("Πελάτης"));
    if (m_check)
        m_check->setVisible(!suppliers);
    if (m_colourBox)
        m_colourBox->setVisible(!suppliers);
    if (m_choiceBox)
        m_choiceBox->setVisible(!suppliers);
}

// Takes a snapshot of the filter controls without checking or changing them; a lower bound above
// its upper bound is passed on as entered. The lens values are included even when their group is
// hidden, and are then still at their start value of 0 unless code has set them.
docs::orders::Filters TOrder_Edit_Form::currentFilters() const
{
    docs::orders::Filters f;
    f.code = partyCode();
    f.category = lookupValue(QStringLiteral("productCategory"));
    f.supplier = lookupValue(QStringLiteral("supplier"));
    f.manufacturer = lookupValue(QStringLiteral("manufacturer"));
    f.doctor = m_doctor->currentData();
    f.storage = storageId();
    f.sphereFrom = m_lens[0]->value();
    f.sphereTo = m_lens[1]->value();
    f.cylinderFrom = m_lens[2]->value();
    f.cylinderTo = m_lens[3]->value();
    f.diameterFrom = m_lens[4]->value();
    f.diameterTo = m_lens[5]->value();
    f.date1 = startDate();
    f.date2 = endDate();
    f.productsThat = m_productsThat->currentIndex();
    return f;
}

Params TOrder_Edit_Form::parameters() const
{
    return docs::orders::ordersParams(currentFilters(), customerType(), m_session.User_ID, m_session.Company_ID);
}

// Works on the raw result before the grid shows it, replacing fund and storage ids with titles in
// place. Both title lists are read once into hashes, so the loop needs no query per row.
void TOrder_Edit_Form::beforeRows(ResultSet &rows)
{
    // Titles for the ids the grid shows by name, and the availability text.
    QHash<qint64, QString> funds, storages;
    for (const auto &[id, title] : lists::insuranceFunds(m_db))
        funds.insert(id.toLongLong(), title);
    for (const auto &[id, title] : lists::storages(m_db, m_session.Company_ID))
        storages.insert(id.toLongLong(), title);
    const int fund = rows.column(QStringLiteral("customer_tameio_id")), storage = rows.column(QStringLiteral("voucher_shopstorage_id"));
    const int weHave = rows.column(QStringLiteral("WeHave"));
    // The header grows by one column and each row by one value in the loop below. The two must
    // stay in step, so a value is appended even when the result has no WeHave column.
    rows.columns << QStringLiteral("WeHave_Title");
    for (QVariantList &r : rows.rows) {
        // A null stays null, while an id with no entry in the list becomes an empty text. The -1
        // of an absent column is caught first, as at() must not be called with it.
        if (fund >= 0 && !r.at(fund).isNull())
            r[fund] = funds.value(r.at(fund).toLongLong());
        if (storage >= 0 && !r.at(storage).isNull())
            r[storage] = storages.value(r.at(storage).toLongLong());
        r << docs::orders::weHaveText(weHave >= 0 ? r.at(weHave) : QVariant());
    }
}

// Columns for lenses and frames are hidden by field name outside edition 2. The repaint is asked
// for because row colours also depend on the check flag and the colour settings, which are not
// model data and so trigger no repaint of their own.
void TOrder_Edit_Form::afterRows()
{
    if (m_session.Program_ID != 2)
        for (const QString &f : opticsColumns())
            grid()->hideDataField(f);
    grid()->view()->viewport()->update();
}

void TOrder_Edit_Form::resetOwn()
{
    for (QDoubleSpinBox *b : m_lens)
        b->setValue(0);
    m_doctor->setCurrentIndex(0);
    m_productsThat->setCurrentIndex(0);
    // The storage stays.
}

void TOrder_Edit_Form::quantitycheckClick()
{
    // The flag has to be set before the refresh, so that the rows loaded by it are already painted
    // with the check switched on.
    Quantity_Check = 1;
    refresh_btnClick();
}

void TOrder_Edit_Form::closeEvent(QCloseEvent *event)
{
    ReportForm::closeEvent(event);
}

// Gives an invalid value when no row is focused. Callers convert it directly, which then yields 0
// or an empty text; printDocument relies on this to stop at ids that are not above 0.
QVariant TOrder_Edit_Form::focused(const char *field) const
{
    const int row = grid()->focusedRow();
    return row < 0 ? QVariant() : rowValue(row, QString::fromLatin1(field));
}

// Answers for a row of the result what the delegate works out while painting. Both pass the same
// inputs to one rule, so a change to those inputs has to be made in both places.
std::optional<docs::orders::RowColour> TOrder_Edit_Form::rowColourAt(int row) const
{
    return docs::orders::rowColour(customerType(), Quantity_Check == 1, rowValue(row, QStringLiteral("WeCanDeliver")), rowValue(row, QStringLiteral("Ypoloipo")),
                                   m_colours);
}

// Copies the loaded result into a free-standing set for the reports, with header and cells in the
// same column order. Visibility is not looked at, so a report can use fields the grid hides. The
// casts are there because results() is not const; the model is only read.
ResultSet TOrder_Edit_Form::currentRows() const
{
    ResultSet r;
    const QList<GridColumn> &cols = const_cast<TOrder_Edit_Form *>(this)->results().columns();
    for (const GridColumn &c : cols)
        r.columns << c.field;
    GridTableModel &m = const_cast<TOrder_Edit_Form *>(this)->results();
    for (int i = 0; i < m.rowCount(); ++i) {
        QVariantList row;
        for (int c = 0; c < cols.size(); ++c)
            row << m.value(i, c);
        r.rows << row;
    }
    return r;
}

// Writes the report to a file without a preview. When the report cannot be built the export is not
// tried, and the error text set by the failed step stays with the caller.
bool TOrder_Edit_Form::reportToPdf(docs::orders::Report which, const QString &path, QString *error)
{
    auto doc = docs::orders::ordersReport(which, currentRows(), customerType(), m_session.Company_Name, QDate::currentDate(), error);
    return doc && doc->exportPdf(path, error);
}

void TOrder_Edit_Form::printReport(docs::orders::Report which)
{
    QString error;
    // Repainting of the grid is held back while the report is built and previewed. The failure
    // branch only tells the error and falls through, so the last line switches it on again there
    // too.
    grid()->setUpdatesEnabled(false);
    auto doc = docs::orders::ordersReport(which, currentRows(), customerType(), m_session.Company_Name, QDate::currentDate(), &error);
    if (!doc)
        tell(error);
    else
        report::showPreview(*doc, this);
    grid()->setUpdatesEnabled(true);
}

// Hands the focused line's document to the print dialog. The kind is passed on as the voucher
// type: 1 from the document entry of the print menu, 2 from the envelope entry.
void TOrder_Edit_Form::printDocument(int kind)
{
    const qint64 voucher = focused("voucher_id").toLongLong();
    if (voucher <= 0)
        return;
    if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
        o->VoucherPrintDialog(false, false, int(voucher), kind, QString());
}

// Builds the menu for the focused line and returns null when there is none, which the caller must
// check. Captions are fixed when the menu is built, whereas the actions read the focused row again
// when they are chosen.
QMenu *TOrder_Edit_Form::lineMenu()
{
    const int row = grid()->focusedRow();
    if (row < 0)
        return nullptr;
    const qint64 voucher = focused("voucher_id").toLongLong();
    bool transformed = false;
    try {
        // Asks the database whether the order was already converted. A failed query counts as not
        // converted, so the menu still opens and keeps its conversion entry.
        transformed = proc::Voucher_isTransformed(m_db, {.User_id = m_session.User_ID, .Voucher_id = int(voucher)}).returnValue == 1;
    } catch (const DbError &) {
        transformed = false;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one entry and returns it, so that the caller can go on to hide it. The function is
    // captured by value because the entry runs after lineMenu has returned. Database errors are
    // caught here and shown, since an exception must not leave a slot and pass through Qt's event
    // loop; the individual actions therefore need no handler of their own.
    auto add = [&](const char *name, const QString &text, const std::function<void()> &run) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] {
            try {
                run();
            } catch (const DbError &e) {
                tell(e.message());
            }
        });
        return a;
    };
    // Works on the grid's selection, unlike the card entries below, which use the focused row. The
    // two lists run in parallel: the first choice has a fixed quantity of 1 and hence a blank
    // column, the second takes its quantity from Ypoloipo.
    add("ImportProducts", u8("Εισαγωγή προϊόντων σε παραστατικά"), [this] {
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            o->ImportSelectedProductsToVoucher(grid(), QStringLiteral("voucherdetail_product_id"),
                                               {u8("ΠΟΣΟΤΗΤΑ = 1"), u8("ΠΟΣΟΤΗΤΑ = ΠΑΡΑΓΓΕΛΙΑ - ΤΙΜΟΛΟΓΗΜΕΝΑ")},
                                               {QString(), QStringLiteral("Ypoloipo")});
    });
    menu->addSeparator();
    add("LineState", u8("Κατάσταση Γραμμής Παραστατικού"), [this] { lineStates(); });
    add("LineStateHistory", u8("Ιστορικό Καταστάσεων Γραμμής"), [this] { lineHistory(); });
    menu->addSeparator();
    add("ConvertOrder", u8("Μετατροπή Παραγγελίας"), [this] { convert(); })->setVisible(!transformed);
    add("ShowVoucher", u8("Προβολή Παραστατικού - ") + focused("Parastatiko").toString(), [this] {
        if (docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance())
            l->ShowVoucher(focused("voucherdetail_voucher_id").toInt(), customerType(), this);
    });
    menu->addSeparator();
    add("CustomerCard", u8("Καρτέλα Πελάτη - ") + focused("customer_code").toString() + u8(" - ") + focused("customer_lastname").toString(),
        [this] { openPartyCard(focused("Customer_id").toLongLong(), 1); });
    add("SupplierCard", u8("Καρτέλα Προμηθευτή - ") + focused("customer_code_1").toString() + u8(" - ") + focused("customer_lastname_1").toString(),
        [this] { openPartyCard(focused("Customer_ID_1").toLongLong(), 2); });
    add("ProductCard", u8("Καρτέλα Προϊόντος - ") + focused("product_code").toString(),
        [this] { openProductCard(focused("voucherdetail_product_id").toLongLong()); });
    menu->addSeparator();
    add("Customize", u8("Διαμόρφωση"), [this] { ShowColumnCustomization(grid()); });
    return menu;
}

// Passes the selected lines to the state dialog as a small XML list. Each line id is listed once
// even if several selected rows share it: rows with ids 7, 7 and 9 give two REC elements, for 7
// and 9. The ids are whole numbers, so nothing needs escaping.
void TOrder_Edit_Form::lineStates()
{
    QStringList recs;
    QSet<qint64> seen;
    for (int r : grid()->selectedRows()) {
        const qint64 id = rowValue(r, QStringLiteral("voucherdetail_StaticID")).toLongLong();
        if (!seen.contains(id)) {
            seen.insert(id);
            recs << QStringLiteral("<REC ID=\"%1\" />").arg(id);
        }
    }
    if (recs.isEmpty()) {
        tell(u8("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."));
        return;
    }
    TVouchersDetailsStates_Select_form dialog(m_db, m_session, this);
    // The ids are set before the states are loaded and the dialog is shown. Only a result of 1
    // reloads the grid; closing the dialog any other way leaves the rows as they are.
    dialog.Set_VouchersDetail_StaticIDs(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>") + recs.join(QString())
                                        + QStringLiteral("</ROOT>"));
    dialog.reopenStates();
    if (dialog.ShowMyModal() == 1)
        refresh_btnClick();
}

void TOrder_Edit_Form::lineHistory()
{
    // The history covers a single line, so no selection is turned away in the same way as several.
    // From here on the selected row is used, which need not be the focused one.
    if (grid()->selectedRows().size() != 1) {
        tell(u8("Παρακαλώ, επιλέξτε μόνο μία γραμμή."));
        return;
    }
    const int row = grid()->selectedRows().first();
    auto *history = new TVoucherDetailStateChange_form(m_db, m_session);
    FormWindows::showInArea(history, this);
    history->openFor(rowValue(row, QStringLiteral("voucherdetail_StaticID")).toLongLong(),
                     rowValue(row, QStringLiteral("voucherdetail_productdescription")).toString());
}

// Looks the document up again before converting, because the grid may be out of date. The query is
// limited to the session's company and also supplies the document code the conversion needs. When
// nothing is found the user is told, the grid is reloaded to show the present state, and nothing
// is converted.
void TOrder_Edit_Form::convert()
{
    const qint64 voucher = focused("voucher_id").toLongLong();
    const QVariant code = m_db.scalar(QStringLiteral("SELECT voucher_vouchercode_id FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                      {{QStringLiteral("v"), voucher}, {QStringLiteral("c"), m_session.Company_ID}});
    if (!code.isValid() || code.isNull()) {
        tell(u8("Η συγκεκριμένη παραγγελία δεν υπάρχει ή έχει δεχτεί αλλαγές. Παρακαλώ δοκιμάστε ξανά."));
        refresh_btnClick();
        return;
    }
    if (docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance())
        l->ConvertOneVoucher(int(voucher), customerType(), this, code.toInt(), 2);
}

// Registers the class with the form registry, through which forms are reached by class name.
KOVIRA_REGISTER_FORM(TOrder_Edit_Form);

} // namespace kovira
