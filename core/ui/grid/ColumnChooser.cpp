/*
 * Shows a grid's hidden columns in a small tool window and lets the user bring one back. The
 * dialog knows no grid: one callback supplies the hidden columns, another shows a field on double
 * click, and a drag carries the field name for a header to take. The owner calls refresh after a
 * column is shown or hidden.
 */
#include "core/ui/grid/ColumnChooser.h"

#include "core/ui/grid/DataGrid.h"

#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {

// Each item shows the column's title and keeps its field name in UserRole; that name is what the
// callback and the drag receive.
class HiddenColumnsList : public QListWidget {
public:
    HiddenColumnsList(std::function<void(const QString &)> show, QWidget *parent) : QListWidget(parent), m_show(std::move(show))
    {
        setObjectName(QStringLiteral("HiddenColumns"));
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    QStringList mimeTypes() const override { return {QLatin1String(DataGrid::ColumnMime)}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        auto *m = new QMimeData;
        // One column travels per drag, the first item given, as the UTF-8 field name that
        // GridHeader::dropEvent reads.
        if (!items.isEmpty())
            m->setData(QLatin1String(DataGrid::ColumnMime), items.first()->data(Qt::UserRole).toString().toUtf8());
        return m;
    }
    void dropEvent(QDropEvent *event) override { event->ignore(); } // columns come here from the header only
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (QListWidgetItem *it = itemAt(event->position().toPoint()))
            m_show(it->data(Qt::UserRole).toString());
    }

private:
    std::function<void(const QString &)> m_show;
};

} // namespace

ColumnChooser::ColumnChooser(QWidget *owner, std::function<QList<Column>()> hiddenColumns, std::function<void(const QString &field)> showColumn)
    : QDialog(owner, Qt::Tool), m_hiddenColumns(std::move(hiddenColumns))
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Διαμόρφωση Στηλών"));
    auto *tabs = new QTabWidget(this);
    m_list = new HiddenColumnsList(std::move(showColumn), tabs);
    tabs->addTab(m_list, QStringLiteral("Ενεργές Στήλες"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(tabs);
    resize(220, 320);
    // Needs both the callback and the list, so it runs last.
    refresh();
}

void ColumnChooser::refresh()
{
    m_list->clear();
    for (const Column &c : m_hiddenColumns()) {
        auto *item = new QListWidgetItem(c.title, m_list);
        item->setData(Qt::UserRole, c.field);
    }
}

} // namespace kovira
