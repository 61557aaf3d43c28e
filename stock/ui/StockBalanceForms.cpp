/*
 * Builds two stock windows, one for balances with a pivot and a chart, one for the inventory
 * statement, plus the offer to recalculate flagged products that both make before a run. In both,
 * validate() and prepareRun() stand before parameters(), and afterRows() fits the display to the
 * new rows. The inventory window has a mode box that picks the procedure, its parameters and the
 * columns; m_runMode holds the mode of the rows on screen, which may differ from the box once the
 * user changes it. Its rules on combined options are in stock:: functions that work on a copy of
 * the controls made by options(), so the window only carries out their answer.
 */
#include "stock/ui/StockBalanceForms.h"

#include "core/model/grid/IdLists.h"
#include "core/model/lists/CompanyLists.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/ChartHelper.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"
#include "database/Database.h"
#include "products/ui/ProductCardServices.h"
#include "reports/model/ReportTemplate.h"
#include "reports/ui/TReportDesigner_form.h"
#include "stock/procedures/StockBalances.h"
#include "stock/ui/ReportColumns.h"
#include "core/ui/widgets/DateBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QHash>
#include <QVBoxLayout>

#include <iterator>

namespace kovira {

using stockui::col;
using stockui::day;
using stockui::key;
using stockui::typedCode;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// January is at index 0, so the month number is the index plus one. monthOf() depends on this
// order.
const char *const kMonths[] = {"Ιανουάριος", "Φεβρουάριος", "Μάρτιος",   "Απρίλιος",  "Μάιος",     "Ιούνιος",
                               "Ιούλιος",    "Αύγουστος",   "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος"};

// Used for quantities and for amounts alike: two decimals and a sum as summary.
GridColumn sumOf(const char *field, const char *caption, bool visible = true)
{
    GridColumn c = col(field, caption, ColumnType::Decimal, visible, SummaryKind::Sum);
    c.decimals = 2;
    return c;
}
GridColumn hiddenCol(const char *field, const char *caption, ColumnType type = ColumnType::Text) { return col(field, caption, type, false); }

// The columns the column chooser offers besides the shown ones, both procedures alike.
QList<GridColumn> offeredColumns()
{
    // The fields are named as the procedures return them. All start hidden; the type given here
    // decides how a value looks once the user shows the column.
    QList<GridColumn> c{hiddenCol("product_priceLianikhs", "Τιμή Λιανικής", ColumnType::Money),
                        hiddenCol("product_priceXodrikhs", "Τιμή Χονδρικής", ColumnType::Money),
                        hiddenCol("Product_MarkupLianikhs", "Markup Λιανικής", ColumnType::Decimal),
                        hiddenCol("Product_MarkupXodrikhs", "Markup Χονδρικής", ColumnType::Decimal),
                        hiddenCol("product_securityLimit", "Όριο Ασφαλείας", ColumnType::Decimal),
                        hiddenCol("product_dateLastImport", "Ημ.Τελ. Εισαγωγής", ColumnType::Date),
                        hiddenCol("product_DateLastExport", "Ημ.Τελ. Εξαγωγής", ColumnType::Date),
                        hiddenCol("product_PriceLastSale", "Τελ.Τιμή Εξαγωγών", ColumnType::Money),
                        hiddenCol("product_position", "Θέση"),
                        hiddenCol("product_SupplierBarcode", "Barcode Προμηθευτή"),
                        hiddenCol("product_Barcode", "Barcode"),
                        hiddenCol("product_discount", "Έκπτωση Πωλήσεων", ColumnType::Decimal),
                        hiddenCol("product_discount_buys", "Εκπτώσεις Αγορών", ColumnType::Decimal)};
    // The field number is padded to two digits while the caption is not: i = 3 gives the field
    // product_price03 with the caption Τιμή 3.
    for (int i = 1; i <= 20; ++i) {
        GridColumn p(QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Τιμή %1").arg(i), ColumnType::Money);
        p.visible = false;
        c << p;
    }
    // The captions number the free fields from 2 to 11 in one row, but the field name changes on
    // the way: 2 to 4 are product_freefield, 5 to 11 product_freeTextfield. Hence two loops.
    for (int i = 2; i <= 4; ++i) {
        GridColumn p(QStringLiteral("product_freefield%1").arg(i), QStringLiteral("Ελεύθερο Πεδίο %1").arg(i));
        p.visible = false;
        c << p;
    }
    for (int i = 5; i <= 11; ++i) {
        GridColumn p(QStringLiteral("product_freeTextfield%1").arg(i), QStringLiteral("Ελεύθερο Πεδίο %1").arg(i));
        p.visible = false;
        c << p;
    }
    return c;
}

// Offered in the balances list under their raw field names. showEvent() takes them out of the grid
// and the pivot when Program_ID is 1.
const char *const kLensColumns[] = {"Product_Fakoi_Sphere", "Product_Fakoi_Cylinder", "Product_FakoiEpafhs_Sphere", "Product_FakoiEpafhs_Cylinder"};
// These names serve twice: as grid fields and as the keys by which showEvent() loads the code
// lists. The captions in the next array are matched by index, so an entry added to one needs its
// partner in the other.
const char *const kOpticColumns[] = {"product_skeletoi_eidos_id", "product_skeletoi_aylh_id", "product_skeletoi_category_id",
                                     "product_hliou_eidos_id",    "product_hliou_aYlh_id",    "product_hliou_category_id"};
const char *const kOpticCaptions[] = {"Σκελετός Είδος", "Σκελετός Α Ύλη", "Σκελετοί Κατηγορία", "Ηλίου Είδος", "Ηλίου Α Ύλη", "Ηλίου Κατηγορία"};

// product_id is hidden but needed by rowActivated(). The constructor also turns this list into the
// pivot's fields, so a column added here appears in the pivot as well.
QList<GridColumn> balanceColumns()
{
    QList<GridColumn> c{hiddenCol("product_id", "Α/Α", ColumnType::Integer),
                        col("storage_title", "Αποθήκη"),
                        col("product_code", "Κωδικός"),
                        col("product_title", "Περιγραφή"),
                        col("customer_lastname", "Προμηθευτής"),
                        col("productcategory_title", "Κατηγορία"),
                        col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
                        sumOf("ProductBalance_blockedQuantity", "Δεσμευμένα"),
                        sumOf("ProductBalance_Waiting", "Αναμενόμενα"),
                        sumOf("ProductBalance_totalquantity", "Σύνολο"),
                        sumOf("ProductBalance_FreeQuantity", "Διαθέσιμα"),
                        col("manufacturer_name", "Κατασκευαστής"),
                        hiddenCol("product_priceLastBuy", "Τελ. Τιμή Αγοράς", ColumnType::Money)};
    c << offeredColumns();
    for (const char *f : kLensColumns)
        c << hiddenCol(f, f, ColumnType::Decimal);
    return c;
}

// Boxes with a fixed set of choices are not editable and are read by index; the year boxes are,
// and are read by text. Text that is not a year therefore has to be caught later, by yearRefusal()
// or the stock:: checks.
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable = false)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(editable);
    b->addItems(items);
    return b;
}
// The optional empty entry stands for no month. With it, March is at index 3 and monthOf() returns
// 3; without it, March is at index 2 and monthOf() adds one, so both layouts give the same number.
QStringList monthTexts(bool withEmpty)
{
    QStringList m;
    if (withEmpty)
        m << QString();
    for (const char *t : kMonths)
        m << u8(t);
    return m;
}
// The month box's position 1 … 12; 0 when empty.
int monthOf(const QComboBox *b) { return b->currentText().isEmpty() ? 0 : b->currentIndex() + (b->itemText(0).isEmpty() ? 0 : 1); }
// Text that can't be read as a year becomes 0 rather than an error; refusing it is the task of
// validate().
QVariant yearOf(const QComboBox *b)
{
    int y = 0;
    return stock::yearFromText(b->currentText(), &y) ? QVariant(y) : QVariant(0);
}
// The year boxes are editable, so a year missing from the list is still shown as text.
void setYear(QComboBox *b, int year) { b->setCurrentText(QString::number(year)); }

// The four pointers are references and are filled in for the caller, so both windows get their own
// boxes from one layout. The boxes belong to the returned row and are deleted with it.
QWidget *monthRangeRow(QWidget *parent, QComboBox *&startYear, QComboBox *&startMonth, QComboBox *&endYear, QComboBox *&endMonth)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    startYear = combo(w, "StartYear", stock::yearTexts(), true);
    startMonth = combo(w, "StartMonth", monthTexts(true));
    endYear = combo(w, "EndYear", stock::yearTexts(), true);
    endMonth = combo(w, "EndMonth", monthTexts(true));
    h->addWidget(startYear);
    h->addWidget(startMonth);
    h->addWidget(new QLabel(u8("έως"), w));
    h->addWidget(endYear);
    h->addWidget(endMonth);
    return w;
}
// Covers everything up to the end of the current year: from 2000 with no start month to December.
// In 2024 the values read back are 2000 and 0, then 2024 and 12. The last index is used for
// December because the box has an empty entry in front.
void monthRangeDefaults(QComboBox *startYear, QComboBox *startMonth, QComboBox *endYear, QComboBox *endMonth)
{
    startYear->setCurrentText(QStringLiteral("2000"));
    startMonth->setCurrentIndex(0);
    setYear(endYear, QDate::currentDate().year());
    endMonth->setCurrentIndex(endMonth->count() - 1);
}
// Names the first box that can't be read, quoting its text; an empty result means that all the
// boxes passed. The parsed year itself is not needed here.
QString yearRefusal(std::initializer_list<const QComboBox *> boxes)
{
    int y = 0;
    for (const QComboBox *b : boxes)
        if (!stock::yearFromText(b->currentText(), &y))
            return u8("Το έτος «%1» δεν είναι αριθμός έτους.").arg(b->currentText().trimmed());
    return QString();
}

} // namespace

// Gives up quietly at each step that has nothing to offer: no such window, no flagged products, an
// answer other than yes. The caller's run goes on in all these cases, as there is no return value
// to stop it.
void offerRecalculation(Database &db, const Session &session, QWidget *opener)
{
    // Until the recalculation window is part of the program the offer stays out.
    if (!FormRegistry::global().has(QStringLiteral("TRecalc_form")))
        return;
    // Counts the flagged products of this company only. A missing result reads as 0 and ends the
    // offer.
    const qint64 flagged = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND Product_Recalc = 1"),
                                     {{QStringLiteral("c"), session.Company_ID}})
                               .toLongLong();
    if (flagged <= 0)
        return;
    if (ShowMessageBox(u8(" Επαναϋπολογισμός προϊόντων"), u8("Επιθυμείτε να συνεχίσετε  ;"), u8("Θα υπολογιστούν προϊόντα : ") + QString::number(flagged),
                       true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    // has() was true above, but creating the window can still give null, so the pointer is tested
    // again.
    QWidget *recalc = FormRegistry::global().create(QStringLiteral("TRecalc_form"));
    if (!recalc)
        return;
    // The window is shown before its button is clicked. The button is found by object name, and
    // click() starts the recalculation without a further question, since the user has just agreed
    // to it.
    FormWindows::showInArea(recalc, opener);
    if (auto *run = recalc->findChild<QPushButton *>(QStringLiteral("Recalc_products")))
        run->click();
}

// ---- current balances ------------------------------------------------------------------

TReport_ProductsYpolipa_form::TReport_ProductsYpolipa_form(QWidget *parent)
    : TReport_ProductsYpolipa_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The pivot and chart pages are added behind the frame's own pages. Their widgets have to exist
// before currentChanged is connected and before the closing call of pageChanged(), which uses
// both.
TReport_ProductsYpolipa_form::TReport_ProductsYpolipa_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_ProductsYpolipa_form"), QStringLiteral("Report_ProductsYpolipa_form"), u8(" Τρέχοντα Υπόλοιπα Αποθήκης"),
                      u8("Κατάσταση Υπολοίπων"), u8("Προϊόντων"), QStringLiteral("Products_YpolipaDBTableView1")},
                     balanceColumns(), parent)
{
    addProduct();
    // The typed title is sent as a description filter, so the box must accept input here.
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->setReadOnly(false);
    addProductLookups();
    // The position in this box is what goes out as @Type, so the order of
    // stock::balanceChoiceTexts() is part of the agreement with the procedure.
    m_type = combo(this, "ApografhType", stock::balanceChoiceTexts());
    filters()->addRow(u8("Υπόλοιπα Εύρους :"), m_type);
    filters()->addRow(u8("Εύρος Μηνών :"), monthRangeRow(this, m_startYear, m_startMonth, m_endYear, m_endMonth));
    addStorages(true);

    m_pivotPage = new QWidget(this);
    m_pivotPage->setObjectName(QStringLiteral("pivot_tab"));
    auto *pl = new QVBoxLayout(m_pivotPage);
    m_pivot = new PivotGrid(QStringLiteral("Report_Products_ypoloipa_PivotGrid1"), m_pivotPage);
    pl->addWidget(m_pivot);
    pages()->addTab(m_pivotPage, QStringLiteral("Pivot"));
    m_chartPage = new QWidget(this);
    m_chartPage->setObjectName(QStringLiteral("chart_tab"));
    auto *cl = new QVBoxLayout(m_chartPage);
    // Starts without data; pageChanged() fills the chart when its page is opened.
    m_chart = createChartView({}, m_chartPage);
    m_chart->setObjectName(QStringLiteral("Report_Products_ypoloipa_Chart"));
    cl->addWidget(m_chart);
    pages()->addTab(m_chartPage, u8("Γράφημα"));
    connect(pages(), &QTabWidget::currentChanged, this, &TReport_ProductsYpolipa_form::pageChanged);
    // There is nothing to pivot or draw yet. afterRows() opens both pages and prepareRun() closes
    // them again for the next run.
    pages()->setTabEnabled(pages()->indexOf(m_pivotPage), false);
    pages()->setTabEnabled(pages()->indexOf(m_chartPage), false);
    // The pivot at first: categories in rows, storages in columns, the total in data.
    QList<PivotField> fields;
    // Every grid column becomes a pivot field. Three are given a place; the others keep the
    // default area of PivotField.
    for (const GridColumn &c : results().columns()) {
        PivotField p(c.field);
        if (c.field == QLatin1String("productcategory_title"))
            p.area = PivotArea::Row;
        else if (c.field == QLatin1String("storage_title"))
            p.area = PivotArea::Column;
        else if (c.field == QLatin1String("ProductBalance_totalquantity"))
            p.area = PivotArea::Data;
        fields << p;
    }
    m_pivot->setFields(fields);

    // Removes the frame's handler so that one click does not export twice. It drops every
    // connection from the action to this window, and the new lambda has the window as its receiver
    // too, so the order matters: disconnecting after connect() would remove the new handler as
    // well.
    QObject::disconnect(m_excel, nullptr, this, nullptr);
    // Exports what the current page shows: the pivot from its own page, the grid from the others.
    // On the chart page nothing is exported.
    connect(m_excel, &QAction::triggered, this, [this] {
        if (pages()->currentWidget() == m_pivotPage)
            ExportPivotToExcel(m_pivot, m_session.XLSorXLSX);
        else if (pages()->currentWidget() != m_chartPage)
            ExportGridToExcel(grid());
    });
    // The same exchange for the column chooser, with the same need to disconnect first. On the
    // chart page it opens the grid's chooser.
    QObject::disconnect(m_customise, nullptr, this, nullptr);
    connect(m_customise, &QAction::triggered, this, [this] {
        if (pages()->currentWidget() == m_pivotPage)
            ShowPivotCustomization(m_pivot);
        else
            ShowColumnCustomization(grid());
    });
    // As in the shortages window, the print is an entry in a menu, and InstantPopup keeps the
    // button itself from acting as a print.
    m_print->setText(u8("Εκτυπώσεις"));
    auto *prints = new QMenu(this);
    QAction *detailed = prints->addAction(u8("Αναλυτική Κατάσταση"));
    detailed->setObjectName(QStringLiteral("PrintDetailed_btn"));
    m_print->setMenu(prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    printAs(detailed, [] {
        report::ListPrint print;
        print.layout = QStringLiteral("stock_balances.rtm");
        print.documentName = u8("Εκτύπωση Κατάσταση Υπολοίπων Προϊόντων");
        return print;
    });
    // The frame's result actions, disabled until there are rows to work on.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    pageChanged();
}

// The defaults are set on the first show only. A window is shown again after being hidden or
// minimised, and without m_shown that would overwrite the filters the user has set.
void TReport_ProductsYpolipa_form::showEvent(QShowEvent *event)
{
    ListReportForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_type->setCurrentIndex(0);
    monthRangeDefaults(m_startYear, m_startMonth, m_endYear, m_endMonth);
    // The general edition has no lenses.
    if (m_session.Program_ID == 1)
        for (const char *f : kLensColumns) {
            // The lens fields are taken out in both places, because the pivot has its own copy of
            // the field list and would still offer them.
            grid()->setColumnVisible(QString::fromLatin1(f), false);
            m_pivot->model()->denyField(QString::fromLatin1(f));
        }
    // Comes after the fields were placed and the lens fields denied, so the user's layout is
    // applied to the final set of fields. The file depends on the user name, which gives users
    // separate layouts on a shared computer.
    StoreRestorePivotLayout(2, pivotLayoutFile(m_session.Username), m_pivot, QString());
}

// The pivot's layout is saved before the base class handles the close, while the window is
// certainly intact.
void TReport_ProductsYpolipa_form::closeEvent(QCloseEvent *event)
{
    StoreRestorePivotLayout(1, pivotLayoutFile(m_session.Username), m_pivot, QString());
    ListReportForm::closeEvent(event);
}

// Only the two years can be refused; the months come from a fixed list, and an empty one is
// allowed.
QString TReport_ProductsYpolipa_form::validate() const { return yearRefusal({m_startYear, m_endYear}); }

// validate() is asked again here so that a run about to be refused does not first raise the
// question about recalculating. The offer stands before the call for rows, as the recalculation
// may change the balances they show.
void TReport_ProductsYpolipa_form::prepareRun()
{
    // The pivot and the chart show the rows of a run that found some.
    pages()->setTabEnabled(pages()->indexOf(m_pivotPage), false);
    pages()->setTabEnabled(pages()->indexOf(m_chartPage), false);
    if (validate().isEmpty())
        offerRecalculation(m_db, m_session, this);
}

// The last six values are fixed at 0: this window offers no grouping, cost rules or valuation. The
// inventory window sends the same names from its controls in balances mode. The const_cast is
// needed because storageChecks() is not const.
Params TReport_ProductsYpolipa_form::parameters() const
{
    auto *self = const_cast<TReport_ProductsYpolipa_form *>(this);
    const auto *title = findChild<QLineEdit *>(QStringLiteral("product_title"));
    return {{QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Start_Product_Code"), typedCode(this)},
            {QStringLiteral("@Start_Product_description"), title ? title->text().trimmed() : QString()},
            {QStringLiteral("@Category_ID"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Storage_ID"), self->storageChecks().storageString().trimmed()},
            {QStringLiteral("@Supplier_id"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@SortString"), stock::defaultBalanceSort()},
            {QStringLiteral("@StartYear"), yearOf(m_startYear)},
            {QStringLiteral("@StartMonth"), monthOf(m_startMonth)},
            {QStringLiteral("@EndYear"), yearOf(m_endYear)},
            {QStringLiteral("@EndMonth"), monthOf(m_endMonth)},
            {QStringLiteral("@Type"), m_type->currentIndex()},
            {QStringLiteral("@GroupQuantities"), 0},
            {QStringLiteral("@UseProductsCosts"), 0},
            {QStringLiteral("@UseValuations"), 0},
            {QStringLiteral("@ValuationYear"), 0},
            {QStringLiteral("@ValuationMonth"), 0},
            {QStringLiteral("@ValuationValue"), 0}};
}

// results() is the same object for every run, so a pivot still bound to it is handed the same
// address again. Taking the source away first makes the next binding a new one. pageChanged() then
// binds it if the pivot or chart page is open.
void TReport_ProductsYpolipa_form::afterRows()
{
    pages()->setTabEnabled(pages()->indexOf(m_pivotPage), true);
    pages()->setTabEnabled(pages()->indexOf(m_chartPage), true);
    m_pivot->setSource(nullptr);
    pageChanged();
}

// The pivot has a source only while its page or the chart is open and there are rows, so it has no
// work to do while the user looks at the grid. The chart is drawn from the pivot's model; binding
// the pivot therefore has to come first, or the chart would be built from a model without rows.
void TReport_ProductsYpolipa_form::pageChanged()
{
    QWidget *page = pages()->currentWidget();
    const bool bound = (page == m_pivotPage || page == m_chartPage) && results().rowCount() > 0;
    m_pivot->setSource(bound ? &results() : nullptr);
    if (bound && page == m_chartPage)
        setChartData(m_chart, chartFromPivot(*m_pivot->model()));
}

// The range choice in m_type is not touched here; the title and the months return to their
// defaults.
void TReport_ProductsYpolipa_form::resetOwn()
{
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->clear();
    monthRangeDefaults(m_startYear, m_startMonth, m_endYear, m_endMonth);
}

void TReport_ProductsYpolipa_form::rowActivated(int row) { openProductCard(rowValue(row, QStringLiteral("product_id")).toLongLong()); }

// ---- inventory statement ---------------------------------------------------------------

namespace {

// The three views' columns in one list; afterRows shows the view of the run's mode.
QList<GridColumn> inventoryColumns()
{
    // Two columns share the caption Σύνολο, and likewise other pairs repeat a caption. They belong
    // to different views, so they do not stand side by side: prodstorage_totalquantity is in the
    // detail view, ProductBalance_totalquantity in the balances view. The band_ fields are not the
    // procedure's names but those given in beforeRows().
    QList<GridColumn> c{hiddenCol("product_id", "Α/Α", ColumnType::Integer),
                        hiddenCol("grouping", "Ομάδα"),
                        col("storage_title", "Αποθήκη"),
                        col("product_code", "Κωδικός"),
                        col("product_title", "Περιγραφή"),
                        col("customer_lastname", "Προμηθευτής"),
                        col("productcategory_title", "Κατηγορία"),
                        col("manufacturer_name", "Κατασκευαστής"),
                        col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
                        col("measure_title", "Μον.Μέτρησης"),
                        sumOf("prodstorage_totalquantity", "Σύνολο"),
                        sumOf("ProductBalance_totalquantity", "Σύνολο"),
                        col("product_ProodeftikhImport", "Μέση Τιμή Εισαγωγών", ColumnType::Money),
                        sumOf("synolikh_aksia", "Συνολική Αξία (μέση Τιμή Εισαγωγών)"),
                        col("product_priceLastBuy", "Τελ. Τιμή Εισαγωγών", ColumnType::Money),
                        sumOf("PriceLastBuy_synolikh_aksia", "Συνολική Αξία (Τελ. Τιμή Εισαγωγών)"),
                        sumOf("prodStorage_blockedQuantity", "Δεσμευμένα", false),
                        sumOf("prodStorage_Waiting", "Αναμενόμενα", false),
                        sumOf("prodStorage_FreeQuantity", "Ελεύθερα", false),
                        sumOf("ProductBalance_blockedQuantity", "Δεσμευμένα"),
                        sumOf("ProductBalance_Waiting", "Αναμενόμενα"),
                        sumOf("ProductBalance_FreeQuantity", "Διαθέσιμα"),
                        col("band_category", "Κατηγορία"),
                        col("PriceFrom", "Τιμή ΑΠΟ", ColumnType::Money),
                        col("PriceTo", "Τιμή ΕΩΣ", ColumnType::Money),
                        sumOf("band_quantity", "Ποσότητα"),
                        col("avg_priceLastBuy", "Μ.Ο. Τελ.Τιμή Αγοράς", ColumnType::Money),
                        sumOf("band_value", "Συνολική Αξία")};
    c << offeredColumns();
    // The attribute columns show the titles of their code lists (the ids are replaced as
    // the rows arrive).
    for (int i = 0; i < int(std::size(kOpticColumns)); ++i)
        c << hiddenCol(kOpticColumns[i], kOpticCaptions[i]);
    return c;
}

// Names the columns visible by default in the modes other than bands and balances. applyView()
// compares them with the grid's fields case by case, so the spelling, capitals included, must be
// that of inventoryColumns(); a mismatch would just leave the column hidden.
const QStringList &detailView()
{
    static const QStringList v{QStringLiteral("storage_title"),         QStringLiteral("product_code"),        QStringLiteral("product_title"),
                               QStringLiteral("customer_lastname"),     QStringLiteral("productcategory_title"), QStringLiteral("manufacturer_name"),
                               QStringLiteral("ManufacturerType_Title"), QStringLiteral("measure_title"),      QStringLiteral("prodstorage_totalquantity"),
                               QStringLiteral("product_ProodeftikhImport"), QStringLiteral("synolikh_aksia"),   QStringLiteral("product_priceLastBuy"),
                               QStringLiteral("PriceLastBuy_synolikh_aksia")};
    return v;
}
// One row is a price band and not a product, so code, title and storage are absent. The two
// material columns, hidden in the full list, are shown in this view.
const QStringList &bandView()
{
    static const QStringList v{QStringLiteral("band_category"), QStringLiteral("measure_title"),    QStringLiteral("PriceFrom"),
                               QStringLiteral("PriceTo"),       QStringLiteral("band_quantity"),    QStringLiteral("avg_priceLastBuy"),
                               QStringLiteral("band_value"),    QStringLiteral("product_skeletoi_aylh_id"), QStringLiteral("product_hliou_aYlh_id")};
    return v;
}
// The detail view with the total taken from ProductBalance_totalquantity, plus the blocked,
// waiting and free quantities.
const QStringList &balancesView()
{
    static const QStringList v{QStringLiteral("storage_title"),         QStringLiteral("product_code"),        QStringLiteral("product_title"),
                               QStringLiteral("customer_lastname"),     QStringLiteral("productcategory_title"), QStringLiteral("manufacturer_name"),
                               QStringLiteral("ManufacturerType_Title"), QStringLiteral("measure_title"),      QStringLiteral("ProductBalance_totalquantity"),
                               QStringLiteral("product_ProodeftikhImport"), QStringLiteral("synolikh_aksia"),   QStringLiteral("product_priceLastBuy"),
                               QStringLiteral("PriceLastBuy_synolikh_aksia"), QStringLiteral("ProductBalance_blockedQuantity"),
                               QStringLiteral("ProductBalance_Waiting"), QStringLiteral("ProductBalance_FreeQuantity")};
    return v;
}

// A date edit can't be empty, so the minimum, 1 January 1900, stands for no date, and the special
// text is what it then displays. The text is a space because an empty one would switch the feature
// off and show 01/01/1900. The minimum must be set before it is used as the starting date.
QDateEdit *dayEdit(QWidget *parent, const char *name)
{
    auto *d = new DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setDate(d->minimumDate());
    return d;
}
// Turns the minimum back into a null date, so the rest of the code never takes 1900 for a date the
// user typed.
QDate dayOf(const QDateEdit *d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }
void clearDay(QDateEdit *d) { d->setDate(d->minimumDate()); }

QCheckBox *check(QWidget *parent, const char *name, const char *text)
{
    auto *c = new QCheckBox(u8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The file check, the print and the designer share this one name; they would drift apart if it
// were written out in each place.
const QString kFreeLayout = QStringLiteral("StockTaking.rtm");

} // namespace

TReport_ProductsApografh_form::TReport_ProductsApografh_form(QWidget *parent)
    : TReport_ProductsApografh_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The controls are grouped so that modeChanged() can show or hide a whole group at once.
// modeChanged() calls options(), which reads nearly every control, down to the print year in the
// toolbar, so its first call has to wait until the very end.
TReport_ProductsApografh_form::TReport_ProductsApografh_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_ProductsApografh_form"), QStringLiteral("Report_ProductsApografh_form"), u8("Κατάσταση Απογραφής"),
                      u8("Κατάσταση Απογραφής"), u8("Προϊόντων")},
                     inventoryColumns(), parent)
{
    addProduct();
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->setReadOnly(false);
    addProductLookups();

    // This group and m_monthGroup bear the same title. modeChanged() shows one or the other,
    // depending on whether the mode works by dates or by months.
    m_dateGroup = new QGroupBox(u8(" Εύρος Ημερομηνίας "), this);
    m_dateGroup->setObjectName(QStringLiteral("DateRange_grp"));
    auto *dl = new QHBoxLayout(m_dateGroup);
    m_date1 = dayEdit(m_dateGroup, "Date1");
    m_date2 = dayEdit(m_dateGroup, "date2");
    dl->addWidget(new QLabel(u8("Ημερομηνία :"), m_dateGroup));
    dl->addWidget(m_date1);
    dl->addWidget(new QLabel(u8("έως"), m_dateGroup));
    dl->addWidget(m_date2);
    filters()->addRow(m_dateGroup);

    auto *storagesGroup = new QGroupBox(u8(" Χώροι Αποθήκευσης [εκτυπώσεις]"), this);
    auto *sg = new QFormLayout(storagesGroup);
    m_grouped = check(storagesGroup, "GroupQuantities", "Ομαδοποίηση ποσοτήτων ανά προϊόν");
    sg->addRow(m_grouped);
    auto *prices = new QWidget(storagesGroup);
    auto *ph = new QHBoxLayout(prices);
    ph->setContentsMargins(0, 0, 0, 0);
    // The two prices are separate check boxes and not radio buttons, so both may be off.
    // priceBasisToggled() watches the combination.
    m_lastPrice = check(prices, "PriceLastBuy", "Τελευταία τιμή αγοράς");
    m_averagePrice = check(prices, "PriceProodeftikhBuy", "Μέση τιμή αγορών");
    ph->addWidget(m_lastPrice);
    ph->addWidget(m_averagePrice);
    sg->addRow(u8("Τιμές Απογραφής :"), prices);
    m_type = combo(storagesGroup, "ApografhType", stock::balanceChoiceTexts());
    sg->addRow(u8("Υπόλοιπα Εύρους :"), m_type);
    filters()->addRow(storagesGroup);

    auto *modeGroup = new QGroupBox(u8(" Τρόπος υπολογισμού και εμφάνισης απογραφής "), this);
    auto *mg = new QFormLayout(modeGroup);
    // The position in this box is compared with the mode constants of stock::, so the texts must
    // stay in the order of those constants.
    m_mode = combo(modeGroup, "SelectType", stock::inventoryModeTexts());
    mg->addRow(u8("Τρόπος Υπολογισμού :"), m_mode);
    m_useCosts = check(modeGroup, "UseProductsCosts", "με κανόνες πιστωτικών έκπτωσης");
    mg->addRow(m_useCosts);
    auto *valuation = new QWidget(modeGroup);
    auto *vh = new QHBoxLayout(valuation);
    vh->setContentsMargins(0, 0, 0, 0);
    m_useValuations = check(valuation, "UseValuations", "Αξίες αποτίμησης");
    m_valuationYear = combo(valuation, "YearValuation", stock::yearTexts(), true);
    m_valuationMonth = combo(valuation, "MonthValuation", stock::valuationMonthTexts());
    m_valuationKind = combo(valuation, "ValueValuation", stock::valuationKindTexts());
    // A braced list in a range loop needs a single element type, hence the casts from check box
    // and combo box to QWidget.
    for (QWidget *w : {static_cast<QWidget *>(m_useValuations), static_cast<QWidget *>(m_valuationYear), static_cast<QWidget *>(m_valuationMonth),
                       static_cast<QWidget *>(m_valuationKind)})
        vh->addWidget(w);
    mg->addRow(valuation);
    filters()->addRow(modeGroup);

    // Visible only in modes for which stock::showsSalesPeriod() says so; parameters() sends the
    // two dates in the mode that subtracts sales.
    m_salesGroup = new QGroupBox(u8(" Εύρος Ημερομηνιών Πωλήσεων προς αφαίρεση "), this);
    m_salesGroup->setObjectName(QStringLiteral("SalesRange_grp"));
    auto *sl = new QHBoxLayout(m_salesGroup);
    m_newDate1 = dayEdit(m_salesGroup, "NewDate1");
    m_newDate2 = dayEdit(m_salesGroup, "NewDate2");
    sl->addWidget(m_newDate1);
    sl->addWidget(new QLabel(u8("έως"), m_salesGroup));
    sl->addWidget(m_newDate2);
    filters()->addRow(m_salesGroup);

    m_monthGroup = new QGroupBox(u8(" Εύρος Ημερομηνίας "), this);
    m_monthGroup->setObjectName(QStringLiteral("MonthRange_grp"));
    auto *ml = new QHBoxLayout(m_monthGroup);
    ml->addWidget(monthRangeRow(m_monthGroup, m_startYear, m_startMonth, m_endYear, m_endMonth));
    filters()->addRow(m_monthGroup);
    addStorages(false);

    // Connected after the controls exist, because the slots read the whole set through options()
    // and not just the sender.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &TReport_ProductsApografh_form::modeChanged);
    connect(m_useCosts, &QCheckBox::toggled, this, &TReport_ProductsApografh_form::costOptionToggled);
    connect(m_useValuations, &QCheckBox::toggled, this, &TReport_ProductsApografh_form::costOptionToggled);
    connect(m_lastPrice, &QCheckBox::toggled, this, &TReport_ProductsApografh_form::priceBasisToggled);
    connect(m_averagePrice, &QCheckBox::toggled, this, &TReport_ProductsApografh_form::priceBasisToggled);

    // Toolbar: the free print and its designer, the certified print and its year.
    m_print->setText(u8("Εκτύπωση"));
    auto *prints = new QMenu(this);
    QAction *freePrint = prints->addAction(u8("Εκτύπωση"));
    freePrint->setObjectName(QStringLiteral("PrintUsingRTM"));
    QAction *design = prints->addAction(u8("Διαμόρφωση Εκτύπωσης"));
    design->setObjectName(QStringLiteral("DesignRTM"));
    m_print->setMenu(prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    connect(freePrint, &QAction::triggered, this, &TReport_ProductsApografh_form::printUsingRtmClick);
    connect(design, &QAction::triggered, this, &TReport_ProductsApografh_form::designRtmClick);
    m_printGrid->setText(u8("Εκτύπωση Αποτελεσμάτων"));
    // Not part of m_resultActions, so it can be clicked at any time; checkCertified() then decides
    // and gives the reason for a refusal.
    m_final = m_toolbar->addAction(u8("Θεωρημένη Απογραφή"));
    m_final->setObjectName(QStringLiteral("FinalApografh"));
    m_year = combo(this, "year", stock::yearTexts(), true);
    m_toolbar->addWidget(m_year);
    connect(m_final, &QAction::triggered, this, [this] { finalApografhClick(); });
    // The certified print itself, reached through the checks only.
    m_certified = new QAction(this);
    // The layout is chosen when the lambda is called: the last purchase price if its box is
    // ticked, otherwise the average. The currency sign comes from the Greek locale by name and so
    // does not depend on the settings of the computer.
    printAs(m_certified, [this] {
        report::ListPrint print;
        print.layout = m_lastPrice->isChecked() ? QStringLiteral("stock_taking_last.rtm") : QStringLiteral("stock_taking_average.rtm");
        print.documentName = u8("Εκτύπωση Κατάσταση Υπολοίπων Προϊόντων");
        print.title = stock::certifiedTitle(m_year->currentText());
        print.labels = {{QStringLiteral("Currency"), QLocale(QLocale::Greek, QLocale::Greece).currencySymbol()}};
        return print;
    });
    // The free print, after its file was found.
    m_freePrint = new QAction(this);
    printAs(m_freePrint, [] {
        report::ListPrint print;
        print.layout = kFreeLayout;
        print.documentName = u8("Κατάσταση Απογραφής");
        return print;
    });
    // The certified print, the free print and the designer are handled apart, so only the frame's
    // usual actions are listed. The first two have checks of their own, run on the click.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);

    grid()->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rowMenu = new QMenu(this);
    m_staging = m_rowMenu->addAction(u8("Εισαγωγή σε Παραστατικά"));
    m_staging->setObjectName(QStringLiteral("AddImportProductsToVouchers"));
    m_labels = m_rowMenu->addAction(u8("Εκτύπωση ετικετών"));
    m_labels->setObjectName(QStringLiteral("PrintLabels"));
    // labelItems() reports a refusal through its argument, and nothing is opened in that case. The
    // items are joined as one record for a product and its quantity, then wrapped once as a whole.
    connect(m_labels, &QAction::triggered, this, [this] {
        QString refusal;
        const QList<QPair<qint64, int>> items = labelItems(&refusal);
        if (!refusal.isEmpty()) {
            tell(refusal);
            return;
        }
        // The product label queue takes the items in through its insert routine.
        QString records;
        for (const auto &[product, quantity] : items)
            records += idXmlRecord(QString::number(product), QString::number(quantity));
        if (QWidget *queue = FormRegistry::global().create(QStringLiteral("TLabels_Form"))) {
            FormWindows::showInArea(queue, this);
            // The queue is known only as a QWidget, so its routine is called by name through Qt's
            // meta-object. A changed name or argument type there would not stop the build; the
            // call would simply fail at run time.
            QMetaObject::invokeMethod(queue, "addLabels", Q_ARG(QString, idXmlWrap(records)));
        }
    });
    connect(m_staging, &QAction::triggered, this, [this] {
        // The four quantity fields stand here twice behind an empty first name, in step with
        // stock::stagingChoices(). All are fields of the balances view, which is why other modes
        // leave early.
        static const QStringList columns{QString(),
                                         QStringLiteral("ProductBalance_Waiting"),
                                         QStringLiteral("ProductBalance_blockedQuantity"),
                                         QStringLiteral("ProductBalance_totalquantity"),
                                         QStringLiteral("ProductBalance_FreeQuantity"),
                                         QStringLiteral("ProductBalance_Waiting"),
                                         QStringLiteral("ProductBalance_blockedQuantity"),
                                         QStringLiteral("ProductBalance_totalquantity"),
                                         QStringLiteral("ProductBalance_FreeQuantity")};
        // The staging reads the balances view only.
        if (m_runMode != stock::BalancesMode)
            return;
        if (const auto &stage = ProductCardServices::global().importSelectedToVoucher)
            stage(grid(), QStringLiteral("product_id"), stock::stagingChoices(), columns);
    });
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    disconnect(grid()->view(), &QWidget::customContextMenuRequested, grid(), nullptr);
    // No menu without rows, and none for price bands: a band row has no single product to label or
    // to hand over.
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (results().rowCount() > 0 && m_runMode != stock::BandsMode)
            m_rowMenu->popup(grid()->view()->viewport()->mapToGlobal(at));
    });
    // Brings the visible groups in line with the mode the box starts with.
    modeChanged();
}

// As in the balances window, the defaults are set on the first show only, so that a later show
// keeps the user's filters.
void TReport_ProductsApografh_form::showEvent(QShowEvent *event)
{
    ListReportForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const int year = QDate::currentDate().year();
    clearDay(m_date1);
    m_date2->setDate(QDate(year, 12, 31));
    // setChecked() emits toggled, and priceBasisToggled() would judge the pair halfway through.
    // The flag keeps it out until both boxes have their values.
    m_applying = true;
    m_lastPrice->setChecked(true);
    m_averagePrice->setChecked(false);
    m_applying = false;
    m_type->setCurrentIndex(0);
    m_mode->setCurrentIndex(stock::BalancesMode);
    m_valuationYear->setCurrentText(QStringLiteral("2000"));
    // Index -1 means that nothing is chosen. parameters() turns it into 0.
    m_valuationMonth->setCurrentIndex(-1);
    m_valuationKind->setCurrentIndex(-1);
    monthRangeDefaults(m_startYear, m_startMonth, m_endYear, m_endMonth);
    setYear(m_year, year);
    // The labels wait for the product label queue; the staging for the staging list.
    m_labels->setEnabled(FormRegistry::global().has(QStringLiteral("TLabels_Form")));
    m_staging->setEnabled(bool(ProductCardServices::global().importSelectedToVoucher));
    // The frame and sunglass attributes: withheld in the general edition, shown through
    // their code lists in the optical ones.
    for (const char *f : kOpticColumns) {
        // With Program_ID at 1 the field is withheld and its titles are not loaded.
        // m_attributeTitles then has no entry for it, and beforeRows() leaves such a column alone.
        const QString field = QString::fromLatin1(f);
        if (m_session.Program_ID == 1) {
            grid()->hideDataField(field);
            continue;
        }
        // Stored under the lower-case name, because the field names mix capitals, as in
        // product_hliou_aYlh_id, and beforeRows() looks the columns up in lower case as well.
        QHash<qint64, QString> &titles = m_attributeTitles[field.toLower()];
        for (const auto &[id, title] : lists::optical(m_db, field))
            titles.insert(id.toLongLong(), title);
    }
    // setCurrentIndex() sends no signal when the index does not change, so the groups are brought
    // up to date explicitly.
    modeChanged();
}

// Follows m_runMode and not the mode box: the layout belongs to the rows on screen. Modes other
// than bands and balances share one section, and so does the state before the first run.
QString TReport_ProductsApografh_form::layoutSection() const
{
    switch (m_runMode) {
    case stock::BandsMode: return QStringLiteral("Report_ProductsApografh1");
    case stock::BalancesMode: return QStringLiteral("Report_ProductsApografh2");
    default: return QStringLiteral("Report_ProductsApografh");
    }
}

// Copies the controls into a plain structure so that the stock:: rules need no widgets. shownMode
// is -1 while there are no rows, and resultsShown asks for rows as well as for the second page
// being open. An option added to the rules has to be filled in here to take effect.
stock::InventoryOptions TReport_ProductsApografh_form::options() const
{
    stock::InventoryOptions o;
    o.mode = m_mode->currentIndex();
    o.balanceChoice = m_type->currentIndex();
    o.lastPrice = m_lastPrice->isChecked();
    o.averagePrice = m_averagePrice->isChecked();
    o.costRules = m_useCosts->isChecked();
    o.valuations = m_useValuations->isChecked();
    o.grouped = m_grouped->isChecked();
    auto *self = const_cast<TReport_ProductsApografh_form *>(this);
    o.checkedStorages = self->storageChecks().checkedCount();
    o.valuationYear = m_valuationYear->currentText();
    o.valuationMonth = m_valuationMonth->currentIndex();
    o.valuationKind = m_valuationKind->currentIndex();
    o.startYear = m_startYear->currentText();
    o.endYear = m_endYear->currentText();
    o.printYear = m_year->currentText();
    const int shown = self->results().rowCount();
    o.resultsShown = shown > 0 && pages()->currentIndex() == 1;
    o.shownMode = shown > 0 ? m_runMode : -1;
    return o;
}

// Either the dates or the months are shown, never both. stock::modeChanged() may change the copy,
// and of its fields just the cost rule is written back to the window, under m_applying so that
// costOptionToggled() does not answer a change the program made.
void TReport_ProductsApografh_form::modeChanged()
{
    const int mode = m_mode->currentIndex();
    m_salesGroup->setVisible(stock::showsSalesPeriod(mode));
    m_monthGroup->setVisible(stock::showsMonthRange(mode));
    m_dateGroup->setVisible(!stock::showsMonthRange(mode));
    stock::InventoryOptions o = options();
    stock::modeChanged(o);
    m_applying = true;
    m_useCosts->setChecked(o.costRules);
    m_applying = false;
}

// When the check reports a conflict, both options are switched off, not just the one clicked. The
// flag is needed because each setChecked() would otherwise enter this slot again.
void TReport_ProductsApografh_form::costOptionToggled()
{
    if (m_applying)
        return;
    stock::InventoryOptions o = options();
    if (stock::checkCostOptions(o)) {
        m_applying = true;
        m_useCosts->setChecked(false);
        m_useValuations->setChecked(false);
        m_applying = false;
    }
}

// The message is shown first, then both price boxes are cleared, so the user has to choose anew.
// An empty message means that the combination is allowed.
void TReport_ProductsApografh_form::priceBasisToggled()
{
    if (m_applying)
        return;
    stock::InventoryOptions o = options();
    const QString message = stock::checkPriceBasis(o);
    if (message.isEmpty())
        return;
    tell(message);
    m_applying = true;
    m_lastPrice->setChecked(false);
    m_averagePrice->setChecked(false);
    m_applying = false;
}

// Follows the mode box, since it names the procedure for the run about to start; m_runMode is
// still that of the previous rows at this point.
QString TReport_ProductsApografh_form::procedureName() const
{
    switch (m_mode->currentIndex()) {
    case stock::BandsMode: return QStringLiteral("Report_ProductsYpolipa10percent");
    case stock::BalancesMode: return QStringLiteral("Report_ProductsYpolipa_UseBalances");
    default: return QStringLiteral("Report_ProductsYpolipa");
    }
}

QString TReport_ProductsApografh_form::validate() const { return stock::checkRun(options()).refusal; }

// A refusal ends it without a word, because validate() returns the same text for the frame to use.
// A reminder is shown but does not stop the run. Recalculating is offered in balances mode alone.
void TReport_ProductsApografh_form::prepareRun()
{
    const stock::RunCheck c = stock::checkRun(options());
    if (!c.refusal.isEmpty())
        return;
    if (!c.reminder.isEmpty())
        tell(c.reminder);
    if (m_mode->currentIndex() == stock::BalancesMode)
        offerRecalculation(m_db, m_session, this);
}

// The set of parameters differs by mode, because the three procedures do not take the same ones.
// The first eight are common. Bands add two dates and are done; balances add months, cost rules
// and valuation; the remaining modes add dates and the cost rule. A value added at the wrong level
// would reach a procedure that was not given it before.
Params TReport_ProductsApografh_form::parameters() const
{
    auto *self = const_cast<TReport_ProductsApografh_form *>(this);
    const auto *title = findChild<QLineEdit *>(QStringLiteral("product_title"));
    const int mode = m_mode->currentIndex();
    Params p{{QStringLiteral("@Company_id"), m_session.Company_ID},
             {QStringLiteral("@Start_Product_Code"), typedCode(this)},
             {QStringLiteral("@Start_Product_description"), title ? title->text().trimmed() : QString()},
             {QStringLiteral("@Category_ID"), key(lookupValue(QStringLiteral("productCategory")))},
             {QStringLiteral("@Storage_ID"), self->storageChecks().storageString().trimmed()},
             {QStringLiteral("@Supplier_id"), key(lookupValue(QStringLiteral("supplier")))},
             {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
             {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))}};
    // The bands get neither sorting nor grouping nor a balance type, so they leave before those
    // are added.
    if (mode == stock::BandsMode) {
        p.insert(QStringLiteral("@StartDate"), day(dayOf(m_date1)));
        p.insert(QStringLiteral("@EndDate"), day(dayOf(m_date2)));
        return p;
    }
    p.insert(QStringLiteral("@SortString"), stock::defaultBalanceSort());
    p.insert(QStringLiteral("@Type"), m_type->currentIndex());
    p.insert(QStringLiteral("@GroupQuantities"), m_grouped->isChecked() ? 1 : 0);
    if (mode == stock::BalancesMode) {
        p.insert(QStringLiteral("@StartYear"), yearOf(m_startYear));
        p.insert(QStringLiteral("@StartMonth"), monthOf(m_startMonth));
        p.insert(QStringLiteral("@EndYear"), yearOf(m_endYear));
        p.insert(QStringLiteral("@EndMonth"), monthOf(m_endMonth));
        p.insert(QStringLiteral("@UseProductsCosts"), m_useCosts->isChecked() ? 1 : 0);
        p.insert(QStringLiteral("@UseValuations"), m_useValuations->isChecked() ? 1 : 0);
        p.insert(QStringLiteral("@ValuationYear"), yearOf(m_valuationYear));
        // The box gives -1 while nothing is chosen, and std::max turns that into 0. The first
        // entry gives 0 as well.
        p.insert(QStringLiteral("@ValuationMonth"), std::max(0, m_valuationMonth->currentIndex()));
        p.insert(QStringLiteral("@ValuationValue"), std::max(0, m_valuationKind->currentIndex()));
        return p;
    }
    p.insert(QStringLiteral("@StartDate"), day(dayOf(m_date1)));
    p.insert(QStringLiteral("@EndDate"), day(dayOf(m_date2)));
    // The comparison and the check box are taken together before the question mark: the value is 1
    // only in CostRulesMode with the box ticked, and 0 in the other modes that reach this line,
    // even if the box is still ticked.
    p.insert(QStringLiteral("@UseProductsCosts"), mode == stock::CostRulesMode && m_useCosts->isChecked() ? 1 : 0);
    if (mode == stock::SalesSubtractedMode) {
        p.insert(QStringLiteral("@NewStartDate"), day(dayOf(m_newDate1)));
        p.insert(QStringLiteral("@NewEndDate"), day(dayOf(m_newDate2)));
    }
    return p;
}

// Changes the result before the grid receives it. It goes by the mode box, as m_runMode is not
// updated until afterRows().
void TReport_ProductsApografh_form::beforeRows(ResultSet &rows)
{
    for (int c = 0; c < rows.columns.size(); ++c) {
        const auto titles = m_attributeTitles.constFind(rows.columns.at(c).toLower());
        if (titles == m_attributeTitles.cend())
            continue;
        // The id in the cell is replaced by its title. A null stays null; an id missing from the
        // code list becomes an empty text, not the bare number.
        for (QVariantList &row : rows.rows) {
            QVariant &v = row[c];
            v = v.isNull() ? QVariant() : QVariant(titles->value(v.toLongLong()));
        }
    }
    // The bands' columns differ from the detail ones only in case: kept apart for the grid.
    if (m_mode->currentIndex() != stock::BandsMode)
        return;
    static const QHash<QString, QString> renamed{{QStringLiteral("productcategory_title"), QStringLiteral("band_category")},
                                                 {QStringLiteral("prodstorage_totalquantity"), QStringLiteral("band_quantity")},
                                                 {QStringLiteral("synolikh_aksia"), QStringLiteral("band_value")}};
    // The lookup is in lower case, and a name without an entry is kept as it is. Synolikh_Aksia,
    // for instance, would become band_value, while PriceFrom stays PriceFrom.
    for (QString &c : rows.columns)
        c = renamed.value(c.toLower(), c);
}

// The section of the old view has to be read before m_runMode changes, since layoutSection()
// depends on it. If the section stays the same, as between two modes of the detail view, the
// user's current layout is left alone. On the first run there is no old view and the branch is
// always taken.
void TReport_ProductsApografh_form::afterRows()
{
    // A new view: the one shown keeps its layout, the new one takes its design columns and
    // then its stored layout.
    const QString leaving = m_runMode < 0 ? QString() : layoutSection();
    m_runMode = m_mode->currentIndex();
    if (leaving.isEmpty() || layoutSection() != leaving) {
        storeLayout(leaving);
        applyView();
        restoreLayout(layoutSection());
    }
    // Runs after each result, also when the view is unchanged, because the grouping box may have
    // been switched since the last one.
    applyFixedColumns();
}

// Starts from the design, so that no column of the previous view is left over. The columns are
// moved in ascending order: once column i has its place, later moves go to higher positions and do
// not push it away.
void TReport_ProductsApografh_form::applyView()
{
    // The view's design: its columns shown, in the design order and widths.
    const QStringList &view = m_runMode == stock::BandsMode ? bandView() : m_runMode == stock::BalancesMode ? balancesView() : detailView();
    const QList<GridColumn> &columns = results().columns();
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns.at(i);
        grid()->setColumnVisible(c.field, view.contains(c.field));
        grid()->setColumnWidth(c.field, c.width);
        grid()->moveColumn(c.field, i);
    }
}

// With quantities grouped by product a row no longer belongs to one storage, so the storage column
// is hidden. It comes after restoreLayout() and so overrides the stored layout. The bands view has
// no storage column and is skipped.
void TReport_ProductsApografh_form::applyFixedColumns()
{
    if (m_runMode != stock::BandsMode)
        grid()->setColumnVisible(QStringLiteral("storage_title"), !m_grouped->isChecked());
}

// The report dates are kept for a session that may not change dates; the sales period is cleared
// in any case. Mode, balance choice and check boxes are not touched here.
void TReport_ProductsApografh_form::resetOwn()
{
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->clear();
    if (!m_session.CannotChangeDate) {
        clearDay(m_date1);
        clearDay(m_date2);
    }
    clearDay(m_newDate1);
    clearDay(m_newDate2);
    monthRangeDefaults(m_startYear, m_startMonth, m_endYear, m_endMonth);
    m_valuationYear->setCurrentText(QStringLiteral("2000"));
    m_valuationMonth->setCurrentIndex(-1);
    m_valuationKind->setCurrentIndex(-1);
    pages()->setCurrentIndex(0);
}

// Decided by the mode of the rows on screen. A price band has no product card to open.
void TReport_ProductsApografh_form::rowActivated(int row)
{
    if (m_runMode != stock::BandsMode)
        openProductCard(rowValue(row, QStringLiteral("product_id")).toLongLong());
}

// The refusal must point to a string, as it is written without a test; it stays untouched on
// success. Two or more ticked storages are refused before the rows are looked at. In bands mode
// the list of rows is empty by design and leads to the same refusal as an empty selection.
QList<QPair<qint64, int>> TReport_ProductsApografh_form::labelItems(QString *refusal)
{
    QList<QPair<qint64, int>> items;
    if (storageChecks().checkedCount() >= 2) {
        *refusal = u8("Για να εκτελεστεί η εκτύπωση ετικετών\nπρέπει να έχει επιλεγεί μόνο ένας αποθηκευτικός χώρος.");
        return items;
    }
    // The total has another field name in the balances view, so it follows the mode of the rows on
    // screen.
    const QString total = m_runMode == stock::BalancesMode ? QStringLiteral("ProductBalance_totalquantity") : QStringLiteral("prodstorage_totalquantity");
    const QList<int> rows = m_runMode == stock::BandsMode ? QList<int>() : grid()->selectedRows();
    if (rows.isEmpty()) {
        *refusal = u8("Δεν έχετε επιλέξει προϊόντα για εκτύπωση.");
        return items;
    }
    for (int r : rows) {
        // The quantity is rounded to whole labels and a negative stock counts as none: 12.2 gives
        // 12 and -4 gives 0. A product with 0 stays in the list.
        const Money pieces = Money::fromVariant(rowValue(r, total)).round(0);
        items << qMakePair(rowValue(r, QStringLiteral("product_id")).toLongLong(), pieces.isNegative() ? 0 : int(pieces.toString(0).toInt()));
    }
    return items;
}

// Returns the refusal it has shown, or an empty text once the print was triggered, so a caller in
// code can tell the two apart. Triggering m_certified elsewhere would skip this check.
QString TReport_ProductsApografh_form::finalApografhClick()
{
    const QString refusal = stock::checkCertified(options());
    if (!refusal.isEmpty()) {
        tell(refusal);
        return refusal;
    }
    m_certified->trigger();
    return QString();
}

// Applies the same rules as the button but shows no message: the refusal goes to error, which may
// be null, and the result is false.
bool TReport_ProductsApografh_form::printCertifiedToPdf(const QString &path, QString *error)
{
    const QString refusal = stock::checkCertified(options());
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    return printToPdf(path, error, 0);
}

void TReport_ProductsApografh_form::printUsingRtmClick()
{
    // Until the users keep a layout of their own the one delivered with the program serves,
    // for the print and for the designer that stores theirs.
    if (!report::ReportTemplates::exists(kFreeLayout)) {
        tell(u8("Το αρχείο \\RTMs\\StockTaking.rtm δεν υπάρχει."));
        return;
    }
    // The print is bound to a hidden action instead of the menu entry, so the file check above
    // comes before it.
    m_freePrint->trigger();
}

void TReport_ProductsApografh_form::designRtmClick()
{
    if (!report::ReportTemplates::exists(kFreeLayout)) {
        tell(u8("Το αρχείο \\RTMs\\StockTaking.rtm δεν υπάρχει."));
        return;
    }
    // The designer gets a table built from the current results, so the layout is drawn against the
    // fields the print will have.
    report::ReportTable sample = report::gridTable(results(), {}, [](int) { return QVariantList(); });
    // open() returns at once while the designer stays on screen, so it can't be a local object;
    // WA_DeleteOnClose frees it when it closes.
    auto *designer = new TReportDesigner_form(kFreeLayout, sample, this);
    designer->setWindowTitle(u8("Διαμόρφωση Απογραφής"));
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->open();
}

// Registered by class name, the way offerRecalculation() above finds its own window.
KOVIRA_REGISTER_FORM(TReport_ProductsYpolipa_form);
KOVIRA_REGISTER_FORM(TReport_ProductsApografh_form);

} // namespace kovira
