/*
 * Builds three filtered report windows on top of PartyReportForm: the cheques of one party, the
 * expected payments, and the payment orders of insurance funds. Each constructor hands the base
 * its texts, its column list and its date filter settings, then connects the print action to the
 * class's own printToPdf. parameters() turns the filters into the named values of the procedure
 * that procedureName() gives, and the columns name the result fields they show. The cheque window
 * prints its grid as it stands, while the other two build a document from results().
 */
#include "finance/ui/ChequeReportForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridPrint.h"
#include "finance/model/PartyReportPrints.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Makes one read-only column. The field is a plain ASCII result name, so Latin-1 is enough, while
// the caption holds Greek text and must be decoded as UTF-8.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, SummaryKind summary = SummaryKind::None,
               bool visible = true, int width = 0)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    // Width 0 keeps the width GridColumn starts with. The visible cheque columns ask for 60 to
    // 110; the other two lists ask for none.
    if (width > 0)
        c.width = width;
    c.readOnly = true;
    c.summary = summary;
    c.visible = visible;
    if (type == ColumnType::Money)
        c.decimals = 2;
    return c;
}

// An invalid date, meaning an open end of the period, becomes a null value rather than a date. A
// valid one is sent as the first moment of its day, and that holds for the end date too: it
// carries no end-of-day time.
QVariant day(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// "Εκτύπωση αποτελεσμάτων" prints the results to a PDF file the user names.
void printsToChosenFile(ReportForm *form, QAction *action, std::function<bool(const QString &path, QString *error)> print)
{
    // The form is the context object of the connection, so the handler is dropped together with it
    // and the captured pointer cannot outlive it. `print` is moved into the handler because this
    // function returns long before the action is triggered.
    QObject::connect(action, &QAction::triggered, form, [form, print = std::move(print)] {
        const QString path = QFileDialog::getSaveFileName(form, u8("Εκτύπωση αποτελεσμάτων"), QString(), QStringLiteral("PDF (*.pdf)"));
        // An empty path means the user cancelled the dialog; nothing is printed and nothing is
        // said.
        if (path.isEmpty())
            return;
        QString error;
        // The suffix is added unless the name already ends with it in any letter case: "list"
        // becomes "list.pdf", "LIST.PDF" stays. A failure that leaves the error empty is passed
        // over silently, which is how the payment orders refuse suppliers.
        if (!print(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"), &error) && !error.isEmpty())
            form->tell(error);
    });
}

// The period as the prints show it: "Από" and "Μέχρι" with the date edits' texts.
QString periodText(const QDate &from, const QDate &to)
{
    // An open end prints as its label with nothing after it. With no start and 31 January 2024 as
    // the end, "Από: " is followed directly by "  Μέχρι: 31/01/2024".
    auto text = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    return u8("Από: ") + text(from) + u8("  Μέχρι: ") + text(to);
}

// Fifteen visible columns, then five hidden ones. The hidden bill_id must stay in the list's data,
// since openRow reads the cheque's id by that field name.
QList<GridColumn> billsColumns()
{
    using T = ColumnType;
    // col() takes its options by position, so a width can be given only after a type, a summary
    // and the visibility. That is why the rows below spell out `none` and `true`.
    const SummaryKind none = SummaryKind::None;
    return {col("bill_code", "Κωδικός", T::Text, none, true, 90), col("bill_number", "Αριθμός", T::Text, none, true, 90),
            col("billstate_title", "Κατάσταση", T::Text, none, true, 80), col("billtype_title", "Τύπος", T::Text, none, true, 70),
            col("billwhereis_title", "Βρίσκεται εις", T::Text, none, true, 80), col("bank_title", "Τράπεζα", T::Text, none, true, 80),
            col("bill_issuedByCustomer_Code", "Εκδόθηκε από(κωδ.)", T::Text, none, true, 60),
            col("bill_issuedByCustomer_Lastname", "Εκδόθηκε από(Επών.)", T::Text, none, true, 110),
            col("bill_TakenByCustomer_Code", "Ελήφθη από(Κωδ.)", T::Text, none, true, 60),
            col("bill_TakenByCustomer_LastName", "Ελήφθη από(Επων.)", T::Text, none, true, 110),
            col("bill_dateofIssue", "Ημερ.Έκδοσης", T::Date, none, true, 75), col("bill_dateOfExpiry", "Ημερ.Λήξης", T::Date, none, true, 75),
            col("bill_dateofPayment", "Ημερ.Πληρωμής", T::Date, none, true, 75), col("bill_value", "Αξία", T::Money, none, true, 75),
            col("bill_info", "Παρατηρήσεις", T::Text, none, true, 100), col("bill_id", "Α/Α", T::Integer, SummaryKind::None, false),
            col("bill_interest", "Τόκος", T::Money, SummaryKind::None, false), col("bill_sum", "Σύνολο", T::Money, SummaryKind::None, false),
            col("customer_code", "Κωδ. Πελάτη", T::Text, SummaryKind::None, false),
            col("customer_lastname", "Επωνυμία", T::Text, SummaryKind::None, false)};
}

// Only the three money columns are totalled: value, paid and remaining. The last three columns are
// hidden and carry the document id, the party id and the party code along with each row.
QList<GridColumn> paymentDayColumns()
{
    using T = ColumnType;
    return {col("voucher_date", "Ημερ/νία", T::Date), col("Parastatiko", "Παραστατικό"), col("voucher_customer_code", "Κωδικός"),
            col("voucher_customer_name", "Επωνυμία"), col("customer_phone1", "Τηλέφωνο"), col("paymentway_title", "Τρόπος Πληρωμής"),
            col("dayofpay", "Ημερ/νία Πληρωμής", T::Date), col("voucher_totalvalue", "Συν.Αξία", T::Money, SummaryKind::Sum),
            col("voucher_totalvaluePaid", "Εξοφλημένο", T::Money, SummaryKind::Sum), col("Ypolipo", "Υπόλοιπο", T::Money, SummaryKind::Sum),
            col("voucher_id", "Α/Α", T::Integer, SummaryKind::None, false), col("Customer_ID", "Α/Α Πελάτη", T::Integer, SummaryKind::None, false),
            col("customer_code", "Κωδ. Πελάτη", T::Text, SummaryKind::None, false)};
}

// The credit value is the one column with a total. The three ids at the end are hidden.
QList<GridColumn> diatacticsColumns()
{
    using T = ColumnType;
    return {col("CustomerTransaction_Date", "Ημερομηνία", T::Date), col("customer_code", "Κωδικός"), col("customer_lastname", "Επώνυμο"),
            col("customer_firstname", "Όνομα"), col("transaction_description", "Κίνηση"), col("CustomerTransaction_VoucherNumber", "Αριθμός"),
            col("tameio_title", "Ταμείο"), col("customer_ssn", "Αρ.Μητρώου"),
            col("CustomerTransaction_PistwshValue", "Πίστωση", T::Money, SummaryKind::Sum), col("CustomerTransaction_info", "Παρατηρήσεις"),
            col("CustomerTransaction_ID", "Α/Α", T::Integer, SummaryKind::None, false),
            col("customer_tameio_id", "Α/Α Ταμείου", T::Integer, SummaryKind::None, false),
            col("Customer_ID", "Α/Α Πελάτη", T::Integer, SummaryKind::None, false)};
}
} // namespace

// ---- cheques of a party

TReport_Customers_Bills_form::TReport_Customers_Bills_form(QWidget *parent)
    : TReport_Customers_Bills_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Works on the database and session it is given. The constructor with only a parent passes the
// shared database and dereferences Session::current(), so a current session must exist before the
// window is made that way.
TReport_Customers_Bills_form::TReport_Customers_Bills_form(Database &db, Session &session, QWidget *parent)
    : PartyReportForm(db, session,
                      {QStringLiteral("TReport_Customers_Bills_form"), QStringLiteral("Report_Customers_Bills_form"), u8(" Αξιόγραφα κατά Πελάτη"),
                       u8("Εκτυπώσεις Πελατών"), u8("Αξιόγραφα")},
                      billsColumns(), {"Date1", "Date2", "Λήξης :", true, true}, parent)
{
    // The base constructor has already made these actions, so they can be gathered here; all three
    // work on the rows of a run.
    m_resultActions = {m_excel, m_print, m_printGrid};
    printsToChosenFile(this, m_print, [this](const QString &path, QString *error) { return printToPdf(path, error); });
}

// An empty string means that the filters can be used; any other text is the reason they cannot.
// Customer type 2 is the supplier side and gets the supplier wording. Of the three windows here,
// only this one adds a check that a party is chosen.
QString TReport_Customers_Bills_form::validate() const
{
    if (partyCode().isEmpty())
        return customerType() == 2 ? u8("Δεν έχετε επιλέξει προμηθευτή.") : u8("Δεν έχετε επιλέξει πελάτη.");
    return QString();
}

// The chosen party goes in as the start code and the end code is left blank. An open expiry date
// is sent as null by day().
Params TReport_Customers_Bills_form::parameters() const
{
    return {{QStringLiteral("@User_id"), m_session.User_ID},
            {QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@End_Customer_Code"), QString()},
            {QStringLiteral("@Customer_LastName"), partyLastName()},
            {QStringLiteral("@Start_dateOfExpiry"), day(date1())},
            {QStringLiteral("@End_dateOfExpiry"), day(date2())},
            {QStringLiteral("@CustomerType"), customerType()}};
}

// Opens the card of the cheque in the given result row.
void TReport_Customers_Bills_form::openRow(int row)
{
    const int id = rowValue(row, QStringLiteral("bill_id")).toInt();
    // A missing or non-numeric id converts to 0, so such a row opens nothing.
    if (id <= 0)
        return;
    // The card is made by its registered name, so this window does not depend on the card's class.
    // Without a form for that name there is nothing to show.
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tbills_edit_form"));
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    // The card is known here only as a QWidget, so openBill is called by name through Qt's
    // meta-object system. It has to be a slot or an invokable method taking one int; a changed
    // name or signature shows up at run time, not when compiling.
    QMetaObject::invokeMethod(card, "openBill", Q_ARG(int, id));
}

// Prints from the grid, not from results(). The custom page is 297.18 x 210.82 mm, that is 11.7 x
// 8.3 inches, and ExactMatch keeps Qt from replacing it with a standard size close to it.
bool TReport_Customers_Bills_form::printToPdf(const QString &path, QString *error)
{
    // The window titles begin with a space, which is trimmed here so that the heading does not
    // start with a gap before the title and the company name.
    ReportLink link = ReportLink::forTitle(windowTitle().trimmed() + QStringLiteral(" — ") + m_session.Company_Name, QStringLiteral("Kovira Report"));
    // Fifteen columns read on a landscape page.
    link.pageSize = QPageSize(QSizeF(297.18, 210.82), QPageSize::Millimeter, QStringLiteral("ComponentPrinter"), QPageSize::ExactMatch);
    return writeGridPdf(*grid(), link, path, error);
}

// ---- expected payments

TReport_Customer_PaymentDay_form::TReport_Customer_PaymentDay_form(QWidget *parent)
    : TReport_Customer_PaymentDay_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Passes on no expiry caption and sets both closing flags to false, unlike the cheque window; the
// rest of the set-up follows the same steps.
TReport_Customer_PaymentDay_form::TReport_Customer_PaymentDay_form(Database &db, Session &session, QWidget *parent)
    : PartyReportForm(db, session,
                      {QStringLiteral("TReport_Customer_PaymentDay_form"), QStringLiteral("Report_Customer_PaymentDay_form"),
                       u8(" Αναμενόμενες Πληρωμές"), u8("Εκτυπώσεις Πελατών"), u8("Αναμενόμενες Πληρωμές Πελατών")},
                      paymentDayColumns(), {"date1", "date2", "Ημερομηνία από :", false, false}, parent)
{
    m_resultActions = {m_excel, m_print, m_printGrid};
    printsToChosenFile(this, m_print, [this](const QString &path, QString *error) { return printToPdf(path, error); });
}

// Builds the document from the rows already fetched, without a new query. The period in its
// heading is read from the date filters at the moment of printing.
bool TReport_Customer_PaymentDay_form::printToPdf(const QString &path, QString *error)
{
    auto doc = finance::paymentDayDocument(results(), {m_session.Company_Name, periodText(date1(), date2()), QDate::currentDate()}, error);
    // A null document ends the expression before exportPdf is reached. Both steps write to the
    // same `error`, so the caller gets the reason whichever of them failed.
    return doc && doc->exportPdf(path, error);
}

// The keys belong to this procedure and cannot be copied from the cheque window: here it is
// @Customer_Type, there @CustomerType, and the dates are named differently too.
Params TReport_Customer_PaymentDay_form::parameters() const
{
    return {{QStringLiteral("@User_id"), m_session.User_ID},       {QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Customer_Type"), customerType()},    {QStringLiteral("@Start_Customer_Code"), partyCode()},
            {QStringLiteral("@Start_Date"), day(date1())},         {QStringLiteral("@End_Date"), day(date2())}};
}

// ---- payment orders

TReport_Customer_Diatactics_form::TReport_Customer_Diatactics_form(QWidget *parent)
    : TReport_Customer_Diatactics_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_Customer_Diatactics_form::TReport_Customer_Diatactics_form(Database &db, Session &session, QWidget *parent)
    : PartyReportForm(db, session,
                      {QStringLiteral("TReport_Customer_Diatactics_form"), QStringLiteral("Report_Customer_Diatactics_form"), u8(" Διατακτικές"),
                       u8("Εκυπώσεις Πελατών"), u8("Διατακτικές Ταμείων -  Συνεταιρισμών")},
                      diatacticsColumns(), {"date1", "date2", "Ημερομηνία από :", false, false}, parent)
{
    // parameters() and resetOwn() use m_fund without a null check, so the box is made here in the
    // constructor, before either can be called on the finished window.
    m_fund = new QComboBox(this);
    m_fund->setObjectName(QStringLiteral("tameio"));
    // The first item has null data and stands for "no fund chosen". parameters() recognises it by
    // the null, and resetOwn() relies on it being at index 0.
    m_fund->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::insuranceFunds(m_db))
        m_fund->addItem(title, id);
    filters()->addRow(u8("Ταμείο :"), m_fund);
    m_resultActions = {m_excel, m_print, m_printGrid};
    printsToChosenFile(this, m_print, [this](const QString &path, QString *error) { return printToPdf(path, error); });
}

// For suppliers it returns false and leaves `error` untouched, so the print action shows no
// message.
bool TReport_Customer_Diatactics_form::printToPdf(const QString &path, QString *error)
{
    // Payment orders are the customers' only.
    if (customerType() != 1)
        return false;
    auto doc = finance::diatacticsDocument(results(), {m_session.Company_Name, periodText(date1(), date2()), QDate::currentDate()}, error);
    return doc && doc->exportPdf(path, error);
}

Params TReport_Customer_Diatactics_form::parameters() const
{
    // The fund id travels as text: fund 7 is sent as "7", and the empty item as null. No customer
    // type is sent to this procedure.
    const QVariant fund = m_fund->currentData();
    return {{QStringLiteral("@User_id"), m_session.User_ID},
            {QStringLiteral("@Company_id"), m_session.Company_ID},
            {QStringLiteral("@Start_Customer_code"), partyCode()},
            {QStringLiteral("@Tameio_id"), fund.isNull() ? QVariant() : QVariant(QString::number(fund.toLongLong()))},
            {QStringLiteral("@Start_Date"), day(date1())},
            {QStringLiteral("@End_Date"), day(date2())}};
}

void TReport_Customer_Diatactics_form::resetOwn()
{
    // The base clears the filters it owns; the fund box belongs to this class, so the base call
    // alone would leave the old fund chosen.
    PartyReportForm::resetOwn();
    m_fund->setCurrentIndex(0);
}

// Registration lets the windows be created by name, as openRow does with the cheque card.
KOVIRA_REGISTER_FORM(TReport_Customers_Bills_form);
KOVIRA_REGISTER_FORM(TReport_Customer_PaymentDay_form);
KOVIRA_REGISTER_FORM(TReport_Customer_Diatactics_form);

} // namespace kovira
