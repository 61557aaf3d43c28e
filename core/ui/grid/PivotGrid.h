#pragma once

// The pivot grid of the statistics forms: the rows of a GridDataModel summed by the
// fields placed in its row and column areas. Fields sit in one area each (hidden until
// placed); the field chooser adds hidden fields, the area buttons move them.

#include "core/model/grid/GridModel.h"
#include "core/model/grid/GridRows.h"
#include "core/ui/frame/FrameHooks.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QListWidget;
class QTableView;

namespace kovira {

class IniFile;

enum class PivotArea { Hidden, Row, Column, Data, Filter };

struct PivotField {
    PivotField() = default;
    explicit PivotField(QString f, PivotArea a = PivotArea::Hidden, int index = 0, SummaryKind s = SummaryKind::Sum)
        : field(std::move(f)), area(a), areaIndex(index), summary(s)
    {
    }
    QString field;
    PivotArea area = PivotArea::Hidden;
    int areaIndex = 0;
    SummaryKind summary = SummaryKind::Sum; // data area
    QSet<QString> allowed;                   // shown values (display texts); empty: all
    int width = 100;
};

class PivotModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PivotModel(QObject *parent = nullptr);

    void setSource(GridDataModel *source);
    GridDataModel *source() const { return m_source; }
    // Fields the user may not see are dropped, whatever sets them (layouts included).
    void setFields(const QList<PivotField> &fields);
    const QList<PivotField> &fields() const { return m_fields; }
    void denyField(const QString &field);
    bool isDenied(const QString &field) const { return m_denied.contains(field.toLower()); }
    // Width only: nothing to add up again.
    void setFieldWidth(int fieldIndex, int width)
    {
        if (fieldIndex >= 0 && fieldIndex < m_fields.size())
            m_fields[fieldIndex].width = width;
    }
    // Fields of an area in their order.
    QList<int> areaFields(PivotArea area) const;
    void recompute();

    // The output column a cell column stands for, as a grid column (type, caption).
    GridColumn outputColumn(int column) const;
    int rowFieldCount() const { return int(m_rowFields.size()); }
    bool isGrandTotalRow(int row) const;
    QVariant cellValue(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GridColumn fieldColumn(int fieldIndex) const;

    QPointer<GridDataModel> m_source;
    QList<PivotField> m_fields;
    QSet<QString> m_denied; // lower case
    QList<int> m_rowFields, m_colFields, m_dataFields; // field indexes
    QList<QVariantList> m_rowKeys, m_colKeys;
    QHash<quint64, SummaryAccumulator> m_cells;          // (row key, col key, data) -> sum
    QHash<quint64, SummaryAccumulator> m_rowTotals;      // (row key, data)
    QHash<quint64, SummaryAccumulator> m_colTotals;      // (col key, data)
    QList<SummaryAccumulator> m_grand;                   // per data field
};

class PivotGrid : public QWidget, public GridRowSource, public HidesDataFields, public ReadOnlyWhenOffline {
    Q_OBJECT
public:
    // The mime type of a field dragged between the areas and the field chooser.
    static constexpr const char *FieldMime = "application/x-kovira-pivot-field";

    // name: the component name, which keys the grid's layout section.
    explicit PivotGrid(const QString &name, QWidget *parent = nullptr);

    void setSource(GridDataModel *source);
    void setFields(const QList<PivotField> &fields);
    QList<PivotField> fields() const { return m_model->fields(); }
    void setFieldArea(const QString &field, PivotArea area, int areaIndex = -1);
    PivotArea fieldArea(const QString &field) const;
    int fieldAreaIndex(const QString &field) const;
    void setFieldWidth(const QString &field, int width);
    int fieldWidth(const QString &field) const;
    PivotModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // "Διαμόρφωση Στηλών": hidden fields, the area to add to and "Πρόσθεση".
    QDialog *fieldChooser();
    QListWidget *hiddenFieldsList();
    // Adds a hidden field to the area chosen in the chooser.
    void addFromChooser(const QString &field);
    // A field dropped on an area before the field at position (its order in that area;
    // -1 or past the end: last); dropped on the chooser (Hidden) it leaves the grid.
    void dropField(const QString &field, PivotArea area, int position = -1);
    // The drop target of an area ("PivotArea_Row" …), for drags from the chooser and
    // from the other areas.
    QWidget *areaWidget(PivotArea area) const;

    void storeLayout(IniFile &ini, const QString &section) const;
    void restoreLayout(const IniFile &ini, const QString &section);

    QList<GridColumn> outputColumns() const override;
    qint64 outputRowCount() const override;
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override;

    // A field the user may not see leaves every area, the chooser and the output for good.
    void hideDataField(const QString &field) override;
    // The sums are never edited; offline the cells are chosen by whole rows only.
    void setReadOnlyOffline() override;

private:
    int fieldIndex(const QString &field) const;
    void refresh();
    void refreshAreas();
    void refreshChooser();

    PivotModel *m_model;
    QTableView *m_view;
    QHBoxLayout *m_areas;
    QPointer<QDialog> m_chooser;
    QListWidget *m_hiddenList = nullptr;
    QComboBox *m_areaCombo = nullptr;
};

} // namespace kovira
