/*
 * Runs a physical stock count in two working tables, Barcodes for scanned pieces and
 * TempRealApografh for the count, whose rows are keyed by user, product and storage.
 * Report_RealProductsApografh throws away the user's previous count and snapshots one storage's
 * system quantities into new rows. Counted quantities then arrive piece by piece, as a typed
 * figure, or in bulk from a barcode list. Check_TempRealApografh must run after counting, because
 * it stores the gap that TempRealApografhCorrect later reads and posts as a stock movement.
 * Posting goes through the stock module, and its outcome is kept in the row as a status.
 */
#include "stock/procedures/StockCount.h"

#include "admin/procedures/AdminChecks.h"
#include "core/types/Money.h"
#include "database/IdListMatch.h"
#include "database/Isolation.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"
#include "stock/procedures/StockPosting.h"
#include "stock/procedures/StockProcedures.h"

#include <QDateTime>

namespace kovira {

namespace {

// Spelled as the count procedures declare it; the two Barcodes procedures read "@User_ID" instead.
const QString kUser = QStringLiteral("@User_id");

// The three binds that kRowWhere names. It fits only procedures that take @User_id, @Product_id
// and @Storage_id; a caller adds its own further binds to the result.
Binds rowKey(ProcContext &ctx)
{
    return {{QStringLiteral("u"), ctx.integer(kUser)},
            {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))},
            {QStringLiteral("s"), ctx.integer(QStringLiteral("@Storage_id"))}};
}

// Begins with a space because it is appended straight after a SET clause. Every statement that
// uses it must bind :u, :p and :s, through rowKey or by hand.
const QString kRowWhere = QStringLiteral(" WHERE TempRealApografh_user_id = :u AND TempRealApografh_product_id = :p AND TempRealApografh_storage_id = :s");

// The text for a check code, where 1 means fewer pieces counted than the system holds and -1 means
// more. Any other code reads as correct. The sign is the opposite of the gap's, so the two must
// not be mixed up.
QString checkText(int check)
{
    if (check == 1)
        return QStringLiteral("Λιγότερα από το σύστημα");
    if (check == -1)
        return QStringLiteral("Περισσότερα από το σύστημα");
    return QStringLiteral("Σωστό");
}

} // namespace

// Adds one Barcodes row per piece, so a quantity of 3 gives three rows for the same product. The
// bulk transfer into the count relies on this, since it counts rows and has no quantity column to
// read.
KOVIRA_DEFINE_PROCEDURE(InsertBarcodes, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    // A typing slip of a huge number would fill the table; a count of more pieces is typed in parts.
    const qint64 quantity = std::min<qint64>(ctx.integer(QStringLiteral("@Quantity")), 100000);
    const Binds b{{QStringLiteral("u"), user}, {QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}};
    // A zero or negative quantity inserts nothing, and the call still answers with the size of the
    // list.
    for (qint64 i = 0; i < quantity; ++i)
        ctx.exec(QStringLiteral("INSERT INTO Barcodes (Barcode_User_id, Barcode_Product_id) VALUES (:u, :p)"), b);
    // The user's whole list across products, including pieces already marked as used, not just
    // what this call added.
    return int(ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), user}}).toLongLong());
});

// Type 0 empties the user's list and type 1 removes a single row by its id. The user stays in the
// condition for type 1 too, so an id from another user's list deletes nothing. Any other type does
// nothing and returns 0.
KOVIRA_DEFINE_PROCEDURE(Delete_Barcodes, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    if (type == 0)
        return ctx.exec(QStringLiteral("DELETE FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), user}}).numRowsAffected();
    if (type == 1)
        return ctx.exec(QStringLiteral("DELETE FROM Barcodes WHERE Barcode_User_id = :u AND Barcode_id = :id"),
                        {{QStringLiteral("u"), user}, {QStringLiteral("id"), ctx.integer(QStringLiteral("@Barcode_id"))}})
            .numRowsAffected();
    return 0;
});

KOVIRA_DEFINE_PROCEDURE(Report_RealProductsApografh, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(kUser);
    const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
    // The id is compared as text with what reportStorages gives back, so it passes only if it
    // returns unchanged as the single storage. Zero and negative ids are refused without asking.
    const qint64 storage = ctx.integer(QStringLiteral("@Storage_ID"));
    // The storage first: a refused one leaves the user's count as it was.
    if (storage <= 0 || reference::reportStorages(ctx, user, company, QString::number(storage)) != QString::number(storage))
        return ctx.refuse(-1);
    // An empty list means no category filter. Spaces are dropped before validation, so "3, 7" is
    // taken as "3,7". This check also comes before the DELETE, so a malformed list leaves the old
    // count standing.
    QString categories = ctx.text(QStringLiteral("@Category_ID")).trimmed();
    categories.remove(u' ');
    if (!categories.isEmpty() && !IdList::isValid(categories))
        return ctx.refuse(-2);
    // One count per user: rows of every storage go, not only those of the storage being loaded,
    // along with quantities and statuses entered so far.
    ctx.exec(QStringLiteral("DELETE FROM TempRealApografh WHERE TempRealApografh_user_id = :u"), {{QStringLiteral("u"), user}});

    // The helpers below extend the WHERE text and these binds together, so each filter needs a
    // bind name of its own, distinct from u, s and c.
    Binds b{{QStringLiteral("u"), user}, {QStringLiteral("s"), storage}, {QStringLiteral("c"), company}};
    QString where = QStringLiteral(" WHERE ps.prodStorage_storage_id = :s AND p.product_company_id = :c AND COALESCE(p.product_LotIsActive, 0) = 0");
    // Adds a "starts with" filter, or nothing for an empty text. The text is escaped before the %
    // is appended, which keeps that last % a wildcard while a typed % or _ is matched literally.
    auto prefix = [&](const QString &param, const QString &column, const QString &bind) {
        const QString text = ctx.text(param);
        if (text.isEmpty())
            return;
        where += QStringLiteral(" AND %1 LIKE :%2 ESCAPE '\\'").arg(column, bind);
        b.add(bind, likeEscape(text) + u'%');
    };
    prefix(QStringLiteral("@Start_Product_Code"), QStringLiteral("p.product_code"), QStringLiteral("code"));
    prefix(QStringLiteral("@Start_Product_description"), QStringLiteral("p.product_title"), QStringLiteral("title"));
    if (!categories.isEmpty()) {
        where += QStringLiteral(" AND ") + inIdList(ctx.dialect(), QStringLiteral("COALESCE(p.product_productcategory_id, 0)"), QStringLiteral(":cats"));
        b.add(QStringLiteral("cats"), categories);
    }
    // Adds an exact match on an id; zero or less means the filter was not chosen. A product with
    // no value in the column compares as 0 and therefore never matches a chosen id.
    auto equal = [&](const QString &param, const QString &column, const QString &bind) {
        const qint64 id = ctx.integer(param);
        if (id <= 0)
            return;
        where += QStringLiteral(" AND COALESCE(%1, 0) = :%2").arg(column, bind);
        b.add(bind, id);
    };
    equal(QStringLiteral("@Supplier_id"), QStringLiteral("p.product_supplier_id"), QStringLiteral("sup"));
    equal(QStringLiteral("@Manufacturer_id"), QStringLiteral("p.product_manufacturer_id"), QStringLiteral("man"));
    equal(QStringLiteral("@ManufacturerType_id"), QStringLiteral("p.product_manufacturerType_id"), QStringLiteral("mt"));
    // Type 1 leaves out products whose system quantity is zero. Negative quantities stay in, since
    // they need counting too.
    if (ctx.integer(QStringLiteral("@Type")) == 1)
        where += QStringLiteral(" AND ps.prodStorage_totalquantity <> 0");
    // Copies the system quantity as it stands now. The counted quantity, gap and status are not
    // listed, so they start from the table's own defaults.
    const int affected = ctx.exec(QStringLiteral("INSERT INTO TempRealApografh (TempRealApografh_user_id, TempRealApografh_product_id, TempRealApografh_storage_id,"
                            " TempRealApografh_KoviraQuantity) SELECT :u, p.product_id, ps.prodStorage_storage_id, ps.prodStorage_totalquantity"
                            " FROM ProductsStorages ps JOIN Products p ON p.product_id = ps.prodStorage_product_id")
                 + where,
             b).numRowsAffected();
    // The same number goes out twice, as a one-row result set and as the return value.
    const int inserted = affected;
    ctx.returnRows(QStringLiteral("SELECT :n AS RowsInserted"), {{QStringLiteral("n"), inserted}});
    return inserted;
});

// Counts one more piece of a product. Returns 0 when the row was found and 1 when the product is
// not in the user's count for that storage, the reverse of Update_TempRealApografhQuantity.
KOVIRA_DEFINE_PROCEDURE(Update_TempRealApografh, true, [](ProcContext &ctx) {
    const int affected = ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = TempRealApografh_Realquantity + 1") + kRowWhere, rowKey(ctx)).numRowsAffected();
    return affected > 0 ? 0 : 1;
});

// One UPDATE of the user's own row by its key, adding to what the row holds when it runs:
// read committed gives the same answer without the serializable checks.
KOVIRA_PROCEDURE_ISOLATION(Update_TempRealApografh, ReadCommitted);

// Replaces the counted quantity with the typed one instead of adding to it. Returns 1 when a row
// was updated, 0 when none was, and -1 when the text is not a number, in which case nothing is
// written.
KOVIRA_DEFINE_PROCEDURE(Update_TempRealApografhQuantity, true, [](ProcContext &ctx) {
    QString text = ctx.text(QStringLiteral("@Quantity")).trimmed();
    // Dots are dropped only when a comma is present: "1.234,5" becomes "1234,5", while "1.5" keeps
    // its dot and goes to the parser as typed.
    if (text.contains(u',')) // the Greek way: "." groups thousands
        text.remove(u'.');
    bool ok = false;
    // Empty text is a valid entry and sets the quantity to zero; ok stays false then, which is why
    // the test below looks at the text as well.
    const Money q = text.isEmpty() ? Money() : Money::fromString(text, &ok);
    if (!text.isEmpty() && !ok)
        return -1;
    Binds b = rowKey(ctx);
    b.add(QStringLiteral("q"), q.toVariant());
    const int affected = ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = :q") + kRowWhere, b).numRowsAffected();
    return affected > 0 ? 1 : 0;
});

// Adds a barcode list to the user's count of one storage and returns the number of pieces taken.
// The list's owner (:bu) is a separate parameter from the count's owner (:u), so one user can
// bring in pieces scanned under another.
KOVIRA_DEFINE_PROCEDURE(UpdateTempRealApografhFromBarcodes, true, [](ProcContext &ctx) {
    const Binds b{{QStringLiteral("u"), ctx.integer(kUser)},
                  {QStringLiteral("s"), ctx.integer(QStringLiteral("@Storage_ID"))},
                  {QStringLiteral("bu"), ctx.integer(QStringLiteral("@BarcodesUser_id"))}};
    // The products in this count and storage. Both the piece count and the final marking use it,
    // so they cover the same barcodes; a piece whose product is not in the count is neither added
    // nor marked.
    const QString counted = QStringLiteral("SELECT TempRealApografh_product_id FROM TempRealApografh WHERE TempRealApografh_user_id = :u"
                                           " AND TempRealApografh_storage_id = :s");
    const qint64 pieces = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_User_id = :bu AND Barcode_Used = 0"
                                                    " AND Barcode_Product_id IN (")
                                         + counted + u')',
                                     b)
                              .toLongLong();
    if (pieces == 0)
        return 0;
    // Adds each product's unused pieces to what its row already holds: a row at 4 with three
    // unused barcodes ends at 7. EXISTS leaves rows without any such piece untouched. This must
    // run before the marking below, which would otherwise leave nothing to add.
    ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_Realquantity = TempRealApografh_Realquantity"
                            " + (SELECT COUNT(*) FROM Barcodes b WHERE b.Barcode_User_id = :bu AND b.Barcode_Used = 0"
                            " AND b.Barcode_Product_id = TempRealApografh.TempRealApografh_product_id)"
                            " WHERE TempRealApografh_user_id = :u AND TempRealApografh_storage_id = :s AND EXISTS (SELECT 1 FROM Barcodes b2"
                            " WHERE b2.Barcode_User_id = :bu AND b2.Barcode_Used = 0 AND b2.Barcode_Product_id = TempRealApografh.TempRealApografh_product_id)"),
             b);
    // Marked in the same transaction: the list is not counted twice, and what stays unused
    // is what no count took.
    ctx.exec(QStringLiteral("UPDATE Barcodes SET Barcode_Used = 1 WHERE Barcode_User_id = :bu AND Barcode_Used = 0 AND Barcode_Product_id IN (")
                 + counted + u')',
             b);
    return int(pieces);
});

// Recomputes gap, check code and text for the user's rows in all storages, against the system
// quantity of this moment, not the one copied when the count was loaded. A product with no storage
// row counts as 0 in the system. Returns the number of rows examined, not the number changed.
KOVIRA_DEFINE_PROCEDURE(Check_TempRealApografh, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(kUser);
    const ResultSet rows = ctx.select(QStringLiteral("SELECT t.TempRealApografh_product_id, t.TempRealApografh_storage_id, t.TempRealApografh_Realquantity,"
                                                     " COALESCE(ps.prodStorage_totalquantity, 0), t.TempRealApografh_diafora, t.TempRealApografh_Check,"
                                                     " t.TempRealApografh_CheckTxt FROM TempRealApografh t LEFT JOIN ProductsStorages ps"
                                                     " ON ps.prodStorage_product_id = t.TempRealApografh_product_id"
                                                     " AND ps.prodStorage_storage_id = t.TempRealApografh_storage_id WHERE t.TempRealApografh_user_id = :u"),
                                      {{QStringLiteral("u"), user}});
    // Exact decimals on both engines: the gap is reckoned here, not by SQLite's floating point.
    for (const QVariantList &r : rows.rows) {
        // Counted minus system: 8 counted against 10 gives a gap of -2 and check 1 (fewer), while
        // 12 against 10 gives 2 and check -1 (more).
        const Money gap = Money::fromVariant(r.at(2)) - Money::fromVariant(r.at(3));
        const int check = gap.sign() < 0 ? 1 : (gap.sign() > 0 ? -1 : 0);
        const QString text = checkText(check);
        // Rows whose stored results already agree are skipped, so repeating the check writes only
        // what changed.
        if (Money::fromVariant(r.at(4)) == gap && r.at(5).toInt() == check && r.at(6).toString() == text)
            continue;
        // The key is bound by hand because product and storage come from the row being read, not
        // from parameters as in rowKey.
        ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_diafora = :d, TempRealApografh_Check = :c, TempRealApografh_CheckTxt = :t")
                     + kRowWhere,
                 {{QStringLiteral("d"), gap.toVariant()},
                  {QStringLiteral("c"), check},
                  {QStringLiteral("t"), text},
                  {QStringLiteral("u"), user},
                  {QStringLiteral("p"), r.at(0).toLongLong()},
                  {QStringLiteral("s"), r.at(1).toLongLong()}});
    }
    return rows.rowCount();
});

// The ids name the products to keep: every other row of the user's count is deleted, in whichever
// storage. With "5,8", only products 5 and 8 remain.
KOVIRA_DEFINE_PROCEDURE(Delete_TempRealApografh, true, [](ProcContext &ctx) {
    QString ids = ctx.text(QStringLiteral("@Product_Ids")).trimmed();
    ids.remove(u' ');
    // Without this return, an empty list would mean keeping nothing; instead it deletes nothing.
    if (ids.isEmpty())
        return 0;
    if (!IdList::isValid(ids))
        return ctx.refuse(-2);
    const int affected = ctx.exec(QStringLiteral("DELETE FROM TempRealApografh WHERE TempRealApografh_user_id = :u AND NOT (")
                 + inIdList(ctx.dialect(), QStringLiteral("TempRealApografh_product_id"), QStringLiteral(":ids")) + u')',
             {{QStringLiteral("u"), ctx.integer(kUser)}, {QStringLiteral("ids"), ids}}).numRowsAffected();
    return affected;
});

// Posts one row's stored gap as a stock movement and records the outcome. Returns 1 when posted,
// -1 when refused, and 0 when there was nothing to do. The gap is not recomputed here, so
// quantities changed after the last Check_TempRealApografh are not reflected.
KOVIRA_DEFINE_PROCEDURE(TempRealApografhCorrect, true, [](ProcContext &ctx) {
    // The row with what its posting checks: both kinds (company, type, sides) and the
    // storage's company, in one read.
    Binds key = rowKey(ctx);
    key.add(QStringLiteral("ki"), ctx.integer(QStringLiteral("@ImportTransaction_id")));
    key.add(QStringLiteral("ko"), ctx.integer(QStringLiteral("@ExportTransaction_id")));
    const QString in = kinds::flagColumn(kinds::QuantityIn), out = kinds::flagColumn(kinds::QuantityOut);
    // The kinds and the storage are LEFT JOINed so that an unknown id still yields the row, with
    // nulls that the checks below can refuse. The column order matters: 3 to 6 hold the incoming
    // kind, 7 to 10 the outgoing one, and 11 the storage's company.
    const ResultSet row = ctx.select(QStringLiteral("SELECT t.TempRealApografh_diafora, t.TempRealApografh_TransactionStatus, p.product_title,"
                                                    " ki.Transaction_Company_ID, ki.transaction_type, ki.%1, ki.%2,"
                                                    " ko.Transaction_Company_ID, ko.transaction_type, ko.%1, ko.%2, ss.storage_Company_ID"
                                                    " FROM TempRealApografh t JOIN Products p ON p.product_id = t.TempRealApografh_product_id"
                                                    " LEFT JOIN Transactions ki ON ki.transaction_id = :ki"
                                                    " LEFT JOIN Transactions ko ON ko.transaction_id = :ko"
                                                    " LEFT JOIN ShopsStorages ss ON ss.storage_ID = t.TempRealApografh_storage_id"
                                                    " WHERE t.TempRealApografh_user_id = :u AND t.TempRealApografh_product_id = :p"
                                                    " AND t.TempRealApografh_storage_id = :s")
                                         .arg(in, out),
                                     key);
    if (row.rowCount() == 0)
        return 0;
    const QVariantList &r = row.rows.at(0);
    const Money gap = Money::fromVariant(r.at(0));
    if (r.at(1).toInt() == -1 || gap.isZero())
        return 0;
    // diafora = counted − system: a shortage leaves by the outgoing kind, a surplus enters
    // by the incoming one, each by the gap's size, so the storage ends at the counted quantity.
    const bool shortage = gap.sign() < 0;
    // The first column of the chosen kind's block of four: company, type, in flag, out flag.
    // Changing the SELECT list means changing these offsets.
    const int k = shortage ? 7 : 3;
    stock::StockKind kind;
    // Refused as the posting refuses it (not a stock kind, a storage of another company than
    // the kind's), and then nothing is written.
    int status = -1;
    // The storage's company is tested for null first, because a null would otherwise be read as 0.
    if (stock::kindFromRow(r.at(k), r.at(k + 1), r.at(k + 2), r.at(k + 3), &kind) && !r.at(11).isNull()
        && r.at(11).toLongLong() == kind.companyId) {
        stock::StockMovement m;
        m.userId = ctx.integer(kUser);
        m.customerId = ctx.integer(QStringLiteral("@Customer_id"));
        m.kindId = ctx.integer(shortage ? QStringLiteral("@ExportTransaction_id") : QStringLiteral("@ImportTransaction_id"));
        m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
        m.info = QStringLiteral("ΑΝΤΙΛΟΓΙΣΜΟΣ - Δημιουργήθηκε από φόρμα Πραγματική Απογραφή");
        m.storageId = ctx.integer(QStringLiteral("@Storage_id"));
        m.productId = ctx.integer(QStringLiteral("@Product_id"));
        m.productDescription = r.at(2).toString().left(400);
        // Always positive, as the direction comes from the kind: a gap of -2 posts a quantity of 2
        // under the export kind.
        m.quantity = gap.abs();
        // Only a result of exactly 1 from postMovement counts as posted; anything else is recorded
        // as -1.
        status = stock::postMovement(ctx, m, nullptr, &kind, true) == 1 ? 1 : -1;
    }
    // Written for refusals as well as postings, so the row shows how its last attempt ended.
    Binds b = rowKey(ctx);
    b.add(QStringLiteral("st"), status);
    ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_TransactionStatus = :st") + kRowWhere, b);
    return status;
});

// Sets a row's posting status by hand, without posting or reversing any movement. Values outside
// -1 to 1 are ignored and return 0, the same answer as when no row matches.
KOVIRA_DEFINE_PROCEDURE(Set_TempRealApografhStatus, true, [](ProcContext &ctx) {
    const qint64 status = ctx.integer(QStringLiteral("@Status"));
    if (status < -1 || status > 1)
        return 0;
    Binds b = rowKey(ctx);
    b.add(QStringLiteral("st"), status);
    const int affected = ctx.exec(QStringLiteral("UPDATE TempRealApografh SET TempRealApografh_TransactionStatus = :st") + kRowWhere, b).numRowsAffected();
    return affected;
});

} // namespace kovira
