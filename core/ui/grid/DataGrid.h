#pragma once

// The one grid of the system: a tree view over a GridDataModel with a quick filter
// above and footer summaries below; sorting by a header click, grouping by columns
// (ordinary grids), a column chooser, quick edit with locked computed columns, and
// per-user layouts. The same widget shows an ordinary model (GridTableModel: sorted,
// filtered and grouped in memory) and a server-mode model (ServerModeModel: sorted and
// filtered by the database, fetched one window at a time).

#include "core/model/grid/GridModel.h"
#include "core/model/grid/GridRows.h"
#include "core/ui/frame/FrameHooks.h"

#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QTreeView>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QDialog;
class QTabWidget;

namespace kovira {

class DataGrid;
class GridFilterProxy;
class GroupingModel;
class ServerModeModel;
class ServerGroupingModel;

// The view: Enter and Tab move between cells (wrapping to the next row) when asked.
class GridView : public QTreeView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    bool enterMovesToNextCell = false;
    bool tabFocusesCells = false;
    bool wrapFocusToNextRow = false;
    // The next cell after current in visual order (next row's first visible cell at the
    // end of a row when wrapping); invalid at the end.
    QModelIndex nextCell(const QModelIndex &current) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Where a group row's branch is drawn when the first column is hidden (else empty).
    QRect branchRect(const QModelIndex &index) const;
};

// The header: a section dragged off it while the column chooser is open is hidden.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);
    std::function<bool()> chooserOpen;

Q_SIGNALS:
    void sectionDraggedOff(int logicalIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_pressed = -1;
};

// The footer: each column's summary below its section.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(DataGrid *grid, QHeaderView *header);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
    QHeaderView *m_header;
};

class DataGrid : public QWidget, public GridRowSource, public HidesDataFields, public ReadOnlyWhenOffline {
    Q_OBJECT
public:
    // The mime type of a column dragged from the chooser back onto the grid.
    static constexpr const char *ColumnMime = "application/x-kovira-grid-column";

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The model shown; the grid does not own it.
    void setModel(GridDataModel *model);
    GridDataModel *model() const { return m_model; }
    bool isServerMode() const;
    ServerModeModel *serverModel() const;
    GridView *view() const { return m_view; }
    GridHeader *header() const { return m_header; }
    QLineEdit *quickFilterEdit() const { return m_quickEdit; }

    // Session values the grid needs: the user whose layout file it uses, and the
    // spreadsheet format of the user's parameter XLSorXLSX ("xls" or anything else).
    void setUserName(const QString &user) { m_user = user; }
    QString userName() const { return m_user; }
    void setSpreadsheetFormat(const QString &xlsOrXlsx) { m_xlsOrXlsx = xlsOrXlsx; }
    QString spreadsheetFormat() const { return m_xlsOrXlsx; }

    // Columns, addressed by their bound field name (any case).
    int columnOf(const QString &field) const;
    QStringList fields() const;
    void setColumnVisible(const QString &field, bool visible);
    bool isColumnVisible(const QString &field) const;
    // Visible fields in visual order.
    QStringList visibleFields() const;
    int visualIndex(const QString &field) const;
    void moveColumn(const QString &field, int visualIndex);
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;

    // Sorting (one column; empty field: the model's own order).
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const;
    Qt::SortOrder sortOrder() const;

    // Grouping, outermost first. A server-mode grid groups by the first field only: the
    // groups come from one GROUP BY, a group's rows are read when it is expanded.
    void setGroupFields(const QStringList &fields);
    QStringList groupFields() const;
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }
    // The grouping of a server-mode grid (null for an ordinary grid).
    ServerGroupingModel *serverGrouping() const { return m_serverGrouping; }
    // Expands or collapses the group whose value is the given one (top level).
    void setGroupExpanded(const QVariant &value, bool expanded);
    void expandAll();
    void collapseAll();

    // Filtering.
    void setQuickFilter(const QString &text);
    QString quickFilter() const;
    void setConditions(const QList<FilterCondition> &conditions);
    QList<FilterCondition> conditions() const;
    void clearFilter();
    // Data rows that pass the filter.
    int filteredRowCount() const;

    // Footer summaries over the rows that pass the filter.
    QVariant summaryValue(const QString &field) const;
    QString footerText(int logicalColumn) const;
    bool hasSummaries() const;

    // Quick edit.
    void setEditing(bool on);
    bool isEditing() const;
    void setColumnLocked(const QString &field, bool locked);
    bool isColumnLocked(const QString &field) const;

    // Rows by their number in the model (the ordinary model's row, or the server-mode row).
    // Selected data rows in the order the selection holds them; group rows are skipped.
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &modelRows);
    void selectAll();
    int focusedRow() const;
    void setFocusedRow(int modelRow);
    // A row just added by the user: made the current and selected row, scrolled into view
    // and painted at once, the grid taking the focus so typing goes into it.
    void focusNewRow(int modelRow);
    // Moves the focused row n data rows down in the order shown, stopping at the last one,
    // without changing the selection.
    void moveFocusDown(int n);
    QVariant value(int modelRow, const QString &field) const;
    // The focused data row's value, also inside a server-mode group (whose rows have no
    // row number of the whole list); null on a group row or without a row.
    QVariant focusedValue(const QString &field) const;
    QString displayText(int modelRow, const QString &field) const;

    // The column chooser ("Διαμόρφωση Στηλών"); hidden columns are listed on its page.
    QDialog *columnChooser();
    bool isColumnChooserOpen() const;
    QListWidget *hiddenColumnsList();

    // GridRowSource: the export and print view of the grid.
    QList<GridColumn> outputColumns() const override;
    qint64 outputRowCount() const override;
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override;

    // Columns the user may not see (the form frame's hidden data fields): hidden for good,
    // whatever model or layout comes later; not offered by the chooser, not grouped by, and
    // left out of the export and the print.
    void hideDataField(const QString &field) override;
    QStringList hiddenDataFields() const { return m_deniedFields; }
    bool isDataFieldHidden(const QString &field) const { return m_deniedFields.contains(field, Qt::CaseInsensitive); }
    // Hides again what the rights hid (after a stored layout was applied).
    void reapplyHiddenFields();
    // Offline: no editing and row selection only, for the rest of the grid's life.
    void setReadOnlyOffline() override;
    bool isReadOnlyOffline() const { return m_readOnlyOffline; }

Q_SIGNALS:
    void layoutEdited();
    // The quick filter or the conditions changed: the rows shown and their count may differ.
    void filterChanged();
    // The focused data row changed (model row; -1 for none or a group row).
    void focusedRowChanged(int modelRow);

private:
    void rebuildChain();
    void refreshFooter();
    void refreshChooser();
    void restoreExpansion();
    QModelIndex viewIndexOfRow(int modelRow, int column = 0) const;
    int modelRowOf(const QModelIndex &viewIndex) const;
    QList<int> filteredModelRows() const;
    void showHeaderMenu(const QPoint &pos);
    void showCellMenu(const QPoint &pos);
    void applySort(int column, Qt::SortOrder order);

    GridDataModel *m_model = nullptr;
    GridFilterProxy *m_proxy = nullptr;
    GroupingModel *m_grouping = nullptr;
    ServerGroupingModel *m_serverGrouping = nullptr;
    GridView *m_view = nullptr;
    GridHeader *m_header = nullptr;
    GridFooter *m_footer = nullptr;
    QLineEdit *m_quickEdit = nullptr;
    QPointer<QDialog> m_chooser;
    QListWidget *m_hiddenList = nullptr;
    QTabWidget *m_chooserTabs = nullptr;
    QList<int> m_groupColumns;
    QSet<QString> m_expanded;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_user;
    QString m_xlsOrXlsx;
    QStringList m_deniedFields;
    bool m_readOnlyOffline = false;
    mutable QHash<int, QVariant> m_summaryCache;
    mutable bool m_summaryValid = false;
};

} // namespace kovira
