/*
 * Holds one product's specification values while they are edited, and adds a few read-only
 * lookups. refresh() fills one page per shop language, setValue() changes the text in memory and
 * notes what it replaced, and store() writes the noted rows back. Edits are noted by page and row
 * index, so they fit only the pages of the last refresh().
 */
#include "eshop/model/ProductSpecs.h"

#include "eshop/procedures/ShopTables.h"
#include "eshop/procedures/Specs.h"

#include <QSqlQuery>

namespace kovira::eshop {

ProductSpecValues::Refresh ProductSpecValues::refresh(qint64 product)
{
    // Both lists are emptied together: a pending edit holds indexes into m_pages, and store() uses
    // them without a range check.
    m_pages.clear();
    m_pending.clear();
    if (product <= 0)
        return Refresh::NoProduct;
    const ResultSet languages = proc::Ecom_LanguagesList(m_shop).resultSet();
    for (int i = 0; i < languages.rowCount(); ++i) {
        SpecPage page{languages.value(i, QStringLiteral("lngID")).toLongLong(), languages.value(i, QStringLiteral("lngTitle")).toString(), {}};
        m_pages << page;
        const ProcResult r = proc::sp_KOVIRA_PrepareSpecs(m_shop, {.pr_linkID = product, .lngID = page.language});
        // The languages after a refused one are not asked; the pages filled before it stay.
        if (r.returnValue == -1)
            return Refresh::Unsynced;
        const ResultSet &rows = r.resultSet();
        for (int k = 0; k < rows.rowCount(); ++k)
            m_pages.last().rows << SpecValueRow{rows.value(k, QStringLiteral("prspcpID")).toLongLong(), rows.value(k, QStringLiteral("spCode")).toString(),
                                                rows.value(k, QStringLiteral("prspcpValue")).toString(),
                                                rows.value(k, QStringLiteral("prspcp_lngID")).toLongLong(), rows.value(k, QStringLiteral("spID")).toLongLong()};
    }
    return Refresh::Done;
}

void ProductSpecValues::setValue(int page, int row, const QString &value)
{
    if (page < 0 || page >= m_pages.size() || row < 0 || row >= m_pages[page].rows.size())
        return;
    QString &current = m_pages[page].rows[row].value;
    if (current == value)
        return;
    // Only the first edit of a row is noted. With "10" stored, typing "12" and then "15" leaves
    // one entry whose old text is "10", which is what the database still holds.
    bool noted = false;
    for (const Pending &p : std::as_const(m_pending))
        noted = noted || (p.page == page && p.row == row);
    if (!noted)
        m_pending << Pending{page, row, current};
    current = value;
}

QList<SpecValueWritten> ProductSpecValues::store()
{
    QList<SpecValueWritten> told;
    while (!m_pending.isEmpty()) {
        const Pending p = m_pending.first();
        const SpecValueRow &row = m_pages[p.page].rows[p.row];
        // A row typed back to its first text ("10", "12", "10") is still listed, but leaves the
        // list here with nothing written or told.
        if (row.value != p.old) {
            // The value goes in before the fix, which gets the text it replaced. If either call
            // throws, the entry is still first, so the next store() repeats both steps for it.
            proc::Ecom_ProductsSpecValue_Store(m_shop, {.prspcpID = row.id, .prspcpValue = row.value});
            proc::sp_ECOM_FixSpecValueForOneProduct(m_shop, {.prspcpID = row.id, .old_prspcpValue = p.old});
            told << SpecValueWritten{row.id, p.old};
        }
        m_pending.removeFirst(); // only once written: a refused value stays pending
    }
    return told;
}

QStringList specProductHeader(Database &main, qint64 company, qint64 product)
{
    // The left joins keep a product that lacks a manufacturer or type, with empty text in that
    // place, so the list has five entries or none. A product without a category gets the title of
    // category 1.
    QSqlQuery &q = main.exec(QStringLiteral("SELECT p.product_code, p.product_title, m.manufacturer_name, t.ManufacturerType_Title, c.ctTitle FROM Products p"
                                            " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                                            " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                                            " LEFT JOIN ProductsCategories_ECOM c ON c.\"ctID\" = COALESCE(p.product_ctID, 1)"
                                            " WHERE p.product_id = :p AND p.product_company_id = :c"),
                             {{QStringLiteral("p"), product}, {QStringLiteral("c"), company}});
    QStringList out;
    if (q.next())
        for (int i = 0; i < 5; ++i)
            out << q.value(i).toString();
    q.finish();
    return out;
}

QList<std::pair<qint64, QString>> specCategories(Database &main)
{
    QList<std::pair<qint64, QString>> out;
    // ctID settles the order of categories whose paths are equal.
    QSqlQuery &q = main.exec(QStringLiteral("SELECT \"ctID\", ctTitle FROM ProductsCategories_ECOM ORDER BY ctTreePath, \"ctID\""));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

QList<DistinctValue> distinctSpecValues(Database &shop, qint64 language, qint64 spec)
{
    QList<DistinctValue> out;
    const ResultSet rows = proc::Ecom_SpecDistinctValues(shop, {.lngID = language, .spID = spec}).resultSet();
    for (int i = 0; i < rows.rowCount(); ++i)
        out << DistinctValue{rows.value(i, QStringLiteral("RowId")).toInt(), rows.value(i, QStringLiteral("prspcpValue")).toString()};
    return out;
}

} // namespace kovira::eshop
