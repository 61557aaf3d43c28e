/*
 * Keeps one site's categories as a list sorted by parent and order, with a parallel list of ticks
 * that shares its row index. Loading the categories sorts the rows and clears the ticks, so the
 * stored list has to be applied after that and not before. Toggling climbs the parent ids to tick
 * ancestors, while the result is gathered by walking down from parent 1, so the ids come out in
 * tree order whatever order they were given in.
 */
#include "eshop/model/MageCategoryTicks.h"

#include "database/Database.h"

#include <QSqlQuery>
#include <algorithm>

namespace kovira::eshop {

QList<MageCategory> MageCategoryTicks::read(Database &db, qint64 site)
{
    QList<MageCategory> rows;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT category_entity_id, category_parent_id, category_title, category_order, category_site_id FROM Mage_Categories"
                                          " WHERE category_site_id = :s ORDER BY category_parent_id, category_order, category_entity_id"),
                           {{QStringLiteral("s"), site}});
    while (q.next())
        rows << MageCategory{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt(), q.value(4).toLongLong()};
    q.finish();
    return rows;
}

void MageCategoryTicks::setCategories(QList<MageCategory> rows)
{
    m_rows = std::move(rows);
    // Siblings in their order, whatever order the rows came in.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const MageCategory &a, const MageCategory &b) {
        return a.parent != b.parent ? a.parent < b.parent : a.order < b.order;
    });
    m_ticks = QList<bool>(m_rows.size(), false);
}

int MageCategoryTicks::indexOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}

void MageCategoryTicks::setInput(const QString &list)
{
    m_ticks.fill(false);
    if (list.isEmpty())
        return;
    const QStringList pieces = list.split(QLatin1Char(','));
    for (int i = 0; i < m_rows.size(); ++i)
        if (pieces.contains(QString::number(m_rows[i].id)))
            m_ticks[i] = true;
}

void MageCategoryTicks::toggle(qint64 id)
{
    int i = indexOf(id);
    if (i < 0)
        return;
    if (m_ticks[i]) {
        m_ticks[i] = false;
        return;
    }
    // Up to the top level; a loop in bad data ends where it began.
    QList<int> seen;
    // With 15 under 12 and 12 under 1, toggling 15 ticks 15, then 12; if no row has id 1, indexOf
    // gives -1 and the climb stops.
    while (i >= 0 && !seen.contains(i)) {
        seen << i;
        m_ticks[i] = true;
        i = indexOf(m_rows[i].parent);
    }
}

bool MageCategoryTicks::ticked(qint64 id) const
{
    const int i = indexOf(id);
    return i >= 0 && m_ticks[i];
}

void MageCategoryTicks::walk(qint64 parent, int depth, QList<Node> &out, QList<qint64> &seen) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // Checking seen keeps a loop among parents from recursing forever and a repeated id from
        // being listed twice. A row whose parents do not lead to 1 is not reached.
        if (m_rows[i].parent != parent || seen.contains(m_rows[i].id))
            continue;
        seen << m_rows[i].id;
        out << Node{i, depth};
        walk(m_rows[i].id, depth + 1, out, seen);
    }
}

QList<MageCategoryTicks::Node> MageCategoryTicks::treeOrder() const
{
    QList<Node> out;
    QList<qint64> seen;
    walk(1, 0, out, seen);
    return out;
}

QString MageCategoryTicks::result() const
{
    QStringList ids;
    for (const Node &n : treeOrder())
        if (m_ticks[n.row])
            ids << QString::number(m_rows[n.row].id);
    return ids.join(QLatin1Char(','));
}

} // namespace kovira::eshop
