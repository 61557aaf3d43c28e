/*
 * Holds the working state for creating a parent product's colour and size variants. choose() reads
 * the parent and its classification, setCharacteristic() fills the two value lists, and ticks
 * change only those lists in memory. preview() and create() both pair ticked colours with ticked
 * sizes and need both lists open first. create() sends each pair with the parent's classification
 * to a procedure, then reloads the lists, so the ticks return to the stored flags.
 */
#include "products/model/VariantSeries.h"

#include "products/procedures/ProductProceduresDecl.h"
#include "products/procedures/ProductTools.h"

#include <QSqlQuery>

namespace kovira::products {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// create() reads these by position, from 0 for the category to 6 for the VAT state, so a name
// added or moved here must be matched there.
const char *const parentColumnNames[] = {"Product_productCategory_id", "Product_supplier_id", "Product_manufacturer_id",
                                         "Product_manufacturerType_id", "Product_manufacturerTypeModel_id", "Product_measures_id",
                                         "Product_vatstate_id"};
} // namespace

// The database is kept by reference and must outlive this object.
VariantSeries::VariantSeries(Database &db, qint64 company, qint64 user) : m_db(db), m_company(company), m_user(user) {}

QList<QPair<qint64, QString>> VariantSeries::characteristics(int kind) const
{
    QList<QPair<qint64, QString>> out;
    // exec() returns a reference to a query, so the rows are copied out and finish() releases the
    // result before returning.
    QSqlQuery &q = m_db.exec(s("SELECT char_id, Char_Title FROM Chars WHERE Char_CharBasic_id = :k AND Char_Company_ID = :c ORDER BY char_id"),
                             {{QStringLiteral("k"), kind}, {QStringLiteral("c"), m_company}});
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return out;
}

// Members change only once the product is found, so a failed choice leaves the earlier parent and
// lists in place.
bool VariantSeries::choose(qint64 parentId)
{
    const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_company, .User_ID = m_user, .Product_ID = parentId,
                                                    .Product_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() == 0)
        return false;
    const ResultSet &row = r.resultSet();
    m_parent = parentId;
    m_parentCode = row.value(0, QStringLiteral("product_code")).toString();
    m_parentTitle = row.value(0, QStringLiteral("product_title")).toString();
    // Without the clear, a second choice would append seven more values and create() would go on
    // reading the first parent's.
    m_columns.clear();
    for (const char *c : parentColumnNames)
        m_columns << row.value(0, QString::fromLatin1(c)).toLongLong(); // empty reads as 0
    reload();
    return true;
}

// The join to Chars checks kind and company, so a characteristic of the other kind or of another
// company gives an empty list.
QList<CharValue> VariantSeries::load(int kind, qint64 charId) const
{
    QList<CharValue> out;
    QSqlQuery &q = m_db.exec(s("SELECT d.CharDetail_id, d.CharDetail_Title, d.CharDetail_isActive FROM CharsDetails d"
                               " JOIN Chars c ON c.char_id = d.CharDetail_char_id"
                               " WHERE d.CharDetail_char_id = :ch AND c.Char_CharBasic_id = :k AND c.Char_Company_ID = :c"
                               " ORDER BY d.CharDetail_id"),
                             {{QStringLiteral("ch"), charId}, {QStringLiteral("k"), kind}, {QStringLiteral("c"), m_company}});
    while (q.next())
        out << CharValue{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0};
    q.finish();
    return out;
}

// The list number doubles as the basic kind passed to load(), and any number other than 1 means
// the second list. A list counts as open even when its characteristic has no values.
void VariantSeries::setCharacteristic(int list, qint64 charId)
{
    if (charId <= 0)
        return;
    (list == 1 ? m_char1 : m_char2) = charId;
    (list == 1 ? m_values1 : m_values2) = load(list, charId);
    (list == 1 ? m_open1 : m_open2) = true;
}

// A list whose characteristic is still 0 is skipped by setCharacteristic() and stays closed.
void VariantSeries::reload()
{
    setCharacteristic(1, m_char1);
    setCharacteristic(2, m_char2);
}

void VariantSeries::setTicked(int list, int row, bool ticked)
{
    QList<CharValue> &values = list == 1 ? m_values1 : m_values2;
    if (row >= 0 && row < values.size())
        values[row].ticked = ticked;
}

// The reload comes first because it resets the ticks to the stored flags; the loop then sets them
// all.
void VariantSeries::tickAll(int list)
{
    setCharacteristic(list, characteristic(list));
    for (CharValue &v : list == 1 ? m_values1 : m_values2)
        v.ticked = true;
}

// The query leaves out children with either value missing, as a NULL would read as id 0 and form a
// false pair.
QSet<QPair<qint64, qint64>> VariantSeries::existingPairs() const
{
    QSet<QPair<qint64, qint64>> out;
    QSqlQuery &q = m_db.exec(s("SELECT product_CharDetail1_id, product_CharDetail2_id FROM Products"
                               " WHERE Product_Parent_id = :p AND product_company_id = :c"
                               " AND product_CharDetail1_id IS NOT NULL AND product_CharDetail2_id IS NOT NULL"),
                             {{QStringLiteral("p"), m_parent}, {QStringLiteral("c"), m_company}});
    while (q.next())
        out.insert(qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong()));
    q.finish();
    return out;
}

Preview VariantSeries::preview() const
{
    Preview p;
    if (!m_open1 || !m_open2)
        return p;
    p.ready = true;
    int colours = 0, sizes = 0;
    for (const CharValue &v : m_values1)
        colours += v.ticked ? 1 : 0;
    for (const CharValue &v : m_values2)
        sizes += v.ticked ? 1 : 0;
    // Three ticked colours and two ticked sizes give 6, existing pairs included. With no size
    // ticked it is 0, though each ticked colour still gets an empty group.
    p.combinations = colours * sizes;
    const QSet<QPair<qint64, qint64>> existing = m_parent > 0 ? existingPairs() : QSet<QPair<qint64, qint64>>();
    for (const CharValue &c : m_values1) {
        if (!c.ticked)
            continue;
        PreviewGroup g{c.title, {}};
        for (const CharValue &z : m_values2)
            if (z.ticked)
                g.pairs << PreviewPair{c.id, z.id, c.title + u'/' + z.title, existing.contains(qMakePair(c.id, z.id))};
        p.groups << g;
    }
    return p;
}

int VariantSeries::create(const std::function<void(int, int)> &progress)
{
    if (!m_open1 || !m_open2)
        return 0;
    // Collecting the pairs first gives progress its total. Colours 4 and 5 with sizes 8 and 9 are
    // sent as (4,8), (4,9), (5,8), (5,9), the order preview() shows.
    QList<QPair<qint64, qint64>> pairs;
    for (const CharValue &c : m_values1)
        if (c.ticked)
            for (const CharValue &z : m_values2)
                if (z.ticked)
                    pairs << qMakePair(c.id, z.id);
    int created = 0, done = 0;
    for (const auto &pair : pairs) {
        const ProcResult r = proc::Chars2Products(m_db, {.User_id = m_user,
                                                         .Company_id = m_company,
                                                         .Parent_id = m_parent,
                                                         .Category_id = m_columns.value(0),
                                                         .Supplier_id = m_columns.value(1),
                                                         .Manufacturer_id = m_columns.value(2),
                                                         .ManufacturerType_id = m_columns.value(3),
                                                         .ManufacturerTypeModel_id = m_columns.value(4),
                                                         .Measures_id = m_columns.value(5),
                                                         .Vatstate_id = m_columns.value(6),
                                                         .Product_CharDetail1_id = pair.first,
                                                         .Product_CharDetail2_id = pair.second});
        // Pairs that already exist are sent too, and only a return value of 1 counts as created,
        // so the result can be lower than the number of pairs.
        created += r.returnValue == 1 ? 1 : 0;
        if (progress)
            progress(++done, int(pairs.size()));
    }
    reload();
    return created;
}

// The parent and the lists stay as they were, so series() can be read again for the same parent.
int VariantSeries::deleteSeries()
{
    return proc::DeleteProduct_Parent_id(m_db, {.User_id = m_user, .Parent_id = m_parent}).returnValue;
}

// The left joins keep a product whose category, supplier or other classification is empty.
// COALESCE turns a missing parent into 0, so before a parent is chosen this lists the company's
// products that have none.
ResultSet VariantSeries::series() const
{
    QSqlQuery &q = m_db.exec(
        s("SELECT p.product_id, p.product_code, p.product_CharDetail1_id, p.product_CharDetail2_id, p.product_title,"
          " m.manufacturer_name, t.ManufacturerType_Title, tm.ManufacturerTypeModel_Title, p.product_typos,"
          " c.productcategory_title, v.vatstate_title, sup.Customer_Lastname AS supplier_name"
          " FROM Products p"
          " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
          " LEFT JOIN Vatstates v ON v.vatstate_id = p.product_vatstate_id"
          " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
          " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
          " LEFT JOIN ProductsManufacturersTypesModels tm ON tm.ManufacturerTypeModel_ID = p.product_manufacturerTypeModel_id"
          " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id"
          " WHERE COALESCE(p.Product_Parent_id, 0) = :p AND p.product_company_id = :c ORDER BY p.product_code, p.product_id"),
        {{QStringLiteral("p"), m_parent}, {QStringLiteral("c"), m_company}});
    ResultSet rows = ResultSet::fromQuery(q);
    q.finish();
    return rows;
}

} // namespace kovira::products
