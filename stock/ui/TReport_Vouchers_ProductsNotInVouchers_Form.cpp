/*
 * Lists pending sales or purchase document lines for a period, a party, product criteria and a set
 * of ticked document codes. The base report form supplies the criteria, the toolbar and the run;
 * this class adds the code list, two grouped prints and the parameters of the procedure. For a
 * run, prepareRun makes sure that something is ticked, and parameters then turns the ticks into
 * ids through voucherCodesString. Activating a row opens its document by the Voucher_ID the row
 * carries.
 */
#include "stock/ui/TReport_Vouchers_ProductsNotInVouchers_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "stock/ui/ReportColumns.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

using stockui::col;

// The columns without a caption are still needed as data: rowActivated opens the document by
// Voucher_ID, and the prints sort by Voucher_ID and customer_id. The names must match the fields
// of the procedure's result.
QList<GridColumn> pendingColumns()
{
    return {col("voucherdetail_id", "", ColumnType::Integer, false),
            col("Voucher_ID", "", ColumnType::Integer, false),
            col("voucher_date", "Ημερ/νία", ColumnType::Date),
            col("Parastatiko", "Παραστατικό"),
            col("Manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_title", "Τύπος Κατασκευαστή"),
            col("voucherdetail_productcode", "Κωδικός Προϊόντος"),
            col("voucherdetail_productdescription", "Περιγραφή"),
            col("voucherdetail_quantity", "Ποσότητα", ColumnType::Decimal),
            col("voucherdetail_convertedQ", "Τιμολ. Ποσ.", ColumnType::Decimal),
            col("Ypolipo_Quantity", "Υπόλοιπο", ColumnType::Decimal),
            col("voucher_customer_name", "Επωνυμία"),
            col("voucher_customer_code", "", ColumnType::Text, false),
            col("customer_id", "", ColumnType::Integer, false)};
}

} // namespace

// Dereferences the data module and the current session, so both must exist before the form is
// created without arguments.
TReport_Vouchers_ProductsNotInVouchers_Form::TReport_Vouchers_ProductsNotInVouchers_Form(QWidget *parent)
    : TReport_Vouchers_ProductsNotInVouchers_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_Vouchers_ProductsNotInVouchers_Form::TReport_Vouchers_ProductsNotInVouchers_Form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                 {QStringLiteral("TReport_Vouchers_ProductsNotInVouchers_Form"), QStringLiteral("Report_Vouchers_ProductsNotInVouchers_Form"),
                  u8("Εκτυπώσεις Παραστατικών"), u8("Εκτυπώσεις Παραστατικών"), u8("Εκκρεμή Παραστατικά Πωλήσεων")},
                 pendingColumns(), parent)
{
    addPeriod();
    // The ellipsis picks with the typed code, as Enter does.
    addParty(false, true);
    addProductLookups();
    // addProductLookups brings a manufacturer type box along, but parameters passes no such value,
    // so the box and its label are hidden rather than left as a criterion without effect.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("manufacturerType"))) {
        types->hide();
        if (QWidget *label = filters()->labelForField(types))
            label->hide();
    }
    auto *box = new QGroupBox(u8(" Επιλογή Παραστατικών"), this);
    auto *layout = new QVBoxLayout(box);
    // Starts empty here and is filled from outside through codeList or by its object name. Items
    // need a check state, since the methods below read nothing but the state and the text.
    m_codes = new QListWidget(box);
    m_codes->setObjectName(QStringLiteral("VoucherCodes_list"));
    layout->addWidget(m_codes);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(u8("Επιλογή Όλων"), box);
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = new QPushButton(u8("Αναίρεση Όλων"), box);
    none->setObjectName(QStringLiteral("DeSelectAll"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    layout->addLayout(buttons);
    filters()->addRow(box);
    // Counts the items at the moment of the click, so codes added after construction are ticked
    // too.
    auto tickAll = [this](Qt::CheckState state) {
        for (int i = 0; i < m_codes->count(); ++i)
            m_codes->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
    // Both prints order a copy of the rows by their groups; the grid keeps its order.
    auto *prints = new QMenu(this);
    QAction *byVoucher = prints->addAction(u8("Εκτύπωση λίστας ανά Παραστατικό"));
    byVoucher->setObjectName(QStringLiteral("PrintByVoucher_btn"));
    QAction *byParty = prints->addAction(u8("Εκτύπωση λίστας ανά Πελάτη/Προμηθευτή"));
    byParty->setObjectName(QStringLiteral("PrintByParty_btn"));
    m_print->setMenu(prints);
    // InstantPopup makes a click on the print button open the two choices at once. The cast guards
    // against a toolbar that shows the action with another widget.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    printAs(byVoucher, [] {
        report::ListPrint print;
        print.layout = QStringLiteral("pending_by_voucher.rtm");
        print.documentName = u8("Εκκρεμή Προϊόντα ανά Παραστατικό");
        // The id follows the date so that documents of the same day stay apart: with documents 7
        // and 9 on one date, the lines of 7 come before those of 9 instead of mixing.
        print.sortFields = {QStringLiteral("voucher_date"), QStringLiteral("Voucher_ID")};
        return print;
    });
    printAs(byParty, [] {
        report::ListPrint print;
        print.layout = QStringLiteral("pending_by_party.rtm");
        print.documentName = u8("Εκκρεμή Παραστατικά ανά Πελάτη/Προμηθευτή");
        // The name alone cannot separate two parties who share it, so customer_id comes next; the
        // date then orders the lines within one party.
        print.sortFields = {QStringLiteral("voucher_customer_name"), QStringLiteral("customer_id"), QStringLiteral("voucher_date")};
        return print;
    });
    m_customise->setVisible(false);
    // Nothing has been run yet at this point, so the actions that work on results start disabled.
    m_resultActions = {m_excel, m_print, m_printGrid};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// Runs one query per ticked item, because the list holds descriptions and not ids. MIN picks the
// lowest id when several codes of the company share a description, and gives null when none has
// it, which is skipped. Ids already collected are dropped: items resolving to 3, 3 and 5 give
// "3,5". With nothing ticked the result is empty.
QString TReport_Vouchers_ProductsNotInVouchers_Form::voucherCodesString() const
{
    QStringList ids;
    for (int i = 0; i < m_codes->count(); ++i) {
        if (m_codes->item(i)->checkState() != Qt::Checked)
            continue;
        const QVariant id = m_db.scalar(QStringLiteral("SELECT MIN(vouchercode_id) FROM VouchersCodes WHERE vouchercode_company_id = :c"
                                                       " AND vouchercode_description = :d"),
                                        {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("d"), m_codes->item(i)->text()}});
        if (!id.isNull() && !ids.contains(id.toString()))
            ids << id.toString();
    }
    return ids.join(u',');
}

// The click runs tickAll before it returns, so the ticks are in place when voucherCodesString
// reads them. The user also sees afterwards which codes the run covered. An empty list stays
// without ticks.
void TReport_Vouchers_ProductsNotInVouchers_Form::prepareRun()
{
    bool any = false;
    for (int i = 0; i < m_codes->count() && !any; ++i)
        any = m_codes->item(i)->checkState() == Qt::Checked;
    if (!any)
        findChild<QPushButton *>(QStringLiteral("selectAll"))->click();
}

Params TReport_Vouchers_ProductsNotInVouchers_Form::parameters() const
{
    using stockui::day;
    // Turns a typed null into a plain empty QVariant, so a lookup left blank reaches the procedure
    // in one form.
    auto key = [this](const char *name) {
        const QVariant v = lookupValue(QLatin1String(name));
        return v.isNull() ? QVariant() : v;
    };
    // The sort parameter is fixed at 1; the grouped prints do not depend on it, since they name
    // their own sort fields.
    return {{QStringLiteral("@CustomerType"), customerType()},
            {QStringLiteral("@Customer_Code"), partyCode().trimmed()},
            {QStringLiteral("@Product_Category_ID"), key("productCategory")},
            {QStringLiteral("@Supplier_ID"), key("supplier")},
            {QStringLiteral("@Manufacturer_ID"), key("manufacturer")},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Sort"), 1},
            {QStringLiteral("@VoucherCodes_String"), voucherCodesString()}};
}

// Passes the side chosen in the criteria along with the id, so changing the side after a run also
// changes what is passed for rows already listed.
void TReport_Vouchers_ProductsNotInVouchers_Form::rowActivated(int row)
{
    openDocument(rowValue(row, QStringLiteral("Voucher_ID")).toLongLong(), customerType());
}

KOVIRA_REGISTER_FORM(TReport_Vouchers_ProductsNotInVouchers_Form);

} // namespace kovira
