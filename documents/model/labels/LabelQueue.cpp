/*
 * Manages one user's queue of labels to print, for products or for customers, and builds the
 * printable sheet from it. The kind given at construction decides which procedures, field names,
 * layout parameter and built-in layout are used. The queued rows live in the database under the
 * session's user; the object itself keeps just the chosen layout. open takes that layout from the
 * user's parameter, chooseLayout can replace it, and sheet combines it with the rows to print.
 */
#include "documents/model/labels/LabelQueue.h"

#include "core/model/grid/IdLists.h"
#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "documents/procedures/imports/LineImports.h"
#include "parties/model/CustomerCardPrints.h"
#include "parties/procedures/CustomerIndexActions.h"
#include "parties/procedures/CustomerPrints.h"
#include "reports/model/LayoutParameter.h"

namespace kovira::labels {

LabelQueue::LabelQueue(Database &db, const Session &session, QueueKind kind) : m_db(db), m_session(session), m_kind(kind)
{
    // Gives sheet a usable layout even when open has not been called.
    m_layout = builtInLayout();
}

QString LabelQueue::keyField() const { return products() ? QStringLiteral("Label_id") : QStringLiteral("CustomerLabel_ID"); }
QString LabelQueue::itemField() const { return products() ? QStringLiteral("Label_Product_id") : QStringLiteral("CustomerLabel_Customer_ID"); }
QString LabelQueue::quantityField() const { return products() ? QStringLiteral("Label_Quantity") : QStringLiteral("CustomerLabel_Quantity"); }
QString LabelQueue::layoutParameter() const { return products() ? QStringLiteral("LabelsReportFile") : QStringLiteral("CustomersLabelsReportFile"); }
QString LabelQueue::builtInLayout() const { return products() ? QStringLiteral("product_labels.rtm") : QStringLiteral("customer_labels.rtm"); }

QString LabelQueue::userParameter(const QString &code) const
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code});
    return r.output(QStringLiteral("@Value1")).toString().trimmed();
}

void LabelQueue::open()
{
    // Reset first, so that opening again drops an earlier choice and a parameter that no longer
    // names a usable file falls back to the built-in layout.
    m_layout = builtInLayout();
    m_fromParameter = false;
    const QString name = report::layoutFromParameter(userParameter(layoutParameter()));
    if (!name.isEmpty() && report::ReportTemplates::exists(name)) {
        // Loaded just to prove that the file can be read; the template is discarded and loadLayout
        // reads it again for printing.
        report::ReportTemplate check;
        if (report::ReportTemplates::load(name, &check)) {
            m_layout = name;
            m_fromParameter = true;
        }
    }
}

ResultSet LabelQueue::rows() const
{
    const ProcResult r = products() ? proc::Labels_Queue(m_db, {.User_ID = m_session.User_ID, .Storage_id = m_session.ShopStorageForVouchers})
                                    : proc::CustomersLabels_Queue(m_db, {.User_id = m_session.User_ID});
    // A call that brings no result set gives an empty one, since resultSet(0) would have nothing
    // to return.
    return r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
}

int LabelQueue::add(const QList<QueuedItem> &items)
{
    QStringList records;
    for (const QueuedItem &i : items)
        records << idXmlRecord(QString::number(i.id), QString::number(i.quantity));
    // All items travel in one wrapped list and one call. An empty list still makes the call, with
    // a wrapper that holds no records.
    return add(idXmlWrap(records.join(QString())));
}

int LabelQueue::add(const QString &xml)
{
    // `xml` must already be in the wrapped form built by the other overload. The customer
    // procedure takes the entire list in Customer_id, despite the singular name.
    return products() ? proc::LabelsInsert(m_db, {.User_ID = m_session.User_ID, .Products = xml}).returnValue
                      : proc::CustomersLabelsInsert(m_db, {.User_id = m_session.User_ID, .Customer_id = xml}).returnValue;
}

int LabelQueue::importDocument(qint64 voucherId)
{
    // A customer queue, or an id of zero or below, returns 0 without reaching the database.
    if (!products() || voucherId <= 0)
        return 0;
    return proc::LabelsInsertFromVoucher(m_db, {.User_ID = m_session.User_ID, .Voucher_id = voucherId}).returnValue;
}

bool LabelQueue::setQuantity(qint64 row, qint64 quantity)
{
    // Both ends are allowed: 0 and kMaxLabelsPerRow are stored, -1 is refused before any call.
    if (quantity < 0 || quantity > kMaxLabelsPerRow)
        return false;
    const int r = products() ? proc::Update_Labels(m_db, {.User_ID = m_session.User_ID, .Label_id = row, .Quantity = quantity}).returnValue
                             : proc::Update_CustomersLabels(m_db, {.User_id = m_session.User_ID, .CustomerLabel_id = row, .Quantity = quantity}).returnValue;
    return r == 1;
}

int LabelQueue::remove(const QList<qint64> &rows)
{
    int removed = 0;
    for (qint64 row : rows) {
        const int r = products() ? proc::Delete_Labels(m_db, {.User_id = m_session.User_ID, .Label_id = row}).returnValue
                                 : proc::Delete_CustomersLabels(m_db, {.User_id = m_session.User_ID, .CustomerLabel_id = row}).returnValue;
        // Counts just the rows whose procedure answered 1: three ids of which one answers 0 give
        // 2.
        removed += r == 1 ? 1 : 0;
    }
    return removed;
}

ResultSet LabelQueue::printRows(int offset) const
{
    const ProcResult r = products() ? proc::Labels2Print(m_db, {.User_ID = m_session.User_ID, .Offset = offset})
                                    : proc::CustomersLabels2Print(m_db, {.User_id = m_session.User_ID, .Offset = offset});
    return r.resultSets.isEmpty() ? ResultSet() : r.resultSet(0);
}

// Uses the same rule as the customer card prints, and blanksRefused quotes the limit from there,
// so the check and its message have to change together.
std::optional<int> LabelQueue::blanks(const QString &typed) { return parties::CustomerCardPrints::labelOffset(typed); }

QString LabelQueue::blanksRefused()
{
    return QStringLiteral("Ο αριθμός των λευκών ετικετών πρέπει να είναι ακέραιος από 0 έως %1.").arg(parties::kMaxLabelsOffset);
}

bool LabelQueue::chooseLayout(const QString &name, QString *error)
{
    report::ReportTemplate check;
    // The name is checked before load, so an unsafe one never gets as far as opening a file;
    // *error is then left as it was. m_layout changes only after a successful load, which keeps
    // the previous layout when a choice fails.
    if (!report::ReportTemplates::isSafeName(name) || !report::ReportTemplates::load(name, &check, error))
        return false;
    m_layout = name;
    return true;
}

bool LabelQueue::loadLayout(report::ReportTemplate *out, QString *error) const
{
    // Judge the outcome by the return value: both attempts share *error, which may still hold text
    // from the first when the second succeeds.
    if (report::ReportTemplates::load(m_layout, out, error))
        return true;
    // A file changed since it was chosen: the built-in sheet still prints.
    return report::ReportTemplates::load(builtInLayout(), out, error);
}

QStringList LabelQueue::layoutFiles() const { return report::layoutFiles({builtInLayout()}); }

std::optional<report::ReportDocument> LabelQueue::sheet(int offset, QString *error) const
{
    report::ReportTemplate tpl;
    // The layout comes before the rows, so an unreadable one ends here without querying the queue.
    if (!loadLayout(&tpl, error))
        return std::nullopt;
    report::ReportData data;
    data.main = report::ReportTable::fromResultSet(printRows(offset));
    report::ReportOptions options;
    options.documentName = QStringLiteral("Ετικέτες");
    // Template and data are moved into the document, so neither local may be used after this.
    return report::ReportDocument(std::move(tpl), std::move(data), options);
}

report::ReportTable LabelQueue::sample() const
{
    // One invented row, so a layout can be shown without reading the queue. Values match the
    // columns by position, so a new column needs its value at the same place.
    if (products())
        return report::ReportTable({QStringLiteral("product_code"), QStringLiteral("product_title"), QStringLiteral("Product_BarCode"),
                                    QStringLiteral("product_priceLianikhs"), QStringLiteral("product_priceXodrikhs"), QStringLiteral("product_position")},
                                   {{QStringLiteral("000123"), QStringLiteral("Προϊόν δείγμα"), QStringLiteral("5201234567890"), QStringLiteral("12.50"),
                                     QStringLiteral("10.08"), QStringLiteral("Α1")}});
    return report::ReportTable({QStringLiteral("Customer_Code"), QStringLiteral("customer_lastname"), QStringLiteral("customer_firstname"),
                                QStringLiteral("customer_address"), QStringLiteral("customer_zipcode"), QStringLiteral("customer_city")},
                               {{QStringLiteral("00042"), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"), QStringLiteral("ΓΙΩΡΓΟΣ"), QStringLiteral("Ερμού 10"),
                                 QStringLiteral("10563"), QStringLiteral("Αθήνα")}});
}

bool LabelQueue::showsSameModel() const { return products() && (m_session.Program_ID == 2 || m_session.Program_ID == 3); }

double LabelQueue::sameModelQuantity(qint64 product) const
{
    // 0 is also the answer when the program does not show this figure or no product is given; no
    // query runs then.
    if (!showsSameModel() || product <= 0)
        return 0;
    return proc::LabelsSameModelQuantity(m_db, {.User_ID = m_session.User_ID, .Product_id = product}).output(QStringLiteral("@Quantity")).toDouble();
}

QString LabelQueue::similarSearch(const QString &title)
{
    const qsizetype slash = title.indexOf(u'/');
    // The slash is kept: "1234/55" gives "1234/", which as a prefix cannot match "12345/55". Only
    // the first slash counts, and a title without one is returned whole.
    return slash < 0 ? title : title.left(slash + 1);
}

} // namespace kovira::labels
