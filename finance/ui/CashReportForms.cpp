/*
 * Builds the cash-desk windows on top of the shared report forms. The day analysis has no result
 * grid: it packs its dates, party, storage and ticked sections into a request, has a document made
 * from it and shows or exports that. The other windows are lists, for which overrides supply the
 * parameters of a run and menus describe the printed layouts. Two of them share the journal boxes
 * of CashJournalsForm, which their constructors must create before using the lookups. The
 * constructors taking only a parent use the current session, so one must exist by then.
 */
#include "finance/ui/CashReportForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/report/ReportFrame.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/model/CashPrints.h"
#include "finance/procedures/CashReports.h"
#include "reports/ui/ReportPrinter.h"
#include "core/model/util/Numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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

// The Greek texts are UTF-8 literals and must pass through here; a Latin-1 conversion would garble
// them. Object, field and parameter names are plain ASCII and use the Latin-1 or literal forms.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Every Money column made here gets a sum, so a figure that must not be totalled needs its summary
// changed after the call. Hidden columns stay in the list with visible set to false.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.visible = visible;
    if (type == ColumnType::Money)
        c.summary = SummaryKind::Sum;
    return c;
}
// An empty date becomes a null parameter, and a valid one the first moment of that day. The end of
// a period is sent the same way, not as the last moment of its day.
QVariant day(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// " Επιλογές Εκτύπωσης ": the section boxes in the printed order, with the texts of the window.
const QList<std::pair<int, const char *>> &sectionTexts()
{
    // The first number identifies the section and the place in the list sets where its box stands,
    // so the two differ: section 7 comes fourth and section 0 last. The numbers 0 to 12 each occur
    // once, which the constructor relies on when it stores the boxes by number.
    static const QList<std::pair<int, const char *>> t{
        {1, " Ανάλυση Πωλήσεων ανά κατηγορία"},         {2, " Ανάλυση Εισπράξεων - Μετρητοίς"},
        {3, " Ανάλυση Λογαριασμών - Μετρητοίς - Έξοδα"}, {7, " Ανάλυση Λογαριασμών - Μετρητοίς - Έσοδα"},
        {4, " Ανάλυση Παραγγελιών"},                    {5, " Ανάλυση Εισπράξεων - Διατακτικές"},
        {6, " Ανάλυση Εισπράξεων - Πιστωτικές"},        {8, " Ανάλυση Πωλήσεων επί πιστώσει"},
        {9, " Ανάλυση Πληρωμών - Μετρητοίς"},           {10, " Ανάλυση Πληρωμών - επί πιστώσει"},
        {11, " Τραπεζικές Κινήσεις"},                   {12, " Ώρες Εργαζομένων"},
        {0, " Σύνολα Ταμείου"}};
    return t;
}

// The same movement columns for two windows. With payment, the payment way goes in straight after
// the credit column and the bank and card go at the end, so the columns between keep their order
// in both variants.
QList<GridColumn> flowColumns(bool withPayment)
{
    QList<GridColumn> c{col("CustomerTransaction_ID", "", ColumnType::Integer, false),
                        col("CustomerTransaction_Date", "Ημερ/νία", ColumnType::Date),
                        col("Type", "Τύπος Κίνησης"),
                        col("Transaction_Description", "Κίνηση"),
                        col("Parastatiko", "Παραστατικό"),
                        col("SxetikoParastatiko", "Σχετ.Παραστατικό"),
                        col("CustomerTransaction_XrewshValue", "Χρέωση", ColumnType::Money),
                        col("CustomerTransaction_PistwshValue", "Πίστωση", ColumnType::Money)};
    if (withPayment)
        c << col("PaymentWay_Title", "Τρ.Πληρωμής");
    c << col("Customer_Code", "Κωδικός") << col("Customer_Lastname", "Επωνυμία") << col("Customer_Firstname", "Όνομα")
      << col("CustomerTransaction_info", "Παρατηρήσεις") << col("Storage_Title", "Αποθ. Χώρος");
    if (withPayment)
        c << col("Bank_Title", "Τράπεζα") << col("BankCreditCard_Title", "Πιστωτική Κάρτα");
    return c;
}

// The money columns all get their totals through col(), so the grid sums each one over the listed
// days and storages. The storage's id is carried along hidden, beside its title.
QList<GridColumn> massColumns()
{
    return {col("myDate", "Ημερομηνία", ColumnType::Date),
            col("Storage_id", "", ColumnType::Integer, false),
            col("Storage_Title", "Αποθήκη"),
            col("Esoda_Sales", "Εισπράξεις Μετρητοίς", ColumnType::Money),
            col("Esoda_Tameiou", "Εισπράξεις από Λογαριασμούς Μετρητοίς", ColumnType::Money),
            col("Esoda_Total", "Εισπράξεις Μετρητοίς Σύνολο", ColumnType::Money),
            col("Exoda_Suppliers", "Πληρωμές Προμηθευτών Μετρητοίς", ColumnType::Money),
            col("SuppliersPayments", "Πληρωμές Προμηθευτών Επιταγές", ColumnType::Money),
            col("Exoda_Total", "Πληρωμές Λογαριασμοί", ColumnType::Money),
            col("EsodaParastatikwn_Sales", "Πωλήσεις επί πιστώσει", ColumnType::Money),
            col("Diatactics", "Διατακτικές", ColumnType::Money),
            col("CreditCards", "Πιστωτικές", ColumnType::Money),
            col("RealCash", "Ταμείο μετρητών", ColumnType::Money),
            col("ProjectedCash", "Ταμείο επί πιστώσει", ColumnType::Money),
            col("BanksDeposit", "Τραπεζικές Καταθέσεις", ColumnType::Money),
            col("RealCashMinusDeposits", "Μετρητά Μείων Καταθέσεις", ColumnType::Money),
            col("Cash_CreditCards", "Εισπράξεις Μετρητοίς + Πιστωτικές Κάρτες", ColumnType::Money),
            col("CostPrice", "Κόστος Πωληθέντων", ColumnType::Money),
            col("NetValueSales", "Πωλήσεις Καθαρή Αξία", ColumnType::Money),
            col("Kerdos", "Κέρδος", ColumnType::Money)};
}

// Only for texts on paper; the parameters of a run take their dates from day() instead. An empty
// date gives an empty text.
QString dmy(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

} // namespace

// ---- day analysis ----

TReport_AnalysisDay_form::TReport_AnalysisDay_form(QWidget *parent)
    : TReport_AnalysisDay_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The empty column list goes with the missing result grid: this window's output is a printed
// document, so the constructor below removes or redirects the parts of ReportForm that serve
// results.
TReport_AnalysisDay_form::TReport_AnalysisDay_form(Database &db, Session &session, QWidget *parent)
    : ReportForm(db, session,
                 {QStringLiteral("TReport_AnalysisDay_form"), QStringLiteral("Report_AnalysisDay_form"), u8(" Ανάλυση Ημέρας"), u8("Εκτυπώσεις Ταμείου"),
                  u8("Ανάλυση Ημέρας")},
                 {}, parent)
{
    addParty();
    addPeriod();
    auto *box = new QGroupBox(u8(" Επιλογές Εκτύπωσης "), this);
    auto *grid = new QGridLayout(box);
    // One slot for each section number from 0 to 12. The loop below writes by number, not by
    // appending, so a section 13 would need a larger size here first.
    m_sections.resize(13);
    int i = 0;
    for (const auto &[section, text] : sectionTexts()) {
        auto *c = new QCheckBox(u8(text), box);
        c->setObjectName(QStringLiteral("Section%1_chk").arg(section));
        c->setChecked(true);
        m_sections[section] = c;
        // Fills downwards, seven boxes to a column. The eighth entry (i = 7, section 8) starts the
        // second column at row 0, and the last (i = 12, section 0) lands in row 5 of it.
        grid->addWidget(c, i % 7, i / 7);
        ++i;
    }
    filters()->addRow(box);
    addSingleStorage();
    setStartDate(QDate::currentDate());
    setEndDate(QDate::currentDate());
    // No results: the run button prints, and the toolbar holds the print and the close.
    pages()->removeTab(1);
    if (auto *run = findChild<QPushButton *>(QStringLiteral("refresh_btn"))) {
        run->setText(u8("Εκτύπωση"));
        // Drops whatever was connected to the click before, so that the button only prints. It has
        // to come before the connect below, which it would otherwise undo as well.
        disconnect(run, &QPushButton::clicked, nullptr, nullptr);
        connect(run, &QPushButton::clicked, this, &TReport_AnalysisDay_form::printClick);
    }
    for (QAction *a : {m_excel, m_printGrid, m_customise})
        if (a)
            a->setVisible(false);
    m_print->setText(u8("Εκτύπωση"));
    auto *menu = new QMenu(this);
    QAction *print = menu->addAction(u8("Εκτύπωση"));
    connect(print, &QAction::triggered, this, &TReport_AnalysisDay_form::printClick);
    m_print->setMenu(menu);
    // Printing needs no earlier run here, so the action is available from the start, unlike in the
    // list windows below, where it begins disabled.
    m_print->setEnabled(true);
    // With InstantPopup a click on the button opens the menu at once instead of triggering m_print
    // itself; the printing hangs on the menu's entry.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// A number outside the list gives a null pointer, so callers have to check the result before using
// it.
QCheckBox *TReport_AnalysisDay_form::sectionBox(int section) const { return section >= 0 && section < m_sections.size() ? m_sections.at(section) : nullptr; }

// An empty text means the print may go ahead; otherwise it is the message for the user. Both
// printToPdf and printClick ask here first, so the two ways of printing refuse under the same
// condition.
QString TReport_AnalysisDay_form::refusal() const
{
    return startDate().isValid() && endDate().isValid() ? QString() : u8("Δεν έχετε επιλέξει εύρος ημερομηνιών.");
}

// Gathers what the window holds into one request, so that the PDF and the preview are made from
// the same input. The sections are collected by rising number, not in screen order: with 7, 4 and
// 0 ticked the list is 0, 4, 7. With no box ticked it is empty.
static finance::DayAnalysisRequest requestOf(const TReport_AnalysisDay_form *form, const Session &session, const QString &customer,
                                             const QVariant &storage, const QString &storageText, const QList<QCheckBox *> &boxes)
{
    finance::DayAnalysisRequest r;
    r.user = session.User_ID;
    r.customer = customer;
    r.start = form->startDate();
    r.end = form->endDate();
    r.storage = storage;
    r.storageText = storageText;
    for (int s = 0; s < boxes.size(); ++s)
        if (boxes.at(s) && boxes.at(s)->isChecked())
            r.sections << s;
    r.companyName = session.Company_Name;
    return r;
}

// Works without showing any message, the reason going to error if the caller passed one. A DbError
// raised while the document is built is not caught here and reaches the caller, whereas printClick
// turns it into a message.
bool TReport_AnalysisDay_form::printToPdf(const QString &path, QString *error)
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    const auto *storage = findChild<QComboBox *>(QStringLiteral("storage"));
    auto doc = finance::dayAnalysisDocument(m_db, requestOf(this, m_session, partyCode(), storageId(), storage ? storage->currentText() : QString(), m_sections),
                                            error);
    // A null document ends the call before the export, with the reason already left in error by
    // the step that made it.
    return doc && doc->exportPdf(path, error);
}

void TReport_AnalysisDay_form::printClick()
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        tell(refused);
        return;
    }
    QString error;
    // Declared outside the try so that both failures end alike: a document that could not be made
    // and a DbError each leave it null, and the check below then shows the text in error.
    std::unique_ptr<report::ReportDocument> doc;
    try {
        const auto *storage = findChild<QComboBox *>(QStringLiteral("storage"));
        doc = finance::dayAnalysisDocument(m_db, requestOf(this, m_session, partyCode(), storageId(), storage ? storage->currentText() : QString(), m_sections),
                                           &error);
    } catch (const DbError &e) {
        error = e.message();
    }
    if (!doc)
        tell(error);
    else
        report::showPreview(*doc, this);
}

// ---- mass day analysis ----

TReport_AllTameioAnalysis_form::TReport_AllTameioAnalysis_form(QWidget *parent)
    : TReport_AllTameioAnalysis_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// This window works on several storages at once, hence the storage checks here and the single
// string they are turned into in parameters(). It offers no print layout of its own, so the print
// action is hidden while the export and grid actions stay.
TReport_AllTameioAnalysis_form::TReport_AllTameioAnalysis_form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {QStringLiteral("TReport_AllTameioAnalysis_form"), QStringLiteral("Report_AllTameioAnalysis_form"), u8(" Μαζική Ανάλυση Ημέρας"),
                      u8("Εκτυπώσεις Ταμείου"), u8("Ανάλυση Ταμείου πολλαπλοί αποθηκευτικοί χωροι"), QStringLiteral("AllTameio_grid")},
                     massColumns(), parent)
{
    addStorages(false);
    addPeriod();
    setStartDate(QDate::currentDate());
    if (m_print)
        m_print->setVisible(false);
    m_resultActions = {m_excel, m_printGrid, m_customise};
    // There is nothing to export or print before the first run, so the result actions start
    // disabled. as_const keeps the loop from detaching the shared list, and the check allows for
    // actions that were not created.
    for (QAction *a : std::as_const(m_resultActions))
        if (a)
            a->setEnabled(false);
}

// The ticked storages travel together as one string parameter. The const_cast is there because
// storageChecks() is not const while this override has to be; nothing is meant to change through
// it.
Params TReport_AllTameioAnalysis_form::parameters() const
{
    return {{QStringLiteral("@User_ID"), m_session.User_ID},
            {QStringLiteral("@StartDate"), day(startDate())},
            {QStringLiteral("@EndDate"), day(endDate())},
            {QStringLiteral("@ShopStorage_ID"), const_cast<TReport_AllTameioAnalysis_form *>(this)->storageChecks().storageString()}};
}

// ---- journals of the cash flow ----

CashJournalsForm::CashJournalsForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent)
    : ListReportForm(db, session, std::move(texts), std::move(columns), parent)
{
}

// Creates the three tick boxes with their lookups, to be called once from the derived constructor.
// The index is the same throughout, 0 customers, 1 suppliers, 2 money accounts, and the four
// tables must keep that order because journal() and the parameters rely on it.
void CashJournalsForm::addJournals()
{
    static const char *boxes[3] = {"Use_CustomersCalendar", "Use_SuppliersCalendar", "Use_LogariasmoiCalendar"};
    static const char *lookups[3] = {"CustomersCalendar_lookup", "SuppliersCalendar_lookup", "LogariasmoiCalendar_lookup"};
    static const char *texts[3] = {"Ημερολόγιο Πελατών", "Ημερολόγιο Προμηθευτών", "Ημερολόγιο Λογαριασμών"};
    static const char *tables[3][2] = {{"CalendarsCustomers", "CalendarCustomer"}, {"CalendarsSuppliers", "CalendarSupplier"},
                                       {"CalendarsLogariasmoi", "CalendarLogariasmoi"}};
    auto *group = new QGroupBox(u8(" Επιλογές Ημερολογίων "), this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        m_use[i] = new QCheckBox(u8(texts[i]), group);
        m_use[i]->setObjectName(QLatin1String(boxes[i]));
        m_use[i]->setChecked(true);
        m_lookup[i] = new QComboBox(group);
        m_lookup[i]->setObjectName(QLatin1String(lookups[i]));
        // The title is what the user sees and the id is stored as the item's data, where journal()
        // reads it and the cash flow searches for its defaults.
        for (const auto &[id, title] : lists::journals(m_db, m_session.Company_ID, QLatin1String(tables[i][0]), QLatin1String(tables[i][1])))
            m_lookup[i]->addItem(title, id);
        // Unticking only greys the lookup; its choice stays and counts again when the box is
        // ticked.
        connect(m_use[i], &QCheckBox::toggled, m_lookup[i], &QWidget::setEnabled);
        grid->addWidget(m_use[i], i, 0);
        grid->addWidget(m_lookup[i], i, 1);
    }
    filters()->addRow(group);
}

// With the box ticked and an item of id 12 chosen the answer is 12. An unticked box, a lookup with
// nothing chosen, a number outside 0 to 2 or boxes not yet created all give 0.
QVariant CashJournalsForm::journal(int which) const
{
    if (which < 0 || which > 2 || !m_use[which] || !m_use[which]->isChecked() || m_lookup[which]->currentIndex() < 0)
        return 0;
    return m_lookup[which]->currentData();
}

// Leaves the boxes unticked and the lookups without a choice, so journal() gives 0 for each
// afterwards. This differs from a newly opened window, where the boxes are ticked. A box and its
// lookup are created together, so checking the box covers both.
void CashJournalsForm::resetOwn()
{
    for (int i = 0; i < 3; ++i)
        if (m_use[i]) {
            m_use[i]->setChecked(false);
            m_lookup[i]->setCurrentIndex(-1);
        }
}

// The combo is found by its object name, so renaming it would leave this text empty without any
// error.
QString CashJournalsForm::storageText() const
{
    const auto *storage = findChild<QComboBox *>(QStringLiteral("storage"));
    return storage ? storage->currentText() : QString();
}

// For one day, 2 September 2009, this reads "Από 02/09/2009  Μέχρι 02/09/2009".
QString CashJournalsForm::periodText() const { return u8("Από ") + dmy(startDate()) + u8("  Μέχρι ") + dmy(endDate()); }

// ---- cash flow ----

TReport_Tameio_form::TReport_Tameio_form(QWidget *parent)
    : TReport_Tameio_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The order of the calls matters: addJournals() has to run before the defaults are looked up,
// since those are set in its lookups. The calls that add rows to filters() also fix the order in
// which the groups appear.
TReport_Tameio_form::TReport_Tameio_form(Database &db, Session &session, QWidget *parent)
    : CashJournalsForm(db, session,
                       {QStringLiteral("TReport_Tameio_form"), QStringLiteral("Report_Tameio_form"), u8(" Υπόλοιπο και Κινήσεις Ταμείου"),
                        u8("Εκτυπώσεις Ταμείου"), u8("Υπόλοιπο και Κινήσεις Ταμείου")},
                       flowColumns(true), parent)
{
    addJournals();
    // The user's journals preset where the parameters name one.
    static const char *defaults[3] = {"DefaultCustomersCalendar", "DefaultSuppliersCalendar", "DefaultLogariasmoiCalendar"};
    for (int i = 0; i < 3; ++i) {
        // The try sits inside the loop, so a parameter that cannot be read leaves that lookup as
        // it is and the next journal still gets its turn.
        try {
            const qint64 id = m_db.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), m_session.User_ID},
                                                                            {QStringLiteral("@Parameter_Code"), QLatin1String(defaults[i])}})
                                  .output(QStringLiteral("@Value1"))
                                  .toLongLong();
            // No stored id, or one that is not among the listed journals, gives -1 and the lookup
            // keeps its present choice.
            const int at = id ? m_lookup[i]->findData(id) : -1;
            if (at >= 0)
                m_lookup[i]->setCurrentIndex(at);
        } catch (const DbError &) {
        }
    }
    auto *party = new QGroupBox(u8("Επιλογή Πελάτη/Προμηθευτή"), this);
    auto *pl = new QGridLayout(party);
    static const char *codes[2] = {"Customer_Code", "Supplier_Code"};
    static const char *names[2] = {"Customer_Name", "Supplier_Name"};
    static const char *labels[2] = {"Κωδικός Πελάτη :", "Κωδικός Προμηθευτή :"};
    // The arrays count the sides from 0, while pick() and setParty() take 1 for the customer and 2
    // for the supplier; hence the side + 1 in the connections below.
    for (int side = 0; side < 2; ++side) {
        m_code[side] = new QLineEdit(party);
        m_code[side]->setObjectName(QLatin1String(codes[side]));
        m_name[side] = new QLineEdit(party);
        m_name[side]->setObjectName(QLatin1String(names[side]));
        m_name[side]->setReadOnly(true);
        auto *more = new QPushButton(QStringLiteral("…"), party);
        more->setObjectName(QLatin1String(codes[side]) + QStringLiteral("_btn"));
        pl->addWidget(new QLabel(u8(labels[side]), party), side, 0);
        pl->addWidget(m_code[side], side, 1);
        pl->addWidget(more, side, 2);
        pl->addWidget(m_name[side], side, 3);
        // Enter searches for the typed code, while the button ignores the text and asks for the
        // full choice.
        connect(m_code[side], &QLineEdit::returnPressed, this, [this, side] { pick(side + 1, true); });
        connect(more, &QPushButton::clicked, this, [this, side] { pick(side + 1, false); });
    }
    filters()->addRow(party);
    auto *cash = new QCheckBox(u8(" Να συμπεριληφθούν κινήσεις μετρητών"), this);
    cash->setObjectName(QStringLiteral("Cash"));
    cash->setChecked(true);
    // Left unticked while the cash box is ticked, because validate() accepts exactly one of the
    // two. The window can thus be run as it opens.
    auto *noCash = new QCheckBox(u8(" Να συμπεριληφθούν κινήσεις χωρίς μετρητά"), this);
    noCash->setObjectName(QStringLiteral("NoCash"));
    filters()->addRow(cash);
    filters()->addRow(noCash);
    addSingleStorage();
    addPeriod();
    setStartDate(QDate::currentDate());
    filters()->addRow(new QLabel(u8("Το σύνολο τρέχοντος έτους είναι το άθροισμα του ταμείου από 31/12 έως και την προηγούμενη ημέρα της αρχής"
                                    " της εκτύπωσης (για εκτύπωση 2/9/09 έως 2/9/09: από 31/12/08 έως 1/9/09)."),
                                 this));
    auto *totals = new QWidget(this);
    auto *tl = new QHBoxLayout(totals);
    tl->setContentsMargins(0, 0, 0, 0);
    // Makes one read-only amount box with its label and returns it for the member that will fill
    // it. It captures by reference, which is fine as it is called only within this constructor.
    const auto field = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(totals);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        tl->addWidget(new QLabel(u8(label), totals));
        tl->addWidget(e);
        return e;
    };
    m_balance = field("Ypolipo_Output", "Σύνολο :");
    m_year = field("YpolipoXronias_Output", "+ τρέχ. έτους");
    m_total = field("SynolikoYpoloipo", "=");
    filters()->addRow(totals);

    m_print->setText(u8("Εκτύπωση αποτελεσμάτων"));
    auto *menu = new QMenu(this);
    QAction *detail = menu->addAction(u8("Εκτύπωση αποτελεσμάτων"));
    QAction *byType = menu->addAction(u8("ανά τύπο Κινήσεων"));
    m_print->setMenu(menu);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Reads the three boxes when it is called, so the print carries the balances of the latest
    // run. The print lambdas hold it by value, because this local is gone once the constructor
    // returns.
    const auto balanceLine = [this] {
        return u8("Υπόλοιπο: ") + m_balance->text() + u8(" + Τρέχ. έτους: ") + m_year->text() + u8(" = ") + m_total->text();
    };
    printAs(detail, [this, balanceLine] {
        report::ListPrint p;
        p.layout = QStringLiteral("tameio_results.rtm");
        p.documentName = u8("Εκτύπωση Κινήσεων Ταμείου");
        p.title = u8("Αναλυτική Κατάσταση Κινήσεων Ταμείου   Αποθ.Χώρος: ") + storageText();
        p.labels = {{QStringLiteral("PeriodTitle"), periodText()}, {QStringLiteral("BalanceLine"), balanceLine()}};
        return p;
    });
    // Type is both the group and the sort field: the rows of one type must follow one another, or
    // a group would be broken into several parts.
    printAs(byType, [this, balanceLine] {
        report::ListPrint p;
        p.layout = QStringLiteral("tameio_grouped.rtm");
        p.documentName = u8("Εκτύπωση Κινήσεων Ταμείου");
        p.title = u8("Συγκεντρωτική Κατάσταση Κινήσεων Ταμείου   Αποθ.Χώρος: ") + storageText();
        p.groupField = QStringLiteral("Type");
        p.sortFields = {QStringLiteral("Type")};
        p.labels = {{QStringLiteral("PeriodTitle"), periodText()}, {QStringLiteral("BalanceLine"), balanceLine()}};
        return p;
    });
    // The print belongs to the result actions here, as both its entries print the listed rows; it
    // therefore starts disabled with the others.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        if (a)
            a->setEnabled(false);
}

// Empties the id and both sides first and fills them only when the party is found, so an id of 0
// or an unknown one leaves no party at all. The side must be 1 or 2 whenever an id is given, as it
// indexes the boxes less one.
void TReport_Tameio_form::setParty(int side, qint64 id)
{
    // One party at a time: choosing one empties the other side's fields.
    m_party = 0;
    for (int s = 0; s < 2; ++s) {
        m_code[s]->clear();
        m_name[s]->clear();
    }
    report::PartyNames names;
    if (id <= 0 || !report::partyCodeNames(m_db, m_session.Company_ID, side, id, &names))
        return;
    m_party = id;
    m_code[side - 1]->setText(names.code);
    m_name[side - 1]->setText(names.lastName + u' ' + names.firstName);
}

// The search itself is done by the pickParty callback, and without one nothing happens. Typing "
// 12 " searches for "12"; an empty box and the button both search for "*". If nothing is picked
// the earlier party stays, and a typed code is selected so that it can be typed over.
void TReport_Tameio_form::pick(int side, bool typed)
{
    if (!pickParty)
        return;
    const QString text = typed ? m_code[side - 1]->text().trimmed() : QStringLiteral("*");
    const int id = pickParty(side, text.isEmpty() ? QStringLiteral("*") : text);
    if (id > 0)
        setParty(side, id);
    else if (typed)
        m_code[side - 1]->selectAll();
}

// Exactly one of the two boxes must be ticked: none and both are refused, each with its own
// message. An empty text lets the run go on.
QString TReport_Tameio_form::validate() const
{
    const auto *cash = findChild<QCheckBox *>(QStringLiteral("Cash"));
    const auto *noCash = findChild<QCheckBox *>(QStringLiteral("NoCash"));
    const bool c = cash && cash->isChecked(), n = noCash && noCash->isChecked();
    if (!c && !n)
        return u8("Επιλέξτε ποιές κινήσεις θα συμπεριληφθούν.");
    if (c && n)
        return u8("Επιλέξτε μία από τις δύο επιλογές (κινήσεις μετρητών),(κινήσεις χωρίς μετρητά)");
    return QString();
}

// The party comes from m_party, which only setParty() changes, and not from the text in the code
// box. Party and storage are sent as text, or as null when none is chosen, whereas a journal left
// out is sent as 0.
Params TReport_Tameio_form::parameters() const
{
    const auto *cash = findChild<QCheckBox *>(QStringLiteral("Cash"));
    const auto *noCash = findChild<QCheckBox *>(QStringLiteral("NoCash"));
    return {{QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Customer_ID"), m_party > 0 ? QVariant(QString::number(m_party)) : QVariant()},
            {QStringLiteral("@CustomersCalendar"), journal(0)},
            {QStringLiteral("@SuppliersCalendar"), journal(1)},
            {QStringLiteral("@LogariasmoiCalendar"), journal(2)},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Cash"), cash && cash->isChecked()},
            {QStringLiteral("@NoCash"), noCash && noCash->isChecked()},
            {QStringLiteral("@ShopStorage_ID"), storageId().isNull() ? QVariant() : QVariant(storageId().toString())},
            {QStringLiteral("@RecursiveRun"), false}};
}

void TReport_Tameio_form::beforeRows(ResultSet &rows)
{
    Q_UNUSED(rows);
    // The two balances are outputs of the same run, also when it returned no rows.
    const Money period = Money::fromVariant(runOutput(QStringLiteral("@Ypolipo_Output")));
    const Money year = Money::fromVariant(runOutput(QStringLiteral("@YpolipoXronias_Output")));
    m_balance->setText(moneyText(period));
    m_year->setText(moneyText(year));
    // Adds the two amounts and not the formatted texts: 120.00 for the period and 30.00 for the
    // year show 150.00. The print's balance line takes its figures from these boxes.
    m_total->setText(moneyText(period + year));
}

// The journals are cleared by the base class. With an id of 0 setParty() empties both sides, so
// the 1 does not limit it to the customer. The two cash boxes are not touched here.
void TReport_Tameio_form::resetOwn()
{
    CashJournalsForm::resetOwn();
    setParty(1, 0);
}

// ---- total debits and credits ----

TReport_AllTransactions_form::TReport_AllTransactions_form(QWidget *parent)
    : TReport_AllTransactions_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Uses the journals, storage and period of the cash flow but has no party, cash boxes or balances,
// so it needs neither validate() nor beforeRows() of its own.
TReport_AllTransactions_form::TReport_AllTransactions_form(Database &db, Session &session, QWidget *parent)
    : CashJournalsForm(db, session,
                       {QStringLiteral("TReport_AllTransactions_form"), QStringLiteral("Report_AllTransactions_form"), u8(" Συνολικές Χρεωπιστώσεις"),
                        u8("Εκτυπώσεις Ταμείου"), u8("Συνολικές Χρεωπιστώσεις")},
                       flowColumns(false), parent)
{
    addJournals();
    addSingleStorage();
    addPeriod();
    setStartDate(QDate::currentDate());
    m_print->setText(u8("Εκτύπωση αποτελεσμάτων"));
    auto *menu = new QMenu(this);
    QAction *detail = menu->addAction(u8("Εκτύπωση αποτελεσμάτων"));
    QAction *byType = menu->addAction(u8("ανά τύπο Κινήσεων"));
    QAction *byDay = menu->addAction(u8("ανά Ημέρα"));
    m_print->setMenu(menu);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        button->setPopupMode(QToolButton::InstantPopup);
    printAs(detail, [this] {
        report::ListPrint p;
        p.layout = QStringLiteral("tameio_results.rtm");
        p.documentName = u8("Εκτύπωση Συνολικών Χρεωπιστώσεων");
        p.title = u8("Αναλυτική Κατάσταση Κινήσεων Ταμείου   Αποθ.Χώρος: ") + storageText();
        // The layout is the one the cash flow prints with, and its balance line is passed empty
        // because this window has no balances to show.
        p.labels = {{QStringLiteral("PeriodTitle"), periodText()}, {QStringLiteral("BalanceLine"), QString()}};
        return p;
    });
    printAs(byType, [this] {
        report::ListPrint p;
        p.layout = QStringLiteral("tameio_grouped.rtm");
        p.documentName = u8("Εκτύπωση Συνολικών Χρεωπιστώσεων");
        p.title = u8("Συγκεντρωτική Κατάσταση Κινήσεων Ταμείου   Αποθ.Χώρος: ") + storageText();
        p.groupField = QStringLiteral("Type");
        p.sortFields = {QStringLiteral("Type")};
        p.labels = {{QStringLiteral("PeriodTitle"), periodText()}, {QStringLiteral("BalanceLine"), QString()}};
        return p;
    });
    // The rows are ordered by date and, within a day, by the movement's description. This layout
    // gets no title; the storage goes in a label of its own, and the period has its own wording.
    printAs(byDay, [this] {
        report::ListPrint p;
        p.layout = QStringLiteral("tameio_perday.rtm");
        p.documentName = u8("Σύνολο Χρεωπιστώσεων");
        p.sortFields = {QStringLiteral("CustomerTransaction_Date"), QStringLiteral("Transaction_Description")};
        p.labels = {{QStringLiteral("PeriodTitle"), u8("Από: ") + dmy(startDate()) + u8(" Έως: ") + dmy(endDate())},
                    {QStringLiteral("StorageTitle"), storageText()}};
        return p;
    });
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    for (QAction *a : std::as_const(m_resultActions))
        if (a)
            a->setEnabled(false);
}

// The journals, dates and storage follow the same rules as in the cash flow: 0 for a journal left
// out, null for an empty date or no storage. The type is fixed at 0, as the window offers no
// choice for it.
Params TReport_AllTransactions_form::parameters() const
{
    return {{QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@CustomersCalendar"), journal(0)},
            {QStringLiteral("@SuppliersCalendar"), journal(1)},
            {QStringLiteral("@LogariasmoiCalendar"), journal(2)},
            {QStringLiteral("@Start_Date"), day(startDate())},
            {QStringLiteral("@End_Date"), day(endDate())},
            {QStringLiteral("@Type"), 0},
            {QStringLiteral("@ShopStorage_ID"), storageId().isNull() ? QVariant() : QVariant(storageId().toString())}};
}

// Each window is registered under its class name. CashJournalsForm is not among them, as it is
// only the shared base and has no constructor that takes just a parent.
KOVIRA_REGISTER_FORM(TReport_AnalysisDay_form);
KOVIRA_REGISTER_FORM(TReport_AllTameioAnalysis_form);
KOVIRA_REGISTER_FORM(TReport_Tameio_form);
KOVIRA_REGISTER_FORM(TReport_AllTransactions_form);

} // namespace kovira
