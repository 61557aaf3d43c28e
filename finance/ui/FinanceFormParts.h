#pragma once

// Small parts the finance entry windows and their managers share.
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/ReportForm.h"
#include "core/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace kovira::finance::parts {

// A lookup box: an empty item, then the items.
inline void fill(QComboBox *box, const lists::Items &items, bool withEmpty = true)
{
    box->clear();
    if (withEmpty)
        box->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        box->addItem(title, id);
}

// The item of `id`, or the first one.
inline void choose(QComboBox *box, qint64 id)
{
    const int i = id > 0 ? box->findData(id) : -1;
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A window opened to view only: its main panel, delete and store disabled.
inline void viewOnly(QWidget *form, QWidget *panel)
{
    panel->setEnabled(false);
    for (const char *name : {"delete_btn", "store_btn"})
        if (auto *b = form->findChild<QPushButton *>(QString::fromLatin1(name)))
            b->setEnabled(false);
}

// The manager's row menu in place of the grid's own.
inline void useRowMenu(ReportForm *form, QMenu *menu)
{
    DataGrid *grid = form->grid();
    QObject::disconnect(grid->view(), &QWidget::customContextMenuRequested, grid, nullptr);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, form,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->view()->viewport()->mapToGlobal(pos)); });
}

} // namespace kovira::finance::parts
