#include "parties/ui/PartyListGrid.h"

#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using parties::PartyChildList;

namespace {

QList<GridColumn> columnsOf(PartyChildList::Kind kind)
{
    const QStringList f = PartyChildList::fields(kind), c = PartyChildList::captions(kind);
    QList<GridColumn> cols;
    for (int i = 0; i < f.size(); ++i) {
        const bool id = f.at(i).endsWith(QLatin1String("_id"), Qt::CaseInsensitive);
        GridColumn col(f.at(i), c.at(i), id ? ColumnType::Integer : ColumnType::Text);
        // The name and the tax office of a branch are kept but not shown.
        col.visible = !(f.at(i) == QLatin1String("Branch_Name") || f.at(i) == QLatin1String("Branch_doy_id"));
        cols << col;
    }
    return cols;
}

} // namespace

PartyListGrid::PartyListGrid(PartyChildList &list, const QString &name, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QHBoxLayout;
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
    nav->addStretch();
    layout->addLayout(nav);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(name + QStringLiteral("_grid"));
    m_model = new GridTableModel(columnsOf(list.kind()), this);
    m_grid->setModel(m_model);
    m_grid->setEditing(true);
    layout->addWidget(m_grid);

    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &value) {
        if (!m_filling)
            m_list.setValue(row, field, value);
    });
    connect(insert, &QPushButton::clicked, this, [this] {
        const int row = insertRow ? insertRow() : m_list.addRow();
        refill();
        m_grid->setFocusedRow(row);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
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
    const QStringList f = PartyChildList::fields(m_list.kind());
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

} // namespace kovira
