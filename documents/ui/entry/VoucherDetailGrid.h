#pragma once

// The line grid of the entry form: Enter walks the cells of a line that take input and
// then opens the next line, or with "Αλλαγή Γραμμής" goes straight to the next line; a
// product filled into a line moves on the same way; a line can never be started below
// the first free line, and reaching another line puts its product-code cell in edit.

#include "core/model/grid/GridRows.h"
#include "core/ui/frame/FrameHooks.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace kovira {
class ColumnChooser;
class GridHeader;
} // namespace kovira

namespace kovira::docs {

class VoucherLinesModel;
class VoucherDetailGrid;

// Cell editors of the line grid: the measures list for "Μ.Μ.", a line edit elsewhere;
// Enter commits the cell and hands the move to the grid.
class VoucherLinesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VoucherLinesDelegate(VoucherDetailGrid *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    VoucherDetailGrid *m_grid;
};

// The lines grid hands its product lines to the spreadsheet export (columns as shown) and
// offers its hidden columns through the grids' column chooser.
class VoucherDetailGrid : public QTableView, public kovira::HidesDataFields, public kovira::ReadOnlyWhenOffline, public kovira::GridRowSource {
    Q_OBJECT
public:
    explicit VoucherDetailGrid(QWidget *parent = nullptr);

    // The line field a column shows (lower case), as the rights name them.
    static QString columnField(int column);
    // A column whose field the user may not see stays hidden, with any model.
    void hideDataField(const QString &field) override;
    bool isDataFieldHidden(const QString &field) const { return m_hiddenFields.contains(field, Qt::CaseInsensitive); }
    // Offline, outside the entry form: the lines are shown, never edited.
    void setReadOnlyOffline() override;
    void setLinesModel(VoucherLinesModel *model);
    VoucherLinesModel *linesModel() const { return m_model; }

    // "Διαμόρφωση": the hidden columns the user may show (not those the rights hide).
    kovira::ColumnChooser *columnChooser();
    bool isColumnChooserOpen() const;
    void showLineColumn(int column);
    // GridRowSource: the product lines, the columns shown in their order.
    QList<GridColumn> outputColumns() const override;
    qint64 outputRowCount() const override;
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override;

    // "Αλλαγή Γραμμής": Enter goes to the next line instead of the next cell.
    bool goToNextLineOnEnter = false;
    // The focus rule is on (set when the form initialises).
    bool doFocusedRecordChanged = false;
    // Called when the focus has to go below the last line: adds free lines.
    std::function<void()> needMoreLines;

    // What Enter does from the current cell (also after an edit committed with Enter).
    void enterPressed();
    // `MoveToNextRow`: with "Αλλαγή Γραμμής" on, one line down.
    void MoveToNextRow();
    // The product-code cell of a line, in edit.
    void focusCodeCell(int row);
    // Commits the open editor with Enter (the delegate's Enter key).
    void commitWithEnter(QWidget *editor);
    // Closes an open cell editor without taking what it holds.
    void cancelEdit();
    // The line a product picked by a button goes into: the focused one, never below the
    // first free line (0-based).
    int entryRow() const;
    // After a product was placed by a button: the same move as after a typed code.
    void afterProductPlaced();

signals:
    // A button of the product-code column (0 the cell's own button, 1 to 4 the function keys).
    void codeButtonClicked(int buttonIndex);
    // A button of the lot column's editor: 0 "Lot" (choose), 1 "Del" (remove).
    void lotButtonClicked(int row, int buttonIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void goTo(int row, int column);
    bool cellTakesInput(int row, int column) const;
    // After an edit: the move it calls for (none, the next line, the first free line, stay).
    bool moveAfterEdit(const QModelIndex &edited, bool viaEnter);

    void reapplyHiddenFields();

    QList<int> shownColumns() const;
    void showField(const QString &field, int visualIndex);

    VoucherLinesModel *m_model = nullptr;
    kovira::GridHeader *m_header = nullptr;
    kovira::ColumnChooser *m_chooser = nullptr;
    QStringList m_hiddenFields;
    bool m_adjusting = false;
    bool m_inCurrentChanged = false;
    bool m_enterCommit = false;
};

} // namespace kovira::docs
