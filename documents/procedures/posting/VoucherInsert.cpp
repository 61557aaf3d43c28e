// VoucherInsert — the writer of every sales and purchase document.
//
//   VoucherInsert(@User_ID int, @Scratch_Key text = '', @Voucher_id int, @Type int = 1,
//                 out @ErrorMessage text) -> return value
//
// What the caller must have done first:
//   - posted the header row in Vouchers (company, code, storage, party, date, the totals
//     voucher_netvalue / vatvalue / totalvalue / expenses as recalculated, typed number for
//     purchases) and pass its Voucher_id; @Type 1 for a new document, 2 for an edit copy;
//   - left the document's lines, charges, additional data and serial numbers in the
//     scratch tables under (@User_ID, @Scratch_Key): VouchersDetailsTemp,
//     VouchersChargesTemp, VouchersAddsTemp, VouchersSNsTemp. Every scratch line of the
//     slot with a product belongs to this document; blank lines (product 0) are dropped.
//   - for an edit (@Type 2) call VoucherRepost instead: it cancels and deletes the stored
//     version and inserts the copy in one transaction, so a refusal keeps the stored one.
//
// Results (the text is in @ErrorMessage):
//    1  stored: numbered (new sales; purchases on auto-numbered codes), lines moved, party
//       ledger and stock posted, the slot's scratch rows emptied.
//   -34 "Error #34, NetValue <> SumOfDetails"      } the header and the slot's scratch lines,
//   -33 "Error #33, No Products to create voucher" } charges and additional data are deleted.
//   -32 "Error #32, Failed to insert vouchers details|charges|adds"  } nothing changed:
//   -36 "Error #36, VoucherInsert: … transaction failed"              } header and scratch stay.
// Any other failure (a header of another company, a header already stored, an engine
// error) is a DbError and changes nothing.
#include "database/Isolation.h"
#include "core/procedures/SessionProcedures.h"
#include "documents/procedures/posting/DocumentIntegrity.h"
#include "documents/procedures/posting/VoucherInsert.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "documents/procedures/posting/PostingLocks.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/DocumentNumbering.h"
#include "stock/procedures/StockPosting.h"
#include "core/procedures/WriteBatch.h"
#include "reference/procedures/KindFlags.h"

#include <array>

namespace kovira {
namespace {

const QString kError34 = QStringLiteral("Error #34, NetValue <> SumOfDetails");
const QString kError33 = QStringLiteral("Error #33, No Products to create voucher");
const QString kError32Details = QStringLiteral("Error #32, Failed to insert vouchers details");
const QString kError32Charges = QStringLiteral("Error #32, Failed to insert vouchers charges");
const QString kError32Adds = QStringLiteral("Error #32, Failed to insert vouchers adds");
const QString kError36Customer = QStringLiteral("Error #36, VoucherInsert: Customer transaction failed");
const QString kError36Storage = QStringLiteral("Error #36, VoucherInsert: Storage transaction failed");
const QString kError36Production = QStringLiteral("Error #36, VoucherInsert: Production Storage transaction failed");
const QString kProductionInfo = QStringLiteral("ΠΑΡΑΓΩΓΗ - Δημιουργήθηκε αυτόματα");

// " FOR UPDATE" on PostgreSQL: the rows read stay locked to the end of the transaction.
// SQLite's writer already holds the whole database from its BEGIN IMMEDIATE.
QString forUpdate(Engine engine, const QString &of = {})
{
    if (engine == Engine::SQLite)
        return {};
    return of.isEmpty() ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE OF ") + of;
}

struct Slot {
    qint64 user;
    QString key;
    Binds binds() const { return {{QStringLiteral("u"), user}, {QStringLiteral("k"), key}}; }
};

// What the slot holds: lines with a product, their net sum and cost, charges and adds.
struct SlotTotals {
    qint64 productLines = 0, products = 0, charges = 0, adds = 0, serials = 0;
    Money sumOfDetails;
    QVariant netCost;
};

// The header row with its code, storage and user, read by column name.
struct Header {
    qint64 id = 0, company = 0, codeId = 0, storageId = 0, transferStorageId = 0, customerId = 0, salesmanId = 0;
    qint64 sxetiko = 0, offlineId = 0, staticId = 0, shopId = 0;
    QDate date;
    QTime time; // of day, for the serial numbers
    QString number, info;
    QVariant numberAsStored, dateAsStored; // the typed purchase number and the date, as bound
    Money expenses, net, vat, total;
    bool offline = false;
    bool canceled = false;
    bool fresh = false; // no static id yet: nothing is stored under the one it gets
    // The static id and number are written with the balances at the end, in one statement:
    // nothing in between reads them from the row.
    bool deferredWrite = false;
    // Written with its static id as a document (insertNewVoucher); takenAtInsert (SQLite): the
    // number its INSERT took from the counter, with the counter's numbering group.
    bool insertedAsDocument = false;
    std::optional<qint64> takenAtInsert;
    qint64 takenGroup = 0;
    std::optional<qint64> taken;
    QVariant partyBalance; // SQLite: the party's balance, read with the header
    SlotTotals slot;       // the slot's sums, read with the header
    int family = 0;
    reference::VoucherCodeRow code; // what numbering needs of the code
    qint64 stockKindId = 0, customerKindId = 0, transferKindId = 0, productionKindId = 0;
    std::optional<stock::StockKind> stockKind; // the code's stock kind, when it is one
    QVariantList ledgerParty;                  // what the ledger reads of party, storage and kind
};

// The header, locked (PostgreSQL) so that two inserts of the same header queue and the
// second finds it stored. Fails unless it is the user's company's, with a storage and a
// code of that company, and not stored yet.
// `with` (PostgreSQL): CTEs that write the header as `v` (RETURNING *), run and read back in
// one statement; no other transaction sees the new row, so it needs no lock.
Header readHeader(ProcContext &ctx, const Slot &slot, qint64 voucherId, const QString &with = {}, const Binds &withBinds = {})
{
    // SQLite's writer holds the whole database from its BEGIN: the party's balance read
    // here is the one before the document. PostgreSQL reads it when it locks the party.
    const bool sqlite = ctx.engine() == Engine::SQLite;
    // The slot's lines with a product, their net sum and cost, charges, adds and serials.
    static const QString slotSums = QStringLiteral(
        "SELECT SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0 THEN 1 ELSE 0 END) AS product_lines,"
        " SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0 AND COALESCE(d.voucherdetail_IsExpense, 0) = 0"
        "  THEN d.voucherdetail_netvalue ELSE 0 END) AS lines_net,"
        " SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0"
        "  THEN COALESCE(p.product_priceLastBuy, 0) * d.voucherdetail_quantity ELSE 0 END) AS lines_cost,"
        " COUNT(DISTINCT CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0 THEN d.voucherdetail_product_id END) AS slot_products,"
        " (SELECT COUNT(*) FROM VouchersChargesTemp c WHERE c.vouchercharge_user_id = :u2 AND c.vouchercharge_session = :k2) AS slot_charges,"
        " (SELECT COUNT(*) FROM VouchersAddsTemp a WHERE a.VoucherAdd_user_id = :u3 AND a.VoucherAdd_session = :k3) AS slot_adds,"
        " (SELECT COUNT(*) FROM VouchersSNsTemp n WHERE n.VoucherSN_user_id = :u4 AND n.VoucherSN_session = :k4) AS slot_serials"
        " FROM VouchersDetailsTemp d LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
        " WHERE d.voucherdetail_user_id = :su AND d.voucherdetail_session = :sk");
    Binds binds{{QStringLiteral("u"), slot.user}, {QStringLiteral("su"), slot.user},
                {QStringLiteral("sk"), slot.key}, {QStringLiteral("u2"), slot.user}, {QStringLiteral("k2"), slot.key},
                {QStringLiteral("u3"), slot.user}, {QStringLiteral("k3"), slot.key}, {QStringLiteral("u4"), slot.user},
                {QStringLiteral("k4"), slot.key}};
    const bool written = !with.isEmpty();
    if (written) {
        for (const Bind &b : withBinds)
            binds.add(b.name, b.value);
    } else {
        binds.add(QStringLiteral("v"), voucherId);
    }
    // The text depends only on the engine and on whether the header is written by the same
    // statement: built once for each.
    static const auto texts = [] {
        std::array<QString, 4> t;
        for (int i = 0; i < 4; ++i) {
            const bool lite = i & 1, inserted = i & 2;
            t[size_t(i)] = QStringLiteral("SELECT v.Voucher_Company_ID, v.voucher_vouchercode_id, v.voucher_number, v.voucher_date,"
                               " v.voucher_shopstorage_id, v.voucher_shopstorage2Transfer_id, v.voucher_Customer_ID, v.voucher_salesman_id,"
                               " v.voucher_info, v.voucher_expenses, v.voucher_netvalue, v.voucher_vatvalue, v.voucher_totalvalue,"
                               " v.Voucher_sxetiko_id, v.voucher_offline, v.voucher_offLineID, v.Voucher_StaticID, s.storage_shop_id,"
                               " s.storage_Company_ID, u.Security_User_Company_ID,"
                               " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id) AS stored_lines,"
                               " c.vouchercode_Type, c.vouchercode_storageTransaction_id, c.vouchercode_customerTransaction_id,"
                               " c.vouchercode_storageTransaction2transfer_id, c.vouchercode_storageTransaction2Production_id, c.vouchercode_id,"
                               " v.voucher_time, v.Voucher_Canceled, c.vouchercode_code, c.vouchercode_usesFHMsignature, c.VoucherCode_AlwaysUseAutoNumbering,"
                               " k.Transaction_Company_ID AS stock_company, k.transaction_type AS stock_type, k.transaction_flag2 AS stock_in,"
                               " k.transaction_flag3 AS stock_out, %3 AS stock_blocked, %4 AS stock_waiting, v.Voucher_id AS header_id,"
                               " cu.Customer_id AS ledger_party, %5%1, sl.*"
                               " FROM %6 CROSS JOIN (%2) sl LEFT JOIN ShopsStorages s ON s.storage_ID = v.voucher_shopstorage_id"
                               " LEFT JOIN Security_Users u ON u.Security_User_id = :u"
                               " LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id AND c.vouchercode_company_id = v.Voucher_Company_ID"
                               " LEFT JOIN Transactions k ON k.transaction_id = c.vouchercode_storageTransaction_id"
                               " LEFT JOIN Customers cu ON cu.Customer_id = v.voucher_Customer_ID"
                               " LEFT JOIN Transactions lk ON lk.transaction_id = c.vouchercode_customerTransaction_id"
                               " LEFT JOIN Companies co ON co.company_id = cu.Customer_Company_ID")
                        .arg(lite ? QStringLiteral(", cu.Customer_balance AS party_balance") : QString(), slotSums, kinds::flagSignSql(7, QStringLiteral("k")),
                             kinds::flagSignSql(6, QStringLiteral("k")),
                             ledger::partyColumns(QStringLiteral("cu"), QStringLiteral("s"), QStringLiteral("lk"), QStringLiteral("co")),
                             inserted ? QStringLiteral("v") : QStringLiteral("Vouchers v"))
                + (inserted ? QString() : QStringLiteral(" WHERE v.Voucher_id = :v") + forUpdate(lite ? Engine::SQLite : Engine::PostgreSQL, QStringLiteral("v")));
        }
        return t;
    }();
    const QString &text = texts[size_t((sqlite ? 1 : 0) | (written ? 2 : 0))];
    const ResultSet h = ctx.select(written ? QStringLiteral("WITH ") + with + u' ' + text : text, binds);
    if (h.rowCount() != 1)
        ctx.fail(QStringLiteral("Το παραστατικό %1 δεν βρέθηκε.").arg(voucherId));
    auto at = [&](const char *column) { return h.value(0, QLatin1String(column)); };
    Header r;
    r.id = at("header_id").toLongLong();
    r.company = at("Voucher_Company_ID").toLongLong();
    if (at("Security_User_Company_ID").toLongLong() != r.company)
        ctx.fail(QStringLiteral("Το παραστατικό %1 δεν ανήκει στην εταιρία του χρήστη.").arg(voucherId));
    if (at("storage_shop_id").isNull() || at("storage_Company_ID").toLongLong() != r.company)
        ctx.fail(QStringLiteral("Ο αποθηκευτικός χώρος του παραστατικού %1 δεν ανήκει στην εταιρία.").arg(voucherId));
    if (at("stored_lines").toLongLong() > 0)
        ctx.fail(QStringLiteral("Το παραστατικό %1 έχει ήδη καταχωρηθεί.").arg(voucherId));
    r.codeId = at("voucher_vouchercode_id").toLongLong();
    if (at("vouchercode_id").isNull())
        ctx.fail(QStringLiteral("Ο τύπος παραστατικού %1 δεν ανήκει στην εταιρία.").arg(r.codeId));
    r.number = at("voucher_number").toString();
    r.numberAsStored = at("voucher_number");
    r.dateAsStored = at("voucher_date");
    r.date = ledger::toDate(at("voucher_date"));
    r.time = ledger::toTime(at("voucher_time"));
    r.storageId = at("voucher_shopstorage_id").toLongLong();
    r.transferStorageId = at("voucher_shopstorage2Transfer_id").toLongLong();
    r.customerId = at("voucher_Customer_ID").toLongLong();
    r.salesmanId = at("voucher_salesman_id").toLongLong();
    r.info = at("voucher_info").toString();
    r.expenses = Money::fromVariant(at("voucher_expenses"));
    r.net = Money::fromVariant(at("voucher_netvalue"));
    r.vat = Money::fromVariant(at("voucher_vatvalue"));
    r.total = Money::fromVariant(at("voucher_totalvalue"));
    r.sxetiko = at("Voucher_sxetiko_id").toLongLong();
    r.offline = at("voucher_offline").toInt() != 0;
    r.offlineId = at("voucher_offLineID").toLongLong();
    r.staticId = at("Voucher_StaticID").toLongLong();
    r.shopId = at("storage_shop_id").toLongLong();
    r.family = at("vouchercode_Type").toInt();
    r.stockKindId = at("vouchercode_storageTransaction_id").toLongLong();
    r.customerKindId = at("vouchercode_customerTransaction_id").toLongLong();
    r.transferKindId = at("vouchercode_storageTransaction2transfer_id").toLongLong();
    r.productionKindId = at("vouchercode_storageTransaction2Production_id").toLongLong();
    r.canceled = at("Voucher_Canceled").toInt() == 1;
    if (sqlite)
        r.partyBalance = at("party_balance");
    r.code = {r.codeId, r.family, at("vouchercode_code").toString(), at("vouchercode_usesFHMsignature").toInt() != 0,
              at("VoucherCode_AlwaysUseAutoNumbering").toInt() != 0};
    SlotTotals &t = r.slot;
    t.productLines = at("product_lines").toLongLong();
    t.products = at("slot_products").toLongLong();
    t.sumOfDetails = Money::fromVariant(at("lines_net")) + r.expenses;
    if (r.family == reference::Sales)
        t.netCost = Money::fromVariant(at("lines_cost")).round(4).toVariant();
    t.charges = at("slot_charges").toLongLong();
    t.adds = at("slot_adds").toLongLong();
    t.serials = at("slot_serials").toLongLong();
    if (r.stockKindId > 0) {
        stock::StockKind kind;
        if (stock::kindFromRow(at("stock_company"), at("stock_type"), at("stock_in"), at("stock_out"), &kind)) {
            kind.reserveRead = true;
            kind.blockedSign = at("stock_blocked").toInt();
            kind.waitingSign = at("stock_waiting").toInt();
            r.stockKind = kind;
        }
    }
    r.insertedAsDocument = written;
    if (!at("ledger_party").isNull())
        for (int i = 0; i < ledger::kPartyColumns; ++i)
            r.ledgerParty << h.value(0, QStringLiteral("lp%1").arg(i));
    return r;
}

void clearScratch(ProcContext &ctx, const Slot &slot, bool withSerials)
{
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), slot.binds());
    ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), slot.binds());
    ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), slot.binds());
    if (withSerials)
        ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), slot.binds());
}

int refuseWith(ProcContext &ctx, int code, const QString &message)
{
    ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
    return ctx.refuse(code);
}

// The rows concurrent postings contend for, locked in one order before any is read or
// moved: the numbering counter (taken here), then the party, then its stock rows. A
// posting that comes second waits for the first instead of aborting.
//
// The number comes from the counter of the code in the storage's shop; the header becomes
// a document (static id, no longer an edit copy) in the same statement.
std::optional<qint64> takeNumber(ProcContext &ctx, const Slot &slot, Header &h, int type)
{
    std::optional<qint64> taken;
    if (h.takenAtInsert) {
        taken = h.takenAtInsert;
        reference::alignNumberingGroup(ctx, h.company, h.code, h.shopId, *taken, h.takenGroup);
    } else if (type == 1 && h.offlineId == 0) {
        taken = reference::takeVoucherNumber(ctx, h.company, slot.user, h.code, h.shopId);
    }
    h.taken = taken;
    if (taken)
        h.number = QString::number(*taken);
    if (h.deferredWrite)
        return taken;
    if (h.insertedAsDocument) {
        if (taken && !h.takenAtInsert)
            ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_number = :n, voucher_autoNumbered = 1 WHERE Voucher_id = :v"),
                     {{QStringLiteral("n"), *taken}, {QStringLiteral("v"), h.id}});
        return taken;
    }
    if (taken) {
        ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = :s, Voucher_myMode = 0, voucher_number = :n, voucher_autoNumbered = 1"
                                " WHERE Voucher_id = :v"),
                 {{QStringLiteral("s"), h.staticId}, {QStringLiteral("n"), *taken}, {QStringLiteral("v"), h.id}});
    } else {
        ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = :s, Voucher_myMode = 0 WHERE Voucher_id = :v"),
                 {{QStringLiteral("s"), h.staticId}, {QStringLiteral("v"), h.id}});
    }
    return taken;
}

// PostgreSQL: the slot emptied and its product lines put under the header, as the CTE
// `slot` and the INSERT that reads it (binds :v, :u, :s, :u2, :k). Each new line takes its
// id from the sequence in the slot's order, and a line without a static id gets that id as
// its static id in the same row write.
QString pgMovedLines()
{
    static const QString sql = [] {
        const QString cols = posting::joined(posting::lineColumns());
        return QStringLiteral("slot AS (DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u2 AND voucherdetail_session = :k RETURNING *)"
                              " INSERT INTO VouchersDetails (VoucherDetail_id, voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_storage_id, %1,"
                              " VoucherDetail_StaticID, voucherdetail_oldStaticID)"
                              " SELECT n.line_id, :v, :u, :s, %1, CASE WHEN COALESCE(n.VoucherDetail_StaticID, 0) = 0 THEN n.line_id ELSE n.VoucherDetail_StaticID END,"
                              " n.voucherdetail_oldStaticID FROM (SELECT nextval(pg_get_serial_sequence('vouchersdetails', 'voucherdetail_id')) AS line_id, t.*"
                              " FROM (SELECT %1, VoucherDetail_StaticID, voucherdetail_oldStaticID FROM slot"
                              " WHERE COALESCE(voucherdetail_product_id, 0) <> 0 AND voucherdetail_quantity > 0 ORDER BY VoucherDetail_id) t) n")
            .arg(cols);
    }();
    return sql;
}

// PostgreSQL, with a party: lockPartyAndStock and moveLines in one statement, one round trip
// less with the counter held. The move waits for no lock: the slot is the user's own and
// the new lines reference only their own new header. The lines moved, or -1 when the locks
// found no row (the lines are moved all the same). `balance`: the party's before the document.
// `number`: a sales number is taken from the shop's counter by the same statement, before
// its row locks (the counter's order stays first), so the counter is held one round trip
// less again; it is set to the number, its numbering group to `group`.
qint64 lockPartyAndStockMovingLines(ProcContext &ctx, const Slot &slot, const Header &h, QVariant *balance, std::optional<qint64> *number = nullptr,
                                    qint64 *group = nullptr)
{
    const QString cte = pgMovedLines();
    const qsizetype insertAt = cte.indexOf(QLatin1String(" INSERT INTO"));
    Binds binds{{QStringLiteral("v"), h.id},          {QStringLiteral("u"), slot.user},  {QStringLiteral("s"), h.storageId},
                {QStringLiteral("u2"), slot.user},    {QStringLiteral("k"), slot.key},   {QStringLiteral("c"), h.customerId},
                {QStringLiteral("u3"), slot.user},    {QStringLiteral("k3"), slot.key}};
    QString counter, taken;
    if (number) {
        // Uncorrelated, so read before the first row is locked.
        counter = QStringLiteral("num AS (") + WriteBatch::prefixed(reference::takeShopNumberSql(), QStringLiteral("n_")) + QStringLiteral("), ");
        taken = QStringLiteral(", (SELECT taken_number FROM num) AS taken_number, (SELECT taken_group FROM num) AS taken_group");
        binds.add(QStringLiteral("n_id"), h.codeId);
        binds.add(QStringLiteral("n_s"), h.shopId);
        binds.add(QStringLiteral("n_c"), h.company);
    }
    const ResultSet locked = ctx.select(
        QStringLiteral("WITH ") + counter + cte.left(insertAt) + QStringLiteral(", moved AS (") + cte.mid(insertAt + 1)
            + QStringLiteral(" RETURNING 1) SELECT c.Customer_balance, p.product_id, (SELECT COUNT(*) FROM moved) AS moved_lines") + taken
            + QStringLiteral(" FROM Customers c CROSS JOIN Products p WHERE c.Customer_id = :c"
                             " AND p.product_id IN (SELECT d.voucherdetail_product_id FROM VouchersDetailsTemp d"
                             " WHERE d.voucherdetail_user_id = :u3 AND d.voucherdetail_session = :k3)"
                             " ORDER BY p.product_id FOR UPDATE OF c FOR NO KEY UPDATE OF p"),
        binds);
    if (number) {
        // No row locked: the counter moved all the same, and its row is this transaction's.
        if (locked.rowCount() == 0)
            *number = reference::shopNumberTaken(ctx, h.company, h.codeId, h.shopId, group);
        else if (locked.rows.at(0).at(3).isNull())
            reference::failNoShopCounter(ctx, h.codeId, h.shopId);
        else {
            *number = locked.rows.at(0).at(3).toLongLong();
            *group = locked.rows.at(0).at(4).toLongLong();
        }
    }
    if (locked.rowCount() == 0)
        return -1;
    const QVariant b = locked.rows.at(0).at(0);
    *balance = b.isValid() ? b : QVariant(QMetaType::fromType<QString>());
    return locked.rows.at(0).at(2).toLongLong();
}

// The party's row and then the slot's products (posting::lockPartiesAndProducts: every
// posting takes a product's row before its stock rows, so this serialises the postings of
// one product in every storage; NO KEY: the line rows that reference a product may still be
// written meanwhile). The party's balance before the document; SQLite's writer holds the
// whole database and read it with the header. `moved`: the lines are under the header already.
QVariant lockPartyAndStock(ProcContext &ctx, const Slot &slot, const Header &h, bool moved = false)
{
    if (ctx.engine() == Engine::SQLite)
        return h.partyBalance.isValid() ? h.partyBalance : QVariant(QMetaType::fromType<QString>());
    if (moved)
        return posting::lockPartiesAndProducts(ctx, {h.customerId},
                                               QStringLiteral("SELECT d.voucherdetail_product_id FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :lv"),
                                               {{QStringLiteral("lv"), h.id}});
    return posting::lockPartiesAndProducts(ctx, {h.customerId},
                                           QStringLiteral("SELECT d.voucherdetail_product_id FROM VouchersDetailsTemp d"
                                                          " WHERE d.voucherdetail_user_id = :u AND d.voucherdetail_session = :k"),
                                           slot.binds());
}

bool clearLines(ProcContext &ctx, const Slot &slot);

// The slot's product lines under the header; false when not every one of them moved.
bool moveLines(ProcContext &ctx, const Slot &slot, const Header &h, qint64 productLines)
{
    const QString cols = posting::joined(posting::lineColumns());
    const Binds binds{{QStringLiteral("v"), h.id},
                      {QStringLiteral("u"), slot.user},
                      {QStringLiteral("s"), h.storageId},
                      {QStringLiteral("u2"), slot.user},
                      {QStringLiteral("k"), slot.key}};
    const QString scratch = QStringLiteral(" FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u2 AND voucherdetail_session = :k"
                                           " AND COALESCE(voucherdetail_product_id, 0) <> 0 AND voucherdetail_quantity > 0 ORDER BY VoucherDetail_id");
    if (ctx.engine() == Engine::PostgreSQL) {
        const QSqlQuery &moved = ctx.exec(QStringLiteral("WITH ") + pgMovedLines(), binds);
        return moved.numRowsAffected() == productLines;
    }
    // SQLite's writer holds the database: the new lines' ids follow the highest one given
    // (the table's counter or its last row), in the slot's order, so a line without a static
    // id gets its own id as static id in the same row write.
    const QString base = QStringLiteral("(SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'VouchersDetails' COLLATE NOCASE), 0),"
                                        " COALESCE((SELECT MAX(VoucherDetail_id) FROM VouchersDetails), 0)))");
    const QString lineId = base + QStringLiteral(" + ROW_NUMBER() OVER (ORDER BY VoucherDetail_id)");
    const QSqlQuery &moved = ctx.exec(
        QStringLiteral("INSERT INTO VouchersDetails (VoucherDetail_id, voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_storage_id, %1,"
                       " VoucherDetail_StaticID, voucherdetail_oldStaticID) SELECT %3, :v, :u, :s, %1,"
                       " CASE WHEN COALESCE(VoucherDetail_StaticID, 0) = 0 THEN %3 ELSE VoucherDetail_StaticID END, voucherdetail_oldStaticID%2")
            .arg(cols, scratch, lineId),
        binds);
    if (moved.numRowsAffected() != productLines)
        return false;
    return clearLines(ctx, slot);
}

bool clearLines(ProcContext &ctx, const Slot &slot)
{
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), slot.binds());
    return true;
}

// Charges and additional data, under the static id; false when not every row moved.
bool moveCharges(ProcContext &ctx, const Slot &slot, const Header &h, qint64 charges)
{
    if (!h.fresh)
        ctx.exec(QStringLiteral("DELETE FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :s"), {{QStringLiteral("s"), h.staticId}});
    if (charges == 0)
        return true;
    const QString cc = posting::joined(posting::chargeColumns());
    const QSqlQuery &q = ctx.exec(QStringLiteral("INSERT INTO VouchersCharges (vouchercharge_user_id, vouchercharge_voucherstatic_id, %1)"
                                                 " SELECT :u, :s, %1 FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u2 AND vouchercharge_session = :k"
                                                 " ORDER BY vouchercharge_id")
                                      .arg(cc),
                                  {{QStringLiteral("u"), slot.user}, {QStringLiteral("s"), h.staticId}, {QStringLiteral("u2"), slot.user}, {QStringLiteral("k"), slot.key}});
    if (q.numRowsAffected() != charges)
        return false;
    ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), slot.binds());
    return true;
}

bool moveAdds(ProcContext &ctx, const Slot &slot, const Header &h, qint64 adds)
{
    if (!h.fresh)
        ctx.exec(QStringLiteral("DELETE FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"), {{QStringLiteral("s"), h.staticId}});
    if (adds == 0)
        return true;
    const QString ac = posting::joined(posting::addColumns());
    const QSqlQuery &q = ctx.exec(QStringLiteral("INSERT INTO VouchersAdds (VoucherAdd_user_id, VoucherAdd_VoucherStatic_id, %1)"
                                                 " SELECT :u, :s, %1 FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u2 AND VoucherAdd_session = :k")
                                      .arg(ac),
                                  {{QStringLiteral("u"), slot.user}, {QStringLiteral("s"), h.staticId}, {QStringLiteral("u2"), slot.user}, {QStringLiteral("k"), slot.key}});
    if (q.numRowsAffected() != adds)
        return false;
    ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), slot.binds());
    return true;
}

// Serial numbers of the stored lines, when the company keeps them; the slot's are emptied.
void moveSerials(ProcContext &ctx, const Slot &slot, const Header &h)
{
    const ProcResult serials = proc::SelectParameter(ctx, {.User_id = slot.user, .Parameter_Code = QStringLiteral("SerialNo_Enable"), .Company_id = h.company});
    if (serials.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1")) {
        if (!h.fresh)
            ctx.exec(QStringLiteral("DELETE FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :s"), {{QStringLiteral("s"), h.staticId}});
        const QString sc = posting::joined(posting::snColumns());
        ctx.exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID, VoucherSN_Date, %1)"
                                " SELECT :u, VoucherSN_VoucherDetail_StaticID, :s, :d, %1 FROM VouchersSNsTemp"
                                " WHERE VoucherSN_user_id = :u2 AND VoucherSN_session = :k AND VoucherSN_VoucherDetail_StaticID IN"
                                " (SELECT VoucherDetail_StaticID FROM VouchersDetails WHERE voucherdetail_voucher_id = :v)"
                                " ORDER BY VoucherSN_id")
                     .arg(sc),
                 {{QStringLiteral("u"), slot.user},
                  {QStringLiteral("s"), h.staticId},
                  {QStringLiteral("d"), QDateTime(h.date, h.time)},
                  {QStringLiteral("u2"), slot.user},
                  {QStringLiteral("k"), slot.key},
                  {QStringLiteral("v"), h.id}});
        ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), slot.binds());
    }
    // Without serial numbers switched on, what the user typed stays in the scratch rows.
}

// The party's ledger row, joining `tail`; false when the ledger refused it. *joined: the
// writes are in `tail`, and what they add to the party's balance.
bool postLedger(ProcContext &ctx, const Slot &slot, const Header &h, bool fresh, WriteBatch &tail, std::optional<Money> *joined)
{
    if (h.customerKindId <= 0)
        return true;
    ledger::LedgerMovement m;
    m.userId = slot.user;
    m.voucherId = h.id;
    m.voucherNumber = h.number;
    // A document converted from several relates to itself.
    m.sxetikoVoucherId = h.sxetiko == -999 ? h.staticId : h.sxetiko;
    m.kindId = h.customerKindId;
    m.storageId = h.storageId;
    m.customerId = h.customerId;
    m.total = h.total;
    m.date = h.date;
    m.net = h.net;
    m.vat = h.vat;
    m.info = h.info;
    m.salesmanId = h.salesmanId;
    m.offline = h.offline;
    m.freshDocument = fresh;
    m.partyRow = h.ledgerParty;
    m.partyLocked = true; // lockPartyAndStock; SQLite's writer holds the whole database
    const qsizetype before = tail.size();
    Money change;
    m.batch = &tail;
    m.balanceChange = &change;
    if (ledger::postMovement(ctx, m, nullptr) <= 0)
        return false;
    if (tail.size() > before)
        *joined = change;
    return true;
}

// Stock: one movement per stored line, its transfer and its components. 1, or the refusal.
// `eachProductOnce`: no product is on two lines.
// The set-based writes join `tail`, which the caller runs.
int postStock(ProcContext &ctx, const Slot &slot, const Header &h, bool eachProductOnce, WriteBatch &tail)
{
    stock::StockKind stockKind, transferKind, productionKind;
    const bool hasStock = h.stockKindId > 0;
    const bool hasTransfer = h.transferStorageId > 0 && h.transferKindId > 0;
    const bool hasProduction = h.productionKindId > 0;
    if (hasStock && (!h.stockKind || h.stockKind->companyId != h.company))
        return refuseWith(ctx, -36, kError36Storage);
    if (hasStock)
        stockKind = *h.stockKind;
    if (hasTransfer && !stock::readKind(ctx, h.transferKindId, &transferKind))
        return refuseWith(ctx, -36, kError36Storage);
    if (hasProduction && !stock::readKind(ctx, h.productionKindId, &productionKind))
        return refuseWith(ctx, -36, kError36Production);
    if (!hasStock && !hasTransfer && !hasProduction)
        return 1;
    if (hasStock && !hasTransfer && !hasProduction && eachProductOnce) {
        // Every line is in the header's storage (moveLines put it there).
        stock::StockMovement doc;
        doc.userId = slot.user;
        doc.customerId = h.customerId;
        doc.voucherId = h.id;
        doc.voucherNumber = h.number;
        doc.date = h.date;
        doc.info = h.info;
        doc.kindId = h.stockKindId;
        doc.storageId = h.storageId;
        stock::postDocumentLines(ctx, doc, stockKind, &tail);
        return 1;
    }
    const ResultSet lines = ctx.select(
        QStringLiteral("SELECT VoucherDetail_id, voucherdetail_storage_id, voucherdetail_product_id, voucherdetail_productdescription,"
                       " voucherdetail_quantity, voucherdetail_discountpercentage, voucherdetail_netvalue, voucherdetail_productprice,"
                       " voucherdetail_vatstate_percentage, voucherdetail_finalPrice, voucherdetail_convertedQ, voucherdetail_productLot_id"
                       " FROM VouchersDetails WHERE voucherdetail_voucher_id = :v ORDER BY VoucherDetail_id"),
        {{QStringLiteral("v"), h.id}});
    for (int i = 0; i < lines.rowCount(); ++i) {
        auto at = [&](const char *column) { return lines.value(i, QLatin1String(column)); };
        stock::StockMovement m;
        m.userId = slot.user;
        m.customerId = h.customerId;
        m.voucherId = h.id;
        m.voucherNumber = h.number;
        m.date = h.date;
        m.info = h.info;
        m.voucherDetailId = at("VoucherDetail_id").toLongLong();
        m.storageId = at("voucherdetail_storage_id").toLongLong();
        m.productId = at("voucherdetail_product_id").toLongLong();
        m.productDescription = at("voucherdetail_productdescription").toString();
        m.quantity = Money::fromVariant(at("voucherdetail_quantity"));
        m.discount = Money::fromVariant(at("voucherdetail_discountpercentage"));
        m.netValue = Money::fromVariant(at("voucherdetail_netvalue"));
        m.price = Money::fromVariant(at("voucherdetail_productprice"));
        m.vatPercentage = Money::fromVariant(at("voucherdetail_vatstate_percentage"));
        m.finalPrice = Money::fromVariant(at("voucherdetail_finalPrice"));
        m.convertedQ = Money::fromVariant(at("voucherdetail_convertedQ"));
        m.lotId = at("voucherdetail_productLot_id").toLongLong();
        if (hasStock) {
            m.kindId = h.stockKindId;
            if (stock::postMovement(ctx, m, nullptr, &stockKind, m.storageId == h.storageId) <= 0)
                return refuseWith(ctx, -36, kError36Storage);
        }
        if (hasTransfer) {
            stock::StockMovement t = m;
            t.kindId = h.transferKindId;
            t.storageId = h.transferStorageId;
            if (stock::postMovement(ctx, t, nullptr, &transferKind) <= 0)
                return refuseWith(ctx, -36, kError36Storage);
        }
        if (!hasProduction)
            continue;
        const ResultSet parts = ctx.select(QStringLiteral("SELECT ProductElement_RealProduct_id, ProductElement_Product_Description, ProductElement_Quantity"
                                                          " FROM ProductsElements WHERE ProductElement_Product_id = :p ORDER BY ProductElement_id"),
                                           {{QStringLiteral("p"), m.productId}});
        for (int j = 0; j < parts.rowCount(); ++j) {
            stock::StockMovement c;
            c.userId = slot.user;
            c.customerId = h.customerId;
            c.kindId = h.productionKindId;
            c.voucherId = h.id;
            c.voucherNumber = h.number;
            c.date = h.date;
            c.info = kProductionInfo;
            c.voucherDetailId = m.voucherDetailId;
            c.storageId = m.storageId;
            c.productId = parts.value(j, QStringLiteral("ProductElement_RealProduct_id")).toLongLong();
            c.productDescription = parts.value(j, QStringLiteral("ProductElement_Product_Description")).toString();
            c.quantity = Money::fromVariant(parts.value(j, QStringLiteral("ProductElement_Quantity"))) * m.quantity;
            if (stock::postMovement(ctx, c, nullptr, &productionKind) <= 0)
                return refuseWith(ctx, -36, kError36Production);
        }
    }
    return 1;
}

// The party's balance before and after, and the cost of the goods. `ledgerChange`: the
// ledger's writes are in `tail` too and add this to the balance; a PostgreSQL batch reads
// the balance as it was before them.
void recordBalances(ProcContext &ctx, WriteBatch &tail, const Header &h, const QVariant &balanceBefore, const QVariant &netCost,
                    const std::optional<Money> &ledgerChange)
{
    Binds b{{QStringLiteral("o"), balanceBefore}, {QStringLiteral("cost"), netCost}, {QStringLiteral("v"), h.id}};
    QString after = QStringLiteral("(SELECT Customer_balance FROM Customers WHERE Customer_id = :c)");
    if (ledgerChange && ctx.engine() == Engine::PostgreSQL) {
        after = QStringLiteral(":nb");
        b.add(QStringLiteral("nb"), (Money::fromVariant(balanceBefore) + *ledgerChange).toVariant());
    } else {
        b.add(QStringLiteral("c"), h.customerId);
    }
    QString document; // what takeNumber left to this statement
    if (h.deferredWrite) {
        if (!h.insertedAsDocument) {
            document = QStringLiteral(" Voucher_StaticID = :s, Voucher_myMode = 0,");
            b.add(QStringLiteral("s"), h.staticId);
        }
        if (h.taken && !h.takenAtInsert) {
            document += QStringLiteral(" voucher_number = :n, voucher_autoNumbered = 1,");
            b.add(QStringLiteral("n"), *h.taken);
        }
    }
    tail.add(QStringLiteral("UPDATE Vouchers SET%1 Voucher_old_Customer_Balance = :o, Voucher_new_Customer_Balance = %2,"
                            " Voucher_NetCost = :cost WHERE Voucher_id = :v")
                 .arg(document, after),
             b);
}

} // namespace

namespace docs {

namespace {

int post(ProcContext &ctx, const Slot &slot, Header &h, int type, bool headerJustWritten, QVariant *number)
{
    // A cancelled document posts nothing.
    if (h.canceled)
        ctx.fail(posting::alreadyCancelledText());
    // The same supplier invoice twice, where the purchase code refuses it.
    if (h.family == reference::Purchases && h.customerId > 0 && !h.numberAsStored.isNull()
        && posting::sameSupplierInvoiceRefused(ctx, h.codeId)
        && posting::sameSupplierInvoiceExists(ctx, h.company, h.customerId, h.numberAsStored, h.dateAsStored,
                                              h.staticId > 0 ? h.staticId : h.id))
        return refuseWith(ctx, -37, posting::sameSupplierInvoiceText());
    const SlotTotals &slotTotals = h.slot;

    // Refusals that discard the document: they keep their deletions.
    const bool totalsDiffer = (h.net - slotTotals.sumOfDetails).abs() > Money::fromRaw(300);
    if (totalsDiffer || slotTotals.productLines == 0) {
        clearScratch(ctx, slot, false);
        ctx.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), h.id}});
        ctx.setOutput(QStringLiteral("@ErrorMessage"), totalsDiffer ? kError34 : kError33);
        return totalsDiffer ? -34 : -33;
    }

    h.fresh = h.staticId == 0 || h.insertedAsDocument;
    if (h.staticId == 0)
        h.staticId = h.id;
    // A new header with no charges: the ledger reads nothing of the row (freshDocument below),
    // and it relates to no document by its own static id.
    const bool freshLedger = headerJustWritten && h.fresh && slotTotals.charges == 0;
    h.deferredWrite = freshLedger && h.sxetiko != -999;
    // A sales number of a new document on PostgreSQL: taken by the statement that locks the
    // party and the products, not a round trip before it.
    const bool pgParty = ctx.engine() == Engine::PostgreSQL && h.customerId > 0;
    const bool numberWithLocks = pgParty && h.deferredWrite && type == 1 && h.offlineId == 0 && !h.takenAtInsert && h.family == reference::Sales;
    std::optional<qint64> taken;
    if (!numberWithLocks)
        taken = takeNumber(ctx, slot, h, type);
    QVariant balanceBefore;
    qint64 moved = -2;
    if (numberWithLocks) {
        qint64 group = 0;
        moved = lockPartyAndStockMovingLines(ctx, slot, h, &balanceBefore, &taken, &group);
        reference::alignNumberingGroup(ctx, h.company, h.code, h.shopId, *taken, group);
        h.taken = taken;
        h.number = QString::number(*taken);
    } else if (pgParty) {
        moved = lockPartyAndStockMovingLines(ctx, slot, h, &balanceBefore);
    }
    if (moved == -1) {
        // No party or none of the products in their tables: the locks apart, the products
        // from the lines just moved.
        balanceBefore = lockPartyAndStock(ctx, slot, h, true);
        if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), h.id}}).toLongLong()
            != slotTotals.productLines)
            return refuseWith(ctx, -32, kError32Details);
    } else if (moved >= 0) {
        if (moved != slotTotals.productLines)
            return refuseWith(ctx, -32, kError32Details);
    } else {
        balanceBefore = lockPartyAndStock(ctx, slot, h);
        if (!moveLines(ctx, slot, h, slotTotals.productLines))
            return refuseWith(ctx, -32, kError32Details);
    }
    if (!moveCharges(ctx, slot, h, slotTotals.charges))
        return refuseWith(ctx, -32, kError32Charges);
    if (!moveAdds(ctx, slot, h, slotTotals.adds))
        return refuseWith(ctx, -32, kError32Adds);
    // A new document has no stored serial numbers to replace: with none typed, whether
    // they are switched on changes nothing, and the parameter is not read.
    if (!h.fresh || slotTotals.serials > 0)
        moveSerials(ctx, slot, h);
    // The ledger row and the party's figures, the stock rows, the movements and the header's
    // last values: one write on PostgreSQL. The party is locked already, so the order of
    // the writes takes no lock out of turn.
    WriteBatch tail;
    std::optional<Money> ledgerChange;
    // A header written in this transaction has no movement yet; without charges the ledger
    // has nothing of the document to read.
    if (!postLedger(ctx, slot, h, freshLedger, tail, &ledgerChange))
        return refuseWith(ctx, -36, kError36Customer);
    if (const int stocked = postStock(ctx, slot, h, slotTotals.products == slotTotals.productLines, tail); stocked != 1)
        return stocked;
    recordBalances(ctx, tail, h, balanceBefore, slotTotals.netCost, ledgerChange);
    tail.run(ctx);
    if (number)
        *number = taken ? QVariant(qlonglong(*taken)) : h.numberAsStored;
    return 1;
}

} // namespace

int insertVoucher(ProcContext &ctx, qint64 user, const QString &scratchKey, qint64 voucherId, int type, bool headerJustWritten, QVariant *number)
{
    const Slot slot{user, posting::slotKey(scratchKey)};
    Header h = readHeader(ctx, slot, voucherId);
    return post(ctx, slot, h, type, headerJustWritten, number);
}

int insertNewVoucher(ProcContext &ctx, qint64 user, const QString &scratchKey, const QStringList &columns, const QStringList &values,
                     const Binds &headerValues, qint64 *voucherId, QVariant *number)
{
    const Slot slot{user, posting::slotKey(scratchKey)};
    // The header is written once, as a document: its static id is its id. Its last write
    // then changes no indexed column but the number.
    QStringList hv;
    for (const QString &v : values)
        hv << WriteBatch::prefixed(v, QStringLiteral("h_"));
    Binds binds;
    for (const Bind &b : headerValues)
        binds.add(QStringLiteral("h_") + (b.name.startsWith(u':') ? b.name.mid(1) : b.name), b.value);
    const QString cols = columns.join(QStringLiteral(", "));
    Header h;
    if (ctx.engine() == Engine::PostgreSQL) {
        // The number is taken after the header is read, as for a posted header: taken in the
        // INSERT, the counter would be held through the header's read too, and postings on
        // one series queue behind it.
        const QString insert = QStringLiteral("INSERT INTO Vouchers (Voucher_id, Voucher_StaticID, Voucher_myMode, %1) VALUES ((SELECT id FROM i), (SELECT id FROM i), 0, %2)")
                                   .arg(cols, hv.join(QStringLiteral(", ")));
        WriteBatch::checkLimits(insert, binds);
        h = readHeader(ctx, slot, 0,
                       QStringLiteral("i AS (SELECT nextval(pg_get_serial_sequence('vouchers', 'voucher_id')) AS id), v AS (") + insert
                           + QStringLiteral(" RETURNING *)"),
                       binds);
    } else {
        // SQLite's writer holds the whole database, so nothing queues behind the counter: a
        // sales code's number is taken from the storage's shop first and written by the
        // INSERT too. Purchases, an offline id or numbering flag of the form's, a code or
        // shop without counter: numbered after the read, as a posted header is.
        auto given = [&](const char *column) -> const QVariant * {
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    return values.at(i).startsWith(u':') ? headerValues.find(QStringView(values.at(i)).mid(1)) : nullptr;
            return nullptr;
        };
        const QVariant *company = given("Voucher_Company_ID");
        const QVariant *code = given("voucher_vouchercode_id");
        const QVariant *storage = given("voucher_shopstorage_id");
        QString numbering, numbered;
        if (company && code && storage && !columns.contains(QStringLiteral("voucher_offLineID"), Qt::CaseInsensitive)
            && !columns.contains(QStringLiteral("voucher_autoNumbered"), Qt::CaseInsensitive)) {
            const ResultSet n = ctx.select(
                QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = VoucherCodeShop_number + 1 WHERE VoucherCodeShop_VoucherCode_id = :code"
                               " AND VoucherCodeShop_Company_ID = :c AND VoucherCodeShop_Shop_id = (SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :st)"
                               " AND EXISTS (SELECT 1 FROM VouchersCodes WHERE vouchercode_id = :code2 AND vouchercode_company_id = :c2 AND vouchercode_Type = %1)"
                               " RETURNING VoucherCodeShop_number - 1, VoucherCodeShop_Group4Numbering")
                    .arg(int(reference::Sales)),
                {{QStringLiteral("code"), *code}, {QStringLiteral("c"), *company}, {QStringLiteral("st"), *storage},
                 {QStringLiteral("code2"), *code}, {QStringLiteral("c2"), *company}});
            if (n.rowCount() == 1) {
                h.takenAtInsert = n.rows.at(0).at(0).toLongLong();
                h.takenGroup = n.rows.at(0).at(1).toLongLong();
                numbering = QStringLiteral(", voucher_number, voucher_autoNumbered");
                numbered = QStringLiteral(":tn, 1, ");
                binds.add(QStringLiteral("tn"), *h.takenAtInsert);
            }
        }
        // The id the row would get.
        const QString id = QStringLiteral("(SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'Vouchers' COLLATE NOCASE), 0),"
                                          " COALESCE((SELECT MAX(Voucher_id) FROM Vouchers), 0)) + 1)");
        const qint64 written = ctx.scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_id, Voucher_StaticID, Voucher_myMode%1, %2) VALUES (%3, %3, 0, %4%5)"
                                                         " RETURNING Voucher_id")
                                              .arg(numbering, cols, id, numbered, hv.join(QStringLiteral(", "))),
                                          binds)
                                   .toLongLong();
        const std::optional<qint64> taken = h.takenAtInsert;
        const qint64 group = h.takenGroup;
        h = readHeader(ctx, slot, written);
        h.insertedAsDocument = true;
        h.takenAtInsert = taken;
        h.takenGroup = group;
    }
    *voucherId = h.id;
    return post(ctx, slot, h, 1, true, number);
}

} // namespace docs

// Every row it reads is either its own (header, slot) or locked before it is read.
KOVIRA_PROCEDURE_ISOLATION(VoucherInsert, ReadCommitted);

KOVIRA_DEFINE_PROCEDURE(VoucherInsert, true,
                 [](ProcContext &ctx) {
                     return docs::insertVoucher(ctx, ctx.integer(QStringLiteral("@User_ID")), ctx.text(QStringLiteral("@Scratch_Key")),
                                                ctx.integer(QStringLiteral("@Voucher_id")), int(ctx.integer(QStringLiteral("@Type"))), false);
                 });

} // namespace kovira
