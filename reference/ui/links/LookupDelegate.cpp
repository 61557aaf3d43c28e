/*
 * Shows stored codes as readable text in grid cells and edits them through a combo box. Each step
 * starts from itemsOf(), which maps the column's bound field to its list of choices; in the editor
 * methods a column without a list goes to GridDelegate. The combo box carries the stored value as
 * item data, so setEditorData() and setModelData() exchange values while the user sees texts.
 */
#include "reference/ui/links/LookupDelegate.h"

#include "core/model/grid/GridModel.h"

#include <QComboBox>

namespace kovira::reference {

// The result points into m_items, so it must not be kept across a setItems() call, which can move
// the entries.
const LookupItems *LookupDelegate::itemsOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const QString field = index.model()->headerData(index.column(), Qt::Horizontal, GridDataModel::FieldRole).toString().toLower();
    auto it = m_items.constFind(field);
    return it == m_items.constEnd() ? nullptr : &*it;
}

QString LookupDelegate::textOf(const QModelIndex &index) const
{
    const LookupItems *items = itemsOf(index);
    if (!items)
        return index.data(Qt::DisplayRole).toString();
    const QVariant v = index.data(Qt::EditRole);
    if (v.isNull())
        return {};
    // Both sides are compared as strings, so an integer 2 from the table matches a choice keyed
    // "2".
    for (const auto &item : *items)
        if (item.first.toString() == v.toString())
            return item.second;
    // A value outside the list (a row of another time) still shows what is stored.
    return index.data(Qt::DisplayRole).toString();
}

bool LookupDelegate::isStruckOut(const QModelIndex &index, bool selected) const
{
    if (m_strikeField.isEmpty() || selected || !index.isValid())
        return false;
    const QAbstractItemModel *model = index.model();
    for (int c = 0; c < model->columnCount(index.parent()); ++c)
        if (model->headerData(c, Qt::Horizontal, GridDataModel::FieldRole).toString().toLower() == m_strikeField) {
            const QModelIndex flag = index.siblingAtColumn(c);
            // A null flag converts to false, so its row counts as off and is struck out too.
            return flag.isValid() && !flag.data(Qt::EditRole).toBool();
        }
    return false;
}

void LookupDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isStruckOut(index, option->state & QStyle::State_Selected))
        option->font.setStrikeOut(true);
    // The base call above fills in the plain display text, so the lookup text has to be set after
    // it.
    if (itemsOf(index))
        option->text = textOf(index);
}

QWidget *LookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const LookupItems *items = itemsOf(index);
    if (!items)
        return GridDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    // The blank entry carries an invalid QVariant; picking it is how a user empties the cell.
    box->addItem(QString(), QVariant());
    for (const auto &item : *items)
        box->addItem(item.second, item.first);
    return box;
}

void LookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !itemsOf(index)) {
        GridDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    // Index 0 is the blank entry, where a null or unlisted value leaves the box.
    int at = 0;
    for (int i = 1; i < box->count(); ++i)
        if (!v.isNull() && box->itemData(i).toString() == v.toString())
            at = i;
    box->setCurrentIndex(at);
}

void LookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !itemsOf(index)) {
        GridDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, box->currentData(), Qt::EditRole);
}

} // namespace kovira::reference
