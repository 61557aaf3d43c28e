/*
 * Keeps one sales or purchase document in memory while it is entered, with its lines mirrored in a
 * scratch table keyed by user and scratch key. Setters change a line in the list, then recalcLine
 * either recalculates the whole document or just writes that line; recalcDocument stores what
 * changed and puts the totals back into the header map. Calculation and pricing read their
 * settings from the header, the chosen code and the party, so a change there reaches the lines at
 * the next recalculation or repricing. formInit starts the work, closeDiscarding or closeView ends
 * it, and runFollowUp takes the steps after storing.
 */
#include "documents/model/session/DocumentSession.h"
#include "documents/model/charges/ChargeLines.h"
#include "documents/procedures/save/TrackingProcedures.h"
#include "documents/procedures/scratch/ScratchProcedures.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/save/VoucherColumns.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "documents/procedures/pricing/PricingProcedures.h"
#include "core/procedures/SessionProcedures.h"

#include <QLocale>
#include <QSqlQuery>

namespace kovira::docs {

namespace {

// The two parameters that tie a scratch procedure call to this user and this session; the direct
// queries on VouchersDetailsTemp filter on the same pair, so two open sessions do not see each
// other's lines.
const QString kUser = QStringLiteral("@User_ID");
const QString kKey = QStringLiteral("@Scratch_Key");

Money money(const QVariant &v) { return Money::fromVariant(v); }

// Turns one result row into a map under the column names as the database returned them, which is
// why readers go through field(). The row must exist, so callers look at rowCount() first. If two
// columns share a name, the later one wins.
QVariantMap rowMap(const ResultSet &rs, int row)
{
    QVariantMap out;
    for (int c = 0; c < rs.columns.size(); ++c)
        out.insert(rs.columns.at(c), rs.rows.at(row).at(c));
    return out;
}

// Case-insensitive read of a row map (PostgreSQL folds unquoted names to lower case).
QVariant field(const QVariantMap &row, const QString &name)
{
    // The exact spelling is tried first because it is a keyed lookup; only a miss pays for the
    // scan over all the keys.
    auto it = row.constFind(name);
    if (it != row.constEnd())
        return it.value();
    for (auto i = row.constBegin(); i != row.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    // An invalid QVariant, not a null one, marks a column that is not there. It converts to 0 or
    // an empty string, so an empty m_code or m_customer reads as "nothing set" without a check by
    // the caller.
    return {};
}

} // namespace

// Everything except customer type 2 is taken as 1, so the later tests need to tell only two sides
// apart. The product finder is picked once, here: the procedures have to be in the registry before
// a session is constructed, or typed codes are looked up in the plain table for the whole life of
// the object.
DocumentSession::DocumentSession(Database &db, Session &session, int customerType, int state)
    : m_db(db), m_session(session), m_customerType(customerType == 2 ? 2 : 1), m_state(state)
{
    if (ProcedureRegistry::global().find(QStringLiteral("SelectProduct4Voucher")))
        productFinder = &DocumentSession::productFromPricing;
    else
        productFinder = &DocumentSession::productFromTable;
}

// Read from the session at each call instead of being kept, so the scratch queries follow the
// session's current key.
QString DocumentSession::scratchKey() const { return m_session.ScratchKey; }

// ---------------------------------------------------------------- header

void DocumentSession::newHeader()
{
    // Starts from an empty map, so nothing of an earlier document remains, totals included;
    // formInit therefore recalculates after this call. The chosen code and the party are kept in
    // their own members and are not reset here.
    m_header.clear();
    const QDate today = QDate::currentDate();
    // A document that is not stored yet carries -1, the same value AddVouchersDetailsTemp gives to
    // the blank lines of a new document.
    m_header.insert(QStringLiteral("Voucher_id"), -1);
    m_header.insert(QStringLiteral("Voucher_Company_ID"), m_session.Company_ID);
    m_header.insert(QStringLiteral("voucher_vouchercode_id"), 0);
    m_header.insert(QStringLiteral("voucher_date"), today);
    m_header.insert(QStringLiteral("voucher_dateofdelivery"), today);
    m_header.insert(QStringLiteral("voucher_shopstorage_id"), m_session.ShopStorageForVouchers);
    m_header.insert(QStringLiteral("voucher_vatstate_id"), m_session.VatStateForVouchers);
    // On the sales side goods load at our own premises and go to the customer; on the purchase
    // side they load at the supplier and come to us.
    if (m_customerType == 1) {
        m_header.insert(QStringLiteral("voucher_loadingPlace"), QStringLiteral("ΕΔΡΑ ΜΑΣ"));
        m_header.insert(QStringLiteral("voucher_DestinationPlace"), QStringLiteral("ΕΔΡΑ ΠΕΛΑΤΗ"));
    } else {
        m_header.insert(QStringLiteral("voucher_loadingPlace"), QStringLiteral("ΕΔΡΑ ΠΡΟΜΗΘΕΥΤΗ"));
        m_header.insert(QStringLiteral("voucher_DestinationPlace"), QStringLiteral("ΕΔΡΑ ΜΑΣ"));
    }
    // Both conditions count: a default salesman left in the settings is ignored while salesmen are
    // switched off, and then the header has no salesman key at all.
    if (m_session.Salesman_enable == 1 && m_session.DefaultSalesman_id > 0)
        m_header.insert(QStringLiteral("voucher_salesman_id"), m_session.DefaultSalesman_id);
    // An explicit zero, because calcSettings and pricingContext read this key as the percentage
    // for the whole document.
    m_header.insert(QStringLiteral("voucher_discount"), Money().toVariant());
}

// Loads a stored document into the header map. When the id is not found it returns false before
// clearing, so the header held until then survives. Code, party and lines are not loaded here.
bool DocumentSession::loadHeader(qint64 voucherId)
{
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT * FROM Vouchers WHERE Voucher_id = :id"), {{QStringLiteral("id"), voucherId}});
    const ResultSet rs = ResultSet::fromQuery(q);
    if (rs.rowCount() == 0)
        return false;
    m_header.clear();
    for (int c = 0; c < rs.columns.size(); ++c) {
        // Column names may come back in lower case, while the rest of the class reads the header
        // by exact spelling with value(). The names are therefore put into their canonical form
        // first, and columns without one are dropped.
        const QString name = VoucherColumns::canonical(rs.columns.at(c));
        if (!name.isEmpty())
            m_header.insert(name, rs.rows.at(0).at(c));
    }
    return true;
}

// ---------------------------------------------------------------- codes

void DocumentSession::loadCodes()
{
    // Fetches the codes this user may pick for the document's side. Only the list is replaced:
    // m_code is a copy of one of its rows, so a code already chosen stays chosen after a reload.
    const ProcResult r = proc::SelectVoucherCodes(m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .VoucherCode_type = m_customerType});
    m_codes.clear();
    const ResultSet &rs = r.resultSet(0);
    for (int i = 0; i < rs.rowCount(); ++i)
        m_codes << rowMap(rs, i);
}

// Makes a code from the loaded list the current one, so loadCodes has to run first. An id that is
// not in the list returns false and leaves both the current code and the header untouched.
bool DocumentSession::selectCodeById(qint64 vouchercodeId)
{
    for (const QVariantMap &c : std::as_const(m_codes)) {
        if (field(c, QStringLiteral("vouchercode_id")).toLongLong() == vouchercodeId) {
            // Set before the transfer test below, because takesTransferDestination looks at
            // m_code; the other way round it would answer for the previous code.
            m_code = c;
            m_header.insert(QStringLiteral("voucher_vouchercode_id"), vouchercodeId);
            // A destination storage chosen under a transfer code must not stay on a document whose
            // new code moves nothing to a second storage. It becomes a typed null, so the key
            // stays in the header.
            if (!takesTransferDestination())
                m_header.insert(QStringLiteral("voucher_shopstorage2Transfer_id"), QVariant(QMetaType(QMetaType::LongLong)));
            return true;
        }
    }
    return false;
}

// A code needs a second storage when it names a transaction for the receiving side. With no code
// chosen the field reads as 0 and the answer is false.
bool DocumentSession::takesTransferDestination() const
{
    return field(m_code, QStringLiteral("vouchercode_storageTransaction2transfer_id")).toLongLong() > 0;
}

// The full choice of a code: selectCodeById sets it, then its payment way and reason of movement
// overwrite those in the header. Since the overwrite is unconditional, a code chosen after the
// party also replaces the payment way the party brought.
bool DocumentSession::chooseCode(qint64 vouchercodeId)
{
    if (!selectCodeById(vouchercodeId))
        return false;
    // A code picked from the list brings its payment way and reason of movement.
    auto id = [this](const char *name) {
        const QVariant v = field(m_code, QString::fromLatin1(name));
        // Zero, negative and null all end as a null id, so a code without a payment way clears the
        // one left by the previous code.
        return v.isNull() || v.toLongLong() <= 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v.toLongLong());
    };
    m_header.insert(QStringLiteral("voucher_paymentway_id"), id("VoucherCode_PaymentWay_ID"));
    m_header.insert(QStringLiteral("voucher_whymove_id"), id("VoucherCode_Whymove_id"));
    return true;
}

// Finds a code by its typed shortcut, ignoring case and surrounding blanks; with equal shortcuts
// the first in list order is taken. It goes to selectCodeById and not to chooseCode, so the
// payment way and reason of movement in the header stay as they are.
bool DocumentSession::selectCodeByShortcut(const QString &shortcut)
{
    const QString typed = shortcut.trimmed();
    if (typed.isEmpty())
        return false;
    for (const QVariantMap &c : std::as_const(m_codes))
        if (field(c, QStringLiteral("vouchercode_shortcut")).toString().compare(typed, Qt::CaseInsensitive) == 0)
            return selectCodeById(field(c, QStringLiteral("vouchercode_id")).toLongLong());
    return false;
}

// Collects what the line calculation needs from the side, the code and the header discount. It is
// built anew for each calculation, since the user can change code or discount between two of them.
// With no code chosen both switches are off.
LineCalcSettings DocumentSession::calcSettings() const
{
    LineCalcSettings s;
    s.VoucherCustomer_Type = m_customerType;
    s.VoucherCode_OnValidateVatCalculate = field(m_code, QStringLiteral("VoucherCode_OnValidateVatCalculate")).toInt() != 0;
    s.VoucherCode_Eisfora = field(m_code, QStringLiteral("VoucherCode_Eisfora")).toInt() != 0;
    s.voucher_discount = money(m_header.value(QStringLiteral("voucher_discount")));
    return s;
}

// ---------------------------------------------------------------- party

bool DocumentSession::setCustomerById(qint64 customerId)
{
    // Company and side are part of the condition, so an id of a supplier is not accepted on a
    // sales document. On a miss the party already chosen and its header values stay.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT * FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :company"
                                            " AND Customer_CustomerType = :type"),
                             {{QStringLiteral("id"), customerId},
                              {QStringLiteral("company"), m_session.Company_ID},
                              {QStringLiteral("type"), m_customerType}});
    const ResultSet rs = ResultSet::fromQuery(q);
    if (rs.rowCount() == 0)
        return false;
    m_customer = rowMap(rs, 0);
    // Has to follow the assignment above, because it copies from m_customer into the header.
    SetCustomersValues();
    return true;
}

// Resolves the trimmed code to an id, then lets setCustomerById do the loading, so both ways of
// choosing a party fill the header alike. When several parties share a code, the lowest id is
// taken.
bool DocumentSession::setCustomerByCode(const QString &code)
{
    const QVariant id = m_db.scalar(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :company"
                                                   " AND Customer_CustomerType = :type AND Customer_Code = :code ORDER BY Customer_id"),
                                    {{QStringLiteral("company"), m_session.Company_ID},
                                     {QStringLiteral("type"), m_customerType},
                                     {QStringLiteral("code"), code.trimmed()}});
    return id.isValid() && !id.isNull() && setCustomerById(id.toLongLong());
}

// Copies the party's details into the header, where they are separate from the party's record: a
// later call overwrites them, and with no party loaded nothing is touched.
void DocumentSession::SetCustomersValues()
{
    if (m_customer.isEmpty())
        return;
    // Last name first. The trim removes the joining blank when one of the two parts is empty, as
    // with a party entered under a single name.
    const QString name = (field(m_customer, QStringLiteral("Customer_Lastname")).toString() + QLatin1Char(' ')
                          + field(m_customer, QStringLiteral("Customer_Firstname")).toString())
                             .trimmed();
    m_header.insert(QStringLiteral("voucher_Customer_ID"), field(m_customer, QStringLiteral("Customer_id")));
    m_header.insert(QStringLiteral("voucher_customer_code"), field(m_customer, QStringLiteral("Customer_Code")));
    m_header.insert(QStringLiteral("voucher_customer_name"), name);
    m_header.insert(QStringLiteral("voucher_customer_address"), field(m_customer, QStringLiteral("Customer_Address")));
    m_header.insert(QStringLiteral("voucher_customer_city"), field(m_customer, QStringLiteral("Customer_City")));
    m_header.insert(QStringLiteral("voucher_customer_district"), field(m_customer, QStringLiteral("Customer_District")));
    m_header.insert(QStringLiteral("voucher_customer_zipcode"), field(m_customer, QStringLiteral("Customer_Zipcode")));
    // The party's own ways replace the code's, when it has them.
    for (const auto &[party, header] : {std::pair{"Customer_paymentway_id", "voucher_paymentway_id"},
                                        std::pair{"Customer_shipmentway_id", "voucher_shipmentway_id"}}) {
        const QVariant v = field(m_customer, QString::fromLatin1(party));
        // Only a real id replaces what the header has. With payment way 3 from the code and 7 on
        // the party the header gets 7; with none on the party it keeps 3.
        if (!v.isNull() && v.toLongLong() > 0)
            m_header.insert(QString::fromLatin1(header), v.toLongLong());
    }
}

// ---------------------------------------------------------------- scratch lines

void DocumentSession::clearScratch()
{
    // Empties the scratch set before a new document is started: lines, charges, additions and
    // serial numbers each have their own procedure. The lines in memory are not touched, so the
    // caller has to reload them.
    const Params p{{kUser, m_session.User_ID}, {kKey, scratchKey()}};
    m_db.call(QStringLiteral("VoucherClearDetailsTemp"), p);
    m_db.call(QStringLiteral("VoucherClearChargesTemp"), p);
    m_db.call(QStringLiteral("VoucherClearAddsTemp"), p);
    Params sn = p;
    sn.insert(QStringLiteral("@Voucher_StaticID"), 0);
    m_db.call(QStringLiteral("VoucherClearSNsTemp"), sn);
}

// Clears the scratch set when the document is closed. It uses another procedure for the lines than
// clearScratch does and makes no call for serial numbers. m_lines keeps its content, so the
// session should not be edited after this.
void DocumentSession::deleteScratch()
{
    const Params p{{kUser, m_session.User_ID}, {kKey, scratchKey()}};
    m_db.call(QStringLiteral("VoucherClearDetailsTempByUser"), p);
    m_db.call(QStringLiteral("VoucherClearChargesTemp"), p);
    m_db.call(QStringLiteral("VoucherClearAddsTemp"), p);
}

// Prepares the lines of a new document. Lines left over from earlier work are either kept or
// cleared, then the list is read back and topped up with blank lines if there is none to type
// into.
void DocumentSession::LoadOrCreateVouchersDetailsTemp()
{
    // The count is taken once per session. Without the flag, a second new document would ask again
    // about lines the first one is still responsible for.
    if (!m_session.HasCheckedForOpenVoucher) {
        m_session.OpenVoucher = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user"
                                                           " AND voucherdetail_session = :key AND voucherdetail_product_id > 0"),
                                            {{QStringLiteral("user"), m_session.User_ID}, {QStringLiteral("key"), scratchKey()}})
                                    .toInt();
        m_session.HasCheckedForOpenVoucher = 1;
    }
    if (m_session.OpenVoucher < 1) {
        clearScratch();
    } else {
        // With no question hooked up the lines are kept, so unsaved work is not lost just because
        // nobody could be asked.
        const bool keep = askRecoverLines ? askRecoverLines() : true;
        if (!keep)
            clearScratch();
        // The answer settles the matter for the session: the next new document finds 0 here and
        // starts from a cleared scratch set.
        m_session.OpenVoucher = 0;
    }
    reloadLines(0);
    // A recovered set may have too few blank lines left to type into.
    if (m_lines.size() - productLineCount() < 1) {
        AddVouchersDetailsTemp(10);
    }
    SetLastDetailRecord();
}

// Maps one scratch row to a line: the values used in calculation go to calc, the rest to the line
// itself. A column missing from the row reads as 0 or empty through field(). It leaves dirty at
// its default, since what was just read matches what is stored.
SessionLine DocumentSession::readLine(const QVariantMap &r) const
{
    SessionLine l;
    VoucherDetailLine &c = l.calc;
    c.VoucherDetail_id = field(r, QStringLiteral("VoucherDetail_id")).toLongLong();
    c.VoucherDetail_Product_id = field(r, QStringLiteral("voucherdetail_product_id")).toLongLong();
    c.VoucherDetail_Measures_id = field(r, QStringLiteral("voucherdetail_measures_id")).toLongLong();
    c.VoucherDetail_VatState_id = field(r, QStringLiteral("voucherdetail_vatstate_id")).toLongLong();
    c.VoucherDetail_IsExpense = field(r, QStringLiteral("voucherdetail_IsExpense")).toInt() != 0;
    c.VoucherDetail_Quantity = money(field(r, QStringLiteral("voucherdetail_quantity")));
    c.VoucherDetail_ProductPrice = money(field(r, QStringLiteral("voucherdetail_productprice")));
    c.VoucherDetail_DiscountPercentage = money(field(r, QStringLiteral("voucherdetail_discountpercentage")));
    c.VoucherDetail_DiscountPercentage1 = money(field(r, QStringLiteral("voucherdetail_discountpercentage1")));
    c.VoucherDetail_VatState_Percentage = money(field(r, QStringLiteral("voucherdetail_vatstate_percentage")));
    c.VoucherDetail_CalcFrom = field(r, QStringLiteral("voucherdetail_calcFrom")).toString();
    c.VoucherDetail_DiscountValue = money(field(r, QStringLiteral("voucherdetail_discountvalue")));
    c.VoucherDetail_NetValue = money(field(r, QStringLiteral("voucherdetail_netvalue")));
    c.VoucherDetail_FinalPrice = money(field(r, QStringLiteral("voucherdetail_finalPrice")));
    c.VoucherDetail_ProductVatValue = money(field(r, QStringLiteral("voucherdetail_ProductVatValue")));
    c.VoucherDetail_ProductVatValueFloat = money(field(r, QStringLiteral("voucherdetail_ProductVatValueFloat")));
    c.VoucherDetail_Expenses = money(field(r, QStringLiteral("voucherdetail_expenses")));
    c.VoucherDetail_ExpensesVatValue = money(field(r, QStringLiteral("voucherdetail_ExpensesVatValue")));
    c.VoucherDetail_ExpensesVatValueFloat = money(field(r, QStringLiteral("voucherdetail_ExpensesVatValueFloat")));
    c.VoucherDetail_VatValue = money(field(r, QStringLiteral("voucherdetail_VatValue")));
    const QVariant eisfora = field(r, QStringLiteral("product_eisfora"));
    // Only a value that is present is taken over. An absent or null column leaves the member at
    // its default, which keeps "no value" apart from a stored zero.
    if (eisfora.isValid() && !eisfora.isNull())
        c.Product_Eisfora = money(eisfora);
    l.productCode = field(r, QStringLiteral("voucherdetail_productcode")).toString();
    l.description = field(r, QStringLiteral("voucherdetail_productdescription")).toString();
    l.staticId = field(r, QStringLiteral("VoucherDetail_StaticID")).toLongLong();
    l.voucherId = field(r, QStringLiteral("voucherdetail_voucher_id")).toLongLong();
    l.lotId = field(r, QStringLiteral("voucherdetail_productLot_id")).toLongLong();
    l.lotCode = field(r, QStringLiteral("productlot_code")).toString();
    l.vatExcludeId = field(r, QStringLiteral("voucherdetail_vatexclude_id")).toLongLong();
    l.bpUsed = field(r, QStringLiteral("voucherdetail_BPused")).toInt() != 0;
    l.comments = field(r, QStringLiteral("voucherdetail_comments")).toString();
    l.convertedQ = money(field(r, QStringLiteral("voucherdetail_convertedQ")));
    l.productBarcode = field(r, QStringLiteral("product_barcode")).toString();
    l.productPriceLastBuy = money(field(r, QStringLiteral("product_pricelastbuy")));
    return l;
}

// Replaces the list with what is stored, so changes not yet written by writeLine are lost. A
// filter of 0 means no filter on the document and is what new documents use; other states pass
// their voucher id. Row numbers held by a caller may point to other lines afterwards.
void DocumentSession::reloadLines(qint64 voucherFilter)
{
    // The lot's code and the product's barcode and last purchase price come with the lines.
    QString sql = QStringLiteral("SELECT d.*, pl.ProductLot_Code AS productlot_code, p.Product_BarCode AS product_barcode,"
                                 " p.product_priceLastBuy AS product_pricelastbuy FROM VouchersDetailsTemp d"
                                 " LEFT JOIN productsLots pl ON pl.ProductLot_id = d.voucherdetail_productLot_id"
                                 " LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                                 " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key");
    Binds b{{QStringLiteral("user"), m_session.User_ID}, {QStringLiteral("key"), scratchKey()}};
    if (voucherFilter != 0) {
        sql += QStringLiteral(" AND d.voucherdetail_voucher_id = :voucher");
        b.add(QStringLiteral("voucher"), voucherFilter);
    }
    // The order by id fixes the row numbers: a line that is blanked and rewritten stays in its
    // place after a reload.
    sql += QStringLiteral(" ORDER BY d.VoucherDetail_id");
    QSqlQuery &q = m_db.exec(sql, b);
    const ResultSet rs = ResultSet::fromQuery(q);
    m_lines.clear();
    for (int i = 0; i < rs.rowCount(); ++i)
        m_lines << readLine(rowMap(rs, i));
    // Counts the reloads, which gives a reader of the counter a way to notice that the list was
    // rebuilt.
    ++m_linesReloads;
}

// Returns, for each product line, ten stock and price values keyed by VoucherDetail_id and not by
// row, so the result stays usable when rows shift. Blank lines and products of another company
// have no entry, because the join to Products is an inner one.
QHash<qint64, QVariantList> DocumentSession::lineQuantities(qint64 storageId) const
{
    // One read for all lines: the lines' products with their row of the header's storage.
    QSqlQuery &q = m_db.exec(
        QStringLiteral("SELECT d.VoucherDetail_id, p.product_Waiting, p.product_blockedquantity, p.product_freeQuantity, p.product_TotalQuantity,"
                       " p.product_priceLianikhs, p.product_priceXodrikhs, ps.prodstorage_waiting, ps.prodStorage_totalquantity,"
                       " ps.prodstorage_blockedquantity, ps.prodStorage_FreeQuantity"
                       " FROM VouchersDetailsTemp d"
                       " JOIN Products p ON p.product_id = d.voucherdetail_product_id AND p.product_company_id = :company"
                       " LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = p.product_id AND ps.prodStorage_storage_id = :storage"
                       " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key"),
        {{QStringLiteral("company"), m_session.Company_ID},
         {QStringLiteral("storage"), storageId},
         {QStringLiteral("user"), m_session.User_ID},
         {QStringLiteral("key"), scratchKey()}});
    QHash<qint64, QVariantList> out;
    while (q.next()) {
        QVariantList values;
        values.reserve(10);
        // Column 0 is the line id, so list index is column less one: product_TotalQuantity is
        // column 4 and index 3, and the storage values begin at index 6. The order in the SELECT
        // is therefore part of the contract. A null stays an empty QVariant, so "no row for this
        // storage" does not look like a quantity of 0.
        for (int c = 1; c <= 10; ++c)
            values << (q.value(c).isNull() ? QVariant() : money(q.value(c)).toVariant());
        out.insert(q.value(0).toLongLong(), values);
    }
    q.finish();
    return out;
}

// Counts in memory, unlike SetLastDetailRecord, which asks the table. The two agree only after the
// lines have been written or reloaded.
int DocumentSession::productLineCount() const
{
    int n = 0;
    for (const SessionLine &l : m_lines)
        n += l.calc.hasProduct() ? 1 : 0;
    return n;
}

// Holds the number of stored product lines plus one: three product lines give 4, an empty document
// gives 1. It is not kept up automatically, so each operation that adds, clears or removes stored
// lines has to call it after its database work.
int DocumentSession::SetLastDetailRecord()
{
    m_lastDetailRecord = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user"
                                                    " AND voucherdetail_session = :key AND voucherdetail_product_id > 0"),
                                     {{QStringLiteral("user"), m_session.User_ID}, {QStringLiteral("key"), scratchKey()}})
                             .toInt()
                         + 1;
    return m_lastDetailRecord;
}

// Asks the database for more blank lines and reads the list back, which is how they get their ids.
// Write pending changes first, since the reload replaces the lines in memory.
void DocumentSession::AddVouchersDetailsTemp(int howMany)
{
    const qint64 voucher = m_state == StateNew ? -1 : voucherId();
    const ProcResult r = m_db.call(QStringLiteral("VoucherAddDetailsTemp"), {{kUser, m_session.User_ID},
                                                                             {kKey, scratchKey()},
                                                                             {QStringLiteral("@HowManyToAdd"), howMany},
                                                                             {QStringLiteral("@Voucher_id"), voucher}});
    // Any answer other than 1 means no lines were added. The user is told when a message hook is
    // set, and the list is left as it was.
    if (r.returnValue != 1) {
        if (lineMessage)
            lineMessage(QStringLiteral("Δεν προστέθηκαν κενές γραμμές: προστίθενται έως 1.000 γραμμές κάθε φορά."));
        return;
    }
    reloadLines(m_state == StateNew ? 0 : voucher);
}

// ---------------------------------------------------------------- editing lines

std::optional<ProductForLine> DocumentSession::productFromTable(DocumentSession &s, const QString &typed)
{
    // The plain lookup, used when the pricing procedure is not registered. It applies no price
    // policy and gives no messages; the price comes straight from the product record. Blank input
    // finds nothing and runs no query.
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // A text can be the code of one product and the barcode of another. The CASE puts the code
    // match first, and the product id breaks any remaining tie, so the same input gives the same
    // product each time.
    QSqlQuery &q = s.m_db.exec(
        QStringLiteral("SELECT p.product_id, p.product_code, p.product_title, p.product_measures_id, p.product_vatstate_id,"
                       " p.product_priceLianikhs, p.product_priceLastBuy, p.product_IsExpense, p.product_discount, p.product_discount_buys,"
                       " v.vatstate_percentage, p.Product_BarCode"
                       " FROM Products p LEFT JOIN Vatstates v ON v.vatstate_id = p.product_vatstate_id"
                       " WHERE p.product_company_id = :company AND (p.product_code = :code OR p.Product_BarCode = :code2)"
                       " ORDER BY CASE WHEN p.product_code = :code3 THEN 0 ELSE 1 END, p.product_id"),
        {{QStringLiteral("company"), s.m_session.Company_ID},
         {QStringLiteral("code"), code},
         {QStringLiteral("code2"), code},
         {QStringLiteral("code3"), code}});
    if (!q.next())
        return std::nullopt;
    ProductForLine p;
    p.Product_ID = q.value(0).toLongLong();
    p.code = q.value(1).toString();
    p.description = q.value(2).toString();
    p.measuresId = q.value(3).toLongLong();
    p.vatStateId = q.value(4).toLongLong();
    // Sales take the catalogue price in column 5, purchases the last purchase price in column 6;
    // the discount below is split between the two sides in the same way.
    p.price = money(s.m_customerType == 1 ? q.value(5) : q.value(6)).round(2);
    p.isExpense = q.value(7).toInt() != 0;
    p.discount = money(s.m_customerType == 1 ? q.value(8) : q.value(9));
    p.vatPercentage = money(q.value(10));
    p.barcode = q.value(11).toString();
    p.priceLastBuy = money(q.value(6));
    q.finish();
    return p;
}

// Gathers what the pricer has to know about company, code, party and header. It is a snapshot:
// after a change of party, code or VAT regime a new one is needed, so callers build it just before
// use.
pricing::LinePricingContext DocumentSession::pricingContext() const
{
    pricing::LinePricingContext c;
    c.Company_ID = m_session.Company_ID;
    c.User_ID = m_session.User_ID;
    c.VoucherCustomer_Type = m_customerType;
    // With no code chosen the id is 0, whatever the header still says, so code-specific settings
    // are not looked up for a code the session has not loaded.
    c.VoucherCode_id = m_code.isEmpty() ? 0 : m_header.value(QStringLiteral("voucher_vouchercode_id")).toLongLong();
    c.VoucherCode_ProductDescription_id = field(m_code, QStringLiteral("VoucherCode_ProductDescription_id"));
    c.VoucherProductDescriptionDefault = m_session.VoucherProductDescriptionDefault;
    c.VoucherCode_VatCalculate = field(m_code, QStringLiteral("VoucherCode_VatCalculate")).toInt() != 0;
    c.VoucherCode_Bps = field(m_code, QStringLiteral("VoucherCode_BPs")).toInt() != 0;
    // The level chosen on the form goes first; only when it is blank, or no hook is set, does the
    // code's own default level count. If both are blank, productFromPricingById falls back to a
    // price from the product record.
    c.VoucherCodeShop_Defaultprice = priceLevel ? priceLevel() : QString();
    if (c.VoucherCodeShop_Defaultprice.trimmed().isEmpty())
        c.VoucherCodeShop_Defaultprice = field(m_code, QStringLiteral("VoucherCodeShop_DefaultPrice")).toString();
    c.voucher_vatstate_id = m_header.value(QStringLiteral("voucher_vatstate_id")).toLongLong();
    c.Customer_id = m_header.value(QStringLiteral("voucher_Customer_ID")).toLongLong();
    c.CustomerGroup_id = field(m_customer, QStringLiteral("Customer_CustomerGroup_id")).toLongLong();
    c.VoucherDiscount_Percentage = money(m_header.value(QStringLiteral("voucher_discount")));
    return c;
}

// Turns typed text into a product through the pricing procedures. No match leaves id at 0, which
// productFromPricingById turns into "nothing found"; exactly one match is taken without asking.
std::optional<ProductForLine> DocumentSession::productFromPricing(DocumentSession &s, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    pricing::LinePricer pricer(s.m_db, s.pricingContext());
    // One match fills at once; several are offered in the pick list.
    const QList<QVariantMap> found = pricer.findProducts(text);
    qint64 id = 0;
    if (found.size() == 1) {
        id = field(found.first(), QStringLiteral("Product_ID")).toLongLong();
    } else if (found.size() > 1) {
        // Without a pick list several matches count as cancelled, since guessing one of them could
        // put the wrong product on the line. The flag lets enterLineProduct report this as
        // Cancelled and not as NotFound.
        id = s.pickProduct ? s.pickProduct(text) : 0;
        if (id <= 0) {
            s.m_pickCancelled = true;
            return std::nullopt;
        }
    }
    return productFromPricingById(s, id);
}

// Prices one product for the current document and returns a ready line, or nothing. An empty
// result with m_refusal set means the product exists but may not be used; callers clear m_refusal
// beforehand so that an older text is not taken for this one.
std::optional<ProductForLine> DocumentSession::productFromPricingById(DocumentSession &s, qint64 id)
{
    if (id <= 0)
        return std::nullopt;
    const pricing::LinePricingContext c = s.pricingContext();
    // Decided from the same context the pricer gets, before fillLine runs, so the fallback price
    // and the removal of the message below go together.
    const bool noLevel = c.VoucherCodeShop_Defaultprice.trimmed().isEmpty();
    pricing::LinePricer pricer(s.m_db, c);
    const QVariantMap product = pricer.productById(id);
    pricing::LineFill fill = pricer.fillLine(product);
    if (!fill.found)
        return std::nullopt;
    // Under a regime, a line without a VAT state would be charged 0 % silently.
    if (c.voucher_vatstate_id > 0 && field(fill.line, QStringLiteral("voucherdetail_vatstate_id")).toLongLong() == 0) {
        s.m_refusal = pricing::noVatRateText(field(product, QStringLiteral("product_title")).toString());
        return std::nullopt;
    }
    const QVariantMap &line = fill.line;
    ProductForLine p;
    p.Product_ID = id;
    p.code = field(line, QStringLiteral("voucherdetail_productcode")).toString();
    const QVariant described = field(line, QStringLiteral("voucherdetail_productdescription"));
    // An invalid value means the pricer set no description, and the product title is used. A
    // description that was set but is empty is respected.
    p.description = described.isValid() ? described.toString() : field(product, QStringLiteral("product_title")).toString();
    p.measuresId = field(line, QStringLiteral("voucherdetail_measures_id")).toLongLong();
    p.vatStateId = field(line, QStringLiteral("voucherdetail_vatstate_id")).toLongLong();
    p.vatPercentage = money(field(line, QStringLiteral("voucherdetail_vatstate_percentage")));
    p.vatExcludeId = field(line, QStringLiteral("voucherdetail_vatexclude_id")).toLongLong();
    p.barcode = field(product, QStringLiteral("product_barcode")).toString();
    p.priceLastBuy = money(field(product, QStringLiteral("product_priceLastBuy")));
    p.discount = money(field(line, QStringLiteral("voucherdetail_discountpercentage")));
    p.bpUsed = field(line, QStringLiteral("voucherdetail_BPused")).toInt() != 0;
    p.isExpense = field(product, QStringLiteral("product_IsExpense")).toInt() != 0;
    const QVariant eisfora = field(product, QStringLiteral("product_Eisfora"));
    if (eisfora.isValid() && !eisfora.isNull())
        p.eisfora = money(eisfora);
    if (noLevel) {
        // No price level yet: the catalogue price of the side rather than a zero price.
        p.price = money(field(product, s.m_customerType == 1 ? QStringLiteral("Product_PriceLianikhs") : QStringLiteral("product_priceLastBuy"))).round(2);
        // The message about a missing code and price level would be misleading here, because a
        // usable price has just been filled in.
        fill.messages.removeAll(QStringLiteral("Δεν έχετε επιλέξει τύπο παραστατικού και επίπεδο τιμών"));
    } else {
        p.price = money(field(line, QStringLiteral("voucherdetail_productprice"))).round(2);
    }
    p.messages = fill.messages;
    p.balloons = fill.balloons;
    return p;
}

// Sets or removes the lot of a product line. The procedure stores it at once, so the line is not
// marked dirty, and memory follows only when the procedure answers 1; on failure both sides keep
// the old lot.
bool DocumentSession::setLineLot(int row, qint64 lotId)
{
    if (row < 0 || row >= m_lines.size() || !m_lines.at(row).calc.hasProduct())
        return false;
    const ProcResult r = proc::VoucherDetailTempSetLot(
        m_db, {.User_id = m_session.User_ID, .Scratch_Key = scratchKey(), .VoucherDetail_id = int(m_lines.at(row).calc.VoucherDetail_id), .ProductLot_id = lotId});
    if (r.returnValue != 1)
        return false;
    m_lines[row].lotId = lotId;
    // An id of 0 or less removes the lot, so there is no code to look up.
    m_lines[row].lotCode = lotId > 0 ? m_db.scalar(QStringLiteral("SELECT ProductLot_Code FROM productsLots WHERE ProductLot_id = :l"),
                                                   {{QStringLiteral("l"), lotId}})
                                           .toString()
                                     : QString();
    return true;
}

// The simple way of entering a product: it always fills the given row, never merges and only says
// whether it worked. Use enterLineProduct where the user must learn why nothing was filled.
bool DocumentSession::setLineProduct(int row, const QString &typed)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    const std::optional<ProductForLine> p = productFinder ? productFinder(*this, typed) : std::nullopt;
    if (!p)
        return false;
    fillLine(row, *p);
    return true;
}

// Enters a typed product and tells the caller how it ended. The finder returns only "product or
// nothing"; the reason travels through m_pickCancelled and m_refusal.
DocumentSession::ProductEntry DocumentSession::enterLineProduct(int row, const QString &typed, bool merge)
{
    if (row < 0 || row >= m_lines.size())
        return ProductEntry::NotFound;
    // Both marks are cleared before the search. Left over from an earlier entry, they would turn a
    // plain miss into Cancelled or Refused.
    m_pickCancelled = false;
    m_refusal.clear();
    const std::optional<ProductForLine> p = productFinder ? productFinder(*this, typed) : std::nullopt;
    if (!p)
        return m_pickCancelled ? ProductEntry::Cancelled : !m_refusal.isEmpty() ? ProductEntry::Refused : ProductEntry::NotFound;
    return placeProduct(row, *p, merge);
}

// The same entry for a product whose id is already known, so there is no pick list to cancel. It
// needs the pricing procedure: without it the answer is NotFound even for an existing product.
DocumentSession::ProductEntry DocumentSession::enterLineProductById(int row, qint64 productId, bool merge)
{
    if (row < 0 || row >= m_lines.size() || !ProcedureRegistry::global().find(QStringLiteral("SelectProduct4Voucher")))
        return ProductEntry::NotFound;
    m_refusal.clear();
    const std::optional<ProductForLine> p = productFromPricingById(*this, productId);
    if (!p)
        return m_refusal.isEmpty() ? ProductEntry::NotFound : ProductEntry::Refused;
    return placeProduct(row, *p, merge);
}

// Decides between filling the row and raising the quantity of a line that already has the product.
// On a merge the given row is left as it was.
DocumentSession::ProductEntry DocumentSession::placeProduct(int row, const ProductForLine &p, bool merge)
{
    // The product lines in grid order; free lines left between them do not hide a match.
    QList<qint64> productIds;
    for (const SessionLine &l : std::as_const(m_lines))
        if (l.calc.hasProduct())
            productIds << l.calc.VoucherDetail_Product_id;
    // The entry position is counted in product lines, one past the last of them: with products 5,
    // 8 and 9 in the grid it is 4, however many blank lines lie between.
    if (pricing::mergeRow(productIds, int(productIds.size()) + 1, p.Product_ID, merge)) {
        increaseProductQuantity(p.Product_ID);
        return ProductEntry::Merged;
    }
    fillLine(row, p);
    return ProductEntry::Filled;
}

// Adds 1 to every line that holds the product, not just to the first: lines with 2 and 5 become 3
// and 6. An id of 0 or less matches nothing, which keeps blank lines out of it.
void DocumentSession::increaseProductQuantity(qint64 productId)
{
    int last = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        SessionLine &l = m_lines[i];
        if (productId <= 0 || l.calc.VoucherDetail_Product_id != productId)
            continue;
        l.calc.VoucherDetail_Quantity = l.calc.VoucherDetail_Quantity + Money(1);
        // The line has to be calculated forward from its new quantity. A final price typed earlier
        // would otherwise hold the line at its old value.
        l.calc.VoucherDetail_CalcFrom.clear();
        l.dirty = true;
        last = i;
    }
    if (last < 0)
        return;
    if (ProcedureRegistry::global().find(QStringLiteral("IncreaseProductQuantity"))) {
        // The stored lines take the same step; the lines in memory then match them.
        m_db.call(QStringLiteral("IncreaseProductQuantity"), {{kUser, m_session.User_ID}, {kKey, scratchKey()}, {QStringLiteral("@Product_id"), productId}});
    }
    // Both branches store the absolute quantity from memory, so running after the procedure does
    // not add the step twice. Without automatic recalculation the dirty lines are written as they
    // are, and their values and the totals wait for the next recalculation.
    if (noUpdateDetailRecord) {
        for (int i = 0; i < m_lines.size(); ++i)
            if (m_lines.at(i).dirty)
                writeLine(i);
    } else {
        recalcDocument(true);
    }
}

// Puts a found product on a line. The row has to be valid and p complete, as nothing is checked
// here; setLineProduct and placeProduct are the ways in.
void DocumentSession::fillLine(int row, const ProductForLine &p)
{
    SessionLine &l = m_lines[row];
    ChosenProduct chosen;
    chosen.Product_ID = p.Product_ID;
    chosen.Product_Measures_ID = p.measuresId;
    chosen.product_Eisfora = p.eisfora;
    // Runs before the assignments below so that they have the last word: VAT state, price,
    // discount and expense flag come from the priced product and not from the reset.
    ResetProductValues(l.calc, chosen, calcSettings());
    l.calc.VoucherDetail_VatState_id = p.vatStateId;
    l.calc.VoucherDetail_VatState_Percentage = p.vatPercentage;
    l.vatExcludeId = p.vatExcludeId;
    l.productBarcode = p.barcode;
    l.productPriceLastBuy = p.priceLastBuy;
    l.calc.VoucherDetail_ProductPrice = p.price;
    l.calc.VoucherDetail_DiscountPercentage = p.discount;
    l.calc.VoucherDetail_IsExpense = p.isExpense;
    l.productCode = p.code;
    l.description = p.description;
    l.bpUsed = p.bpUsed;
    l.dirty = true;
    // Called once all fields are set, because it writes the line. Messages follow after it, so a
    // handler that looks at the session sees the finished line.
    recalcLine(row);
    if (lineMessage)
        for (const QString &m : p.messages)
            lineMessage(m);
    if (lineBalloon)
        for (const pricing::Balloon &b : p.balloons)
            lineBalloon(b);
}

// The database merges the lines with the same product, then the list is read back because rows
// have disappeared and quantities have changed. The scratch table is the input, so lines must have
// been written before this is called.
void DocumentSession::mergeDuplicateLines()
{
    m_db.call(QStringLiteral("Voucher_NoDupsDetailsTemp"), {{kUser, m_session.User_ID}, {kKey, scratchKey()}});
    reloadLines(m_state == StateNew ? 0 : voucherId());
    // A summed quantity may reach another tier of the policies: the prices are read again.
    setAllPrices();
    SetLastDetailRecord();
}

// Applies the default price and then the price policies to each product line.
void DocumentSession::setAllPrices() { repriceLines(std::nullopt, LinePricing::DefaultPrices); }

// Reads prices or VAT again for one row, or for all rows when `only` is empty. Vat changes the VAT
// fields alone, DefaultPrices sets the list price and then the policies, and the remaining choice
// applies the policies on top of the price the line already has. Blank lines and products the
// pricer cannot find are passed over.
void DocumentSession::repriceLines(std::optional<int> only, LinePricing what)
{
    if (ProcedureRegistry::global().find(QStringLiteral("SelectProduct4Voucher"))) {
        pricing::LinePricer pricer(m_db, pricingContext());
        QStringList told;
        for (int row = 0; row < m_lines.size(); ++row) {
            if (only && *only != row)
                continue;
            SessionLine &l = m_lines[row];
            if (!l.calc.hasProduct())
                continue;
            const QVariantMap product = pricer.productById(l.calc.VoucherDetail_Product_id);
            if (product.isEmpty())
                continue;
            // The current price and VAT percentage are put in first. When no policy sets a price,
            // reading the key back below returns the old price and not zero.
            QVariantMap values{{QStringLiteral("voucherdetail_productprice"), l.calc.VoucherDetail_ProductPrice.toVariant()},
                               {QStringLiteral("voucherdetail_vatstate_percentage"), l.calc.VoucherDetail_VatState_Percentage.toVariant()}};
            QStringList messages;
            QList<pricing::Balloon> balloons;
            if (what == LinePricing::Vat) {
                pricer.SetVat(l.calc.VoucherDetail_Product_id, values, messages);
                l.calc.VoucherDetail_VatState_Percentage = money(values.value(QStringLiteral("voucherdetail_vatstate_percentage")));
                l.calc.VoucherDetail_VatState_id = values.value(QStringLiteral("voucherdetail_vatstate_id")).toLongLong();
                l.vatExcludeId = values.value(QStringLiteral("voucherdetail_vatexclude_id")).toLongLong();
                // The calculation keeps its direction.
                l.dirty = true;
            } else {
                if (what == LinePricing::DefaultPrices)
                    pricer.SetProductPrice(product, values, messages);
                // Runs after SetProductPrice, so a policy works on the fresh default price, and
                // with the line's own quantity, since policies can have quantity tiers.
                pricer.SetProductBP(product, values, l.calc.VoucherDetail_Quantity, balloons);
                l.calc.VoucherDetail_ProductPrice = money(values.value(QStringLiteral("voucherdetail_productprice"))).round(2);
                // Discounts, description and policy mark are replaced only when the pricer really
                // set them; testing for the key keeps what the user typed on lines without a
                // policy.
                if (values.contains(QStringLiteral("voucherdetail_discountpercentage1")))
                    l.calc.VoucherDetail_DiscountPercentage1 = money(values.value(QStringLiteral("voucherdetail_discountpercentage1")));
                if (values.contains(QStringLiteral("voucherdetail_discountpercentage")))
                    l.calc.VoucherDetail_DiscountPercentage = money(values.value(QStringLiteral("voucherdetail_discountpercentage")));
                if (values.contains(QStringLiteral("voucherdetail_productdescription")))
                    l.description = values.value(QStringLiteral("voucherdetail_productdescription")).toString().left(400);
                if (values.contains(QStringLiteral("voucherdetail_BPused")))
                    l.bpUsed = values.value(QStringLiteral("voucherdetail_BPused")).toInt() != 0;
                // A new price makes a typed final price obsolete, so the line goes back to forward
                // calculation. The VAT branch leaves the direction alone, so a final price typed
                // there is still what the line is calculated from.
                l.calc.VoucherDetail_CalcFrom.clear();
                l.dirty = true;
            }
            for (const QString &m : std::as_const(messages))
                if (!told.contains(m))
                    told << m; // the same missing level is told once, not per line
            if (lineBalloon)
                for (const pricing::Balloon &b : std::as_const(balloons))
                    lineBalloon(b);
        }
        if (lineMessage)
            for (const QString &m : std::as_const(told))
                lineMessage(m);
    }
    // One recalculation for all rows instead of one per row, which also writes the lines marked
    // dirty above. It runs even when the pricing procedure is not registered.
    recalcDocument(true);
}

// Completes lines that an import wrote straight into the scratch table. Code, measure, VAT,
// expense flag and Product_Eisfora are taken from the product in any case; the two flags protect
// only the imported prices and descriptions.
void DocumentSession::afterLineImport(bool keepPrices, bool keepDescriptions)
{
    reloadLines(m_state == StateNew ? 0 : voucherId());
    const Money headerDiscount = money(m_header.value(QStringLiteral("voucher_discount")));
    const bool priced = ProcedureRegistry::global().find(QStringLiteral("SelectProduct4Voucher")) != nullptr;
    QStringList told; // a product on several lines is told about once
    for (int row = 0; row < m_lines.size(); ++row) {
        SessionLine &l = m_lines[row];
        if (!l.calc.hasProduct())
            continue;
        if (priced) {
            // Cleared for each line, so a refusal of one product is not counted again for the next
            // product that simply was not found.
            m_refusal.clear();
            const std::optional<ProductForLine> p = productFromPricingById(*this, l.calc.VoucherDetail_Product_id);
            if (p) {
                l.productCode = p->code;
                if (!keepDescriptions)
                    l.description = p->description;
                l.calc.VoucherDetail_Measures_id = p->measuresId;
                l.calc.VoucherDetail_VatState_id = p->vatStateId;
                l.calc.VoucherDetail_VatState_Percentage = p->vatPercentage;
                l.calc.VoucherDetail_IsExpense = p->isExpense;
                l.calc.Product_Eisfora = p->eisfora;
                if (!keepPrices) {
                    l.calc.VoucherDetail_ProductPrice = p->price;
                    l.calc.VoucherDetail_DiscountPercentage = p->discount;
                    l.bpUsed = p->bpUsed;
                    // Has to come after price and discount are set: a quantity policy replaces
                    // them, and in the reverse order the plain price would wipe out the policy's.
                    applyQuantityPolicy(row, l.calc.VoucherDetail_Quantity);
                }
            } else if (!m_refusal.isEmpty() && !told.contains(m_refusal)) {
                // A refused product keeps its imported values and the import goes on; the texts
                // are collected and told after the lines have been recalculated.
                told << m_refusal;
            }
        }
        // Looks at the price only now that it is final. With a header discount of 5, a line at
        // 12.00 gets 5 and a line at -12.00 gets 0, so returned or deducted amounts are not made
        // smaller.
        l.calc.VoucherDetail_DiscountPercentage1 = l.calc.VoucherDetail_ProductPrice.isNegative() ? Money() : headerDiscount;
        l.calc.VoucherDetail_CalcFrom.clear();
        l.dirty = true;
    }
    recalcDocument(true);
    SetLastDetailRecord();
    if (lineMessage)
        for (const QString &m : std::as_const(told))
            lineMessage(m);
}

// Gives each product line the last price used with the current party and returns how many lines
// were changed. Without a party there is no such price, so it returns 0 and recalculates nothing.
int DocumentSession::setAllLastPrices()
{
    const qint64 party = field(m_customer, QStringLiteral("Customer_id")).toLongLong();
    if (party <= 0)
        return 0;
    int changed = 0;
    for (SessionLine &l : m_lines) {
        if (!l.calc.hasProduct())
            continue;
        const ProcResult r = proc::Voucher_SetLastPrice(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = party,
                                                               .Product_ID = l.calc.VoucherDetail_Product_id, .Customer_Type = m_customerType,
                                                               .Price = l.calc.VoucherDetail_ProductPrice.toString(4)});
        // Any answer but 1 leaves the price of this line as it is, and the line is not counted.
        if (r.returnValue != 1)
            continue;
        l.calc.VoucherDetail_ProductPrice = money(r.output(QStringLiteral("@Price"))).round(2);
        l.calc.VoucherDetail_CalcFrom.clear();
        l.dirty = true;
        ++changed;
    }
    recalcDocument(true);
    return changed;
}

// Builds six captions of fixed width. They are returned for a blank or invalid row too, with empty
// brackets, so the caller can rely on six entries. Labels, SELECT columns and the index test for
// the purchase price share one order and have to be changed together.
QStringList DocumentSession::lineInfoCaptions(int row) const
{
    static const char *const labels[] = {"Διαθέσιμα", "Δεσμευμένα", "Αναμενόμενα", "Όριο Παραγγ.", "Όριο Ασφαλείας", "Τελ.Τιμή Αγοράς"};
    QStringList values(6);
    if (row >= 0 && row < m_lines.size() && m_lines.at(row).calc.hasProduct()) {
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT product_freeQuantity, product_blockedquantity, product_Waiting, product_OrderLimit,"
                                                " product_securityLimit, product_priceLastBuy FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                 {{QStringLiteral("p"), m_lines.at(row).calc.VoucherDetail_Product_id}, {QStringLiteral("c"), m_session.Company_ID}});
        if (q.next())
            for (int i = 0; i < 6; ++i)
                values[i] = q.value(i).isNull() ? QString()
                                                : Money::fromVariant(q.value(i)).toString(i == 5 ? 4 : 2).replace(u'.', QLocale().decimalPoint());
    }
    QStringList out;
    // The label is decoded before it is padded. Greek letters take two bytes in UTF-8, so padding
    // has to count characters: "Διαθέσιμα" has 9 and gets 7 blanks to reach 16.
    for (int i = 0; i < 6; ++i)
        out << QString::fromUtf8(labels[i]).leftJustified(16, QLatin1Char(' ')) + QStringLiteral(" [ ") + values.at(i) + QStringLiteral(" ] ");
    return out;
}

// Removes a product line from the table and from memory. Rows below it move up by one, so row
// numbers held elsewhere are out of date. To empty a line but keep its place, use clearLine.
void DocumentSession::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.size() || !m_lines.at(row).calc.hasProduct())
        return;
    // The stored row goes first, while its id can still be read from the line in memory.
    m_db.call(QStringLiteral("VoucherDeleteOneDetailsTemp"),
              {{kUser, m_session.User_ID}, {kKey, scratchKey()}, {QStringLiteral("@VoucherDetail_id"), m_lines.at(row).calc.VoucherDetail_id}});
    m_lines.removeAt(row);
    // The other lines' VAT cents may move: the whole document, unless the user asked not to.
    recalcTotals();
    SetLastDetailRecord();
}

// Lets the price policies react to a quantity. It changes only the line in memory: marking it
// dirty, recalculating and writing are left to the caller. Without the policy procedure or without
// a party the line stays as it is.
void DocumentSession::applyQuantityPolicy(int row, Money quantity)
{
    // Quantity tiers of the price policies are read again for the new quantity.
    SessionLine &l = m_lines[row];
    if (!ProcedureRegistry::global().find(QStringLiteral("Voucher_ProductBPs")))
        return;
    const pricing::LinePricingContext c = pricingContext();
    if (c.Customer_id <= 0)
        return;
    pricing::LinePricer pricer(m_db, c);
    const QVariantMap product = pricer.productById(l.calc.VoucherDetail_Product_id);
    if (product.isEmpty())
        return;
    // Starts empty, unlike the map in repriceLines, so each key found afterwards was set by the
    // policy and nothing else is overwritten.
    QVariantMap values;
    QList<pricing::Balloon> balloons;
    pricer.SetProductBP(product, values, quantity, balloons);
    if (lineBalloon)
        for (const pricing::Balloon &b : std::as_const(balloons))
            lineBalloon(b);
    if (values.contains(QStringLiteral("voucherdetail_discountpercentage")))
        l.calc.VoucherDetail_DiscountPercentage = money(values.value(QStringLiteral("voucherdetail_discountpercentage")));
    if (values.contains(QStringLiteral("voucherdetail_productprice")))
        l.calc.VoucherDetail_ProductPrice = money(values.value(QStringLiteral("voucherdetail_productprice"))).round(2);
    if (values.contains(QStringLiteral("voucherdetail_productdescription")))
        l.description = values.value(QStringLiteral("voucherdetail_productdescription")).toString().left(400);
    if (values.contains(QStringLiteral("voucherdetail_BPused")))
        l.bpUsed = values.value(QStringLiteral("voucherdetail_BPused")).toInt() != 0;
}

// Sets the quantity and then asks the policies, which may replace price, discount and description,
// including a price typed by hand. With `calculate` off the line is written without being
// recalculated, and its calculation direction is kept.
void DocumentSession::setLineQuantity(int row, Money q, bool calculate)
{
    if (row < 0 || row >= m_lines.size() || !m_lines[row].calc.hasProduct())
        return;
    m_lines[row].calc.VoucherDetail_Quantity = q.round(2);
    applyQuantityPolicy(row, m_lines[row].calc.VoucherDetail_Quantity);
    if (calculate)
        m_lines[row].calc.VoucherDetail_CalcFrom.clear();
    m_lines[row].dirty = true;
    calculate ? recalcLine(row) : writeLine(row);
}

// A typed price makes the line calculate forward again, even when the calculation itself is put
// off: the cleared direction is stored with the line and counts at the next recalculation.
void DocumentSession::setLinePrice(int row, Money p, bool calculate)
{
    if (row < 0 || row >= m_lines.size() || !m_lines[row].calc.hasProduct())
        return;
    m_lines[row].calc.VoucherDetail_ProductPrice = p.round(2);
    m_lines[row].calc.VoucherDetail_CalcFrom.clear();
    m_lines[row].dirty = true;
    calculate ? recalcLine(row) : writeLine(row);
}

// Sets the line's first discount only. The second, VoucherDetail_DiscountPercentage1, belongs to
// the document and comes from setDocumentDiscount or setLineDiscount1.
void DocumentSession::setLineDiscount(int row, Money d, bool calculate)
{
    if (row < 0 || row >= m_lines.size() || !m_lines[row].calc.hasProduct())
        return;
    m_lines[row].calc.VoucherDetail_DiscountPercentage = d;
    m_lines[row].calc.VoucherDetail_CalcFrom.clear();
    m_lines[row].dirty = true;
    calculate ? recalcLine(row) : writeLine(row);
}

// Sets the line's final value and marks it as the starting point, so that the recalculation works
// back from it. The mark stays until another change to the line clears it, such as a new price or
// discount.
void DocumentSession::setLineValue(int row, Money finalPrice)
{
    if (row < 0 || row >= m_lines.size() || !m_lines[row].calc.hasProduct())
        return;
    m_lines[row].calc.VoucherDetail_FinalPrice = finalPrice.round(2);
    m_lines[row].calc.VoucherDetail_CalcFrom = QStringLiteral("FinalPrice");
    m_lines[row].dirty = true;
    recalcLine(row);
}

// Works on blank lines too, so a line can hold plain text without a product. The text is cut to
// 400 characters, the same limit used for descriptions set by policies.
void DocumentSession::setLineDescription(int row, const QString &text)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row].description = text.left(400);
    m_lines[row].dirty = true;
    writeLine(row);
}

namespace {
// The line at `row` when it holds a product (values nothing is calculated from go only there).
SessionLine *productLineAt(QList<SessionLine> &lines, int row)
{
    return row >= 0 && row < lines.size() && lines[row].calc.hasProduct() ? &lines[row] : nullptr;
}
} // namespace

// No amount depends on the measure, so the line is written without a recalculation; the same goes
// for the comments and the VAT exemption below.
void DocumentSession::setLineMeasure(int row, qint64 measureId)
{
    if (SessionLine *l = productLineAt(m_lines, row)) {
        l->calc.VoucherDetail_Measures_id = measureId;
        l->dirty = true;
        writeLine(row);
    }
}

void DocumentSession::setLineComments(int row, const QString &text)
{
    if (SessionLine *l = productLineAt(m_lines, row)) {
        l->comments = text.left(1000);
        l->dirty = true;
        writeLine(row);
    }
}

// Changes the VAT state of a product line after checking that the state belongs to the company. On
// false the line is unchanged. The amounts depend on the percentage, so the line is recalculated
// and not just written.
bool DocumentSession::setLineVatState(int row, qint64 vatStateId)
{
    if (!productLineAt(m_lines, row))
        return false;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT vatstate_percentage FROM Vatstates WHERE vatstate_id = :id AND Vatstate_Company_ID = :company"),
                             {{QStringLiteral("id"), vatStateId}, {QStringLiteral("company"), m_session.Company_ID}});
    if (!q.next())
        return false;
    // The percentage is copied out before the query is finished, since recalcLine runs further
    // statements on the same database.
    const Money percentage = money(q.value(0));
    q.finish();
    SessionLine &l = m_lines[row];
    l.calc.VoucherDetail_VatState_id = vatStateId;
    l.calc.VoucherDetail_VatState_Percentage = percentage;
    l.dirty = true;
    recalcLine(row);
    return true;
}

void DocumentSession::setLineVatExclude(int row, qint64 vatExcludeId)
{
    if (SessionLine *l = productLineAt(m_lines, row)) {
        // Negative ids become 0, which writeLine stores as null, meaning no exemption.
        l->vatExcludeId = std::max<qint64>(vatExcludeId, 0);
        l->dirty = true;
        writeLine(row);
    }
}

// Sets the document discount of one line. When the pair is given, its first value is the discount
// amount and its second the net value, both taken as they are and not worked out from the
// percentage.
void DocumentSession::setLineDiscount1(int row, Money d1, std::optional<std::pair<Money, Money>> discountAndNet)
{
    if (row < 0 || row >= m_lines.size())
        return;
    SessionLine &l = m_lines[row];
    l.calc.VoucherDetail_DiscountPercentage1 = d1;
    if (discountAndNet) {
        l.calc.VoucherDetail_DiscountValue = discountAndNet->first;
        l.calc.VoucherDetail_NetValue = discountAndNet->second;
    }
    l.dirty = true;
    writeLine(row);
    // VAT and line value follow at the next recalculation; the totals add up the lines.
    std::vector<VoucherDetailLine> calc;
    for (const SessionLine &x : std::as_const(m_lines))
        if (x.calc.hasProduct())
            calc.push_back(x.calc);
    setHeaderTotals(SumDetails(calc, calcSettings().VoucherCode_OnValidateVatCalculate));
}

// Empties a line but keeps its row. The id, static id and document id are carried over to the
// blank line, because writeLine finds the stored row by the id and the line must still belong to
// the same document.
void DocumentSession::clearLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    SessionLine &l = m_lines[row];
    const qint64 id = l.calc.VoucherDetail_id;
    SessionLine blank;
    blank.calc.VoucherDetail_id = id;
    blank.staticId = l.staticId;
    blank.voucherId = l.voucherId;
    blank.dirty = true;
    l = blank;
    writeLine(row);
    recalcTotals();
}

// Blanks all the lines in the database and reads them back, so the rows stay available for typing.
// The reload comes before the recalculation, which would otherwise work on the old products in
// memory and write them back.
void DocumentSession::clearAllLines()
{
    const Params p{{kUser, m_session.User_ID}, {kKey, scratchKey()}};
    m_db.call(QStringLiteral("VoucherClearToZeroDetailsTemp"), p);
    // No line holds a product any more: serial numbers left behind would go with the next
    // product typed into a blanked line.
    Params sn = p;
    sn.insert(QStringLiteral("@Voucher_StaticID"), 0);
    m_db.call(QStringLiteral("VoucherClearSNsTemp"), sn);
    reloadLines(m_state == StateNew ? 0 : voucherId());
    SetLastDetailRecord();
    recalcDocument(true);
}

// The common end of the line setters. With noUpdateDetailRecord set it stores the typed values and
// leaves amounts and header totals as they were, until UpdateDetailRecord is called.
void DocumentSession::recalcLine(int row)
{
    if (!noUpdateDetailRecord) {
        m_lines[row].dirty = true;
        recalcDocument(true); // one line's rounding can move the VAT cents of others
    } else {
        writeLine(row);
    }
}

// Stores one line in its scratch row and clears its dirty mark. The lot is not part of the
// statement, as setLineLot stores it through its own procedure.
void DocumentSession::writeLine(int row)
{
    SessionLine &l = m_lines[row];
    const VoucherDetailLine &c = l.calc;
    // Ids of 0 or less go in as a typed null, so "none" is not stored as a reference to a record
    // with id 0. The product id is the exception and is stored as it is; the counts of product
    // lines test it with > 0.
    auto nullIfZero = [](qint64 v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong)); };
    // The discount placeholders are numbered one higher than the columns: :d1 fills
    // voucherdetail_discountpercentage and :d2 fills voucherdetail_discountpercentage1. User and
    // key stand in the WHERE beside the id, so a row of another session cannot be overwritten.
    m_db.exec(QStringLiteral(
                  "UPDATE VouchersDetailsTemp SET voucherdetail_product_id = :product, voucherdetail_productcode = :code,"
                  " voucherdetail_productdescription = :descr, voucherdetail_measures_id = :measures, voucherdetail_quantity = :q,"
                  " voucherdetail_productprice = :price, voucherdetail_discountpercentage = :d1, voucherdetail_discountpercentage1 = :d2,"
                  " voucherdetail_discountvalue = :dv, voucherdetail_netvalue = :net, voucherdetail_vatstate_id = :vat,"
                  " voucherdetail_vatstate_percentage = :vatp, voucherdetail_VatValue = :vatv, voucherdetail_ProductVatValue = :pvat,"
                  " voucherdetail_ProductVatValueFloat = :pvatf, voucherdetail_expenses = :exp, voucherdetail_ExpensesVatValue = :evat,"
                  " voucherdetail_ExpensesVatValueFloat = :evatf, voucherdetail_finalPrice = :fin, voucherdetail_calcFrom = :from,"
                  " voucherdetail_IsExpense = :isexp, voucherdetail_BPused = :bp, voucherdetail_storage_id = :storage,"
                  " voucherdetail_vatexclude_id = :vatex, voucherdetail_comments = :comments"
                  " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
              {{QStringLiteral("product"), c.VoucherDetail_Product_id},
               {QStringLiteral("code"), c.hasProduct() ? QVariant(l.productCode) : QVariant(QMetaType(QMetaType::QString))},
               {QStringLiteral("descr"), l.description.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.description)},
               {QStringLiteral("measures"), nullIfZero(c.VoucherDetail_Measures_id)},
               {QStringLiteral("q"), c.VoucherDetail_Quantity.toVariant()},
               {QStringLiteral("price"), c.VoucherDetail_ProductPrice.toVariant()},
               {QStringLiteral("d1"), c.VoucherDetail_DiscountPercentage.toVariant()},
               {QStringLiteral("d2"), c.VoucherDetail_DiscountPercentage1.toVariant()},
               {QStringLiteral("dv"), c.VoucherDetail_DiscountValue.toVariant()},
               {QStringLiteral("net"), c.VoucherDetail_NetValue.toVariant()},
               {QStringLiteral("vat"), nullIfZero(c.VoucherDetail_VatState_id)},
               {QStringLiteral("vatp"), c.VoucherDetail_VatState_Percentage.toVariant()},
               {QStringLiteral("vatv"), c.VoucherDetail_VatValue.toVariant()},
               {QStringLiteral("pvat"), c.VoucherDetail_ProductVatValue.toVariant()},
               {QStringLiteral("pvatf"), c.VoucherDetail_ProductVatValueFloat.toVariant()},
               {QStringLiteral("exp"), c.VoucherDetail_Expenses.toVariant()},
               {QStringLiteral("evat"), c.VoucherDetail_ExpensesVatValue.toVariant()},
               {QStringLiteral("evatf"), c.VoucherDetail_ExpensesVatValueFloat.toVariant()},
               {QStringLiteral("fin"), c.VoucherDetail_FinalPrice.toVariant()},
               {QStringLiteral("from"), c.VoucherDetail_CalcFrom.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(c.VoucherDetail_CalcFrom)},
               {QStringLiteral("isexp"), c.VoucherDetail_IsExpense ? 1 : 0},
               {QStringLiteral("bp"), l.bpUsed ? 1 : 0},
               {QStringLiteral("storage"), m_header.value(QStringLiteral("voucher_shopstorage_id"))},
               {QStringLiteral("vatex"), nullIfZero(l.vatExcludeId)},
               {QStringLiteral("comments"), l.comments.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.comments)},
               {QStringLiteral("id"), c.VoucherDetail_id},
               {QStringLiteral("user"), m_session.User_ID},
               {QStringLiteral("key"), scratchKey()}});
    // From here on, recalcDocument writes the line again only if a recalculation changes its
    // amounts.
    l.dirty = false;
}

namespace {

// Tells whether a recalculation moved a line's amounts. The comparison is exact: one cent of VAT
// shifted by the rounding of another line is enough for the line to be written. Typed values such
// as quantity are not compared, because their setters mark the line dirty.
bool sameValues(const VoucherDetailLine &a, const VoucherDetailLine &b)
{
    return a.VoucherDetail_FinalPrice == b.VoucherDetail_FinalPrice && a.VoucherDetail_NetValue == b.VoucherDetail_NetValue
        && a.VoucherDetail_VatValue == b.VoucherDetail_VatValue && a.VoucherDetail_DiscountPercentage1 == b.VoucherDetail_DiscountPercentage1
        && a.VoucherDetail_DiscountPercentage == b.VoucherDetail_DiscountPercentage && a.VoucherDetail_DiscountValue == b.VoucherDetail_DiscountValue
        && a.VoucherDetail_ProductVatValue == b.VoucherDetail_ProductVatValue
        && a.VoucherDetail_ProductVatValueFloat == b.VoucherDetail_ProductVatValueFloat && a.VoucherDetail_Expenses == b.VoucherDetail_Expenses
        && a.VoucherDetail_ExpensesVatValue == b.VoucherDetail_ExpensesVatValue;
}

} // namespace

void DocumentSession::setDocumentDiscount(std::optional<Money> percentage)
{
    Money v = percentage.value_or(Money());
    // An impossible percentage is dropped, not cut to the limit: 120 and -5 both become 0, while
    // 100 is still accepted.
    if (v.isNegative() || v > Money(100))
        v = Money();
    m_header.insert(QStringLiteral("voucher_discount"), v.round(2).toVariant());
    // The recalculation gives each line the header's percentage as its second discount
    // (none on a negative price) and calculates it forward.
    for (SessionLine &l : m_lines) {
        if (!l.calc.hasProduct())
            continue;
        l.calc.VoucherDetail_CalcFrom.clear();
        l.dirty = true;
    }
    recalcDocument(true);
}

// Converts a discount given as an amount into a percentage, applies it to the document and returns
// the percentage in force. The lines' own discounts are set to zero on the way, so the amount
// replaces them and does not add to them.
Money DocumentSession::setDocumentDiscountAmount(std::optional<Money> amount)
{
    const Money a = amount.value_or(Money());
    // Cleared before calcSettings is read below. Otherwise the old percentage would lower the base
    // and the new one would come out too high.
    m_header.insert(QStringLiteral("voucher_discount"), Money().toVariant());
    std::vector<VoucherDetailLine> calc;
    for (SessionLine &l : m_lines) {
        if (!l.calc.hasProduct())
            continue;
        l.calc.VoucherDetail_DiscountPercentage = Money();
        l.calc.VoucherDetail_DiscountPercentage1 = Money();
        l.calc.VoucherDetail_DiscountValue = Money();
        l.calc.VoucherDetail_CalcFrom.clear();
        l.dirty = true;
        // The copy is taken after the line has been cleared, so the base is worked out from
        // quantity and price alone.
        calc.push_back(l.calc);
    }
    // The base without any discount, computed aside: the lines are written once, below.
    const LineCalcSettings settings = calcSettings();
    const VoucherHeaderTotals base = HeaderTotals(RecalcDocument(calc, settings));
    // For sales under a code that calculates VAT on validation, the amount comes off the total
    // including VAT; in all other cases it comes off the net value. With net 100.00 and total
    // 124.00, an amount of 12.40 is 10 % on the first basis and 12.40 % on the second.
    const Money b = m_customerType == 1 && settings.VoucherCode_OnValidateVatCalculate ? base.voucher_totalvalue : base.voucher_netvalue;
    // An empty document has a base of zero and gets no discount, which also avoids a division by
    // zero. An amount of 50.00 on a base of 400.00 gives 12.50; 500.00 would give 125, which
    // setDocumentDiscount turns into 0.
    const Money c = b.isZero() ? Money() : mulDivRound(a, Money(100), b, 2);
    setDocumentDiscount(c);
    // Read back from the header because setDocumentDiscount may have replaced the value passed to
    // it. Because of the rounding to two decimals the discount may miss the amount by a little:
    // 10.00 on 300.00 gives 3.33 %, which is 9.99.
    return money(m_header.value(QStringLiteral("voucher_discount")));
}

// Recalculates in any case, also while noUpdateDetailRecord holds back the automatic recalculation
// after each change.
void DocumentSession::UpdateDetailRecord() { recalcDocument(true); }

// Follows the user's choice: with noUpdateDetailRecord set, the totals are added up from the lines
// as they stand and no line is written.
void DocumentSession::recalcTotals() { recalcDocument(!noUpdateDetailRecord); }

// Brings lines, scratch rows and header totals into step. With `reprice` the lines are calculated
// again and those that changed are written; without it the present amounts are only added up, and
// dirty lines stay dirty.
void DocumentSession::recalcDocument(bool reprice)
{
    std::vector<VoucherDetailLine> calc;
    std::vector<int> rows;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!m_lines.at(i).calc.hasProduct())
            continue;
        calc.push_back(m_lines.at(i).calc);
        rows.push_back(i);
    }
    const LineCalcSettings settings = calcSettings();
    const VoucherTotals totals = reprice ? RecalcDocument(calc, settings) : SumDetails(calc, settings.VoucherCode_OnValidateVatCalculate);
    if (reprice) {
        std::vector<int> toWrite;
        for (size_t k = 0; k < calc.size(); ++k) {
            SessionLine &l = m_lines[rows[k]];
            // Compared before the new values are copied over, or there would be no difference left
            // to find.
            const bool changed = !sameValues(l.calc, calc[k]);
            l.calc = calc[k];
            // Dirty covers what the user typed, changed covers what the calculation moved. Either
            // is a reason to write, and untouched lines cost no statement.
            if (l.dirty || changed)
                toWrite.push_back(rows[k]);
        }
        // Many changed lines go in one transaction: one commit instead of one per line.
        if (toWrite.size() > 1)
            m_db.transaction(Database::Mode::Write, [&] {
                for (int row : toWrite)
                    writeLine(row);
            });
        else
            for (int row : toWrite)
                writeLine(row);
    }
    // The document's charges count with the line expenses: the net value the posting checks
    // is the lines' net plus voucher_expenses.
    VoucherTotals withCharges = totals;
    // The charges are read from the scratch table at each call and added to a copy of the line
    // totals. Charges of 10.00 net and 2.40 VAT raise the expenses by those two amounts and the
    // total by 12.40.
    const ChargeAmounts charges = scratchChargeSums(m_db, m_session.User_ID, scratchKey());
    withCharges.ExpensesNetValue += charges.net;
    withCharges.ExpensesVatValue += charges.vat;
    withCharges.ProductsExpensesNetValue += charges.net;
    withCharges.ProductsExpensesVatValue += charges.vat;
    withCharges.TotalValue += charges.net + charges.vat;
    setHeaderTotals(withCharges);
}

// Puts the totals into the header map, replacing the earlier ones. Nothing is stored here, so the
// amounts exist only in memory until the document itself is saved.
void DocumentSession::setHeaderTotals(const VoucherTotals &totals)
{
    const VoucherHeaderTotals h = HeaderTotals(totals);
    m_header.insert(QStringLiteral("voucher_netvalue"), h.voucher_netvalue.toVariant());
    m_header.insert(QStringLiteral("voucher_vatvalue"), h.voucher_vatvalue.toVariant());
    m_header.insert(QStringLiteral("voucher_totalvalue"), h.voucher_totalvalue.toVariant());
    m_header.insert(QStringLiteral("voucher_ProductsNetValue"), h.voucher_ProductsNetValue.toVariant());
    m_header.insert(QStringLiteral("voucher_ProductsVatValue"), h.voucher_ProductsVatValue.toVariant());
    m_header.insert(QStringLiteral("voucher_expenses"), h.voucher_expenses.toVariant());
    m_header.insert(QStringLiteral("voucher_expensesVatValue"), h.voucher_expensesVatValue.toVariant());
    m_header.insert(QStringLiteral("voucher_netdiscountvalue"), h.voucher_netdiscountvalue.toVariant());
    m_header.insert(QStringLiteral("voucher_SumDetails"), h.voucher_SumDetails.toVariant());
}

// ---------------------------------------------------------------- init and close

void DocumentSession::formInit()
{
    // Called once the session has its state and, for existing documents, its header and lines.
    // These four states start from lines that are already there and have to be recalculated; a
    // document opened for viewing goes through untouched.
    if (m_state == StateEdit || m_state == StateNewFromOld || m_state == StateConversion || m_state == StatePrefilled)
        UpdateDetailRecord();
    if (m_state != StateView)
        SetLastDetailRecord();
    if (m_state == StateNew) {
        // The order counts: newHeader empties the map, so the totals have to be worked out after
        // it, and the recalculation needs the new header for its discount and for the storage id
        // that writeLine stores.
        LoadOrCreateVouchersDetailsTemp();
        newHeader();
        recalcTotals();
    }
    // A prefilled document takes the price policies on every line ("Εφαρμογή Τιμ.Πολιτικής σε όλα").
    if (m_state == StatePrefilled)
        repriceLines(std::nullopt, LinePricing::PricePolicy);
}

// Gives up the document without saving. The scratch set goes in every state; depending on the
// state, the copy made for editing or the prepared document is deleted as well. The result is the
// procedure's return value, or 1 when there was nothing more to delete.
int DocumentSession::closeDiscarding()
{
    deleteScratch();
    const Params p{{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Voucher_id"), voucherId()}};
    if (m_state == StateEdit && ProcedureRegistry::global().find(QStringLiteral("Voucher_DeleteForEditVoucher")))
        return m_db.call(QStringLiteral("Voucher_DeleteForEditVoucher"), p).returnValue;
    if ((m_state == StateNewFromOld || m_state == StateConversion || m_state == StatePrefilled)
        && ProcedureRegistry::global().find(QStringLiteral("Voucher_Delete")))
        return m_db.call(QStringLiteral("Voucher_Delete"), p).returnValue;
    return 1;
}

// Closing a document that was only viewed removes the scratch set and leaves the stored documents
// alone, whatever the state.
void DocumentSession::closeView() { deleteScratch(); }

} // namespace kovira::docs

namespace kovira::docs {

// ---------------------------------------------------------------- follow-up

namespace {
// Reads a stored document with the column names as the database returns them, without the
// canonical spelling that loadHeader applies, so its values are read through rowValue. The map is
// empty when the id does not exist in this company.
QVariantMap storedHeader(Database &db, qint64 voucherId, qint64 company)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT * FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                           {{QStringLiteral("v"), voucherId}, {QStringLiteral("c"), company}});
    const ResultSet rs = ResultSet::fromQuery(q);
    QVariantMap out;
    for (int c = 0; rs.rowCount() > 0 && c < rs.columns.size(); ++c)
        out.insert(rs.columns.at(c), rs.rows.at(0).at(c));
    return out;
}
} // namespace

// Runs the steps after a document has been stored, in the order of the FollowUpStep values, and
// returns the names of those that applied. A step is listed even when no action is hooked up for
// it, so the list tells what was due and not what a handler did.
QStringList DocumentSession::runFollowUp(qint64 voucherId, const FollowUpOpening &opening, const FollowUpActions &actions)
{
    FollowUpFacts f;
    f.code = m_code;
    f.edited = m_state == StateEdit;
    f.customerType = m_customerType;
    f.formState = m_state;
    f.hasCustomer = hasCustomer();
    f.customerEmail = rowValue(m_customer, "Customer_email").toString();
    f.reminderInfo = reminderInfo;
    f.user2Remind = m_session.User2Remind_id;
    f.fromCostFolder = opening.fromCostFolder;
    f.userFromPass = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("VoucherUserFromPass")})
                         .output(QStringLiteral("@Value1"))
                         .toString()
                         .trimmed()
                     == QLatin1String("1");
    f.header = storedHeader(m_db, voucherId, m_session.Company_ID);
    // Without a stored document there is nothing to follow up, and no step is run.
    if (f.header.isEmpty())
        return {};
    // A document without a static id of its own is addressed by its voucher id, so the steps below
    // get a usable key either way.
    const qint64 staticId = rowValue(f.header, "Voucher_StaticID").toLongLong() > 0 ? rowValue(f.header, "Voucher_StaticID").toLongLong() : voucherId;
    QStringList ran;
    // Walks the enum by number, which needs its values to be consecutive from Marks to CostFolder.
    // A step placed outside that range would not run, and moving one changes the order of
    // execution.
    for (int i = int(FollowUpStep::Marks); i <= int(FollowUpStep::CostFolder); ++i) {
        const auto step = FollowUpStep(i);
        // Settlement may have changed the paid total in the database since the header was first
        // read. Without this second read the change would be worked out from the old amount.
        if (step == FollowUpStep::ChangeDue)
            f.header = storedHeader(m_db, voucherId, m_session.Company_ID); // what the settlement paid
        if (!followUpApplies(step, f))
            continue;
        switch (step) {
        case FollowUpStep::Marks:
            ran << stepName(step);
            // This step does its work even without a hook, by calling the procedure directly. An
            // edited document passes 0 as the id to take over, since that takeover belongs to a
            // newly stored one.
            if (actions.marks)
                actions.marks(voucherId, f.edited ? 0 : opening.takeOverStaticId, f.edited);
            else
                proc::Voucher_AfterStore(m_db, {.User_id = m_session.User_ID, .Voucher_id = voucherId,
                                                .OldStaticID = f.edited ? qint64(0) : opening.takeOverStaticId, .Edited = f.edited ? 1 : 0});
            break;
        case FollowUpStep::PurchaseReminder: {
            ran << stepName(step);
            const QString storage = m_db.scalar(QStringLiteral("SELECT storage_title FROM ShopsStorages WHERE storage_ID = :s"),
                                                {{QStringLiteral("s"), rowValue(f.header, "voucher_shopstorage_id")}})
                                        .toString();
            // Builds two lines of text: shortcut ABC and number 125 give "ABC-125", two blanks and
            // the customer's name, then the reminder text on the next line.
            const QString info = rowValue(m_code, "vouchercode_shortcut").toString() + QLatin1Char('-') + rowValue(f.header, "voucher_number").toString()
                                 + QStringLiteral("  ") + rowValue(f.header, "voucher_customer_name").toString() + QLatin1Char('\n') + reminderInfo;
            if (actions.purchaseReminder)
                actions.purchaseReminder(QStringLiteral("Προϊόντα προς παράδοση : ") + storage, info, f.user2Remind.trimmed().toLongLong());
            break;
        }
        case FollowUpStep::UserSwitch:
            ran << stepName(step);
            if (actions.userSwitch)
                actions.userSwitch();
            break;
        case FollowUpStep::Settlement:
            ran << stepName(step);
            if (actions.settlement)
                actions.settlement(staticId, voucherId);
            // The document's paid total takes what the settlement posted against it.
            proc::Voucher_RecalcTotalValuePaid(m_db, {.User_id = m_session.User_ID, .Voucher_id = voucherId});
            break;
        case FollowUpStep::ChangeDue:
            ran << stepName(step);
            if (actions.changeDue)
                actions.changeDue(amountDue(f.header));
            break;
        case FollowUpStep::ExtraData:
            ran << stepName(step);
            if (actions.extraData)
                actions.extraData(staticId);
            break;
        case FollowUpStep::Print:
        case FollowUpStep::Envelope:
            for (const PrintRequest &r : printRequests(f.code, f.edited)) {
                // Print and Envelope go through the same list of requests, and each takes its own
                // share: with types 1, 2 and 3, Print handles 1 and 3 and Envelope handles 2.
                // Without this test each request would be printed twice when both steps apply.
                if ((r.voucherType == 2) != (step == FollowUpStep::Envelope))
                    continue;
                ran << QStringLiteral("print:%1").arg(r.voucherType);
                if (actions.print)
                    actions.print(r);
            }
            break;
        case FollowUpStep::PaymentPrints: {
            ran << stepName(step);
            // All the ids are read into a ResultSet before the first print, so an action that runs
            // queries of its own cannot disturb the loop.
            const ResultSet ids = ResultSet::fromQuery(
                m_db.exec(QStringLiteral("SELECT CustomerTransaction_id FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"
                                         " AND CustomerTransaction_Company_id = :c ORDER BY CustomerTransaction_id"),
                          {{QStringLiteral("s"), staticId}, {QStringLiteral("c"), m_session.Company_ID}}));
            for (const QVariantList &row : ids.rows)
                if (actions.transactionPrint)
                    actions.transactionPrint(row.at(0).toLongLong());
            break;
        }
        case FollowUpStep::Email:
            ran << stepName(step);
            if (actions.email)
                actions.email(rowValue(m_code, "VoucherCodeShop_EmailStored_id").toLongLong(), rowValue(f.header, "voucher_Customer_ID").toLongLong(),
                              voucherId, staticId);
            break;
        case FollowUpStep::Bonus:
            ran << stepName(step);
            if (actions.bonus)
                actions.bonus(staticId);
            break;
        case FollowUpStep::SmsReminder:
            ran << stepName(step);
            if (actions.smsReminder)
                actions.smsReminder();
            break;
        case FollowUpStep::CostFolder:
            ran << stepName(step);
            if (actions.costFolder)
                actions.costFolder(staticId);
            break;
        }
    }
    // Holds the names in the order of execution; a print step adds one entry per request, so it
    // can appear several times or not at all.
    return ran;
}

} // namespace kovira::docs
