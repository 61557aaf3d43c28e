/*
 * Supports serial numbers and lots of document lines while the document is being edited.
 * openSerials decides whether a line may take serials and gathers its ids, status and quantity;
 * SerialLines is built from that result and posts each change of its in-memory list to the user's
 * temporary rows. storeProblem then compares the list with the line's quantity and with the stored
 * rows. The lot functions work through the DocumentSession: one pair sets or clears a line's lot,
 * and the save check counts stored lines that still lack one.
 */
#include "documents/model/save/LineTracking.h"
#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/save/TrackingProcedures.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira::docs {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Scans the map because QVariantMap's own lookup is case-sensitive. A missing key gives an invalid
// QVariant, which the callers read as 0 or an empty string, so an absent flag counts as not set.
QVariant field(const QVariantMap &m, const QString &name)
{
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

SerialMode serialMode(int voucherCodeSnStatus, int productSerialNo)
{
    // Both conditions must hold: under a checked status a product value of 1 gives Checked and 2
    // gives Free.
    return serialCheckedStatuses().contains(voucherCodeSnStatus) && productSerialNo == 1 ? SerialMode::Checked : SerialMode::Free;
}

QString serialModeTitle(SerialMode mode)
{
    return mode == SerialMode::Checked ? s("Σειριακοί αριθμοί με έλεγχο") : s("Σειριακοί αριθμοί χωρίς έλεγχο");
}

QString serialModeText(SerialMode mode)
{
    return mode == SerialMode::Checked ? s("Το επιλεγμένο προϊόν έχει εισαγωγή Σειριακών με έλεγχο.")
                                       : s("Το επιλεγμένο προϊόν έχει εισαγωγή Σειριακών χωρίς έλεγχο.");
}

SerialOpening openSerials(DocumentSession &doc, int row, bool checkSerials)
{
    SerialOpening o;
    // These cases leave open false and message empty, so nothing is told; the later exits set a
    // message. The row range is tested first because at(row) needs a valid index.
    if (row < 0 || row >= doc.lines().size() || !doc.lines().at(row).calc.hasProduct() || !doc.session().SerialNo_Enable || !checkSerials)
        return o;
    const SessionLine &line = doc.lines().at(row);
    o.snStatus = field(doc.code(), s("VoucherCode_SNStatus_id")).toInt();
    if (o.snStatus <= 0) {
        o.message = s("Στον επιλεγμένο τύπος παραστατικού δεν έχει προεπιλεγεί Κατάσταση Σειριακών Αριθμών.");
        return o;
    }
    const qint64 voucher = doc.voucherId();
    // A document without a positive id skips the query and keeps voucherStaticId at 0.
    if (voucher > 0)
        o.voucherStaticId = doc.db()
                                .scalar(s("SELECT COALESCE(MAX(Voucher_StaticID), 0) FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                        {{s("v"), voucher}, {s("c"), doc.session().Company_ID}})
                                .toLongLong();
    o.productId = line.calc.VoucherDetail_Product_id;
    o.productSerialNo = doc.db()
                            .scalar(s("SELECT COALESCE(MAX(Product_SerialNo), 0) FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                    {{s("p"), o.productId}, {s("c"), doc.session().Company_ID}})
                            .toInt();
    // COALESCE over MAX turns an unknown product or a null into 0, which is turned away here as
    // well.
    if (o.productSerialNo != 1 && o.productSerialNo != 2) {
        o.message = s("Η συμπεριφορά του προϊόντος Σειριακών αριθμών είναι : ΟΧΙ.\rΣτην διαχείριση του είδους μπορείτε να κάνετε αλλαγή.");
        return o;
    }
    // This is the key the serial rows are stored under. A line with no static id falls back to its
    // detail id.
    o.lineStaticId = line.staticId > 0 ? line.staticId : line.calc.VoucherDetail_id;
    o.quantity = line.calc.VoucherDetail_Quantity;
    o.open = true;
    return o;
}

QStringList serialsInStock(Database &db, const Session &session, qint64 productId)
{
    const ProcResult r = proc::SelectSerialsInStock(db, {.User_id = session.User_ID, .Product_id = int(productId)});
    QStringList out;
    const ResultSet &rs = r.resultSet();
    for (const QVariantList &row : rs.rows)
        out << row.at(0).toString();
    return out;
}

SerialLines::SerialLines(Database &db, const Session &session, const SerialOpening &line) : m_db(db), m_session(session), m_line(line) {}

void SerialLines::load()
{
    m_rows.clear();
    // User, scratch key and line together pick out this line's rows; ordering by id keeps the row
    // indexes repeatable between loads.
    QSqlQuery &q = m_db.exec(s("SELECT VoucherSN_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id FROM VouchersSNsTemp"
                               " WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k AND VoucherSN_VoucherDetail_StaticID = :l ORDER BY VoucherSN_id"),
                             {{s("u"), m_session.User_ID}, {s("k"), m_session.ScratchKey}, {s("l"), m_line.lineStaticId}});
    while (q.next())
        m_rows << Row{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()};
}

// Sends one row to the procedure; id 0 marks a row that has not been stored. On return value 1 the
// new id is written back through the reference, so a later setSerial posts under it and remove can
// delete by it.
void SerialLines::post(Row &row)
{
    const ProcResult r = proc::VoucherSNTempPost(m_db, {.User_id = m_session.User_ID,
                                                        .Scratch_Key = m_session.ScratchKey,
                                                        .VoucherSN_id = row.id,
                                                        .VoucherDetail_StaticID = m_line.lineStaticId,
                                                        .Voucher_StaticID = m_line.voucherStaticId,
                                                        .Product_id = int(m_line.productId),
                                                        .SerialNumber = row.serial,
                                                        .SNStatus_id = row.status});
    if (r.returnValue == 1)
        row.id = r.output(s("@NewVoucherSN_id")).toLongLong();
}

int SerialLines::append(const QString &serial)
{
    Row row{0, serial.trimmed(), m_line.snStatus};
    // Posting comes before the copy into the list, so that the copy carries the id.
    post(row);
    m_rows << row;
    return int(m_rows.size()) - 1;
}

void SerialLines::setSerial(int index, const QString &serial)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].serial = serial.trimmed();
    post(m_rows[index]);
}

void SerialLines::remove(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // A row without an id has nothing stored to delete and just leaves the list.
    if (m_rows.at(index).id > 0)
        proc::VoucherSNTempDelete(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .VoucherSN_id = m_rows.at(index).id});
    m_rows.removeAt(index);
}

bool SerialLines::appendMany(const QString &text)
{
    // A run of breaks splits once, so "A1\r\n\r\nA2" gives two serials. Lines holding only blanks
    // survive the split and are dropped by the trim test.
    const QStringList lines = text.split(QRegularExpression(s("[\r\n]+")), Qt::SkipEmptyParts);
    bool any = false;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty()) {
            append(l);
            any = true;
        }
    return any;
}

QString SerialLines::emptyMultipleText() { return s("Παρακαλώ εισάγετε σειριακούς για να προχωρήσει η πολλαπλή εισαγωγή."); }

QString SerialLines::storeProblem() const
{
    const int count = int(m_rows.size());
    // Compared as Money, so a fractional quantity such as 2.5 cannot match a whole count.
    if (Money(count) != m_line.quantity) {
        QString q = m_line.quantity.toString(4);
        // Shortens the quantity for the message: 2.5000 becomes 2.5 and 3.0000 becomes 3.
        // Requiring a dot ends the loop once the fraction is gone, so 10 does not shrink to 1.
        while (q.contains(u'.') && (q.endsWith(u'0') || q.endsWith(u'.')))
            q.chop(1);
        return s("Υπάρχει διαφορά στις ποσότητες των σειριακών και της ποσότητας του είδους.") + u'\r' + s("Σειριακοί : ") + QString::number(count)
            + s("  ") + s("Ποσότητα : ") + q;
    }
    // The database counts, so its collation decides which serials are equal. Rows A1, A1 and A2
    // give 2 against a list of 3 and are refused.
    const int distinct = m_db.scalar(s("SELECT COUNT(DISTINCT VoucherSN_SerialNumber) FROM VouchersSNsTemp"
                                       " WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k AND VoucherSN_VoucherDetail_StaticID = :l"),
                                     {{s("u"), m_session.User_ID}, {s("k"), m_session.ScratchKey}, {s("l"), m_line.lineStaticId}})
                             .toInt();
    if (distinct != count)
        return s("Προσοχή έχετε εισάγει κάποιους σειριακούς περισσότερες από μία φορές.");
    return QString();
}

bool lineTakesLots(DocumentSession &doc, int row)
{
    if (row < 0 || row >= doc.lines().size() || !doc.lines().at(row).calc.hasProduct())
        return false;
    // The aggregate returns a row even when the product is not found in the company, and that
    // reads as 0, no lots.
    return doc.db()
               .scalar(s("SELECT COALESCE(MAX(product_LotIsActive), 0) FROM Products WHERE product_id = :p AND product_company_id = :c"),
                       {{s("p"), doc.lines().at(row).calc.VoucherDetail_Product_id}, {s("c"), doc.session().Company_ID}})
               .toInt()
        == 1;
}

QString chooseLot(DocumentSession &doc, int row, const std::function<LotPick(qint64 productId, qint64 storageId)> &picker)
{
    if (!lineTakesLots(doc, row))
        return QString();
    const QString failure = s("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά.");
    const qint64 storage = doc.value(s("voucher_shopstorage_id")).toLongLong();
    if (storage <= 0 || !picker)
        return failure;
    const LotPick pick = picker(doc.lines().at(row).calc.VoucherDetail_Product_id, storage);
    // Tested before the lot count, because a picker that could not be prepared may leave lots at
    // its default 0, which would be told as no records found.
    if (pick.failed)
        return failure;
    if (pick.lots == 0)
        return s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια");
    // The pick is read only after the picker said a lot was chosen.
    if (pick.result != 1 || pick.lotId <= 0)
        return s("Δεν επιλέξατε παρτίδα.");
    return doc.setLineLot(row, pick.lotId) ? QString() : failure;
}

bool removeLot(DocumentSession &doc, int row, const std::function<bool()> &confirm)
{
    // confirm stands last, so the user is not asked about a row that is out of range or has no
    // product. An unset confirm counts as no.
    if (row < 0 || row >= doc.lines().size() || !doc.lines().at(row).calc.hasProduct() || !confirm || !confirm())
        return false;
    return doc.setLineLot(row, 0);
}

// Returns true when a lot is missing. The exemptions are tried first; the count then reads the
// temporary detail rows and not doc.lines(), so it sees only what has been written there.
bool VoucherCheckIfLotsAreMissing(DocumentSession &doc)
{
    const QVariantMap &code = doc.code();
    if (field(code, s("VoucherCode_DontCheckLots")).toInt() == 1)
        return false;
    const int side = doc.customerType() == 2 ? 2 : 1;
    // The order-code exemption needs the code's type to match the customer side; otherwise the
    // parameter is not even read.
    if (field(code, s("VoucherCode_Type")).toInt() == side) {
        const QString parameter = side == 1 ? s("DefaultSalesOrderVoucherCode_code") : s("DefaultBuysOrderVoucherCode_code");
        const QString list = proc::SelectParameter(doc.db(), {.User_id = doc.session().User_ID, .Parameter_Code = parameter, .Company_id = doc.session().Company_ID})
                                 .output(s("@Value1"))
                                 .toString();
        const QString mine = field(code, s("VoucherCode_code")).toString().trimmed();
        // Whole entries are compared after trimming: with the list "12, 15" code 15 is exempt and
        // code 1 is not. An empty code matches nothing.
        for (const QString &c : list.split(u',', Qt::SkipEmptyParts))
            if (!mine.isEmpty() && c.trimmed() == mine)
                return false;
    }
    // A null lot and lot 0 both count as missing, so a line cleared by removeLot is found here.
    return doc.db()
               .scalar(s("SELECT COUNT(*) FROM VouchersDetailsTemp d JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                         " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND d.voucherdetail_product_id > 0"
                         " AND p.product_LotIsActive = 1 AND COALESCE(d.voucherdetail_productLot_id, 0) = 0"),
                       {{s("user"), doc.session().User_ID}, {s("key"), doc.scratchKey()}})
               .toInt()
        > 0;
}

} // namespace kovira::docs
