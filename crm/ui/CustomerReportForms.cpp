/*
 * Builds one filter-and-grid window in two variants, with the kind passed to the constructor
 * choosing the texts, the columns, the stored procedure and the extra filters. The filter controls
 * are read back in validate(), which refuses bad input with a message, and in parameters(), which
 * turns them into procedure arguments. An empty filter travels as a typed null. Once rows are in,
 * afterRows() sums their seconds into a label below the grid, and activating a row opens its
 * customer's card. The two registered classes at the end only fix the kind and supply the current
 * database and session.
 */
#include "crm/ui/CustomerReportForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/procedures/CustomerReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// Every column made here is read-only. An invisible one still belongs to the column list, which
// lets rowActivated() look up Customer_id without showing it.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.readOnly = true;
    return c;
}

// The strings fill ReportForm::Texts by position, so their order must follow that type.
ReportForm::Texts textsOf(CustomerActivityReport::Kind kind)
{
    if (kind == CustomerActivityReport::Kind::Calls)
        return {u8("TReport_Phonecalls_form"), u8("Report_Phonecalls_form"), u8("Ημερολόγιο Κλήσεων"), u8("Επιλογές Εκτύπωσης"),
                u8("Ημερολόγιο Κλήσεων"), u8("ReportPhonecalls")};
    return {u8("TReport_CustomerWorks_form"), u8("Report_CustomerWorks_form"), u8("Εργασίες Πελατών"), u8("Επιλογές Εκτύπωσης"),
            u8("Εργασίες Πελατών"), u8("ReportCustomerWorks")};
}

// Two field names are also looked up by literal elsewhere: Customer_id in rowActivated() and
// DurationSeconds in durationTotalText(). Rename them together, because a missing DurationSeconds
// column raises no error and just leaves the total empty.
QList<GridColumn> columnsOf(CustomerActivityReport::Kind kind)
{
    if (kind == CustomerActivityReport::Kind::Calls)
        return {col("CustomerCall_id", "", ColumnType::Integer, false), col("Customer_id", "", ColumnType::Integer, false),
                col("Employee_FullName", "Υπεύθυνος"), col("Customer_Code", "Κωδικός Πελάτη"), col("Customer_lastname", "Όνομα Πελάτη"),
                col("CustomerCall_TimeStart", "Έναρξη", ColumnType::DateTime), col("CustomerCall_TimeEnd", "Λήξη", ColumnType::DateTime),
                col("Duration", "Διάρκεια"), col("DurationSeconds", "Διάρκεια σε δευτερόλεπτα", ColumnType::Integer),
                col("CustomerCall_Info", "Περιγραφή")};
    return {col("CustomerWork_id", "", ColumnType::Integer, false), col("Customer_id", "", ColumnType::Integer, false),
            col("Employee_FullName", "Υπεύθυνος"), col("Customer_Code", "Κωδικός Πελάτη"), col("Customer_lastname", "Όνομα Πελάτη"),
            col("CustomerWorkType_Title", "Εργασία"), col("CustomerWorkType_ValuePerHour", "Αξία Εργασίας ανά Ώρα", ColumnType::Money),
            col("CustomerWork_Value", "Αξία", ColumnType::Money), col("CustomerWork_Date", "Ημερομηνία Εργασίας", ColumnType::Date),
            col("TimeStart", "Ώρα Έναρξης"), col("TimeEnd", "Ώρα Λήξης"), col("Duration", "Διάρκεια"),
            col("DurationSeconds", "Διάρκεια σε δευτερόλεπτα", ColumnType::Integer), col("CustomerWork_Text", "Κείμενο"),
            col("CustomerWork_Progress", "Πρόοδος", ColumnType::Integer), col("CustomerWork_isPayed", "Τιμολόγ.", ColumnType::Bool)};
}

// Index 0 is the blank entry and -1 means no selection, so both give a null, as does a stored key
// of 0 or less. The null keeps the qint64 type for the parameter. With key 17 stored at index 3,
// choosing that entry returns 17.
QVariant keyOrNull(const QComboBox *c)
{
    const QVariant v = c->currentIndex() > 0 ? c->currentData() : QVariant();
    return v.isValid() && v.toLongLong() > 0 ? QVariant(v.toLongLong()) : QVariant(QMetaType::fromType<qint64>());
}

// The date is sent as its midnight: an end date of 5 March becomes 5 March 00:00. An unset date
// becomes a null of type QDateTime.
QVariant dayOrNull(const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>()); }

} // namespace

// Rows appear in the order they are added here, the kind's own filters last. For Calls, m_type and
// m_toBePaid stay null, so code that uses them must check the kind or the pointer first.
CustomerActivityReport::CustomerActivityReport(Database &db, Session &session, Kind kind, QWidget *parent)
    : ReportForm(db, session, textsOf(kind), columnsOf(kind), parent), m_kind(kind)
{
    addParty();
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("Employee_lkp"));
    // The blank first entry stands for no filter; keyOrNull() and resetOwn() both rely on it being
    // at index 0.
    m_employee->addItem(QString());
    for (const auto &[id, title] : lists::employees(m_db, m_session.Company_ID))
        m_employee->addItem(title, id);
    filters()->addRow(u8("Υπεύθυνος :"), m_employee);
    addPeriod();
    if (kind == Kind::Works) {
        m_type = new QComboBox(this);
        m_type->setObjectName(QStringLiteral("CustomerWorkType_lkp"));
        m_type->addItem(QString());
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT CustomerWorkType_id, CustomerWorkType_Title FROM CustomersWorksTypes ORDER BY CustomerWorkType_Title"));
        while (q.next())
            m_type->addItem(q.value(1).toString(), q.value(0));
        filters()->addRow(u8("Τύπος Εργασίας :"), m_type);
        m_toBePaid = new QCheckBox(u8("Προς Τιμολόγηση"), this);
        m_toBePaid->setObjectName(QStringLiteral("ToBePaid_chk"));
        filters()->addRow(QString(), m_toBePaid);
    } else {
        m_printGrid->setVisible(false);
    }
    m_print->setVisible(false);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("DurationTotal_lbl"));
    // The label joins the layout that holds the grid, which puts it under the rows; the cast
    // guards against a parent with another kind of layout.
    if (auto *box = qobject_cast<QVBoxLayout *>(grid()->parentWidget()->layout()))
        box->addWidget(m_total);
}

// Gives three kinds of answer: null for a blank code, -1 for an unknown one, otherwise the id. MIN
// yields one row even when nothing matches, with a null in it, and picks the lowest id if a code
// occurs twice. The query runs on each call, so validate() and parameters() each look the code up.
QVariant CustomerActivityReport::customerId() const
{
    const QString code = partyCode().trimmed();
    if (code.isEmpty())
        return QVariant(QMetaType::fromType<qint64>());
    const QVariant id = m_db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1"
                                                   " AND Customer_Code = :code"),
                                    {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("code"), code}});
    // A code of no customer lists nothing rather than everyone's.
    return id.isNull() ? QVariant(qint64(-1)) : QVariant(id.toLongLong());
}

QString CustomerActivityReport::validate() const
{
    // Compared only when both ends are set, so a period may stay open on either side; equal dates
    // pass as a single day.
    if (startDate().isValid() && endDate().isValid() && endDate() < startDate())
        return u8("Η ημερομηνία «έως» είναι πριν από την αρχική.");
    // A null id converts to 0, so a blank code passes and only the -1 marker is refused.
    if (customerId().toLongLong() == -1)
        return u8("Δεν βρέθηκε πελάτης με αυτόν τον κωδικό.");
    return {};
}

QString CustomerActivityReport::procedureName() const
{
    return m_kind == Kind::Calls ? QStringLiteral("Report_CustomerCalls") : QStringLiteral("Report_CustomerWorks");
}

Params CustomerActivityReport::parameters() const
{
    Params p{{QStringLiteral("@User_id"), m_session.User_ID},
             {QStringLiteral("@Employee_id"), keyOrNull(m_employee)},
             {QStringLiteral("@Customer_id"), customerId()},
             {QStringLiteral("@TimeStart"), dayOrNull(startDate())},
             {QStringLiteral("@TimeEnd"), dayOrNull(endDate())}};
    // These two controls exist only for Works; keyOrNull() would dereference a null m_type for
    // Calls.
    if (m_kind == Kind::Works) {
        p.insert(QStringLiteral("@CustomersWorksType_id"), keyOrNull(m_type));
        p.insert(QStringLiteral("@ToBePaid"), m_toBePaid->isChecked() ? 1 : 0);
    }
    return p;
}

// Adds up the non-null seconds of the loaded rows. The flag separates no duration at all from a
// total of zero: rows of 90, null and 30 give 120, shown as 0:02:00, while rows that are all null
// give an empty text.
QString CustomerActivityReport::durationTotalText()
{
    qint64 total = 0;
    bool any = false;
    const int column = results().columnIndex(QStringLiteral("DurationSeconds"));
    for (int r = 0; column >= 0 && r < results().rowCount(); ++r) {
        const QVariant v = results().value(r, column);
        if (!v.isNull()) {
            total += v.toLongLong();
            any = true;
        }
    }
    return any ? crm::durationText(total) : QString();
}

void CustomerActivityReport::afterRows() { m_total->setText(u8("Σύνολο Διάρκειας : ") + durationTotalText()); }

// Clears the label completely, caption included, whereas afterRows() keeps the caption even when
// the total is empty.
void CustomerActivityReport::resetOwn()
{
    m_employee->setCurrentIndex(0);
    if (m_type)
        m_type->setCurrentIndex(0);
    if (m_toBePaid)
        m_toBePaid->setChecked(false);
    m_total->clear();
}

// A missing or null id reads as 0 and opens nothing. The 1 is the same customer type that
// customerId() filters on.
void CustomerActivityReport::rowActivated(int row)
{
    const qint64 customer = rowValue(row, QStringLiteral("Customer_id")).toLongLong();
    if (customer > 0)
        openPartyCard(customer, 1);
}

// Session::current() is dereferenced at once, so a session must exist before the form is created.
TReport_Phonecalls_form::TReport_Phonecalls_form(QWidget *parent)
    : CustomerActivityReport(DataModule::instance()->Varnholt(), *Session::current(), Kind::Calls, parent)
{
}

TReport_CustomerWorks_form::TReport_CustomerWorks_form(QWidget *parent)
    : CustomerActivityReport(DataModule::instance()->Varnholt(), *Session::current(), Kind::Works, parent)
{
}

// The registered class names are the same as the first strings in textsOf(); keep them in step.
KOVIRA_REGISTER_FORM(TReport_Phonecalls_form);
KOVIRA_REGISTER_FORM(TReport_CustomerWorks_form);

} // namespace kovira
