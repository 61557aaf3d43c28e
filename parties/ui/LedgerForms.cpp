/*
 * Builds two account windows for one side of the business, customers (1) or suppliers (2): a
 * browser that searches movements by filters, and a statement of a single party with optional item
 * lines. In both, the filter controls are read into a query, the ResultSet is kept in a member,
 * and fillModel copies it row for row into the grid. Menus, double clicks and reports then work
 * from that kept result, so result and grid model must change together. Opening, printing and
 * previewing go through the hooks in LedgerServices, which may be unset. setCustomerType chooses
 * the side.
 */
#include "parties/ui/LedgerForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "database/DbError.h"
#include "parties/model/DirectMovement.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "reports/model/ReportDocument.h"
#include "reports/ui/ReportPrinter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;

namespace {

// The captions are Greek literals held as UTF-8 bytes, so they must pass through here; the
// QLatin1String used for object names would turn each Greek letter into two wrong characters.
QString u8(const char *t) { return QString::fromUtf8(t); }


QDateEdit *dateEdit(QWidget *parent, const char *name) { return newDateBox(parent, QLatin1String(name)); }

// The pair rule of two date boxes, applied after either changes.
void pairDates(QObject *owner, QDateEdit *from, QDateEdit *to)
{
    // The lambda holds the two box pointers by value, so both connections below can carry their
    // own copy after this function has returned. The flag tells keepDatePair which box the user
    // just changed.
    auto apply = [from, to](bool fromChanged) {
        QDate a = boxDate(from), b = boxDate(to);
        keepDatePair(a, b, fromChanged);
        // Both boxes are silenced while the corrected pair is written back. Otherwise setBoxDate
        // would raise dateChanged and run the rule again from inside itself, with the other box
        // counted as the changed one.
        const QSignalBlocker x(from), y(to);
        setBoxDate(from, a);
        setBoxDate(to, b);
    };
    // The owner is the connection's context, so the connections end with the form.
    QObject::connect(from, &QDateEdit::dateChanged, owner, [apply] { apply(true); });
    QObject::connect(to, &QDateEdit::dateChanged, owner, [apply] { apply(false); });
}

// The object name is the button's identity for findChild, as rowMenu uses it on the main window,
// while the text is only its caption. The layout places the button but the parent owns it.
QPushButton *button(QWidget *parent, QBoxLayout *l, const char *name, const char *text)
{
    auto *b = new QPushButton(u8(text), parent);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
    return b;
}

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Describes one read-only column. The field is matched by name against a query's columns in
// fillModel, and a column made with visible false is still filled there, so it has its data when
// it is shown later.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, int width = 100)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.width = width;
    c.readOnly = true;
    return c;
}

// Only these are summed in the footers: a running balance or a bonus sum means nothing.
QList<GridColumn> summed(QList<GridColumn> columns)
{
    // Both forms share this list: the browser's debit and credit fields carry the
    // CustomerTransaction_ prefix, the statement's do not. A column such as Remaining_Grouped is
    // absent and so keeps its default summary.
    static const QStringList sums{QStringLiteral("CustomerTransaction_NetValue"), QStringLiteral("CustomerTransaction_VatValue"),
                                  QStringLiteral("CustomerTransaction_TotalValue"), QStringLiteral("CustomerTransaction_XrewshValue"),
                                  QStringLiteral("CustomerTransaction_PistwshValue"), QStringLiteral("XrewshValue"), QStringLiteral("PistwshValue")};
    for (GridColumn &c : columns)
        if (sums.contains(c.field, Qt::CaseInsensitive))
            c.summary = SummaryKind::Sum;
    return columns;
}

// The result's rows in the model's columns.
void fillModel(GridTableModel *model, const ResultSet &rows)
{
    // One index per model column, found by field name; a negative index marks a field the result
    // lacks. For model columns A, X, C over a result A, B, C the map is 0, -1, 2, and X is left
    // empty in each row instead of failing.
    QList<int> map;
    for (const GridColumn &c : model->columns())
        map << rows.column(c.field);
    // Rows keep the order of the result, because focusedRecord and focusedRow use the grid's row
    // number as an index into the stored ResultSet. An empty ResultSet passed here clears the
    // grid.
    QList<QVariantList> out;
    out.reserve(rows.rowCount());
    for (const QVariantList &r : rows.rows) {
        QVariantList v;
        for (int i : map)
            v << (i >= 0 ? r.at(i) : QVariant());
        out << v;
    }
    model->setRows(out);
}

// Gives one row as a map keyed by the column names exactly as the query spells them; QVariantMap
// lookups are case sensitive. A row out of range, such as -1 for no focus, gives an empty map,
// which callers turn into a record without ids.
QVariantMap recordOf(const ResultSet &rows, int row)
{
    QVariantMap out;
    if (row < 0 || row >= rows.rowCount())
        return out;
    for (int i = 0; i < rows.columns.size(); ++i)
        out.insert(rows.columns.at(i), rows.rows.at(row).at(i));
    return out;
}

// The first entry is blank and carries no data, so its currentData is an invalid QVariant, meaning
// no choice. Real entries therefore start at index 1, which is why callers test a found index with
// > 0. Adding to an emptied combo box also makes the blank entry the current one.
void fill(QComboBox *c, const QList<QPair<QVariant, QString>> &items)
{
    c->clear();
    c->addItem(QString());
    for (const auto &[id, title] : items)
        c->addItem(title, id);
}

// The storages of the company in the shops of a visible-shop list, by title.
QList<QPair<QVariant, QString>> storagesOf(Database &db, qint64 company, const QString &shops)
{
    // Pieces that are not whole numbers are dropped: "3, x,,7" leaves 3 and 7, joined again as
    // "3,7". The ids then travel as a bound value, and only the dialect's own source expression is
    // placed in the SQL text.
    QStringList ids;
    for (const QString &s : shops.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        s.trimmed().toLongLong(&ok);
        if (ok)
            ids << s.trimmed();
    }
    QList<QPair<QVariant, QString>> out;
    // Two conditions apply together: the shop must belong to the company and also be in the
    // visible list. Storages with equal titles are ordered by id, so the order of the list stays
    // the same between loads.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT st.storage_ID, st.storage_title FROM ShopsStorages st JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
                                          " WHERE sh.shop_company_id = :c AND st.storage_shop_id IN (SELECT id FROM %1)"
                                          " ORDER BY st.storage_title, st.storage_ID")
                               .arg(db.dialect().idListSource(QStringLiteral(":shops"))),
                           {{QStringLiteral("c"), company}, {QStringLiteral("shops"), IdList::distinct(ids.join(u','))}});
    while (q.next())
        out << qMakePair(QVariant(q.value(0).toLongLong()), q.value(1).toString());
    return out;
}

void info(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Information")); }
void error(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Error")); }

// The party's row through SelectCustomer, names in lower case; empty when not found.
QVariantMap selectParty(Database &db, const Session &session, qint64 id, int side)
{
    // Asks for one party by id, on behalf of the current company and user. The side is passed as
    // the customer type, so an id of the other side is looked up as the wrong kind of party.
    const ResultSet r = proc::SelectCustomer(db, {.Company_ID = session.Company_ID, .User_ID = session.User_ID, .Customer_ID = id,
                                                  .Customer_Type = side, .Search_Type = 0})
                            .resultSet(0);
    QVariantMap out;
    if (r.rowCount() == 0)
        return out;
    // Lower-case keys let the callers read "customer_code" or "customer_sumtziros" without regard
    // to how the procedure spells its columns. Only the first row is used.
    for (int i = 0; i < r.columns.size(); ++i)
        out.insert(r.columns.at(i).toLower(), r.rows.at(0).at(i));
    return out;
}

// Expects the lower-case keys made by selectParty. Trimming removes the joining space when one
// part is empty, so a company with only a last name gets no trailing blank.
QString fullName(const QVariantMap &p)
{
    return (p.value(QStringLiteral("customer_lastname")).toString() + u' ' + p.value(QStringLiteral("customer_firstname")).toString()).trimmed();
}

void defaultPreview(report::ReportDocument &doc, QWidget *parent) { report::showPreview(doc, parent); }

// A report over rows, from RTMs/<name>.rtm or the built-in layout; the header fields the
// caller gives are added to every row. Null (and a message) when the layout is missing.
std::unique_ptr<report::ReportDocument> makeReport(const QString &name, const ResultSet &rows, const QVariantMap &extra,
                                                   const QString &title)
{
    report::ReportTemplate tpl;
    QString why;
    if (!report::ReportTemplates::load(name + QStringLiteral(".rtm"), &tpl, &why)) {
        error(why);
        return nullptr;
    }
    // Works on copies, since the caller's rows stay in use behind the grid.
    QStringList columns = rows.columns;
    QList<QVariantList> data = rows.rows;
    // Each extra field adds one column and one value to every row within the same pass, which
    // keeps names and values aligned. With no rows there is nothing to hold the extra values, so a
    // template would find no header data.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        columns << it.key();
        for (QVariantList &r : data)
            r << it.value();
    }
    // The running row count the list prints in its first column.
    columns << QStringLiteral("RowNo");
    // Numbering starts at 1 and follows the order of the rows. The value goes last in each row, as
    // its column name was added last.
    for (int i = 0; i < data.size(); ++i)
        data[i] << i + 1;
    report::ReportData reportData;
    reportData.main = report::ReportTable(columns, data);
    report::ReportOptions options;
    options.documentName = title;
    options.author = QStringLiteral("Kovira");
    return std::make_unique<report::ReportDocument>(std::move(tpl), std::move(reportData), options);
}

// The browser's columns; the party's caption names the side.
QList<GridColumn> browserColumns(int side)
{
    // The side changes nothing but this caption; the fields are the same for customers and
    // suppliers.
    GridColumn partyColumn = col("customer_lastname", side == 2 ? "Προμηθευτής" : "Πελάτης", ColumnType::Text, true, 180);
    return summed(
        {col("CustomerTransaction_ID", "A.A", ColumnType::Integer, false, 60),
         col("CustomerTransaction_VoucherNumber", "Αρίθμηση", ColumnType::Text, false),
         col("CustomerTransaction_Date", "Ημερ/νία", ColumnType::Date, true, 80), col("Parastatiko", "Παραστατικό", ColumnType::Text, true, 110),
         col("SxetikoParastatiko", "Σχετικό Παραστατικο", ColumnType::Text, true, 110),
         partyColumn, col("transaction_description", "Κίνηση", ColumnType::Text, true, 150),
         col("CustomerTransaction_Voucher_ID", "Α.Α Παραστατικών", ColumnType::Integer, false),
         col("CustomerTransaction_sxetikoVoucher_ID", "Σχετικό Παρ.", ColumnType::Integer, false),
         col("CustomerTransaction_NetValue", "Καθαρή Αξία", ColumnType::Money), col("CustomerTransaction_VatValue", "Φ.Π.Α", ColumnType::Money),
         col("CustomerTransaction_TotalValue", "Συνολική Αξία", ColumnType::Money), col("CustomerTransaction_XrewshValue", "Χρέωση", ColumnType::Money),
         col("CustomerTransaction_PistwshValue", "Πίστωση", ColumnType::Money), col("bank_title", "Τράπεζα"),
         col("BankCreditCard_Title", "Πιστωτική Κάρτα"), col("CustomerTransaction_BankCreditCardNumber", "Αριθμός Πιστωτικής"),
         col("CustomerTransaction_Info", "Παρατηρήσεις", ColumnType::Text, true, 160), col("storage_title", "Αποθήκη"),
         col("CustomerTransaction_time", "Ώρα", ColumnType::Text, false, 60), col("customer_firstname", "Όνομα", ColumnType::Text, false),
         col("salesman_name", "Πωλητής"), col("CustomerTransaction_BonusValue", "Bonus", ColumnType::Money, false),
         col("CustomerTransaction_BonusPaid", "Bonus Πληρωμή", ColumnType::Money, false), col("GiftCert_Code", "Δωροεπιταγή", ColumnType::Text, false),
         col("CustomerTransaction_RealDate", "Πραγμ.Ημ/νία", ColumnType::DateTime, false),
         col("Security_User_Username", "Χρήστης", ColumnType::Text, false),
         col("LogariasmosBank_Description", "Τραπεζικός Λογαριασμός", ColumnType::Text, false),
         col("Voucher_offline", "Εκτός Σύνδεσης", ColumnType::Bool, true, 80), col("Customer_code", "Κωδικός", ColumnType::Text, false)});
}

} // namespace

// One shared set of hooks, created at first use. In this code a hook is tested before its call, or
// the menu entry that calls it is disabled while the hook is unset; a new use must do the same,
// because calling an empty std::function throws.
LedgerServices &LedgerServices::global()
{
    static LedgerServices s;
    return s;
}

// ---- movements browser -------------------------------------------------------------

TCustomersTransactions_edit_form::TCustomersTransactions_edit_form(QWidget *parent) : ModuleForm(parent)
{
    // Without a data module or a main connection m_db stays null. The form is still built, and the
    // methods that need the database return early.
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    init();
}

// Keeps the addresses of the given objects, so the database and the session must outlive the form.
TCustomersTransactions_edit_form::TCustomersTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    init();
}

TCustomersTransactions_edit_form::~TCustomersTransactions_edit_form() = default;

void TCustomersTransactions_edit_form::init()
{
    setObjectName(QStringLiteral("CustomersTransactions_Edit_Form"));
    setWindowTitle(u8("Διαχείριση Κινήσεων Πελατών"));
    // The dialogs and lookups are held as replaceable functions and are set before the widgets
    // exist, as the signal handlers made in build() reach them. They return plain results: a yes
    // or no here, a chosen id for the pickers.
    deleteDialogs.confirm = [](const QString &q) { return ShowMessageBox(QString(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };
    deleteDialogs.tell = [](const QString &t) { info(t); };
    deleteDialogs.dateLock = standardDateLockDialogs(this);
    // The lookup object is made for each call and dereferences m_db and m_session, so callers
    // check both first, as partyLookup and kindLookup do.
    pickParty = [this](int side, const QString &text) {
        MainLookups lookups(*m_db, *m_session);
        return side == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };
    pickKind = [this](int side, const QString &text) {
        MainLookups lookups(*m_db, *m_session);
        return side == 2 ? lookups.TransactionSuppliersCodesDialog(text) : lookups.TransactionCustomersCodesDialog(text);
    };
    // build() must precede loadLists(), which fills the storage box and restores the grid's
    // layout.
    build();
    if (m_db && m_session)
        loadLists();
    // A first search covers today.
    m_date1->setDate(QDate::currentDate());
    // There is nothing to show yet. A search that finds rows opens the results page and the column
    // button, and returning to the filters closes them again.
    m_pages->setTabEnabled(1, false);
    m_customise->setEnabled(false);
}

void TCustomersTransactions_edit_form::setCustomerType(int side)
{
    // Any value other than 2 is taken as the customer side.
    m_side = side == 2 ? 2 : 1;
    // A new model: the party column's caption follows the side.
    GridTableModel *old = m_model;
    // The new model goes into the grid and is filled from the kept result before the old one is
    // deleted, so the grid is never left on a destroyed model and rows already found stay visible.
    // loadLists() then applies the stored layout to the new columns.
    m_model = new GridTableModel(browserColumns(m_side), this);
    m_grid->setModel(m_model);
    fillModel(m_model, m_result);
    delete old;
    if (m_db && m_session)
        loadLists();
}

void TCustomersTransactions_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    QPushButton *excel = button(this, bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    QPushButton *report = button(this, bar, "PrintResults_btn", "Εκτύπωση");
    report->setToolTip(u8("Εκτύπωση αποτελεσμάτων"));
    QPushButton *printGrid = button(this, bar, "PrintGrid_btn", "Εκτύπωση Αποτελεσμάτων");
    m_customise = button(this, bar, "Customise_btn", "Διαμόρφωση");
    bar->addStretch();
    auto *title = new QLabel(u8("Πελατών"), this);
    title->setObjectName(QStringLiteral("Label37"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    title->setFont(big);
    bar->addWidget(title);
    root->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filtersPage = new QWidget;
    filtersPage->setObjectName(QStringLiteral("Filtra_tab"));
    auto *resultsPage = new QWidget;
    resultsPage->setObjectName(QStringLiteral("results_tab"));
    m_pages->addTab(filtersPage, u8("Φίλτρα"));
    m_pages->addTab(resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *fl = new QVBoxLayout(filtersPage);
    auto *box = new QGroupBox(u8(" Κριτήρια Αναζήτησης"), filtersPage);
    auto *form = new QFormLayout(box);
    // Puts an edit and its small "…" button in one row and hands both back, because the row goes
    // into the form layout at once while the button's click is connected further down.
    auto pick = [&](QLineEdit *e, const char *buttonName) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        auto *b = new QToolButton(box);
        b->setObjectName(QLatin1String(buttonName));
        b->setText(QStringLiteral("…"));
        row->addWidget(b);
        return std::make_pair(row, b);
    };
    m_code = line(box, "code_edit");
    auto [codeRow, codeButton] = pick(m_code, "code_btn");
    auto *codeLabel = new QLabel(u8("Κωδ.Πελάτη"), box);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    form->addRow(codeLabel, codeRow);
    m_name = line(box, "name_edit");
    auto [nameRow, nameButton] = pick(m_name, "name_btn");
    form->addRow(u8("Επωνυμία :"), nameRow);
    m_kind = line(box, "transaction_id");
    auto [kindRow, kindButton] = pick(m_kind, "transaction_btn");
    form->addRow(u8("Κίνηση :"), kindRow);
    auto pair = [&](QDateEdit *a, QDateEdit *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(u8("έως"), box));
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    m_date1 = dateEdit(box, "TransactionDate1");
    m_date2 = dateEdit(box, "TransactionDate2");
    form->addRow(u8("Ημερομηνία :"), pair(m_date1, m_date2));
    m_real1 = dateEdit(box, "RealDate1");
    m_real2 = dateEdit(box, "RealDate2");
    form->addRow(u8("Πραγμ. Ημερομηνία :"), pair(m_real1, m_real2));
    m_origin = new QComboBox(box);
    m_origin->setObjectName(QStringLiteral("trans_type"));
    m_origin->addItem(u8("Παραστατικό"));
    m_origin->addItem(u8("Εγγραφή"));
    // Nothing chosen. filters() passes this index on as it is: -1 for no choice, 0 for
    // "Παραστατικό", 1 for "Εγγραφή". The order of the two items is therefore part of the query's
    // input.
    m_origin->setCurrentIndex(-1);
    form->addRow(u8("Έγινε από :"), m_origin);
    auto amounts = [&](QLineEdit *a, QLineEdit *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(u8("έως"), box));
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    m_net1 = line(box, "Value1");
    m_net2 = line(box, "Value2");
    form->addRow(u8("Αξία :"), amounts(m_net1, m_net2));
    m_total1 = line(box, "TotalValue1");
    m_total2 = line(box, "TotalValue2");
    form->addRow(u8("Σύνολο Αξίας :"), amounts(m_total1, m_total2));
    m_storage = new QComboBox(box);
    m_storage->setObjectName(QStringLiteral("storage"));
    form->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
    fl->addWidget(box);
    fl->addStretch();

    auto *rl = new QVBoxLayout(resultsPage);
    m_model = new GridTableModel(browserColumns(1), this);
    m_grid = new DataGrid(resultsPage);
    m_grid->setObjectName(QStringLiteral("CustomersTransactions_grid"));
    m_grid->setModel(m_model);
    // With this policy the view emits customContextMenuRequested, which the row menu below depends
    // on.
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    rl->addWidget(m_grid, 1);
    m_status = new QLabel(resultsPage);
    m_status->setObjectName(QStringLiteral("RzPanel1"));
    rl->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    QPushButton *refresh = button(this, buttons, "refresh_btn", "Αναζήτηση");
    QPushButton *clear = button(this, buttons, "new", "Καθαρισμός Κριτηρίων");
    // Never visible; a click sent to it from code runs the same search as the visible button.
    QPushButton *hidden = button(this, buttons, "Hidden_Refresh_btn", "");
    hidden->setVisible(false);
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    pairDates(this, m_date1, m_date2);
    pairDates(this, m_real1, m_real2);
    connect(refresh, &QPushButton::clicked, this, &TCustomersTransactions_edit_form::search);
    connect(hidden, &QPushButton::clicked, this, &TCustomersTransactions_edit_form::search);
    connect(clear, &QPushButton::clicked, this, &TCustomersTransactions_edit_form::clearFilters);
    // Only this button keeps the grid's layout. The call passes 1 here and 2 in loadLists(), with
    // the same file and key, and the key string has to stay equal in both places for the layout to
    // be found again.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_session)
            StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("CustomersTransactions_gridDBTableView1"));
        // The qualifier is needed: inside this function the plain name close is the button
        // declared above, which hides the member function.
        QWidget::close();
    });
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_customise, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    connect(report, &QPushButton::clicked, this, [this] {
        if (m_model->rowCount() == 0)
            return;
        // The document lives only until this if statement ends, so a preview hook must be done
        // with the reference when it returns. A null document means makeReport has already told
        // the user why.
        if (auto doc = resultsReport(); doc && LedgerServices::global().preview)
            LedgerServices::global().preview(*doc, this);
        else if (doc)
            defaultPreview(*doc, this);
    });
    // Going back to the filters locks the results page, so rows on display come from a search made
    // with the filters as they were then and not from criteria changed since.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0) {
            m_pages->setTabEnabled(1, false);
            m_customise->setEnabled(false);
        }
    });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { partyLookup(m_code->text(), false, false); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { partyLookup(m_name->text(), true, false); });
    // The two buttons differ: the one beside the code searches for what is typed there, the one
    // beside the name ignores the text and asks for "*". The last argument marks a lookup started
    // by button.
    connect(codeButton, &QToolButton::clicked, this, [this] { partyLookup(m_code->text(), false, true); });
    connect(nameButton, &QToolButton::clicked, this, [this] { partyLookup(QStringLiteral("*"), true, true); });
    connect(kindButton, &QToolButton::clicked, this, [this] { kindLookup(QStringLiteral("*")); });
    connect(m_kind, &QLineEdit::returnPressed, this, [this] {
        kindLookup(m_kind->text());
        m_origin->setFocus();
    });
    connect(m_origin, &QComboBox::activated, this, [this] { m_date1->setFocus(); });
    // Enter walks the dates and amounts to the search button.
    const QList<QWidget *> chain{m_date1, m_date2, m_net1, m_net2, m_total1, m_total2, refresh};
    // The cast picks out the line edits, so the links made are Value1 to Value2, to TotalValue1,
    // to TotalValue2, and from there to the search button. The target is the context object, and
    // its pointer is copied into the lambda because the loop variable is gone when Enter is
    // pressed.
    for (int i = 0; i + 1 < chain.size(); ++i)
        if (auto *e = qobject_cast<QLineEdit *>(chain.at(i)))
            connect(e, &QLineEdit::returnPressed, chain.at(i + 1), [next = chain.at(i + 1)] { next->setFocus(); });
    // Opens the movement for viewing; the last argument is true only where editing is asked for.
    // Without a focused row the record is empty and its id fails the test.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const MovementRow row = focusedRow();
        if (row.id > 0 && LedgerServices::global().movement)
            LedgerServices::global().movement(row.id, m_side, this, false);
    });
    // The right button opens the row menu only, not the grid's own cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // No menu is made when no row has the focus. The position arrives in viewport coordinates,
        // hence the mapping through the viewport.
        if (QMenu *menu = rowMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            // The menu is a child of the form, so without this each right click would leave
            // another one behind until the form closes.
            menu->deleteLater();
        }
    });
}

void TCustomersTransactions_edit_form::loadLists()
{
    // The chosen storage is read before fill() empties the box, so that changing the side does not
    // lose it. A blank or missing choice gives an invalid value, and the session's default storage
    // is looked for instead.
    const QVariant keep = m_storage->currentData();
    fill(m_storage, storagesOf(*m_db, m_session->Company_ID, m_session->User_Shops2See_Ids));
    int i = m_storage->findData(keep.isValid() ? keep : QVariant(qint64(m_session->ShopStorageForVouchers)));
    if (i < 0 && !keep.isValid())
        i = m_storage->findData(QVariant(qint64(m_session->ShopStorageForVouchers)));
    // Index 0 is the blank entry and -1 means not found; in both cases the blank entry stays
    // current.
    if (i > 0)
        m_storage->setCurrentIndex(i);
    // The blank entry is removed only once a real storage is selected. If the default storage is
    // not in the list, the blank stays, as otherwise the first storage of the list would be forced
    // on the user.
    if (m_session->LockStorages == 1 && m_storage->count() > 1 && m_storage->itemText(0).isEmpty() && m_storage->currentIndex() > 0)
        m_storage->removeItem(0); // a fixed list: the storage cannot be emptied
    if (m_session)
        StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("CustomersTransactions_gridDBTableView1"));
}

void TCustomersTransactions_edit_form::loadFormRights(const QString &formName)
{
    RightsFormName = formName;
    // Rights start again from their defaults before loading, so a failed load or a missing session
    // does not leave the rights of an earlier form name in force. rowMenu() passes them to
    // movementMenu.
    m_rights = FormRights();
    if (!m_db || !m_session)
        return;
    try {
        m_rights.apply(LoadFormRights(*m_db, m_session->User_ID, formName));
    } catch (const DbError &e) {
        error(e.message());
    }
}

// Collects the criteria without checking them: amounts go on as typed text, and party and kind go
// on both as text and as the id kept by the last lookup. Weighing one against the other is left to
// movementsQuery.
MovementFilters TCustomersTransactions_edit_form::filters() const
{
    MovementFilters f;
    f.code = m_code->text();
    f.name = m_name->text();
    f.partyId = var_Customer_ID;
    f.kindText = m_kind->text();
    f.kindId = var_transaction_id;
    f.date1 = boxDate(m_date1);
    f.date2 = boxDate(m_date2);
    f.real1 = boxDate(m_real1);
    f.real2 = boxDate(m_real2);
    f.origin = m_origin->currentIndex();
    f.net1 = m_net1->text();
    f.net2 = m_net2->text();
    f.total1 = m_total1->text();
    f.total2 = m_total2->text();
    // The blank entry has no data, so it gives the same invalid value as no selection at all.
    f.storage = m_storage->currentIndex() >= 0 ? m_storage->currentData() : QVariant();
    return f;
}

void TCustomersTransactions_edit_form::clearFilters()
{
    // Moving to the filters page also triggers the handler that locks the results page.
    m_pages->setCurrentIndex(0);
    for (QLineEdit *e : {m_code, m_name, m_kind, m_net1, m_net2, m_total1, m_total2})
        e->clear();
    for (QDateEdit *d : {m_date1, m_date2, m_real1, m_real2}) {
        // The pair rule must not run here: clearing the first box while the second is still filled
        // would let the rule write a date back.
        const QSignalBlocker block(d);
        setBoxDate(d, {});
    }
    m_origin->setCurrentIndex(-1);
    // Under a storage lock the current storage is kept, since the list may no longer have a blank
    // entry at index 0 and that index would then be some real storage.
    if (!m_session || m_session->LockStorages != 1)
        m_storage->setCurrentIndex(0);
}

void TCustomersTransactions_edit_form::search()
{
    if (!m_db || !m_session)
        return;
    try {
        const BoundQuery q = movementsQuery(m_db->dialect(), filters(), m_side, *m_session);
        QSqlQuery &query = m_db->exec(q.sql, q.binds);
        const ResultSet rows = ResultSet::fromQuery(query);
        // The kept result and the model are replaced before the test for an empty result, so a
        // search without hits also empties the grid. focusedRow() depends on these two holding the
        // same rows in the same order.
        m_result = rows;
        fillModel(m_model, rows);
        if (rows.rowCount() == 0) {
            info(noRowsMessage());
            return;
        }
        // The page is enabled before it is made current. This is the one place that unlocks it, so
        // the results cannot be reached without a search that found something.
        m_pages->setTabEnabled(1, true);
        m_pages->setCurrentIndex(1);
        m_customise->setEnabled(true);
        m_status->setText(u8(" Αποτελέσματα :  ") + QString::number(rows.rowCount()));
    } catch (const DbError &e) {
        error(e.message());
    }
}

// Takes the grid's row number as an index into m_result. With no focused row the map is empty, so
// callers test the id before acting on the record.
MovementRow TCustomersTransactions_edit_form::focusedRow() const { return movementRowFrom(recordOf(m_result, m_grid->focusedRow())); }

void TCustomersTransactions_edit_form::partyLookup(const QString &text, bool fromName, bool button)
{
    if (!m_db || !m_session || !pickParty)
        return;
    const int id = pickParty(m_side, text);
    if (id <= 0) {
        // When the user backs out of a lookup started by button, the text of the field concerned
        // is selected, ready to be typed over. After Enter the text is left as it was.
        if (button)
            (fromName ? m_name : m_code)->selectAll();
        return;
    }
    // The picker gives only an id; code, name and id are then read from the database together, so
    // the three fields describe the same party. A party that cannot be read changes nothing.
    const QVariantMap p = selectParty(*m_db, *m_session, id, m_side);
    if (p.isEmpty())
        return;
    m_code->setText(p.value(QStringLiteral("customer_code")).toString());
    m_name->setText(fullName(p));
    var_Customer_ID = p.value(QStringLiteral("customer_id")).toLongLong();
    m_kind->setFocus();
}

void TCustomersTransactions_edit_form::kindLookup(const QString &text)
{
    if (!m_db || !m_session || !pickKind)
        return;
    const int id = pickKind(m_side, text);
    if (id <= 0)
        return;
    // The picked id is checked again against the company and the side. An id that fails this gives
    // no code, and both the text and the stored id then stay as they were.
    const QVariant code = m_db->scalar(QStringLiteral("SELECT transaction_code FROM Transactions WHERE transaction_id = :k AND Transaction_Company_ID = :c"
                                                      " AND transaction_type = :t"),
                                       {{QStringLiteral("k"), id}, {QStringLiteral("c"), m_session->Company_ID}, {QStringLiteral("t"), m_side}});
    if (code.isNull())
        return;
    // Id and text are set together because filters() passes both to the query.
    var_transaction_id = id;
    m_kind->setText(code.toString());
}

QMenu *TCustomersTransactions_edit_form::rowMenu()
{
    if (m_grid->focusedRow() < 0 || !m_session)
        return nullptr;
    // The row is read when the menu opens. The show, edit and print actions carry this copy, while
    // the card and delete actions read the focused row again when they are triggered.
    const MovementRow row = focusedRow();
    const MovementMenu rules = movementMenu(row, m_rights, m_session->Offline);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds an action under the object name by which it can be found in the menu. The callback runs
    // with the form as context.
    auto add = [&](const char *name, const QString &text, bool enabled, const std::function<void()> &run) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    const LedgerServices &services = LedgerServices::global();
    add("Customer_btn", m_side == 2 ? u8("Καρτέλα Προμηθευτή") : u8("Καρτέλα Πελάτη"), true, [this] { openPartyCard(); });
    // The main window's new-movement command of the side, when the user may use it.
    QMainWindow *main = nullptr;
    // Climbs to the top without stopping at the first hit, so the outermost main window wins. For
    // a form in a main window A that itself sits in a main window B, B is used.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            main = m;
    // The command may exist as a button or as an action under the same name, so both are searched
    // for. Without a main window both stay null and the menu entry does nothing.
    QAbstractButton *newButton = main ? main->findChild<QAbstractButton *>(m_side == 2 ? QStringLiteral("DirectSupplierTransaction_btn")
                                                                                         : QStringLiteral("DirectCustomerTransaction_New_btn"))
                                      : nullptr;
    QAction *newAction = main ? main->findChild<QAction *>(m_side == 2 ? QStringLiteral("DirectSupplierTransaction_btn")
                                                                        : QStringLiteral("DirectCustomerTransaction_New_btn"))
                              : nullptr;
    // The entry borrows the main window's command and with it that command's state: a hidden one
    // is not run, and click() has no effect on a disabled button. For the action the enabled state
    // is tested here.
    add("NewTransaction_btn", u8("Νέα Κίνηση"), true, [newButton, newAction] {
        if (newButton && newButton->isVisible())
            newButton->click();
        else if (newAction && newAction->isVisible() && newAction->isEnabled())
            newAction->trigger();
    });
    add("Show_btn", u8("Προβολή Κίνησης"), bool(services.movement), [this, row] { LedgerServices::global().movement(row.id, m_side, this, false); });
    add("Edit_btn", u8("Επεξεργασία Κίνησης"), rules.edit && services.movement,
        [this, row] { LedgerServices::global().movement(row.id, m_side, this, true); });
    add("Delete_btn", u8("Διαγραφή Κίνησης"), rules.remove, [this] { deleteFocused(); });
    add("Print_btn", u8("Εκτύπωση Κίνησης"), bool(services.printMovement), [row] { LedgerServices::global().printMovement(row.id); });
    return menu;
}

// deleteMovement puts its questions through deleteDialogs and reports whether the movement is
// gone. Only then is the search repeated, so the grid is read again from the database with the
// filters as they now stand.
void TCustomersTransactions_edit_form::deleteFocused()
{
    try {
        if (deleteMovement(*m_db, *m_session, focusedRow(), deleteDialogs))
            search();
    } catch (const DbError &e) {
        error(e.message());
    }
}

void TCustomersTransactions_edit_form::openPartyCard()
{
    const MovementRow row = focusedRow();
    const QString cls = m_side == 2 ? QStringLiteral("Tsuppliers_edit_form") : QStringLiteral("Tcustomers_edit_form");
    // Does nothing for a movement without a party, or when the program has no card form registered
    // for the side.
    if (row.customerId <= 0 || !FormRegistry::global().has(cls))
        return;
    QWidget *card = FormRegistry::global().create(cls);
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    // The card is shown first and given its party afterwards. The cast covers Tcustomers_edit_form
    // and classes derived from it; a card of another class stays open without a party.
    if (auto *c = qobject_cast<Tcustomers_edit_form *>(card))
        c->openCustomer(row.customerId);
}

std::unique_ptr<report::ReportDocument> TCustomersTransactions_edit_form::resultsReport() const
{
    const bool suppliers = m_side == 2;
    // Falls back to the company's name when its title is null. Without a database the heading is
    // simply empty.
    const QString company = m_db ? m_db->scalar(QStringLiteral("SELECT COALESCE(company_title, company_name) FROM Companies WHERE company_id = :c"),
                                                {{QStringLiteral("c"), m_session->Company_ID}})
                                       .toString()
                                 : QString();
    const QString title = suppliers ? u8("Αναλυτική Κατάσταση Κινήσεων Προμηθευτών") : u8("Αναλυτική Κατάσταση Κινήσεων Πελατών");
    // Each side has its own template name, while the added header fields have the same names for
    // both. The rows are those of the last search, not a new query.
    return makeReport(suppliers ? QStringLiteral("Suppliers_Results") : QStringLiteral("Customers_Results"), m_result,
                      QVariantMap{{QStringLiteral("Report_Title"), QVariant(title)},
                       {QStringLiteral("Company_Title"), company},
                       {QStringLiteral("Party_Caption"), suppliers ? u8("Προμηθευτής") : u8("Πελάτης")}},
                      title);
}

// ---- statement -------------------------------------------------------------------

TReport_CustomerVouchers_Form::TReport_CustomerVouchers_Form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    init();
}

TReport_CustomerVouchers_Form::TReport_CustomerVouchers_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    init();
}

TReport_CustomerVouchers_Form::~TReport_CustomerVouchers_Form() = default;

void TReport_CustomerVouchers_Form::init()
{
    setObjectName(QStringLiteral("Report_CustomerVouchers_Form"));
    setWindowTitle(u8("Αναλυτική Καρτέλα"));
    pickParty = [this](int side, const QString &text) {
        MainLookups lookups(*m_db, *m_session);
        return side == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };
    build();
    // Called right after build(), because it touches the widgets made there.
    setResultsEnabled(false);
    if (!m_db || !m_session)
        return;
    // A failed load is reported but does not stop the form: the rules keep their default values
    // and the lists are still filled.
    try {
        m_rules = StatementRules::load(*m_db, *m_session);
    } catch (const DbError &e) {
        error(e.message());
    }
    // Uses the shop list meant for reports, which is a different session field from the one the
    // movements browser reads.
    fill(m_storage, storagesOf(*m_db, m_session->Company_ID, m_session->User_Shops2SeeReports_Ids));
    const int i = m_storage->findData(QVariant(qint64(m_session->ShopStorageForVouchers)));
    if (i > 0)
        m_storage->setCurrentIndex(i);
    // The blank entry goes only if the default storage was found and selected. Qt keeps the
    // selected item on removal: with blank, A, B and B current at 2, B is current at 1 afterwards.
    if (m_session->LockStoragesForReport == 1 && i > 0)
        m_storage->removeItem(0);
    // A user who may not change dates is held to today. clearFilters() tests the same flag and
    // leaves both boxes filled, since an emptied box could not be set again while disabled.
    if (m_session->CannotChangeDate) {
        setBoxDate(m_date1, QDate::currentDate());
        setBoxDate(m_date2, QDate::currentDate());
        m_date1->setEnabled(false);
        m_date2->setEnabled(false);
    }
    StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("ReportCustVouchers"));
}

// Nothing is rebuilt, unlike in the movements browser, because the columns here do not depend on
// the side. It takes effect from the next lookup, statement or report.
void TReport_CustomerVouchers_Form::setCustomerType(int side) { m_side = side == 2 ? 2 : 1; }

void TReport_CustomerVouchers_Form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_excel = button(this, bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    m_print = button(this, bar, "Print_btn", "Εκτυπώσεις");
    auto *printMenu = new QMenu(m_print);
    m_printList = printMenu->addAction(u8("Εκτύπωση λίστας"));
    m_printList->setObjectName(QStringLiteral("PrintList_btn"));
    m_printDetails = printMenu->addAction(u8("Εκτύπωση με ανάλυση ειδών"));
    m_printDetails->setObjectName(QStringLiteral("PrintDetails_btn"));
    // With a menu set, pressing the button opens the menu, so the two actions carry the printing
    // and the button has no click handler.
    m_print->setMenu(printMenu);
    m_printGrid = button(this, bar, "PrintGrid_btn", "Εκτύπωση Αποτελεσμάτων");
    m_customise = button(this, bar, "Customise_btn", "Διαμόρφωση");
    bar->addStretch();
    auto *header = new QVBoxLayout;
    auto *title = new QLabel(u8("Πελατών"), this);
    title->setObjectName(QStringLiteral("Label37"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    title->setFont(big);
    header->addWidget(title, 0, Qt::AlignRight);
    auto *who = new QHBoxLayout;
    m_headerCode = new QLabel(this);
    m_headerCode->setObjectName(QStringLiteral("code"));
    m_headerName = new QLabel(this);
    m_headerName->setObjectName(QStringLiteral("name"));
    who->addWidget(m_headerCode);
    who->addWidget(m_headerName);
    header->addLayout(who);
    bar->addLayout(header);
    root->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filtersPage = new QWidget;
    filtersPage->setObjectName(QStringLiteral("Filtra_tab"));
    auto *resultsPage = new QWidget;
    resultsPage->setObjectName(QStringLiteral("results_tab"));
    m_pages->addTab(filtersPage, u8("Φίλτρα"));
    m_pages->addTab(resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *fl = new QHBoxLayout(filtersPage);
    auto *box = new QGroupBox(u8(" Κριτήρια Αναζήτησης"), filtersPage);
    auto *form = new QFormLayout(box);
    m_code = line(box, "code1");
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code);
    auto *codeButton = new QToolButton(box);
    codeButton->setObjectName(QStringLiteral("code1_btn"));
    codeButton->setText(QStringLiteral("…"));
    codeRow->addWidget(codeButton);
    auto *codeLabel = new QLabel(u8("Κωδ. Πελάτη :"), box);
    codeLabel->setObjectName(QStringLiteral("Label16"));
    form->addRow(codeLabel, codeRow);
    m_name = line(box, "name_text");
    // The name is output only, written by loadParty(); a party is chosen by its code.
    m_name->setReadOnly(true);
    form->addRow(u8("Επωνυμία :"), m_name);
    m_date1 = dateEdit(box, "Date1");
    m_date2 = dateEdit(box, "Date2");
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_date1);
    dates->addWidget(new QLabel(u8("έως"), box));
    dates->addWidget(m_date2);
    dates->addStretch();
    form->addRow(u8("Ημερομηνία :"), dates);
    m_storage = new QComboBox(box);
    m_storage->setObjectName(QStringLiteral("storage"));
    form->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
    m_analysisBox = new QCheckBox(u8(" Με ανάλυση ειδών παραστατικών"), box);
    m_analysisBox->setObjectName(QStringLiteral("VouchersDetailsAnalysis"));
    form->addRow(QString(), m_analysisBox);
    fl->addWidget(box, 3);
    auto *typesBox = new QGroupBox(u8(" Επιλογή Παραστατικών"), filtersPage);
    auto *tl = new QVBoxLayout(typesBox);
    m_types = new QListWidget(typesBox);
    m_types->setObjectName(QStringLiteral("VoucherCodes_list"));
    tl->addWidget(m_types);
    auto *tb = new QHBoxLayout;
    QPushButton *all = button(typesBox, tb, "selectAll", "Επιλογή Όλων");
    QPushButton *none = button(typesBox, tb, "DeSelectAll", "Αναίρεση Όλων");
    tl->addLayout(tb);
    fl->addWidget(typesBox, 2);

    auto *rl = new QVBoxLayout(resultsPage);
    m_model = new GridTableModel(summed(
        {col("CustomerTransaction_Date", "Ημερομηνία", ColumnType::Date, true, 80), col("Parastatiko", "Παραστατικό", ColumnType::Text, true, 110),
         col("transaction_description", "Περιγραφή", ColumnType::Text, true, 160), col("CustomerTransaction_NetValue", "Καθ.Αξία", ColumnType::Money),
         col("CustomerTransaction_VatValue", "Φ.Π.Α", ColumnType::Money), col("CustomerTransaction_TotalValue", "Συνολική Αξία", ColumnType::Money),
         col("XrewshValue", "Χρέωση", ColumnType::Money), col("PistwshValue", "Πίστωση", ColumnType::Money),
         col("Remaining_Grouped", "Υπόλοιπο", ColumnType::Money), col("CustomerTransaction_info", "Παρατηρήσεις", ColumnType::Text, true, 160),
         col("CalculatedDiscountPerc", "Έκπτωση (%)", ColumnType::Decimal), col("Storage_Title", "Αποθ. Χώρος"),
         col("Voucher_offline", "Εκτός Σύνδεσης", ColumnType::Bool, false), col("voucher_customer_address", "Διευθ. Παραστατικού", ColumnType::Text, false)}),
        this);
    m_grid = new DataGrid(resultsPage);
    m_grid->setObjectName(QStringLiteral("ReportCustVouchers_grid"));
    m_grid->setModel(m_model);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rl->addWidget(m_grid, 3);
    m_linesModel = new GridTableModel(
        {col("voucherdetail_productcode", "Κωδικός"), col("voucherdetail_productdescription", "Περιγραφή", ColumnType::Text, true, 180),
         col("voucherdetail_productprice", "Τιμή μον.", ColumnType::Decimal), col("voucherdetail_quantity", "Ποσότητα", ColumnType::Decimal),
         col("voucherdetail_netvalue", "Καθ.Αξία", ColumnType::Money), col("voucherdetail_VatValue", "ΦΠΑ", ColumnType::Money),
         col("voucherdetail_finalPrice", "Συνολική αξία", ColumnType::Money), col("voucherdetail_discountpercentage", "Εκπτ.", ColumnType::Decimal),
         col("voucherdetail_discountpercentage1", "Εκπτ. 2", ColumnType::Decimal), col("voucherdetail_discountvalue", "Εκπτ.", ColumnType::Decimal),
         col("voucherdetail_convertedQ", "Τιμολ.ποσ.", ColumnType::Decimal), col("measure_title", "Μ.Μ."), col("ProductLot_Code", "Παρτίδα"),
         col("voucherdetail_vatstate_percentage", "ΦΠΑ %", ColumnType::Decimal), col("voucherdetail_comments", "Σχόλια")},
        this);
    m_lines = new DataGrid(resultsPage);
    m_lines->setObjectName(QStringLiteral("ReportCustVouchersLines_grid"));
    m_lines->setModel(m_linesModel);
    // Stays hidden until a statement is run with the item analysis ticked. The row handler below
    // also uses this visibility to decide whether to fill the lines.
    m_lines->setVisible(false);
    rl->addWidget(m_lines, 2);
    auto *money = new QGroupBox(u8(" Συνολικά Οικονομικά Στοιχεία"), resultsPage);
    auto *ml = new QHBoxLayout(money);
    // Adds a caption and a bold label to the totals and returns the label, whose text
    // showStatement() sets later.
    auto figure = [&](const char *name, const char *caption) {
        ml->addWidget(new QLabel(u8(caption), money));
        auto *l = new QLabel(money);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        ml->addWidget(l);
        ml->addSpacing(12);
        return l;
    };
    m_tziros = figure("customer_sumTziros", "Σύν.Τζίρου");
    m_profit = figure("customer_miktoKerdos", "Μικτό Κέρδος");
    m_count = figure("customer_VouchersCounter", "Αριθμός Τιμολογίων");
    m_sum = figure("customer_VouchersSum", "Αξία Τιμολογίων");
    m_balance = figure("Customer_balance", "Συνολικό Υπόλοιπο");
    ml->addStretch();
    rl->addWidget(money);

    auto *buttons = new QHBoxLayout;
    QPushButton *refresh = button(this, buttons, "refresh_btn", "Προβολή");
    QPushButton *clear = button(this, buttons, "new", "Καθαρισμός Κριτηρίων");
    QPushButton *hidden = button(this, buttons, "Hidden_Refresh_btn", "");
    hidden->setVisible(false);
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    pairDates(this, m_date1, m_date2);
    connect(refresh, &QPushButton::clicked, this, &TReport_CustomerVouchers_Form::showStatement);
    // Goes through the visible button and not straight to the method, so it is subject to that
    // button's enabled state.
    connect(hidden, &QPushButton::clicked, refresh, &QPushButton::click);
    connect(clear, &QPushButton::clicked, this, &TReport_CustomerVouchers_Form::clearFilters);
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_session)
            StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("ReportCustVouchers"));
        QWidget::close();
    });
    // Ticking or unticking an entry raises itemChanged, and the code string for the query is
    // rebuilt from the whole list.
    connect(m_types, &QListWidget::itemChanged, this, [this] { VoucherCodes_listClickCheck(); });
    connect(all, &QPushButton::clicked, this, [this] {
        {
            // Without the blocker the string would be rebuilt once for each ticked entry. It is
            // built a single time after the block ends, and the ticks still appear because the
            // view follows the model's signals, not the widget's.
            const QSignalBlocker block(m_types);
            for (int i = 0; i < m_types->count(); ++i)
                m_types->item(i)->setCheckState(Qt::Checked);
        }
        VoucherCodes_listClickCheck();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        {
            const QSignalBlocker block(m_types);
            for (int i = 0; i < m_types->count(); ++i)
                m_types->item(i)->setCheckState(Qt::Unchecked);
        }
        VoucherCodes_String.clear();
    });
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        // The old name goes before the lookup opens. If the user backs out, the typed code does
        // not stand beside the name of the previous party.
        m_name->clear();
        partyLookup(m_code->text());
    });
    connect(codeButton, &QToolButton::clicked, this, [this] { partyLookup(QStringLiteral("*")); });
    connect(m_excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(m_printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_customise, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    // Takes over the document and frees it when the call ends, so a preview hook may use the
    // reference only while it runs. Null means there was nothing to print or the template did not
    // load.
    auto preview = [this](std::unique_ptr<report::ReportDocument> doc) {
        if (!doc)
            return;
        if (LedgerServices::global().preview)
            LedgerServices::global().preview(*doc, this);
        else
            defaultPreview(*doc, this);
    };
    connect(m_printList, &QAction::triggered, this, [this, preview] { preview(listReport()); });
    connect(m_printDetails, &QAction::triggered, this, [this, preview] { preview(detailsReport()); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            setResultsEnabled(false);
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { rowAction(false); });
    // The connection belongs to the view's present selection model, so it has to come after
    // setModel above. A Qt view gets a new selection model with a new model, and replacing the
    // model later would mean connecting again.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The document's lines under the focused row.
        if (!m_lines->isVisible())
            return;
        const qint64 voucher = focusedRecord().value(QStringLiteral("Voucher_id")).toLongLong();
        ResultSet mine;
        mine.columns = m_analysis.columns;
        // The lines are filtered from the analysis already in memory, so moving through the rows
        // costs no query. A row without a document has no positive voucher id and shows an empty
        // list, as does an analysis that lacks the column.
        const int v = m_analysis.column(QStringLiteral("Voucher_id"));
        for (const QVariantList &r : m_analysis.rows)
            if (voucher > 0 && v >= 0 && r.at(v).toLongLong() == voucher)
                mine.rows << r;
        fillModel(m_linesModel, mine);
    });
    // The right button opens the row menu only, not the grid's own cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = rowMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
}

// Switches the results page and the buttons that work on it as a group. Call it after m_analysis
// has been set, because the detailed print is decided from the rows held at that moment.
void TReport_CustomerVouchers_Form::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(1, on);
    for (QPushButton *b : {m_excel, m_print, m_printGrid, m_customise})
        b->setEnabled(on);
    m_printList->setEnabled(on);
    // Printing with items needs all three: results on display, the analysis box ticked and at
    // least one line read.
    m_printDetails->setEnabled(on && m_analysisBox->isChecked() && m_analysis.rowCount() > 0);
}

// Rebuilds the selection from the current ticks instead of adjusting it, so it can be called after
// any change. Each entry carries its id in Qt::UserRole.
void TReport_CustomerVouchers_Form::VoucherCodes_listClickCheck()
{
    QList<qint64> ids;
    for (int i = 0; i < m_types->count(); ++i)
        if (m_types->item(i)->checkState() == Qt::Checked)
            ids << m_types->item(i)->data(Qt::UserRole).toLongLong();
    VoucherCodes_String = voucherCodesString(ids);
}

bool TReport_CustomerVouchers_Form::loadParty(qint64 id)
{
    // m_party is replaced even when the party is not found, so a failed load leaves it empty,
    // while the texts and var_Customer_ID keep their former values. Callers must heed the returned
    // false.
    m_party = selectParty(*m_db, *m_session, id, m_side);
    if (m_party.isEmpty())
        return false;
    var_Customer_ID = m_party.value(QStringLiteral("customer_id")).toLongLong();
    // The code box takes the code as stored. showStatement() later compares the box with m_party
    // to see whether the user has typed another one.
    m_code->setText(m_party.value(QStringLiteral("customer_code")).toString());
    m_headerCode->setText(m_code->text());
    m_name->setText(fullName(m_party));
    m_headerName->setText(m_name->text());
    return true;
}

// A cancelled lookup gives no positive id and leaves the loaded party in place.
void TReport_CustomerVouchers_Form::partyLookup(const QString &text)
{
    if (!m_db || !m_session || !pickParty)
        return;
    const int id = pickParty(m_side, text);
    if (id > 0)
        loadParty(id);
}

void TReport_CustomerVouchers_Form::clearFilters()
{
    if (!m_session || !m_session->CannotChangeDate) {
        // Both signals are blocked together, so the pair rule cannot refill one box from the other
        // while they are being emptied.
        const QSignalBlocker a(m_date1), b(m_date2);
        setBoxDate(m_date1, {});
        setBoxDate(m_date2, {});
    }
    for (QLineEdit *e : {m_code, m_name})
        e->clear();
    m_headerCode->clear();
    m_headerName->clear();
    // The id and the party record go together with the texts, so the next statement has to find
    // its party from a newly typed code. Storage, document types and the analysis box keep their
    // settings.
    var_Customer_ID = 0;
    m_party.clear();
}

void TReport_CustomerVouchers_Form::showStatement()
{
    if (!m_db || !m_session)
        return;
    if (m_code->text().trimmed().isEmpty()) {
        info(m_side == 2 ? u8("Δεν έχετε επιλέξει προμηθευτή.") : u8("Δεν έχετε επιλέξει πελάτη."));
        m_code->setFocus();
        return;
    }
    // The form is disabled while the queries run, so that no second statement can be started
    // meanwhile. The not-found branch, the DbError branch and the normal path each enable it
    // again; a new return added in between must do so too.
    setEnabled(false);
    try {
        // A code typed without a lookup names the side's party of that exact code.
        if (var_Customer_ID <= 0 || m_party.value(QStringLiteral("customer_code")).toString() != m_code->text().trimmed()) {
            // Runs when no party is loaded or when the text no longer matches the loaded one: with
            // party 100 loaded and 200 typed, 200 is looked up. If several parties share the code,
            // the lowest id is taken. If none has it, MIN gives null, which becomes 0 and leads to
            // the not-found message.
            const QVariant id = m_db->scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = :t"
                                                            " AND Customer_Code = :code"),
                                             {{QStringLiteral("c"), m_session->Company_ID}, {QStringLiteral("t"), m_side},
                                              {QStringLiteral("code"), m_code->text().trimmed()}});
            var_Customer_ID = id.toLongLong();
        }
        // The party is read again even when its id was already known, so the totals shown below
        // are those of this moment.
        if (var_Customer_ID <= 0 || !loadParty(var_Customer_ID)) {
            setEnabled(true);
            info(noRowsMessage());
            return;
        }
        const QVariant storage = m_storage->currentIndex() >= 0 ? m_storage->currentData() : QVariant();
        // The same arguments are used twice and only the last differs: false gives the statement's
        // rows, true the rows with document items. Without the tick the analysis is emptied, so
        // lines of an earlier run cannot be shown or printed.
        m_rows = statement(*m_db, *m_session, var_Customer_ID, boxDate(m_date1), boxDate(m_date2), VoucherCodes_String, storage, false);
        m_analysis = m_analysisBox->isChecked()
                         ? statement(*m_db, *m_session, var_Customer_ID, boxDate(m_date1), boxDate(m_date2), VoucherCodes_String, storage, true)
                         : ResultSet();
    } catch (const DbError &e) {
        setEnabled(true);
        error(e.message());
        return;
    }
    setEnabled(true);
    fillModel(m_model, m_rows);
    m_lines->setVisible(m_analysisBox->isChecked());
    // The item lines of the previous statement are cleared; they are filled again when the focused
    // row changes.
    fillModel(m_linesModel, {});
    // Amounts pass through Money so that the figures have the same text form as elsewhere in the
    // ledger. The document counter below is a plain number and skips it.
    auto money = [](const QVariant &v) { return DirectMovement::amountText(Money::fromVariant(v)); };
    m_tziros->setText(money(m_party.value(QStringLiteral("customer_sumtziros"))));
    m_profit->setText(money(m_party.value(QStringLiteral("customer_miktokerdos"))));
    m_count->setText(m_party.value(QStringLiteral("customer_voucherscounter")).toString());
    m_sum->setText(money(m_party.value(QStringLiteral("customer_voucherssum"))));
    // The party's balance comes with the statement rows and is read from the first one, so it is
    // left blank when there are none. The other figures come from the party record and appear even
    // for an empty statement.
    m_balance->setText(m_rows.rowCount() > 0 ? money(m_rows.value(0, QStringLiteral("customer_balance"))) : QString());
    if (m_rows.rowCount() == 0) {
        info(noRowsMessage());
        return;
    }
    // Switching to the results page comes before the buttons are enabled. The page handler reacts
    // only to a return to the filters, so it does not undo this.
    m_pages->setTabEnabled(1, true);
    m_pages->setCurrentIndex(1);
    setResultsEnabled(true);
}

// Reads by the grid's row number from m_rows, which showStatement() always copies into the model
// in the same order.
QVariantMap TReport_CustomerVouchers_Form::focusedRecord() const { return recordOf(m_rows, m_grid->focusedRow()); }

void TReport_CustomerVouchers_Form::rowAction(bool edit)
{
    const StatementRow row = statementRowFrom(focusedRecord());
    const LedgerServices &services = LedgerServices::global();
    if (row.movementId <= 0)
        return;
    // A row that stems from a document opens the document, any other opens the movement itself.
    // Movement 15 with voucher 0 opens movement 15; movement 15 with voucher 8 opens document 8.
    // Rows without a movement id are passed over.
    if (row.voucherId < 1) {
        if (services.movement)
            services.movement(row.movementId, m_side, this, edit);
    } else if (services.document) {
        services.document(row.voucherId, m_side, this, edit);
    }
}

// The right to edit is judged from the row as the menu opens, while the chosen action reads the
// focused row when it runs. rowAction() itself does not ask the rules, so this enabled state is
// what applies them.
QMenu *TReport_CustomerVouchers_Form::rowMenu()
{
    if (m_grid->focusedRow() < 0 || !m_session)
        return nullptr;
    const StatementRow row = statementRowFrom(focusedRecord());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *show = menu->addAction(u8("Προβολή"));
    show->setObjectName(QStringLiteral("Show_btn"));
    connect(show, &QAction::triggered, this, [this] { rowAction(false); });
    QAction *edit = menu->addAction(u8("Επεξεργασία"));
    edit->setObjectName(QStringLiteral("Edit_btn"));
    edit->setEnabled(m_rules.canEdit(row, m_side, m_session->Offline));
    connect(edit, &QAction::triggered, this, [this] { rowAction(true); });
    return menu;
}

// Needs a database, a session and a loaded party. Its two callers ensure this by returning early
// without rows, since rows are stored only by showStatement(), after its own checks.
std::unique_ptr<report::ReportDocument> TReport_CustomerVouchers_Form::report(const QString &name, const ResultSet &rows) const
{
    const bool suppliers = m_side == 2;
    auto p = [this](const char *c) { return m_party.value(QString::fromLatin1(c)).toString(); };
    const QString company = m_db->scalar(QStringLiteral("SELECT COALESCE(company_title, company_name) FROM Companies WHERE company_id = :c"),
                                         {{QStringLiteral("c"), m_session->Company_ID}})
                                .toString();
    const QString title = suppliers ? u8("Αναλυτικό Καθολικό Προμηθευτή") : u8("Αναλυτικό Καθολικό Πελάτη");
    // The party record holds only the job's id, so the title is fetched here; a party without a
    // job prints an empty text.
    const QString job = m_db->scalar(QStringLiteral("SELECT job_title FROM Jobs WHERE job_id = :j"), {{QStringLiteral("j"), m_party.value(QStringLiteral("customer_job_id"))}})
                            .toString();
    // Two balances are printed. Statement_Balance is the running balance after the last row: for
    // Balance values 100, 150, 120 it is 120. Party_Balance is the party's own figure, read from
    // the first row as on the screen.
    const Money balance = m_rows.rowCount() > 0 ? Money::fromVariant(m_rows.value(m_rows.rowCount() - 1, QStringLiteral("Balance"))) : Money();
    const QVariant partyBalance = m_rows.rowCount() > 0 ? m_rows.value(0, QStringLiteral("customer_balance")) : QVariant();
    // An open end of the period prints as empty text. The texts come from the filter controls as
    // they stand when printing, while the rows are those already read.
    return makeReport(name, rows,
                      QVariantMap{{QStringLiteral("Report_Title"), QVariant(title)},
                       {QStringLiteral("Company_Title"), company},
                       {QStringLiteral("Storage_Text"), m_storage->currentText()},
                       {QStringLiteral("Date1_Text"), boxDate(m_date1).isValid() ? boxDate(m_date1).toString(QStringLiteral("dd/MM/yyyy")) : QString()},
                       {QStringLiteral("Date2_Text"), boxDate(m_date2).isValid() ? boxDate(m_date2).toString(QStringLiteral("dd/MM/yyyy")) : QString()},
                       {QStringLiteral("customer_code"), p("customer_code")},
                       {QStringLiteral("customer_name"), fullName(m_party)},
                       {QStringLiteral("customer_phones"), (p("customer_phone1") + u' ' + p("customer_phone2")).trimmed()},
                       {QStringLiteral("job_title"), job},
                       {QStringLiteral("customer_afm"), p("customer_afm")},
                       {QStringLiteral("customer_fulladdress"), p("customer_address") + QStringLiteral(" - ") + p("customer_addressnumber")},
                       {QStringLiteral("doy_title_party"), m_rows.rowCount() > 0 ? m_rows.value(0, QStringLiteral("doy_title")) : QVariant()},
                       {QStringLiteral("Party_Balance"), partyBalance},
                       {QStringLiteral("Statement_Balance"), balance.toVariant()}},
                      title);
}

std::unique_ptr<report::ReportDocument> TReport_CustomerVouchers_Form::listReport() const
{
    // Without rows the result is null and no message is given; the preview handler ignores it.
    return m_rows.rowCount() ? report(QStringLiteral("vouchers_Results"), m_rows) : nullptr;
}

std::unique_ptr<report::ReportDocument> TReport_CustomerVouchers_Form::detailsReport() const
{
    if (m_analysis.rowCount() == 0)
        return nullptr;
    // Each statement row once for the group's totals: its debit and credit on its first line.
    ResultSet rows = m_analysis;
    // The analysis repeats a statement row for each of its item lines, and RowNumber tells which
    // lines belong together. The result must hold this column as well as XrewshValue and
    // PistwshValue.
    const int number = rows.column(QStringLiteral("RowNumber"));
    rows.columns << QStringLiteral("Group_Xrewsh") << QStringLiteral("Group_Pistwsh");
    // Starts without a value, so the first line differs from it and opens the first group.
    QVariant last;
    for (QVariantList &r : rows.rows) {
        // Compares only with the line before, so lines of the same statement row must stand next
        // to each other. RowNumber 1, 1, 2 with debits 50, 50, 30 gives 50, 0, 30, and the total
        // is 80 where the repeated column would add up to 130.
        const bool first = r.at(number) != last;
        last = r.at(number);
        r << (first ? r.at(rows.column(QStringLiteral("XrewshValue"))) : Money().toVariant())
          << (first ? r.at(rows.column(QStringLiteral("PistwshValue"))) : Money().toVariant());
    }
    return report(QStringLiteral("report_CustomerVouchersDetails"), rows);
}

// Both classes can be created with a parent alone, as their first constructors take database and
// session from the program. Forms are then made through FormRegistry by class name, the way
// openPartyCard() makes the party's card.
KOVIRA_REGISTER_FORM(TCustomersTransactions_edit_form);
KOVIRA_REGISTER_FORM(TReport_CustomerVouchers_Form);

} // namespace kovira
