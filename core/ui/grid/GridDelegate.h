#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace kovira {

// The cell editors of the grid, by column type: yes/no as "Ναι"/"Όχι", numbers typed with
// the Greek comma (or a point), dates day/month/year, texts no longer than their column
// (EditorLimits::current()). A typed value the column cannot take is refused at the cell,
// the message naming the column, and the cell stays open for the correction.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Empty when the text typed in a cell suits its column, else the refusal to show.
    static QString refusal(const QModelIndex &index, const QString &typed);

    // Shows a refusal; a message box unless replaced (tests).
    static std::function<void(const QString &message)> &showRefusal();

protected:
    // Tab and Shift+Tab in a cell being typed open the next (previous) cell; Enter ends
    // the typing and goes on to the next cell where the view walks cells on Enter.
    bool eventFilter(QObject *object, QEvent *event) override;
};

} // namespace kovira
