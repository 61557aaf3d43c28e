// Header copies, line copies and the bare header of a party's new document. Every copy
// is a working copy (Voucher_myMode 1) that records who made it: left behind, it is the
// document's edit lock, and the unlock question names that user.
#include "documents/procedures/copy/CopyProcedures.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/posting/VoucherEdit.h"
#include "core/procedures/SessionProcedures.h"
#include "documents/procedures/copy/DocumentCopy.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/ReferenceScope.h"

#include "database/Dialect.h"
#include "database/Isolation.h"

namespace kovira::docs::copy {

// Brackets are dropped wherever they stand and blank items skipped, so "(12, 15,)" gives 12 and
// 15. One item that is not a number above 0 voids the whole list: "12,x" gives nullopt. Text
// without items gives an empty list, not nullopt, so callers that need an id must test for both,
// as ownList does. Order and repeats are kept.
std::optional<QList<qint64>> parseIdList(const QString &text)
{
    QString s = text;
    s.remove(u'(').remove(u')');
    QList<qint64> out;
    for (const QString &part : s.split(u',')) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        bool ok = false;
        const qint64 id = item.toLongLong(&ok);
        if (!ok || id <= 0)
            return std::nullopt;
        out << id;
    }
    return out;
}

// The form in which a converted document stores its sources: 12 and 15 become "(12,15)", which
// parseIdList reads back.
QString bracketedIdList(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return u'(' + parts.join(u',') + u')';
}

namespace {

QString s(const char *t) { return QString::fromLatin1(t); }

// Vouchers of one company only: an id of another company is refused, never copied.
bool ownVoucher(ProcContext &ctx, qint64 company, qint64 voucher)
{
    // A company of 0 stands for a user without one and owns nothing, so the query is not even run
    // for it.
    return company > 0
           && ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                         {{s("v"), voucher}, {s("c"), company}})
                      .toLongLong()
                  == 1;
}

// Taken from the user and not from a parameter, so a caller cannot name the company whose
// documents it reaches.
qint64 companyOf(ProcContext &ctx) { return reference::userCompany(ctx, ctx.integer(s("@User_id"))); }

// The caller's slot; an absent key is the empty one, never NULL (which matches no row).
QString scratchKey(ProcContext &ctx)
{
    const QString k = ctx.text(s("@Scratch_Key"));
    return k.isNull() ? QStringLiteral("") : k;
}

// Columns copied unchanged by every header copy (the party's zip code and branch too, so
// an edited document keeps them).
const QStringList &plainColumns()
{
    // duplicate uses this list both as the columns to fill and as the expressions to select, so
    // each name must be a column of Vouchers. A column whose value depends on the type of copy
    // belongs in duplicate's add calls instead; in both places it would be named twice in the
    // INSERT, which the database rejects.
    static const QStringList c = QString::fromLatin1(
                                     "voucher_CreatedFromPrescription_id Voucher_Company_ID voucher_User_ID voucher_vouchercode_id "
                                     "voucher_shopstorage_id voucher_number voucher_Customer_ID voucher_salesman_id voucher_shipmentway_id "
                                     "voucher_paymentway_id voucher_vatstate_id voucher_info voucher_netvalue voucher_discount "
                                     "voucher_netdiscountvalue voucher_expenses voucher_vatvalue voucher_totalvalue voucher_customer_code "
                                     "voucher_customer_name voucher_customer_address voucher_syndeomeno voucher_whymove_id "
                                     "voucher_EnvelopeNumber voucher_loadingPlace voucher_DestinationPlace voucher_customer_district "
                                     "voucher_customer_city voucher_customer_zipcode voucher_customer_branch_id "
                                     "voucher_shopstorage2Transfer_id voucher_payman_id voucher_SumDetails voucher_expensesVatValue "
                                     "voucher_ProductsNetValue voucher_ProductsVatValue Voucher_Currency_id Voucher_Isotimia "
                                     "voucher_CurrencyNetvalue voucher_CurrencyVatvalue voucher_CurrencyTotalvalue")
                                     .split(u' ');
    return c;
}

// Empties the slot, which is user plus scratch key, in all four scratch tables, whatever document
// the rows name. Other windows of the same user work under other keys and keep their rows.
void clearScratch(ProcContext &ctx, qint64 user, const QString &key)
{
    const Binds b{{s("u"), user}, {s("k"), key}};
    ctx.exec(s("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), b);
    ctx.exec(s("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), b);
    ctx.exec(s("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), b);
    ctx.exec(s("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), b);
}

// Copies one header with a single INSERT ... SELECT on the source row. Two parallel lists hold the
// target columns and the SQL expression for each: a column name keeps the source's value, NULL, 0
// or a date function replaces it. The type decides which. Lines are not copied here. Returns the
// new row's id.
qint64 duplicate(ProcContext &ctx, qint64 user, qint64 source, int type)
{
    const Dialect &d = ctx.dialect();
    QStringList cols = plainColumns(), exprs = plainColumns();
    // Appends to both lists at once; filling one alone would shift every later value into the
    // wrong column.
    auto add = [&](const QString &col, const QString &expr) {
        cols << col;
        exprs << expr;
    };
    // An edit has to come back as the same document, so it keeps nearly everything; the other two
    // types start a new document and reset what belonged to the old one.
    const bool edit = type == WorkingCopy;
    const QString null = s("NULL");
    // Links to related documents are dropped only for a new document made from the current one. A
    // conversion carries them over at first, and VoucherLaunch_ConvertOne then writes its own.
    add(s("Voucher_sxetiko_id"), type == NewFromCurrent ? null : s("Voucher_sxetiko_id"));
    add(s("voucher_sxetika_id"), type == NewFromCurrent ? null : s("voucher_sxetika_id"));
    // Voucher_StaticID is the important one here: an edit shares it with its source, and that
    // shared id is how workingCopies and settleLocks recognise the copy. A new document gets NULL,
    // so it never counts as a lock on its source.
    for (const char *c : {"voucher_voucherstate_id", "voucher_VoucherStatus_id", "voucher_FHM_Code", "Voucher_Canceled",
                          "voucher_manualNetValue", "voucher_manualVatValue", "voucher_manualTotalValue", "voucher_offLineID",
                          "voucher_offlineStaticID", "voucher_order4main", "Voucher_StaticID"})
        add(s(c), edit ? s(c) : null);
    // Same rule as above, but these flags restart at 0 and not at NULL.
    for (const char *c : {"voucher_manualUse", "voucher_offline", "Voucher_isPrinted"})
        add(s(c), edit ? s(c) : s("0"));
    // An edit keeps what the tax authority already received for the document.
    for (const char *c : {"Voucher_MyData_Mark", "Voucher_MyData_InvoiceUid", "Voucher_MyData_ResponseCode", "Voucher_MyData_SendDate"})
        add(s(c), edit ? s(c) : null);
    add(s("Voucher_MyData_CancelInvoice"), edit ? s("Voucher_MyData_CancelInvoice") : s("0"));
    // today() and now() return SQL text for the database in use, so the date is taken when the
    // statement runs, not when it is built.
    add(s("voucher_date"), edit ? s("voucher_date") : d.today());
    add(s("voucher_dateofdelivery"), edit ? s("voucher_dateofdelivery") : d.today());
    add(s("voucher_time"), edit ? s("voucher_time") : d.now());
    // A conversion keeps the amount already paid on its source; only a new document from the
    // current one starts with nothing paid.
    add(s("Voucher_TotalValuePaid"), type == NewFromCurrent ? s("0") : s("Voucher_TotalValuePaid"));
    add(s("Voucher_myMode"), s("1"));
    // The lock names the user making the copy, bound as :u. voucher_User_ID is among the plain
    // columns and still names the source's user, so the two can differ.
    add(s("Voucher_LockUser_id"), s(":u"));
    add(s("Voucher_LockTime"), d.now());
    // Only column names and fixed expressions are put into the text; the user and the source id
    // are bound. RETURNING hands back the id in the same statement.
    const qint64 id = ctx.scalar(s("INSERT INTO Vouchers (%1) SELECT %2 FROM Vouchers WHERE Voucher_id = :src RETURNING Voucher_id")
                                     .arg(cols.join(u','), exprs.join(u',')),
                                 {{s("u"), user}, {s("src"), source}})
                         .toLongLong();
    // The insert above left the static id NULL for a conversion. Its own row id becomes the static
    // id, so the new document stands apart from its source and can own the shipment details copied
    // next.
    if (type == Conversion) {
        ctx.exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :id"), {{s("id"), id}});
        const QVariant staticId = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), source}});
        // The details are copied only when the source has exactly one such row; with none there is
        // nothing to copy, and with several there is no single one to choose.
        if (!staticId.isNull()
            && ctx.scalar(s("SELECT COUNT(*) FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :st"), {{s("st"), staticId}})
                       .toLongLong()
                   == 1) {
            // One list fills both the columns and the selection, because arg replaces every %1 in
            // the text; the two sides cannot drift apart.
            const QString more = s("VoucherMore_Memo, VoucherMore_ShipmentNumber, VoucherMore_ShipmentCheck, VoucherMore_SMSCheck,"
                                   " VoucherMore_BoxNumber, VoucherMore_TotalWeight, VoucherMore_ReceiverName, VoucherMore_ReceiverEmail,"
                                   " VoucherMore_BuyerName, VoucherMore_ReceiverBranding, VoucherMore_ReceiverAddress, VoucherMore_ReceiverCity,"
                                   " VoucherMore_ReceiverCountry_id, VoucherMore_ReceiverZip, VoucherMore_ReceiverPhoneNumber");
            ctx.exec(s("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, %1) SELECT :n, %1 FROM VouchersMores"
                       " WHERE VoucherMore_Voucher_StaticID = :st")
                         .arg(more),
                     {{s("n"), id}, {s("st"), staticId}});
        }
    }
    return id;
}

// Builds one header for several sources. The descriptive columns come from the first id, the main
// amounts are summed over all ids, and a fixed set starts afresh. The list must not be empty,
// since first() is read unconditionally; ownList guarantees that for the callers here.
qint64 multipleDuplicate(ProcContext &ctx, qint64 user, const QList<qint64> &ids, int type)
{
    const Dialect &d = ctx.dialect();
    QString connected;
    // Only a conversion names its sources in text: the code's shortcut of the first document, then
    // every number. With shortcut AB and numbers 12 and 15 the text is "AB-12/15/". The last slash
    // stays, and longer texts are cut at 199 characters.
    if (type == Conversion) {
        connected = ctx.scalar(s("SELECT c.vouchercode_shortcut FROM Vouchers v LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                 " WHERE v.Voucher_id = :v"),
                               {{s("v"), ids.first()}})
                        .toString()
                    + u'-';
        for (qint64 id : ids)
            connected += ctx.scalar(s("SELECT voucher_number FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), id}}).toString() + u'/';
        connected = connected.left(199);
    }
    // Columns that are summed, fixed or bound further down are absent from this list, as an INSERT
    // may name a column only once. Moving one here means removing it there.
    static const QStringList copied = QString::fromLatin1(
                                          "voucher_CreatedFromPrescription_id Voucher_Company_ID voucher_User_ID voucher_vouchercode_id "
                                          "voucher_shopstorage_id voucher_number voucher_time voucher_Customer_ID voucher_dateofdelivery "
                                          "voucher_salesman_id voucher_shipmentway_id voucher_paymentway_id voucher_vatstate_id voucher_info "
                                          "voucher_customer_code voucher_customer_name voucher_customer_address voucher_whymove_id "
                                          "voucher_EnvelopeNumber voucher_loadingPlace voucher_DestinationPlace voucher_customer_district "
                                          "voucher_customer_city voucher_customer_zipcode voucher_customer_branch_id voucher_payman_id "
                                          "voucher_SumDetails voucher_expensesVatValue voucher_ProductsNetValue voucher_ProductsVatValue "
                                          "Voucher_Currency_id Voucher_Isotimia voucher_CurrencyNetvalue voucher_CurrencyVatvalue "
                                          "voucher_CurrencyTotalvalue")
                                          .split(u' ');
    QStringList cols = copied, exprs = copied;
    Binds b{{s("u"), user}, {s("first"), ids.first()}, {s("syn"), connected}};
    QStringList marks;
    // One placeholder per id, so three ids give :i0,:i1,:i2 and the values are bound, not written
    // into the SQL.
    for (int i = 0; i < ids.size(); ++i) {
        marks << QStringLiteral(":i%1").arg(i);
        b.add(QStringLiteral("i%1").arg(i), ids[i]);
    }
    const QString listed = marks.join(u',');
    // Each amount becomes its own subquery over all sources: nets of 100 and 50 give 150. COALESCE
    // turns a sum without values into 0. An id repeated in the list is counted once, since IN only
    // tests membership.
    for (const char *c : {"voucher_netvalue", "voucher_netdiscountvalue", "voucher_expenses", "voucher_vatvalue", "voucher_totalvalue",
                          "Voucher_TotalValuePaid"}) {
        cols << s(c);
        exprs << QStringLiteral("(SELECT COALESCE(SUM(x.%1), 0) FROM Vouchers x WHERE x.Voucher_id IN (%2))").arg(s(c), listed);
    }
    // Thirteen names, matched by position with the thirteen expressions below; add to both lists
    // at the same place.
    const QStringList fixedCols{s("voucher_voucherstate_id"), s("voucher_VoucherStatus_id"), s("voucher_date"), s("voucher_discount"),
                                s("voucher_FHM_Code"),        s("voucher_syndeomeno"),       s("Voucher_isPrinted"), s("Voucher_StaticID"),
                                s("Voucher_Canceled"),        s("voucher_order4main"),       s("Voucher_myMode"),    s("Voucher_LockUser_id"),
                                s("Voucher_LockTime")};
    // The static id stays NULL, so the new header is not taken for a working copy of one of its
    // sources although its mode is 1. The discount restarts at 0, because the sources may have had
    // different ones.
    const QStringList fixedExprs{s("NULL"), s("0"), d.today(), s("0"), s("''"), s(":syn"), s("0"), s("NULL"),
                                 s("NULL"), s("NULL"), s("1"), s(":u"), d.now()};
    cols << fixedCols;
    exprs << fixedExprs;
    return ctx.scalar(s("INSERT INTO Vouchers (%1) SELECT %2 FROM Vouchers WHERE Voucher_id = :first RETURNING Voucher_id")
                          .arg(cols.join(u','), exprs.join(u',')),
                      b)
        .toLongLong();
}

// What a copy carries as it is: the shared line columns and the storage; quantity, value,
// converted quantity and bonus points are worked out by the copy.
QStringList copiedLineColumns()
{
    return QStringList{QStringLiteral("voucherdetail_storage_id")}
           + posting::lineColumnsWithout({"voucherdetail_quantity", "voucherdetail_finalPrice", "voucherdetail_convertedQ", "voucherdetail_BPused"});
}

// The open quantity of a stored line (quantity less what was converted already).
const char *kOpen = "(d.voucherdetail_quantity - COALESCE(d.voucherdetail_convertedQ, 0))";

// Copies lines of `source` into the scratch lines of `target`; `onlyLine` > 0 copies that
// line alone. Conversion copies the open quantity with its share of the final price.
void copyLines(ProcContext &ctx, qint64 user, const QString &key, qint64 source, qint64 target, int type, qint64 onlyLine = 0)
{
    // Conversion and plain copy share one statement and differ in the expressions put into it.
    // With quantity 10, of which 4 are already converted, and a final price of 50, a conversion
    // copies quantity 6 and value 50 / 10 × 6 = 30; a plain copy takes 10 and 50 as they stand.
    const bool conv = type == Conversion;
    const QString qty = conv ? s(kOpen) : s("d.voucherdetail_quantity");
    const QStringList columns = copiedLineColumns();
    // The quantity test drops lines with nothing left to convert, the product test drops blank
    // lines, and the order by id keeps the lines in their stored sequence. A converted line gets
    // no static id yet and remembers its source line in voucherdetail_oldStaticID, by which
    // multipleEdit finds its serial numbers. A plain copy keeps the source's static id, converted
    // quantity and points.
    const QString sql =
        QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session, %1,"
                       " voucherdetail_quantity, voucherdetail_finalPrice, voucherdetail_convertedQ, VoucherDetail_StaticID,"
                       " voucherdetail_BPused, voucherdetail_oldStaticID)"
                       " SELECT :t, :u, :k, %2, %3, %4, %5, %6, %7, %8 FROM VouchersDetails d"
                       " WHERE d.voucherdetail_voucher_id = :src AND COALESCE(d.voucherdetail_product_id, 0) <> 0 AND %3 > 0%9"
                       " ORDER BY d.VoucherDetail_id")
            .arg(posting::joined(columns), posting::joined(columns, s("d")), qty,
                 conv ? QStringLiteral("ROUND(d.voucherdetail_finalPrice / d.voucherdetail_quantity * %1, 4)").arg(qty)
                      : s("d.voucherdetail_finalPrice"),
                 conv ? s("0") : s("d.voucherdetail_convertedQ"), conv ? s("NULL") : s("d.VoucherDetail_StaticID"),
                 conv ? s("0") : s("d.voucherdetail_BPused"), conv ? s("d.VoucherDetail_StaticID") : s("NULL"),
                 onlyLine > 0 ? s(" AND d.VoucherDetail_id = :line") : QString());
    Binds b{{s("t"), target}, {s("u"), user}, {s("k"), key}, {s("src"), source}};
    // Bound only when the line condition is in the text, so that text and values agree.
    if (onlyLine > 0)
        b.add(s("line"), onlyLine);
    ctx.exec(sql, b);
}

// Refills the slot from the sources: lines for both types, then serial numbers and charges for a
// conversion, then blank rows to type into, and last a static id for each row that lacks one.
// Returns the number of product lines without the blank rows.
qint64 multipleEdit(ProcContext &ctx, qint64 user, const QString &key, const QList<qint64> &ids, qint64 target, int type)
{
    // Once, before the loop: inside it, each source would wipe the lines of the one before.
    clearScratch(ctx, user, key);
    const Binds owner{{s("u"), user}, {s("k"), key}, {s("t"), target}};
    for (qint64 id : ids) {
        copyLines(ctx, user, key, id, target, type);
        // A document that is merely new from old ones takes the lines only; serial numbers and
        // charges belong to the goods and costs of the sources.
        if (type != Conversion)
            continue;
        // Serials and charges hang on the static id, so a source without one has none to find. The
        // serials are joined through the line's remembered old static id, hence copyLines has to
        // run first, and a serial whose line was not copied is left behind.
        const QVariant staticId = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), id}});
        if (staticId.isNull())
            continue;
        // Scratch lines take their own id as static id below, so the serials point at them.
        ctx.exec(s("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID,"
                   " VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id, VoucherSN_Date)"
                   " SELECT :u, :k, t.VoucherDetail_id, 0, n.VoucherSN_Product_id, n.VoucherSN_SerialNumber, n.VoucherSN_SNStatus_id, n.VoucherSN_Date"
                   " FROM VouchersSNs n JOIN VouchersDetailsTemp t ON t.voucherdetail_oldStaticID = n.VoucherSN_VoucherDetail_StaticID"
                   " AND t.voucherdetail_user_id = :u AND t.voucherdetail_session = :k AND t.voucherdetail_voucher_id = :t"
                   " WHERE n.VoucherSN_Voucher_StaticID = :st ORDER BY n.VoucherSN_id"),
                 {{s("u"), user}, {s("k"), key}, {s("t"), target}, {s("st"), staticId}});
        // Charges belong to the document, not to a line, and are copied whole from each source.
        // Their document id stays NULL while they are in the scratch table.
        ctx.exec(s("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session, vouchercharge_voucherstatic_id,"
                   " vouchercharge_charge_id, vouchercharge_netvalue, vouchercharge_vatvalue, vouchercharge_finalprice)"
                   " SELECT :u, :k, NULL, vouchercharge_charge_id, vouchercharge_netvalue, vouchercharge_vatvalue, vouchercharge_finalprice"
                   " FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :st ORDER BY vouchercharge_id"),
                 {{s("u"), user}, {s("k"), key}, {s("st"), staticId}});
    }
    // Counted before the blank rows are added. The number is both the result and the starting
    // point for the filling below.
    const qint64 rows = ctx.scalar(s("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                     " AND voucherdetail_voucher_id = :t AND COALESCE(voucherdetail_product_id, 0) <> 0"),
                                   owner)
                            .toLongLong();
    // The user's parameter gives the least number of rows to offer: with 10 wanted and 7 copied,
    // three blank rows follow. An empty or non-numeric value reads as 0 and adds none, and a
    // document that already has more rows is left as it is.
    const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = s("InsertToDetailsTemp")});
    const qint64 wanted = p.output(s("@Value1")).toString().trimmed().toLongLong();
    for (qint64 n = rows; n < wanted; ++n)
        ctx.exec(s("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session) VALUES (:t, :u, :k)"),
                 owner);
    // Has to come after the filling, so that the blank rows get a static id too. Converted lines
    // arrive here with NULL and take their own row id, which is what the copied serials already
    // point at. Rows with a static id keep it.
    ctx.exec(s("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id WHERE voucherdetail_user_id = :u"
               " AND voucherdetail_session = :k AND COALESCE(VoucherDetail_StaticID, 0) = 0"),
             {{s("u"), user}, {s("k"), key}});
    return rows;
}

// Checked sources of a call: every id a document of the user's company.
std::optional<QList<qint64>> ownList(ProcContext &ctx, const QString &text)
{
    // One foreign or unreadable id refuses the whole call; nothing is copied in part. An empty
    // list is refused as well, so callers may read the first id.
    const auto ids = parseIdList(text);
    if (!ids || ids->isEmpty())
        return std::nullopt;
    const qint64 company = companyOf(ctx);
    for (qint64 id : *ids)
        if (!ownVoucher(ctx, company, id))
            return std::nullopt;
    return ids;
}

} // namespace

// Counts working copies that share a static id with one of the sources, leaving out the source
// itself. A source without a static id matches nothing, since NULL equals nothing in SQL. It only
// counts; the removal is settleLocks'.
qint64 workingCopies(Database &db, const QList<qint64> &sources)
{
    qint64 n = 0;
    for (qint64 id : sources)
        n += db.scalar(s("SELECT COUNT(*) FROM Vouchers w WHERE COALESCE(w.Voucher_myMode, 0) = 1 AND w.Voucher_id <> :v"
                         " AND w.Voucher_StaticID = (SELECT v.Voucher_StaticID FROM Vouchers v WHERE v.Voucher_id = :v2)"),
                       {{s("v"), id}, {s("v2"), id}})
                 .toLongLong();
    return n;
}

namespace {

// Removes the working copies left on the sources' static ids (the unlock the user agreed
// to), or refuses when some exist and the caller did not agree: a copy made after the
// question was asked is never removed unseen.
bool settleLocks(ProcContext &ctx, const QList<qint64> &sources)
{
    // The answer holds for every source of the call. Without it no DELETE is reached, so a false
    // result leaves all copies in place, even when an earlier source was free.
    const bool breakLock = ctx.integer(s("@BreakLock")) == 1;
    for (qint64 id : sources) {
        const Binds b{{s("v"), id}, {s("v2"), id}};
        // The same condition serves the count and both deletions, so what is removed is what was
        // counted. Excluding the id itself keeps the source from being deleted.
        const QString where = s(" WHERE COALESCE(Voucher_myMode, 0) = 1 AND Voucher_id <> :v"
                                " AND Voucher_StaticID = (SELECT x.Voucher_StaticID FROM Vouchers x WHERE x.Voucher_id = :v2)");
        if (ctx.scalar(s("SELECT COUNT(*) FROM Vouchers") + where, b).toLongLong() == 0)
            continue;
        if (!breakLock)
            return false;
        // Lines go first: they are found through the headers, and once those are gone this
        // subquery would match nothing and the lines would be left without a document.
        ctx.exec(s("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id IN (SELECT Voucher_id FROM Vouchers") + where + u')', b);
        ctx.exec(s("DELETE FROM Vouchers") + where, b);
    }
    return true;
}

ProcResult lineCopyOfOne(ProcContext &ctx, qint64 source, qint64 target, int type)
{
    // The type here follows Voucher_Edit's numbering, not that of Voucher_Duplicate: the launches
    // pass 1 for an edit, 2 for a conversion and 4 for a new document, where the header copy takes
    // 0 for the last.
    return proc::Voucher_Edit(ctx, {.User_id = ctx.integer(s("@User_id")), .Scratch_Key = scratchKey(ctx), .Voucher_id = source, .New_Voucher_ID = target, .Type = type, .RowNumber = 0});
}

constexpr int kRefusedSource = -1; // not a document of the user's company
constexpr int kLocked = 2;         // a working copy exists and the caller did not agree to remove it
constexpr int kCancelled = -5;     // the document is cancelled: it is not edited

} // namespace

} // namespace kovira::docs::copy

using namespace kovira;
using namespace kovira::docs::copy;

// @Type 0 new from current, 1 working copy for an edit, 2 conversion.
KOVIRA_DEFINE_PROCEDURE(Voucher_Duplicate, true,
                 [](ProcContext &ctx) {
                     // Copies the header alone and does not look for existing working copies. The
                     // edit and conversion launches call settleLocks before they get here; another
                     // caller has to do the same.
                     const int type = int(ctx.integer(s("@Type")));
                     const qint64 source = ctx.integer(s("@Voucher_id"));
                     if (type < 0 || type > 2 || !ownVoucher(ctx, companyOf(ctx), source))
                         return ctx.refuse(kRefusedSource);
                     const qint64 id = duplicate(ctx, ctx.integer(s("@User_id")), source, type);
                     // The id is both output and return value, so a positive result means success
                     // and a negative one a refusal.
                     ctx.setOutput(s("@NewVoucher_id"), id);
                     return int(id);
                 });

// @Type 1 new from several, 2 conversion of several.
KOVIRA_DEFINE_PROCEDURE(Voucher_MultipleDuplicate, true,
                 [](ProcContext &ctx) {
                     // Type 1 here means a new document from several, unlike Voucher_Duplicate,
                     // where 1 is the working copy of an edit. There is no edit of several
                     // documents at once.
                     const int type = int(ctx.integer(s("@Type")));
                     const auto ids = ownList(ctx, ctx.text(s("@Voucher_id")));
                     if (!ids || (type != 1 && type != 2))
                         return ctx.refuse(kRefusedSource);
                     const qint64 id = multipleDuplicate(ctx, ctx.integer(s("@User_id")), *ids, type);
                     ctx.setOutput(s("@NewVoucher_id"), id);
                     return int(id);
                 });

// The line half that belongs to Voucher_MultipleDuplicate: the caller passes the header made there
// as @New_Voucher_ID and the same sources. The target is checked like the sources, so lines cannot
// be attached to another company's document. The scratch slot is emptied first, and @RowNumber
// counts the product lines copied.
KOVIRA_DEFINE_PROCEDURE(Voucher_MultipleEdit, true,
                 [](ProcContext &ctx) {
                     const int type = int(ctx.integer(s("@Type")));
                     const auto ids = ownList(ctx, ctx.text(s("@Voucher_id")));
                     const qint64 target = ctx.integer(s("@New_Voucher_ID"));
                     if (!ids || (type != 1 && type != 2) || !ownVoucher(ctx, companyOf(ctx), target))
                         return ctx.refuse(kRefusedSource);
                     ctx.setOutput(s("@RowNumber"), multipleEdit(ctx, ctx.integer(s("@User_id")), scratchKey(ctx), *ids, target, type));
                     return 1;
                 });

// A bare header for a party's new document; @Type picks the code: -1 none, 0 to 2 the
// user's default sales codes, 3 the default purchase-order code, 4 @Voucher_Vouchercode_ID.
// The storage is @ShopStorage_id (the session's storage for documents).
KOVIRA_DEFINE_PROCEDURE(Voucher_CreateForCustomer, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 company = companyOf(ctx);
                     // The caller states the company it is working in; if the user belongs to
                     // another one, or to none, the call stops before anything is written.
                     if (company == 0 || company != ctx.integer(s("@Company_ID")))
                         return ctx.refuse(kRefusedSource);
                     const int type = int(ctx.integer(s("@Type")));
                     // 0 means no code, and it stays so for type −1, for an empty parameter and
                     // for a default code that is not found. The header is then created without a
                     // number.
                     qint64 code = 0;
                     if (type == 4) {
                         code = ctx.integer(s("@Voucher_Vouchercode_ID"));
                     } else if (type >= 0 && type <= 3) {
                         static const char *params[] = {"DefaultALMvoucherCode_code", "DefaultALPvoucherCode_code", "DefaultTDPvoucherCode_code",
                                                        "DefaultBuysOrderVoucherCode_code"};
                         // The parameter may hold several codes separated by commas, and the first
                         // one counts: "7,8" looks for 7. Type 3 searches among the codes of type
                         // 2, the others among those of type 1, and of equal codes the lowest id
                         // comes first.
                         const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = s(params[type])});
                         const QString wanted = p.output(s("@Value1")).toString().section(u',', 0, 0).trimmed();
                         if (!wanted.isEmpty())
                             code = ctx.scalar(s("SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"
                                                 " AND vouchercode_code = :code ORDER BY vouchercode_id"),
                                               {{s("c"), company}, {s("t"), type == 3 ? 2 : 1}, {s("code"), wanted}})
                                        .toLongLong();
                     }
                     // Needed for type 4, where the id comes straight from the caller; the default
                     // codes were already looked up within the company.
                     if (code > 0 && ctx.scalar(s("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_id = :id AND vouchercode_company_id = :c"),
                                                {{s("id"), code}, {s("c"), company}})
                                             .toLongLong()
                                         == 0)
                         return ctx.refuse(kRefusedSource);
                     // Without a storage from the session, the one with the lowest id in the
                     // user's own shop is used.
                     qint64 storage = ctx.integer(s("@ShopStorage_id"));
                     if (storage <= 0)
                         storage = ctx.scalar(s("SELECT MIN(st.storage_ID) FROM ShopsStorages st JOIN Security_Users u ON u.Security_User_shop_id = st.storage_shop_id"
                                                " WHERE u.Security_User_id = :u"),
                                              {{s("u"), user}})
                                       .toLongLong();
                     // Bound to the company, so a storage of another one gives shop 0, and with it
                     // no number below.
                     const qint64 shop = ctx.scalar(s("SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                                                    {{s("s"), storage}, {s("c"), company}})
                                             .toLongLong();
                     // A number is drawn only when the code is in use in that shop, so none is
                     // spent on a combination that cannot carry it. In every other case the
                     // variant stays empty and the header is stored with a NULL number.
                     QVariant number;
                     if (code > 0 && shop > 0
                         && ctx.scalar(s("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :id AND VoucherCodeShop_Shop_id = :s"),
                                       {{s("id"), code}, {s("s"), shop}})
                                    .toLongLong()
                                > 0) {
                         if (const auto n = reference::takeVoucherNumber(ctx, company, user, code, shop))
                             number = *n;
                     }
                     // One valid date serves the document date, the delivery date and the time; a
                     // missing or unreadable one is replaced by the present day and moment.
                     const QDateTime when = ctx.param(s("@voucher_date")).toDateTime();
                     const QDate day = when.isValid() ? when.date() : QDate::currentDate();
                     const QVariant customer = ctx.integer(s("@Customer_id")) > 0 ? QVariant(ctx.integer(s("@Customer_id"))) : QVariant();
                     // The one-row table on the left guarantees exactly one header. If no party
                     // was given, or it belongs to another company, the join finds nothing and the
                     // party columns are NULL, but the document is still created. The party's
                     // details are copied into the header as they are now, so later changes to the
                     // party do not alter the document.
                     const qint64 id = ctx.scalar(
                                              s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_User_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                " voucher_dateofdelivery, voucher_time, voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_code,"
                                                " voucher_customer_name, voucher_customer_address, voucher_customer_district, voucher_customer_city,"
                                                " voucher_customer_zipcode, voucher_vatstate_id, voucher_paymentway_id, voucher_salesman_id, Voucher_myMode,"
                                                " Voucher_LockUser_id, Voucher_LockTime)"
                                                " SELECT :c, :u, :code, :n, :d, :d2, :t, :s, c.Customer_id, c.Customer_Code,"
                                                " TRIM(COALESCE(c.Customer_Lastname, '') || ' ' || COALESCE(c.Customer_Firstname, '')), c.Customer_Address,"
                                                " c.Customer_District, c.Customer_City, c.Customer_Zipcode, c.Customer_vatstate_id, c.Customer_paymentway_id,"
                                                " c.Customer_salesman_id, 1, :u2, :t2"
                                                " FROM (SELECT 1 AS one) o LEFT JOIN Customers c ON c.Customer_id = :cust AND c.Customer_Company_ID = :c2"
                                                " RETURNING Voucher_id"),
                                              {{s("c"), company},
                                               {s("u"), user},
                                               {s("code"), code},
                                               {s("n"), number},
                                               {s("d"), day},
                                               {s("d2"), day},
                                               {s("t"), when.isValid() ? when : QDateTime::currentDateTime()},
                                               {s("s"), storage > 0 ? QVariant(storage) : QVariant()},
                                               {s("u2"), user},
                                               {s("t2"), QDateTime::currentDateTime()},
                                               {s("cust"), customer},
                                               {s("c2"), company}})
                                          .toLongLong();
                     // The new document has no lines yet, so whatever the slot held from earlier
                     // work must not show up in it.
                     clearScratch(ctx, user, scratchKey(ctx));
                     ctx.setOutput(s("@Voucher_ID"), id);
                     return 1;
                 });

// Appends one stored line to the user's scratch lines of @NewVoucher_ID with its open
// quantity, only when some is left.
KOVIRA_DEFINE_PROCEDURE(Voucher_CreateForCustomerAddDetailsTemp, true,
                 [](ProcContext &ctx) {
                     // Both documents must belong to the user's company. The line is looked up
                     // inside the source document, so an id that belongs to another document
                     // copies nothing. The result is 1 even if the line had no open quantity; a
                     // caller that needs the number of added lines has to count, as
                     // VoucherLaunch_FillVoucher does.
                     const qint64 company = companyOf(ctx);
                     const qint64 source = ctx.integer(s("@SxetikoVoucher_id"));
                     if (!ownVoucher(ctx, company, source) || !ownVoucher(ctx, company, ctx.integer(s("@NewVoucher_ID"))))
                         return ctx.refuse(kRefusedSource);
                     copyLines(ctx, ctx.integer(s("@User_id")), scratchKey(ctx), source, ctx.integer(s("@NewVoucher_ID")), Conversion,
                               ctx.integer(s("@VoucherDetail_id")));
                     return 1;
                 });

// One row per item of an XML id list, column Item, in order with repeats (pairs of ids
// rely on them).
KOVIRA_DEFINE_PROCEDURE(TableSelectedItems2ColumnsXML, false,
                 [](ProcContext &ctx) {
                     // Unreadable XML fails the call. The items themselves are handed on as
                     // trimmed text, and whether they are numbers is for the caller to test.
                     const auto items = IdList::readXml(ctx.text(s("@Ids")));
                     if (!items)
                         ctx.fail(QStringLiteral("Μη έγκυρη λίστα επιλεγμένων εγγραφών."));
                     ResultSet rows;
                     rows.columns << s("Item");
                     for (const IdList::XmlItem &item : *items)
                         rows.rows << QVariantList{item.id.trimmed()};
                     ctx.returnRows(rows);
                     return 1;
                 });

// ---- the launch chains: header copy and line copy in one transaction ----------------

// Edit: the document's lines into the scratch table, then its working copy. The document's
// row is locked before the rest is read: two launches of one document queue, and the second
// finds the first one's working copy; a re-post or cancel of it is either done or not begun.
// It holds no party or product, so it waits on no posting.
KOVIRA_PROCEDURE_ISOLATION(VoucherLaunch_Edit, ReadCommitted);

KOVIRA_DEFINE_PROCEDURE(VoucherLaunch_Edit, true, [](ProcContext &ctx) {
    const qint64 source = ctx.integer(s("@Voucher_id"));
    if (!ownVoucher(ctx, companyOf(ctx), source))
        return ctx.refuse(kRefusedSource);
    // A cancelled document is shown, never edited.
    const QString locked = ctx.engine() == Engine::PostgreSQL ? s(" FOR UPDATE") : QString();
    // COALESCE turns an unset flag into 0, so an invalid result can only mean that the row is
    // gone. The row lock is added on PostgreSQL alone, where FOR UPDATE is available, and lasts
    // until the transaction ends.
    const QVariant canceled = ctx.scalar(s("SELECT COALESCE(Voucher_Canceled, 0) FROM Vouchers WHERE Voucher_id = :v") + locked, {{s("v"), source}});
    if (!canceled.isValid())
        return ctx.refuse(kRefusedSource); // re-posted or removed meanwhile
    if (canceled.toInt() == 1)
        return ctx.refuse(kCancelled);
    // The browser's rules hold wherever an edit starts: closed, marked by the tax platform,
    // or barred by the user's parameters.
    if (!docs::browser::mayEdit(ctx, ctx.integer(s("@User_id")), source, ctx.integer(s("@Offline")) == 1))
        return ctx.refuse(docs::browser::NotAllowed);
    // After the row lock, so a launch that waited sees the copy of the one before it; and before
    // the duplicate below, since the new working copy would otherwise match the condition and be
    // removed itself.
    if (!settleLocks(ctx, {source}))
        return ctx.refuse(kLocked);
    // Source and target are the same document here, because the working copy does not exist yet;
    // the UPDATE below moves the lines over to it.
    const ProcResult lines = lineCopyOfOne(ctx, source, source, 1);
    // Type 1 keeps the static id, so from here on this copy is the lock that the next launch
    // finds.
    const ProcResult copy = proc::Voucher_Duplicate(ctx, {.User_id = ctx.integer(s("@User_id")), .Voucher_id = source, .Type = 1});
    // The entry form reads the lines of the header it shows: they follow the working copy
    // (the store takes every line of the slot, whatever header they name).
    ctx.exec(s("UPDATE VouchersDetailsTemp SET voucherdetail_voucher_id = :copy WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
               " AND voucherdetail_voucher_id = :src"),
             {{s("copy"), copy.output(s("@NewVoucher_id"))}, {s("u"), ctx.integer(s("@User_id"))}, {s("k"), scratchKey(ctx)}, {s("src"), source}});
    ctx.setOutput(s("@NewVoucher_id"), copy.output(s("@NewVoucher_id")));
    ctx.setOutput(s("@RowNumber"), lines.output(s("@RowNumber")));
    return 1;
});

// Conversion of one document: a new header without a code that names its source.
KOVIRA_DEFINE_PROCEDURE(VoucherLaunch_ConvertOne, true, [](ProcContext &ctx) {
    // Ownership and locks are settled before any copy is made, so a refused conversion leaves no
    // header behind.
    const qint64 source = ctx.integer(s("@Voucher_id"));
    if (!ownVoucher(ctx, companyOf(ctx), source))
        return ctx.refuse(kRefusedSource);
    if (!settleLocks(ctx, {source}))
        return ctx.refuse(kLocked);
    // Opposite order to the edit: the header comes first, because the lines are written straight
    // under its id.
    const ProcResult copy = proc::Voucher_Duplicate(ctx, {.User_id = ctx.integer(s("@User_id")), .Voucher_id = source, .Type = 2});
    const qint64 target = copy.output(s("@NewVoucher_id")).toLongLong();
    const ProcResult lines = lineCopyOfOne(ctx, source, target, 2);
    // Replaces what the copy brought along: code 0 instead of the source's code, the source as the
    // related document, and no list of related ones, since that list was the source's own.
    ctx.exec(s("UPDATE Vouchers SET voucher_vouchercode_id = 0, Voucher_sxetiko_id = :src, voucher_sxetika_id = NULL WHERE Voucher_id = :t"),
             {{s("src"), source}, {s("t"), target}});
    ctx.setOutput(s("@NewVoucher_id"), target);
    ctx.setOutput(s("@RowNumber"), lines.output(s("@RowNumber")));
    return 1;
});

// Conversion of several documents into one.
KOVIRA_DEFINE_PROCEDURE(VoucherLaunch_ConvertMultiple, true, [](ProcContext &ctx) {
    // The ids are checked here once, so the helpers are called directly instead of through the
    // procedures, which would check them again.
    const auto ids = ownList(ctx, ctx.text(s("@Voucher_IDs")));
    if (!ids)
        return ctx.refuse(kRefusedSource);
    if (!settleLocks(ctx, *ids))
        return ctx.refuse(kLocked);
    const qint64 user = ctx.integer(s("@User_id"));
    // The header must exist before the lines, which are stored under its id. Both calls get the
    // same list in the same order, so the first id gives the header data and also the first lines.
    const qint64 target = multipleDuplicate(ctx, user, *ids, Conversion);
    const qint64 rows = multipleEdit(ctx, user, scratchKey(ctx), *ids, target, Conversion);
    // With several sources no single id can be named, so Voucher_sxetiko_id takes the fixed value
    // −999 and the ids go into voucher_sxetika_id, for example "(12,15)".
    ctx.exec(s("UPDATE Vouchers SET voucher_vouchercode_id = 0, Voucher_sxetiko_id = -999, voucher_sxetika_id = :list WHERE Voucher_id = :t"),
             {{s("list"), bracketedIdList(*ids)}, {s("t"), target}});
    ctx.setOutput(s("@NewVoucher_id"), target);
    ctx.setOutput(s("@RowNumber"), rows);
    return 1;
});

// A new document from one (@Voucher_id) or several (@Voucher_IDs, @Voucher_id 0) old ones;
// a party of the other side than @Customer_Type is cleared (@PartyCleared 1).
KOVIRA_DEFINE_PROCEDURE(VoucherLaunch_NewFromOld, true,
                 [](ProcContext &ctx) {
                     // Locks are not looked at here: the sources are only read, and the new header
                     // does not share their static id, so somebody's edit of a source is not
                     // disturbed.
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 one = ctx.integer(s("@Voucher_id"));
                     qint64 target = 0;
                     QVariant rows;
                     // An id above 0 wins, and @Voucher_IDs is then ignored. Both branches end
                     // with the new header's id and the row count, and the rest is common.
                     if (one > 0) {
                         if (!ownVoucher(ctx, companyOf(ctx), one))
                             return ctx.refuse(kRefusedSource);
                         target = proc::Voucher_Duplicate(ctx, {.User_id = user, .Voucher_id = one, .Type = 0})
                                      .output(s("@NewVoucher_id"))
                                      .toLongLong();
                         // Type 4 for the lines goes with type 0 for the header; the two
                         // procedures number this case differently.
                         rows = lineCopyOfOne(ctx, one, target, 4).output(s("@RowNumber"));
                     } else {
                         const auto ids = ownList(ctx, ctx.text(s("@Voucher_IDs")));
                         if (!ids)
                             return ctx.refuse(kRefusedSource);
                         // Type 1 means a plain copy of several: full quantities and values,
                         // without serial numbers or charges.
                         target = multipleDuplicate(ctx, user, *ids, 1);
                         rows = multipleEdit(ctx, user, scratchKey(ctx), *ids, target, 1);
                     }
                     // Read from the new header, which holds the party of the source, or of the
                     // first source when there are several.
                     const QVariant side = ctx.scalar(s("SELECT c.Customer_CustomerType FROM Vouchers v JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                                        " WHERE v.Voucher_id = :t"),
                                                      {{s("t"), target}});
                     // A document without a party gives NULL and has nothing to clear. Otherwise a
                     // party of side 1 is cleared when the caller asked for 2, and the other way
                     // round.
                     const bool clear = !side.isNull() && side.toLongLong() != ctx.integer(s("@Customer_Type"));
                     if (clear)
                         ctx.exec(s("UPDATE Vouchers SET voucher_customer_code = NULL, voucher_customer_name = NULL, voucher_customer_address = NULL,"
                                    " voucher_Customer_ID = NULL, voucher_customer_district = NULL, voucher_customer_city = NULL,"
                                    " voucher_customer_zipcode = NULL WHERE Voucher_id = :t"),
                                  {{s("t"), target}});
                     // As in the conversions, the new document starts without a code, whether or
                     // not the party was kept.
                     ctx.exec(s("UPDATE Vouchers SET voucher_vouchercode_id = 0 WHERE Voucher_id = :t"), {{s("t"), target}});
                     ctx.setOutput(s("@NewVoucher_id"), target);
                     ctx.setOutput(s("@RowNumber"), rows);
                     ctx.setOutput(s("@PartyCleared"), clear ? 1 : 0);
                     return 1;
                 });

// Chosen lines of other documents into the scratch lines of @Voucher_id; @Ids holds pairs
// (line id, then its document id). Returns the lines added.
KOVIRA_DEFINE_PROCEDURE(VoucherLaunch_FillVoucher, true,
                 [](ProcContext &ctx) {
                     // The procedure is called for its result set, in which items keep their order
                     // and repeats. Both matter: the pairs are recognised by position alone, and
                     // two lines of one document repeat its id.
                     const ResultSet items = proc::TableSelectedItems2ColumnsXML(ctx, {.Ids = ctx.text(s("@Ids"))}).resultSet(0);
                     const qint64 user = ctx.integer(s("@User_id"));
                     const QString key = scratchKey(ctx);
                     const qint64 target = ctx.integer(s("@Voucher_id"));
                     const Binds owner{{s("u"), user}, {s("k"), key}, {s("t"), target}};
                     // Run before and after the loop with the same values, and the difference is
                     // @Added. Counting the calls would not do, because a line without open
                     // quantity also returns 1 and adds nothing.
                     const QString count = s("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                             " AND voucherdetail_voucher_id = :t");
                     const qint64 before = ctx.scalar(count, owner).toLongLong();
                     // Steps over pairs and stops before an incomplete one: five items give two
                     // pairs, and the fifth is not read.
                     for (int i = 0; i + 1 < items.rowCount(); i += 2) {
                         bool okLine = false, okDoc = false;
                         const qint64 line = items.rows[i].at(0).toString().toLongLong(&okLine);
                         const qint64 doc = items.rows[i + 1].at(0).toString().toLongLong(&okDoc);
                         if (!okLine || !okDoc)
                             ctx.fail(QStringLiteral("Μη έγκυρη λίστα επιλεγμένων εγγραφών."));
                         // Each call checks that both this source and the target belong to the
                         // user's company, so no separate check is made here. The same scratch key
                         // is passed on, so the lines land in the slot that is being counted.
                         const ProcResult r = proc::Voucher_CreateForCustomerAddDetailsTemp(ctx, {.User_id = user, .Scratch_Key = key, .NewVoucher_ID = target, .SxetikoVoucher_id = doc, .VoucherDetail_id = line});
                         if (r.returnValue != 1)
                             return ctx.refuse(kRefusedSource);
                     }
                     ctx.setOutput(s("@Added"), ctx.scalar(count, owner).toLongLong() - before);
                     return 1;
                 });
