#pragma once

#include "parties/model/PartyLists.h"

#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QHBoxLayout;
class QPushButton;

namespace kovira {

class DataGrid;
class GridTableModel;

// A child list of a party in a DataGrid with its navigator (insert, delete, post):
// typed cells go to the list's rows, which post through the list's store procedure.
class PartyListGrid : public QWidget {
    Q_OBJECT
public:
    PartyListGrid(parties::PartyChildList &list, const QString &name, QWidget *parent = nullptr);

    parties::PartyChildList &list() { return m_list; }
    DataGrid *grid() const { return m_grid; }
    // Shows the list's rows again.
    void refill();
    // The model row of the focused grid row, or -1.
    int focusedRow() const;
    // The text a cell shows (a lookup field shows the name of its id), or "" for no cell.
    QString cellText(int row, const QString &field) const;
    // A further button of the navigator, named after the grid.
    QPushButton *addButton(const QString &suffix, const QString &text);

    // Run by the navigator; the owner supplies the new row's defaults and the confirmation.
    std::function<int()> insertRow;
    std::function<void(int row)> deleteRow;
    std::function<void()> postRows;
    // After a typed cell went to the list's row (product and customer lookups on entry).
    std::function<void(int row, const QString &field)> cellChanged;

private:
    parties::PartyChildList &m_list;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QAbstractItemDelegate *m_delegate = nullptr;
    QHBoxLayout *m_nav = nullptr;
    bool m_filling = false;
};

} // namespace kovira
