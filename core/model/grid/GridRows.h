#pragma once

// What a grid hands to its exports and prints: the columns as shown (visible, in their
// visual order, with their widths) and every row with all groups expanded, values in
// their native types. Grids, server-mode grids and pivot grids all give it.

#include "core/model/grid/GridColumn.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {

struct GridOutputRow {
    enum Kind { Data, Group, Summary };
    Kind kind = Data;
    int level = 0;        // Group: 0 outermost; Data: the number of group levels above it
    QString text;         // Group: its caption
    QVariantList values;  // Data and Summary: one native value per output column
};

class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // Visible columns in visual order; width is the shown width in pixels.
    virtual QList<GridColumn> outputColumns() const = 0;
    // Rows forEachOutputRow will give (group and summary rows included).
    virtual qint64 outputRowCount() const = 0;
    // Every row in order; fn returns false to stop. False when stopped.
    virtual bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const = 0;
};

// Adds up one column's values for its summary kind, one value at a time.
class SummaryAccumulator {
public:
    SummaryAccumulator() = default;
    SummaryAccumulator(ColumnType type, SummaryKind kind) : m_type(type), m_kind(kind) {}
    void add(const QVariant &value);
    QVariant result() const;

private:
    ColumnType m_type = ColumnType::Decimal;
    SummaryKind m_kind = SummaryKind::Sum;
    qint64 m_count = 0;
    qint64 m_moneyRaw = 0; // Money sum as raw units
    qint64 m_intSum = 0;
    double m_dblSum = 0;
    bool m_overflow = false;
    QVariant m_best;
};

// The footer summary of one column over values (nulls skipped): Sum and Average of Money
// exact, Count of non-null values; null when there is nothing to summarise.
QVariant summarise(const GridColumn &column, const QList<QVariant> &values);

// The text a footer shows for a summary value.
QString summaryText(const GridColumn &column, const QVariant &value);

} // namespace kovira
