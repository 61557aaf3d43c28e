/*
 * Builds what the tool windows share: a bold heading label, made without a parent for the caller
 * to place, and a read-only grid column.
 */
#include "products/ui/ToolForms.h"

#include <QLabel>

namespace kovira {

QLabel *toolHeading(const QString &text)
{
    auto *header = new QLabel(text);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    return header;
}

GridColumn shownColumn(const QString &field, const QString &caption, ColumnType type, int width, bool visible)
{
    GridColumn c(field, caption, type);
    c.width = width;
    c.readOnly = true;
    c.visible = visible;
    return c;
}

} // namespace kovira
