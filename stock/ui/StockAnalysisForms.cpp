/*
 * Builds five stock report windows on a shared report frame. Each constructor hands the frame its
 * names, titles and column list, then adds filter rows and sets up the toolbar; parameters() later
 * reads those same filters into the named values of the window's procedure. Many widgets are
 * reached by object name rather than by pointer, so a name used in findChild() or lookupValue()
 * has to match the one the widget was given. A constructor that takes only a parent fetches the
 * connection and session from the program's globals and delegates to the one that takes them as
 * arguments. Where rowActivated() is overridden, it opens the product card from the row's product
 * id column, which is why hidden id columns stay in the lists.
 */
#include "stock/ui/StockAnalysisForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "products/ui/ProductCardServices.h"
#include "stock/model/Shortages.h"
#include "stock/ui/ReportColumns.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace kovira {

namespace {

// The Greek captions are UTF-8 bytes in the source, so they are decoded as such. QLatin1String
// would turn a Greek letter, two bytes in UTF-8, into two wrong characters; it serves for the
// plain ASCII object names only.
QString u8(const char *t) { return QString::fromUtf8(t); }

using stockui::col;
using stockui::day;
using stockui::hideRow;
using stockui::key;
using stockui::typedCode;

// A decimal column with a sum as its summary. With visible set to false the sum is still defined,
// so it is there as soon as the column is shown.
GridColumn qty(const char *field, const char *caption, bool visible = true)
{
    return col(field, caption, ColumnType::Decimal, visible, SummaryKind::Sum);
}
// A column that starts out of sight but still belongs to the grid, so rowValue() can read it by
// field name. The product ids use this with no caption; columns a user may want to show carry one.
GridColumn hidden(const char *field, const char *caption = "", ColumnType type = ColumnType::Text)
{
    return col(field, caption, type, false);
}



// Product_id comes first and stays hidden: rowActivated() reads it to open the card, and the
// hand-over to documents names it as the key column. Removing it would break both without a
// compile error, as the field is known by its text alone.
QList<GridColumn> lackColumns()
{
    return {hidden("Product_id"),
            col("product_code", "Κωδικός"),
            col("Product_title", "Περιγραφή"),
            col("Product_SupplierBarcode", "Barcode Προμηθευτή"),
            col("customer_lastName", "Προμηθευτής"),
            col("ProductCategory_Title", "Κατηγορία"),
            qty("product_Waiting", "Αναμενόμενα"),
            qty("product_TotalQuantity", "Σύνολο"),
            qty("product_blockedquantity", "Δεσμευμένα"),
            qty("product_freeQuantity", "Διαθέσιμα"),
            qty("Product_OrderLimit", "Όριο Αναπαραγγελίας"),
            qty("LackToOrder", "Έλλειψη προς Παραγγελία"),
            qty("Product_SecurityLimit", "Όριο Ασφαλείας"),
            qty("Lack", "Έλλειψη"),
            hidden("manufacturer_name", "Κατασκευαστής"),
            hidden("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
            hidden("Measure_title", "Μον.Μέτρησης"),
            hidden("Product_priceLianikhs", "Τιμή Λιανικής", ColumnType::Money),
            hidden("Product_PriceXodrikhs", "Τιμή Χονδρικής", ColumnType::Money),
            hidden("Product_ProodeftikhImport", "Μέση Τιμή Εισ.", ColumnType::Money),
            hidden("Product_PriceLastBuy", "Τελ. Τιμή Εισ.", ColumnType::Money),
            hidden("Product_Barcode", "Barcode")};
}

// The captions separate two pairs of figures: ImportQ and ExportQ are those of the chosen range,
// the Proodeftika_ pair the running ones. The key column has another name here than in the
// shortages, StorageTransaction_Product_ID, and rowActivated() has to ask for that one.
QList<GridColumn> isozygioColumns()
{
    return {hidden("StorageTransaction_Product_ID"),
            col("product_code", "Κωδικός"),
            col("productcategory_title", "Κατηγορία"),
            col("product_title", "Περιγραφή Προϊόντος"),
            col("customer_lastname", "Προμηθευτής"),
            col("manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_title", "Τύπος Κατασκευαστή"),
            qty("ImportQ", "Εισ. Εύρους"),
            qty("ExportQ", "Εξαγ. Εύρους"),
            qty("Proodeftika_ImportQ", "Προοδ. Εισαγωγές"),
            qty("Proodeftika_ExportQ", "Προοδ. Εξαγωγές"),
            qty("RemaingGrouped", "Υπόλοιπο"),
            hidden("product_priceLianikhs", "Τιμή Λιανικής", ColumnType::Money),
            hidden("product_priceXodrikhs", "Τιμή Χονδρικής", ColumnType::Money)};
}

// Profit per piece and profit percentage are averaged in the summary, since adding them up over
// products gives no usable figure; Kerdos is an amount and is summed. Two products with 10 % and
// 30 % thus show 20 %, not 40 %.
QList<GridColumn> profitColumns()
{
    GridColumn perUnit = col("product_MiktoKerdos", "Κέρδος/τεμάχιο", ColumnType::Money, true, SummaryKind::Average);
    GridColumn percent = col("product_MiktoKerdosPercent", "Ποσοστό Κέρδους", ColumnType::Decimal, true, SummaryKind::Average);
    return {hidden("StorageTransaction_Product_ID"),
            col("productcategory_title", "Κατηγορία"),
            col("manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_title", "Τύπος κατασκευαστή"),
            col("product_title", "Περιγραφή"),
            qty("Proodeftika_ImportQ", "Συνολικές Αγορές"),
            qty("Proodeftika_ExportQ", "Συνολικές Πωλήσεις"),
            qty("ExportQ", "Πωλήσεις Εύρους"),
            perUnit,
            col("Kerdos", "Κέρδος", ColumnType::Money, true, SummaryKind::Sum),
            percent,
            col("product_Markup", "Τελικό Markup", ColumnType::Decimal),
            col("product_ProodeftikhImport", "Μέση τιμή αγορών", ColumnType::Money),
            col("product_ProodeftikhExport", "Μέση τιμή πωλήσεων", ColumnType::Money),
            col("product_dateLastExport", "Ημ.Τελ.πώλησης", ColumnType::Date),
            col("product_dateLastImport", "Ημ.Τελ.αγοράς", ColumnType::Date),
            qty("RemaingGrouped", "Υπόλοιπο"),
            hidden("product_code", "Κωδικός"),
            col("ImportQ", "Αγορές Εύρους", ColumnType::Decimal, false, SummaryKind::Sum)};
}

// Total and free quantity are built with col() instead of qty(), so no sum is asked for in their
// summary, unlike the quantities of the other lists.
QList<GridColumn> notMovedColumns()
{
    return {hidden("Product_ID"),
            col("product_code", "Κωδικός"),
            col("product_title", "Περιγραφή Είδους"),
            col("productcategory_title", "Κατηγορία"),
            col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
            col("product_priceLianikhs", "Τιμή Λιανικής", ColumnType::Money),
            col("product_priceXodrikhs", "Τιμή Χονδρικής", ColumnType::Money),
            col("product_dateLastImport", "Τελ.Εισαγωγή", ColumnType::Date),
            col("product_dateLastExport", "Τελ.Εξαγωγή", ColumnType::Date),
            col("product_TotalQuantity", "Σύνολο", ColumnType::Decimal),
            col("product_freeQuantity", "Ελεύθερα", ColumnType::Decimal),
            hidden("manufacturer_name", "Κατασκευαστής"),
            hidden("Product_BarCode", "Barcode")};
}

// The procedure delivers one column for a month, named by its English short form. The two arrays
// are paired by position: index 4 joins the field May to the caption Μαϊος. They must keep the
// same order and twelve entries, the bound of the loop.
QList<GridColumn> monthlyColumns()
{
    QList<GridColumn> c{hidden("Product_id"), col("Product_Code", "Κωδικός"), col("Product_Title", "Τίτλος Προϊόντος")};
    static const char *const fields[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const captions[] = {"Ιαν.", "Φεβ.", "Μάρ.", "Απρ.", "Μαϊος", "Ιούν.", "Ιούλ.", "Αύγ.", "Σεπτ.", "Οκτ.", "Νοέμβ.", "Δεκ."};
    for (int i = 0; i < 12; ++i)
        c << qty(fields[i], captions[i]);
    return c;
}

} // namespace

// ---- shortages ----

TReport_ProductsLack_form::TReport_ProductsLack_form(QWidget *parent)
    : TReport_ProductsLack_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The filter rows are created first and then adjusted through findChild(), which returns null for
// a widget that does not exist yet. The lookups are guarded, so a wrong order or a changed object
// name would not crash but silently skip the adjustment.
TReport_ProductsLack_form::TReport_ProductsLack_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                 {QStringLiteral("TReport_ProductsLack_form"), QStringLiteral("Report_ProductsLack_form"), u8(" Κατάσταση Ελλείψεων / Αναγκών"),
                  u8("Κατάσταση Ελλείψεων/Αναγκών"), u8("Προϊόντων"), QStringLiteral("Report_ProductsLack")},
                 lackColumns(), parent)
{
    // Has to run before the title is looked up below; otherwise the lookup finds nothing, the
    // title stays read-only and can't be typed as a filter of its own.
    addProduct();
    // The title is a filter of its own as well as the picker's answer.
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->setReadOnly(false);
    addProductLookups();
    // Creates the storage box that is fetched by name next. With LockStoragesForReport at 1 the
    // index becomes -1, no entry selected; with any other value it becomes 0, the first entry.
    addSingleStorage();
    // Company-wide figures until a storage is chosen.
    if (auto *storage = findChild<QComboBox *>(QStringLiteral("storage")))
        storage->setCurrentIndex(m_session.LockStoragesForReport == 1 ? -1 : 0);
    // Display text only. The two limits it describes are not among the values parameters() sends,
    // so changing the wording here does not change which products come back.
    auto *note = new QLabel(u8("Εμφανίζονται τα προϊόντα τα οποία\nα) πληρούν τα παραπάνω κριτήρια\n"
                               "β) Ελεύθερη Ποσότητα < Όριο Ασφαλείας\nγ) Ελεύθερη Ποσότητα < Όριο Αναπαραγγελίας"),
                            this);
    note->setObjectName(QStringLiteral("Note_lbl"));
    filters()->addRow(note);
    m_print->setText(u8("Εκτυπωσεις"));
    // The print button becomes a menu, and the printing is bound to the entry in it, not to
    // m_print. InstantPopup makes a click open the menu at once and keeps the button's own action
    // from firing; the cast gives null, and the mode stays as it was, if the action has no tool
    // button in the toolbar.
    auto *prints = new QMenu(this);
    QAction *detailed = prints->addAction(u8("Αναλυτική Κατάσταση"));
    detailed->setObjectName(QStringLiteral("PrintDetailed_btn"));
    m_print->setMenu(prints);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The storage box is looked up inside the lambda, so the label names the storage selected when
    // the lambda is called, not the one selected while the window was built.
    printAs(detailed, [this] {
        report::ListPrint print;
        print.layout = QStringLiteral("products_lack.rtm");
        print.documentName = u8("Κατάσταση Ελλείψεων / Αναγκών");
        const auto *storage = findChild<QComboBox *>(QStringLiteral("storage"));
        print.labels = {{QStringLiteral("PeriodTitle"), u8("Αποθ. Χώρος : ") + (storage ? storage->currentText() : QString())}};
        return print;
    });
    // Actions that need rows are gathered in one list and start disabled, as there is no result
    // yet. std::as_const keeps the range loop from detaching the Qt list, which would copy it.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
    // Several rows can be marked at once, so one hand-over can take a group of products.
    grid()->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rowMenu = new QMenu(this);
    QAction *handOver = m_rowMenu->addAction(u8("Εισαγωγή σε παραστατικά"));
    handOver->setObjectName(QStringLiteral("ImportToVoucher_btn"));
    // The staging list comes with the document area; without it the item stays disabled.
    const auto &stage = ProductCardServices::global().importSelectedToVoucher;
    handOver->setEnabled(bool(stage));
    if (!stage)
        handOver->setToolTip(u8("Η μεταφορά σε παραστατικά θα είναι διαθέσιμη με τη λίστα εισαγωγής ειδών."));
    // The handler asks for the service again on every click instead of keeping the reference from
    // above; it captures nothing but the window. The enabled state, by contrast, is decided once,
    // while the window is built.
    connect(handOver, &QAction::triggered, this, [this] {
        // Grid fields that go along with the choices of stock::handOverChoices(). The first entry
        // is an empty name and so points to no column. The list is static because it is the same
        // for every window of this type.
        static const QStringList columns{QString(),
                                         QStringLiteral("product_Waiting"),
                                         QStringLiteral("product_blockedquantity"),
                                         QStringLiteral("product_TotalQuantity"),
                                         QStringLiteral("product_freeQuantity"),
                                         QStringLiteral("LackToOrder"),
                                         QStringLiteral("Lack")};
        if (const auto &stage = ProductCardServices::global().importSelectedToVoucher)
            stage(grid(), QStringLiteral("Product_id"), stock::handOverChoices(), columns);
    });
    // With this policy the view emits customContextMenuRequested instead of handling the right
    // click itself. The grid's own connection to that signal is then removed, since two receivers
    // would open two menus for one click.
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window's own row menu in place of the grid's.
    disconnect(grid()->view(), &QWidget::customContextMenuRequested, grid(), nullptr);
    // The point arrives in the coordinates of the view's viewport, as is the rule for Qt's scroll
    // areas, so it is the viewport that maps it to the screen. Mapping through the view would
    // shift the menu by the height of the header.
    connect(grid()->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_rowMenu->popup(grid()->view()->viewport()->mapToGlobal(at)); });
}

// The names must match the procedure's own, and they differ between the windows: the category is
// @Category_ID here and @ProductCategory_id in the trial balance. The sort is a fixed column name,
// not a choice of the user. The title is trimmed, and a missing title box gives an empty text.
Params TReport_ProductsLack_form::parameters() const
{
    const auto *title = findChild<QLineEdit *>(QStringLiteral("product_title"));
    return {{QStringLiteral("@Start_Product_Code"), typedCode(this)},
            {QStringLiteral("@Start_Product_description"), title ? title->text().trimmed() : QString()},
            {QStringLiteral("@Category_ID"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Supplier_id"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@ShopStorage_id"), key(storageId())},
            {QStringLiteral("@SortString"), QStringLiteral("Product_ProductCategory_id")}};
}

// Clears what this window treats differently from the shared filters: the title, which can be
// typed here, and the storage. A session with LockStoragesForReport at 1 keeps its storage, so a
// reset is no way around the lock. The window then returns to its first page.
void TReport_ProductsLack_form::resetOwn()
{
    if (auto *title = findChild<QLineEdit *>(QStringLiteral("product_title")))
        title->clear();
    if (m_session.LockStoragesForReport != 1)
        setStorageId(QVariant());
    pages()->setCurrentIndex(0);
}

// Reads the id from the hidden key column. A null or unreadable value becomes 0 through
// toLongLong().
void TReport_ProductsLack_form::rowActivated(int row) { openProductCard(rowValue(row, QStringLiteral("Product_id")).toLongLong()); }

// ---- stock trial balance ----

TReport_Storage_Isozygio_form::TReport_Storage_Isozygio_form(QWidget *parent)
    : TReport_Storage_Isozygio_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The title box is left as it is, since parameters() sends the product code but no description.
// Printing is bound to m_print directly; with a single print there is no need for the menu the
// shortages use.
TReport_Storage_Isozygio_form::TReport_Storage_Isozygio_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                 {QStringLiteral("TReport_Storage_Isozygio_form"), QStringLiteral("Report_Storage_Isozygio_form"), u8(" Ισοζύγιο Αποθήκης"),
                  u8("Εκτυπώσεις Αποθήκης"), u8("Ισοζύγιο Αποθήκης (Ποσότητες)"), QStringLiteral("Isozygio_grid")},
                 isozygioColumns(), parent)
{
    addProduct();
    addProductLookups();
    addSingleStorage();
    addPeriod();
    printAs(m_print, [] {
        report::ListPrint print;
        print.layout = QStringLiteral("storage_isozygio.rtm");
        print.documentName = u8("Εκτύπωση Ισοζυγίου Αποθήκης με Ποσότητες");
        return print;
    });
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
}

// Both ends of the period go through day(), and the reference filters through key(), so an empty
// filter is turned into a parameter value in one place for all these windows.
Params TReport_Storage_Isozygio_form::parameters() const
{
    return {{QStringLiteral("@Start_Product_Code"), typedCode(this)},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Supplier_id"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@ShopStorage_id"), key(storageId())}};
}

// The id sits under the name given by the movement table, not under Product_id as in the
// shortages.
void TReport_Storage_Isozygio_form::rowActivated(int row)
{
    openProductCard(rowValue(row, QStringLiteral("StorageTransaction_Product_ID")).toLongLong());
}

// ---- profit margin ----

TReport_Storage_IsozygioProfit_form::TReport_Storage_IsozygioProfit_form(QWidget *parent)
    : TReport_Storage_IsozygioProfit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Built on ReportForm, while the other windows here use ListReportForm. It registers no list
// print, and both print actions are hidden further down to match.
TReport_Storage_IsozygioProfit_form::TReport_Storage_IsozygioProfit_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_Storage_IsozygioProfit_form"), QStringLiteral("Report_Storage_IsozygioProfit_form"),
                  u8(" Περιθώριο Κέρδους"), u8("Εκτυπώσεις Αποθήκης"), u8("Περιθώριο Κέρδους"), QStringLiteral("Isozygio_grid")},
                 profitColumns(), parent)
{
    addProduct();
    addProductLookups();
    addSingleStorage();
    // Adds a journal box with an empty entry in front, whose data is null, followed by the
    // company's storage journals with their ids as data. The preset is searched by id: if the
    // company has no journal 12, findData() gives -1 and the box falls back to index 0, the empty
    // entry, instead of showing nothing selected.
    auto journal = [this](const char *name, const char *caption, qint64 preset) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::journals(m_db, m_session.Company_ID, QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage")))
            c->addItem(title, id);
        const int i = c->findData(preset);
        c->setCurrentIndex(i < 0 ? 0 : i);
        filters()->addRow(u8(caption), c);
        return c;
    };
    m_sales = journal("SalesCalendar", "Ημερολόγιο Πωλήσεων :", 12);
    m_buys = journal("BuysCalendar", "Ημερολόγιο Αγορών :", 13);
    // The period of the report and the cost period are two separate ranges. The shared one comes
    // from addPeriod(); the second is made by hand below and reaches the procedure under the names
    // with Import in them.
    addPeriod();
    auto *row = new QHBoxLayout;
    // A date box always holds some date, so emptyBoxDate() stands for a box left empty. Code that
    // reads these boxes has to compare with it first, as keep and parameters() do.
    m_cost1 = newDateBox(this, QStringLiteral("ImportDate1"));
    m_cost2 = newDateBox(this, QStringLiteral("ImportDate2"));
    m_calcImport = new QCheckBox(u8("Ενεργό"), this);
    m_calcImport->setObjectName(QStringLiteral("CalcImport"));
    row->addWidget(m_cost1);
    row->addWidget(new QLabel(u8("έως"), this));
    row->addWidget(m_cost2);
    row->addWidget(m_calcImport);
    row->addStretch();
    filters()->addRow(u8("Μέση τιμή κτήσης :"), row);
    // The cost period keeps its order: an end before the start becomes the start.
    auto keep = [this] {
        // Acts only when both boxes are filled. With a start of 10/05 and an end of 03/05 the end
        // becomes 10/05. Setting it emits dateChanged and runs this once more, but the dates are
        // then equal and the comparison stops the loop.
        if (m_cost1->date() != emptyBoxDate() && m_cost2->date() != emptyBoxDate() && m_cost2->date() < m_cost1->date())
            m_cost2->setDate(m_cost1->date());
    };
    // Both boxes are watched, because moving the start past the end breaks the order just as much
    // as moving the end before the start.
    connect(m_cost1, &QDateEdit::dateChanged, this, keep);
    connect(m_cost2, &QDateEdit::dateChanged, this, keep);
    // No print is set up for this window, so the two print actions are taken off the toolbar
    // rather than left without effect.
    m_print->setVisible(false);
    m_printGrid->setVisible(false);
    // Only the column chooser depends on the rows. The export is left out of the list and enabled
    // here, so it is available from the start.
    m_resultActions = {m_customise};
    m_excel->setEnabled(true);
}

// A filled date goes out as the start of its day, an empty box as null. The empty journal entry is
// sent as 0, not as null. The cost dates are sent even while the check box is off; @CalcImport
// tells the procedure which of the two cases it is.
Params TReport_Storage_IsozygioProfit_form::parameters() const
{
    auto boxDay = [](const QDateEdit *e) { return e->date() == emptyBoxDate() ? QVariant() : QVariant(e->date().startOfDay()); };
    return {{QStringLiteral("@Start_Product_Code"), typedCode(this)},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@Supplier_ID"), key(lookupValue(QStringLiteral("supplier")))},
            {QStringLiteral("@ShopStorage_ID"), key(storageId())},
            {QStringLiteral("@Import_Start_Date"), boxDay(m_cost1)},
            {QStringLiteral("@Import_End_Date"), boxDay(m_cost2)},
            {QStringLiteral("@SalesCalendarStorage_ID"), m_sales->currentData().isNull() ? QVariant(0) : m_sales->currentData()},
            {QStringLiteral("@BuysCalendarStorage_ID"), m_buys->currentData().isNull() ? QVariant(0) : m_buys->currentData()},
            {QStringLiteral("@CalcImport"), m_calcImport->isChecked()}};
}

// Clearing the start first does not disturb the end: keep does nothing while one of the boxes is
// empty. The two journal boxes are not touched and keep their selection, and the storage follows
// the same lock as in the shortages.
void TReport_Storage_IsozygioProfit_form::resetOwn()
{
    m_cost1->setDate(emptyBoxDate());
    m_cost2->setDate(emptyBoxDate());
    m_calcImport->setChecked(false);
    if (m_session.LockStoragesForReport != 1)
        setStorageId(QVariant());
}

void TReport_Storage_IsozygioProfit_form::rowActivated(int row)
{
    openProductCard(rowValue(row, QStringLiteral("StorageTransaction_Product_ID")).toLongLong());
}

// ---- products not moved ----

TReport_Storage_NotMoved_form::TReport_Storage_NotMoved_form(QWidget *parent)
    : TReport_Storage_NotMoved_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Here the storages are a set of check boxes instead of a single box, so they are read through
// storageChecks() and not through storageId().
TReport_Storage_NotMoved_form::TReport_Storage_NotMoved_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                 {QStringLiteral("TReport_Storage_NotMoved_form"), QStringLiteral("Report_Storage_NotMoved_form"), u8(" Μη κινηθέντα είδη"),
                  u8("Εκτυπώσεις Αποθήκης"), u8("Μη Κινηθέντα Είδη"), QStringLiteral("NotMovedProducts")},
                 notMovedColumns(), parent)
{
    addProduct();
    // Adds the whole group of lookups, the supplier among them. The supplier row is hidden
    // afterwards rather than left out, and parameters() sends no supplier, so nothing can filter
    // by it unseen.
    addProductLookups();
    // No supplier filter in this report.
    hideRow(filters(), findChild<QComboBox *>(QStringLiteral("supplier")));
    // The caption comes from the form row, so the box itself has no text.
    m_available = new QCheckBox(this);
    m_available->setObjectName(QStringLiteral("Availability_chk"));
    filters()->addRow(u8("Εμφάνιση Διαθέσιμων :"), m_available);
    addPeriod();
    addStorages(false);
    // The end date starts as today, except for a session that may not change dates; there the
    // value set by the frame stays.
    if (!m_session.CannotChangeDate)
        setEndDate(QDate::currentDate());
    // The heading is put together when the lambda is called, from the dates then in the window. A
    // period from 1 January 2000 reads 01/01/2000, and a date that is not set leaves its place
    // blank.
    printAs(m_print, [this] {
        report::ListPrint print;
        print.layout = QStringLiteral("storage_notmoved.rtm");
        print.documentName = u8("Μη κινηθέντα είδη");
        auto text = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        print.title = u8("Είδη που δεν κινήθηκαν από ") + text(startDate()) + u8(" έως ") + text(endDate());
        return print;
    });
    // All four actions wait for rows, so they start disabled like those of the shortages.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// Has to come before parameters(), which reads the start date back from the window. The end date
// gets no such default. After a run the printed heading therefore has a start date to show.
void TReport_Storage_NotMoved_form::prepareRun()
{
    // An empty start is the beginning of the data, and the window shows it.
    if (!startDate().isValid())
        setStartDate(QDate(2000, 1, 1));
}

// The procedure takes a range of codes and gets the same code for both ends, which narrows it to
// one. The const_cast is there because storageChecks() is not a const method. An unticked
// availability box goes out as null rather than false, so the parameter carries a value only when
// the box is ticked.
Params TReport_Storage_NotMoved_form::parameters() const
{
    const QString code = typedCode(this);
    return {{QStringLiteral("@Start_Product_Code"), code},
            {QStringLiteral("@End_Product_Code"), code},
            {QStringLiteral("@ProductCategory_id"), key(lookupValue(QStringLiteral("productCategory")))},
            {QStringLiteral("@Manufacturer_id"), key(lookupValue(QStringLiteral("manufacturer")))},
            {QStringLiteral("@ManufacturerType_id"), key(lookupValue(QStringLiteral("manufacturerType")))},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Storage_id"), const_cast<TReport_Storage_NotMoved_form *>(this)->storageChecks().storageString().trimmed()},
            {QStringLiteral("@Product_Availability"), m_available->isChecked() ? QVariant(true) : QVariant()}};
}

// Resets the one filter this window adds by itself.
void TReport_Storage_NotMoved_form::resetOwn() { m_available->setChecked(false); }

void TReport_Storage_NotMoved_form::rowActivated(int row) { openProductCard(rowValue(row, QStringLiteral("Product_ID")).toLongLong()); }

// ---- monthly movement ----

TReport_Storage_MonthlyMovement_form::TReport_Storage_MonthlyMovement_form(QWidget *parent)
    : TReport_Storage_MonthlyMovement_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Takes a year in place of a period and has no lookups, so the filters are a product and a year.
// Five names go to the frame; the sixth, which the other windows give, is left at its default.
TReport_Storage_MonthlyMovement_form::TReport_Storage_MonthlyMovement_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                 {QStringLiteral("TReport_Storage_MonthlyMovement_form"), QStringLiteral("Report_Storage_MonthlyMovement_form"),
                  u8(" Μηνιαία Κίνηση κατά Είδος"), u8("Εκτυπώσεις Αποθήκης"), u8("Στατιστικά Μηνιαίας Κίνησης κατά Είδος")},
                 monthlyColumns(), parent)
{
    addProduct();
    auto *row = new QHBoxLayout;
    m_year = new QLineEdit(this);
    m_year->setObjectName(QStringLiteral("Date1"));
    m_year->setToolTip(u8("Εισάγετε μόνο έτος. πχ. 2004"));
    m_year->setMaxLength(4);
    row->addWidget(m_year);
    row->addWidget(new QLabel(u8("έως το τέλος του έτους."), this));
    row->addStretch();
    filters()->addRow(u8("Έτος :"), row);
    // Enter moves the focus to the refresh button and does not start the report by itself.
    connect(m_year, &QLineEdit::returnPressed, this, [this] { findChild<QPushButton *>(QStringLiteral("refresh_btn"))->setFocus(); });
    // The year is read when the lambda is called, so the label follows the box even if it was
    // changed after the run.
    printAs(m_print, [this] {
        report::ListPrint print;
        print.layout = QStringLiteral("storage_monthly.rtm");
        print.documentName = u8("Εκτύπωση Μηνιαίας Κίνησης κατά είδος");
        print.labels = {{QStringLiteral("PeriodTitle"), u8("Έτος: ") + m_year->text().trimmed()}};
        return print;
    });
    // The twelve months are a fixed set, and the column chooser is hidden. With an empty
    // m_resultActions no action depends on the rows, so the other three are enabled here by hand.
    m_customise->setVisible(false);
    m_resultActions = {};
    m_excel->setEnabled(true);
    m_print->setEnabled(true);
    m_printGrid->setEnabled(true);
}

// Returns the message that refuses the run, or an empty text to let it go on. An empty box or
// letters fail in toInt(); 04 is read as 4 and falls below 1900; 2004 passes. The upper bound
// matches the four characters the box accepts.
QString TReport_Storage_MonthlyMovement_form::validate() const
{
    bool ok = false;
    const int year = m_year->text().trimmed().toInt(&ok);
    if (!ok || year < 1900 || year > 9999)
        return u8("Το έτος πρέπει να είναι αριθμός τεσσάρων ψηφίων, πχ. 2004.");
    return QString();
}

// Relies on validate() having accepted the year: toInt() without a flag would send 0 for
// unreadable text. The single code again fills both ends of the code range.
Params TReport_Storage_MonthlyMovement_form::parameters() const
{
    const QString code = typedCode(this);
    return {{QStringLiteral("@Start_Product_Code"), code},
            {QStringLiteral("@End_Product_Code"), code},
            {QStringLiteral("@Year"), m_year->text().trimmed().toInt()}};
}

// Leaves the year empty, so the next run is refused by validate() until one is typed.
void TReport_Storage_MonthlyMovement_form::resetOwn() { m_year->clear(); }

// The windows are registered under their class names, so a renamed class has to be renamed
// wherever its name is used as text.
KOVIRA_REGISTER_FORM(TReport_ProductsLack_form);
KOVIRA_REGISTER_FORM(TReport_Storage_Isozygio_form);
KOVIRA_REGISTER_FORM(TReport_Storage_IsozygioProfit_form);
KOVIRA_REGISTER_FORM(TReport_Storage_NotMoved_form);
KOVIRA_REGISTER_FORM(TReport_Storage_MonthlyMovement_form);

} // namespace kovira
