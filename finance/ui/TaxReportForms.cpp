/*
 * Builds three report windows that differ in their columns, their filters and the parameters they
 * hand to a stored procedure; the grid and the common filters come from the report frame they
 * derive from. Each constructor gives its columns to the frame first and then adds filter rows,
 * and parameters() later reads those editors back, with an unset date passed as null. The
 * commission window adds a chart page, whose data is built when the page is entered and kept so
 * that the printed chart shows the same figures.
 */
#include "finance/ui/TaxReportForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"
#include "core/ui/grid/GridServices.h"
#include "stock/ui/ReportColumns.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }
using stockui::col;
using stockui::day;

// The amount columns go through here so that they share one type and are all visible; sum decides
// whether the column also gets a total, as the VAT amount does and the net value beside it does
// not.
GridColumn money(const char *field, const char *caption, bool sum = false)
{
    return col(field, caption, ColumnType::Money, true, sum ? SummaryKind::Sum : SummaryKind::None);
}

QVariant key(const QVariant &v) { return v.isNull() || v.toLongLong() == 0 ? QVariant() : v; }

// Each journal carries its id as the entry's data, while the blank first entry carries a null.
// With nothing chosen, currentData() therefore gives the procedure a null rather than the id of
// some journal.
QComboBox *journalBox(QWidget *parent, Database &db, qint64 company, const char *name, const char *table, const char *stem)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::journals(db, company, QLatin1String(table), QLatin1String(stem)))
        c->addItem(title, id);
    c->setCurrentIndex(0);
    return c;
}

} // namespace

// ---- VAT ----

TReport_FPA_Form::TReport_FPA_Form(QWidget *parent) : TReport_FPA_Form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TReport_FPA_Form::TReport_FPA_Form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {u8("TReport_FPA_Form"), u8("Report_FPA_Form"), u8(" Υπολογισμός Φ.Π.Α"), u8("Εκτυπώσεις"), u8("Υπολογισμός Φ.Π.Α.")},
                 {col("CustomerTransaction_id", "", ColumnType::Integer, false), col("Storage_Title", "Αποθ. Χώρος"), col("Parastatiko", "Παραστατικό"),
                  col("Transaction_Description", "Περιγραφή κίνησης"), money("VatValues", "Φ.Π.Α.", true), col("Customer_Code", "Κωδικός"),
                  col("Customer_LastName", "Επωνυμία"), col("CustomerTransaction_Date", "Ημερομηνία", ColumnType::Date),
                  money("CustomerTransaction_NetValue", "Καθ.Αξία"), money("CustomerTransaction_TotalValue", "Συνολική Αξία")},
                 parent)
{
    // The filter rows follow the order of these calls. Both journal boxes have to be made here,
    // because parameters() and resetOwn() use the pointers directly.
    addPeriod();
    m_customers = journalBox(this, m_db, m_session.Company_ID, "CustomerCalendar_id", "CalendarsCustomers", "CalendarCustomer");
    m_suppliers = journalBox(this, m_db, m_session.Company_ID, "SupplierCalendar_id", "CalendarsSuppliers", "CalendarSupplier");
    filters()->addRow(u8("Ημερολόγιο πελατών :"), m_customers);
    filters()->addRow(u8("Ημερολόγιο προμηθευτών :"), m_suppliers);
    addSingleStorage();
    m_print->setVisible(false);
    m_customise->setVisible(false);
}

// The names are matched by the procedure, so they change together with it. A date that is not set
// goes as null, but a storage that is not chosen goes as 0: the two kinds of "no filter" are
// written differently.
Params TReport_FPA_Form::parameters() const
{
    return {{u8("@User_id"), m_session.User_ID},
            {u8("@Company_id"), m_session.Company_ID},
            {u8("@CustomerCalendar_id"), m_customers->currentData()},
            {u8("@SupplierCalendar_id"), m_suppliers->currentData()},
            {u8("@Date1"), startDate().isValid() ? QVariant(startDate()) : QVariant()},
            {u8("@Date2"), endDate().isValid() ? QVariant(endDate()) : QVariant()},
            {u8("@Storage_ID"), storageId().isNull() ? QVariant(0) : storageId()}};
}

// Index 0 is the blank entry added by journalBox, so after a reset both journal parameters are
// null again.
void TReport_FPA_Form::resetOwn()
{
    m_customers->setCurrentIndex(0);
    m_suppliers->setCurrentIndex(0);
}

// ---- listing ----

TReport_Kepyo_Form::TReport_Kepyo_Form(QWidget *parent) : TReport_Kepyo_Form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TReport_Kepyo_Form::TReport_Kepyo_Form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session, {u8("TReport_Kepyo_Form"), u8("Report_Kepyo_Form"), u8(" ΚΕ.Π.Υ.Ο"), u8("Εκτυπώσεις"), u8("ΚΕ.Π.Υ.Ο.")},
                 {col("Voucher_Customer_id", "", ColumnType::Integer, false), col("AFM", "ΑΦΜ"), col("name", "Όνομα"), col("job", "Επάαγγελμα"),
                  col("KepyoYpoxrews", "Υπόχρεος"), col("City", "Πόλη"), col("Address", "Διεύθυνση"), col("AddressNum", "Αριθμ."), col("Zip", "Τ.Κ."),
                  col("KepyoCount", "Αριθμ.Τιμ.", ColumnType::Integer, true, SummaryKind::Sum), money("KepyoValue", "Αξία", true)},
                 parent)
{
    addPeriod();
    m_overNet = new QLineEdit(u8("300"), this);
    m_overNet->setObjectName(u8("OverNet"));
    filters()->addRow(u8("με Καθαρή Αξία >"), m_overNet);
    m_basis = new QComboBox(this);
    m_basis->setObjectName(u8("Type_cmb"));
    // The position of an entry is what the procedure receives as @Type: 0 for documents, 1 for
    // movements. Reordering or inserting entries changes the meaning of the parameter.
    m_basis->addItems({u8("Υπολογισμός Παραστατικών"), u8("Υπολογισμός Κινήσεων")});
    filters()->addRow(u8("Υπολογισμός Βάσει :"), m_basis);
    addSingleStorage();
    m_print->setVisible(false);
    m_customise->setVisible(false);
    // The sheet goes to programs that read a plain list: no heading row, no totals.
    disconnect(m_excel, &QAction::triggered, this, nullptr);
    // With the frame's handler dropped first, one click writes one sheet. The parts are the same
    // as in exportListing, so the command and the direct call give the same layout.
    connect(m_excel, &QAction::triggered, this, [this] { ExportGridToExcel(grid(), SheetParts{false, false}); });
}

// Writes the grid as it stands, without running the report again. On failure the reason goes to
// error if the caller gave one; on success error is left untouched.
bool TReport_Kepyo_Form::exportListing(const QString &file, QString *error)
{
    const ExportResult r = writeSpreadsheet(*grid(), file, SpreadsheetFormat::Xlsx, SheetParts{false, false});
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

Params TReport_Kepyo_Form::parameters() const
{
    // The threshold travels as text with a point for the decimals: " 300,50 " is trimmed and
    // becomes "300.50". An empty box is sent as "0", so the parameter is not left blank.
    QString threshold = m_overNet->text().trimmed();
    threshold.replace(u',', u'.');
    return {{u8("@User_id"), m_session.User_ID},
            {u8("@Company_id"), m_session.Company_ID},
            {u8("@CustomerType"), customerType()},
            {u8("@Date1"), startDate().isValid() ? QVariant(startDate()) : QVariant()},
            {u8("@Date2"), endDate().isValid() ? QVariant(endDate()) : QVariant()},
            {u8("@Storage_ID"), storageId().isNull() ? QVariant(0) : storageId()},
            {u8("@OverNetValue"), threshold.isEmpty() ? u8("0") : threshold},
            {u8("@Type"), m_basis->currentIndex()}};
}

// The same starting threshold as in the constructor; the two have to be changed together.
void TReport_Kepyo_Form::resetOwn() { m_overNet->setText(u8("300")); }

// ---- card commissions ----

TReport_CreditCardCommisions_form::TReport_CreditCardCommisions_form(QWidget *parent)
    : TReport_CreditCardCommisions_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_CreditCardCommisions_form::TReport_CreditCardCommisions_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {u8("TReport_CreditCardCommisions_form"), u8("Report_CreditCardCommisions_form"), u8("Προμήθειες Πιστωτικών Καρτών"),
                      u8("Εκτυπώσεις Πωλήσεων"), u8("Προμήθειες πιστωτικών καρτών")},
                     {col("BankCreditCard_id", "", ColumnType::Integer, false), col("Bank_Title", "Τράπεζα"), col("BankCreditCard_Title", "Πιστωτική Κάρτα"),
                      col("BankCreditCard_Commision", "Προμήθεια", ColumnType::Decimal), money("TotalValue", "Συνολική Αξία", true),
                      money("TotalCommision", "Συνολική Προμήθεια", true), money("FinalValue", "Τελική Αξία", true)},
                     parent)
{
    addPeriod();
    m_chartTab = new QWidget(pages());
    m_chartTab->setObjectName(u8("chart_tab"));
    auto *cl = new QVBoxLayout(m_chartTab);
    m_chart = createChartView({}, m_chartTab);
    m_chart->setObjectName(u8("Commissions_Chart"));
    cl->addWidget(m_chart);
    pages()->addTab(m_chartTab, u8("Γράφημα"));
    // The chart follows the result only while its page is shown.
    connect(pages(), &QTabWidget::currentChanged, this, [this](int) {
        // The page is recognised by its widget and not by its index, so adding or moving pages
        // does not break the test.
        if (pages()->currentWidget() == m_chartTab)
            bindChart();
    });
    // The grid print prints the chart while the chart is shown.
    disconnect(m_printGrid, &QAction::triggered, nullptr, nullptr);
    // Passing no receiver to disconnect removes every earlier handler of the action. Without that
    // the grid would be printed as well whenever the chart is printed.
    connect(m_printGrid, &QAction::triggered, this, [this] {
        if (pages()->currentWidget() == m_chartTab)
            printChart();
        else
            PrintGrid(grid(), windowTitle());
    });
    auto *prints = new QMenu(this);
    QAction *print = prints->addAction(u8("Εκτύπωση"));
    print->setObjectName(u8("PrintCommissions_btn"));
    m_print->setMenu(prints);
    // Makes a plain click open the menu instead of triggering the button's own action. The cast
    // gives null when the toolbar has no tool button for the action, and the step is then skipped.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The period is read inside the function, so the title has the dates set at the time it runs
    // and not those at construction. A date that is not set leaves an empty place after its word.
    printAs(print, [this] {
        report::ListPrint p;
        p.layout = u8("card_commissions.rtm");
        p.documentName = u8("Προμήθειες πιστωτικών καρτών");
        p.labels = {{u8("PeriodTitle"), u8("Από: %1   Μέχρι: %2")
                                            .arg(startDate().isValid() ? startDate().toString(u8("dd/MM/yyyy")) : QString(),
                                                 endDate().isValid() ? endDate().toString(u8("dd/MM/yyyy")) : QString())}};
        return p;
    });
    m_customise->setVisible(false);
}

// The period parameters are named @Start_date and @End_date here, unlike the @Date1 and @Date2 of
// the other two windows.
Params TReport_CreditCardCommisions_form::parameters() const
{
    return {{u8("@User_id"), m_session.User_ID},
            {u8("@Company_id"), m_session.Company_ID},
            {u8("@Start_date"), startDate().isValid() ? QVariant(startDate()) : QVariant()},
            {u8("@End_date"), endDate().isValid() ? QVariant(endDate()) : QVariant()}};
}

void TReport_CreditCardCommisions_form::afterRows()
{
    if (auto *count = findChild<QLabel *>(u8("RowCount_lbl")))
        count->setText(u8("Αποτελέσματα : %1").arg(results().rowCount()));
}

// Works in two passes over the rows: the first counts how often each card title occurs, the second
// builds the labels and values. The count has to be complete before the first label is made, or
// the first of two equal titles would stay without its bank.
void TReport_CreditCardCommisions_form::bindChart()
{
    ChartData d;
    d.title = u8("Προμήθειες πιστωτικών καρτών");
    d.colorsByCategory = true;
    d.valueFormat = u8("##,#0.00");
    ChartSeries commission{u8("Συνολική Προμήθεια"), {}};
    const int bank = results().columnIndex(u8("Bank_Title")), title = results().columnIndex(u8("BankCreditCard_Title")),
              total = results().columnIndex(u8("TotalCommision"));
    QHash<QString, int> named;
    for (int r = 0; r < results().rowCount(); ++r)
        ++named[results().value(r, title).toString()];
    for (int r = 0; r < results().rowCount(); ++r) {
        // One column per card: two banks' cards of one title are told apart by the bank.
        const QString card = results().value(r, title).toString();
        // With "Gold" at bank A and at bank B the columns read "Gold (A)" and "Gold (B)"; a title
        // found once stays as it is. Categories and values are appended in step, one of each per
        // row, so their positions match.
        d.categories << (named.value(card) > 1 ? u8("%1 (%2)").arg(card, results().value(r, bank).toString()) : card);
        commission.values << Money::fromVariant(results().value(r, total)).toDouble();
    }
    d.series << commission;
    // A copy is kept because printChart paints from it. Entering the chart page fills it, and the
    // print command reaches the chart just while that page is current.
    m_chartData = d;
    setChartData(m_chart, d);
}

// The printer comes from chartPrinter when a caller has set it, and this method then owns and
// deletes it. If the hook is not set or returns null, the user is asked; cancelling the dialog
// prints nothing.
void TReport_CreditCardCommisions_form::printChart()
{
    std::unique_ptr<QPrinter> printer(chartPrinter ? chartPrinter() : nullptr);
    if (!printer) {
        printer = std::make_unique<QPrinter>();
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    printer->setDocName(windowTitle());
    // The orientation has to be set before the painter starts, since the page size read below from
    // its viewport depends on it. The painter is declared after the printer and so is destroyed
    // first, which finishes the page while the printer still exists.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter p(printer.get());
    // Laid out as on the screen (at least a readable size), scaled to the page.
    const QSize size = m_chart->size().expandedTo(QSize(900, 550));
    const QRectF page = p.viewport();
    // The smaller ratio makes the whole chart fit without distortion. A 900 x 550 chart on a 3000
    // x 2000 page gives 3.33 and 3.64; 3.33 is used and the chart covers about 3000 x 1833 from
    // the top left corner.
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    paintChart(m_chartData, size, p, QRectF(page.topLeft(), QSizeF(size) * scale));
}

KOVIRA_REGISTER_FORM(TReport_FPA_Form);
KOVIRA_REGISTER_FORM(TReport_Kepyo_Form);
KOVIRA_REGISTER_FORM(TReport_CreditCardCommisions_form);

} // namespace kovira
