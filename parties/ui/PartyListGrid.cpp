/*
 * Shows a PartyChildList as an editable grid under a row of small buttons. The list owns the data
 * and the grid model holds a copy, which refill() rebuilds whole from the list. An edited cell
 * travels back through checkValue and, if accepted, setValue. Lookup fields store an id, which the
 * delegate shows as a name and edits through a combo box. What insert, delete and post do is set
 * by the owner through callbacks, though insert falls back to adding a row to the list.
 */
#include "parties/ui/PartyListGrid.h"

#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "core/ui/grid/GridDelegate.h"
#include "core/ui/grid/GridServices.h"
#include "core/model/util/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kovira {

using parties::PartyChildList;

namespace {

// Lookup fields of the list show the name of the id and are edited by picking a name.
class LookupDelegate : public GridDelegate {
public:
    LookupDelegate(PartyChildList &list, const GridDataModel &model, QObject *parent)
        : GridDelegate(parent), m_list(list), m_model(model)
    {
    }

    const PartyChildList::LookupItems *itemsOf(const QModelIndex &index) const
    {
        // Null means "not a lookup field"; the other methods then fall back to the plain cell
        // behaviour.
        if (!index.isValid() || index.column() >= m_model.columnCount())
            return nullptr;
        return m_list.lookup(m_model.column(index.column()).field);
    }

    QString textFor(const QModelIndex &index) const
    {
        if (const auto *items = itemsOf(index))
            return PartyChildList::lookupText(*items, index.data(Qt::EditRole));
        return index.data(Qt::DisplayRole).toString();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *items = itemsOf(index);
        if (!items)
            return GridDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        // The blank entry at index 0 carries no id, so picking it clears the field.
        box->addItem(QString(), QVariant());
        for (const auto &item : *items)
            box->addItem(item.second, item.first);
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box || !itemsOf(index))
            return GridDelegate::setEditorData(editor, index);
        // Ids are compared as text, so the same number matches whatever integer type holds it.
        // With ids 3 and 7 in the list, a stored 7 selects index 2; an id not in the list leaves
        // the blank entry at 0 selected.
        const QString id = index.data(Qt::EditRole).toString();
        int at = 0;
        for (int i = 1; i < box->count(); ++i)
            if (box->itemData(i).toString() == id)
                at = i;
        box->setCurrentIndex(at);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box || !itemsOf(index))
            return GridDelegate::setModelData(editor, model, index);
        model->setData(index, box->currentData(), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the text with the raw cell value, so the name has to replace it
        // afterwards.
        QStyledItemDelegate::initStyleOption(option, index);
        if (itemsOf(index))
            option->text = textFor(index);
    }

private:
    // Both are held by reference and must outlive the delegate.
    PartyChildList &m_list;
    const GridDataModel &m_model;
};

} // namespace

PartyListGrid::PartyListGrid(PartyChildList &list, const QString &name, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QHBoxLayout;
    m_nav = nav;
    auto button = [&](const QString &objectName, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name + objectName);
        b->setProperty("dataNavigator", true);
        nav->addWidget(b);
        return b;
    };
    QPushButton *insert = button(QStringLiteral("_insert"), QStringLiteral("+"));
    QPushButton *remove = button(QStringLiteral("_delete"), QStringLiteral("-"));
    QPushButton *post = button(QStringLiteral("_post"), QStringLiteral("✓"));
    QPushButton *exportButton = nullptr;
    if (list.desc().exportable)
        exportButton = button(QStringLiteral("_export"), QStringLiteral("Excel"));
    nav->addStretch();
    layout->addLayout(nav);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(name + QStringLiteral("_grid"));
    m_model = new GridTableModel(list.desc().gridColumns(), this);
    m_grid->setModel(m_model);
    m_grid->setEditing(true);
    // Parented to this widget because a view does not take ownership of its delegate.
    m_delegate = new LookupDelegate(list, *m_model, this);
    m_grid->view()->setItemDelegate(m_delegate);
    layout->addWidget(m_grid);

    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &value) {
        // Edits reported while refill() loads the model are not the user's and must not go back to
        // the list.
        if (m_filling)
            return;
        const QString refused = m_list.checkValue(row, field, value);
        if (!refused.isEmpty()) {
            ShowMessageBox(window()->windowTitle(), refused, QString(), false, false, true, QStringLiteral("Error"));
            // The cell shows the row's value again; the row keeps it.
            QMetaObject::invokeMethod(this, [this, row] {
                // Queued so that the rows are replaced only after the model has finished reporting
                // this edit.
                refill();
                m_grid->setFocusedRow(row);
            }, Qt::QueuedConnection);
            return;
        }
        // Stored before cellChanged runs, so the callback can already read the new value from the
        // list.
        m_list.setValue(row, field, value);
        if (cellChanged)
            cellChanged(row, field);
    });
    if (exportButton)
        connect(exportButton, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(insert, &QPushButton::clicked, this, [this] {
        const int row = insertRow ? insertRow() : m_list.addRow();
        // The model must hold the new row before it can take the focus.
        refill();
        m_grid->setFocusedRow(row);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // There is no refill here, so deleteRow itself has to bring the grid up to date after
        // removing a row.
        if (deleteRow && focusedRow() >= 0)
            deleteRow(focusedRow());
    });
    connect(post, &QPushButton::clicked, this, [this] {
        if (postRows)
            postRows();
    });
}

void PartyListGrid::refill()
{
    m_filling = true;
    // Values are passed by position, so fields() and gridColumns() must keep the same order.
    const QStringList f = m_list.desc().fields();
    QList<QVariantList> rows;
    for (int r = 0; r < m_list.rowCount(); ++r) {
        QVariantList row;
        for (const QString &field : f)
            row << m_list.value(r, field);
        rows << row;
    }
    m_model->setRows(rows);
    m_filling = false;
}

int PartyListGrid::focusedRow() const { return m_grid->focusedRow(); }

QString PartyListGrid::cellText(int row, const QString &field) const
{
    const int column = m_model->columnIndex(field);
    if (row < 0 || row >= m_model->rowCount() || column < 0)
        return {};
    // The cast holds because the constructor sets m_delegate to a LookupDelegate.
    return static_cast<LookupDelegate *>(m_delegate)->textFor(m_model->index(row, column));
}

QPushButton *PartyListGrid::addButton(const QString &suffix, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName() + suffix);
    // The stretch is the last item of the bar, so inserting before it keeps buttons together on
    // the left: with three buttons and the stretch the count is 4, and the new one goes in at 3.
    m_nav->insertWidget(m_nav->count() - 1, b);
    return b;
}

} // namespace kovira
