/*
 * Brings products into a user's scratch document lines from barcode scans, a staging list,
 * spreadsheet rows and the optical matrix, and keeps the label queues. Scans that add, staged
 * products and matrix rows meet in placeInEmptyLines, which fills empty lines first and appends
 * new ones only if its caller allows it. Spreadsheet rows go through the staging list, so they
 * need a second call to reach the document; matrix rows are likewise collected by
 * VouchersProductsAdd before being transferred. Scratch lines belong to a user and a scratch key
 * together, while the staging list and the matrix rows belong to the user alone.
 */
#include "documents/procedures/imports/LineImports.h"

#include "database/CompanyCheckWait.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "parties/procedures/LabelQueues.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace kovira;

namespace kovira::docs {

namespace {

// Name of the parameter that tells apart the scratch rows of one user. Together with the user id
// it selects the lines or labels of one open window.
const QString kKey = QStringLiteral("@Scratch_Key");

// productByBarcode makes one SELECT per entry and puts the names straight into the SQL text, so
// they must stay fixed column names. A new entry needs no other change there, because the
// placeholders are numbered from this list.
const QStringList &barcodeColumns()
{
    static const QStringList columns{QStringLiteral("Product_BarCode"),          QStringLiteral("Product_SupplierBarCode"),
                                     QStringLiteral("Product_SupplierBarCode1"), QStringLiteral("Product_SupplierBarCode2"),
                                     QStringLiteral("Product_SupplierBarCode3"), QStringLiteral("Product_SupplierBarCode4")};
    return columns;
}

// The acting company known to the database connection goes first, and the company on the user's
// own row is only the fallback. Code that reads the user row directly could work in another
// company than the rest of the call.
qint64 companyOf(ProcContext &ctx, qint64 user)
{
    if (const std::optional<qint64> c = ctx.db().actingCompany(user))
        return *c;
    return ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), user}})
        .toLongLong();
}

// The procedures here spell the user parameter in two ways. The first spelling that is not null is
// used, and 0 is returned when both are null.
qint64 userParam(ProcContext &ctx)
{
    for (const char *name : {"@User_id", "@User_ID"})
        if (!ctx.isNull(QString::fromLatin1(name)))
            return ctx.integer(QString::fromLatin1(name));
    return 0;
}

// The comma-joined scan list as items; empty items (empty scan lines) are dropped.
QStringList scannedBarcodes(const QString &joined)
{
    QStringList out;
    // " 5201,,5202 " gives 5201 and 5202. Repeated barcodes are kept, because countScans takes
    // each repetition as one more piece.
    for (const QString &b : joined.split(u','))
        if (!b.trimmed().isEmpty())
            out << b.trimmed();
    return out;
}

// One product with its number of scans. The count is Money, as it is written to the line quantity
// without further conversion.
struct ScanCount {
    qint64 product = 0;
    Money count;
};

// The scanned products in first-scan order with the times each was scanned; the barcodes
// that name no product (or several) in `problems`, each once.
QList<ScanCount> countScans(ProcContext &ctx, qint64 company, const QStringList &barcodes, QStringList *problems)
{
    // Remembers the answer for each barcode text, failures included, so a barcode scanned fifty
    // times is looked up once.
    QHash<QString, qint64> resolved;
    // Position of each product in counts. It groups by product and not by barcode: if two
    // different barcodes both belong to product 7, scanning each once gives a single entry with
    // count 2.
    QHash<qint64, int> at;
    QList<ScanCount> counts;
    for (const QString &b : barcodes) {
        auto it = resolved.constFind(b);
        const qint64 id = it != resolved.constEnd() ? it.value() : productByBarcode(ctx, company, b, false);
        resolved.insert(b, id);
        // productByBarcode answers 0 for no match and -1 for several, and neither is counted.
        // Callers that pass no problems list silently lose these scans.
        if (id <= 0) {
            if (problems && !problems->contains(b))
                *problems << b;
            continue;
        }
        const auto pos = at.constFind(id);
        if (pos == at.constEnd()) {
            at.insert(id, int(counts.size()));
            counts << ScanCount{id, Money(1)};
        } else {
            counts[pos.value()].count = counts[pos.value()].count + Money(1);
        }
    }
    return counts;
}

// The two binds that limit a statement to one window's scratch lines. Statements using them must
// name the placeholders :user and :key.
Binds owner(qint64 user, const QString &key) { return {{QStringLiteral("user"), user}, {QStringLiteral("key"), key}}; }

// Deletes the line's serial numbers together with the line. They are tied to it by
// VoucherDetail_StaticID, not by VoucherDetail_id, which is why both ids are passed; deleting the
// line alone would leave its serial numbers behind in the scratch table.
void deleteScratchLine(ProcContext &ctx, qint64 user, const QString &key, qint64 lineId, qint64 staticId)
{
    Binds b = owner(user, key);
    b.add(QStringLiteral("static"), staticId);
    ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :user AND VoucherSN_session = :key"
                            " AND VoucherSN_VoucherDetail_StaticID = :static"),
             b);
    Binds d = owner(user, key);
    d.add(QStringLiteral("id"), lineId);
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
             d);
}

// Fixes a price to two decimals as text for the printed label.
QString moneyText(const QVariant &v) { return Money::fromVariant(v).round(2).toString(); }

} // namespace

// Reads a number with dot for thousands and comma for decimals. Dots are removed before the comma
// becomes a dot, otherwise the decimal point would be removed too: "1.234,50" becomes "1234,50"
// and then "1234.50". For the same reason "1.5" reads as 15. Empty text is 0, whereas text that is
// no number gives nullopt, so callers can tell the two apart.
std::optional<Money> greekNumber(const QString &text)
{
    QString t = text.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    t.remove(u' ');
    if (t.isEmpty())
        return Money();
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    if (!ok)
        return std::nullopt;
    return m;
}

// Cells are separated by "##" and a line may end with the separator. "a##b##" splits into a, b and
// an empty item, and that last item is dropped. Only one is dropped, and empty cells in the middle
// stay, because sheetRow finds its values by position.
QStringList splitImportLine(const QString &line)
{
    QStringList items = line.split(QStringLiteral("##"));
    if (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    for (QString &i : items)
        i = i.trimmed();
    return items;
}

// Returns the product's id, 0 when none matches and -1 when the text leads to more than one
// product. With mainBarcodeOnly the main barcode must equal the text; otherwise the text may be
// just the beginning of any barcode column, so "5201" also finds "52013".
qint64 productByBarcode(ProcContext &ctx, qint64 company, const QString &text, bool mainBarcodeOnly)
{
    // An empty text is the beginning of every barcode and would match nearly the whole table.
    if (text.isEmpty())
        return 0;
    // The statement and its placeholders' names are the same for every scan: built once per
    // engine (a scan is a few dozen microseconds on SQLite).
    struct Shape {
        // The statement and its placeholder names, which belong together: the values are bound
        // later by position in names.
        QString sql;
        QStringList names; // per column: c, lo, hi, n, p
    };
    auto build = [&](bool main) {
        Shape s;
        QStringList parts;
        // Two rows are enough to tell one product from several, so reading stops there however
        // many match.
        if (main) {
            parts << QStringLiteral("SELECT product_id FROM (SELECT product_id FROM Products WHERE product_company_id = :c0 AND Product_BarCode = :t0")
                         + ctx.dialect().limit(2) + QStringLiteral(") AS b0");
            s.names << QStringLiteral("c0") << QStringLiteral("t0");
        } else {
            // One range per column, each served by its (company, column) index; the prefix is
            // checked again in case the column's collation does not order by code point.
            int i = 0;
            // Numbering starts at 1 and every placeholder carries its number, such as :lo1 and
            // :hi1 for the first column, so the parts can stand in one statement. Each part has
            // its own limit of two rows inside a subquery.
            for (const QString &column : barcodeColumns()) {
                const QString n = QString::number(++i);
                parts << QStringLiteral("SELECT product_id FROM (SELECT product_id FROM Products WHERE product_company_id = :c%1 AND %2 >= :lo%1"
                                        " AND %2 < :hi%1 AND substr(%2, 1, :n%1) = :p%1")
                                 .arg(n, column)
                             + ctx.dialect().limit(2) + QStringLiteral(") AS b") + n;
                // The order of these five names is relied on below, where values are bound in
                // steps of five. Change both places together.
                for (const char *name : {"c", "lo", "hi", "n", "p"})
                    s.names << QString::fromLatin1(name) + n;
            }
        }
        // UNION, unlike UNION ALL, removes repeated ids. A product carrying the text in two of its
        // own columns thus remains one product.
        s.sql = parts.join(QStringLiteral(" UNION "));
        return s;
    };
    // Each thread has its own cache, so no lock is needed. The key includes the engine because the
    // limit clause comes from the dialect, and the flag because the two searches differ in text
    // and placeholders.
    thread_local QHash<std::pair<int, bool>, Shape> shapes;
    const std::pair<int, bool> key{int(ctx.engine()), mainBarcodeOnly};
    auto shape = shapes.constFind(key);
    if (shape == shapes.cend())
        shape = shapes.insert(key, build(mainBarcodeOnly));
    Binds b;
    const QStringList &names = shape->names;
    if (mainBarcodeOnly) {
        b.add(names.at(0), company);
        b.add(names.at(1), text);
    } else {
        // Upper end of the range of texts beginning with the scanned one: U+10FFFF is the highest
        // code point, so "52013" lies between "5201" and "5201" followed by it. The substr test in
        // the statement then confirms the beginning itself.
        const QString hi = text + QString::fromUcs4(U"\U0010FFFF");
        for (qsizetype at = 0; at < names.size(); at += 5) {
            b.add(names.at(at), company);
            b.add(names.at(at + 1), text);
            b.add(names.at(at + 2), hi);
            b.add(names.at(at + 3), int(text.size()));
            b.add(names.at(at + 4), text);
        }
    }
    // A call that waits for its company check carries it here (a scan is one statement).
    const QString check = owedCheckColumns(ctx, b);
    // If a company check is still owed, the search is wrapped in an outer SELECT that carries the
    // check's columns along. The product id is column 0 in both forms, which is what the loop
    // below reads.
    const QString &any = shape->sql;
    const ResultSet rows = ctx.select(check.isEmpty() ? any : QStringLiteral("SELECT u.product_id") + check + QStringLiteral(" FROM (") + any + QStringLiteral(") AS u"), b);
    QSet<qint64> ids;
    for (const QVariantList &r : rows.rows)
        ids.insert(r.at(0).toLongLong());
    if (ids.isEmpty())
        return 0;
    // One distinct id is the answer. Several give -1 and not a guess, so callers must test for a
    // value above 0 before using it as an id.
    return ids.size() == 1 ? *ids.cbegin() : -1;
}

// Writes each item to one scratch line in the given order and reports how many were written. Empty
// lines are used from the lowest id up; when they run out, addLines decides between appending a
// line and stopping with full set. Lines written before the stop remain written.
Placement placeInEmptyLines(ProcContext &ctx, qint64 user, const QString &key, const QList<PlacedProduct> &items, bool addLines)
{
    Placement result;
    if (items.isEmpty())
        return result;
    const qint64 company = companyOf(ctx, user);
    // A line counts as empty when its product is NULL, 0 or negative, whatever else it holds. The
    // list is read once, before any line is filled, so no line is offered twice.
    const ResultSet empty = ctx.select(QStringLiteral("SELECT VoucherDetail_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user"
                                                      " AND voucherdetail_session = :key AND COALESCE(voucherdetail_product_id, 0) <= 0"
                                                      " ORDER BY VoucherDetail_id"),
                                       owner(user, key));
    // Added lines belong to the document the slot's lines belong to (-1 for a new one).
    const qint64 voucher = ctx.scalar(QStringLiteral("SELECT COALESCE(MAX(voucherdetail_voucher_id), -1) FROM VouchersDetailsTemp"
                                                     " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                                      owner(user, key))
                               .toLongLong();
    // Moves on only when an empty line is really taken.
    int next = 0;
    for (const PlacedProduct &item : items) {
        const ResultSet p = ctx.select(QStringLiteral("SELECT p.product_code, p.product_title, p.product_measures_id, p.product_vatstate_id,"
                                                      " COALESCE(v.vatstate_percentage, 0), p.product_IsExpense FROM Products p"
                                                      " LEFT JOIN Vatstates v ON v.vatstate_id = p.product_vatstate_id"
                                                      " WHERE p.product_id = :id AND p.product_company_id = :c"),
                                       {{QStringLiteral("id"), item.productId}, {QStringLiteral("c"), company}});
        // A product that does not exist in the company is skipped before a line is chosen, so it
        // neither uses up an empty line nor leaves a blank new one. The result's written count can
        // therefore be lower than the number of items.
        if (p.rowCount() == 0)
            continue;
        qint64 line = 0;
        if (next < empty.rowCount()) {
            line = empty.rows.at(next++).at(0).toLongLong();
        } else if (addLines) {
            // The new row is inserted with its owner only and is filled by the same UPDATE as a
            // line that was already there. The insert returns the id that both following
            // statements need.
            Binds b = owner(user, key);
            b.add(QStringLiteral("voucher"), voucher);
            line = ctx.scalar(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session)"
                                             " VALUES (:voucher, :user, :key)")
                                  + ctx.dialect().returning(QStringLiteral("VoucherDetail_id")),
                              b)
                       .toLongLong();
            // A new line starts as its own first version, so its static id is its own id, known
            // only after the insert. deleteScratchLine later uses the static id to find the line's
            // serial numbers.
            ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id WHERE VoucherDetail_id = :id"),
                     {{QStringLiteral("id"), line}});
        } else {
            // Reached only for a valid product without a line to go to, so leftover items that
            // would be skipped anyway do not set it.
            result.full = true;
            break;
        }
        const QVariantList &r = p.rows.at(0);
        // An empty description means the caller has none of its own, and the product title is
        // used. Only the matrix transfer passes a description here.
        const QString description = item.description.isEmpty() ? r.at(1).toString() : item.description;
        Binds b = owner(user, key);
        b.add(QStringLiteral("id"), line);
        b.add(QStringLiteral("product"), item.productId);
        b.add(QStringLiteral("code"), r.at(0).toString().left(100));
        b.add(QStringLiteral("descr"), description.left(400));
        b.add(QStringLiteral("measures"), r.at(2));
        b.add(QStringLiteral("vat"), r.at(3));
        // The percentage is copied to the line beside the VAT state's id. A product without a VAT
        // state gets 0 from the query's COALESCE.
        b.add(QStringLiteral("vatp"), Money::fromVariant(r.at(4)).toVariant());
        b.add(QStringLiteral("isexp"), r.at(5).toInt() != 0 ? 1 : 0);
        b.add(QStringLiteral("q"), item.quantity.toVariant());
        b.add(QStringLiteral("price"), item.price.toVariant());
        b.add(QStringLiteral("disc"), item.discount.toVariant());
        // Replaces the product data, quantity, price and discount, and clears
        // voucherdetail_calcFrom along with them. The WHERE repeats user and key besides the line
        // id, so only the caller's own line can change.
        ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_product_id = :product, voucherdetail_productcode = :code,"
                                " voucherdetail_productdescription = :descr, voucherdetail_measures_id = :measures, voucherdetail_vatstate_id = :vat,"
                                " voucherdetail_vatstate_percentage = :vatp, voucherdetail_IsExpense = :isexp, voucherdetail_quantity = :q,"
                                " voucherdetail_productprice = :price, voucherdetail_discountpercentage = :disc, voucherdetail_calcFrom = NULL"
                                " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                 b);
        ++result.written;
    }
    return result;
}

} // namespace kovira::docs

using namespace kovira::docs;

// The return value is the answer itself: the product id, 0 for none or -1 for several. With @type
// 1 only the main barcode is compared, and in full.
KOVIRA_DEFINE_PROCEDURE(SelectProduct_idUsingBarcode, false, [](ProcContext &ctx) {
    const qint64 id = productByBarcode(ctx, ctx.integer(QStringLiteral("@Company_id")), ctx.text(QStringLiteral("@Product_SearchString")),
                                       ctx.integer(QStringLiteral("@type")) == 1);
    return int(id);
});

namespace {
// Exists for its side effect: the comma expression registers the scan procedure with
// waitForCompanyCheck during static initialization, before the first call. The value itself is not
// read. It works together with owedCheckColumns in productByBarcode, which takes the postponed
// check into the search.
[[maybe_unused]] const bool kScanCheckWaits = (waitForCompanyCheck(QStringLiteral("SelectProduct_idUsingBarcode")), true);
} // namespace

// Checks a scan list against the open document without changing it. Barcodes that lead to no
// single product go to @Barcodes_Problem, and those of a known product that is on no line go to
// @Barcodes_NotInOpenVoucher.
KOVIRA_DEFINE_PROCEDURE(VouchersCheckDetailsTempBarcodes, false, [](ProcContext &ctx) {
    const qint64 user = userParam(ctx);
    const QString key = ctx.text(kKey);
    QStringList problems;
    const qint64 company = companyOf(ctx, user);
    // Run for the problems list only; the counts are not used here.
    countScans(ctx, company, scannedBarcodes(ctx.text(QStringLiteral("@Barcodes"))), &problems);
    QSet<qint64> onLines;
    for (const QVariantList &r : ctx.select(QStringLiteral("SELECT DISTINCT voucherdetail_product_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user"
                                                           " AND voucherdetail_session = :key AND voucherdetail_product_id > 0"),
                                            owner(user, key))
                                     .rows)
        onLines.insert(r.at(0).toLongLong());
    // The barcodes whose product is not on the document, as scanned (first scan of each).
    QStringList missing;
    // Lists each barcode once however often it was scanned. Barcodes already among the problems
    // are skipped, so a barcode appears in one of the two outputs at most.
    QHash<QString, qint64> seen;
    for (const QString &b : scannedBarcodes(ctx.text(QStringLiteral("@Barcodes")))) {
        if (seen.contains(b) || problems.contains(b))
            continue;
        const qint64 id = productByBarcode(ctx, company, b, false);
        seen.insert(b, id);
        if (id > 0 && !onLines.contains(id))
            missing << b;
    }
    ctx.setOutput(QStringLiteral("@Barcodes_Problem"), problems.join(QStringLiteral(", ")));
    ctx.setOutput(QStringLiteral("@Barcodes_NotInOpenVoucher"), missing.join(QStringLiteral(", ")));
    return 1;
});

// Applies scans to the scratch lines in one of two ways. Type 0 makes the existing lines agree
// with the scans and adds none; any other type puts each scanned product on an empty line.
// Barcodes that name no single product are ignored, as no problems list is passed.
KOVIRA_DEFINE_PROCEDURE(VouchersDetailsTempBarcodes, true, [](ProcContext &ctx) {
    const qint64 user = userParam(ctx);
    const QString key = ctx.text(kKey);
    const QList<ScanCount> counts = countScans(ctx, companyOf(ctx, user), scannedBarcodes(ctx.text(QStringLiteral("@Barcodes"))), nullptr);
    if (ctx.integer(QStringLiteral("@Type")) == 0) {
        QHash<qint64, Money> byProduct;
        for (const ScanCount &c : counts)
            byProduct.insert(c.product, c.count);
        // Products that already have their line. With lines A, B, A and three scans of A, the
        // first A gets quantity 3, while B and the second A are deleted, so @RowsDeleted is 2. The
        // ascending line id in the query decides which line is the first.
        QSet<qint64> kept;
        int deleted = 0;
        const ResultSet lines = ctx.select(QStringLiteral("SELECT VoucherDetail_id, voucherdetail_product_id, VoucherDetail_StaticID FROM VouchersDetailsTemp"
                                                          " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"
                                                          " AND voucherdetail_product_id > 0 ORDER BY VoucherDetail_id"),
                                           owner(user, key));
        for (const QVariantList &r : lines.rows) {
            const qint64 product = r.at(1).toLongLong();
            // The first line of a scanned product carries its count; an unscanned product's
            // lines and a scanned product's further lines go.
            if (byProduct.contains(product) && !kept.contains(product)) {
                kept.insert(product);
                Binds b = owner(user, key);
                b.add(QStringLiteral("q"), byProduct.value(product).toVariant());
                b.add(QStringLiteral("id"), r.at(0).toLongLong());
                // The quantity is replaced by the number of scans, not increased by it.
                // voucherdetail_calcFrom is cleared as in every quantity write of this code.
                ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = :q, voucherdetail_calcFrom = NULL"
                                        " WHERE VoucherDetail_id = :id AND voucherdetail_user_id = :user AND voucherdetail_session = :key"),
                         b);
                continue;
            }
            deleteScratchLine(ctx, user, key, r.at(0).toLongLong(), r.at(2).toLongLong());
            ++deleted;
        }
        ctx.setOutput(QStringLiteral("@RowsDeleted"), deleted);
        // A scanned product that has no line yet is not added in this mode;
        // VouchersCheckDetailsTempBarcodes is the call that names such barcodes.
        ctx.setOutput(QStringLiteral("@RowsAdded"), 0);
        return 1;
    }
    QList<PlacedProduct> items;
    // Price and discount start at 0 and the empty description lets the product title be used.
    for (const ScanCount &c : counts)
        items << PlacedProduct{c.product, c.count, Money(), Money(), QString()};
    const Placement placed = placeInEmptyLines(ctx, user, key, items, false);
    ctx.setOutput(QStringLiteral("@RowsDeleted"), 0);
    ctx.setOutput(QStringLiteral("@RowsAdded"), placed.written);
    // Too few empty lines gives -1, yet @RowsAdded is set before that and tells how many products
    // did find a line.
    return placed.full ? -1 : 1;
});

namespace {

// Binds for statements that use kLabelShop. The user id is given under two names because the
// subquery has its own placeholder, :user2, beside :user in the surrounding statement.
Binds labelOwner(ProcContext &ctx)
{
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    return {{QStringLiteral("user"), user},
            {QStringLiteral("user2"), user},
            {QStringLiteral("key"), ctx.text(kKey)}};
}

// The shop is read from the user's row inside the statement itself, so inserting, clearing and
// printing one window's labels all agree on it.
const QString kLabelShop = QStringLiteral("(SELECT Security_User_shop_id FROM Security_Users WHERE Security_User_id = :user2)");

} // namespace

// Adds one row to a window's labels, with the quantity kept on the row. A quantity outside 1 to
// 10000 is refused with -1 before anything is inserted.
KOVIRA_DEFINE_PROCEDURE(LabelsQueueProduct, true, [](ProcContext &ctx) {
    const qint64 quantity = ctx.integer(QStringLiteral("@Quantity"));
    if (quantity < 1 || quantity > 10000)
        return ctx.refuse(-1);
    Binds b = labelOwner(ctx);
    b.add(QStringLiteral("product"), ctx.integer(QStringLiteral("@Product_id")));
    b.add(QStringLiteral("q"), quantity);
    ctx.exec(QStringLiteral("INSERT INTO Labels (Label_Product_id, Label_Shop_id, Label_Quantity, Label_User_id, Label_Scratch_Key)"
                            " VALUES (:product, ")
                 + kLabelShop + QStringLiteral(", :q, :user, :key)"),
             b);
    return 1;
});

// Clears the labels of one window only: user, key and shop must all match, so other windows of the
// same user keep theirs.
KOVIRA_DEFINE_PROCEDURE(LabelsClear, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM Labels WHERE Label_User_id = :user AND Label_Scratch_Key = :key AND Label_Shop_id = ") + kLabelShop,
             labelOwner(ctx));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Labels2Print, false, [](ProcContext &ctx) {
    // An empty key is the shop's queue (the label window), else one window's labels.
    const bool window = !ctx.text(kKey).isEmpty();
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    // The two modes need different values. One window's rows use the binds of labelOwner, while
    // for the shop's queue the set starts empty and is passed to shopRows along with the shop. The
    // company is added in both cases, and the query keeps only its products.
    Binds b = window ? labelOwner(ctx) : Binds();
    b.add(QStringLiteral("c"), companyOf(ctx, user));
    const QString owner = window ? QStringLiteral("l.Label_User_id = :user AND l.Label_Scratch_Key = :key AND l.Label_Shop_id = ") + kLabelShop
                                 : labels::shopRows(labels::productQueue(), QStringLiteral("l"), reference::userShop(ctx, user), b);
    ResultSet queued = ctx.select(QStringLiteral("SELECT l.Label_Product_id, l.Label_Quantity, p.product_code, p.product_title, p.Product_BarCode,"
                                                 " p.product_priceLianikhs, p.product_priceXodrikhs, p.product_position FROM Labels l"
                                                 " JOIN Products p ON p.product_id = l.Label_Product_id"
                                                 " WHERE p.product_company_id = :c AND ")
                                      + owner + QStringLiteral(" ORDER BY l.Label_id"),
                                  b);
    // Positions 5 and 6 are the retail and wholesale price in the SELECT above. Inserting a column
    // before them means changing these numbers.
    for (QVariantList &r : queued.rows) {
        r[5] = moneyText(r.at(5));
        r[6] = moneyText(r.at(6));
    }
    ctx.returnRows(labels::expand(queued, 1, ctx.integer(QStringLiteral("@Offset"))));
    return 1;
});

// ---------------------------------------------------------------- the staging list

namespace {

// Adds one row to the user's staging list. The quantity is rounded to two decimals, while price
// and discount go in as they come. Nothing is merged, so staging a product twice gives two rows
// and later two document lines.
void stage(ProcContext &ctx, qint64 user, qint64 product, const Money &quantity, const Money &price, const Money &discount)
{
    ctx.exec(QStringLiteral("INSERT INTO ImportProductsToVouchers (ImportProductToVoucher_user_id, ImportProductToVoucher_product_id,"
                            " ImportProductToVoucher_quantity, ImportProductToVoucher_Price, ImportProductToVoucher_Discount)"
                            " VALUES (:user, :product, :q, :price, :disc)"),
             {{QStringLiteral("user"), user},
              {QStringLiteral("product"), product},
              {QStringLiteral("q"), quantity.round(2).toVariant()},
              {QStringLiteral("price"), price.toVariant()},
              {QStringLiteral("disc"), discount.toVariant()}});
}

} // namespace

// Stages the products of an XML list and returns how many were accepted. The list is parsed before
// @ClearData is looked at, so an unreadable one fails the call while the earlier staging rows are
// still in place.
KOVIRA_DEFINE_PROCEDURE(SelectProductsAndQuantitiesForImportToVoucher, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
    const std::optional<QList<IdList::XmlItem>> items = IdList::readXml(ctx.text(QStringLiteral("@ProductsQuanitities_Ids")));
    if (!items)
        ctx.fail(QStringLiteral("Η λίστα των προϊόντων για εισαγωγή δεν είναι έγκυρη: δεν έγινε καμία εισαγωγή."));
    if (ctx.integer(QStringLiteral("@ClearData")) == 1)
        ctx.exec(QStringLiteral("DELETE FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :user"), {{QStringLiteral("user"), user}});
    // The company's products among the ids, read once.
    QList<qint64> ids;
    // The first of two passes collects usable ids so that a single query can tell which are the
    // company's. The second pass then stages in the order of the list.
    for (const IdList::XmlItem &i : *items) {
        bool ok = false;
        const qint64 id = i.id.toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    QSet<qint64> ours;
    // With no usable id the query is left out, ours stays empty and the second pass stages
    // nothing.
    if (!ids.isEmpty()) {
        for (const QVariantList &r : ctx.select(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c AND ")
                                                    + inIdList(ctx.dialect(), QStringLiteral("product_id"), QStringLiteral(":ids")),
                                                {{QStringLiteral("c"), company}, {QStringLiteral("ids"), IdList::join(ids)}})
                                         .rows)
            ours.insert(r.at(0).toLongLong());
    }
    int staged = 0;
    for (const IdList::XmlItem &i : *items) {
        const qint64 id = i.id.toLongLong();
        // Text that is no number converts to 0, which is not among the company's ids, so such
        // items drop out here together with products of other companies.
        if (!ours.contains(id))
            continue;
        bool ok = true;
        // An item without a value counts as one piece. A decimal comma is accepted, so "2,5" is
        // read as 2.5; text that is no number skips the item without failing the call.
        const Money q = i.hasValue ? Money::fromString(QString(i.value).replace(u',', u'.').trimmed(), &ok) : Money(1);
        if (!ok)
            continue;
        stage(ctx, user, id, q, Money(), Money());
        ++staged;
    }
    // Works on the user's whole list, so rows of zero or less left by earlier calls go as well.
    ctx.exec(QStringLiteral("DELETE FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :user AND ImportProductToVoucher_quantity <= 0"),
             {{QStringLiteral("user"), user}});
    return staged;
});

// Stages one product by id with price and discount 0; UpdateImportProductToVoucher can set them
// afterwards.
KOVIRA_DEFINE_PROCEDURE(InsertImportProductToVoucher, true, [](ProcContext &ctx) {
    stage(ctx, ctx.integer(QStringLiteral("@User_ID")), ctx.integer(QStringLiteral("@Product_ID")), ctx.money(QStringLiteral("@Product_Quantity")),
          Money(), Money());
    return 1;
});

// Replaces quantity, price and discount of one staged row together, so the caller must send all
// three even to change one. The user id in the WHERE restricts this to the caller's own rows.
KOVIRA_DEFINE_PROCEDURE(UpdateImportProductToVoucher, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("UPDATE ImportProductsToVouchers SET ImportProductToVoucher_quantity = :q, ImportProductToVoucher_Price = :p,"
                            " ImportProductToVoucher_Discount = :d WHERE ImportProductToVoucher_id = :id AND ImportProductToVoucher_user_id = :user"),
             {{QStringLiteral("q"), ctx.money(QStringLiteral("@Quantity")).round(2).toVariant()},
              {QStringLiteral("p"), ctx.money(QStringLiteral("@Price")).toVariant()},
              {QStringLiteral("d"), ctx.money(QStringLiteral("@Discount")).toVariant()},
              {QStringLiteral("id"), ctx.integer(QStringLiteral("@ImportProductToVoucher_id"))},
              {QStringLiteral("user"), ctx.integer(QStringLiteral("@User_ID"))}});
    return 1;
});

// Copies the staging list to the document in the order it was staged and returns the number of
// lines written. The list itself is left as it is, so a second call would add the same products
// again unless DeleteImportProductsToVouchers is called between them.
KOVIRA_DEFINE_PROCEDURE(VouchersDetailsTempImportProductsToVouchers, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    QList<PlacedProduct> items;
    for (const QVariantList &r : ctx.select(QStringLiteral("SELECT ImportProductToVoucher_product_id, ImportProductToVoucher_quantity, ImportProductToVoucher_Price,"
                                                           " ImportProductToVoucher_Discount FROM ImportProductsToVouchers"
                                                           " WHERE ImportProductToVoucher_user_id = :user ORDER BY ImportProductToVoucher_id"),
                                            {{QStringLiteral("user"), user}})
                                     .rows)
        items << PlacedProduct{r.at(0).toLongLong(), Money::fromVariant(r.at(1)), Money::fromVariant(r.at(2)), Money::fromVariant(r.at(3)), QString()};
    // Every staged row gets a line: lines are added when the empty ones run out.
    return placeInEmptyLines(ctx, user, ctx.text(kKey), items, true).written;
});

// Empties the user's staging list as a whole, whichever window or import filled it, since its rows
// carry no scratch key.
KOVIRA_DEFINE_PROCEDURE(DeleteImportProductsToVouchers, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :user"),
             {{QStringLiteral("user"), ctx.integer(QStringLiteral("@User_ID"))}});
    return 1;
});

namespace {

// Gets a setting through SelectParameter and returns its first value trimmed. Callers turn it into
// a number, so an empty or non-numeric setting becomes 0 and fails their test for an id above 0.
QString userParameter(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    const ProcResult r = ctx.call(QStringLiteral("SelectParameter"),
                                  {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), code}, {QStringLiteral("@Company_id"), company}});
    return r.output(QStringLiteral("@Value1")).toString().trimmed();
}

} // namespace

namespace {

// One spreadsheet row as the import reads it; `valid` false when it has no code or a
// number that is not one.
struct SheetRow {
    // Starts false and is set only after every check, so a row returned early is refused without
    // further work.
    bool valid = false;
    QString code, supplier, title;
    Money quantity, price, discount, retail;
};

SheetRow sheetRow(const QString &line)
{
    const QStringList items = splitImportLine(line);
    // Cells are counted from 1, as in the sheet, and a cell past the end reads as empty. A short
    // line can therefore still be valid: its missing numbers become 0 through greekNumber.
    auto item = [&](int n) { return n <= items.size() ? items.at(n - 1) : QString(); };
    SheetRow row;
    // Shortened before it is used for the lookup and for the insert, so both see the same code and
    // two long codes with equal first 200 characters are one product.
    row.code = item(3).left(200);
    const std::optional<Money> quantity = greekNumber(item(7)), price = greekNumber(item(8)), discount = greekNumber(item(9)),
                               retail = greekNumber(item(13));
    // Only the code is required. A numeric cell fails the row when it has text that is not a
    // number, not when it is empty.
    if (row.code.isEmpty() || !quantity || !price || !discount || !retail)
        return row;
    row.valid = true;
    row.supplier = item(4).left(200);
    row.title = item(5).left(500);
    row.quantity = *quantity;
    row.price = *price;
    row.discount = *discount;
    row.retail = *retail;
    return row;
}

// The company's first product of each code, read a chunk of codes at a time (one
// statement text for every chunk: the missing places are NULL).
QHash<QString, qint64> productsByCode(ProcContext &ctx, qint64 company, const QStringList &codes)
{
    constexpr int kChunk = 64;
    // Built once for all calls, with a fixed number of places :k0 to :k63, so the statement text
    // does not change with the number of codes.
    static const QString sql = [] {
        QStringList places;
        for (int i = 0; i < kChunk; ++i)
            places << QStringLiteral(":k%1").arg(i);
        // If several products share a code, MIN picks the one with the lowest id, so repeated
        // imports always choose the same product.
        return QStringLiteral("SELECT product_code, MIN(product_id) FROM Products WHERE product_company_id = :c AND product_code IN (")
             + places.join(QStringLiteral(", ")) + QStringLiteral(") GROUP BY product_code");
    }();
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < kChunk; ++i)
            out << QStringLiteral("k%1").arg(i);
        return out;
    }();
    QHash<QString, qint64> out;
    // Fills the places left over in the last chunk. With 70 codes the second round binds 6 codes
    // and 58 NULLs; a comparison with NULL is never true, so those places match nothing.
    const QVariant null{QMetaType(QMetaType::QString)};
    for (qsizetype at = 0; at < codes.size(); at += kChunk) {
        Binds b;
        b.add(QStringLiteral("c"), company);
        for (int i = 0; i < kChunk; ++i)
            b.add(names.at(i), at + i < codes.size() ? QVariant(codes.at(at + i)) : null);
        QSqlQuery &q = ctx.exec(sql, b);
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toLongLong());
    }
    return out;
}

// What the rows' new products take from the user's settings, read at the first new product.
struct NewProductDefaults {
    // Holds ids found to belong to the company, or a typed NULL, so the values can be bound to the
    // product insert as they are.
    QVariant vat, category;            // null when not one of the company's
    std::optional<reference::CodeSeries> barcodes; // the barcode numbering, when the user has one
    bool barcodeRefused = false;       // a numbering that is not the company's: no new product
};

// Checks each setting against the company before using it, since a stored id may belong to
// another. An unsuitable VAT state or category only becomes NULL, while an unsuitable barcode
// numbering blocks new products.
NewProductDefaults newProductDefaults(ProcContext &ctx, qint64 user, qint64 company)
{
    NewProductDefaults d;
    const qint64 numbering = userParameter(ctx, user, company, QStringLiteral("BarCodeForNewProduct")).toLongLong();
    // Without a numbering in the settings, barcodes stays empty and barcodeRefused false, so new
    // products are created without a barcode. A numbering that is set but cannot be opened sets
    // barcodeRefused instead.
    if (numbering > 0) {
        d.barcodes = reference::CodeSeries::open(ctx, company, user, numbering);
        d.barcodeRefused = !d.barcodes;
    }
    // Returns the id if the count query finds it in the company, otherwise a NULL of integer type.
    // An id of 0 or less skips the query.
    auto ownRow = [&](const char *sql, qint64 id) {
        const bool own = id > 0 && ctx.scalar(QString::fromLatin1(sql), {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}}).toInt() > 0;
        return own ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
    };
    d.vat = ownRow("SELECT COUNT(*) FROM Vatstates WHERE vatstate_id = :id AND Vatstate_Company_ID = :c",
                   userParameter(ctx, user, company, QStringLiteral("DefaultVatstate_ID")).toLongLong());
    d.category = ownRow("SELECT COUNT(*) FROM ProductsCategories WHERE productcategory_id = :id AND productCategory_Company_ID = :c",
                        userParameter(ctx, user, company, QStringLiteral("ImportProductCategory_ID")).toLongLong());
    return d;
}

// The rows in order, each as one call of the row import would take it: its product found
// by its code or created in the company (a code created by an earlier row is found), its
// retail price set, and the row staged. The result of each row: 1 staged, -1 refused (the
// row left no trace).
QList<int> importSheetRows(ProcContext &ctx, qint64 user, qint64 company, const QStringList &lines)
{
    // All lines are parsed first so that the known products can be fetched in chunks and not row
    // by row. Invalid rows stay in the list to keep results in step with the input lines.
    QList<SheetRow> rows;
    rows.reserve(lines.size());
    QStringList codes;
    QSet<QString> seen;
    for (const QString &line : lines) {
        rows << sheetRow(line);
        if (rows.last().valid && !seen.contains(rows.last().code)) {
            seen.insert(rows.last().code);
            codes << rows.last().code;
        }
    }
    QHash<QString, qint64> products = productsByCode(ctx, company, codes);
    // Stays empty until a code turns up without a product, so an import of known products neither
    // reads the settings nor opens the barcode numbering.
    std::optional<NewProductDefaults> defaults;
    // The sheet's title goes into both product_title and product_typos, and the sheet's price
    // becomes the wholesale price, with the retail price taken from its own cell.
    const QString insert = QStringLiteral("INSERT INTO Products (product_company_id, product_user_id, product_code, Product_SupplierBarCode, Product_BarCode,"
                                          " product_dateofentry, product_dateofchange, product_title, product_typos, product_measures_id,"
                                          " product_productcategory_id, product_vatstate_id, product_priceLianikhs, product_priceXodrikhs)"
                                          " VALUES (:c, :user, :code, :supplier, :barcode, ")
                         + ctx.dialect().today() + QStringLiteral(", ") + ctx.dialect().now()
                         + QStringLiteral(", :title, :typos, 1, :category, :vat, :retail, :wholesale)") + ctx.dialect().returning(QStringLiteral("product_id"));
    QList<int> results;
    results.reserve(rows.size());
    for (const SheetRow &row : std::as_const(rows)) {
        if (!row.valid) {
            results << -1;
            continue;
        }
        // A code missing from the map gives 0, which means the product has to be created.
        qint64 product = products.value(row.code);
        if (product <= 0) {
            if (!defaults)
                defaults = newProductDefaults(ctx, user, company);
            // The new product's barcode from the user's numbering, in this transaction: two
            // imports never take the same one.
            QVariant barcode{QMetaType(QMetaType::QString)};
            // This refuses only rows that need a new product; rows whose code already exists are
            // still staged. As the test comes before the insert, a refused row leaves nothing
            // behind.
            if (defaults->barcodeRefused) {
                results << -1;
                continue;
            }
            if (defaults->barcodes) {
                const std::optional<QString> taken = defaults->barcodes->take();
                if (!taken) {
                    results << -1;
                    continue;
                }
                barcode = *taken;
            }
            product = ctx.scalar(insert, {{QStringLiteral("c"), company},
                                          {QStringLiteral("user"), user},
                                          {QStringLiteral("code"), row.code},
                                          {QStringLiteral("supplier"), row.supplier},
                                          {QStringLiteral("barcode"), barcode},
                                          {QStringLiteral("title"), row.title},
                                          {QStringLiteral("typos"), row.title},
                                          {QStringLiteral("category"), defaults->category},
                                          {QStringLiteral("vat"), defaults->vat},
                                          {QStringLiteral("retail"), row.retail.toVariant()},
                                          {QStringLiteral("wholesale"), row.price.toVariant()}})
                          .toLongLong();
            // A failed insert stops the whole import through fail, unlike the refusals above,
            // which cost only their own row.
            if (product <= 0)
                ctx.fail(QStringLiteral("Row cannot be inserted"));
            // Makes the new product known to later rows with the same code, which then take the
            // update branch and do not create it again.
            products.insert(row.code, product);
        } else {
            // For an existing product only the retail price changes. The sheet's title, supplier
            // code and wholesale price are ignored, though its price still goes to the staged row.
            ctx.exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = :retail WHERE product_id = :id"),
                     {{QStringLiteral("retail"), row.retail.toVariant()}, {QStringLiteral("id"), product}});
        }
        stage(ctx, user, product, row.quantity, row.price, row.discount);
        results << 1;
    }
    // Closes the numbering once, after the last row has taken its barcode, and only if one was
    // opened.
    if (defaults && defaults->barcodes)
        defaults->barcodes->close(ctx);
    return results;
}

} // namespace

// Imports a single row through the same code as the list version. One line in gives one result
// out, so the first entry exists; a result other than 1 is passed on as a refusal.
KOVIRA_DEFINE_PROCEDURE(Custom_PelvaneVoucherImport, true, [](ProcContext &ctx) {
    const QList<int> r = importSheetRows(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Company_id")),
                                         {ctx.text(QStringLiteral("@LINE"))});
    return r.at(0) == 1 ? 1 : ctx.refuse(r.at(0));
});

// Imports many rows in one call and returns the number staged. A refused row does not stop the
// others: it comes back in the result set with its position, counted from 0, so the third line
// appears as Row 2.
KOVIRA_DEFINE_PROCEDURE(Custom_PelvaneVoucherImportLines, true, [](ProcContext &ctx) {
    const QList<int> r = importSheetRows(ctx, ctx.integer(QStringLiteral("@User_id")), ctx.integer(QStringLiteral("@Company_id")),
                                         ctx.param(QStringLiteral("@LINES")).toStringList());
    ResultSet refused;
    refused.columns = QStringList{QStringLiteral("Row"), QStringLiteral("Result")};
    int staged = 0;
    for (int i = 0; i < r.size(); ++i) {
        if (r.at(i) == 1)
            ++staged;
        else
            refused.rows << QVariantList{i, r.at(i)};
    }
    ctx.returnRows(std::move(refused));
    return staged;
});

// ---------------------------------------------------------------- the optical matrix

namespace {

// The line description of a matrix product by the user's rule.
QString matrixDescription(int rule, const QVariantList &p)
{
    // The category and type come from LEFT JOINs and may be NULL, which reads as empty text here.
    // The slashes are added regardless, so rule 4 gives "A/B" for type A and title B, but "/B"
    // without a type.
    const QString title = p.at(0).toString(), typos = p.at(1).toString(), free = p.at(2).toString(), category = p.at(3).toString(),
                  type = p.at(4).toString();
    switch (rule) {
    case 2:
        return typos;
    case 3:
        return free + category + u'/' + type + u'/' + title;
    case 4:
        return type + u'/' + title;
    default:
        return title;
    }
}

} // namespace

// Clears the user's collected matrix rows. VouchersProductsToDetailsTemp leaves them in place, so
// without this call a new matrix would be added to the previous one.
KOVIRA_DEFINE_PROCEDURE(VouchersProductsClear, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersProducts WHERE VoucherProduct_user_id = :user"), {{QStringLiteral("user"), ctx.integer(QStringLiteral("@User_id"))}});
    return 1;
});

// Stores one matrix cell as a row for the later transfer; no product is looked up or created yet.
KOVIRA_DEFINE_PROCEDURE(VouchersProductsAdd, true, [](ProcContext &ctx) {
    const qint64 type = ctx.integer(QStringLiteral("@ManufacturerType_id"));
    const int colour = int(ctx.integer(QStringLiteral("@Color_id")));
    // The manufacturer type's title is copied by a subquery with its own placeholder :type2. A
    // type of 0 or less is stored as NULL, and the subquery then normally finds no title. Texts
    // are cut to their column lengths and a negative quantity is raised to 0.
    ctx.exec(QStringLiteral("INSERT INTO VouchersProducts (VoucherProduct_user_id, VoucherProduct_category_id, VoucherProduct_manufacturertype_id,"
                            " VoucherProduct_manufacturertype_title, VoucherProduct_sphere, VoucherProduct_cylinder, VoucherProduct_axis, VoucherProduct_add,"
                            " VoucherProduct_color_id, VoucherProduct_kabylothta, VoucherProduct_KabylothtaText, VoucherProduct_RL, VoucherProduct_diammetros,"
                            " VoucherProduct_Quantity, VoucherProduct_productpriceLianikhs, VoucherProduct_productpriceXodrikhs)"
                            " VALUES (:user, :cat, :type, (SELECT ManufacturerType_Title FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :type2),"
                            " :s, :cy, :ax, :ad, :col, :cu, :cut, :rl, :d, :q, :pl, :px)"),
             {{QStringLiteral("user"), ctx.integer(QStringLiteral("@User_id"))},
              {QStringLiteral("cat"), ctx.integer(QStringLiteral("@Category_id"))},
              {QStringLiteral("type"), type > 0 ? QVariant(type) : QVariant(QMetaType(QMetaType::LongLong))},
              {QStringLiteral("type2"), type},
              {QStringLiteral("s"), ctx.money(QStringLiteral("@Sphere")).round(2).toVariant()},
              {QStringLiteral("cy"), ctx.money(QStringLiteral("@Cylinder")).round(2).toVariant()},
              {QStringLiteral("ax"), ctx.money(QStringLiteral("@Axis")).round(2).toVariant()},
              {QStringLiteral("ad"), ctx.money(QStringLiteral("@Add")).round(2).toVariant()},
              {QStringLiteral("col"), colour},
              {QStringLiteral("cu"), ctx.money(QStringLiteral("@Kabylothta")).round(2).toVariant()},
              {QStringLiteral("cut"), ctx.text(QStringLiteral("@KabylothtaText")).left(100)},
              {QStringLiteral("rl"), ctx.text(QStringLiteral("@RL")).left(10)},
              {QStringLiteral("d"), ctx.money(QStringLiteral("@Diammetros")).round(2).toVariant()},
              {QStringLiteral("q"), qMax<qint64>(0, ctx.integer(QStringLiteral("@Quantity")))},
              {QStringLiteral("pl"), ctx.money(QStringLiteral("@PriceLianikhs")).round(2).toVariant()},
              {QStringLiteral("px"), ctx.money(QStringLiteral("@PriceXodrikhs")).round(2).toVariant()}});
    return 1;
});

// Turns the user's matrix rows into products and then into document lines. Each row goes to
// Voucher_ProductManipulation, which supplies a product id; all items are gathered first and
// placed in one go, with lines added as needed.
KOVIRA_DEFINE_PROCEDURE(VouchersProductsToDetailsTemp, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
    const int rule = int(ctx.integer(QStringLiteral("@DescriptionRule")));
    const ResultSet rows = ctx.select(QStringLiteral("SELECT VoucherProduct_category_id, VoucherProduct_manufacturertype_id, VoucherProduct_sphere,"
                                                     " VoucherProduct_cylinder, VoucherProduct_axis, VoucherProduct_add, VoucherProduct_color_id,"
                                                     " VoucherProduct_diammetros, VoucherProduct_kabylothta, VoucherProduct_KabylothtaText, VoucherProduct_RL,"
                                                     " VoucherProduct_Quantity, VoucherProduct_productpriceLianikhs, VoucherProduct_productpriceXodrikhs"
                                                     " FROM VouchersProducts WHERE VoucherProduct_user_id = :user ORDER BY VoucherProduct_id"),
                                      {{QStringLiteral("user"), user}});
    QList<PlacedProduct> items;
    for (const QVariantList &r : rows.rows) {
        const int category = r.at(0).toInt();
        // Category 1 uses the @Fakoi_ parameters and every other category the @FakoiEpafhs_ ones.
        // The number at the end of each r.at() follows the column order of the SELECT above.
        const bool lens = category == 1;
        // Each kind's values go in its own parameters; the other kind's stay 0.
        const QString prefix = lens ? QStringLiteral("@Fakoi_") : QStringLiteral("@FakoiEpafhs_");
        QVariantMap params{{QStringLiteral("@User_id"), user},
                           {QStringLiteral("@Company_id"), company},
                           {QStringLiteral("@ManufacturerType_id"), r.at(1).toLongLong()},
                           {QStringLiteral("@Category_id"), category},
                           {prefix + QStringLiteral("Sphere"), r.at(2).toDouble()},
                           {prefix + QStringLiteral("Cylinder"), r.at(3).toDouble()},
                           {prefix + QStringLiteral("Axis"), r.at(4).toDouble()},
                           {prefix + QStringLiteral("add"), r.at(5).toDouble()},
                           {prefix + QStringLiteral("color_id"), r.at(6).toInt()},
                           {prefix + QStringLiteral("diametros"), r.at(7).toDouble()},
                           {QStringLiteral("@Product_RL"), r.at(10).toString()},
                           {QStringLiteral("@Quantity"), r.at(11).toInt()},
                           {QStringLiteral("@ProductPriceLianikhs"), r.at(12).toDouble()},
                           {QStringLiteral("@ProductPriceXodrikhs"), r.at(13).toDouble()},
                           {QStringLiteral("@Line"), QString()},
                           {QStringLiteral("@Type"), 1}};
        // The curvature values have parameters only under the second prefix, so they are added
        // separately and left out for category 1.
        if (!lens) {
            params.insert(QStringLiteral("@FakoiEpafhs_Kabylothta"), r.at(8).toDouble());
            params.insert(QStringLiteral("@FakoiEpafhs_KabylothtaText"), r.at(9).toString());
        }
        const ProcResult made = ctx.call(QStringLiteral("Voucher_ProductManipulation"), params);
        const qint64 product = made.output(QStringLiteral("@Product_ID")).toLongLong();
        // A row without a product stops the whole transfer, and as the lines are placed only after
        // this loop, none has been written at that point.
        if (product <= 0)
            ctx.fail(QStringLiteral("Δεν βρέθηκε ούτε δημιουργήθηκε προϊόν για μια γραμμή του πίνακα."));
        const ResultSet p = ctx.select(QStringLiteral("SELECT p.product_title, p.product_typos, p.product_freeField, c.productcategory_title,"
                                                      " t.ManufacturerType_Title FROM Products p"
                                                      " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                                                      " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                                                      " WHERE p.product_id = :id"),
                                       {{QStringLiteral("id"), product}});
        const QString description = p.rowCount() ? matrixDescription(rule, p.rows.at(0)) : QString();
        // The line's price and discount are 0. The matrix prices are handed to
        // Voucher_ProductManipulation above and do not reach the line from here.
        items << PlacedProduct{product, Money(qMax(0, r.at(11).toInt())), Money(), Money(), description};
    }
    return placeInEmptyLines(ctx, user, ctx.text(kKey), items, true).written;
});

// ---------------------------------------------------------------- the shop's label queue

namespace {

// The shop of the given user, used by the procedures that work on the shop's shared queue. Those
// rows are selected by shop and not by user and scratch key.
qint64 labelShop(ProcContext &ctx) { return reference::userShop(ctx, ctx.integer(QStringLiteral("@User_ID"))); }

} // namespace

// Queues labels for an XML list of products. The list must parse as a whole or the call fails; the
// set of the company's own products is then passed to insertRows together with all items.
KOVIRA_DEFINE_PROCEDURE(LabelsInsert, true, [](ProcContext &ctx) {
    const std::optional<QList<labels::QueuedItem>> items = labels::itemsFromXml(ctx.text(QStringLiteral("@Products")));
    if (!items)
        ctx.fail(QStringLiteral("Η λίστα των προϊόντων για ετικέτες δεν είναι έγκυρη: δεν προστέθηκε καμία ετικέτα."));
    const labels::QueueTable &t = labels::productQueue();
    const QSet<qint64> own = labels::companyItems(ctx, t, companyOf(ctx, ctx.integer(QStringLiteral("@User_ID"))), *items);
    return labels::insertRows(ctx, t, labelShop(ctx), *items, own);
});

// Queues labels for the products of a stored document, with the line quantity as the number of
// labels. It reads VouchersDetails, so unsaved scratch lines are not included. The join on the
// company leaves the list empty for another company's document.
KOVIRA_DEFINE_PROCEDURE(LabelsInsertFromVoucher, true, [](ProcContext &ctx) {
    const qint64 company = companyOf(ctx, ctx.integer(QStringLiteral("@User_ID")));
    QList<labels::QueuedItem> items;
    for (const QVariantList &r : ctx.select(QStringLiteral("SELECT d.voucherdetail_product_id, d.voucherdetail_quantity FROM VouchersDetails d"
                                                           " JOIN Vouchers v ON v.Voucher_id = d.voucherdetail_voucher_id"
                                                           " WHERE d.voucherdetail_voucher_id = :v AND v.Voucher_Company_ID = :c"
                                                           " AND d.voucherdetail_product_id > 0 ORDER BY d.VoucherDetail_id"),
                                            {{QStringLiteral("v"), ctx.integer(QStringLiteral("@Voucher_id"))}, {QStringLiteral("c"), company}})
                                     .rows)
        items << labels::QueuedItem{r.at(0).toLongLong(), labels::wholeLabels(r.at(1)).value_or(0)};
    const labels::QueueTable &t = labels::productQueue();
    return labels::insertRows(ctx, t, labelShop(ctx), items, labels::companyItems(ctx, t, company, items));
});

// Lists the shop's queue with product data, all price columns and the stock in the chosen storage.
// A product without stock there still appears, because that table is joined with LEFT JOIN.
KOVIRA_DEFINE_PROCEDURE(Labels_Queue, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 company = companyOf(ctx, user);
    // The VAT multiplier of the user's default VAT state, applied here to each price.
    const QVariant percentage = ctx.scalar(QStringLiteral("SELECT vatstate_percentage FROM Vatstates WHERE vatstate_id = :v AND Vatstate_Company_ID = :c"),
                                           {{QStringLiteral("v"), userParameter(ctx, user, company, QStringLiteral("DefaultVatstate_ID")).toLongLong()},
                                            {QStringLiteral("c"), company}});
    // A VAT of 24 percent gives 1 + 24 / 100 = 1.24. If the user has no default VAT state in this
    // company, the percentage counts as 0 and prices stay unchanged.
    const Money multiplier = Money(1) + Money::fromVariant(percentage) / Money(100);
    Binds b{{QStringLiteral("c"), company}, {QStringLiteral("st"), ctx.integer(QStringLiteral("@Storage_id"))}};
    // b is passed along with the shop while the condition is built, so this must come before the
    // select that uses both.
    const QString shop = labels::shopRows(labels::productQueue(), QStringLiteral("l"), labelShop(ctx), b);
    QString prices;
    // Adds the columns product_price01 to product_price20; the number is padded to two digits
    // because the column names have a leading zero.
    for (int i = 1; i <= 20; ++i)
        prices += QStringLiteral(", p.product_price%1").arg(i, 2, 10, QLatin1Char('0'));
    ResultSet rows = ctx.select(QStringLiteral("SELECT l.Label_id, l.Label_Product_id, l.Label_Quantity, p.product_code, mt.ManufacturerType_Title,"
                                               " p.product_title, p.product_priceLianikhs, p.product_priceXodrikhs")
                                    + prices
                                    + QStringLiteral(", p.product_TotalQuantity, ps.prodStorage_totalquantity, p.Product_Locked,"
                                                     " CAST(NULL AS VARCHAR(30)) AS Product_PriceXodrikisPlusVat, pc.productcategory_title, p.product_position,"
                                                     " p.product_productcategory_id, p.product_manufacturerType_id"
                                                     " FROM Labels l JOIN Products p ON p.product_id = l.Label_Product_id"
                                                     " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                                                     " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                                     " LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = p.product_id AND ps.prodStorage_storage_id = :st"
                                                     " WHERE p.product_company_id = :c AND ")
                                    + shop + QStringLiteral(" ORDER BY l.Label_id"),
                                b);
    // Columns are found by name, so the generated price columns between them cannot shift the
    // positions.
    const int wholesale = rows.column(QStringLiteral("product_priceXodrikhs"));
    const int withVat = rows.column(QStringLiteral("Product_PriceXodrikisPlusVat"));
    // The SELECT only reserves the VAT column with a NULL, and it is filled here. A wholesale
    // price of 10 with multiplier 1.24 becomes 12.40, rounded to two decimals after the
    // multiplication.
    for (QVariantList &r : rows.rows)
        r[withVat] = (Money::fromVariant(r.at(wholesale)) * multiplier).round(2).toVariant();
    ctx.returnRows(rows);
    return 1;
});

// Accepts 0 to kMaxLabelsPerRow and refuses the rest with -1. Otherwise the result is 1 when
// setQuantity reports success and 0 when it does not, so callers must tell 0 and -1 apart.
KOVIRA_DEFINE_PROCEDURE(Update_Labels, true, [](ProcContext &ctx) {
    const qint64 quantity = ctx.integer(QStringLiteral("@Quantity"));
    if (quantity < 0 || quantity > labels::kMaxLabelsPerRow)
        return ctx.refuse(-1);
    return labels::setQuantity(ctx, labels::productQueue(), labelShop(ctx), ctx.integer(QStringLiteral("@Label_id")), quantity) ? 1 : 0;
});

// Passes the user's shop along with the label id, so the row is looked for in that shop's queue.
// The result is 1 when deleteRow reports success, otherwise 0.
KOVIRA_DEFINE_PROCEDURE(Delete_Labels, true, [](ProcContext &ctx) {
    return labels::deleteRow(ctx, labels::productQueue(), labelShop(ctx), ctx.integer(QStringLiteral("@Label_id"))) ? 1 : 0;
});

// Adds up the free quantity of all products that share category, manufacturer type and model with
// the given one, which is itself part of the sum. The answer is in @Quantity; the return value is
// 1 in every case.
KOVIRA_DEFINE_PROCEDURE(LabelsSameModelQuantity, false, [](ProcContext &ctx) {
    const qint64 company = companyOf(ctx, ctx.integer(QStringLiteral("@User_ID")));
    const ResultSet p = ctx.select(QStringLiteral("SELECT product_productcategory_id, product_manufacturerType_id, product_skeletoi_modello, product_hliou_modello"
                                                  " FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                   {{QStringLiteral("p"), ctx.integer(QStringLiteral("@Product_id"))}, {QStringLiteral("c"), company}});
    // Remains 0 when the product is not in the company, its category has no model column here, or
    // its model is NULL.
    Money sum;
    if (p.rowCount() == 1) {
        const qint64 category = p.rows.at(0).at(0).toLongLong();
        // Frames (3) by the frame model, sunglasses (4) by the sunglasses model; a fixed column.
        const QString model = category == 3 ? QStringLiteral("product_skeletoi_modello")
                            : category == 4 ? QStringLiteral("product_hliou_modello")
                                            : QString();
        // For categories other than 3 and 4 this reads the sunglasses model, but model is empty
        // then and the test below keeps the value from being used. A NULL model is left out
        // because "= NULL" matches no row in SQL.
        const QVariant value = category == 3 ? p.rows.at(0).at(2) : p.rows.at(0).at(3);
        if (!model.isEmpty() && !value.isNull())
            sum = Money::fromVariant(ctx.scalar(QStringLiteral("SELECT COALESCE(SUM(product_freeQuantity), 0) FROM Products WHERE product_company_id = :c"
                                                               " AND product_productcategory_id = :cat AND product_manufacturerType_id = :t AND ")
                                                    + model + QStringLiteral(" = :m"),
                                                {{QStringLiteral("c"), company},
                                                 {QStringLiteral("cat"), category},
                                                 {QStringLiteral("t"), p.rows.at(0).at(1)},
                                                 {QStringLiteral("m"), value}}));
    }
    ctx.setOutput(QStringLiteral("@Quantity"), sum.toDouble());
    return 1;
});
