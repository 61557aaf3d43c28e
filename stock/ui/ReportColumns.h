#pragma once

// The small helpers the stock report windows share: a grid column by field, caption and
// type, and a day edit's value as the procedures take it.
#include "core/model/grid/GridColumn.h"

#include <QDate>
#include <QVariant>

namespace kovira::stockui {

inline GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true,
                      SummaryKind summary = SummaryKind::None)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.visible = visible;
    c.summary = summary;
    return c;
}

// A null date goes as NULL.
inline QVariant day(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

} // namespace kovira::stockui
