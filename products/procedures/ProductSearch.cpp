#include "products/procedures/ProductSearch.h"
#include "database/CheckReads.h"

#include "database/GreekFold.h"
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

} // namespace

QString productSearchSelect(const QString &storage)
{
    return QStringLiteral("SELECT p.*, c.productcategory_title, m.manufacturer_name, t.ManufacturerType_Title,"
                          " fc.Fakoi_Color_Title, ec.fakoiEpafhs_Color_title, ps.prodStorage_FreeQuantity FROM Products p"
                          " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                          " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                          " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                          " LEFT JOIN ProductsFakoi_Color fc ON fc.Fakoi_Color_id = p.product_fakoi_color_id"
                          " LEFT JOIN ProductsFakoiEpafhs_Color ec ON ec.fakoiEpafhs_Color_id = p.product_fakoiEpafhs_color_id"
                          " LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = p.product_id AND ps.prodStorage_storage_id = ")
        + storage;
}

namespace {

QString storageBind(qint64 storage, Binds &binds)
{
    if (storage <= 0)
        return QStringLiteral("NULL");
    binds.add(QStringLiteral("us"), storage);
    return QStringLiteral(":us");
}

} // namespace

namespace {
const QString kUserStorageSql = QStringLiteral("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters"
                                               " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'ShopStorageForVouchers'");
// A lookup reads the setting with its company check: one round trip less.
[[maybe_unused]] const bool kStorageReadAhead = (readWithCompanyCheck(QStringLiteral("SelectProduct"), kUserStorageSql), true);
} // namespace

qint64 userDocumentStorage(ProcContext &ctx, qint64 userId, qint64 company)
{
    const QString value = ctx.scalar(kUserStorageSql, {{QStringLiteral("u"), userId}})
                              .toString()
                              .trimmed();
    bool ok = false;
    const qint64 storage = value.toLongLong(&ok);
    if (!ok || storage <= 0)
        return 0;
    const QVariant own = ctx.scalar(QStringLiteral("SELECT storage_ID FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                                    {{QStringLiteral("s"), storage}, {QStringLiteral("c"), company}});
    return own.isValid() && !own.isNull() ? storage : 0;
}

ProductSearchSql productExactSql(const Dialect &d, qint64 company, const QString &text, qint64 offset, qint64 size, qint64 storage)
{
    ProductSearchSql q;
    q.sql = productSearchSelect(storageBind(storage, q.binds)) + QStringLiteral(" WHERE p.product_id IN (") + exactKeys(company, text, q.binds) + u')' + kOrder
        + window(d, offset, size);
    return q;
}

ProductSearchSql productPrefixSql(const Dialect &d, qint64 company, const QString &text, qint64 offset, qint64 size, qint64 storage)
{
    ProductSearchSql q;
    q.binds.add(QStringLiteral("c"), company);
    const QString stock = storageBind(storage, q.binds);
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
    }
    q.sql = productSearchSelect(stock) + QStringLiteral(" WHERE %1%2 AND ((%3) OR (%4))").arg(scope, candidates, code, title) + kOrder
        + window(d, offset, size);
    return q;
}

bool hasExactProduct(ProcContext &ctx, qint64 company, const QString &text)
{
    Binds binds;
    const QString keys = exactKeys(company, text, binds);
    return ctx.select(QStringLiteral("SELECT k.product_id FROM (") + keys + QStringLiteral(") k") + ctx.dialect().limit(1), binds).rowCount() > 0;
}

} // namespace kovira::products
