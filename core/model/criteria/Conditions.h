#pragma once

// The one condition builder of the search panels and managers: a panel's criteria are data
// (a table of Criterion rows naming a control, a shape and a column) and the values the user
// filled (Values, by control name); the builder renders each filled criterion as a fixed SQL
// fragment with its values bound, and joins them with AND. Nothing typed ever reaches the
// SQL text.
//
//     criteria::Values v;                       // what the panel holds
//     v.setText("code", "ab");
//     v.setDays("date1", from, to);
//     QVariantMap binds;
//     criteria::ConditionBuilder b(db.dialect(), binds, "st");
//     b.add(myCriteria(), v);                   // the table's filled rows
//     b.visibleShops("t.shop_id", shops);       // fixed parts as calls
//     const QString where = b.sql();            // "1 = 1" when nothing is filled
//
// The rules are the same everywhere: a pair with one end adds nothing; texts fold Greek and
// Latin case and accents (kfold); dates are bound as dates and a "to" day is included as
// "< to + 1 day"; id lists are validated and bound.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Dialect;
struct FoldedIndexes;
} // namespace kovira

namespace kovira::criteria {

// Three-state check boxes: grey adds nothing.
enum class Tri { Grey, Ticked, Cleared };

// How a typed text meets its column (both sides folded).
enum class TextMatch {
    Prefix,   // begins with the text; a typed "%" or "_" stays a wildcard
    Pattern,  // the whole text is a LIKE pattern with the user's own "%" and "_"
    Contains, // anywhere inside, every typed character literal
    LiteralPrefix, // begins with the text, every typed character literal
};

enum class Shape {
    Text,   // TextMatch of the criterion
    Equals, // the column equals the chosen id or value
    Range,  // between two bounds, both included; only with both
    Days,   // the day of the column between two days, both included; only with both
    Flag,   // three-state: ticked 1, cleared 0 or empty
};

// One criterion of a panel. control2 is the upper bound of a pair, else empty.
struct Criterion {
    const char *control;
    const char *control2;
    Shape shape;
    const char *column;
    TextMatch match = TextMatch::Prefix;
};

// The values of a panel by control name. An empty text, a null id and a grey box are not
// stored: they add nothing.
class Values {
public:
    void setText(const QString &control, const QString &text);
    // A null, invalid or empty id clears it.
    void setId(const QString &control, const QVariant &id);
    void setTri(const QString &control, Tri state);
    void setBounds(const QString &control, const QVariant &from, const QVariant &to);
    // A day pair; an invalid day is an empty end.
    void setDays(const QString &control, const QDate &from, const QDate &to);
    // Two typed numbers (Greek comma or point; empty ends allowed) as exact amounts. Empty
    // when taken; else the message naming `caption`, and the pair keeps its previous ends.
    QString setNumbers(const QString &control, const QString &caption, const QString &from, const QString &to);
    void clear();

    QString text(const QString &control) const { return m_texts.value(control); }
    QVariant id(const QString &control) const { return m_ids.value(control); }
    Tri tri(const QString &control) const { return m_tris.value(control, Tri::Grey); }
    QPair<QVariant, QVariant> bounds(const QString &control) const { return m_bounds.value(control); }
    bool bothBounds(const QString &control) const;

private:
    QHash<QString, QString> m_texts;
    QHash<QString, QVariant> m_ids;
    QHash<QString, Tri> m_tris;
    QHash<QString, QPair<QVariant, QVariant>> m_bounds;
};

class ConditionBuilder {
public:
    // Bind names are `prefix` and a running number (":st0", ":st1_lo" …), so two builders
    // with other prefixes can fill one map.
    ConditionBuilder(const Dialect &dialect, QVariantMap &binds, const QString &prefix);

    const Dialect &dialect() const { return m_dialect; }
    // A fresh bind name (without the colon), and a value bound under one (":name").
    QString key();
    QString bind(const QVariant &value);

    // The folded indexes a text prefix takes its candidates from (foldedRangeCandidates);
    // kept by address, so they outlive the builder.
    void setFoldedIndexes(const FoldedIndexes *indexes) { m_folded = indexes; }

    // Each adds its condition only when filled.
    void text(const QString &column, const QString &typed, TextMatch match);
    void equals(const QString &column, const QVariant &value);
    void between(const QString &column, const QVariant &from, const QVariant &to);
    void days(const QString &column, const QDate &from, const QDate &to);
    void flag(const QString &column, Tri state);
    // A comma list of ids: empty adds nothing; a list that is not one keeps no rows.
    void ids(const QString &column, const QString &commaList);
    // The ids a user may see (storages of a list, shops): an empty or unreadable list
    // keeps no rows.
    void allowedIds(const QString &column, const QString &commaList);
    // The user's visible shops, as allowedIds.
    void visibleShops(const QString &column, const QString &commaList) { allowedIds(column, commaList); }
    // Several columns, any one of them answering (ORed); each adds only when filled.
    // A missing value counts as 0 for anyBetween (both ends included, never swapped).
    void anyText(const QStringList &columns, const QString &typed, TextMatch match);
    void anyBetween(const QStringList &columns, const QVariant &from, const QVariant &to);
    void anyEquals(const QStringList &columns, const QVariant &value);
    // Any of the flag columns is 1; nothing for no column.
    void anyFlag(const QStringList &columns);
    // A fixed fragment; its values go through bind() or key().
    void add(const QString &fragment);
    // Every filled criterion of a table, in its order.
    void add(const Criterion &criterion, const Values &values);
    void add(const QList<Criterion> &criteria, const Values &values);

    bool isEmpty() const { return m_parts.isEmpty(); }
    QStringList parts() const { return m_parts; }
    // The parts joined with AND; "1 = 1" when there are none.
    QString sql() const;

private:
    void idList(const QString &column, const QString &commaList, bool emptyKeepsNone);

    const Dialect &m_dialect;
    QVariantMap &m_binds;
    QString m_prefix;
    int m_next = 0;
    QStringList m_parts;
    const FoldedIndexes *m_folded = nullptr;
};

// The condition that kfold(column) matches a typed text, every value bound in binds under
// `key`. Prefix: the literal part before a typed wildcard is also a range on the folded
// index; "\", "[" and "]" match themselves and ESCAPE comes only when the pattern holds a
// "\". Contains escapes every typed "%", "_" and "\" (likeEscape). With `indexes` that
// cover the column, the range's rows come from its index (foldedRangeCandidates).
QString textCondition(const Dialect &dialect, const QString &column, const QString &typed, TextMatch match, const QString &key,
                      QVariantMap &binds, const FoldedIndexes *indexes = nullptr);

} // namespace kovira::criteria
