#pragma once

// The column chooser ("Διαμόρφωση Στηλών") of a grid: the hidden columns the user may show,
// by title; a double click shows one, and one dragged from the list onto a GridHeader goes
// there (the grid handles the drop of DataGrid::ColumnMime). DataGrid owns one, and so can
// any other grid over a header.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QListWidget;

namespace kovira {

class ColumnChooser : public QDialog {
public:
    struct Column {
        QString field;
        QString title;
    };
    ColumnChooser(QWidget *owner, std::function<QList<Column>()> hiddenColumns, std::function<void(const QString &field)> showColumn);
    QListWidget *hiddenList() const { return m_list; }
    // Lists the hidden columns again.
    void refresh();

private:
    std::function<QList<Column>()> m_hiddenColumns;
    QListWidget *m_list = nullptr;
};

// ShowColumnCustomization (GridServices.h) for a grid of another kind: the hint, then the
// chooser shown.
void ShowColumnCustomization(ColumnChooser *chooser);

} // namespace kovira
