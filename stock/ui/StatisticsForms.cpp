/*
 * Builds the sales statistics, statements, yearly statements and salesmen report windows on a
 * shared list-report frame. Each constructor lays out filters, extra tabs and prints; parameters()
 * then turns the filters into procedure parameters, and afterRows() fits columns, tabs and charts
 * to the rows that came back. The position of an entry in a layout combo box is shared state: it
 * is sent as @Type and also picks the visible columns and the print layout. Prints and custom
 * prints are callbacks that read filters and rows when called, not when the window is built.
 */
#include "stock/ui/StatisticsForms.h"

#include "core/model/lists/CompanyLists.h"
#include "database/Database.h"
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
#include "parties/procedures/PartyMessages.h"
#include "reference/ui/catalog/PeopleForms.h"
#include "reports/ui/CustomPrint.h"
#include "reports/model/ListPrint.h"
#include "stock/model/StorageColumns.h"
#include "stock/procedures/SalesStatistics.h"
#include "stock/ui/ReportColumns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using stockui::col;
using stockui::day;
using stockui::hideRow;
using stockui::key;
using stockui::typedCode;

namespace {

// Decodes the UTF-8 bytes of the Greek captions. Object and field names are plain ASCII and go
// through fromLatin1 or QStringLiteral instead.
QString u8(const char *t) { return QString::fromUtf8(t); }

// A hidden column is still part of the column list, so its field stays readable: the row menu
// takes customer_id from one and the storage print groups by Product_ID from another.
GridColumn hidden(const char *field, const char *caption = "", ColumnType type = ColumnType::Text)
{
    return col(field, caption, type, false);
}
// Adds a Sum summary to the column, money by default. With visible = false the column starts
// hidden but keeps its summary for when it is shown.
GridColumn sum(const char *field, const char *caption, ColumnType type = ColumnType::Money, bool visible = true)
{
    return col(field, caption, type, visible, SummaryKind::Sum);
}

// Builds a filter combo whose first entry is blank and carries a null value. Index 0 therefore
// means "no filter", which is what the resetOwn() methods rely on when they select it.
QComboBox *listCombo(QWidget *parent, const char *name, const lists::Items &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        c->addItem(title, id);
    return c;
}

// The chosen id as a parameter value. The blank entry, or no selection at all, gives a plain
// QVariant(), so the procedure receives null rather than an empty typed value.
QVariant key(const QComboBox *c) { return c->currentData().isNull() ? QVariant() : c->currentData(); }

// The shown text of the window's combo box of that name (empty when it has none).
QString comboText(const QWidget *form, const char *name)
{
    const auto *c = form->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentText() : QString();
}

// The filter line of the statements' prints: product code, category, manufacturer and
// supplier, each followed by "/" (the storage first where `withStorage`).
QString filterLine(const ReportForm *form, Database &db, bool withStorage)
{
    // Unset filters stay in the list as empty strings, so each value keeps its place. With product
    // code A1, manufacturer X and nothing else, the parts are A1, "", X, "" and the line reads
    // "A1//X//".
    QStringList parts;
    if (withStorage)
        parts << comboText(form, "storage");
    // The code is read from the database by product id, and only when a product has been chosen.
    // Otherwise an empty part holds its position without a query.
    parts << (form->productId() > 0 ? db.scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :p"),
                                                {{QStringLiteral("p"), form->productId()}})
                                          .toString()
                                    : QString());
    for (const char *n : {"productCategory", "manufacturer", "supplier"})
        parts << comboText(form, n);
    return parts.join(u'/') + u'/';
}


// The session's twenty price names in order, so list index i holds the name of price i + 1.
// Reordering them would put names on the wrong prices in custom prints.
QStringList priceCaptions(const Session &s)
{
    return {s.Price01, s.Price02, s.Price03, s.Price04, s.Price05, s.Price06, s.Price07, s.Price08, s.Price09, s.Price10,
            s.Price11, s.Price12, s.Price13, s.Price14, s.Price15, s.Price16, s.Price17, s.Price18, s.Price19, s.Price20};
}

// The grid's rows as a report table, in the results' column order.
report::ReportTable tableOf(const GridTableModel &m) { return report::gridTable(m, {}, [](int) { return QVariantList(); }); }

// The object name is fixed because applySide() finds the label by it to set its text. Passing the
// label alone to addRow lets it span both form columns.
QLabel *helpLabel(QWidget *form, QFormLayout *into)
{
    auto *l = new QLabel(form);
    l->setObjectName(QStringLiteral("StatsHelp_lbl"));
    l->setWordWrap(true);
    into->addRow(l);
    return l;
}

// ---- statistics --------------------------------------------------------------------

QList<GridColumn> statisticsColumns()
{
    // The visibility given here is the starting state of the detail layout, and afterRows() reads
    // this list again to return to it. The fields hidden at the end still feed the row menu, the
    // pivot's field list and the prints.
    return {hidden("StorageTransaction_id", "", ColumnType::Integer),
            col("ProductCategory_Title", "Κατηγορία"),
            col("StorageTransaction_Date", "Ημερομηνία", ColumnType::Date),
            col("product_code", "Κωδικός"),
            col("product_title", "Περιγραφή"),
            col("Manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
            col("Aitiologia", "Αιτιολογία"),
            col("Voucher_Customer_name", "Όνομα στο Παραστατικό"),
            col("StorageTransaction_ProductPrice", "Τιμή", ColumnType::Money, true, SummaryKind::Sum),
            col("StorageTransaction_ProductDiscount", "Έκπτωση %", ColumnType::Decimal),
            sum("Import_quantity", "Εισαγωγές", ColumnType::Decimal),
            sum("Export_quantity", "Εξαγωγές", ColumnType::Decimal),
            sum("StorageTransaction_NetValue", "Καθαρός Τζίρος"),
            sum("StorageTransaction_FinalPrice", "Μεικτός Τζίρος"),
            col("PosostoKatharoKerdos", "Ποσοστό Κέρδους", ColumnType::Decimal),
            col("PosostoMeFPAKerdos", "Ποσοστό Κέρδους με ΦΠΑ", ColumnType::Decimal),
            sum("KatharoKerdos", "Κέρδος", ColumnType::Money, false),
            sum("MeFPAkerdos", "Κέρδος με ΦΠΑ", ColumnType::Money, false),
            sum("Kostos", "Κόστος", ColumnType::Money, false),
            sum("Import_Value", "Αξία Εισαγωγών", ColumnType::Money, false),
            sum("Export_Value", "Αξία Εξαγωγών", ColumnType::Money, false),
            sum("VoucherDetail_VatValue", "ΦΠΑ", ColumnType::Money, false),
            sum("Bonus4SalesmanFromProduct", "Bonus Πωλητή", ColumnType::Money, false),
            hidden("Parastatiko", "Παραστατικό"),
            hidden("Sxetiko", "Σχετικό"),
            hidden("Type", "Τύπος"),
            hidden("transaction_code", "Κίνηση"),
            hidden("YearofTrans", "Έτος", ColumnType::Integer),
            hidden("MonthofTrans", "Μήνας"),
            hidden("StorageTransaction_WeekDay", "Ημέρα"),
            hidden("Storage_Title", "Αποθ. Χώρος"),
            hidden("salesman_name", "Πωλητής"),
            hidden("customer_id", "", ColumnType::Integer),
            hidden("customer_code", "Κωδ. Πελάτη"),
            hidden("Customer_LastName", "Επώνυμο"),
            hidden("Customer_FirstName", "Όνομα"),
            hidden("customer_phone1", "Τηλέφωνο"),
            hidden("customer_cellphone", "Κινητό"),
            hidden("customer_city", "Πόλη"),
            hidden("Remaining", "Υπόλοιπο", ColumnType::Decimal),
            hidden("Product_ID", "", ColumnType::Integer)};
}

// The per-party columns (the same grid shows them in the per-party layout).
QList<GridColumn> partyColumns()
{
    // Some fields, such as customer_phone1 and customer_city, also occur in statisticsColumns()
    // but are hidden there. afterRows() shows them when the rows are per party.
    return {hidden("StorageTransaction_Customer_ID", "", ColumnType::Integer), col("Customer_Code", "Κωδικός"),
            col("Voucher_Customer_name", "Όνομα"), col("customer_phone1", "Τηλέφωνο"), col("customer_city", "Πόλη"),
            col("Avg_StorageTransaction_NetValue", "Μέση Αξία", ColumnType::Money), sum("Sum_StorageTransaction_NetValue", "Καθαρός Τζίρος"),
            sum("Sum_StorageTransaction_FinalPrice", "Μεικτός Τζίρος"), col("EF", "Ε/Φ", ColumnType::Decimal),
            sum("Count_DistinctDates", "Επισκέψεις - Παραστατικά", ColumnType::Integer), sum("Sum_Sales", "Συνολικές Ποσότητες", ColumnType::Decimal),
            col("customer_balance", "Υπόλοιπο", ColumnType::Money), hidden("Avg_StorageTransaction_FinalPrice", "Μέση Αξία με ΦΠΑ", ColumnType::Money)};
}

// Joins the lists in order and keeps the first column for each field name, ignoring case.
// Customer_Code from the party list is dropped because customer_code came earlier, so the caption
// and type of the first list win.
QList<GridColumn> unionOf(const QList<QList<GridColumn>> &lists)
{
    QList<GridColumn> out;
    QSet<QString> seen;
    for (const auto &l : lists)
        for (const GridColumn &c : l)
            if (!seen.contains(c.field.toLower())) {
                // The lower-cased name is what gets remembered, matching the test above; storing
                // the name as written would let a differently cased duplicate through.
                seen.insert(c.field.toLower());
                out << c;
            }
    return out;
}

} // namespace

// Uses the application's shared database and the current session. Session::current() is
// dereferenced, so a session must exist before the window is created this way.
TReport_Storage_statistika_form::TReport_Storage_statistika_form(QWidget *parent)
    : TReport_Storage_statistika_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The grid is created with the detail and per-party columns together, because one window shows
// both kinds of result and afterRows() only switches visibility. Filter rows appear in the order
// of the add calls below.
TReport_Storage_statistika_form::TReport_Storage_statistika_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_Storage_statistika_form"), QStringLiteral("Report_Storage_statistika_form"), u8(" Στατιστικά Πωλήσεων"),
                      u8("Στατιστικά"), u8(" Στατιστικά Πωλήσεων")},
                     unionOf({statisticsColumns(), partyColumns()}), parent)
{
    addPeriod();
    addParty();
    m_salesman = listCombo(this, "Salesman_edit", lists::salesmen(db, session.Company_ID));
    filters()->addRow(u8("Πωλητής :"), m_salesman);
    addProduct();
    addProductLookups();
    // addProductLookups() brings a supplier combo along, but parameters() of this report sends no
    // supplier, so the row is hidden rather than offered without effect.
    hideRow(filters(), findChild<QComboBox *>(QStringLiteral("supplier")));
    addJournal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"));
    m_typeOf = new QComboBox(this);
    m_typeOf->setObjectName(QStringLiteral("TypeOf"));
    // The order matters: the index is sent as @Type, and afterRows() treats index 1 as per-party
    // totals. Index 0 is the detail layout that resetOwn() returns to.
    m_typeOf->addItems({u8("Αναλυτικά"), u8("Αθροίσματα ανά συναλλασόμενο")});
    filters()->addRow(u8("Τύπος :"), m_typeOf);
    addStorages(true);
    helpLabel(this, filters());

    // The pivot and its chart: bound to the rows only while one of them is shown.
    m_pivotPage = new QWidget(this);
    m_pivotPage->setObjectName(QStringLiteral("pivot_tab"));
    auto *pl = new QVBoxLayout(m_pivotPage);
    m_pivot = new PivotGrid(QStringLiteral("Report_Storage_statistika_PivotGrid"), m_pivotPage);
    pl->addWidget(m_pivot);
    pages()->addTab(m_pivotPage, QStringLiteral("Pivot"));
    m_chartPage = new QWidget(this);
    m_chartPage->setObjectName(QStringLiteral("chart_tab"));
    auto *cl = new QVBoxLayout(m_chartPage);
    // Starts empty; pageChanged() fills it from the pivot's model once the chart tab is opened
    // with rows present.
    m_chart = createChartView({}, m_chartPage);
    m_chart->setObjectName(QStringLiteral("Report_Storage_statistika_Chart"));
    cl->addWidget(m_chart);
    pages()->addTab(m_chartPage, u8("Γράφημα"));
    // Binding follows the tab, so opening the pivot or chart tab triggers the work and going back
    // to the grid releases it.
    connect(pages(), &QTabWidget::currentChanged, this, &TReport_Storage_statistika_form::pageChanged);

    // The callbacks below capture the window and read its dates, party and rows at the moment
    // CustomPrint calls them, so later filter changes are seen without setting them again.
    m_custom = new CustomPrint(this, m_toolbar);
    m_custom->rows = [this] { return tableOf(results()); };
    m_custom->texts = [this] {
        report::NamedTexts t;
        t.from = startDate();
        t.to = endDate();
        // Trimming removes the joining space when either name is empty: a last name "Nikou" with
        // no first name gives "Nikou", and no party gives an empty text.
        t.customerName = (partyLastName() + u' ' + partyFirstName()).trimmed();
        t.priceCaptions = priceCaptions(m_session);
        return t;
    };
    m_custom->tell = [this](const QString &t) { tell(t); };

    // Excel: the grid, or the pivot by the user's format; nothing from the chart.
    QObject::disconnect(m_excel, nullptr, this, nullptr);
    // Any earlier link from this action to the window is dropped first. Keeping it would run the
    // frame's handler as well as this one on a single click.
    connect(m_excel, &QAction::triggered, this, [this] {
        if (pages()->currentWidget() == m_pivotPage)
            ExportPivotToExcel(m_pivot, m_session.XLSorXLSX);
        else if (pages()->currentWidget() != m_chartPage)
            ExportGridToExcel(grid());
    });
    // "Εκτύπωση" follows the layout shown; the per-category print reads the detail rows only.
    m_print->setText(u8("Εκτυπώσεις"));
    // The print action becomes a menu, so each print is an action of its own with a printAs()
    // callback that builds its description.
    auto *prints = new QMenu(this);
    QAction *printRows = prints->addAction(u8("Εκτύπωση"));
    printRows->setObjectName(QStringLiteral("Print_btn"));
    m_printPerCategory = prints->addAction(u8("Εκτύπωση ανά κατηγορία ειδών"));
    m_printPerCategory->setObjectName(QStringLiteral("PrintPerCategory_btn"));
    m_print->setMenu(prints);
    // Makes a click anywhere on the button open the menu. The cast gives null when the toolbar's
    // widget for the action is not a tool button, and the step is then skipped.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Shared by both prints below. An invalid date leaves its place blank, so a run from 1 January
    // 2024 with no end reads "Από: 01/01/2024 Έως: ".
    const auto period = [this] {
        const auto text = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        return u8("Από: ") + text(startDate()) + u8(" Έως: ") + text(endDate());
    };
    printAs(printRows, [this, period] {
        report::ListPrint print;
        print.documentName = u8("ΣΤΑΤΙΣΤΙΚΑ ΑΠΟΘΗΚΗΣ");
        print.title = u8("ΣΤΑΤΙΣΤΙΚΑ ΑΠΟΘΗΚΗΣ");
        print.labels = {{QStringLiteral("PeriodTitle"), period()}, {QStringLiteral("JournalTitle"), journalTitle()}};
        // The layout of the rows shown, whatever the choice says since the run.
        if (m_rowsPerParty) {
            // The per-party rows are one line per party, so this branch returns before the product
            // grouping and sorting are set.
            print.layout = QStringLiteral("statistics_parties.rtm");
            return print;
        }
        print.layout = QStringLiteral("statistics_storage.rtm");
        print.groupField = QStringLiteral("Product_ID");
        // Sorting by product first brings all movements of a product together, so the grouping on
        // Product_ID yields one group per product; the date then orders the lines within it.
        print.sortFields = {QStringLiteral("Product_ID"), QStringLiteral("StorageTransaction_Date")};
        return print;
    });
    printAs(m_printPerCategory, [this, period] {
        report::ListPrint print;
        print.layout = QStringLiteral("statistics_by_category.rtm");
        print.documentName = u8("Στατιστικά ανα κατηγορία ειδών");
        print.title = print.documentName;
        // A group starts wherever the category changes between rows in the grid's order.
        print.groupField = QStringLiteral("ProductCategory_Title");
        // Collects the titles of the ticked storages for the heading, in the order of the check
        // list. With two of three ticked the label reads like "Α, Β"; with none it is empty.
        QStringList storages;
        const report::StorageChecks &checks = storageChecks();
        for (int i = 0; i < checks.storages().size(); ++i)
            if (checks.isChecked(i))
                storages << checks.storages().at(i).title;
        print.labels = {{QStringLiteral("PeriodTitle"), period()}, {QStringLiteral("StorageTitles"), storages.join(QStringLiteral(", "))}};
        return print;
    });

    // The menu works on the detail rows. Which of its entries are visible depends on the side, and
    // applySide() decides that.
    m_rowMenu = new QMenu(this);
    m_rowMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_sms = m_rowMenu->addAction(u8("Αποστολή SMS"));
    m_sms->setObjectName(QStringLiteral("Sms"));
    m_customerCard = m_rowMenu->addAction(u8("Καρτέλα Πελάτη"));
    m_customerCard->setObjectName(QStringLiteral("CustomerCard"));
    m_supplierCard = m_rowMenu->addAction(u8("Καρτέλα Προμηθευτή"));
    m_supplierCard->setObjectName(QStringLiteral("SupplierCard"));
    // Any answer other than yes stops here. The SMS window opens only after queueSms() reports
    // success, so an empty selection or a database error leaves the user in this window.
    connect(m_sms, &QAction::triggered, this, [this] {
        if (ShowMessageBox(u8(" Εισαγωγή μηνυμάτων [SMS]"), u8("Επιθυμείτε να συνεχίσετε  ;"),
                           u8("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."), true, true, false, QStringLiteral("Attention"))
            != mrYes)
            return;
        if (queueSms())
            if (QWidget *w = FormRegistry::global().create(QStringLiteral("TSms2Customers_form")))
                FormWindows::showInArea(w, this);
    });
    // Types 1 and 2 use the same numbering as m_side: 1 for customers, 2 for suppliers. Without a
    // focused row nothing opens.
    const auto openCard = [this](int type) {
        const int row = grid()->focusedRow();
        if (row >= 0)
            openPartyCard(rowValue(row, QStringLiteral("customer_id")).toLongLong(), type);
    };
    connect(m_customerCard, &QAction::triggered, this, [openCard] { openCard(1); });
    connect(m_supplierCard, &QAction::triggered, this, [openCard] { openCard(2); });
    // The custom policy makes the view emit a signal instead of showing a menu itself. The handler
    // below opens the menu only for the detail choice with rows present, since its entries need
    // customer_id.
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_typeOf->currentIndex() == 0 && results().rowCount() > 0)
            m_rowMenu->popup(grid()->view()->viewport()->mapToGlobal(at));
    });

    // These actions work on results, and none exist yet, so they start disabled until a run brings
    // rows.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    // Must follow the creation of the menu actions, the help label and the pivot, because
    // applySide() dereferences the actions and the pivot directly.
    applySide();
    pageChanged();
}

// Any value other than 2 falls back to 1, so the rest of the class has just two cases. The party
// filter is switched along with the window, so the party code sent always belongs to the chosen
// side.
void TReport_Storage_statistika_form::setSide(int side)
{
    m_side = side == 2 ? 2 : 1;
    setCustomerType(m_side);
    applySide();
}

// Fits menu entries, profit columns, help text and pivot to m_side. It can be called repeatedly:
// the constructor, setSide() and afterRows() all use it.
void TReport_Storage_statistika_form::applySide()
{
    const bool sales = m_side == 1;
    m_sms->setVisible(sales);
    m_customerCard->setVisible(sales);
    m_supplierCard->setVisible(!sales);
    // Of the four profit columns, the two whose names begin with "Pososto" show for sales and hide
    // for purchases. The other two are hidden on both sides.
    for (const char *f : {"KatharoKerdos", "MeFPAkerdos", "PosostoKatharoKerdos", "PosostoMeFPAKerdos"})
        grid()->setColumnVisible(QString::fromLatin1(f), sales && QByteArray(f).startsWith("Pososto"));
    // The help text names the file prefix to put in the templates folder, the same prefix that
    // showEvent() passes to discover() for this side.
    if (auto *help = findChild<QLabel *>(QStringLiteral("StatsHelp_lbl")))
        help->setText(u8("Υπάρχει η δυνατότητα δημιουργίας εξατομικευμένης εκτύπωσης Στατιστικών, αρκεί να υπάρξει αρχείο .RTM\n"
                         "που να περιέχει στο όνομά του το \"")
                      + (sales ? QStringLiteral("sales_statistics") : QStringLiteral("buys_statistics"))
                      + u8("\" στον Φάκελο RTMs της εγκατάστασης."));
    // The pivot at first: categories in rows, manufacturer types in columns, the side's
    // quantity (and, for sales, the value) in data.
    QList<PivotField> fields;
    // Every result column becomes a pivot field, including those the grid hides, so the user can
    // drag any of them into the pivot. The loop below places only the starting ones.
    for (const GridColumn &c : results().columns())
        fields << PivotField(c.field);
    for (PivotField &p : fields) {
        if (p.field == QLatin1String("ProductCategory_Title"))
            p.area = PivotArea::Row;
        else if (p.field == QLatin1String("ManufacturerType_Title"))
            p.area = PivotArea::Column;
        else if (p.field == (sales ? QLatin1String("Export_quantity") : QLatin1String("Import_quantity")))
            p.area = PivotArea::Data;
        else if (sales && p.field == QLatin1String("Export_Value")) {
            p.area = PivotArea::Data;
            // Gives the value its own place among the data fields, beside the quantity, which
            // keeps the default index.
            p.areaIndex = 1;
        }
    }
    m_pivot->setFields(fields);
}

// The setup below belongs to the first show, not the constructor, since setSide() may be called
// between the two and the template search depends on the side. Later shows leave the user's dates
// and pivot alone.
void TReport_Storage_statistika_form::showEvent(QShowEvent *event)
{
    ListReportForm::showEvent(event);
    if (m_discovered)
        return;
    m_discovered = true;
    m_custom->discover(m_side == 2 ? QStringLiteral("buys_statistics") : QStringLiteral("sales_statistics"));
    // Users who may not change dates keep the period the frame gave them. For others the period
    // becomes the whole current year, for example 01/01/2025 to 31/12/2025.
    if (!m_session.CannotChangeDate) {
        const int y = QDate::currentDate().year();
        setStartDate(QDate(y, 1, 1));
        setEndDate(QDate(y, 12, 31));
    }
    // The layout file depends on the user name, so each user has a separate pivot arrangement.
    // This comes after applySide() has set the fields, which would otherwise overwrite a layout
    // loaded earlier.
    const QString file = pivotLayoutFile(m_session.Username);
    StoreRestorePivotLayout(2, file, m_pivot, QString());
}

// Reads the filters as they stand. Lookups left blank go out as null through key(), while the text
// parameters go out as strings.
Params TReport_Storage_statistika_form::parameters() const
{
    const QString code = typedCode(this);
    // storageChecks() is called through a non-const pointer because this method is const. The call
    // here only takes the storage string and changes no filter.
    auto *self = const_cast<TReport_Storage_statistika_form *>(this);
    // The typed title is sent only while no product is chosen. Once productId() is set, the title
    // field merely shows that product and the text parameter goes out empty.
    const auto *title = findChild<QLineEdit *>(QStringLiteral("product_title"));
    return {{QStringLiteral("@Pwlhseis_Agores"), m_side},
            {QStringLiteral("@CalendarStorage_id"), key(journalId())},
            {QStringLiteral("@Type"), m_typeOf->currentIndex()},
            {QStringLiteral("@Product_Title"), title && productId() == 0 ? title->text().trimmed() : QString()},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@Start_Product_Code"), code},
            {QStringLiteral("@End_Product_Code"), code},
            {QStringLiteral("@ShopStorage_id"), self->storageChecks().storageString().trimmed()},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Customer_Code"), partyCode()},
            {QStringLiteral("@Salesman_id"), key(m_salesman)}};
}

// Switches the grid between detail and per-party columns after a run, then rebuilds whatever
// depends on the rows. The choice is stored for the prints at the same time.
void TReport_Storage_statistika_form::afterRows()
{
    const bool perParty = m_typeOf->currentIndex() == 1;
    // The detail list is applied before the party list. In the per-party layout the second loop
    // turns shared fields such as customer_city on again after this one has hidden them, so
    // swapping the loops would lose them.
    for (const GridColumn &c : statisticsColumns())
        grid()->setColumnVisible(c.field, !perParty && c.visible);
    for (const GridColumn &c : partyColumns())
        grid()->setColumnVisible(c.field, perParty && c.visible);
    // The loop above has just made the profit percentages visible from their defaults, so
    // applySide() must follow to hide them again for purchases.
    if (!perParty)
        applySide();
    // The pivot's starting fields, such as Export_quantity and the manufacturer type, are detail
    // fields, so the pivot and chart tabs are closed to per-party rows.
    pages()->setTabEnabled(pages()->indexOf(m_pivotPage), !perParty);
    pages()->setTabEnabled(pages()->indexOf(m_chartPage), !perParty);
    m_printPerCategory->setVisible(!perParty);
    m_rowsPerParty = perParty;
    // Releases the old binding first; pageChanged() then binds the pivot to the new rows only if
    // its tab or the chart is open.
    m_pivot->setSource(nullptr);
    pageChanged();
}

// Keeps the pivot bound only while the pivot or chart tab is open and there are rows. Otherwise
// the source is null, so a run viewed in the grid costs no pivot calculation.
void TReport_Storage_statistika_form::pageChanged()
{
    QWidget *page = pages()->currentWidget();
    const bool bound = (page == m_pivotPage || page == m_chartPage) && results().rowCount() > 0;
    m_pivot->setSource(bound ? &results() : nullptr);
    // The chart is drawn from the pivot's model, not from the rows, so the pivot must be bound
    // first. That is why the chart tab counts as bound too.
    if (bound && page == m_chartPage)
        setChartData(m_chart, chartFromPivot(*m_pivot->model()));
}

void TReport_Storage_statistika_form::resetOwn()
{
    // Index 0 is the blank entry, meaning all salesmen; for the type below, index 0 is the detail
    // layout.
    m_salesman->setCurrentIndex(0);
    m_typeOf->setCurrentIndex(0);
}

// Queues the customers of the selected rows for SMS and tells the caller whether to go on. It
// returns false both when no ids could be collected and when the insert fails, the latter after
// showing the message.
bool TReport_Storage_statistika_form::queueSms()
{
    QString xml;
    // Distinct ids matter because a customer usually has several movement rows; without that,
    // selecting three rows of one customer would queue that customer three times.
    if (!SelectedDistinctIdsAsXml(grid(), QStringLiteral("customer_id"), xml))
        return false;
    try {
        // Customer_id carries the whole XML list, so a single call covers the entire selection.
        proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = xml});
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    return true;
}

// Exports the pivot to a given path whichever tab is open. It returns whether the export succeeded
// and fills error only on failure, and only if the caller passed a pointer.
bool TReport_Storage_statistika_form::exportPivotTo(const QString &path, QString *error)
{
    // The pivot may be unbound when another tab is showing, so it is bound for the export.
    // pageChanged() afterwards puts back the binding that the open tab calls for.
    m_pivot->setSource(&results());
    const ExportResult r = exportPivot(*m_pivot, path, m_session.XLSorXLSX);
    if (!r.ok && error)
        *error = r.error;
    pageChanged();
    return r.ok;
}

// ---- statements ----------------------------------------------------------------------

namespace {

// The order is a contract: the index goes out as @Type, selects the case in layoutFields() and
// picks the print number in the constructor. Inserting an entry means changing all of these
// together.
const char *const kLayouts[] = {"ανά Είδος Αναλυτικά", "ανά Κατηγορία Ειδών", "ανά Προμηθευτή", "ανά Κατασκευαστή",
                                "ανά Προμηθευτή και Κατηγορία Ειδών", "ανά Τύπο Κατασκευαστή"};

// Holds the columns of all six layouts at once. layoutChanged() shows the ones the current layout
// uses, so a column missing here cannot appear in any layout.
QList<GridColumn> statementColumns()
{
    QList<GridColumn> c = {col("Product_Code", "Κωδικός"),
                           col("Product_Title", "Περιγραφή"),
                           col("productcategory_title", "Κατηγορία"),
                           col("ProductCategory_Title", "Κατηγορία"),
                           col("Supplier_Lastname", "Προμηθευτής"),
                           col("Supplier_Address", "Διεύθυνση"),
                           col("Supplier_Phone1", "Τηλέφωνο"),
                           col("Manufacturer_Name", "Κατασκευαστής"),
                           col("Manufacturer_Address", "Διεύθυνση"),
                           col("Manufacturer_Phone1", "Τηλέφωνο"),
                           col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
                           col("Salesman_Name", "Πωλητής"),
                           col("Storage_Title", "Αποθ. Χώρος"),
                           col("voucher_customer_name", "Όνομα στο Παραστατικό"),
                           col("customer_VoucherDefaultPrices", "Τιμοκατάλογος"),
                           sum("Product_freeQuantity", "Διαθέσιμα", ColumnType::Decimal),
                           sum("StorageTransaction_ProductQuantity", "Ποσότητα", ColumnType::Decimal),
                           sum("StorageTransaction_NetValue", "Αξία"),
                           sum("StorageTransaction_FinalPrice", "Συνολική Αξία"),
                           sum("Theoritical_Value", "Θεωρητική Αξία"),
                           sum("Kostos", "Κόστος"),
                           sum("Kerdos", "Κέρδος"),
                           hidden("Product_id", "", ColumnType::Integer),
                           hidden("Product_Typos", "Τύπος"),
                           hidden("Storage_id", "", ColumnType::Integer),
                           hidden("product_ProodeftikhImport", "Μέση Τιμή Εισ.", ColumnType::Money)};
    return c;
}

// The descriptive columns each layout shows.
QStringList layoutFields(int layout)
{
    // Amount columns common to all layouts are not listed here, since layoutChanged() adds them.
    // Layout 0 names its free quantity and total value because the other layouts do not show them.
    switch (layout) {
    case 0:
        return {QStringLiteral("Product_Code"), QStringLiteral("Product_Title"), QStringLiteral("productcategory_title"),
                QStringLiteral("Manufacturer_Name"), QStringLiteral("ManufacturerType_Title"), QStringLiteral("Supplier_Lastname"),
                QStringLiteral("Salesman_Name"), QStringLiteral("Storage_Title"), QStringLiteral("voucher_customer_name"),
                QStringLiteral("Product_freeQuantity"), QStringLiteral("StorageTransaction_FinalPrice")};
    case 1:
        return {QStringLiteral("ProductCategory_Title")};
    case 2:
        return {QStringLiteral("Supplier_Lastname"), QStringLiteral("Supplier_Address"), QStringLiteral("Supplier_Phone1")};
    case 3:
        return {QStringLiteral("Manufacturer_Name"), QStringLiteral("Manufacturer_Address"), QStringLiteral("Manufacturer_Phone1")};
    case 4:
        return {QStringLiteral("Supplier_Lastname"), QStringLiteral("ProductCategory_Title")};
    // Serves layout 5, the last entry of kLayouts. Kerdos is an amount, but it is listed here
    // because no other layout shows it.
    default:
        return {QStringLiteral("ManufacturerType_Title"), QStringLiteral("ProductCategory_Title"), QStringLiteral("Kerdos")};
    }
}

} // namespace

// Takes the shared database and dereferences the current session, so a session must already exist.
TReport_Storage_StatisticsFinancial_Form::TReport_Storage_StatisticsFinancial_Form(QWidget *parent)
    : TReport_Storage_StatisticsFinancial_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Creates the window with the columns of every layout. The final layoutChanged() call narrows them
// to the first layout, so it has to stay after the filters and the grid are ready.
TReport_Storage_StatisticsFinancial_Form::TReport_Storage_StatisticsFinancial_Form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_Storage_StatisticsFinancial_Form"), QStringLiteral("Report_Storage_StatisticsFinancial_Form"),
                      u8("Καταστάσεις Πωλήσεων"), u8("Στατιστικά"), u8("Καταστάσεις Πωλήσεων")},
                     statementColumns(), parent)
{
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("cxComboBox1"));
    for (const char *l : kLayouts)
        m_layout->addItem(u8(l));
    filters()->addRow(u8("Κατάσταση :"), m_layout);
    addPeriod();
    addParty();
    addProduct();
    addProductLookups();
    m_salesman = listCombo(this, "Salesman_edit", lists::salesmen(db, session.Company_ID));
    filters()->addRow(u8("Πωλητής :"), m_salesman);
    // The flag is sent as @Ignore_Salesman with every layout, but by its tooltip it takes effect
    // in the per-product layout alone.
    m_ignoreSalesman = new QCheckBox(this);
    m_ignoreSalesman->setObjectName(QStringLiteral("ignoreSalesman_chk"));
    m_ignoreSalesman->setToolTip(u8("Λειτουργεί μόνο στην Κατάσταση Αναλυτικά ανά Είδος"));
    filters()->addRow(u8("Αγνόησε Πωλητή :"), m_ignoreSalesman);
    // Asks for stock per storage. The tick alone is not enough: beforeRows() also requires layout
    // 0.
    m_quantities = new QCheckBox(u8("Εμφάνιση Ποσοτήτων ανά αποθηκευτική αξία"), this);
    m_quantities->setObjectName(QStringLiteral("GetQuantitiesToo"));
    filters()->addRow(QString(), m_quantities);
    addJournal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"));
    addSingleStorage();
    helpLabel(this, filters());
    m_storagesPage = new QWidget(this);
    m_storagesPage->setObjectName(QStringLiteral("storages_tab"));
    auto *sl = new QVBoxLayout(m_storagesPage);
    m_storagesGrid = new DataGrid(m_storagesPage);
    m_storagesGrid->setObjectName(QStringLiteral("storages_grid"));
    sl->addWidget(m_storagesGrid);
    pages()->addTab(m_storagesPage, u8("Ποσότητες ανά αποθήκη"));
    // The tab stays hidden until beforeRows() finds that quantities are wanted, so the user does
    // not meet an empty grid.
    pages()->setTabVisible(pages()->indexOf(m_storagesPage), false);
    m_custom = new CustomPrint(this, m_toolbar);
    m_custom->rows = [this] { return tableOf(results()); };
    m_custom->texts = [this] {
        report::NamedTexts t;
        t.from = startDate();
        t.to = endDate();
        t.customerName = (partyLastName() + u' ' + partyFirstName()).trimmed();
        // The chosen party's price level.
        if (!partyCode().isEmpty())
            t.priceLevel = m_db.scalar(QStringLiteral("SELECT Customer_VoucherDefaultPrices FROM Customers WHERE Customer_Company_ID = :c"
                                                      " AND Customer_Code = :k AND Customer_CustomerType = :t"),
                                       {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("k"), partyCode()}, {QStringLiteral("t"), customerType()}})
                               .toString();
        t.priceCaptions = priceCaptions(m_session);
        return t;
    };
    m_custom->tell = [this](const QString &t) { tell(t); };
    // Connected after the entries were added, so filling the combo does not call layoutChanged()
    // on a half-built window. The constructor makes the first call itself at the end.
    connect(m_layout, &QComboBox::currentIndexChanged, this, &TReport_Storage_StatisticsFinancial_Form::layoutChanged);
    m_print->setText(u8("Εκτυπώσεις"));
    auto *prints = new QMenu(this);
    // From here to the end of the constructor this local name hides the results() method. The
    // callbacks that need the rows are therefore written above this point.
    QAction *results = prints->addAction(u8("Εκτύπωση Αποτελεσμάτων"));
    results->setObjectName(QStringLiteral("PrintResults_btn"));
    QAction *largest = prints->addAction(u8("Μεγαλύτερες ποσότητες ανά τύπο κατασκευαστή"));
    largest->setObjectName(QStringLiteral("PrintLargest_btn"));
    m_print->setMenu(prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Layout 5 has the seventh print: the sixth is the largest quantities per manufacturer type.
    const auto statementPrint = [this](const QString &layout, const QString &item) {
        // Common part of both prints. Party type 2 gives the title for purchases, any other type
        // the one for sales; the caller adds the layout name after it.
        report::ListPrint print;
        print.layout = layout;
        print.title = (customerType() == 2 ? u8("Στατιστικά Αγορών - ") : u8("Στατιστικά Πωλήσεων - ")) + item;
        print.documentName = print.title;
        // Formats a date for paper and hides the day() used for parameters. An invalid date prints
        // as nothing.
        const auto day = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        // The filter line ends in "/", so the period follows directly: product code A1 alone gives
        // "A1////01/01/2024 έως 31/12/2024". The storage is left out here because it has a label
        // of its own.
        print.labels = {{QStringLiteral("FilterLine"), filterLine(this, m_db, false) + day(startDate()) + u8(" έως ") + day(endDate())},
                        {QStringLiteral("StorageTitle"), comboText(this, "storage")}};
        return print;
    };
    printAs(results, [this, statementPrint] {
        // Maps the layout index to its file number. Index 0 gives statements_1.rtm, index 4 gives
        // statements_5.rtm and index 5 jumps to statements_7.rtm, leaving 6 for the print below.
        static const int number[] = {1, 2, 3, 4, 5, 7};
        return statementPrint(QStringLiteral("statements_%1.rtm").arg(number[m_layout->currentIndex()]), m_layout->currentText());
    });
    // Has a fixed layout and title, so it does not depend on the chosen statement.
    printAs(largest, [statementPrint] { return statementPrint(QStringLiteral("statements_6.rtm"), u8("ανά τύπο κατασκευαστή")); });
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    // Sets the columns for the first layout. m_discovered is still false here, so no custom
    // template is looked for yet.
    layoutChanged();
}

// Custom templates and the default period are set up on the first show. Later shows return early
// and keep the dates the user entered.
void TReport_Storage_StatisticsFinancial_Form::showEvent(QShowEvent *event)
{
    ListReportForm::showEvent(event);
    if (m_discovered)
        return;
    m_discovered = true;
    // Template files are numbered layout index + 1, so "1.rtm" belongs to the first statement.
    // layoutChanged() loads the others as the user switches.
    if (m_custom->showIfAny(searchKey()))
        m_custom->load(searchKey() + QStringLiteral("1.rtm"));
    if (!m_session.CannotChangeDate) {
        const int y = QDate::currentDate().year();
        setStartDate(QDate(y, 1, 1));
        setEndDate(QDate(y, 12, 31));
    }
}

// Brings the custom template and the visible columns in line with the chosen statement. It runs at
// construction, on each change of the combo and after each run.
void TReport_Storage_StatisticsFinancial_Form::layoutChanged()
{
    const int layout = m_layout->currentIndex();
    // Skipped until the first show has done its own search. After that, choosing index 3 loads the
    // file whose name is the search key followed by "4.rtm", provided templates for that key
    // exist.
    if (m_discovered && report::hasCustomTemplate(m_custom->folder(), searchKey()))
        m_custom->load(searchKey() + QString::number(layout + 1) + QStringLiteral(".rtm"));
    // Names are compared in lower case because the same field is spelled with different capitals,
    // as in productcategory_title and ProductCategory_Title.
    QSet<QString> shown;
    for (const QString &f : layoutFields(layout))
        shown.insert(f.toLower());
    // Quantity, net value, theoretical value and cost are shown in every layout, on top of the
    // fields from layoutFields().
    for (const char *f : {"StorageTransaction_ProductQuantity", "StorageTransaction_NetValue", "Theoritical_Value", "Kostos"})
        shown.insert(QString::fromLatin1(f).toLower());
    // Columns declared hidden and not used by the layout are skipped, so internal ones such as
    // Product_id are left as they are. The rest are switched on or off explicitly, which also
    // undoes the previous layout.
    for (const GridColumn &c : results().columns())
        if (c.visible || shown.contains(c.field.toLower()))
            grid()->setColumnVisible(c.field, shown.contains(c.field.toLower()));
}

Params TReport_Storage_StatisticsFinancial_Form::parameters() const
{
    const QVariant storage = storageId();
    // A missing journal, product, lookup or salesman goes out as null, whereas a missing storage
    // goes out as an empty string. The procedure therefore sees two different forms of "no
    // filter".
    return {{QStringLiteral("@CalendarStorage_id"), key(journalId())},
            {QStringLiteral("@Product_ID"), productId() > 0 ? QVariant(productId()) : QVariant()},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@Supplier_ID"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@CustomerType"), customerType()},
            {QStringLiteral("@Customer_Code"), partyCode()},
            {QStringLiteral("@ShopStorage_ID"), storage.isNull() ? QString() : storage.toString()},
            {QStringLiteral("@Salesman_ID"), key(m_salesman)},
            {QStringLiteral("@Type"), m_layout->currentIndex()},
            {QStringLiteral("@Ignore_Salesman"), m_ignoreSalesman->isChecked()}};
}

// Fills the second tab with the run's rows widened by stock per storage. The main grid's rows are
// not altered.
void TReport_Storage_StatisticsFinancial_Form::beforeRows(ResultSet &rows)
{
    // Stock per storage needs one product per row, which only layout 0 gives. In the other cases
    // the tab is hidden and no stock is read.
    const bool wanted = m_quantities->isChecked() && m_layout->currentIndex() == 0;
    pages()->setTabVisible(pages()->indexOf(m_storagesPage), wanted);
    if (!wanted)
        return;
    // Built anew at every run, so the columns follow the storages the user sees now.
    QList<stock::StorageColumn> storages;
    for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        storages << stock::StorageColumn{id.toLongLong(), title};
    // The stock columns are added to a separate result set, so the rows passed in keep the columns
    // the main grid expects.
    ResultSet withStock = rows;
    stock::addStorageColumns(m_db, m_session.Company_ID, storages, withStock);
    QList<GridColumn> columns = {col("Product_Code", "Κωδικός"), col("Product_Title", "Περιγραφή"), col("Storage_Title", "Αποθ. Χώρος")};
    // Each storage contributes five columns named by its id. Storage 7, for example, uses free7,
    // total7, blocked7, waiting7 and Kostos7.
    for (const stock::StorageColumn &s : std::as_const(storages)) {
        const QString id = QString::number(s.storage);
        // A storage whose "free" field is absent from the widened rows is left out, otherwise the
        // grid would show five blank columns for it.
        if (withStock.column(QStringLiteral("free") + id) < 0)
            continue;
        // Makes a decimal column, with a sum only where asked. Of the five, the total quantity and
        // the cost are summed, the free, blocked and waiting quantities are not.
        const auto money = [](const QString &field, const QString &caption, bool summed) {
            GridColumn c(field, caption, ColumnType::Decimal);
            c.summary = summed ? SummaryKind::Sum : SummaryKind::None;
            return c;
        };
        columns << money(QStringLiteral("free") + id, s.title + u8(" Ελεύθερα"), false)
                << money(QStringLiteral("total") + id, s.title + u8(" Υπόλοιπα"), true)
                << money(QStringLiteral("blocked") + id, s.title + u8(" Δεσμευμένα"), false)
                << money(QStringLiteral("waiting") + id, s.title + u8(" Αναμενόμενα"), false)
                << money(QStringLiteral("Kostos") + id, u8("Συνολικό Κόστος ") + s.title, true);
    }
    // A new model is needed at every run, since the set of columns itself may differ. The window
    // owns it as its parent.
    auto *model = new GridTableModel(columns, this);
    QList<QVariantList> data;
    for (const QVariantList &r : std::as_const(withStock.rows)) {
        QVariantList row;
        // Cells are picked by field name, in the order of the grid columns. A field that is not
        // found yields an empty cell, because QList::value() returns a default value for an index
        // out of range.
        for (const GridColumn &c : columns)
            row << r.value(withStock.column(c.field));
        data << row;
    }
    model->setRows(data);
    m_storagesGrid->setModel(model);
    // The grid has already been given the new model, so the previous one can go. deleteLater()
    // postpones that until control returns to the event loop, when nothing in this call still uses
    // it.
    if (m_storagesModel)
        m_storagesModel->deleteLater();
    m_storagesModel = model;
}

// Applies the column choice again once the rows are in, so that the grid matches the statement
// selected at that moment.
void TReport_Storage_StatisticsFinancial_Form::afterRows() { layoutChanged(); }

// Clears the salesman and the flag that ignores it. The chosen statement and the quantities tick
// are not touched here.
void TReport_Storage_StatisticsFinancial_Form::resetOwn()
{
    m_salesman->setCurrentIndex(0);
    m_ignoreSalesman->setChecked(false);
}

// ---- yearly statements ------------------------------------------------------------------

namespace {

// The index is sent as @Type and also selects the entries of fields[] and first[] and the
// yearly_N.rtm print, so these lists must keep the same order and length.
const char *const kYearlyLayouts[] = {"ανά Είδος Αναλυτικά", "ανά Κατηγορία Ειδών", "ανά Προμηθευτή", "ανά Κατασκευαστή", "ανά Τύπο Κατασκευαστή"};

// The product and party columns come first, followed by a value and a quantity for each month and
// for the year: 26 summed columns in all. The hidden address and phone fields remain available to
// the prints.
QList<GridColumn> yearlyColumns()
{
    QList<GridColumn> c = {col("Product_Code", "Κωδικός"),          col("Product_Title", "Περιγραφή"),
                           col("Customer_LastName", "Συναλλασόμενος"), col("ProductCategory_Title", "Κατηγορία"),
                           col("Supplier_LastName", "Προμηθευτής"),  col("Manufacturer_Name", "Κατασκευαστής"),
                           col("ManufacturerType_Title", "Τύπος Κατασκευαστή"), hidden("Product_id", "", ColumnType::Integer),
                           hidden("Product_Typos", "Τύπος"), hidden("Supplier_Address", "Διεύθυνση"), hidden("Supplier_Phone1", "Τηλέφωνο"),
                           hidden("Manufacturer_Address", "Διεύθυνση"), hidden("Manufacturer_Phone1", "Τηλέφωνο")};
    // These short names are part of the result's field names, as in NetValue_Jan and Quantity_Jan,
    // so they must not be translated. The captions are a parallel list read with the same index.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const captions[] = {"Ιαν.", "Φεβ.", "Μαρ.", "Απρ.", "Μαϊ.", "Ιον.", "Ιολ.", "Αυγ.", "Σεπ.", "Οκτ.", "Νοε.", "Δεκ."};
    for (int i = 0; i < 12; ++i) {
        GridColumn v(QStringLiteral("NetValue_%1").arg(QLatin1String(months[i])), u8(captions[i]) + QStringLiteral(" (€)"), ColumnType::Money);
        v.summary = SummaryKind::Sum;
        GridColumn q(QStringLiteral("Quantity_%1").arg(QLatin1String(months[i])), u8(captions[i]) + u8("Τεμ."), ColumnType::Decimal);
        q.summary = SummaryKind::Sum;
        c << v << q;
    }
    c << sum("NetValue_Year", "Έτος (€)") << sum("Quantity_Year", "Έτος.Τεμ.", ColumnType::Decimal);
    return c;
}

} // namespace

// Takes the shared database and dereferences the current session, so a session must already exist.
TReport_Storage_YearlyStatisticsFinancial_Form::TReport_Storage_YearlyStatisticsFinancial_Form(QWidget *parent)
    : TReport_Storage_YearlyStatisticsFinancial_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// This report filters by whole years instead of dates, so addPeriod() is not called and the two
// year boxes take its place.
TReport_Storage_YearlyStatisticsFinancial_Form::TReport_Storage_YearlyStatisticsFinancial_Form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_Storage_YearlyStatisticsFinancial_Form"), QStringLiteral("Report_Storage_YearlyStatisticsFinancial_Form"),
                      u8(" Ετήσιες Πωλήσεις"), u8("Στατιστικά"), u8("Στατιστικά Πωλήσεων")},
                     yearlyColumns(), parent)
{
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("cxComboBox1"));
    for (const char *l : kYearlyLayouts)
        m_layout->addItem(u8(l));
    filters()->addRow(u8("Κατάσταση :"), m_layout);
    auto *years = new QHBoxLayout;
    m_year1 = new QSpinBox(this);
    m_year1->setObjectName(QStringLiteral("Year1"));
    m_year2 = new QSpinBox(this);
    m_year2->setObjectName(QStringLiteral("Year2"));
    // Both boxes get their range and the current year before any handler is connected, so setting
    // them up triggers nothing.
    for (QSpinBox *y : {m_year1, m_year2}) {
        y->setRange(1900, 9999);
        y->setValue(QDate::currentDate().year());
    }
    years->addWidget(m_year1);
    years->addWidget(new QLabel(u8("εως"), this));
    years->addWidget(m_year2);
    years->addStretch();
    filters()->addRow(u8("Έτος :"), years);
    auto *yearLabel = new QLabel(this);
    yearLabel->setObjectName(QStringLiteral("yearlbl"));
    filters()->addRow(yearLabel);
    const auto showYears = [this, yearLabel] { yearLabel->setText(QString::number(m_year1->value()) + QStringLiteral(" - ") + QString::number(m_year2->value())); };
    // The two handlers keep the first year at or below the second by pulling the other box along.
    // From 2024 - 2024, setting the first to 2026 moves the second to 2026; its handler finds the
    // years equal and changes nothing more, so the calls end there.
    connect(m_year1, &QSpinBox::valueChanged, this, [this, showYears](int v) {
        if (v > m_year2->value())
            m_year2->setValue(v);
        showYears();
    });
    connect(m_year2, &QSpinBox::valueChanged, this, [this, showYears](int v) {
        if (v < m_year1->value())
            m_year1->setValue(v);
        showYears();
    });
    // No signal was sent for the starting values, so the label is filled once by hand.
    showYears();
    addParty();
    addProduct();
    addProductLookups();
    addJournal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"));
    addSingleStorage();
    m_chartPage = new QWidget(this);
    m_chartPage->setObjectName(QStringLiteral("chart_tab"));
    auto *cl = new QVBoxLayout(m_chartPage);
    m_chart = createChartView({}, m_chartPage);
    m_chart->setObjectName(QStringLiteral("results_Chart"));
    cl->addWidget(m_chart);
    pages()->addTab(m_chartPage, u8("Γράφημα"));
    // Connected after the combo is filled, so the entries being added do not trigger it. The call
    // at the end of the constructor applies the first layout.
    connect(m_layout, &QComboBox::currentIndexChanged, this, &TReport_Storage_YearlyStatisticsFinancial_Form::layoutChanged);
    m_print->setText(u8("Εκτυπώσεις"));
    auto *prints = new QMenu(this);
    // This local name hides the results() method for the rest of the constructor; the print
    // callback below does not need the rows directly.
    QAction *results = prints->addAction(u8("Εκτύπωση Αποτελεσμάτων"));
    results->setObjectName(QStringLiteral("PrintResults_btn"));
    m_print->setMenu(prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    printAs(results, [this] {
        report::ListPrint print;
        // File numbers start at 1, so the five layouts map to yearly_1.rtm through yearly_5.rtm
        // without gaps.
        print.layout = QStringLiteral("yearly_%1.rtm").arg(m_layout->currentIndex() + 1);
        print.title = (customerType() == 2 ? u8("Στατιστικά Αγορών - ") : u8("Στατιστικά Πωλήσεων - ")) + m_layout->currentText();
        print.documentName = print.title;
        // The storage leads the line here. With storage Α and no other filter for 2023 to 2024,
        // five parts each followed by "/" give "Α/////2023-2024".
        const QString line = filterLine(this, m_db, true) + QString::number(m_year1->value()) + u'-' + QString::number(m_year2->value());
        print.labels = {{QStringLiteral("FilterLine"), line}, {QStringLiteral("StorageTitle"), comboText(this, "storage")}};
        return print;
    });
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    layoutChanged();
}

// Shows the descriptive columns that fit the layout and hides the chart where it makes no sense.
// The month and year amounts are not touched, as every layout shows them.
void TReport_Storage_YearlyStatisticsFinancial_Form::layoutChanged()
{
    const int layout = m_layout->currentIndex();
    // One entry per layout, in the order of kYearlyLayouts. The loop below goes through all seven
    // descriptive columns, so those of the previous layout are switched off as well.
    static const QStringList fields[] = {
        {QStringLiteral("Product_Code"), QStringLiteral("Product_Title"), QStringLiteral("Customer_LastName"), QStringLiteral("Manufacturer_Name"),
         QStringLiteral("ManufacturerType_Title")},
        {QStringLiteral("ProductCategory_Title")},
        {QStringLiteral("Supplier_LastName")},
        {QStringLiteral("Manufacturer_Name")},
        {QStringLiteral("ManufacturerType_Title"), QStringLiteral("ProductCategory_Title"), QStringLiteral("Manufacturer_Name")}};
    for (const char *f : {"Product_Code", "Product_Title", "Customer_LastName", "ProductCategory_Title", "Supplier_LastName", "Manufacturer_Name",
                          "ManufacturerType_Title"})
        grid()->setColumnVisible(QString::fromLatin1(f), fields[layout].contains(QString::fromLatin1(f)));
    // Layout 0 has the grid only.
    pages()->setTabVisible(pages()->indexOf(m_chartPage), layout > 0);
}

Params TReport_Storage_YearlyStatisticsFinancial_Form::parameters() const
{
    const QVariant storage = storageId();
    // The years go out as plain numbers, both ends included as entered; the handlers on the boxes
    // keep them in order. Blank lookups are null, and a missing storage is an empty string.
    return {{QStringLiteral("@CalendarStorage_id"), key(journalId())},
            {QStringLiteral("@Product_ID"), productId() > 0 ? QVariant(productId()) : QVariant()},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@Supplier_ID"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@Year1"), m_year1->value()},
            {QStringLiteral("@Year2"), m_year2->value()},
            {QStringLiteral("@CustomerType"), customerType()},
            {QStringLiteral("@Customer_Code"), partyCode()},
            {QStringLiteral("@ShopStorage_ID"), storage.isNull() ? QString() : storage.toString()},
            {QStringLiteral("@Type"), m_layout->currentIndex()}};
}

// Refreshes the columns and draws the chart from the new rows. The chart is filled for layout 0
// too, although its tab is hidden there.
void TReport_Storage_YearlyStatisticsFinancial_Form::afterRows()
{
    layoutChanged();
    const int layout = m_layout->currentIndex();
    // The column that names each chart entry, one per layout: index 2 labels the entries by
    // supplier, for example. Their values come from the year's net total.
    static const char *const first[] = {"Product_Code", "ProductCategory_Title", "Supplier_LastName", "Manufacturer_Name", "ManufacturerType_Title"};
    ChartData d = chartFromColumn(results(), QString::fromLatin1(first[layout]), QStringLiteral("NetValue_Year"), QStringLiteral("NetValue_Year"));
    d.title = m_layout->currentText();
    setChartData(m_chart, d);
}

void TReport_Storage_YearlyStatisticsFinancial_Form::resetOwn()
{
    // Setting the first year may already move the second one through its handler. Both still end
    // at the current year, whatever the earlier range was.
    m_year1->setValue(QDate::currentDate().year());
    m_year2->setValue(QDate::currentDate().year());
}

void TReport_Storage_YearlyStatisticsFinancial_Form::rowActivated(int row)
{
    // Only the rows of layout 0 stand for a single product. The others are totals per category,
    // supplier or manufacturer, so there is no card to open.
    if (m_layout->currentIndex() == 0)
        openProductCard(rowValue(row, QStringLiteral("Product_id")).toLongLong());
}

// ---- salesmen --------------------------------------------------------------------------

namespace {

// One column list for both salesmen reports. The turnover report shows the phone numbers and hides
// the commission columns, the commission report the reverse, while the total turnover shows in
// both.
QList<GridColumn> salesmanColumns(bool commissions)
{
    return {hidden("SalesMan_ID", "", ColumnType::Integer),
            col("Shop_Name", "Κατάστημα"),
            col("Salesman_Code", "Κωδικός"),
            col("SalesMan_Name", "Όνομα"),
            col("SalesMan_phone1", "Τηλ 1", ColumnType::Text, !commissions),
            col("SalesMan_CellPhone", "Κινητό", ColumnType::Text, !commissions),
            sum("SUM_Tziros_SalesMan", "Συνολικός Τζίρος"),
            col("SalesMan_Commission", "Προμήθεια", ColumnType::Decimal, commissions),
            sum("SUM_SalesManCommision", "Συνολική Προμήθεια", ColumnType::Money, commissions)};
}

} // namespace

// One class serves both reports, and the flag decides names, columns, filters and prints. The
// commission report gets no salesman or category combo, which is why other methods test those
// pointers before use.
SalesmenReportForm::SalesmenReportForm(Database &db, Session &session, bool commissions, QWidget *parent)
    : ListReportForm(db, session,
                     {commissions ? QStringLiteral("TReport_Salesmen_Commission_form") : QStringLiteral("TReport_Salesmen_Tziros_form"),
                      commissions ? QStringLiteral("Report_Salesmen_Commission_form") : QStringLiteral("Report_Salesmen_Tziros_form"),
                      commissions ? u8("Προμήθειες Πωλητών") : u8("Τζίροι Πωλητών"), u8("Πωλητές"),
                      commissions ? u8("Προμήθειες Πωλητών") : u8("Τζίροι Πωλητών")},
                     salesmanColumns(commissions), parent),
      m_commissions(commissions)
{
    addPeriod();
    if (!commissions) {
        m_salesman = listCombo(this, "Salesman_edit", lists::salesmen(db, session.Company_ID));
        filters()->addRow(u8("Πωλητής :"), m_salesman);
        m_category = new QComboBox(this);
        m_category->setObjectName(QStringLiteral("ProductCategories_lkp"));
        m_category->addItem(QString(), QVariant());
        filters()->addRow(u8("Κατηγορία Είδους :"), m_category);
        // The company's categories, through the frame's category lookup list.
        addProductLookups();
        // Copies the entries of the frame's category combo into this window's own one, then hides
        // the frame's lookups. They are created just to supply the list.
        if (auto *frameCategories = findChild<QComboBox *>(QStringLiteral("productCategory"))) {
            // Starts at 1 because entry 0 is the blank one, and a blank entry has already been
            // added above.
            for (int i = 1; i < frameCategories->count(); ++i)
                m_category->addItem(frameCategories->itemText(i), frameCategories->itemData(i));
            for (const char *n : {"productCategory", "manufacturer", "manufacturerType", "supplier"})
                hideRow(filters(), findChild<QComboBox *>(QString::fromLatin1(n)));
        }
        filters()->addRow(new QLabel(u8("Ο συνολικός τζίρος δεν επηρεάζεται από την επιλογή φίλτρου \"Κατηγορία Είδους\""), this));
    } else {
        filters()->addRow(new QLabel(u8("Η Συνολική προμήθεια χρησιμοποιεί το ποσοστό προμήθειας στην καρτέλα του πωλητή\n"
                                        "Η Προμήθεια κατηγορίας χρησιμοποιεί το ποσοστό προμήθειας της καρτέλας Κατηγορίες Προϊόντων και την καρτέλα του πωλητή\n"
                                        "Η Προμήθεια Τύπου Κατασκ. χρησιμοποιεί το ποσοστό προμήθειας από την καρτέλα του πωλητή"),
                                     this));
    }
    // The lower levels, each on a tab of its own.
    const auto levelTab = [this](const char *name, const char *title, QList<GridColumn> columns, GridTableModel *&model) {
        // Builds a tab with a grid and its own model. The model pointer is passed by reference, so
        // the call itself sets m_categories or m_types, which afterRows() then fills.
        auto *page = new QWidget(this);
        page->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(page);
        model = new GridTableModel(std::move(columns), this);
        auto *g = new DataGrid(page);
        g->setObjectName(QString::fromLatin1(name) + QStringLiteral("_grid"));
        g->setModel(model);
        l->addWidget(g);
        pages()->addTab(page, u8(title));
    };
    // afterRows() fills these models by the field names of their columns, so a column added here
    // needs no further code if the result has that field. The hidden SalesMan_ID is needed by the
    // grouped prints.
    if (!commissions) {
        levelTab("SalesMenTziros_gridDBTableView2", "Ανά Κατηγορία",
                 {hidden("SalesMan_ID", "", ColumnType::Integer), col("SalesMan_Name", "Πωλητής"), col("ProductCategory_Title", "Κατηγορία"),
                  sum("SUM_Tziros_SalesMan_PerCategory", "Τζίρος Κατηγορίας"), sum("SoldQuantity", "Ποσότητα", ColumnType::Decimal),
                  hidden("Salesman_Code", "Κωδικός"), hidden("Shop_Name", "Κατάστημα")},
                 m_categories);
        levelTab("SalesMenTziros_gridDBTableView3", "Ανά Τύπο Κατασκευαστή",
                 {col("SalesMan_Name", "Πωλητής"), col("ProductCategory_Title", "Κατηγορία"), col("Manufacturer_Name", "Κατασκευαστής"),
                  col("ManufacturerType_Title", "Τύπος Κατασκευαστή"), sum("SUM_Tziros_SalesMan_PerType", "Τζίρος Τύπου"),
                  sum("SoldQuantity", "Ποσότητα", ColumnType::Decimal), hidden("SalesMan_ID", "", ColumnType::Integer),
                  hidden("Salesman_Code", "Κωδικός"), hidden("Shop_Name", "Κατάστημα")},
                 m_types);
    } else {
        // The commission report's levels set percentages beside the amounts. Only amounts and
        // quantities are summed, since a total of percentages would mean nothing.
        levelTab("SalesMenTziros_gridDBTableView2", "Ανά Κατηγορία",
                 {col("SalesMan_Name", "Πωλητής"), col("ProductCategory_Title", "Κατηγορία"), sum("SUM_Tziros_SalesMan_PerCategory", "Τζίρος"),
                  col("ProductCategory_Commission", "Προμήθεια %", ColumnType::Decimal), sum("SUM_SalesManCommision", "Προμήθεια"),
                  col("SalesmanCategoryCommision_id_CommissionPercent", "Προμήθειας 2 %", ColumnType::Decimal),
                  sum("SUM_SalesManCategoryCommision", "Προμήθεια 2")},
                 m_categories);
        levelTab("SalesMenTziros_gridDBTableView3", "Ανά Τύπο Κατασκευαστή",
                 {col("SalesMan_Name", "Πωλητής"), col("Manufacturer_Name", "Κατασκευαστής"), col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
                  col("SUM_Tziros_SalesMan_PerType", "Τζίρος", ColumnType::Money), sum("SoldQuantity", "Ποσότητα", ColumnType::Decimal),
                  col("SalesmanManufTypesCommission_id_CommissionPercent1", "Προμήθεια %", ColumnType::Decimal),
                  sum("SUM_SalesManManufTypesCommision", "Προμήθεια")},
                 m_types);
    }
    auto *chartPage = new QWidget(this);
    chartPage->setObjectName(QStringLiteral("chart_tab"));
    auto *cl = new QVBoxLayout(chartPage);
    m_chart = createChartView({}, chartPage);
    m_chart->setObjectName(QStringLiteral("SalesMenTziros_Chart"));
    cl->addWidget(m_chart);
    pages()->addTab(chartPage, u8("Γράφημα"));
    // Common part of the salesmen prints. A null rows pointer leaves the print without a row
    // source of its own and without grouping; the lower levels pass their model and are grouped
    // per salesman.
    const auto salesmenPrint = [this](const char *layout, const QString &title, const GridDataModel *rows) {
        report::ListPrint print;
        print.layout = QString::fromLatin1(layout);
        const auto text = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        print.labels = {{QStringLiteral("PeriodTitle"), u8("Από: ") + text(startDate()) + u8(" Μέχρι: ") + text(endDate())}};
        print.title = title;
        print.documentName = title;
        print.rows = rows;
        if (rows)
            print.groupField = QStringLiteral("SalesMan_ID");
        return print;
    };
    // The commission report has a single print, so the button itself runs it. The turnover report
    // turns the same button into a menu of three.
    if (commissions) {
        printAs(m_print, [salesmenPrint] { return salesmenPrint("salesmen_results.rtm", u8("Συνολικές Προμήθειες Πωλητών"), nullptr); });
    } else {
        // The turnover's three prints: the salesmen, and the two lower levels grouped per salesman.
        m_print->setText(u8("Εκτυπώσεις"));
        auto *prints = new QMenu(this);
        QAction *perSalesman = prints->addAction(u8("Εκτύπωση"));
        perSalesman->setObjectName(QStringLiteral("Print_btn"));
        QAction *perCategory = prints->addAction(u8("Εκτύπωση ανά κατηγορία"));
        perCategory->setObjectName(QStringLiteral("PrintPerCategory_btn"));
        QAction *perType = prints->addAction(u8("Εκτύπωση ανά τύπο κατασκευαστή"));
        perType->setObjectName(QStringLiteral("PrintPerType_btn"));
        m_print->setMenu(prints);
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
            button->setPopupMode(QToolButton::InstantPopup);
        printAs(perSalesman, [salesmenPrint] { return salesmenPrint("salesmen_results.rtm", u8("Συνολικές Κινήσεις Πωλητών - Τζίροι"), nullptr); });
        // The model pointer is read when the print is made, so the callback sees the rows of the
        // latest run.
        printAs(perCategory, [this, salesmenPrint] {
            return salesmenPrint("salesmen_per_category.rtm", u8("Συνολικές Κινήσεις Πωλητών - Τζίροι  [ανά κατηγορία]"), m_categories);
        });
        printAs(perType, [this, salesmenPrint] {
            return salesmenPrint("salesmen_per_type.rtm", u8("Συνολικές Κινήσεις Πωλητών - Τζίροι  [ανά τύπο κατασκευαστή]"), m_types);
        });
    }
    // The customise action is not offered in these reports, so it is also left out of the result
    // actions below.
    m_customise->setVisible(false);
    m_resultActions = {m_excel, m_print, m_printGrid};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// Shared by the main run and the two lower levels, which differ only in type: 0 for salesmen, 1
// per category, 2 per manufacturer type. The commission report has no combos, so salesman and
// category go out as null.
Params SalesmenReportForm::levelParameters(int type) const
{
    return {{QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Type"), type},
            {QStringLiteral("@Salesman_id"), m_salesman ? key(m_salesman) : QVariant()},
            {QStringLiteral("@ProductCategory_id"), m_category ? key(m_category) : QVariant()}};
}

Params SalesmenReportForm::parameters() const { return levelParameters(0); }

void SalesmenReportForm::afterRows()
{
    // The two lower levels with the same values, read once per run.
    for (int type : {1, 2}) {
        Params p = levelParameters(type);
        // These calls go directly to the database instead of through the frame's run, and
        // levelParameters() does not contain the user id, so it is added here.
        p.insert(QStringLiteral("@User_id"), m_session.User_ID);
        GridTableModel *model = type == 1 ? m_categories : m_types;
        try {
            const ResultSet rs = m_db.call(QStringLiteral("Report_SalesmenTzirosCommisions"), p).resultSet(0);
            QList<QVariantList> rows;
            for (int r = 0; r < rs.rowCount(); ++r) {
                QVariantList row;
                // Each row is built in the model's column order by looking up the field name, so
                // the order of the procedure's columns does not matter.
                for (const GridColumn &c : model->columns())
                    row << rs.value(r, c.field);
                rows << row;
            }
            model->setRows(rows);
        } catch (const DbError &e) {
            // The error is caught inside the loop: the user is told, and the remaining level and
            // the chart are still handled.
            tell(e.message());
        }
    }
    // Draws one entry per salesman from the main rows, using the commission total in one report
    // and the turnover total in the other.
    ChartData d = chartFromColumn(results(), QStringLiteral("SalesMan_Name"),
                                  m_commissions ? QStringLiteral("SUM_SalesManCommision") : QStringLiteral("SUM_Tziros_SalesMan"),
                                  m_commissions ? u8("Προμήθεια") : u8("Τζίρος"));
    setChartData(m_chart, d);
}

// The pointers are null in the commission report, which has neither combo, so each is tested.
// Index 0 is the blank entry.
void SalesmenReportForm::resetOwn()
{
    if (m_salesman)
        m_salesman->setCurrentIndex(0);
    if (m_category)
        m_category->setCurrentIndex(0);
}

void SalesmenReportForm::rowActivated(int row)
{
    const qint64 id = rowValue(row, QStringLiteral("SalesMan_ID")).toLongLong();
    if (QWidget *w = FormRegistry::global().create(QStringLiteral("Tsalesmen_edit_form"))) {
        // If the card cannot load the salesman, the new window is discarded before it is ever
        // shown. A null result from the registry simply opens nothing.
        if (auto *card = qobject_cast<Tsalesmen_edit_form *>(w); card && !card->openSalesman(id)) {
            w->deleteLater();
            return;
        }
        FormWindows::showInArea(w, this);
    }
}

// Takes the shared database and the current session, which must exist, and passes them to the
// constructor below.
TReport_Salesmen_Tziros_form::TReport_Salesmen_Tziros_form(QWidget *parent)
    : TReport_Salesmen_Tziros_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
// The false flag selects the turnover variant: filters for salesman and category, and three
// prints.
TReport_Salesmen_Tziros_form::TReport_Salesmen_Tziros_form(Database &db, Session &session, QWidget *parent)
    : SalesmenReportForm(db, session, false, parent)
{
}
TReport_Salesmen_Commission_form::TReport_Salesmen_Commission_form(QWidget *parent)
    : TReport_Salesmen_Commission_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}
// The true flag selects the commission variant: no salesman or category filter, and a single
// print.
TReport_Salesmen_Commission_form::TReport_Salesmen_Commission_form(Database &db, Session &session, QWidget *parent)
    : SalesmenReportForm(db, session, true, parent)
{
}

// Registers the concrete windows so they can be created by class name through FormRegistry, as
// this code does for the salesman card. SalesmenReportForm is only their shared base and is not
// registered.
KOVIRA_REGISTER_FORM(TReport_Storage_statistika_form);
KOVIRA_REGISTER_FORM(TReport_Storage_StatisticsFinancial_Form);
KOVIRA_REGISTER_FORM(TReport_Storage_YearlyStatisticsFinancial_Form);
KOVIRA_REGISTER_FORM(TReport_Salesmen_Tziros_form);
KOVIRA_REGISTER_FORM(TReport_Salesmen_Commission_form);

} // namespace kovira
