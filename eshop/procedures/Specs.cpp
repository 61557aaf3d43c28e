/*
 * Handles the specifications attached to categories and the values products have for them.
 * sp_KOVIRA_PrepareSpecs adds the missing rows along a product's category chain and returns the
 * key of each value row; Ecom_ProductsSpecValue_Store writes a value by that key. Storing does not
 * touch the product's joined text, so sp_ECOM_FixSpecValueForOneProduct has to run after it.
 * DeleteEcom_Specs works on the main database's list and refuses while products still fall under
 * the specification's category.
 */
#include "eshop/procedures/Specs.h"

#include "database/IdListMatch.h"
#include "eshop/procedures/ShopTables.h"

#include <QStringList>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

constexpr int kValueLength = 1000; // prspcpValue's column

// The shop's category chain of a category, from the top down ("1,5,9" of ECOM_Categories);
// a category the shop lacks is a chain of itself.
QList<qint64> shopChain(ProcContext &ctx, qint64 category)
{
    QList<qint64> chain;
    const QString ids = ctx.scalar(s("SELECT ctTreeIDs FROM ECOM_Categories WHERE \"ctID\" = :c"), {{s("c"), category}}).toString();
    // Blank, non-numeric, non-positive and repeated parts are dropped and the order is kept: "1,
    // 5,,x,9" gives 1, 5, 9.
    for (const QString &part : ids.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0 && !chain.contains(id))
            chain << id;
    }
    // Appending the category itself means the chain is never empty, which sp_KOVIRA_PrepareSpecs
    // needs: a CASE without any WHEN is not valid SQL.
    if (!chain.contains(category))
        chain << category;
    return chain;
}

QString commaList(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(DeleteEcom_Specs, true, [](ProcContext &ctx) -> int {
    const qint64 spec = ctx.integer(s("@spID"));
    const QVariant category = ctx.scalar(s("SELECT sp_ctID FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), spec}});
    // Existence is decided by this count and not by the category, because an existing
    // specification may have a null sp_ctID.
    if (ctx.scalar(s("SELECT COUNT(*) FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), spec}}).toInt() == 0)
        return 0;
    // A specification without a positive category has no products to check against and goes
    // straight to the delete.
    if (!category.isNull() && category.toLongLong() > 0) {
        // Every company's products: the list is theirs together. A product without a
        // category is in category 1; one under the specification's category has it too.
        const QString ct = QString::number(category.toLongLong());
        // Commas are put around both sides so that whole ids match: ",1,5,9," contains ",5,",
        // while ",1,15," does not. The left join keeps products whose category has no row in the
        // tree; the direct comparison still counts them.
        const qint64 used = ctx.scalar(s("SELECT COUNT(*) FROM Products p LEFT JOIN ProductsCategories_ECOM c ON c.\"ctID\" = COALESCE(p.product_ctID, 1)"
                                         " WHERE COALESCE(p.product_ctID, 1) = :ct OR (',' || c.ctTreeIDs || ',') LIKE :chain"),
                                       {{s("ct"), category.toLongLong()}, {s("chain"), s("%,") + ct + s(",%")}})
                                .toLongLong();
        if (used > 0)
            return -1;
    }
    return ctx.exec(s("DELETE FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), spec}}).numRowsAffected() == 1 ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(sp_KOVIRA_PrepareSpecs, true, [](ProcContext &ctx) -> int {
    const qint64 language = ctx.integer(s("@lngID"));
    const ResultSet product = ctx.select(s("SELECT prID, pr_ctID FROM ECOM_Products WHERE pr_linkID = :p"), {{s("p"), ctx.integer(s("@pr_linkID"))}});
    if (product.rowCount() != 1)
        return -1;
    if (ctx.scalar(s("SELECT COUNT(*) FROM Ecom_Languages WHERE lngID = :l"), {{s("l"), language}}).toInt() != 1)
        ctx.fail(eshop::texts::SpecLanguageMissing);
    const qint64 pr = product.value(0, s("prID")).toLongLong();
    // A null, zero or negative category counts as category 1.
    const qint64 category = product.value(0, s("pr_ctID")).toLongLong() > 0 ? product.value(0, s("pr_ctID")).toLongLong() : 1;
    const QList<qint64> chain = shopChain(ctx, category);
    const Dialect &d = ctx.dialect();
    // The same condition goes into the three statements below, so each of them needs the alias sp
    // and a bound :chain.
    const QString inChain = inIdList(d, s("sp.sp_ctID"), s(":chain"));
    // The binds grow along with the statements: :l and the :c0, :c1 … places are added just before
    // the first statement that names them.
    Binds binds{{s("pr"), pr}, {s("chain"), commaList(chain)}};
    // NOT EXISTS lets the procedure run again for the same product without adding a second row for
    // a specification.
    ctx.exec(s("INSERT INTO ECOM_ProductsSpecs (prsp_prID, prsp_spID) SELECT :pr, sp.spID FROM ECOM_Specs sp WHERE ") + inChain
                 + s(" AND NOT EXISTS (SELECT 1 FROM ECOM_ProductsSpecs x WHERE x.prsp_prID = :pr AND x.prsp_spID = sp.spID)"),
             binds);
    binds.add(s("l"), language);
    // Has to follow the insert above, since it takes its prspID keys from those rows. The new
    // values are NULL, which the optimised text and the distinct list both skip.
    ctx.exec(s("INSERT INTO ECOM_ProductsSpecsCaptions (prspcp_prspID, prspcp_lngID, prspcpValue) SELECT ps.prspID, :l, NULL"
               " FROM ECOM_ProductsSpecs ps JOIN ECOM_Specs sp ON sp.spID = ps.prsp_spID WHERE ps.prsp_prID = :pr AND ")
                 + inChain + s(" AND NOT EXISTS (SELECT 1 FROM ECOM_ProductsSpecsCaptions x WHERE x.prspcp_prspID = ps.prspID AND x.prspcp_lngID = :l)"),
             binds);
    // The chain's order, top first: each category's place bound as a number.
    QString place = s("CASE sp.sp_ctID");
    // For the chain 1, 5 this builds "CASE sp.sp_ctID WHEN :c0 THEN 0 WHEN :c1 THEN 1 END", with 1
    // and 5 bound to :c0 and :c1. arg replaces both %1 marks with the same index.
    for (int i = 0; i < chain.size(); ++i) {
        place += s(" WHEN :c%1 THEN %1").arg(i);
        binds.add(s("c%1").arg(i), chain.at(i));
    }
    place += s(" END");
    // Rows left from a category outside the present chain stay stored but are not returned.
    ctx.returnRows(s("SELECT c.prspcpID, sp.spCode, c.prspcpValue, c.prspcp_lngID, sp.spID FROM ECOM_ProductsSpecs ps"
                     " JOIN ECOM_Specs sp ON sp.spID = ps.prsp_spID JOIN ECOM_ProductsSpecsCaptions c ON c.prspcp_prspID = ps.prspID AND c.prspcp_lngID = :l"
                     " WHERE ps.prsp_prID = :pr AND ")
                       + inChain + s(" ORDER BY ") + place + s(", sp.spSort, sp.spID"),
                   binds);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_ProductsSpecValue_Store, true, [](ProcContext &ctx) -> int {
    const QString value = ctx.text(s("@prspcpValue"));
    // A text of exactly 1000 passes, 1001 fails. The size is counted in UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (value.size() > kValueLength)
        ctx.fail(eshop::texts::SpecValueTooLong);
    // Empty text is stored as a typed NULL, the same state as a value row that
    // sp_KOVIRA_PrepareSpecs has just added.
    return ctx.exec(s("UPDATE ECOM_ProductsSpecsCaptions SET prspcpValue = :v WHERE prspcpID = :id"),
                    {{s("v"), value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value)}, {s("id"), ctx.integer(s("@prspcpID"))}})
                   .numRowsAffected()
            == 1
        ? 1
        : 0;
});

KOVIRA_DEFINE_PROCEDURE(sp_ECOM_FixSpecValueForOneProduct, true, [](ProcContext &ctx) -> int {
    // The value row's key leads to its product and language, the two things the rebuild needs. A
    // value row without its product specification row finds nothing and returns 0.
    const ResultSet row = ctx.select(s("SELECT ps.prsp_prID, c.prspcp_lngID FROM ECOM_ProductsSpecsCaptions c JOIN ECOM_ProductsSpecs ps"
                                       " ON ps.prspID = c.prspcp_prspID WHERE c.prspcpID = :id"),
                                     {{s("id"), ctx.integer(s("@prspcpID"))}});
    if (row.rowCount() != 1)
        return 0;
    // The text is built from the value rows as they stand now, so the new value must be stored
    // before this call.
    eshop::rebuildOptimizedSpecs(ctx, row.value(0, s("prspcp_lngID")).toLongLong(), row.value(0, s("prsp_prID")).toLongLong());
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Ecom_SpecDistinctValues, false, [](ProcContext &ctx) -> int {
    // DISTINCT sits in the inner query so that the numbering comes after it. On one level, the
    // differing row numbers would make every row distinct and let the duplicates through.
    ctx.returnRows(s("SELECT ROW_NUMBER() OVER (ORDER BY v.prspcpValue) AS RowId, v.prspcpValue FROM (SELECT DISTINCT c.prspcpValue"
                     " FROM ECOM_ProductsSpecsCaptions c LEFT JOIN ECOM_ProductsSpecs ps ON ps.prspID = c.prspcp_prspID"
                     " WHERE c.prspcp_lngID = :l AND ps.prsp_spID = :sp AND c.prspcpValue IS NOT NULL AND c.prspcpValue <> '') v ORDER BY v.prspcpValue"),
                   {{s("l"), ctx.integer(s("@lngID"))}, {s("sp"), ctx.integer(s("@spID"))}});
    return 1;
});

} // namespace kovira
