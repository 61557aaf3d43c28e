/*
 * Fills, edits and prints the per-shop label queues, with one set of functions working over two
 * tables. A QueueTable supplies the table and column names that are spliced into the SQL, while
 * ids, quantities and shops are bound as values. To queue items, a list is parsed by itemsFromXml,
 * narrowed by companyItems and written by insertRows, which trusts the set it is given. Later
 * edits go through shopRows, so a row id alone is not enough to change a row. For printing, expand
 * turns quantities into repeated rows.
 */
#include "parties/procedures/LabelQueues.h"

#include "database/IdListMatch.h"
#include "parties/procedures/CustomerPrints.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kovira::labels {

const QueueTable &productQueue()
{
    // The values are positional and must follow the field order of QueueTable; all are strings, so
    // a swapped pair would still compile.
    static const QueueTable t{QStringLiteral("Labels"),     QStringLiteral("Label_id"),     QStringLiteral("Label_Product_id"),
                              QStringLiteral("Label_Quantity"), QStringLiteral("Label_Shop_id"), QStringLiteral("Label_Scratch_Key"),
                              QStringLiteral("Products"),   QStringLiteral("product_id"),   QStringLiteral("product_company_id")};
    return t;
}

const QueueTable &customerQueue()
{
    // The empty string in sixth place is windowKey: it makes shopRows leave out the IS NULL
    // condition.
    static const QueueTable t{QStringLiteral("CustomersLabels"),        QStringLiteral("CustomerLabel_ID"),
                              QStringLiteral("CustomerLabel_Customer_ID"), QStringLiteral("CustomerLabel_Quantity"),
                              QStringLiteral("CustomerLabel_Shop_ID"),  QString(),
                              QStringLiteral("Customers"),              QStringLiteral("Customer_id"),
                              QStringLiteral("Customer_Company_ID")};
    return t;
}

std::optional<qint64> wholeLabels(const QString &quantity)
{
    QString t = quantity.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double q = t.toDouble(&ok);
    if (!ok || !std::isfinite(q))
        return std::nullopt;
    if (q <= 0)
        return 0;
    // A quantity read back from a decimal column may carry a rounding tail (3.0000000001).
    const double whole = std::ceil(q - 1e-9);
    // The cap is applied while the value is still a double, since converting one too large for
    // qint64 is undefined. 3.0000000001 gives 3, 2.3 gives 3 and 1e300 gives 10000.
    return std::min<qint64>(qint64(std::min(whole, double(kMaxLabelsPerRow))), kMaxLabelsPerRow);
}

std::optional<qint64> wholeLabels(const QVariant &quantity)
{
    // A null column value counts as 0 labels, whereas empty text passed to the string overload
    // gives nullopt.
    if (!quantity.isValid() || quantity.isNull())
        return 0;
    return wholeLabels(quantity.toString());
}

std::optional<QList<QueuedItem>> itemsFromXml(const QString &xml)
{
    const std::optional<QList<IdList::XmlItem>> read = IdList::readXml(xml);
    if (!read)
        return std::nullopt;
    QList<QueuedItem> out;
    out.reserve(read->size());
    for (const IdList::XmlItem &i : *read) {
        bool ok = false;
        const qint64 id = i.id.trimmed().toLongLong(&ok);
        // One bad id or quantity rejects the whole list, so a caller never gets part of it.
        if (!ok || id <= 0)
            return std::nullopt;
        QueuedItem item{id, 1};
        if (i.hasValue) {
            // A row without the column's value has nothing to label.
            const std::optional<qint64> q = i.value.trimmed().isEmpty() ? std::optional<qint64>(0) : wholeLabels(i.value);
            if (!q)
                return std::nullopt;
            item.quantity = *q;
        }
        out << item;
    }
    return out;
}

QString shopRows(const QueueTable &t, const QString &alias, qint64 shop, Binds &binds)
{
    // This adds :qshop to the caller's binds, so the statement must be run with that same object
    // and not use the name for anything else.
    binds.add(QStringLiteral("qshop"), shop);
    QString sql = alias + u'.' + t.shop + QStringLiteral(" = :qshop");
    if (!t.windowKey.isEmpty())
        sql += QStringLiteral(" AND ") + alias + u'.' + t.windowKey + QStringLiteral(" IS NULL");
    return sql;
}

QSet<qint64> companyItems(ProcContext &ctx, const QueueTable &t, qint64 company, const QList<QueuedItem> &items)
{
    QSet<qint64> out;
    if (items.isEmpty())
        return out;
    QList<qint64> ids;
    for (const QueuedItem &i : items)
        ids << i.id;
    // Repeated ids are looked up once; the repeats survive in the caller's list, which insertRows
    // walks.
    const ResultSet rows = ctx.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c AND ").arg(t.itemKey, t.itemTable, t.itemCompany)
                                          + inIdList(ctx.dialect(), t.itemKey, QStringLiteral(":ids")),
                                      {{QStringLiteral("c"), company}, {QStringLiteral("ids"), IdList::distinct(IdList::join(ids))}});
    for (const QVariantList &r : rows.rows)
        out.insert(r.at(0).toLongLong());
    return out;
}

int insertRows(ProcContext &ctx, const QueueTable &t, qint64 shop, const QList<QueuedItem> &items, const QSet<qint64> &allowed)
{
    QList<QueuedItem> rows;
    for (const QueuedItem &i : items)
        if (allowed.contains(i.id))
            rows << i;
    // A shop of 0 or below is written as NULL, typed as a 64-bit integer.
    const QVariant shopValue = shop > 0 ? QVariant(shop) : QVariant(QMetaType(QMetaType::LongLong));
    // A search may send thousands: a few statements of many rows each, in the list's order.
    constexpr qsizetype kPerStatement = 200;
    // 450 rows go out as statements of 200, 200 and 50. Placeholder numbers restart at 0 each
    // time, which works because every statement has its own Binds.
    for (qsizetype from = 0; from < rows.size(); from += kPerStatement) {
        const qsizetype n = std::min(kPerStatement, rows.size() - from);
        QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ").arg(t.table, t.item, t.quantity, t.shop);
        Binds b;
        for (qsizetype k = 0; k < n; ++k) {
            sql += (k ? QStringLiteral(", ") : QString()) + QStringLiteral("(:i%1, :q%1, :s%1)").arg(k);
            b.add(QStringLiteral("i%1").arg(k), rows.at(from + k).id);
            b.add(QStringLiteral("q%1").arg(k), rows.at(from + k).quantity);
            b.add(QStringLiteral("s%1").arg(k), shopValue);
        }
        ctx.exec(sql, b);
    }
    return int(rows.size());
}

bool setQuantity(ProcContext &ctx, const QueueTable &t, qint64 shop, qint64 row, qint64 quantity)
{
    Binds b{{QStringLiteral("id"), row}, {QStringLiteral("q"), quantity}};
    // The table name serves as the alias because the UPDATE declares none. This call must precede
    // exec, as it completes b.
    const QString where = shopRows(t, t.table, shop, b);
    return ctx.exec(QStringLiteral("UPDATE %1 SET %2 = :q WHERE %3 = :id AND ").arg(t.table, t.quantity, t.key) + where, b).numRowsAffected() > 0;
}

bool deleteRow(ProcContext &ctx, const QueueTable &t, qint64 shop, qint64 row)
{
    Binds b{{QStringLiteral("id"), row}};
    const QString where = shopRows(t, t.table, shop, b);
    return ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id AND ").arg(t.table, t.key) + where, b).numRowsAffected() > 0;
}

ResultSet expand(const ResultSet &queued, int quantityColumn, qint64 offset)
{
    ResultSet out;
    for (int c = 0; c < queued.columns.size(); ++c)
        if (c != quantityColumn)
            out.columns << queued.columns.at(c);
    // Skipped labels are rows of empty values, as wide as the output without its quantity column.
    offset = std::clamp<qint64>(offset, 0, parties::kMaxLabelsOffset);
    for (qint64 i = 0; i < offset; ++i)
        out.rows << QVariantList(out.columns.size());
    for (const QVariantList &r : queued.rows) {
        QVariantList row = r;
        // The cell is removed at the same index as its heading above, keeping values aligned with
        // columns.
        if (quantityColumn >= 0 && quantityColumn < row.size())
            row.removeAt(quantityColumn);
        // A negative quantityColumn prints each row once. With offset 2 and a single row of
        // quantity 3, the result has 5 rows.
        const qint64 n = std::clamp<qint64>(quantityColumn >= 0 ? r.value(quantityColumn).toLongLong() : 1, 0, kMaxLabelsPerRow);
        for (qint64 k = 0; k < n; ++k)
            out.rows << row;
    }
    return out;
}

} // namespace kovira::labels
