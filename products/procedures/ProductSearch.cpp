#include "products/procedures/ProductSearch.h"

#include "database/GreekFold.h"
#include "database/ServerRoles.h"
#include "database/Trigram.h"

namespace kovira::products {

namespace {

const QStringList &exactColumns()
{
    static const QStringList columns{QStringLiteral("product_code"),
                                     QStringLiteral("Product_BarCode"),
                                     QStringLiteral("Product_SupplierBarCode"),
                                     QStringLiteral("Product_SupplierBarCode1"),
                                     QStringLiteral("Product_SupplierBarCode2"),
                                     QStringLiteral("Product_SupplierBarCode3"),
                                     QStringLiteral("Product_SupplierBarCode4")};
    return columns;
}

QString window(const Dialect &d, qint64 offset, qint64 size)
{
    return size > 0 ? d.limit(size, qMax<qint64>(0, offset)) : d.limit(UnpagedSearchLimit);
}

const QString kOrder = QStringLiteral(" ORDER BY p.Product_notActive, p.product_code, p.product_id");

// The keys of the company's products with the text in one of the columns: one lookup per
// column, each answered by its own (company, column) index. (An OR of the seven
// equalities makes SQLite read the whole table.)
QString exactKeys(qint64 company, const QString &text, Binds &binds)
{
    QStringList parts;
    int i = 0;
    for (const QString &column : exactColumns()) {
        ++i;
        const QString c = QStringLiteral("ec%1").arg(i), t = QStringLiteral("et%1").arg(i);
        parts << QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :%1 AND %2 = :%3").arg(c, column, t);
        binds.add(c, company);
        binds.add(t, text);
    }
    return parts.join(QStringLiteral(" UNION "));
}

// The typed text folded as kfold() folds: the literal part before the first "*" (which an
// index range serves) and the LIKE pattern of the whole text as a prefix, "*" the
// wildcard and the user's own %, _ and \ matched literally.
struct Pattern {
    QString prefix;
    QString pattern;
    bool wild = false; // a "*" in the text: the LIKE says more than the range
};

Pattern patternOf(const QString &typed)
{
    const QString folded = greekFold(typed);
    Pattern p;
    const qsizetype star = folded.indexOf(u'*');
    p.prefix = star < 0 ? folded : folded.left(star);
    p.wild = star >= 0;
    QStringList escaped;
    for (const QString &part : folded.split(u'*'))
        escaped << likeEscape(part);
    p.pattern = escaped.join(u'%') + u'%';
    return p;
}

// kfold(column) starts as the pattern says: the index range on the literal prefix (byte
// order on both engines: PostgreSQL is told "C", the collation of the folded indexes),
// then the exact LIKE where the text has a "*". Without one the range is the whole
// condition, and leaving the LIKE out keeps PostgreSQL from folding every candidate row
// again to re-check it.
QString prefixCondition(const Dialect &d, const QString &column, const Pattern &p, const QString &key, Binds &binds)
{
    const QString folded = d.fold(column);
    QString cond;
    if (!p.prefix.isEmpty()) {
        const QString ordered = codepointOrder(d, folded);
        cond = QStringLiteral("%1 >= :%2_lo AND %1 < :%2_hi").arg(ordered, key);
        binds.add(key + QStringLiteral("_lo"), p.prefix);
        binds.add(key + QStringLiteral("_hi"), p.prefix + QString::fromUcs4(U"\U0010FFFF"));
        if (!p.wild)
            return cond;
        cond += QStringLiteral(" AND ");
    }
    cond += QStringLiteral("%1 LIKE :%2_pat ESCAPE '\\'").arg(folded, key);
    binds.add(key + QStringLiteral("_pat"), p.pattern);
    return cond;
}

// The page of the products `where` keeps: its keys first, read with the order's columns
// alone, then their rows with the joins and the stock. A prefix of 10,000 matches builds
// the 200 rows of its page, not 10,000 rows to sort.
QString pageOf(const Dialect &d, const QString &select, const QString &where, qint64 offset, qint64 size)
{
    return select + QStringLiteral(" WHERE p.product_id IN (SELECT p.product_id FROM Products p WHERE ") + where + kOrder + window(d, offset, size)
        + u')' + kOrder;
}

} // namespace

QString productSearchSelect(const QString &storage, const QString &extraColumns)
{
    // The free stock as a subquery of the select list: read for the rows returned only,
    // whatever the planner makes of the storage's own subquery.
    return QStringLiteral("SELECT p.*, c.productcategory_title, m.manufacturer_name, t.ManufacturerType_Title,"
                          " fc.Fakoi_Color_Title, ec.fakoiEpafhs_Color_title,"
                          " (SELECT ps.prodStorage_FreeQuantity FROM ProductsStorages ps WHERE ps.prodStorage_product_id = p.product_id"
                          " AND ps.prodStorage_storage_id = %1) AS prodStorage_FreeQuantity%2 FROM Products p"
                          " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                          " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                          " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                          " LEFT JOIN ProductsFakoi_Color fc ON fc.Fakoi_Color_id = p.product_fakoi_color_id"
                          " LEFT JOIN ProductsFakoiEpafhs_Color ec ON ec.fakoiEpafhs_Color_id = p.product_fakoiEpafhs_color_id")
        .arg(storage, extraColumns);
}

ProductSearchSql userDocumentStorage(const Dialect &d, qint64 userId, qint64 company)
{
    // The setting is text: a number with blanks around it and an optional plus sign names a
    // storage; anything else names none (and never fails the search).
    const bool pg = d.engine() == Engine::PostgreSQL;
    const QString trimmed = pg ? QStringLiteral("btrim(Security_UserParameter_Value1, ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13))")
                               : QStringLiteral("trim(Security_UserParameter_Value1, ' ' || char(9, 10, 11, 12, 13))");
    const QString number = pg ? QStringLiteral("CASE WHEN v ~ '^[+]?[0-9]{1,18}$' THEN CAST(v AS BIGINT) END")
                              : QStringLiteral("CASE WHEN length(v) BETWEEN 1 AND 19 AND (v GLOB '[0-9]*' OR v GLOB '+[0-9]*')"
                                               " AND substr(v, 2) NOT GLOB '*[^0-9]*' THEN CAST(v AS INTEGER) END");
    ProductSearchSql s;
    s.sql = QStringLiteral("(SELECT us.storage_ID FROM ShopsStorages us WHERE us.storage_Company_ID = :usc AND us.storage_ID ="
                           " (SELECT %1 FROM (SELECT %2 AS v FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :usu"
                           " AND Security_UserParameter_Code = 'ShopStorageForVouchers' LIMIT 1) up))")
                .arg(number, trimmed);
    s.binds.add(QStringLiteral("usc"), company);
    s.binds.add(QStringLiteral("usu"), userId);
    return s;
}

namespace {

void addBinds(Binds &to, const Binds &from)
{
    for (const Bind &b : from)
        to.add(b.name, b.value);
}

// The select list of a search with its storage and its further columns, their values bound in `q`.
QString selectOf(ProductSearchSql &q, const ProductSearchSql &storage, const ProductSearchSql &columns)
{
    addBinds(q.binds, storage.binds);
    addBinds(q.binds, columns.binds);
    return productSearchSelect(storage.sql.isEmpty() ? QStringLiteral("NULL") : storage.sql, columns.sql);
}

} // namespace

ProductSearchSql productExactSql(const Dialect &d, qint64 company, const QString &text, qint64 offset, qint64 size, const ProductSearchSql &storage,
                                 const ProductSearchSql &columns)
{
    ProductSearchSql q;
    q.sql = selectOf(q, storage, columns) + QStringLiteral(" WHERE p.product_id IN (") + exactKeys(company, text, q.binds) + u')'
        + kOrder + window(d, offset, size);
    return q;
}

ProductSearchSql productPrefixSql(const Dialect &d, qint64 company, const QString &text, qint64 offset, qint64 size, const ProductSearchSql &storage,
                                  const ProductSearchSql &columns)
{
    ProductSearchSql q;
    q.binds.add(QStringLiteral("c"), company);
    const QString select = selectOf(q, storage, columns);
    const Pattern pattern = patternOf(text);
    const QString code = prefixCondition(d, QStringLiteral("p.product_code"), pattern, QStringLiteral("pc"), q.binds);
    const QString title = prefixCondition(d, QStringLiteral("p.product_title"), pattern, QStringLiteral("pt"), q.binds);
    // Nothing before the first "*": no range to read, so the trigram index gives the
    // candidates. PostgreSQL's pg_trgm index serves the LIKEs themselves (its heap
    // recheck is the exact condition); on SQLite the FTS5 table leads, the company's own
    // index kept out of it (it would read every product of the company), and the LIKEs
    // re-check its rows.
    QString scope = QStringLiteral("p.product_company_id = :c");
    QString candidates;
    if (pattern.prefix.isEmpty() && d.engine() == Engine::SQLite && hasTrigramRun(text)) {
        scope.prepend(u'+');
        candidates = QStringLiteral(" AND p.product_id IN (SELECT rowid FROM Trigram_Products WHERE Trigram_Products MATCH :tm)");
        q.binds.add(QStringLiteral("tm"), trigramMatch({text}));
    } else if (pattern.prefix.isEmpty() && d.engine() == Engine::PostgreSQL && hasTrigramRun(text)) {
        // Under a user's role the policy would keep the GIN index out of the LIKEs.
        candidates = QStringLiteral(" AND p.product_id = ANY(%1 || %2)")
                         .arg(ServerRoles::trigramIds(QStringLiteral("Products"), QStringLiteral("product_code"), QStringLiteral("pc_pat")),
                              ServerRoles::trigramIds(QStringLiteral("Products"), QStringLiteral("product_title"), QStringLiteral("pt_pat")));
    } else if (!pattern.prefix.isEmpty() && d.engine() == Engine::PostgreSQL) {
        // And the folded B-tree indexes out of the ranges. The functions' rows are the
        // ranges' own, so without a "*" they are the whole condition: folding every
        // candidate again to re-check it cost more than reading the index.
        candidates = QStringLiteral(" AND p.product_id = ANY(%1 || %2)")
                         .arg(ServerRoles::foldRangeIds(QStringLiteral("Products"), QStringLiteral("product_code"), QStringLiteral("c"), QStringLiteral("pc")),
                              ServerRoles::foldRangeIds(QStringLiteral("Products"), QStringLiteral("product_title"), QStringLiteral("c"), QStringLiteral("pt")));
        if (!pattern.wild) {
            q.sql = pageOf(d, select, scope + candidates, offset, size);
            return q;
        }
    }
    q.sql = pageOf(d, select, QStringLiteral("%1%2 AND ((%3) OR (%4))").arg(scope, candidates, code, title), offset, size);
    return q;
}

bool hasExactProduct(ProcContext &ctx, qint64 company, const QString &text)
{
    Binds binds;
    const QString keys = exactKeys(company, text, binds);
    return ctx.select(QStringLiteral("SELECT k.product_id FROM (") + keys + QStringLiteral(") k") + ctx.dialect().limit(1), binds).rowCount() > 0;
}

} // namespace kovira::products
