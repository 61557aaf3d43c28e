#pragma once

// The small helpers the stock report windows share: a grid column by field, caption and
// type, a day edit's value as the procedures take it, and the filter tab's small parts.
#include "core/model/grid/GridColumn.h"

#include <QDate>
#include <QFormLayout>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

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

// A lookup's key, NULL when none is chosen.
inline QVariant key(const QVariant &v) { return v.isNull() ? QVariant() : v; }

// The product code the report form's "code1" holds, as typed.
inline QString typedCode(const QWidget *form)
{
    const auto *e = form->findChild<QLineEdit *>(QStringLiteral("code1"));
    return e ? e->text().trimmed() : QString();
}

// A row of a filter tab hidden with its label.
inline void hideRow(QFormLayout *layout, QWidget *field)
{
    if (!field)
        return;
    field->hide();
    if (QWidget *label = layout->labelForField(field))
        label->hide();
}

} // namespace kovira::stockui
