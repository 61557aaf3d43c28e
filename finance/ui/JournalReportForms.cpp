/*
 * Implements two journal windows on ListReportForm: the storage journal, and the customer or
 * supplier journal with its document totals and Z figures. A run of the party journal brings the
 * movements first; beforeRows() then calls the same procedure twice more with the same filters and
 * fills the other two tabs. m_types holds the totals by document type and m_z the single row of Z
 * figures, and both are kept for their prints. The print menus describe each layout in a ListPrint
 * that is filled only when a print is asked for.
 */
#include "finance/ui/JournalReportForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/model/CashPrints.h"
#include "finance/procedures/JournalReports.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Numbers.h"

#include <QFileInfo>

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// Money columns always get a total. The `sum` flag is for the other types, such as the quantity
// and the document counter.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, bool sum = false)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.visible = visible;
    if (sum || type == ColumnType::Money)
        c.summary = SummaryKind::Sum;
    return c;
}
// An open end of the period is sent as null; a valid date is sent as the first moment of its day.
QVariant day(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }
QString dmy(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The hidden voucher id at the end is needed by the print per document, which groups and sorts on
// it.
QList<GridColumn> storageColumns()
{
    return {col("StorageTransaction_id", "", ColumnType::Integer, false),
            col("StorageTransaction_Date", "Ημερομηνία", ColumnType::Date),
            col("transaction_code", "Κ.Κ."),
            col("Parastatiko", "Παραστατικό"),
            col("product_code", "Κωδ.Είδους"),
            col("product_title", "Περιγραφή Είδους"),
            col("StorageTransaction_ProductQuantity", "Ποσότητα", ColumnType::Decimal, true, true),
            col("StorageTransaction_ProductPrice", "Τιμή μονάδος", ColumnType::Money),
            col("StorageTransaction_ProductDiscount", "Έκπτωση", ColumnType::Decimal),
            col("StorageTransaction_NetValue", "Καθαρή Αξία", ColumnType::Money),
            col("StorageTransaction_Vatstate_Percentage", "Φ.Π.Α. %", ColumnType::Decimal),
            col("StorageTransaction_finalPrice", "Συνολική Αξία", ColumnType::Money),
            col("StorageTransaction_Voucher_ID", "", ColumnType::Integer, false)};
}

// Fixed columns first, then twelve generated ones, then the exempt net value and three hidden ids.
// The hidden ids are sort fields of the prints per day and per bank, so they must stay in the
// list.
QList<GridColumn> movementColumns()
{
    QList<GridColumn> c{col("aa", "Α.Α", ColumnType::Integer, false),
                        col("CustomerTransaction_Date", "Ημερομηνία", ColumnType::Date),
                        col("Vatstate_Title", "Κλάση ΦΠΑ"),
                        col("Parastatiko", "Παραστατικό"),
                        col("SxetikoParastatiko", "Σχετικό"),
                        col("transaction_code", "Κ.Κ"),
                        col("customer_code", "Κωδ."),
                        col("customer_lastname", "Πελάτης"),
                        col("transaction_description", "Αιτιολογία Κίνησης"),
                        col("CustomerTransaction_NetValue", "Καθαρή Αξία", ColumnType::Money),
                        col("CustomerTransaction_VatValue", "Φ.Π.Α", ColumnType::Money),
                        col("CustomerTransaction_TotalValue", "Συνολική Αξία", ColumnType::Money),
                        col("Bank_Title", "Τράπεζα"),
                        col("BankCreditCard_title", "Πιστωτική Κάρτα")};
    static const char *letters[3] = {"Α", "Β", "Γ"};
    for (int n = 1; n <= 3; ++n) {
        // The number goes into the field and the letter into the caption: n = 2 gives
        // VatKanonikos2 with "ΦΠΑ Κανονικός Β" and VatMeiwmenos2 with "ΦΠΑ Μειωμένος Β". The byte
        // arrays only have to live until col() returns, because it copies the text into QStrings.
        const QByteArray k = "VatKanonikos" + QByteArray::number(n), m = "VatMeiwmenos" + QByteArray::number(n);
        c << col(k.constData(), ("ΦΠΑ Κανονικός " + QByteArray(letters[n - 1])).constData(), ColumnType::Money)
          << col(m.constData(), ("ΦΠΑ Μειωμένος " + QByteArray(letters[n - 1])).constData(), ColumnType::Money);
    }
    for (int n = 1; n <= 3; ++n) {
        // The same pattern for the net values, in a second loop so that the six VAT columns stand
        // together before the six net ones.
        const QByteArray k = "NetKanonikos" + QByteArray::number(n), m = "NetMeiwmenos" + QByteArray::number(n);
        c << col(k.constData(), ("Καθ.Αξία Κανονική " + QByteArray(letters[n - 1])).constData(), ColumnType::Money)
          << col(m.constData(), ("Καθ.Αξία Μειωμένη " + QByteArray(letters[n - 1])).constData(), ColumnType::Money);
    }
    c << col("NetApalasomenos", "Καθ.Αξία Απαλ.", ColumnType::Money) << col("transaction_id", "", ColumnType::Integer, false)
      << col("bank_id", "", ColumnType::Integer, false) << col("BankCreditCard_id", "", ColumnType::Integer, false);
    return c;
}

// Columns of the totals by document type. The party id and the discount percentage are hidden, and
// the counter is totalled although it is not money.
QList<GridColumn> typeColumns()
{
    return {col("VoucherCode_ShortCut", "Συντ."),
            col("VoucherCode_description", "Παραστατικό"),
            col("Customer_id", "", ColumnType::Integer, false),
            col("Counter", "Μετρητής", ColumnType::Integer, true, true),
            col("voucher_netvalue", "Καθαρή Αξία", ColumnType::Money),
            col("voucher_discount", "Έκπτωση(%)", ColumnType::Decimal, false),
            col("voucher_netdiscountvalue", "Έκπτωση", ColumnType::Money),
            col("voucher_expenses", "Έξοδα", ColumnType::Money),
            col("voucher_vatvalue", "Φ.Π.Α.", ColumnType::Money),
            col("Voucher_TotalValue", "Συνολική Αξία", ColumnType::Money)};
}

// Puts the rows of a result set into the column order of the model. The field positions are looked
// up once, then used for each row. With model fields a, b, c and a result of c, a the positions
// are 1, -1, 0, so each row comes out as a, null, c.
QList<QVariantList> rowsFor(const GridDataModel &model, const ResultSet &rs)
{
    QList<int> from;
    for (const GridColumn &c : model.columns())
        from << rs.column(c.field);
    QList<QVariantList> out;
    for (const QVariantList &r : rs.rows) {
        QVariantList row;
        // A negative position means that the result lacks the field; the cell stays null so that
        // the later cells keep their columns.
        for (int i : std::as_const(from))
            row << (i < 0 ? QVariant() : r.at(i));
        out << row;
    }
    return out;
}

} // namespace

// ---- storage journal ----

TReport_Storage_Calendar_form::TReport_Storage_Calendar_form(QWidget *parent)
    : TReport_Storage_Calendar_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Sets up the storage journal on the given database and session. The constructor with only a
// parent dereferences the current session, so one must exist by then.
TReport_Storage_Calendar_form::TReport_Storage_Calendar_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_Storage_Calendar_form"), QStringLiteral("Report_Storage_Calendar_form"), u8(" Ημερολόγια"),
                      u8("Εκτυπώσεις Αποθήκης"), u8("Ημερολόγια")},
                     storageColumns(), parent)
{
    addJournal(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage"));
    setJournal(1);
    addPeriod();
    // Both ends are cleared, so the journal starts without a date limit; the party journal starts
    // on today instead.
    setStartDate(QDate());
    setEndDate(QDate());
    m_print->setText(u8("Εκτύπωση"));
    auto *menu = new QMenu(this);
    QAction *detail = menu->addAction(u8("Αναλυτική Εκτύπωση"));
    QAction *perVoucher = menu->addAction(u8("Εκτύπωση ανά Παραστατικό"));
    m_print->setMenu(menu);
    // One click on the button opens the menu at once, since the choice of layout has to come
    // first.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Shared by both prints. It reads the dates and the journal title when it is called, so the
    // labels follow the filters at that moment and not those at construction.
    const auto texts = [this](report::ListPrint &p) {
        p.documentName = u8("Εκτύπωση Ημερολογίου Αποθήκης");
        p.labels = {{QStringLiteral("PeriodTitle"), u8("Ημερομηνίες Από: ") + dmy(startDate()) + u8(" Έως: ") + dmy(endDate())},
                    {QStringLiteral("JournalTitle"), journalTitle()}};
    };
    printAs(detail, [texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("storagecalendar_results.rtm");
        texts(p);
        return p;
    });
    printAs(perVoucher, [texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("storagecalendarpervoucher_results.rtm");
        // Grouping and sorting use the same field, which brings the lines of one document together
        // under one group.
        p.groupField = QStringLiteral("StorageTransaction_Voucher_ID");
        p.sortFields = {QStringLiteral("StorageTransaction_Voucher_ID")};
        texts(p);
        return p;
    });
    m_resultActions = {m_excel, m_print, m_printGrid};
    // Nothing has been run yet, so there is nothing to export or print.
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// The only required filter is the journal; an empty string means that the run can go ahead.
QString TReport_Storage_Calendar_form::validate() const { return journalId().isNull() ? u8("Δεν έχετε επιλέξει Ημερολόγιο.") : QString(); }

// Open dates are sent as null. The journal id is present here as long as validate() was passed
// first.
Params TReport_Storage_Calendar_form::parameters() const
{
    return {{QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@CalendarStorage_id"), journalId()},
            {QStringLiteral("@Date1"), day(startDate())},
            {QStringLiteral("@Date2"), day(endDate())}};
}

// ---- party journals and the Z report ----

TReport_Customer_Calendar_form::TReport_Customer_Calendar_form(QWidget *parent)
    : TReport_Customer_Calendar_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Builds the filters, the three result tabs and the print menu of the party journal. m_types gets
// its columns before the body runs, so the second grid can be attached to it straight away.
TReport_Customer_Calendar_form::TReport_Customer_Calendar_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_Customer_Calendar_form"), QStringLiteral("Report_Customer_Calendar_form"), u8(" Ημερολόγια"),
                      u8("Εκτυπώσεις Πελατών"), u8("Ημερολόγια")},
                     movementColumns(), parent),
      m_types(typeColumns())
{
    addPartyJournal(u8("Ημερολόγιο"));
    setJournal(1);
    addSingleStorage();
    addPeriod();
    // Starts with today alone: both ends of the period are the current date.
    setStartDate(QDate::currentDate());
    setEndDate(QDate::currentDate());
    grid()->setObjectName(QStringLiteral("CustomersTransactions_grid"));
    // Tab 1 is the page with the movements; it only gets a name that sets it apart from the tabs
    // added below.
    pages()->setTabText(1, u8("Κινήσεις"));
    auto *typesTab = new QWidget(this);
    auto *tl = new QVBoxLayout(typesTab);
    auto *types = new DataGrid(typesTab);
    types->setObjectName(QStringLiteral("CalendarVouchers_grid"));
    // The grid is given a pointer to the member model, so later calls of m_types.setRows() are
    // what fills this tab.
    types->setModel(&m_types);
    tl->addWidget(types);
    pages()->addTab(typesTab, u8("Παραστατικά"));
    m_zTab = new QWidget(this);
    m_zTab->setObjectName(QStringLiteral("z_page"));
    auto *zl = new QVBoxLayout(m_zTab);
    auto *zbox = new QGroupBox(u8(" Ζ "), m_zTab);
    auto *zg = new QGridLayout(zbox);
    static const char *greek[5] = {"Α", "Β", "Γ", "Δ", "Ε"};
    static const char *heads[4] = {"Ποσ. ΦΠΑ %1 :", "Είσπραξη :", "Καθαρή Αξία :", "ΦΠΑ :"};
    // One row for each rate, with four pairs of caption and value. m_zValues collects the value
    // labels in this order, and showZ() writes them back by position, so a change in either loop
    // must be made in both.
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 4; ++k) {
            // Captions take the even grid columns and values the odd ones: k = 2 puts "Καθαρή Αξία
            // :" in column 4 and its value in column 5. Only the first caption has a place for the
            // rate's letter.
            zg->addWidget(new QLabel(k == 0 ? u8(heads[k]).arg(u8(greek[c])) : u8(heads[k]), zbox), c, k * 2);
            auto *v = new QLabel(zbox);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            zg->addWidget(v, c, k * 2 + 1);
            m_zValues << v;
        }
    static const char *totals[4] = {"Σύνολο Εισπράξεων :", "Καθαρή Αξία ΑΒΓΔ :", "Σύνολο Φ.Π.Α :", "Καθαρή Αξία Ε :"};
    for (int t = 0; t < 4; ++t) {
        // The rates use rows 0 to 4, and row 5 is left free between them and the totals. These
        // four labels follow the twenty above, at positions 20 to 23.
        zg->addWidget(new QLabel(u8(totals[t]), zbox), 6, t * 2);
        auto *v = new QLabel(zbox);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        zg->addWidget(v, 6, t * 2 + 1);
        m_zValues << v;
    }
    zl->addWidget(zbox);
    zl->addStretch();
    pages()->addTab(m_zTab, QStringLiteral("Z"));
    // The opener shows or hides "z_tab": a switch of the tab, never the page widget itself
    // (a page shown by hand would lie over the current one).
    auto *zSwitch = new QAction(this);
    zSwitch->setObjectName(QStringLiteral("z_tab"));
    // The tab's index is looked up at each change instead of being remembered. sideChanged() sets
    // the same tab's visibility directly, so the later of the two calls decides.
    connect(zSwitch, &QAction::visibleChanged, this, [this, zSwitch] { pages()->setTabVisible(pages()->indexOf(m_zTab), zSwitch->isVisible()); });

    m_print->setText(u8("Εκτύπωση"));
    auto *menu = new QMenu(this);
    QAction *detail = menu->addAction(u8("Αναλυτική Εκτύπωση Κινήσεων"));
    QAction *perDay = menu->addAction(u8("Εκτύπωση Κινήσεων ανά Ημέρα"));
    QAction *banks = menu->addAction(u8("Τράπεζες - Πιστωτικές Κάρτες"));
    QMenu *zMenu = menu->addMenu(u8("Εκτύπωση Z"));
    // sideChanged() finds the Z submenu by this name in order to hide it for suppliers.
    zMenu->menuAction()->setObjectName(QStringLiteral("Z_ParentDXButton"));
    QAction *printZAction = zMenu->addAction(u8("Εκτύπωση Ζ"));
    QAction *designZ = zMenu->addAction(u8("Διαμόρφωση Z"));
    QAction *totalsAction = menu->addAction(u8("Συνολική Παραστατικών"));
    m_print->setMenu(menu);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Fills the title and labels common to this window's list prints, from the filters as they are
    // at the call. The storage box is found by its object name, and without one the label stays
    // empty.
    const auto texts = [this](report::ListPrint &p) {
        const auto *storage = findChild<QComboBox *>(QStringLiteral("storage"));
        p.title = customerType() == 2 ? u8("Ημερολόγιο Προμηθευτών") : u8("Ημερολόγιο Πελατών");
        p.labels = {{QStringLiteral("PeriodTitle"), u8("Από: ") + dmy(startDate()) + u8(" Έως: ") + dmy(endDate())},
                    {QStringLiteral("JournalTitle"), journalTitle()},
                    {QStringLiteral("StorageTitle"), storage ? storage->currentText() : QString()}};
    };
    printAs(detail, [texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("partycalendar_results.rtm");
        texts(p);
        return p;
    });
    printAs(perDay, [texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("partycalendarperday_results.rtm");
        // The date comes first so that each day's movements stand together; the transaction id
        // orders them within the day.
        p.sortFields = {QStringLiteral("CustomerTransaction_Date"), QStringLiteral("transaction_id")};
        texts(p);
        return p;
    });
    printAs(banks, [texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("partycalendarbanks_results.rtm");
        // Sorts by bank and then by card, through two of the hidden columns.
        p.sortFields = {QStringLiteral("bank_id"), QStringLiteral("BankCreditCard_id")};
        texts(p);
        return p;
    });
    // This print takes its rows from m_types and not from the movements, so it builds its document
    // itself instead of going through printAs().
    connect(totalsAction, &QAction::triggered, this, [this, texts] {
        report::ListPrint p;
        p.layout = QStringLiteral("calendarvouchers_results.rtm");
        texts(p);
        QString error;
        auto doc = report::listDocument(m_types, p, {m_session.Company_Name, QString(), QDate::currentDate()}, &error);
        // Without a document the reason is told and no preview is opened.
        if (!doc)
            tell(error);
        else
            report::showPreview(*doc, this);
    });
    connect(printZAction, &QAction::triggered, this, [this] { printZ(); });
    // The designer on the layout the Z prints with: the RTMs/ file whatever its case, else
    // the built-in, saved as RTMs/zreport.rtm.
    connect(designZ, &QAction::triggered, this, [this] {
        // An empty result means that there is no layout file of its own yet, so the designer gets
        // the default name. It also gets the current Z row as its data.
        const QString file = finance::zReportFile(Workstation::path(QStringLiteral("RTMs")));
        TReportDesigner_form::design(file.isEmpty() ? QStringLiteral("zreport.rtm") : QFileInfo(file).fileName(), report::ReportTable::fromResultSet(m_z), this);
    });
    // Kept in a replaceable function. printZ() asks it only if it is set, so an empty one leaves
    // the counter alone.
    confirmCounter = [] {
        return ShowMessageBox(QString(), u8("Επιθυμείτε ο Αύξων Αριθμός Ζ να αυξηθεί;"), QString(), true, true, false, QStringLiteral("question")) == mrYes;
    };
    m_resultActions = {m_excel, m_print, m_printGrid};
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(false);
}

// The Z figures are for customers only, so the tab and its print submenu are hidden together on
// the supplier side, type 2. A part that is not found is skipped.
void TReport_Customer_Calendar_form::sideChanged()
{
    const bool customers = customerType() != 2;
    const int z = pages()->indexOf(m_zTab);
    if (z >= 0)
        pages()->setTabVisible(z, customers);
    if (auto *zMenu = findChild<QAction *>(QStringLiteral("Z_ParentDXButton")))
        zMenu->setVisible(customers);
}

QString TReport_Customer_Calendar_form::validate() const { return journalId().isNull() ? u8("Δεν έχετε επιλέξει Ημερολόγιο.") : QString(); }

// Gives one set of filters to the three calls of the same procedure: type 1 is the movements, 2
// the document totals, 3 the Z figures. With no journal chosen it sends journal 1, and with no
// storage an empty text. Only the movements ask for a sort order.
Params TReport_Customer_Calendar_form::typeParams(int type) const
{
    return {{QStringLiteral("@User_id"), m_session.User_ID},
            {QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@CalendarCustomer_id"), journalId().isNull() ? QVariant(1) : journalId()},
            {QStringLiteral("@Date1"), day(startDate())},
            {QStringLiteral("@Date2"), day(endDate())},
            {QStringLiteral("@CustomerType"), customerType()},
            {QStringLiteral("@ShopStorage_id"), storageId().isNull() ? QString() : storageId().toString()},
            {QStringLiteral("@sortString"), type == 1 ? QStringLiteral("CustomerTransaction_Date, CustomerTransaction_Transaction_id") : QString()},
            {QStringLiteral("@Type"), type}};
}

// The movements are fetched with the type 1 set without the user id; the calls made in
// beforeRows() and runZ() keep it.
Params TReport_Customer_Calendar_form::parameters() const
{
    Params p = typeParams(1);
    p.remove(QStringLiteral("@User_id"));
    return p;
}

// Adds the other two tabs to a run. The movements in `rows` are left as they are.
void TReport_Customer_Calendar_form::beforeRows(ResultSet &rows)
{
    Q_UNUSED(rows);
    // The document types and the Z figures of the same filters, after the movements.
    try {
        const ResultSet types = m_db.call(procedureName(), typeParams(2)).resultSet(0);
        // This model is filled by hand, so the result has to be brought into its column order
        // first.
        m_types.setRows(rowsFor(m_types, types));
        // An empty result is told, but the Z figures are still fetched.
        if (types.rowCount() == 0)
            tell(u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        runZ();
    } catch (const DbError &e) {
        // Caught here so that an error in these extra calls does not take the movements down with
        // it.
        tell(e.message());
    }
}

// Fetches the Z figures and shows them. An error thrown by the call leaves m_z as it was, and goes
// to the caller: both callers catch DbError.
void TReport_Customer_Calendar_form::runZ()
{
    m_z = m_db.call(procedureName(), typeParams(3)).resultSet(0);
    showZ();
}

void TReport_Customer_Calendar_form::showZ()
{
    // Formats one field of the single Z row as an amount; the rates get a percent sign after it.
    const auto text = [this](const QString &field, bool percent = false) {
        const Money m = Money::fromVariant(m_z.value(0, field));
        return moneyText(m) + (percent ? QStringLiteral(" %") : QString());
    };
    int i = 0;
    // Follows the order in which the constructor added the labels: rate A fills positions 0 to 3
    // and rate E positions 16 to 19. The field names use Latin letters although the captions are
    // Greek.
    for (QChar c : {u'A', u'B', u'C', u'D', u'E'}) {
        m_zValues[i++]->setText(text(QStringLiteral("Vat_Perc_%1").arg(c), true));
        m_zValues[i++]->setText(text(QStringLiteral("Sum%1").arg(c)));
        m_zValues[i++]->setText(text(QStringLiteral("NetZ_%1").arg(c)));
        m_zValues[i++]->setText(text(QStringLiteral("VatZ_%1").arg(c)));
    }
    m_zValues[i++]->setText(text(QStringLiteral("Sunolo_Eispraksewn")));
    m_zValues[i++]->setText(text(QStringLiteral("Sunolo_KatharisABCD")));
    m_zValues[i++]->setText(text(QStringLiteral("Sunolo_VatABCD")));
    // The net value of rate E is shown twice, in its own row at position 18 and here among the
    // totals at 23, because the total before it covers only A to D.
    m_zValues[i++]->setText(text(QStringLiteral("NetZ_E")));
}

// Shows the Z report in a preview, or writes it to `pdfPath` when one is given. Failures go into
// `error` if the caller passed one and to the user otherwise. The result tells whether the report
// was shown or written; it stays true when the user declines the counter question or the advance
// fails.
bool TReport_Customer_Calendar_form::printZ(const QString &pdfPath, QString *error)
{
    QString why;
    // The report needs exactly one row of figures. Before the first run there is none, so the user
    // is told to run the journal first.
    if (m_z.rowCount() != 1) {
        why = u8("Δεν υπάρχουν στοιχεία Z: πατήστε πρώτα «Προβολή».");
        if (error)
            *error = why;
        else
            tell(why);
        return false;
    }
    auto doc = finance::zReportDocument(m_z, m_session.Company_Name, &why);
    // The export is tried only with a document and a path; either failure leaves its reason in
    // `why`.
    if (!doc || (!pdfPath.isEmpty() && !doc->exportPdf(pdfPath, &why))) {
        if (error)
            *error = why;
        else
            tell(why);
        return false;
    }
    if (pdfPath.isEmpty())
        report::showPreview(*doc, this);
    // Closing the preview without printing still asks: the figures were shown.
    if (confirmCounter && confirmCounter()) {
        try {
            // The shop comes from the Z row itself, so the counter that advances is that of the
            // shop whose figures were shown. This runs after the preview or export, which
            // therefore used the figures from before the advance.
            proc::Shop_ZReportCounterAdvance(m_db, {.User_id = m_session.User_ID, .Shop_id = m_z.value(0, QStringLiteral("shop_id")).toLongLong()});
            // Reads the figures again, so that the tab and the next print work with what the
            // procedure returns after the advance.
            runZ();
        } catch (const DbError &e) {
            // The report is already out at this point, so a failed advance is only told.
            tell(e.message());
        }
    }
    return true;
}

// Makes both journal windows available to the form registry by class.
KOVIRA_REGISTER_FORM(TReport_Storage_Calendar_form);
KOVIRA_REGISTER_FORM(TReport_Customer_Calendar_form);

} // namespace kovira
