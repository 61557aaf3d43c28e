/*
 * Builds two stock report windows, one for serial numbers and one for product lots, on the shared
 * ReportForm frame. Each constructor hands the frame its titles and grid columns, then adds its
 * filters, and parameters() turns those filters into named query parameters. The serial window
 * also keeps the chosen party's id itself, in step with the frame's party fields. The lots window
 * opens the lots editor for an activated row.
 */
#include "stock/ui/SerialLotForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "stock/ui/ReportColumns.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

using stockui::col;
using stockui::day;

QList<GridColumn> serialColumns()
{
    return {col("VoucherSN_SerialNumber", "Σειριακός Αριθμός"),
            col("VoucherSN_Date", "Ημ/νία", ColumnType::Date),
            col("Parastatiko", "Παραστατικό"),
            col("Type", "Τύπος"),
            col("Customer_Name", "Συναλλασόμενος"),
            col("SNStatus_Title", "Κατάσταση Σειριακού"),
            col("voucherdetail_productcode", "Κωδικός"),
            col("voucherdetail_productdescription", "Περιγραφή"),
            col("Security_User_username", "Χρήστης"),
            col("Customer_id", "", ColumnType::Integer, false),
            col("VoucherSN_id", "", ColumnType::Integer, false),
            col("Voucher_id", "", ColumnType::Integer, false)};
}

// The ids at the end are hidden but needed: rowActivated() reads Product_id from the row to open
// the editor.
QList<GridColumn> lotColumns()
{
    return {col("storage_title", "Αποθήκη"),
            col("Total", "Ποσότητα", ColumnType::Decimal),
            col("ProductLot_DateOfExpiry", "Ημερομηνία Λήξης", ColumnType::Date),
            col("ProductLot_Code", "Κωδικός Παρτίδας"),
            col("ProductLot_info", "Παρατηρήσεις"),
            col("Product_code", "Κωδικός"),
            col("Product_barcode", "Barcode"),
            col("Product_title", "Τίτλος"),
            col("productcategory_title", "Κατηγορία"),
            col("manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
            col("ProductLot_id", "", ColumnType::Integer, false),
            col("Product_id", "", ColumnType::Integer, false)};
}

} // namespace

// Needs a current session, as the pointer is dereferenced.
TReport_SNs_form::TReport_SNs_form(QWidget *parent) : TReport_SNs_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TReport_SNs_form::TReport_SNs_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_SNs_form"), QStringLiteral("Report_SNs_form"), u8(" Σειριακοί Αριθμοί Ημερολόγιο"),
                  u8("Εκτυπώσεις Αποθήκης"), u8("Ημερολόγιο Σειριακών Αριθμών")},
                 serialColumns(), parent)
{
    addProduct();
    m_serial = new QLineEdit(this);
    m_serial->setObjectName(QStringLiteral("Serial_txt"));
    filters()->addRow(u8("Σειριακός Αριθμός :"), m_serial);
    addPeriod();
    // Both buttons have the group box as parent, so Qt keeps just one of them checked. Customers
    // is checked before the toggled signal is connected, so the handler does not run during
    // construction.
    auto *types = new QGroupBox(u8(" Τύπος συναλλασσομένου "), this);
    auto *row = new QHBoxLayout(types);
    m_customers = new QRadioButton(u8("Πελάτης"), types);
    m_customers->setObjectName(QStringLiteral("CustomerType_customers"));
    m_suppliers = new QRadioButton(u8("Προμηθευτής"), types);
    m_suppliers->setObjectName(QStringLiteral("CustomerType_suppliers"));
    m_customers->setChecked(true);
    row->addWidget(m_customers);
    row->addWidget(m_suppliers);
    filters()->addRow(types);
    addParty();
    // The picked party is remembered by id; the frame fills its code and names.
    const auto framePick = pickParty;
    // Wraps the frame's handler, copied beforehand; calling pickParty inside would call this
    // lambda again without end. A pick that yields 0 or less keeps the earlier id.
    pickParty = [this, framePick](int type, const QString &text) {
        const int id = framePick(type, text);
        if (id > 0)
            m_partyId = id;
        return id;
    };
    // One button's signal covers both directions, since checking customers unchecks suppliers:
    // true gives type 2, false gives type 1.
    connect(m_suppliers, &QRadioButton::toggled, this, [this](bool suppliers) {
        setCustomerType(suppliers ? 2 : 1);
        // Another side forgets the party chosen.
        m_partyId = 0;
        setParty(0);
    });
    m_print->setVisible(false);
    m_customise->setVisible(false);
    m_resultActions = {m_excel, m_printGrid};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// Without a party 0 is sent, not NULL, whereas a missing date goes as NULL. The serial goes as
// typed, spaces included.
Params TReport_SNs_form::parameters() const
{
    return {{QStringLiteral("@Product_id"), productId()},
            {QStringLiteral("@Serial"), m_serial->text()},
            {QStringLiteral("@Date1"), day(startDate())},
            {QStringLiteral("@Date2"), day(endDate())},
            {QStringLiteral("@Customer_id"), m_partyId}};
}

// The party is cleared here too because checking customers emits nothing when it was already
// checked, so the toggle handler would not clear it.
void TReport_SNs_form::resetOwn()
{
    m_serial->clear();
    m_customers->setChecked(true);
    m_partyId = 0;
    setParty(0);
}

TReport_Lots_form::TReport_Lots_form(QWidget *parent) : TReport_Lots_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TReport_Lots_form::TReport_Lots_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_Lots_form"), QStringLiteral("Report_Lots_form"), u8(" Παρτίδες"), u8("Εκτυπώσεις Αποθήκης"),
                  u8("Παρακολούθηση παρτίδων προϊόντων")},
                 lotColumns(), parent)
{
    addProduct();
    addProductLookups();
    // This report passes no supplier, so the supplier box is hidden; its label is a separate
    // widget and has to be hidden as well.
    if (auto *supplier = findChild<QComboBox *>(QStringLiteral("supplier"))) {
        supplier->hide();
        if (QWidget *label = filters()->labelForField(supplier))
            label->hide();
    }
    addPeriod();
    addSingleStorage();
    // Starts with the whole current year: in 2024 the period runs from 1 January to 31 December.
    const int year = QDate::currentDate().year();
    setStartDate(QDate(year, 1, 1));
    setEndDate(QDate(year, 12, 31));
    m_print->setVisible(false);
    m_customise->setVisible(false);
    m_resultActions = {m_excel, m_printGrid};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

Params TReport_Lots_form::parameters() const
{
    // A null variant can still carry a type; an empty one is passed instead, so a lookup with no
    // choice goes as a plain NULL.
    auto key = [this](const char *name) {
        const QVariant v = lookupValue(QLatin1String(name));
        return v.isNull() ? QVariant() : v;
    };
    return {{QStringLiteral("@Product_id"), productId()},
            {QStringLiteral("@ProductCategory_id"), key("productCategory")},
            {QStringLiteral("@Manufacturer_id"), key("manufacturer")},
            {QStringLiteral("@ManufacturerType_id"), key("manufacturerType")},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@ShopStorage_id"), storageId().isNull() ? QVariant() : storageId()}};
}

// A row without a product id reads as 0 and opens nothing.
void TReport_Lots_form::rowActivated(int row)
{
    const qint64 product = rowValue(row, QStringLiteral("Product_id")).toLongLong();
    if (product <= 0)
        return;
    if (QWidget *editor = FormRegistry::global().create(QStringLiteral("TProductsLots_edit_form"))) {
        FormWindows::showInArea(editor, this);
        // The method is called by name, so this code needs no header of the editor. The name and
        // the int argument must match the editor's method, and a mismatch shows only at run time.
        QMetaObject::invokeMethod(editor, "Set_Product_id", Q_ARG(int, int(product)));
    }
}

KOVIRA_REGISTER_FORM(TReport_SNs_form);
KOVIRA_REGISTER_FORM(TReport_Lots_form);

} // namespace kovira
