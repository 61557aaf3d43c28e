/*
 * Holds what a search panel contains and renders it as SQL. The table form of add() reads Values
 * by control name and passes each row to the method for its shape; the same methods also take raw
 * values, so they test for emptiness themselves. Each one appends a finished fragment to m_parts
 * and puts its values in the caller's map, so the text from sql() works only with that map. Column
 * names enter the SQL as given and must come from the program, not from input.
 */
#include "core/model/criteria/Conditions.h"

#include "core/model/grid/ServerModeModel.h"
#include "core/types/Money.h"
#include "database/Dialect.h"
#include "database/GreekFold.h"
#include "database/IdListMatch.h"

namespace kovira::criteria {

// ---- values --------------------------------------------------------------------------

void Values::setText(const QString &control, const QString &text)
{
    if (text.isEmpty())
        m_texts.remove(control);
    else
        m_texts.insert(control, text);
}

void Values::setId(const QString &control, const QVariant &id)
{
    // An id of 0 is kept, since its text "0" is not empty.
    if (id.isNull() || !id.isValid() || id.toString().isEmpty())
        m_ids.remove(control);
    else
        m_ids.insert(control, id);
}

void Values::setTri(const QString &control, Tri state)
{
    // Removing the entry is enough, because tri() answers Grey for a control it does not find.
    if (state == Tri::Grey)
        m_tris.remove(control);
    else
        m_tris.insert(control, state);
}

void Values::setBounds(const QString &control, const QVariant &from, const QVariant &to) { m_bounds.insert(control, {from, to}); }

void Values::setDays(const QString &control, const QDate &from, const QDate &to)
{
    // A QVariant made from an invalid QDate is itself valid, so it would pass for a filled end in
    // bothBounds(). The plain QVariant() marks the end as empty.
    setBounds(control, from.isValid() ? QVariant(from) : QVariant(), to.isValid() ? QVariant(to) : QVariant());
}

// Both ends are read before anything is stored, so an error in the second cannot leave a
// half-changed pair. "10" with an empty second text stores 10 and an empty end, which between()
// later ignores.
QString Values::setNumbers(const QString &control, const QString &caption, const QString &from, const QString &to)
{
    QVariant ends[2];
    const QString texts[2] = {from.trimmed(), to.trimmed()};
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            continue;
        bool ok = false;
        const Money m = Money::fromString(texts[i], &ok);
        // Both texts go to a single arg() call, so a typed "%2" is shown as typed and not taken as
        // a place marker.
        if (!ok)
            return QStringLiteral("Το «%1» στο πεδίο «%2» δεν είναι αριθμός.").arg(texts[i], caption);
        ends[i] = QVariant::fromValue(m);
    }
    setBounds(control, ends[0], ends[1]);
    return QString();
}

void Values::clear() { *this = Values(); }

bool Values::bothBounds(const QString &control) const
{
    const auto b = m_bounds.value(control);
    return b.first.isValid() && !b.first.isNull() && b.second.isValid() && !b.second.isNull();
}

// ---- the text shapes -------------------------------------------------------------------

QString textCondition(const Dialect &d, const QString &column, const QString &typed, TextMatch match, const QString &key, QVariantMap &binds,
                      const FoldedIndexes *indexes)
{
    // The typed text is folded here and the column by the dialect's expression, so the two sides
    // compare in the same form.
    const QString folded = greekFold(typed);
    const QString expr = d.fold(column);
    if (match == TextMatch::Contains) {
        binds.insert(key, likeContains(folded));
        return QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(expr, key);
    }
    if (match == TextMatch::LiteralPrefix) {
        const QString range = foldedPrefixRange(d, expr, folded, key, binds);
        binds.insert(key, likePrefix(folded));
        return QStringLiteral("(%1 AND %2 LIKE :%3 ESCAPE '\\')").arg(range, expr, key);
    }
    // Prefix and Pattern differ only in the operator given here; the range and the escape handling
    // below serve both.
    const PreparedPattern p =
        ServerModeModel::preparePattern(match == TextMatch::Prefix ? FilterOp::StartsWith : FilterOp::Like, folded, PatternRules::Typed);
    // The literal part before the first wildcard: a range on the folded index.
    QString literal;
    // For "ab%c" the literal is "ab"; for "%ab" it is empty, as no fixed beginning exists to
    // narrow the search.
    for (QChar c : folded) {
        if (c == u'%' || c == u'_')
            break;
        literal += c;
    }
    QString cond = foldedPrefixRange(d, expr, literal, key, binds);
    // No joiner is added between the candidates and the range, so the candidates' fragment has to
    // bring its own.
    if (indexes)
        cond.prepend(foldedRangeCandidates(d, *indexes, column, literal, key, binds));
    // The range may be empty, and then the LIKE must stand alone without a leading AND.
    if (!cond.isEmpty())
        cond += QStringLiteral(" AND ");
    cond += QStringLiteral("%1 LIKE :%2").arg(expr, key);
    if (p.escaped)
        cond += QStringLiteral(" ESCAPE '\\'");
    binds.insert(key, p.value);
    return u'(' + cond + u')';
}

// ---- the builder -----------------------------------------------------------------------

ConditionBuilder::ConditionBuilder(const Dialect &dialect, QVariantMap &binds, const QString &prefix)
    : m_dialect(dialect), m_binds(binds), m_prefix(prefix)
{
}

// The counter only goes up, so one builder never gives the same name twice. Two builders with the
// same prefix on one map would overwrite each other's values.
QString ConditionBuilder::key() { return m_prefix + QString::number(m_next++); }

QString ConditionBuilder::bind(const QVariant &value)
{
    const QString k = key();
    m_binds.insert(k, value);
    return u':' + k;
}

void ConditionBuilder::text(const QString &column, const QString &typed, TextMatch match)
{
    if (!typed.isEmpty())
        m_parts << textCondition(m_dialect, column, typed, match, key(), m_binds, m_folded);
}

void ConditionBuilder::equals(const QString &column, const QVariant &value)
{
    // An empty value means no choice was made, but 0 is a real value and gives "column = 0".
    if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
        m_parts << column + QStringLiteral(" = ") + bind(value);
}

void ConditionBuilder::between(const QString &column, const QVariant &from, const QVariant &to)
{
    // The ends are not swapped: from 20 to 10 yields a BETWEEN that no row meets.
    if (!from.isValid() || from.isNull() || !to.isValid() || to.isNull())
        return;
    const QString k = key();
    m_binds.insert(k + QStringLiteral("_lo"), from);
    m_binds.insert(k + QStringLiteral("_hi"), to);
    m_parts << QStringLiteral("%1 BETWEEN :%2_lo AND :%2_hi").arg(column, k);
}

void ConditionBuilder::days(const QString &column, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    // Whole days: a row late on the last day is in, and the column's order answers it.
    const QString k = key();
    m_binds.insert(k + QStringLiteral("_lo"), from);
    // Days 3 to 5 are bound as 3 and 6, the upper one excluded, so all of day 5 is inside.
    m_binds.insert(k + QStringLiteral("_hi"), to.addDays(1));
    m_parts << QStringLiteral("(%1 >= :%2_lo AND %1 < :%2_hi)").arg(column, k);
}

// Cleared also accepts NULL, which "= 0" alone would leave out. Grey matches neither branch and
// adds nothing.
void ConditionBuilder::flag(const QString &column, Tri state)
{
    // On the column itself, not through COALESCE: the planner then estimates it from the
    // column's statistics. A blind guess per flag made PostgreSQL expect a single row and
    // sort the whole table for a page it could read in key order.
    if (state == Tri::Ticked)
        m_parts << QStringLiteral("%1 = 1").arg(column);
    else if (state == Tri::Cleared)
        m_parts << QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(column);
}

void ConditionBuilder::idList(const QString &column, const QString &commaList, bool emptyKeepsNone)
{
    const QString list = commaList.trimmed();
    // A list of blanks counts as empty after trimming. For ids() that means no filter; for
    // allowedIds() it falls to the next test and keeps no rows.
    if (list.isEmpty() && !emptyKeepsNone)
        return;
    // A malformed list must not simply be skipped, since leaving out the condition would return
    // more rows than asked for.
    if (list.isEmpty() || !IdList::isValid(list)) {
        m_parts << QStringLiteral("1 = 0");
        return;
    }
    const QString k = key();
    // The whole list is bound as one value under one name, however many ids it holds.
    m_binds.insert(k, list);
    m_parts << inIdList(m_dialect, column, u':' + k);
}

void ConditionBuilder::ids(const QString &column, const QString &commaList) { idList(column, commaList, false); }

void ConditionBuilder::allowedIds(const QString &column, const QString &commaList) { idList(column, commaList, true); }

void ConditionBuilder::anyText(const QStringList &columns, const QString &typed, TextMatch match)
{
    if (typed.isEmpty() || columns.isEmpty())
        return;
    QStringList any;
    // Each column takes its own key, because textCondition stores its values under that key. The
    // folded indexes are not passed on here, so these conditions have no candidates part.
    for (const QString &column : columns)
        any << textCondition(m_dialect, column, typed, match, key(), m_binds);
    m_parts << u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

void ConditionBuilder::anyBetween(const QStringList &columns, const QVariant &from, const QVariant &to)
{
    if (columns.isEmpty() || !from.isValid() || from.isNull() || !to.isValid() || to.isNull())
        return;
    const QString k = key();
    m_binds.insert(k + QStringLiteral("_lo"), from);
    m_binds.insert(k + QStringLiteral("_hi"), to);
    QStringList any;
    // All columns share one pair of bound values. A NULL column matches a range such as -5 to 5
    // here, while between() would leave that row out.
    for (const QString &column : columns)
        any << QStringLiteral("COALESCE(%1, 0) BETWEEN :%2_lo AND :%2_hi").arg(column, k);
    m_parts << u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

void ConditionBuilder::anyEquals(const QStringList &columns, const QVariant &value)
{
    if (columns.isEmpty() || !value.isValid() || value.isNull() || value.toString().isEmpty())
        return;
    const QString v = bind(value);
    QStringList any;
    for (const QString &column : columns)
        any << column + QStringLiteral(" = ") + v;
    // The parentheses are needed because sql() joins the parts with AND, which binds tighter than
    // OR.
    m_parts << u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

void ConditionBuilder::anyFlag(const QStringList &columns)
{
    if (columns.isEmpty())
        return;
    QStringList any;
    for (const QString &column : columns)
        any << column + QStringLiteral(" = 1");
    m_parts << u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

// The fragment is joined as it stands, so one with an OR at its top level must bring its own
// parentheses.
void ConditionBuilder::add(const QString &fragment)
{
    if (!fragment.isEmpty())
        m_parts << fragment;
}

// Both ends of a pair are read under control; control2 is not used here. The shape decides which
// store of Values is read, so a panel must fill the matching one: setId for Equals, setBounds,
// setDays or setNumbers for the pairs.
void ConditionBuilder::add(const Criterion &c, const Values &v)
{
    const QString control = QString::fromLatin1(c.control);
    const QString column = QString::fromLatin1(c.column);
    switch (c.shape) {
    case Shape::Text: text(column, v.text(control), c.match); break;
    case Shape::Equals: equals(column, v.id(control)); break;
    case Shape::Range: {
        const auto b = v.bounds(control);
        between(column, b.first, b.second);
        break;
    }
    case Shape::Days: {
        const auto b = v.bounds(control);
        // An empty end converts to an invalid QDate, on which days() adds nothing.
        days(column, b.first.toDate(), b.second.toDate());
        break;
    }
    case Shape::Flag: flag(column, v.tri(control)); break;
    }
}

void ConditionBuilder::add(const QList<Criterion> &criteria, const Values &values)
{
    for (const Criterion &c : criteria)
        add(c, values);
}

// "1 = 1" lets a caller put the result after WHERE, or join more with AND, without testing for an
// empty panel.
QString ConditionBuilder::sql() const { return m_parts.isEmpty() ? QStringLiteral("1 = 1") : m_parts.join(QStringLiteral(" AND ")); }

} // namespace kovira::criteria
