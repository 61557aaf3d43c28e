/*
 * Reads the stock, limits, components and similar products of one product, and stores or deletes
 * rows of the last three. The product is chosen once with setProduct and kept as shared state, so
 * it has to be set before a list is read or a row stored. Reads are plain SELECTs returned as
 * detached result sets, while changes go through stored procedures whose return value is handed
 * back to the caller. Stores need a product above zero; deletes need a yes from the confirm
 * callback. A change does not reread its list, so the caller asks for the list again to see it.
 */
#include "products/model/ProductChildLists.h"
#include "products/procedures/ProductLists.h"

#include "core/model/util/Messages.h"
#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::products {

namespace {
// The rows are copied into a ResultSet before the query is finished, because a finished QSqlQuery
// has no records left to read. The query is held by reference and belongs to the database layer,
// so it must not be kept beyond this call.
ResultSet rowsOf(Database &db, const QString &sql, const Binds &binds)
{
    QSqlQuery &q = db.exec(sql, binds);
    ResultSet rows = ResultSet::fromQuery(q);
    // Frees the cursor, so a list that was read leaves no active result on the connection.
    q.finish();
    return rows;
}
} // namespace

// Both callbacks get message box defaults here and can be replaced afterwards, for instance to run
// without a screen. Emptying them has different effects: without tell the procedures still run but
// silently, without confirm each delete stops and returns 0.
ProductChildLists::ProductChildLists(Database &db, qint64 companyId, qint64 userId) : m_db(db), m_company(companyId), m_user(userId)
{
    // Yes and No are offered, and only mrYes counts as consent; another way of leaving the box is
    // a no.
    confirm = [](const QString &question) {
        return ShowMessageBox(QStringLiteral(" Διαχείριση Ειδών"), question, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
    };
    tell = [](const QString &text) { ShowMessageBox(QStringLiteral(" Διαχείριση Ειδών"), text, QString(), false, false, true, QStringLiteral("Done")); };
}

// Only the id changes; lists read earlier still hold the previous product's rows until they are
// read again.
void ProductChildLists::setProduct(qint64 productId) { m_product = productId; }

// Each list names the shown product's company too, so a list never shows another's rows.
ResultSet ProductChildLists::stock() const
{
    // The inner join on Products is there for the company test. The storage is joined with LEFT
    // JOIN, so a stock row whose storage is not found still appears, with a null title.
    return rowsOf(m_db,
                  QStringLiteral("SELECT ps.prodstorage_storage_id, s.storage_title, ps.prodstorage_waiting, ps.prodstorage_blockedquantity,"
                                 " ps.prodstorage_totalquantity, ps.prodstorage_freequantity FROM ProductsStorages ps"
                                 " JOIN Products p ON p.product_id = ps.prodStorage_product_id"
                                 " LEFT JOIN ShopsStorages s ON s.storage_ID = ps.prodStorage_storage_id"
                                 " WHERE ps.prodStorage_product_id = :p AND p.product_company_id = :c ORDER BY ps.prodStorage_storage_id"),
                  {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_company}});
}

ResultSet ProductChildLists::limits() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT l.ProductLimit_id, l.ProductLimit_Product_ID, l.ProductLimit_Storage_id, s.storage_title,"
                                 " l.ProductLimit_SecurityLimit, l.ProductLimit_OrderLimit FROM ProductsLimits l"
                                 " JOIN Products p ON p.product_id = l.ProductLimit_Product_ID"
                                 " LEFT JOIN ShopsStorages s ON s.storage_ID = l.ProductLimit_Storage_id"
                                 " WHERE l.ProductLimit_Product_ID = :p AND p.product_company_id = :c ORDER BY l.ProductLimit_id"),
                  {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_company}});
}

// The component's code and description come from the element row itself. Products is joined on the
// owning product, for the company test, and not on the component.
ResultSet ProductChildLists::elements() const
{
    return rowsOf(m_db,
                  QStringLiteral("SELECT e.ProductElement_id, e.ProductElement_Product_id, e.ProductElement_RealProduct_id, e.ProductElement_Product_code,"
                                 " e.ProductElement_Product_Description, e.ProductElement_Quantity FROM ProductsElements e"
                                 " JOIN Products p ON p.product_id = e.ProductElement_Product_id"
                                 " WHERE e.ProductElement_Product_id = :p AND p.product_company_id = :c ORDER BY e.ProductElement_id"),
                  {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_company}});
}

// With product 7 shown, a row (7, 9) lists product 9 with an empty ProductSimilar_Relation, while
// a row (3, 7) lists product 7 with the code of product 3 there. The ascending order puts the
// empty relations first, so the product's own declarations lead the list.
ResultSet ProductChildLists::similars() const
{
    // The shown product's own declarations show the other product; a row another product
    // declared shows the shown product itself, as its second side, with the declarer's code.
    return rowsOf(m_db,
                  QStringLiteral("SELECT r.ProductSimilar_id, r.ProductSimilar_Product1_id, r.ProductSimilar_Product2_id, o.product_code, o.product_title,"
                                 " CASE WHEN r.ProductSimilar_Product1_id = :p1 THEN '' ELSE f.product_code END AS ProductSimilar_Relation"
                                 " FROM ProductsSimilars r JOIN Products o ON o.product_id = r.ProductSimilar_Product2_id"
                                 " JOIN Products f ON f.product_id = r.ProductSimilar_Product1_id"
                                 " WHERE (r.ProductSimilar_Product1_id = :p2 OR r.ProductSimilar_Product2_id = :p3) AND f.product_company_id = :c"
                                 " ORDER BY ProductSimilar_Relation, r.ProductSimilar_id"),
                  {{QStringLiteral("p1"), m_product}, {QStringLiteral("p2"), m_product}, {QStringLiteral("p3"), m_product}, {QStringLiteral("c"), m_company}});
}

// Tells whether the shown product declared the row, by the empty relation that similars() gives
// such rows. The bounds test comes first, so -1 for no selection, or an index past the end, gives
// false without reading the result set.
bool ProductChildLists::similarEditable(const ResultSet &rows, int row)
{
    return row >= 0 && row < rows.rowCount() && rows.value(row, QStringLiteral("ProductSimilar_Relation")).toString().isEmpty();
}

int ProductChildLists::storeLimit(qint64 limitId, qint64 storageId, const QString &safety, const QString &reorder)
{
    // With no product set, nothing is posted and no message appears; the caller sees only the 0.
    if (m_product <= 0)
        return 0;
    // The limits travel as text and are not parsed here; input the procedure does not accept comes
    // back as a negative result.
    const int r = proc::PostProductLimit(m_db, {.User_ID = m_user,
                                                .ProductLimit_ID = limitId,
                                                .ProductLimit_Product_ID = m_product,
                                                .ProductLimit_Storage_id = storageId,
                                                .ProductLimit_SecurityLimit = safety,
                                                .ProductLimit_OrderLimit = reorder})
                      .returnValue;
    // Two results have a message of their own: -2 for limits that already exist for this storage,
    // -4 for a missing storage or limits that are not numbers. Other values reach the caller
    // without a message.
    if (r == -2 && tell)
        tell(QStringLiteral("Υπάρχουν ήδη όρια του προϊόντος για αυτόν τον αποθηκευτικό χώρο."));
    else if (r == -4 && tell)
        tell(QStringLiteral("Επιλέξτε αποθηκευτικό χώρο και συμπληρώστε αριθμούς στα όρια."));
    return r;
}

int ProductChildLists::storeElement(qint64 elementId, qint64 componentId, const QString &quantity)
{
    if (m_product <= 0)
        return 0;
    const int r = proc::PostProductElement(m_db, {.User_ID = m_user,
                                                  .ProductElement_ID = elementId,
                                                  .ProductElement_Product_ID = m_product,
                                                  .ProductElement_RealProduct_id = componentId,
                                                  .ProductElement_Quantity = quantity})
                      .returnValue;
    // Here -4 covers both a wrong choice of component and a quantity that is not a number, so one
    // message names both.
    if (r == -4 && tell)
        tell(QStringLiteral("Επιλέξτε άλλο προϊόν ως πρώτη ύλη και συμπληρώστε αριθμό στην ποσότητα."));
    return r;
}

// The shown product is passed as the first side, the side similars() treats as the declarer. No
// result is explained to the user here, so the caller has to act on the returned value.
int ProductChildLists::storeSimilar(qint64 similarId, qint64 otherProductId)
{
    if (m_product <= 0)
        return 0;
    return proc::PostProductSimilar(m_db, {.User_ID = m_user,
                                           .ProductSimilar_id = similarId,
                                           .ProductSimilar_Product1_id = m_product,
                                           .ProductSimilar_Product2_id = otherProductId})
        .returnValue;
}

// Shared end of the three deletes: only a result of 1 is announced as deleted, and the value
// passes through unchanged so the caller can tell the other outcomes apart.
int ProductChildLists::deleted(int result)
{
    if (result == 1 && tell)
        tell(deletedMessage());
    return result;
}

int ProductChildLists::deleteLimit(qint64 limitId)
{
    // The question comes before the procedure, so a no leaves the database untouched and returns
    // 0.
    if (!confirm || !confirm(deleteQuestion()))
        return 0;
    return deleted(proc::DeleteProductLimit(m_db, {.User_ID = m_user, .ProductLimit_ID = limitId}).returnValue);
}

int ProductChildLists::deleteElement(qint64 elementId)
{
    if (!confirm || !confirm(deleteQuestion()))
        return 0;
    return deleted(proc::DeleteProductElement(m_db, {.User_ID = m_user, .ProductElement_ID = elementId}).returnValue);
}

int ProductChildLists::deleteSimilar(qint64 similarId)
{
    if (!confirm || !confirm(deleteQuestion()))
        return 0;
    // Unlike the other two deletes, this one also passes the shown product, as the first side of
    // the pair, so setProduct matters here too.
    return deleted(proc::Delete_ProductSimilar(m_db, {.User_ID = m_user, .ProductSimilar_id = similarId, .ProductSimilar_Product1_id = m_product})
                       .returnValue);
}

} // namespace kovira::products
