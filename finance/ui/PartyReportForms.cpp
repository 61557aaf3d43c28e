/*
 * Runs the reports on customers and suppliers: ledgers, trial balance, statistics, balance ageing,
 * turnover, balances and parties without movement. A constructor gives the frame its columns and
 * lays out the filters; parameters turns those filters into the arguments of the report's
 * procedure, and prepareRun fills in a choice the run can't do without. Where the view depends on
 * the answer, beforeRows and afterRows fit the grid, the chart and the captions to the rows.
 * customerType is shared by filters, captions and parameters: 2 means suppliers. The turnover and
 * balance reports also keep state from their last run for later steps.
 */
#include "finance/ui/PartyReportForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "finance/model/PartyReportPrints.h"
#include "finance/ui/BarChart.h"
#include "parties/procedures/PartyMessages.h"
#include "reports/ui/ReportPrinter.h"
#include "core/model/util/Numbers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QLineEdit>
#include <QLocale>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// An invalid date becomes a null value, so an empty date filter is passed on as null. A valid date
// is sent as the start of its day.
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// Summing is off unless asked for. Running figures such as Proodeftika_Xrewsh in the analytic
// ledger are made here with ColumnType::Money, because each row already contains the rows before
// it and a sum would count them again. money is for amounts that can be added.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true,
               SummaryKind summary = SummaryKind::None)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.summary = summary;
    return c;
}
GridColumn money(const char *field, const char *caption, bool visible = true)
{
    return col(field, caption, ColumnType::Money, visible, SummaryKind::Sum);
}
// The column starts out of sight but its value is still in the rows: openRowParty, for one, reads
// Customer_ID through rowValue.
GridColumn hidden(const char *field, const char *caption = "", ColumnType type = ColumnType::Text)
{
    return col(field, caption, type, false);
}

// The party's columns offered by the column chooser of most reports.
QList<GridColumn> partyExtras()
{
    return {hidden("Customer_ID", "", ColumnType::Integer), hidden("Customer_CustomerType", "", ColumnType::Integer),
            hidden("customer_firstname", "Όνομα"), hidden("customer_address", "Διεύθυνση"), hidden("customer_district", "Περιοχή"),
            hidden("customer_city", "Πόλη"), hidden("customer_zipcode", "Τ.Κ."), hidden("customer_phone1", "Τηλ. 1"),
            hidden("customer_phone2", "Τηλ. 2"), hidden("customer_cellphone", "Κινητό"), hidden("customer_email", "e-mail"),
            hidden("customer_fax", "Fax"), hidden("customer_afm", "Α.Φ.Μ."), hidden("customer_balance", "Υπόλοιπο", ColumnType::Money),
            hidden("customer_sumtziros", "Τζίρος", ColumnType::Money)};
}

ReportForm::Texts texts(const char *cls, const char *caption, const char *title, const char *layout = "")
{
    // The second text is the class name without its leading T: TReport_Customers_geniko_form gives
    // Report_Customers_geniko_form. A report that names no layout passes an empty one.
    return {QString::fromLatin1(cls), QString::fromLatin1(cls).mid(1), u8(caption), QString(), u8(title), QString::fromLatin1(layout)};
}

Database &mainDb() { return DataModule::instance()->Varnholt(); }
// Used with mainDb by the constructors that take only a parent. A session must be current before
// such a report is made, since the pointer is dereferenced at once.
Session &mainSession() { return *Session::current(); }

void setCombo(QComboBox *c, const QVariant &id)
{
    const int i = id.isNull() ? -1 : c->findData(id);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

// Entry 0 is blank and carries null data, so it stands for no choice: the parameters test
// currentData for null, and the resets go back to index 0. Keep the blank entry first, or a reset
// would pick a real item.
QComboBox *listCombo(QWidget *parent, const char *name, const lists::Items &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        c->addItem(title, id);
    return c;
}

// The position of a caption becomes the button's id, and the reports branch on that id, so a new
// option belongs at the end of the list. At least one caption is needed, as button 0 is checked
// without a test. Checking it here emits no idClicked, so no handler runs for the default.
QButtonGroup *radioGroup(QWidget *parent, const char *name, const char *title, const QStringList &captions, QFormLayout *into)
{
    auto *box = new QGroupBox(u8(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), box);
        layout->addWidget(b);
        group->addButton(b, i);
    }
    group->button(0)->setChecked(true);
    into->addRow(box);
    return group;
}

// The index of the entry is sent as @BalanceType: 0 is all balances without the zero ones, 1 all
// of them, 2 the positive and 3 the negative. Changing the order of the captions would change what
// a run asks for.
QComboBox *balanceKinds(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("balanceType"));
    c->addItems({u8("όλα τα υπόλοιπα χωρίς μηδενικά"), u8("όλα τα υπόλοιπα"), u8("μόνο θετικά υπόλοιπα"), u8("μόνο αρνητικά υπόλοιπα")});
    return c;
}

// A page beside the results with the chart of the report's figure.
BarChart *chartPage(QTabWidget *pages, QWidget **tab)
{
    *tab = new QWidget(pages);
    (*tab)->setObjectName(QStringLiteral("Chart_tab"));
    auto *layout = new QVBoxLayout(*tab);
    auto *chart = new BarChart(*tab);
    chart->setObjectName(QStringLiteral("Chart"));
    layout->addWidget(chart);
    pages->addTab(*tab, u8("Γράφημα"));
    // The tab can't be opened until a report's afterRows has values for the chart and enables it.
    pages->setTabEnabled(pages->indexOf(*tab), false);
    return chart;
}

// Gives one entry per row, in the order of the rows. A list of pairs is used and not a map, so two
// parties with the same last name keep their own bars.
QList<QPair<QString, Money>> chartValues(const GridTableModel &m, const QString &field)
{
    QList<QPair<QString, Money>> out;
    const int name = m.columnIndex(QStringLiteral("customer_lastname")), value = m.columnIndex(field);
    for (int r = 0; r < m.rowCount(); ++r)
        out << qMakePair(m.value(r, name).toString(), Money::fromVariant(m.value(r, value)));
    return out;
}

// The chart on a printer the user picks, scaled to the page.
void printChart(QWidget *chart, const QString &title, QWidget *parent)
{
    QPrinter printer;
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The painter is opened only after the dialog is accepted, so it starts with the printer and
    // the page the user picked; a cancelled dialog prints nothing.
    QPainter p(&printer);
    const QRect page = p.viewport();
    // The smaller of the two ratios keeps the whole chart on the page without distorting it. A
    // chart of 800 x 400 on a page of 4800 x 6600 gives 6 and 16.5; with 6 it comes out as 4800 x
    // 2400.
    const double scale = std::min(double(page.width()) / chart->width(), double(page.height()) / chart->height());
    p.scale(scale, scale);
    chart->render(&p);
}

} // namespace

// ---- shared ------------------------------------------------------------------------

LedgerReportForm::LedgerReportForm(Database &db, Session &session, Texts t, QList<GridColumn> columns, QWidget *parent)
    : ListReportForm(db, session, std::move(t), std::move(columns), parent)
{
}

// Renames the headers of the columns listed in m_nameColumns to the side now chosen. A listed
// field that the grid lacks is passed over, so the list may be longer than one report's columns.
void LedgerReportForm::sideChanged()
{
    for (const QString &f : std::as_const(m_nameColumns)) {
        const int c = results().columnIndex(f);
        if (c >= 0)
            results().setColumnCaption(c, nameCaption());
    }
}

QString LedgerReportForm::nameCaption() const { return customerType() == 2 ? u8("Προμηθευτής") : u8("Πελάτης"); }

void LedgerReportForm::addMonthYear(const QString &label, bool currentMonth)
{
    auto *row = new QHBoxLayout;
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("date1"));
    // The blank entry in front makes the index of the box equal to the month number: 0 is no
    // month, 3 is March. month and setMonth rely on this and do no conversion.
    m_month->addItem(QString());
    m_month->addItems({u8("Ιανουάριος"), u8("Φεβρουάριος"), u8("Μάρτιος"), u8("Απρίλιος"), u8("Μάιος"), u8("Ιούνιος"), u8("Ιούλιος"),
                       u8("Αύγουστος"), u8("Σεπτέμβριος"), u8("Οκτώβριος"), u8("Νοέμβριος"), u8("Δεκέμβριος")});
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("Year"));
    m_year->setRange(1900, 2222);
    m_year->setValue(QDate::currentDate().year());
    row->addWidget(m_month);
    row->addWidget(new QLabel(u8("Έτος"), this));
    row->addWidget(m_year);
    row->addStretch();
    filters()->addRow(label, row);
    // The reports that need the user to pick the month leave it blank; the ageing report starts on
    // today's month.
    if (currentMonth)
        setMonth(QDate::currentDate().month());
}

// The month and year editors exist only in reports that called addMonthYear. The getters give 0
// for the others, and the setters do nothing there.
int LedgerReportForm::month() const { return m_month ? m_month->currentIndex() : 0; }
void LedgerReportForm::setMonth(int month)
{
    // A month outside 0 to 12 falls back to the blank entry: setMonth(13) leaves no month chosen.
    if (m_month)
        m_month->setCurrentIndex(month >= 0 && month <= 12 ? month : 0);
}
int LedgerReportForm::year() const { return m_year ? m_year->value() : 0; }
void LedgerReportForm::setYear(int year)
{
    if (m_year)
        m_year->setValue(year);
}

// The row's own side wins over the filter, since the filter may have been changed after the rows
// were fetched. The form's side is used only where the row carries none.
void LedgerReportForm::openRowParty(int row)
{
    const QVariant side = rowValue(row, QStringLiteral("Customer_CustomerType"));
    openPartyCard(rowValue(row, QStringLiteral("Customer_ID")).toLongLong(), side.isNull() ? customerType() : side.toInt());
}

// Adds the entry that opens the unpaid documents of the row's party. The new window is filled
// through object names and a property and not through its type, so this code needs no header of
// that form, but the names must match the ones the form gives its editors.
void LedgerReportForm::addUnpaidAction(QMenu *menu, int row)
{
    QAction *balances = menu->addAction(u8("Υπόλοιπα Παραστατικών"));
    balances->setObjectName(QStringLiteral("balances_btn"));
    // The unpaid-documents report opens once it is built.
    balances->setEnabled(FormRegistry::global().has(QStringLiteral("TReport_Vouchers_FinalBalance_Form")));
    // The row number is fixed when the menu is built, while the row's values are read when the
    // entry is clicked. create can still return null, and then nothing opens.
    connect(balances, &QAction::triggered, this, [this, row] {
        QWidget *w = FormRegistry::global().create(QStringLiteral("TReport_Vouchers_FinalBalance_Form"));
        if (!w)
            return;
        FormWindows::showInArea(w, this);
        const QVariant side = rowValue(row, QStringLiteral("Customer_CustomerType"));
        w->setProperty("CustomerType", side.isNull() ? customerType() : side.toInt());
        // Each pair is the name of an editor in the opened window and the field of this row that
        // fills it. An editor that isn't found is skipped. The click on the search button comes
        // last, so that the search already sees the side and the names.
        for (const auto &[name, field] : {std::pair{"code1", "customer_code"}, {"customer_lastname", "customer_lastname"},
                                          {"Customer_FirstName", "customer_firstname"}})
            if (auto *e = w->findChild<QLineEdit *>(QLatin1String(name)))
                e->setText(rowValue(row, QLatin1String(field)).toString());
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("refresh_btn")))
            b->click();
    });
}

// Takes a function and not a ready menu, because the entries depend on the row and the side at the
// moment of the right click. The function may return null, as rowMenu does without a focused row,
// and then no menu appears.
void LedgerReportForm::menuOnRows(const std::function<QMenu *()> &build)
{
    grid()->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid()->view(), &QWidget::customContextMenuRequested, this, [this, build](const QPoint &pos) {
        // An item view reports the position of the click in the coordinates of its viewport, so
        // the viewport does the mapping. Mapping from the view itself would shift the menu by the
        // height of the header. popup returns at once, so the menu has to outlive this handler.
        if (QMenu *m = build())
            m->popup(grid()->view()->viewport()->mapToGlobal(pos));
    });
}

// The action leaves m_resultActions before it is disabled, so code that switches the whole list on
// can't bring it back.
void LedgerReportForm::notBuilt(QAction *action)
{
    m_resultActions.removeAll(action);
    action->setEnabled(false);
}

// Gives the month's name and the year for print titles, as in "Μάρτιος 2024". Without a chosen
// month only a space and the year remain.
QString LedgerReportForm::monthYear() const
{
    return (m_month ? m_month->currentText() : QString()) + u' ' + QString::number(year());
}

// ---- analytic ledger ---------------------------------------------------------------

TReport_Customers_analytiko_form::TReport_Customers_analytiko_form(QWidget *parent)
    : TReport_Customers_analytiko_form(mainDb(), mainSession(), parent)
{
}

TReport_Customers_analytiko_form::TReport_Customers_analytiko_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(db, session, texts("TReport_Customers_analytiko_form", " Αναλυτικό Καθολικό", "Αναλυτικό Καθολικό"),
                      QList<GridColumn>{col("customer_code", "Κωδικός"), col("CustomerTransaction_Date", "Ημερομηνία", ColumnType::Date),
                                        hidden("transaction_code", "Κ.Κ."), col("Parastatiko", "Παραστατικό"),
                                        col("CustomerTransaction_VoucherNumber", "Νο.Παραστ."), col("customer_lastname", "Πελάτης"),
                                        col("Aitiologia", "Αιτιολογία Κίνησης"), col("transaction_description", "Κίνηση"),
                                        money("CustomerTransaction_XrewshValue", "Χρέωση"), money("CustomerTransaction_PistwshValue", "Πίστωση"),
                                        col("Proodeftika_Xrewsh", "Προοδ. Χρέωση", ColumnType::Money, false),
                                        col("Proodeftika_Pistwsh", "Προοδ. Πίστωση", ColumnType::Money, false),
                                        col("Remaining_Xrewsh", "Υπόλοιπο Χρέωση", ColumnType::Money, false),
                                        col("Remaining_Pistwsh", "Υπόλοιπο Πίστωση", ColumnType::Money, false),
                                        hidden("CustomerTransaction_Customer_ID", "", ColumnType::Integer),
                                        hidden("CustomerTransaction_id", "", ColumnType::Integer)}
                          + partyExtras(),
                      parent)
{
    addParty();
    addPeriod();
    addPartyJournal(u8("Ημερολόγιο :"));
    setJournal(1);
    grid()->setGroupFields({QStringLiteral("customer_lastname")});
    m_customise->setVisible(false);
    // The lambda captures the form, so the period in the title is read when the frame asks for the
    // print and not when the window is built. An open start or end leaves its place in the title
    // blank.
    printAs([this] {
        finance::ListPrint print = finance::ledgerPrint();
        const auto shown = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        print.labels << std::pair{QStringLiteral("PeriodTitle"), u8("Γενικό από ") + shown(startDate()) + u8(" έως ") + shown(endDate())};
        return print;
    });
}

// An empty text means the filters can be run. Only a start without an end is refused; an end alone
// passes, and so does a period left wholly empty.
QString TReport_Customers_analytiko_form::validate() const
{
    if (startDate().isValid() && !endDate().isValid())
        return u8("Δεν έχει συμπληρωθεί τελική Ημερομηνία");
    return QString();
}

// The one code of the party filter is sent as both ends of the code range, which narrows the range
// to that party.
Params TReport_Customers_analytiko_form::parameters() const
{
    return {{QStringLiteral("@CalendarCustomer_id"), journalId()}, {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@End_Customer_Code"), partyCode()},   {QStringLiteral("@Start_Date"), dateValue(startDate())},
            {QStringLiteral("@End_Date"), dateValue(endDate())},   {QStringLiteral("@CustomerType"), customerType()}};
}

void TReport_Customers_analytiko_form::resetOwn() { setJournal(0); }

// ---- general ledger and trial balance ---------------------------------------------

TReport_Customers_geniko_form::TReport_Customers_geniko_form(QWidget *parent)
    : TReport_Customers_geniko_form(mainDb(), mainSession(), parent)
{
}

// Hands the columns to the shared constructor below and adds only its own print. The titles take
// the month from monthYear at the time the print is asked for.
TReport_Customers_geniko_form::TReport_Customers_geniko_form(Database &db, Session &session, QWidget *parent)
    : TReport_Customers_geniko_form(
          db, session, texts("TReport_Customers_geniko_form", " Γενικό Καθολικό", "Γενικό Καθολικό"),
          QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"), money("Proodeftika_Xrewsh", "Χρέωση Προηγ.Μηνών"),
                            money("Proodeftika_Pistwsh", "Πίστωση Προηγ.Μηνών"), money("Remaining", "Υπόλοιπο Προηγ.Μηνών"),
                            money("month_XrewshValue", "Χρέωση Μηνός"), money("month_PistwshValue", "Πίστωση Μηνός"),
                            money("month_Remaining", "Υπόλοιπο Μηνός"), hidden("Customer_ID", "", ColumnType::Integer),
                            hidden("Customer_CustomerType", "", ColumnType::Integer), hidden("customer_firstname", "Όνομα")},
          true, parent)
{
    printAs([this] {
        finance::ListPrint print;
        print.layout = QStringLiteral("party_general_ledger.rtm");
        print.documentName = u8("Εκτύπωση Γενικού Καθολικού");
        print.title = u8("ΓΕΝΙΚΟ ΚΑΘΟΛΙΚΟ - ") + monthYear();
        return print;
    });
}

// Shared with the trial balance, which passes its own texts and columns and false for journal.
// Without the journal no such filter is made, and the trial balance's parameters leave out
// @CalendarCustomer_id to match.
TReport_Customers_geniko_form::TReport_Customers_geniko_form(Database &db, Session &session, Texts t, QList<GridColumn> columns, bool journal,
                                                             QWidget *parent)
    : LedgerReportForm(db, session, std::move(t), std::move(columns), parent)
{
    addParty();
    addMonthYear(u8("Επιλογή Μηνός :"), false);
    if (journal) {
        addPartyJournal(u8("Επιλογή Κινήσεων από ημερολόγιο :"));
        setJournal(1);
    }
    m_customise->setVisible(false);
    // activated comes only from a choice made by the user, so setMonth called from code doesn't
    // move the focus. The search button must exist in the frame, as the result of findChild is
    // used directly.
    connect(m_month, &QComboBox::activated, this, [this] { findChild<QPushButton *>(QStringLiteral("refresh_btn"))->setFocus(); });
}

// A month is required here because parameters builds a date from it, and month 0 gives no valid
// QDate. The user is told, and January is then chosen in the box, so the screen shows what the run
// uses.
void TReport_Customers_geniko_form::prepareRun()
{
    if (month() == 0) {
        tell(u8("Δεν έχετε επιλέξει μήνα."));
        setMonth(1);
    }
}

// The month goes in as its first day: March of 2024 is sent as 1 March 2024 at the start of the
// day. Only that one date is passed, with no end date beside it.
Params TReport_Customers_geniko_form::parameters() const
{
    return {{QStringLiteral("@CalendarCustomer_id"), journalId()},
            {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@Start_Date"), QDate(year(), month(), 1).startOfDay()},
            {QStringLiteral("@CustomerType"), customerType()}};
}

void TReport_Customers_geniko_form::resetOwn() { setMonth(0); }

TReport_Customers_Isozygio_form::TReport_Customers_Isozygio_form(QWidget *parent)
    : TReport_Customers_Isozygio_form(mainDb(), mainSession(), parent)
{
}

// Reuses the general ledger's form for its month filter and its prepareRun, so a trial balance
// without a month is also moved to January. Only the columns, the print and the parameters differ.
TReport_Customers_Isozygio_form::TReport_Customers_Isozygio_form(Database &db, Session &session, QWidget *parent)
    : TReport_Customers_geniko_form(
          db, session, texts("TReport_Customers_Isozygio_form", " Ισοζύγιο Πελατών", "Ισοζύγιο"),
          QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"), money("APOGRAFH_XrewshValue", "Απογραφή Χρέωση"),
                            money("APOGRAFH_PistwshValue", "Απογραφή Πίστωση"), money("THISYEAR_XrewshValue", "Προηγούμενη Χρέωση"),
                            money("THISYEAR_PistwshValue", "Προηγούμενη Πίστωση"), money("MHNA_XrewshValue", "Μήνα Χρέωση"),
                            money("MHNA_PistwshValue", "Μήνα Πίστωση"), money("MHNA_Ypoloipo", "Μήνα Υπόλοιπο"),
                            money("Proodeftika_Xrewsh", "Προοδευτική Χρέωση"), money("Proodeftika_Pistwsh", "Προοδευτική Πίστωση"),
                            money("Proodeftika_Ypoloipo", "Προοδευτικό Υπόλοιπο"), hidden("Customer_ID", "", ColumnType::Integer),
                            hidden("Customer_CustomerType", "", ColumnType::Integer), hidden("customer_firstname", "Όνομα")},
          false, parent)
{
    printAs([this] {
        finance::ListPrint print;
        print.layout = QStringLiteral("party_trial_balance.rtm");
        print.documentName = u8("Εκτύπωση Ισοζυγίου");
        print.title = u8("ΙΣΟΖΥΓΙΟ - ") + monthYear();
        print.nameHead = customerType() == 2 ? u8("Προμηθευτής") : u8("Πελάτης");
        return print;
    });
}

// The journal is missing from these arguments because the constructor asked for no journal filter.
Params TReport_Customers_Isozygio_form::parameters() const
{
    return {{QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@Start_Date"), QDate(year(), month(), 1).startOfDay()},
            {QStringLiteral("@CustomerType"), customerType()}};
}

// ---- statistics --------------------------------------------------------------------

TReport_Customers_statistika_form::TReport_Customers_statistika_form(QWidget *parent)
    : TReport_Customers_statistika_form(mainDb(), mainSession(), parent)
{
}

TReport_Customers_statistika_form::TReport_Customers_statistika_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(db, session,
                      texts("TReport_Customers_statistika_form", " Στατιστικά Πελατών", "Στατιστικά",
                            "Report_Customers_statistika_gridDBTableView1"),
                      QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"),
                                        col("CustomerTransaction_Date", "Ημερομηνία", ColumnType::Date), col("Aitiologia", "Αιτιολογία Κίνσης"),
                                        money("CustomerTransaction_XrewshValue", "Χρέωση"), money("CustomerTransaction_PistwshValue", "Πίστωση"),
                                        col("Proodeftika_Xrewsh", "Προοδ. Χρέωση", ColumnType::Money),
                                        col("Proodeftika_Pistwsh", "Προοδ. Πίστωση", ColumnType::Money), hidden("transaction_code", "Κ.Κ."),
                                        hidden("Parastatiko", "Παραστατικό"), hidden("CustomerTransaction_VoucherNumber", "Νο.Παραστ."),
                                        hidden("transaction_description", "Αιτιολογία Κίνησης"), hidden("storage_title", "Αποθηκευτικός Χώρος"),
                                        hidden("CustomerTransaction_Customer_ID", "", ColumnType::Integer),
                                        hidden("CustomerTransaction_id", "", ColumnType::Integer)}
                          + partyExtras(),
                      parent)
{
    addParty(true);
    addPeriod();
    // The box holds the fund and the doctor together, so that sideChanged can hide both at once
    // and parameters can ask a single widget whether they count.
    m_insurance = new QGroupBox(u8(" Ασφαλιστικά Στοιχεία "), this);
    m_insurance->setObjectName(QStringLiteral("RzGroupBox2"));
    auto *form = new QFormLayout(m_insurance);
    m_fund = listCombo(m_insurance, "tameio_lookup", lists::insuranceFunds(db));
    m_doctor = listCombo(m_insurance, "doctor_lookup", lists::doctors(db, session.Company_ID));
    form->addRow(u8("Ταμείο :"), m_fund);
    form->addRow(u8("Γιατρός :"), m_doctor);
    filters()->addRow(m_insurance);
    // Sets the first state of the group; sideChanged applies the same Program_ID test later,
    // together with the side.
    m_insurance->setVisible(session.Program_ID == 2);
    addPartyJournal(u8("Ημερολόγιο :"));
    setJournal(1);
    addSingleStorage();
    grid()->setGroupFields({QStringLiteral("customer_lastname")});
    printAs([this] {
        finance::ListPrint print;
        print.layout = QStringLiteral("CustomerCalendar_Results.rtm");
        print.documentName = u8("Εκτύπωση Στατιστικών");
        print.subtitle = customerType() == 2 ? u8("Αγορών") : u8("Πωλήσεων");
        // The grid groups by last name, so two parties with the same name share a group there. The
        // print groups by the party's id and keeps them apart.
        print.groupField = QStringLiteral("CustomerTransaction_Customer_ID");
        return print;
    });
}

// Extends the shared renaming with what only this report has: the label of the last name, the
// first-name filter and the insurance group. The widgets are looked up by object name, and one
// that isn't found is skipped.
void TReport_Customers_statistika_form::sideChanged()
{
    LedgerReportForm::sideChanged();
    if (auto *l = findChild<QLabel *>(QStringLiteral("Label4")))
        l->setText(customerType() == 2 ? u8("Επώνυμία") : u8("Επώνυμο"));
    // Suppliers have no first name and no insurance data.
    const bool customers = customerType() == 1;
    for (const char *name : {"Label8", "Customer_FirstName"})
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            w->setVisible(customers);
    // The null test covers a call that comes before the constructor has made the group, which it
    // does after the party filters. Once made, the group needs both conditions: customers and
    // Program_ID 2.
    if (m_insurance)
        m_insurance->setVisible(customers && m_session.Program_ID == 2);
}

Params TReport_Customers_statistika_form::parameters() const
{
    // isVisibleTo asks whether the group would show once the form does, so the answer doesn't
    // depend on the window being on screen already, as isVisible would. The cast is there only
    // because the function takes a pointer to a non-const widget.
    const bool insurance = m_insurance->isVisibleTo(const_cast<TReport_Customers_statistika_form *>(this));
    // A hidden insurance group sends null for the fund and the doctor, even if something is still
    // chosen in the boxes. Otherwise a choice made for customers would go on filtering the
    // suppliers, out of the user's sight.
    auto key = [insurance](QComboBox *c) { return insurance && !c->currentData().isNull() ? QVariant(c->currentData().toString()) : QVariant(); };
    // The first name is handled like the insurance data: its editor is hidden for suppliers, so a
    // text left in it isn't sent for them.
    return {{QStringLiteral("@CalendarCustomer_id"), journalId()},
            {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@End_Customer_Code"), QString()},
            {QStringLiteral("@Customer_FirstName"), customerType() == 1 ? partyFirstName() : QString()},
            {QStringLiteral("@Customer_LastName"), partyLastName()},
            {QStringLiteral("@Customer_Tameio_id"), key(m_fund)},
            {QStringLiteral("@Customer_doctor_id"), key(m_doctor)},
            {QStringLiteral("@ShopStorage_ID"), storageId().isNull() ? QString() : storageId().toString()},
            {QStringLiteral("@Start_Date"), dateValue(startDate())},
            {QStringLiteral("@End_Date"), dateValue(endDate())},
            {QStringLiteral("@CustomerType"), customerType()}};
}

void TReport_Customers_statistika_form::resetOwn()
{
    m_fund->setCurrentIndex(0);
    m_doctor->setCurrentIndex(0);
}

// ---- balance ageing ----------------------------------------------------------------

TReport_Customers_BalanceToDate_form::TReport_Customers_BalanceToDate_form(QWidget *parent)
    : TReport_Customers_BalanceToDate_form(mainDb(), mainSession(), parent)
{
}

TReport_Customers_BalanceToDate_form::TReport_Customers_BalanceToDate_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(
          db, session, texts("TReport_Customers_BalanceToDate_form", " Ενηλικίωση Υπολοίπων", "Ενηλικίωση Υπολοίπων", "CustomersBalanceToDate"),
          QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Επωνυμία"), col("storage_title", "Αποθηκευτικός Χώρος"),
                            money("APOGRAFH_XrewshValue", "Απογραφή Χρέωση"), money("APOGRAFH_PistwshValue", "Απογραφή Πίστωση"),
                            money("THISYEAR_XrewshValue", "Προηγούμενη Χρέωση"), money("THISYEAR_PistwshValue", "Προηγούμενη Πίστωση"),
                            money("MHNA_XrewshValue", "Μήνα Χρέωση"), money("MHNA_PistwshValue", "Μήνα Πίστωση"), money("MHNA_Ypoloipo", "Μήνα Υπόλοιπο"),
                            money("Proodeftika_Xrewsh", "Προοδευτική Χρέωση"), money("Proodeftika_Pistwsh", "Προοδευτική Πίστωση"),
                            money("Proodeftika_Ypoloipo", "Προοδευτικό Υπόλοιπο"), col("Bank_title", "Τράπεζα"), col("BankAccount_Number", "Λογαριασμός"),
                            hidden("customer_contact", "Υπεύθυνος"), hidden("customer_creditlimit", "Πιστωτικό Όριο", ColumnType::Money),
                            hidden("CustomerBalance_ShopStorage_id", "", ColumnType::Integer)}
              + partyExtras(),
          parent)
{
    // The column comes from partyExtras with the caption "Υπόλοιπο" and is renamed for this report
    // alone. Changing the caption in partyExtras would change it in the other reports too.
    results().setColumnCaption(results().columnIndex(QStringLiteral("customer_balance")), u8("Συνολικό Υπόλοιπο"));
    addParty();
    m_kind = balanceKinds(this);
    filters()->addRow(u8("Υπόλοιπα Εύρους :"), m_kind);
    m_grouped = new QCheckBox(u8("Ομαδοποίηση υπολοίπων"), this);
    m_grouped->setObjectName(QStringLiteral("Grouped"));
    filters()->addRow(m_grouped);
    // Starts on today's month, and resetOwn goes back to the same choice.
    addMonthYear(u8("Μήνας :"), true);
    addStorages(false);
    // Its own built-in layout: the statistics' layout name holds another report.
    printAs([this] {
        finance::ListPrint print;
        print.layout = QStringLiteral("Customers_BalanceToDate.rtm");
        print.documentName = u8("Εκτύπωση Ενηλικίωσης Υπολοίπων");
        print.title = u8("ΕΝΗΛΙΚΙΩΣΗ ΥΠΟΛΟΙΠΩΝ   ") + monthYear();
        return print;
    });
    menuOnRows([this] { return rowMenu(); });
}

QMenu *TReport_Customers_BalanceToDate_form::rowMenu()
{
    // Gives null when no row has the focus, and menuOnRows then shows nothing. A menu that is
    // returned deletes itself when it closes, so the caller must not keep it for a second use.
    const int row = grid()->focusedRow();
    if (row < 0)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addUnpaidAction(menu, row);
    return menu;
}

void TReport_Customers_BalanceToDate_form::prepareRun()
{
    // A run covers at least every storage of the list.
    if (storageChecks().storageString().isEmpty())
        selectAllClick();
}

// A blank month is allowed here, unlike in the ledgers, and goes in as null. The index of m_kind
// is the balance kind as listed in balanceKinds. The cast is needed because storageChecks can't be
// called on a const form.
Params TReport_Customers_BalanceToDate_form::parameters() const
{
    return {{QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@End_Month"), month() > 0 ? QVariant(month()) : QVariant()},
            {QStringLiteral("@End_Year"), year()},
            {QStringLiteral("@Storage_id"), const_cast<TReport_Customers_BalanceToDate_form *>(this)->storageChecks().storageString()},
            {QStringLiteral("@CustomerType"), customerType()},
            {QStringLiteral("@BalanceType"), m_kind->currentIndex()},
            {QStringLiteral("@Grouped"), m_grouped->isChecked() ? 1 : 0}};
}

void TReport_Customers_BalanceToDate_form::afterRows()
{
    // Grouped balances aren't split by storage, so the storage column is hidden for them and shown
    // again for the others. This is done after the rows, because new rows reset the grid's columns
    // and would undo it.
    grid()->setColumnVisible(QStringLiteral("storage_title"), !m_grouped->isChecked());
}

void TReport_Customers_BalanceToDate_form::resetOwn() { setMonth(QDate::currentDate().month()); }

// ---- turnover ----------------------------------------------------------------------

namespace {
// These are the field names of the month columns and must stay in calendar order: turnoverColumns
// pairs each one with the caption at the same index, and showView goes through the same list to
// show or hide them.
const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *kMonthCaptions[] = {"Τζίρος Ιανουαρίου", "Τζίρος Φεβρουαρίου", "Τζίρος Μαρτίου",   "Τζίρος Απριλίου",
                                "Τζίρος Μαΐου",      "Τζίρος Ιουνίου",     "Τζίρος Ιουλίου",   "Τζίρος Αυγούστου",
                                "Τζίρος Σεπτεμβρίου", "Τζίρος Οκτωμβρίου", "Τζίρος Νοεμβρίου", "Τζίρος Δεκεμβρίου"};

// Declares the columns of all three views at once: per party, per month and per year. The month
// and year columns start hidden, and showView switches between the sets, so a column added for one
// view must be added there too or it will stay as it is in the others.
QList<GridColumn> turnoverColumns()
{
    QList<GridColumn> c{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"), col("customer_phone1", "Τηλέφωνο 1"),
                        col("customer_address", "Διεύθυνση"), money("customer_sumTziros", "Τζίρος"), col("Salesman_name", "Πωλητής"),
                        col("storage_title", "Αποθήκη"), col("ShopGroup_Title", "Group Καταστημάτων"),
                        hidden("customer_xrewsh_dateoflast", "Τελ. Ημερομηνία Χρέωσης", ColumnType::Date),
                        hidden("customer_pistwsh_dateoflast", "Τελ. Ημερομηνία Πίστωσης", ColumnType::Date),
                        hidden("customer_discount", "Έκπτωση", ColumnType::Decimal), hidden("CustomerGroup_Title", "Ομάδα"),
                        hidden("customer_existsinarchive", "Αρχείο", ColumnType::Bool),
                        hidden("CustomerTransaction_ShopStorage_id", "", ColumnType::Integer), hidden("Shop_ShopGroup_id", "", ColumnType::Integer)};
    for (int m = 0; m < 12; ++m) {
        GridColumn g(QString::fromLatin1(kMonths[m]), u8(kMonthCaptions[m]), ColumnType::Money);
        g.summary = SummaryKind::Sum;
        g.visible = false;
        c << g;
    }
    GridColumn total(QStringLiteral("SumTziros"), u8("Συνολικός Τζίρος"), ColumnType::Money);
    total.summary = SummaryKind::Sum;
    total.visible = false;
    c << total;
    // Year0 to Year10 cover eleven years. Their captions are empty because the years depend on the
    // start date of the run; afterRows fills them in.
    for (int y = 0; y < 11; ++y) {
        GridColumn g(QStringLiteral("Year%1").arg(y), QString(), ColumnType::Money);
        g.summary = SummaryKind::Sum;
        g.visible = false;
        c << g;
    }
    return c + partyExtras();
}
} // namespace

namespace {
// The view, and the report's @Type, of a display option: per month, per year, else per party.
int viewOf(int option) { return option == 1 ? 1 : option == 4 ? 2 : 0; }
} // namespace

TReport_Customer_TopTziros_form::TReport_Customer_TopTziros_form(QWidget *parent)
    : TReport_Customer_TopTziros_form(mainDb(), mainSession(), parent)
{
}

TReport_Customer_TopTziros_form::TReport_Customer_TopTziros_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(db, session, texts("TReport_Customer_TopTziros_form", " Τζίρος Πελατών", "Τζίροι Πελατών", "TopTzirosCustomer_gridDBTableView1"),
                      turnoverColumns(), parent)
{
    addPeriod();
    // The window opens on the whole current year, from 1 January to 31 December. addPeriod comes
    // first, since it makes the editors that receive these dates.
    const int y = QDate::currentDate().year();
    setStartDate(QDate(y, 1, 1));
    setEndDate(QDate(y, 12, 31));
    addParty();
    m_salesman = listCombo(this, "salesman", lists::salesmen(db, session.Company_ID));
    filters()->addRow(u8("Πωλητής :"), m_salesman);
    filters()->addRow(new QLabel(u8("* Αναφέρεται στον Πωλητή Παραστατικού"), this));
    // The order of the captions fixes the option numbers used further down: 1 is per month, 4 per
    // year, 2 and 3 are the groupings by storage and by shop group, and 0 is per party.
    m_options = radioGroup(this, "cxRadioGroup1", " Τρόπος εμφάνισης Τζίρου ",
                           {u8("Εμφάνιση Tζίρου ανά Πελάτη"), u8("Εμφάνιση Τζίρου ανα μήνα αθροιστικά"),
                            u8("Εμφάνιση Τζίρου ανά αποθηκευτικό χώρο"), u8("Εμφάνιση Τζίρου ανά Group Καταστημάτων"),
                            u8("Εμφάνιση Τζίρου ανά έτος αθροιστικά")},
                           filters());
    addStorages(true);
    m_chart = chartPage(pages(), &m_chartTab);
    // Customising waits for rows: afterRows enables it after a run.
    m_customise->setEnabled(false);
    printAs([this] {
        finance::ListPrint print;
        print.layout = QStringLiteral("TopTzirosCustomer_Result.rtm");
        print.documentName = u8("Εκτύπωση Τζίρων");
        print.nameHead = u8("Επώνυμο Πελάτη");
        const auto shown = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        print.labels = {{QStringLiteral("FromDate"), u8("Από ") + shown(startDate())}, {QStringLiteral("ToDate"), u8("Μέχρι ") + shown(endDate())}};
        return print;
    });
    // Reacts to a click without running the report. Option 4 shows the party view for the moment,
    // because the year columns get their captions only from a run, and afterRows then brings the
    // year view. Options 2 and 3 share the party view and differ only in the grouping.
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        // The option shows its view and grouping at once: the grouping after the view's
        // layout, which would bring its own.
        showView(id == 1 ? 1 : 0);
        grid()->setGroupFields(id == 2 ? QStringList{QStringLiteral("storage_title")}
                               : id == 3 ? QStringList{QStringLiteral("ShopGroup_Title")}
                                         : QStringList());
    });
    // Puts the name column on the list that sideChanged renames, so its header follows the choice
    // between customers and suppliers.
    m_nameColumns << QStringLiteral("customer_lastname");
}

void TReport_Customer_TopTziros_form::sideChanged()
{
    LedgerReportForm::sideChanged();
    // The null test covers a change of side that comes before the constructor has made the
    // options.
    if (m_options)
        m_options->button(0)->setText(customerType() == 2 ? u8("Εμφάνιση Tζίρου ανά Προμηθευτή") : u8("Εμφάνιση Tζίρου ανά Πελάτη"));
}

int TReport_Customer_TopTziros_form::option() const { return m_options->checkedId(); }

// Clicks the button and doesn't just check it, because only a click emits idClicked, whose handler
// sets the view and the grouping. A number without a button is ignored.
void TReport_Customer_TopTziros_form::setOption(int option)
{
    if (QAbstractButton *b = m_options->button(option))
        b->click();
}

// Each of the three views keeps its layout under its own name. m_view is used as the index and
// must stay between 0 and 2, which viewOf and the click handler ensure.
QString TReport_Customer_TopTziros_form::layoutSection() const
{
    static const char *const sections[] = {"TopTzirosCustomer_gridDBTableView1", "TopTzirosCustomer_gridDBTableView_Months",
                                           "TopTzirosCustomer_gridDBTableView_Years"};
    return QLatin1String(sections[m_view]);
}

void TReport_Customer_TopTziros_form::leaveView(int type)
{
    // Shown, the window keeps the leaving view's layout and brings the coming one's; before
    // that, showing the window restores the view it starts with.
    if (type == m_view)
        return;
    if (isVisible()) {
        storeLayout(layoutSection());
        m_restoreView = true;
    }
    // Changed only after the layout is stored: layoutSection takes the name from m_view, so an
    // earlier change would write the old view's layout under the new view's name.
    m_view = type;
}

// Makes the columns match a view: 0 party, 1 months, 2 years. It is reached from a click on an
// option and from afterRows. After a run with rows, beforeRows may already have changed m_view;
// m_restoreView then lets the call pass the first test, so the columns still follow.
void TReport_Customer_TopTziros_form::showView(int type)
{
    // The view's columns change with the view only: within it they are the user's.
    if (type == m_view && !m_restoreView)
        return;
    leaveView(type);
    static const QStringList partyView{QStringLiteral("customer_phone1"), QStringLiteral("customer_address"), QStringLiteral("customer_sumTziros"),
                                       QStringLiteral("Salesman_name"), QStringLiteral("storage_title"), QStringLiteral("ShopGroup_Title")};
    // Each set of columns is switched on for its own view and off for the other two, so no column
    // of the view just left remains.
    for (const QString &f : partyView)
        grid()->setColumnVisible(f, type == 0);
    for (const char *m : kMonths)
        grid()->setColumnVisible(QLatin1String(m), type == 1);
    grid()->setColumnVisible(QStringLiteral("SumTziros"), type == 1);
    for (int y = 0; y < 11; ++y)
        grid()->setColumnVisible(QStringLiteral("Year%1").arg(y), type == 2);
    // Comes after the columns are switched, so that the layout the user saved for this view has
    // the last word over the default set. The flag is cleared in any case, and the next call with
    // the same view leaves the columns alone.
    if (m_restoreView)
        restoreLayout(layoutSection());
    m_restoreView = false;
}

// Options 0, 2 and 3 all send 0 as @Type, so the grouping by storage or shop group is the grid's
// work and not a different request. An empty salesman goes in as null.
Params TReport_Customer_TopTziros_form::parameters() const
{
    const int o = option();
    return {{QStringLiteral("@Customer_Type"), customerType()},
            {QStringLiteral("@Customer_Code"), partyCode()},
            {QStringLiteral("@ShopStorage_ID"), const_cast<TReport_Customer_TopTziros_form *>(this)->storageChecks().storageString()},
            {QStringLiteral("@Salesman_ID"), m_salesman->currentData().isNull() ? QVariant() : QVariant(m_salesman->currentData().toString())},
            {QStringLiteral("@Start_Date"), dateValue(startDate())},
            {QStringLiteral("@End_Date"), dateValue(endDate())},
            {QStringLiteral("@Type"), viewOf(o)}};
}

// Works on the answer before the grid takes it: notes the option, leaves the old view and renames
// the year columns. The names have to be changed here, since the grid knows the fields only as
// Year0 to Year10.
void TReport_Customer_TopTziros_form::beforeRows(ResultSet &rows)
{
    // afterRows works from the option and the year noted in this method and not from the filters,
    // so both steps treat the rows as belonging to the same run.
    m_ranOption = option();
    // The rows reset the grid's columns: a run that changes the view (rows to show) keeps
    // the leaving view's layout first.
    if (!rows.rows.isEmpty())
        leaveView(viewOf(m_ranOption));
    // Without a start date the year 1900 is used, so the arithmetic below has a number to work
    // with.
    m_startYear = (startDate().isValid() ? startDate() : QDate(1900, 1, 1)).year();
    if (m_ranOption != 4)
        return;
    // The year columns come named by their year: the oldest is Year0.
    for (QString &c : rows.columns) {
        bool ok = false;
        // Only column names that are wholly a number can be years; a name such as customer_code
        // leaves ok false and stays as it is.
        const int y = c.toInt(&ok);
        // The start year and the ten before it are accepted. With a start in 2024, the column 2014
        // becomes Year0 and 2024 becomes Year10, while 2013 is outside the window and keeps its
        // name.
        if (ok && y > m_startYear - 11 && y <= m_startYear)
            c = QStringLiteral("Year%1").arg(y - (m_startYear - 10));
    }
}

void TReport_Customer_TopTziros_form::afterRows()
{
    const int type = viewOf(m_ranOption);
    showView(type);
    // The captions follow the same counting as beforeRows: with a start in 2024, Year0 reads 2014
    // and Year10 reads 2024. They are set on every run, because another start date moves all of
    // them.
    for (int y = 0; y < 11; ++y)
        results().setColumnCaption(results().columnIndex(QStringLiteral("Year%1").arg(y)), QString::number(m_startYear - 10 + y));
    m_customise->setEnabled(true);
    // Options 2 and 3 use the party view too but get no chart and no print; the option itself is
    // tested and not the view.
    const bool chart = m_ranOption == 0;
    // Only the party view carries the turnover the print sums.
    m_print->setEnabled(chart);
    pages()->setTabEnabled(pages()->indexOf(m_chartTab), chart);
    if (chart) {
        m_chart->setTitle(u8("Ημερομηνίες ") + u8("Από: ") + startDate().toString(QStringLiteral("dd/MM/yyyy")) + u8(" Έως: ")
                          + endDate().toString(QStringLiteral("dd/MM/yyyy")));
        m_chart->setValues(chartValues(results(), QStringLiteral("customer_sumTziros")));
    }
}

void TReport_Customer_TopTziros_form::resetOwn() { m_salesman->setCurrentIndex(0); }

// ---- balances ----------------------------------------------------------------------

namespace {
// The index is the number of the print: 0 by balance with the largest first, 1 by salesman and
// then by name, 2 by name. The print menu's captions are in the same order, so the two lists have
// to change together.
const char *kOrders[] = {"Customer_Balance DESC", "Customer_salesman_id,Customer_LastName ASC", "Customer_LastName ASC"};
}

TReport_Customer_Balance_form::TReport_Customer_Balance_form(QWidget *parent)
    : TReport_Customer_Balance_form(mainDb(), mainSession(), parent)
{
}

// customer_balance has no sum in the grid while the storage's own balance has one. The overall
// figure for the label under the results comes from partiesBalance instead.
TReport_Customer_Balance_form::TReport_Customer_Balance_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(db, session, texts("TReport_Customer_Balance_form", " Υπόλοιπα Πελατών", "Υπόλοιπα", "BalanceCustomer_gridDBTableView1"),
                      QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"), col("customer_firstname", " "),
                                        col("customer_phone1", "Τηλέφωνο 1"), col("salesman_name", "Πωλητής"),
                                        col("customer_balance", "Συνολικό Υπόλοιπο", ColumnType::Money),
                                        money("CustomerStorage_Customer_Balance", "Υπόλοιπο Αποθ.Χώρου"), col("storage_title", "Αποθηκευτικός Χώρος"),
                                        col("ShopGroup_Title", "Group Υποκαταστημάτων"),
                                        col("CustomerCrmApp_date", "Ημερομηνία τελευταίας Επαφής CRM", ColumnType::Date),
                                        col("CustomerCrmApp_Type", "Τύπος τελευταίας επαφής CRM"), hidden("customer_address", "Διεύθυνση"),
                                        hidden("customer_addressnumber", "Αριθμ."), hidden("customer_sumtziros", "Τζίρος", ColumnType::Money),
                                        hidden("customer_xrewsh_dateoflast", "Τελ. Ημερομηνία Χρέωσης", ColumnType::Date),
                                        hidden("customer_pistwsh_dateoflast", "Τελ. Ημερομηνία Πίστωσης", ColumnType::Date),
                                        hidden("customer_fax", "FAX"), hidden("customer_afm", "Α.Φ.Μ."), hidden("customer_district", "Περιοχή"),
                                        hidden("customer_city", "Πόλη"), hidden("customer_zipcode", "Τ.Κ."), hidden("customer_contact", "Υπεύθυνος"),
                                        hidden("customer_email", "email"), hidden("customer_phone2", "Τηλέφωνο 2"), hidden("customer_cellphone", "Κινητό"),
                                        hidden("customer_info", "Παρατηρήσεις"), hidden("customer_freefield1", "Ελ.Πεδίο 1"),
                                        hidden("customer_freefield2", "Ελ.Πεδίο 2"), hidden("customer_freefield3", "Ελ.Πεδίο 3"),
                                        hidden("MonthsFromLastXrewsh", "Μήνες από Χρέωση", ColumnType::Decimal),
                                        hidden("MonthsFromLastPistwsh", "Μήνες από Πίστωση", ColumnType::Decimal),
                                        hidden("Customer_ID", "", ColumnType::Integer), hidden("Customer_CustomerType", "", ColumnType::Integer),
                                        hidden("customer_salesman_id", "", ColumnType::Integer),
                                        hidden("CustomerStorage_ShopStorage_id", "", ColumnType::Integer),
                                        hidden("Shop_ShopGroup_id", "", ColumnType::Integer)},
                      parent)
{
    m_kind = balanceKinds(this);
    filters()->addRow(u8("Υπόλοιπα Εύρους :"), m_kind);
    addParty();
    auto *maxRow = new QHBoxLayout;
    m_maxActive = new QCheckBox(u8(" Ενεργό"), this);
    m_maxActive->setObjectName(QStringLiteral("MaxRecsisActive"));
    m_max = new QSpinBox(this);
    m_max->setObjectName(QStringLiteral("MaxRecs"));
    m_max->setRange(5, 1000000);
    m_max->setValue(10);
    // The limit is off until the box beside it is ticked. parameters then reads the tick and not
    // the number, so the 10 shown here has no effect by itself.
    m_max->setEnabled(false);
    maxRow->addWidget(m_max);
    maxRow->addWidget(m_maxActive);
    maxRow->addStretch();
    filters()->addRow(u8("Εγγραφές :"), maxRow);
    connect(m_maxActive, &QCheckBox::toggled, m_max, &QWidget::setEnabled);
    m_salesman = listCombo(this, "salesman_id", lists::salesmen(db, session.Company_ID));
    filters()->addRow(u8("Πωλητής :"), m_salesman);
    m_options = radioGroup(this, "cxRadioGroup1", " Τρόπος εμφάνισης Υπολοίπου",
                           {u8("Εμφάνιση υπολοίπου ανά πελάτη/προμηθευτή"), u8("Εμφάνιση υπολοίπου ανά αποθηκευτικό χώρο"),
                            u8("Εμφάνιση υπολοίπου ανά Group Καταστημάτων")},
                           filters());
    // Groups the rows already in the grid, without a new run. idClicked comes with a click only,
    // which is why resetOwn clicks option 0.
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        grid()->setGroupFields(id == 1 ? QStringList{QStringLiteral("storage_title")}
                               : id == 2 ? QStringList{QStringLiteral("ShopGroup_Title")}
                                         : QStringList());
    });
    addStorages(true);
    m_chart = chartPage(pages(), &m_chartTab);

    // The print menu: the three orders.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Print_menu"));
    const char *prints[] = {"Εκτύπωση με σειρά Υπολοίπου", "Εκτύπωση ανά πωλητή", "Εκτύπωση με αλφαβητική σειρά"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = menu->addAction(u8(prints[i]));
        a->setObjectName(QStringLiteral("Print%1_btn").arg(i));
        // i is captured by value, so each entry keeps its own order number after the loop has
        // ended.
        connect(a, &QAction::triggered, this, [this, i] { print(i); });
    }
    m_print->setMenu(menu);
    // With the instant popup a click on the button opens the three orders at once. The cast gives
    // null if the toolbar has no tool button for the action, and the mode is then left alone.
    if (auto *b = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_print)))
        b->setPopupMode(QToolButton::InstantPopup);
    // The grid print prints the chart when the chart is shown.
    disconnect(m_printGrid, &QAction::triggered, nullptr, nullptr);
    // The disconnect above drops every connection of the signal, whoever made it. Without it a
    // click would also run the handler that was there before. The new one looks at the page in
    // front: the chart page prints the chart, the first page prints nothing, and the others print
    // the grid.
    connect(m_printGrid, &QAction::triggered, this, [this] {
        if (pages()->currentWidget() == m_chartTab)
            printChart(m_chart, windowTitle(), this);
        else if (pages()->currentWidget() != pages()->widget(0))
            PrintGrid(grid(), windowTitle());
    });
    menuOnRows([this] { return rowMenu(); });
}

void TReport_Customer_Balance_form::sideChanged()
{
    LedgerReportForm::sideChanged();
    const bool customers = customerType() == 1;
    for (const char *f : {"CustomerCrmApp_date", "CustomerCrmApp_Type"}) {
        // The two contact columns come back into view with customers and go with suppliers, on top
        // of the change of captions made by the base.
        grid()->setColumnVisible(QLatin1String(f), customers);
        // Not offered to suppliers: their rows never carry a contact.
        if (!customers)
            grid()->hideDataField(QString::fromLatin1(f).toLower());
    }
}

void TReport_Customer_Balance_form::prepareRun()
{
    // The run never sends an empty storage list.
    if (storageChecks().storageString().isEmpty())
        selectAllClick();
    // A search asks for the order by balance. The prints don't touch m_order; runOrdered puts
    // their order into a copy of the parameters.
    m_order = 0;
}

// @MaxRecords is 0 unless the limit is ticked; the number in the editor is kept but not sent.
// m_order must be a valid index of kOrders, here 0 to 2.
Params TReport_Customer_Balance_form::parameters() const
{
    return {{QStringLiteral("@Customer_Type"), customerType()},
            {QStringLiteral("@Customer_Code"), partyCode()},
            {QStringLiteral("@Start_Balance"), QString()},
            {QStringLiteral("@End_Balance"), QString()},
            {QStringLiteral("@OrderField"), QString::fromLatin1(kOrders[m_order])},
            {QStringLiteral("@ShopStorage_ID"), const_cast<TReport_Customer_Balance_form *>(this)->storageChecks().storageString()},
            {QStringLiteral("@Salesman_ID"), m_salesman->currentData().isNull() ? QVariant() : QVariant(m_salesman->currentData().toString())},
            {QStringLiteral("@BalanceType"), m_kind->currentIndex()},
            {QStringLiteral("@MaxRecords"), m_maxActive->isChecked() ? m_max->value() : 0}};
}

// Refreshes what hangs on the rows: the parameters kept for the prints, the chart and the line
// with the count and the total. runOrdered doesn't come through here, so a print leaves these as
// the last search set them.
void TReport_Customer_Balance_form::afterRows()
{
    // Kept for the prints, which run again with the filters of this run.
    m_lastRun = parameters();
    pages()->setTabEnabled(pages()->indexOf(m_chartTab), true);
    m_chart->setTitle(customerType() == 2 ? u8("Υπόλοιπα Προμηθευτών") : u8("Υπόλοιπα Πελατών"));
    m_chart->setValues(chartValues(results(), QStringLiteral("customer_balance")));
    // The label belongs to the frame and must exist under this name, since it is used without a
    // test.
    findChild<QLabel *>(QStringLiteral("RowCount_lbl"))
        ->setText(u8(" Αποτελέσματα :  ") + QString::number(results().rowCount()) + u8("    Συνολικό Υπόλοιπο :  ")
                  + moneyText(partiesBalance()));
}

Money TReport_Customer_Balance_form::partiesBalance() const
{
    return finance::balanceOncePerParty(const_cast<TReport_Customer_Balance_form *>(this)->results());
}

// Runs the last search again in another order and puts the rows into the grid's model. It gives
// false before the first search, and also when the database reports an error; in that case the
// user is told and the rows already shown stay.
bool TReport_Customer_Balance_form::runOrdered(int order)
{
    if (m_lastRun.isEmpty())
        return false;
    // Works on a copy, so the kept parameters are the same for the next print. Inserting under an
    // existing name replaces the value, so only the order differs from the search. The user's id
    // is added because parameters doesn't contain it.
    Params p = m_lastRun;
    p.insert(QStringLiteral("@OrderField"), QString::fromLatin1(kOrders[order]));
    p.insert(QStringLiteral("@User_id"), m_session.User_ID);
    try {
        const ProcResult r = m_db.call(procedureName(), p);
        const ResultSet &rows = r.resultSet(0);
        QList<QVariantList> data;
        for (const QVariantList &row : rows.rows) {
            // The procedure returns its columns in its own order, while the model wants them in
            // the order of the grid, so each cell is fetched by field name. If the grid has code
            // and name but the answer comes as name and code, the two are swapped here. A field
            // the answer lacks becomes null and keeps its place.
            QVariantList out;
            for (const GridColumn &c : results().columns()) {
                const int i = rows.column(c.field);
                out << (i < 0 ? QVariant() : row.at(i));
            }
            data << out;
        }
        // The model is changed only when the whole answer has been converted. The grid on screen
        // therefore ends up in the order of the print as well.
        results().setRows(data);
        return true;
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
}

std::unique_ptr<report::ReportDocument> TReport_Customer_Balance_form::document(int order, QString *error)
{
    // The run has to come first, because balancesDocument reads the rows from the same model the
    // grid shows. error may be null, so it is written only after a test.
    if (!runOrdered(order)) {
        if (error)
            *error = u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια");
        return nullptr;
    }
    return finance::balancesDocument(results(), order, customerType(), {m_session.Company_Name, QString(), QDate::currentDate()}, error);
}

// When document gives null, the export isn't tried, and error holds the reason set there.
bool TReport_Customer_Balance_form::printToPdf(int order, const QString &path, QString *error)
{
    auto doc = document(order, error);
    return doc && doc->exportPdf(path, error);
}

void TReport_Customer_Balance_form::print(int order)
{
    QString error;
    auto doc = document(order, &error);
    if (!doc) {
        tell(error);
        return;
    }
    // The document is owned by this method and destroyed when it returns, so the preview gets it
    // by reference and doesn't take it over.
    report::showPreview(*doc, this);
}

// Builds the menu for the focused row and the present side; without a focused row there is none.
// Row and side are fixed in the handlers at this point. The menu deletes itself on closing.
QMenu *TReport_Customer_Balance_form::rowMenu()
{
    const int row = grid()->focusedRow();
    if (row < 0)
        return nullptr;
    const bool customers = customerType() == 1;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addUnpaidAction(menu, row);
    if (customers) {
        QAction *crm = menu->addAction(u8("Προβολή CRM"));
        crm->setObjectName(QStringLiteral("crm_btn"));
        // The entry stays visible but greyed when no such form is registered. The handler tests
        // the created window once more, since create may give null.
        crm->setEnabled(FormRegistry::global().has(QStringLiteral("Tcrm_form")));
        connect(crm, &QAction::triggered, this, [this, row] {
            QWidget *w = FormRegistry::global().create(QStringLiteral("Tcrm_form"));
            if (!w)
                return;
            FormWindows::showInArea(w, this);
            w->setProperty("Customer_id", rowValue(row, QStringLiteral("Customer_ID")));
        });
    }
    QAction *card = menu->addAction(customers ? u8("Προβολή Πελάτη") : u8("Προβολή Προμηθευτή"));
    card->setObjectName(QStringLiteral("customer_btn"));
    card->setEnabled(FormRegistry::global().has(customers ? QStringLiteral("Tcustomers_edit_form") : QStringLiteral("Tsuppliers_edit_form")));
    connect(card, &QAction::triggered, this, [this, row, customers] {
        // The side is the one that gave the entry its caption, so the card opened is of the kind
        // the user read in the menu.
        openPartyCard(rowValue(row, QStringLiteral("Customer_ID")).toLongLong(), customers ? 1 : 2);
    });
    return menu;
}

void TReport_Customer_Balance_form::resetOwn()
{
    m_maxActive->setChecked(false);
    m_salesman->setCurrentIndex(0);
    m_kind->setCurrentIndex(0);
    // A click and not setChecked, so that the handler of the options runs and removes the grouping
    // from the grid. Setting the check alone would leave the rows grouped under the old option.
    m_options->button(0)->click();
}

// ---- parties not moved -------------------------------------------------------------

TReport_Customer_NotMoved_form::TReport_Customer_NotMoved_form(QWidget *parent)
    : TReport_Customer_NotMoved_form(mainDb(), mainSession(), parent)
{
}

TReport_Customer_NotMoved_form::TReport_Customer_NotMoved_form(Database &db, Session &session, QWidget *parent)
    : LedgerReportForm(db, session, texts("TReport_Customer_NotMoved_form", " Μη Κινηθέντες Πελάτες", "Μή Κινηθέντες Πελάτες"),
                      QList<GridColumn>{col("customer_code", "Κωδικός"), col("customer_lastname", "Πελάτης"), col("customer_cellphone", "Κινητό"),
                                        col("customer_phone1", "Τηλέφωνο 1"), col("customer_address", "Διεύθυνση"),
                                        col("customer_balance", "Υπόλοιπο", ColumnType::Money),
                                        col("customer_xrewsh_dateoflast", "Τελ. Ημερομηνία Χρέωσης", ColumnType::Date),
                                        col("customer_pistwsh_dateoflast", "Τελ. Ημερομηνία Πίστωσης", ColumnType::Date),
                                        col("customer_email", "E-mail"), col("Salesman_Name", "Όνομα Πωλητή"),
                                        hidden("Customer_ID", "", ColumnType::Integer), hidden("Customer_CustomerType", "", ColumnType::Integer),
                                        hidden("customer_firstname", "Όνομα"), hidden("customer_fax", "Fax")},
                      parent)
{
    addParty();
    m_salesman = listCombo(this, "Salesman_edit", lists::salesmen(db, session.Company_ID));
    filters()->addRow(u8("Πωλητής :"), m_salesman);
    m_group = listCombo(this, "group", lists::customerGroups(db, session.Company_ID));
    filters()->addRow(u8("Ομάδα :"), m_group);
    // Makes one framed pair of dates and stores the editors in the members whose addresses are
    // passed. The handlers keep those addresses and not references to this lambda's locals, so
    // they remain valid after it has returned, for as long as the form lives.
    auto pair = [this](const char *title, const char *a, const char *b, QDateEdit **first, QDateEdit **second) {
        auto *box = new QGroupBox(u8(title), this);
        auto *row = new QHBoxLayout(box);
        *first = newDateBox(box, QLatin1String(a));
        *second = newDateBox(box, QLatin1String(b));
        row->addWidget(new QLabel(u8("Ημερομηνία :"), box));
        row->addWidget(*first);
        row->addWidget(new QLabel(u8("έως"), box));
        row->addWidget(*second);
        row->addStretch();
        filters()->addRow(box);
        // The pair keeps its order as the period does.
        connect(*first, &QDateEdit::dateChanged, this, [first, second] {
            const QDate s = (*first)->date(), e = (*second)->date();
            if (s != emptyBoxDate() && (e == emptyBoxDate() || e < s))
                (*second)->setDate(s);
        });
        // Works the other way round from the handler above. With an empty end, a start of 10 March
        // sets the end to 10 March; an end then moved to 5 March pulls the start back to 5 March.
        // An empty box moves nothing, so one side may stay open.
        connect(*second, &QDateEdit::dateChanged, this, [first, second] {
            const QDate s = (*first)->date(), e = (*second)->date();
            if (e != emptyBoxDate() && s != emptyBoxDate() && s > e)
                (*first)->setDate(e);
        });
    };
    pair(" Μη κινηθέντες για εύρος Ημερομηνιών", "NotMoveddate1", "NotMoveddate2", &m_nm1, &m_nm2);
    pair(" Κινηθέντες για εύρος Ημερομηνιών", "Date1", "Date2", &m_m1, &m_m2);
    // The range of the parties not moved ends today by default, while the range of the moved ones
    // gets no date here.
    m_nm2->setDate(QDate::currentDate());
    // Several rows can be selected, because the SMS entry works on the whole selection and not on
    // the focused row.
    grid()->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    printAs([this] {
        const bool suppliers = customerType() == 2;
        finance::ListPrint print;
        print.layout = QStringLiteral("NotMovedCustomer_Result.rtm");
        print.title = suppliers ? u8("Προμηθευτές που δεν Κινήθηκαν") : u8("Πελάτες που δεν Κινήθηκαν");
        print.documentName = print.title;
        print.nameHead = suppliers ? u8("Επωνυμία Προμηθευτή") : u8("Επώνυμο Πελάτη");
        // Read through notMovedStart, which turns the box's empty mark into an invalid date.
        // Taking the date straight from the editor would print that mark as if it were a day.
        const QDate from = notMovedStart();
        print.labels = {{QStringLiteral("FromDate"), u8("Από ") + (from.isValid() ? from.toString(QStringLiteral("dd/MM/yyyy")) : QString())},
                        {QStringLiteral("ToDate"), u8("Μέχρι ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))}};
        return print;
    });
    m_customise->setVisible(false);
    menuOnRows([this] { return rowMenu(); });
}

namespace {
// A date editor can't hold nothing, so emptyBoxDate marks an empty box. boxDate turns the mark
// into an invalid QDate and setBox does the reverse; going through the two keeps the mark out of
// parameters and prints.
QDate boxDate(const QDateEdit *e) { return e->date() == emptyBoxDate() ? QDate() : e->date(); }
void setBox(QDateEdit *e, const QDate &d) { e->setDate(d.isValid() ? d : emptyBoxDate()); }
} // namespace

QDate TReport_Customer_NotMoved_form::notMovedStart() const { return boxDate(m_nm1); }
QDate TReport_Customer_NotMoved_form::notMovedEnd() const { return boxDate(m_nm2); }

// The old end is emptied before the start is set, so it plays no part in the pair's order rule.
// The end comes last and wins: with a start of 10 March and an end of 5 March, both boxes finish
// on 5 March. An invalid end empties the box that the start has just filled.
void TReport_Customer_NotMoved_form::setNotMoved(const QDate &start, const QDate &end)
{
    setBox(m_nm2, QDate());
    setBox(m_nm1, start);
    setBox(m_nm2, end);
}

// The same order of steps as in setNotMoved, for the same pair rule.
void TReport_Customer_NotMoved_form::setMoved(const QDate &start, const QDate &end)
{
    setBox(m_m2, QDate());
    setBox(m_m1, start);
    setBox(m_m2, end);
}

// The party's code is sent as both ends of the code range. Dates go through boxDate and then
// dateValue, so an empty box arrives as null, and the two lists send null for their blank entry.
Params TReport_Customer_NotMoved_form::parameters() const
{
    auto key = [](QComboBox *c) { return c->currentData().isNull() ? QVariant() : QVariant(c->currentData().toString()); };
    return {{QStringLiteral("@Customer_Type"), customerType()},
            {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@End_Customer_Code"), partyCode()},
            {QStringLiteral("@Start_Date"), dateValue(boxDate(m_nm1))},
            {QStringLiteral("@End_Date"), dateValue(boxDate(m_nm2))},
            {QStringLiteral("@Moved_Date1"), dateValue(boxDate(m_m1))},
            {QStringLiteral("@Moved_Date2"), dateValue(boxDate(m_m2))},
            {QStringLiteral("@Salesman_id"), key(m_salesman)},
            {QStringLiteral("@CustomerGroup_id"), key(m_group)}};
}

void TReport_Customer_NotMoved_form::resetOwn()
{
    // The order of the boxes doesn't matter here: an emptied box moves nothing in its pair.
    for (QDateEdit *e : {m_nm2, m_nm1, m_m2, m_m1})
        setBox(e, QDate());
    m_salesman->setCurrentIndex(0);
    m_group->setCurrentIndex(0);
}

// Passes the parties of the selected rows to the queue in one call, as a single XML text. False
// means nothing more should follow: either no ids came from the selection, which gives no message
// here, or the database reported an error, which is told.
bool TReport_Customer_NotMoved_form::queueSms()
{
    QString xml;
    if (!SelectedDistinctIdsAsXml(grid(), QStringLiteral("Customer_ID"), xml))
        return false;
    try {
        proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Customer_id = xml});
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    return true;
}

// Asks first, then queues, then opens the window. Any answer but yes ends it, and a failed
// queueing doesn't open the window, so the user isn't led to messages that were never added.
void TReport_Customer_NotMoved_form::smsAsked()
{
    if (ShowMessageBox(u8(" Εισαγωγή μηνυμάτων [SMS]"), u8("Επιθυμείτε να συνεχίσετε  ;"), u8("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."),
                       true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    if (!queueSms())
        return;
    // The messages are already queued at this point; if the window can't be created they stay
    // queued and nothing is shown.
    if (QWidget *w = FormRegistry::global().create(QStringLiteral("TSms2Customers_form")))
        FormWindows::showInArea(w, this);
}

// Needs no focused row, unlike the other row menus, because its one entry works on the selection,
// which queueSms reads when the user has agreed.
QMenu *TReport_Customer_NotMoved_form::rowMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *sms = menu->addAction(u8("Αποστολή SMS"));
    sms->setObjectName(QStringLiteral("Sms"));
    // The SMS window writes and sends the queued messages; without it there is nowhere to go.
    sms->setEnabled(FormRegistry::global().has(QStringLiteral("TSms2Customers_form")));
    connect(sms, &QAction::triggered, this, &TReport_Customer_NotMoved_form::smsAsked);
    return menu;
}

// Windows are opened elsewhere in this code by a class name given to FormRegistry, so every report
// class here has its own line.
KOVIRA_REGISTER_FORM(TReport_Customers_analytiko_form);
KOVIRA_REGISTER_FORM(TReport_Customers_geniko_form);
KOVIRA_REGISTER_FORM(TReport_Customers_Isozygio_form);
KOVIRA_REGISTER_FORM(TReport_Customers_statistika_form);
KOVIRA_REGISTER_FORM(TReport_Customers_BalanceToDate_form);
KOVIRA_REGISTER_FORM(TReport_Customer_TopTziros_form);
KOVIRA_REGISTER_FORM(TReport_Customer_Balance_form);
KOVIRA_REGISTER_FORM(TReport_Customer_NotMoved_form);

} // namespace kovira
