#pragma once

#include "reference/model/links/LinkTables.h"

#include <QHash>
#include "core/ui/grid/GridDelegate.h"

namespace kovira::reference {

// Lookup columns of a grid: the cell shows the text of its stored value and is edited with
// a list of the allowed values only (nothing else can be typed). Columns are found by
// their bound field, so moving or hiding columns does not matter.
class LookupDelegate : public GridDelegate {
    Q_OBJECT
public:
    using GridDelegate::GridDelegate;

    void setItems(const QString &field, LookupItems items) { m_items.insert(field.toLower(), std::move(items)); }
    const LookupItems *itemsOf(const QModelIndex &index) const;
    // The text a lookup cell shows for its value (the value itself for other columns).
    QString textOf(const QModelIndex &index) const;
    // Rows whose flag column is off are drawn struck out, unless selected.
    void setStrikeOutWhenOff(const QString &flagField) { m_strikeField = flagField.toLower(); }
    bool isStruckOut(const QModelIndex &index, bool selected) const;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QHash<QString, LookupItems> m_items; // lower-cased field -> choices
    QString m_strikeField;
};

} // namespace kovira::reference
