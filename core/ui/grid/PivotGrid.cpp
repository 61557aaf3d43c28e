/*
 * Cross-tabulates the rows of a source model and lets the user rearrange the fields by menu, by
 * dragging or through a chooser window. The list of fields with their area, order and width is the
 * one shared state: a change copies it, edits the copy and hands it to the model's setFields,
 * which recomputes the table. The grid then calls refresh, which puts the widths back on the
 * header and rebuilds the area bars and the chooser list from the same list. A change in the
 * source recomputes the model too. Layout files and export read the finished result.
 */
#include "core/ui/grid/PivotGrid.h"

#include "core/types/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovira {

namespace {

const QString kGrandTotal = QStringLiteral("Γενικό Σύνολο");

// Empty means the drag carries no field; the drop targets use that to refuse it.
QString droppedField(const QMimeData *mime)
{
    return mime && mime->hasFormat(QString::fromLatin1(PivotGrid::FieldMime))
               ? QString::fromUtf8(mime->data(QString::fromLatin1(PivotGrid::FieldMime)))
               : QString();
}

QMimeData *fieldMime(const QString &field)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(PivotGrid::FieldMime), field.toUtf8());
    return mime;
}

// A field's button in an area: clicked it offers the other areas, dragged it moves.
class PivotFieldButton : public QToolButton {
public:
    PivotFieldButton(QString field, QWidget *parent) : QToolButton(parent), m_field(std::move(field)) {}
    QString field() const { return m_field; }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // The drag distance is measured from here, so that a slight shake of a click does not
        // start a drag.
        if (e->button() == Qt::LeftButton)
            m_pressAt = e->position().toPoint();
        QToolButton::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if ((e->buttons() & Qt::LeftButton) && (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // The drag takes over the mouse and the button gets no release of its own, so it is
            // lifted here.
            setDown(false);
            auto *drag = new QDrag(this);
            drag->setMimeData(fieldMime(m_field));
            drag->exec(Qt::MoveAction);
            return;
        }
        QToolButton::mouseMoveEvent(e);
    }

private:
    QString m_field;
    QPoint m_pressAt;
};

// An area of the grid, or the chooser's list: takes the fields dropped on it.
template <class Base> class PivotDropTarget : public Base {
public:
    PivotDropTarget(PivotGrid *grid, PivotArea area, QWidget *parent) : Base(parent), m_grid(grid), m_area(area)
    {
        this->setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (!droppedField(e->mimeData()).isEmpty())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (!droppedField(e->mimeData()).isEmpty())
            e->acceptProposedAction();
    }
    // The event is not passed on to Base, or a list would also insert an item by its own drop
    // handling; the chooser list is filled by refreshChooser alone.
    void dropEvent(QDropEvent *e) override
    {
        const QString field = droppedField(e->mimeData());
        if (field.isEmpty())
            return;
        // Before the first field button right of the drop point.
        int position = 0;
        bool found = false;
        for (QObject *o : this->children())
            if (auto *b = dynamic_cast<PivotFieldButton *>(o)) {
                // The dragged field is not counted, as dropField takes it out of the order before
                // inserting it. With buttons A B C, dropping A between B and C counts B, stops at
                // C and gives position 1: the result is B A C. This relies on children() being in
                // creation order, which refreshAreas makes the area's order.
                if (b->field().compare(field, Qt::CaseInsensitive) == 0)
                    continue;
                if (e->position().x() < b->geometry().center().x()) {
                    found = true;
                    break;
                }
                ++position;
            }
        e->acceptProposedAction();
        // The drop rebuilds the areas (this one included): finish the event first.
        QPointer<PivotGrid> grid(m_grid);
        const PivotArea area = m_area;
        // -1 asks dropField to append: no button lies right of the drop point, or the target is
        // the chooser list, which has none.
        const int at = found ? position : -1;
        QMetaObject::invokeMethod(
            m_grid, [grid, field, area, at] { if (grid) grid->dropField(field, area, at); }, Qt::QueuedConnection);
    }

private:
    PivotGrid *m_grid;
    PivotArea m_area;
};

// The chooser's list of hidden fields: its items drag out onto an area.
class PivotChooserList : public PivotDropTarget<QListWidget> {
public:
    PivotChooserList(PivotGrid *grid, QWidget *parent) : PivotDropTarget<QListWidget>(grid, PivotArea::Hidden, parent)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    // Makes the view accept and offer the field format instead of the item format of Qt's own
    // lists.
    QStringList mimeTypes() const override { return {QString::fromLatin1(PivotGrid::FieldMime)}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        // Only the first item travels, by the field name that refreshChooser put in UserRole, not
        // by its visible title.
        return items.isEmpty() ? nullptr : fieldMime(items.first()->data(Qt::UserRole).toString());
    }
};

// Turns a key into one string for hashing. The separator after each value keeps ("ab", "c") apart
// from ("a", "bc"), and the mark for null keeps it apart from an empty text. Values with the same
// text fall into one group; an empty key gives an empty string.
QString keyText(const QVariantList &values)
{
    QString k;
    for (const QVariant &v : values) {
        k += v.isNull() ? QStringLiteral("\x01") : (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        k += QChar(0x1f);
    }
    return k;
}

// Packs the data field into bits 0 to 15, the column into 16 to 39 and the row into 40 to 63: (2,
// 3, 1) gives 2<<40 | 3<<16 | 1. Keys stay distinct while row and column are below 16777216 and
// the data field is below 65536.
quint64 cellKey(int r, int c, int d) { return (quint64(quint32(r)) << 40) | (quint64(quint32(c)) << 16) | quint64(quint16(d)); }

// These words are written to layout files and used in object names, so changing one cuts off
// stored layouts and the lookup in areaWidget.
QString areaName(PivotArea a)
{
    switch (a) {
    case PivotArea::Row: return QStringLiteral("row");
    case PivotArea::Column: return QStringLiteral("column");
    case PivotArea::Data: return QStringLiteral("data");
    case PivotArea::Filter: return QStringLiteral("filter");
    case PivotArea::Hidden: break;
    }
    return QStringLiteral("hidden");
}

// An unknown or empty word, like "hidden" itself, ends up as Hidden.
PivotArea areaFromName(const QString &s)
{
    for (PivotArea a : {PivotArea::Row, PivotArea::Column, PivotArea::Data, PivotArea::Filter})
        if (s.compare(areaName(a), Qt::CaseInsensitive) == 0)
            return a;
    return PivotArea::Hidden;
}

QString areaCaption(PivotArea a)
{
    switch (a) {
    case PivotArea::Row: return QStringLiteral("Γραμμές");
    case PivotArea::Column: return QStringLiteral("Στήλες");
    case PivotArea::Data: return QStringLiteral("Δεδομένα");
    case PivotArea::Filter: return QStringLiteral("Φίλτρα");
    case PivotArea::Hidden: break;
    }
    return QStringLiteral("Απόκρυψη");
}

} // namespace

// ---- PivotModel ------------------------------------------------------------------

PivotModel::PivotModel(QObject *parent) : QAbstractTableModel(parent) {}

void PivotModel::setSource(GridDataModel *source)
{
    // The former source must be let go, or its changes would go on triggering recomputes here.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::modelReset, this, &PivotModel::recompute);
        connect(source, &QAbstractItemModel::layoutChanged, this, &PivotModel::recompute);
        connect(source, &QAbstractItemModel::rowsInserted, this, &PivotModel::recompute);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &PivotModel::recompute);
        connect(source, &QAbstractItemModel::dataChanged, this, &PivotModel::recompute);
    }
    recompute();
}

// The one gate for a new field list: denied fields are dropped here, so neither a layout nor a
// drop can bring one back.
void PivotModel::setFields(const QList<PivotField> &fields)
{
    m_fields.clear();
    for (const PivotField &f : fields)
        if (!isDenied(f.field))
            m_fields << f;
    recompute();
}

void PivotModel::denyField(const QString &field)
{
    m_denied.insert(field.toLower());
    // The copy matters: setFields clears m_fields before it reads its argument, so passing
    // m_fields itself would leave nothing to read.
    setFields(QList<PivotField>(m_fields));
}

// Gives positions in m_fields, not column numbers, sorted by areaIndex. Equal indexes keep their
// order in the list, and a field whose column the source does not have is left out.
QList<int> PivotModel::areaFields(PivotArea area) const
{
    QList<int> out;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).area == area && m_source && m_source->columnIndex(m_fields.at(i).field) >= 0)
            out << int(i);
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) { return m_fields.at(a).areaIndex < m_fields.at(b).areaIndex; });
    return out;
}

// A missing source or column gives a default column, so callers need no check of their own.
GridColumn PivotModel::fieldColumn(int fi) const
{
    if (!m_source)
        return GridColumn();
    const int c = m_source->columnIndex(m_fields.at(fi).field);
    return c < 0 ? GridColumn() : m_source->column(c);
}

// Rebuilds everything in two passes over the source: the first collects the distinct row and
// column keys, the second adds the values up. Between them the keys are sorted, so a key's
// position is also its place in the table. The whole runs inside one model reset, which the early
// return must close as well.
void PivotModel::recompute()
{
    beginResetModel();
    m_rowFields = areaFields(PivotArea::Row);
    m_colFields = areaFields(PivotArea::Column);
    m_dataFields = areaFields(PivotArea::Data);
    m_rowKeys.clear();
    m_colKeys.clear();
    m_cells.clear();
    m_rowTotals.clear();
    m_colTotals.clear();
    m_grand.clear();
    if (!m_source) {
        endResetModel();
        return;
    }
    auto colOf = [this](int fi) { return m_source->columnIndex(m_fields.at(fi).field); };
    QList<QPair<int, QSet<QString>>> filters;
    // A field filters in whatever area it stands, hidden included, as long as it has allowed
    // values; an empty set lets every row through. Values are compared by their display text, and
    // a row must pass all the filters.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (!m_fields.at(i).allowed.isEmpty() && colOf(int(i)) >= 0)
            filters << qMakePair(colOf(int(i)), m_fields.at(i).allowed);
    const int n = m_source->rowCount();
    auto passes = [&](int r) {
        for (const auto &f : std::as_const(filters))
            if (!f.second.contains(m_source->column(f.first).displayText(m_source->value(r, f.first))))
                return false;
        return true;
    };
    auto keyOf = [&](int r, const QList<int> &fieldList) {
        QVariantList k;
        for (int fi : fieldList)
            k << m_source->value(r, colOf(fi));
        return k;
    };
    // First pass: the distinct keys, then sorted.
    QHash<QString, int> rowIndex, colIndex;
    for (int r = 0; r < n; ++r) {
        if (!passes(r))
            continue;
        const QVariantList rk = keyOf(r, m_rowFields), ck = keyOf(r, m_colFields);
        if (!rowIndex.contains(keyText(rk))) {
            // The 0 only marks the key as seen; the real position is filled in after sorting.
            rowIndex.insert(keyText(rk), 0);
            m_rowKeys << rk;
        }
        if (!colIndex.contains(keyText(ck))) {
            colIndex.insert(keyText(ck), 0);
            m_colKeys << ck;
        }
    }
    // When no row passes the filters, one empty key keeps the table at one line and one column
    // group. When an area merely has no fields, the first pass has already added that empty key.
    if (m_rowKeys.isEmpty())
        m_rowKeys << QVariantList();
    if (m_colKeys.isEmpty())
        m_colKeys << QVariantList();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto sortKeys = [&](QList<QVariantList> &keys, const QList<int> &fieldList) {
        std::stable_sort(keys.begin(), keys.end(), [&](const QVariantList &a, const QVariantList &b) {
            for (qsizetype i = 0; i < fieldList.size(); ++i) {
                // Compares field by field with the type of the source column, so numbers and dates
                // do not sort as text; the first difference decides. A key shorter than the field
                // list yields invalid values here, not an index error.
                const int c = compareValues(fieldColumn(fieldList.at(i)).type, a.value(i), b.value(i), collator);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    };
    sortKeys(m_rowKeys, m_rowFields);
    sortKeys(m_colKeys, m_colFields);
    // Replaces the placeholders with the sorted positions that the second pass looks up.
    for (qsizetype i = 0; i < m_rowKeys.size(); ++i)
        rowIndex[keyText(m_rowKeys.at(i))] = int(i);
    for (qsizetype i = 0; i < m_colKeys.size(); ++i)
        colIndex[keyText(m_colKeys.at(i))] = int(i);

    QList<GridColumn> dataCols;
    for (int fi : std::as_const(m_dataFields)) {
        GridColumn c = fieldColumn(fi);
        // A data field without a summary kind is summed, since a cell may stand for many rows.
        c.summary = m_fields.at(fi).summary == SummaryKind::None ? SummaryKind::Sum : m_fields.at(fi).summary;
        dataCols << c;
        m_grand << SummaryAccumulator(c.type, c.summary);
    }
    // Creates the accumulator on first use, so a combination with no rows takes no space. The
    // reference must be used at once: the next insert into the same hash may move it.
    auto acc = [&](QHash<quint64, SummaryAccumulator> &h, quint64 k, int d) -> SummaryAccumulator & {
        auto it = h.find(k);
        if (it == h.end())
            it = h.insert(k, SummaryAccumulator(dataCols.at(d).type, dataCols.at(d).summary));
        return *it;
    };
    for (int r = 0; r < n; ++r) {
        if (!passes(r))
            continue;
        const int ri = rowIndex.value(keyText(keyOf(r, m_rowFields)));
        const int ci = colIndex.value(keyText(keyOf(r, m_colFields)));
        for (qsizetype d = 0; d < m_dataFields.size(); ++d) {
            const QVariant v = m_source->value(r, colOf(m_dataFields.at(d)));
            // Each value goes into the cell and separately into the totals, which are not built
            // from finished cells. For an average with 10 and 20 in one cell and 60 in another,
            // the total is 30 and not the 37.5 that averaging 15 and 60 would give.
            acc(m_cells, cellKey(ri, ci, int(d)), int(d)).add(v);
            // Row totals fix the column at 0 and column totals the row at 0; the separate hashes
            // keep these keys from meeting those of the cells.
            acc(m_rowTotals, cellKey(ri, 0, int(d)), int(d)).add(v);
            acc(m_colTotals, cellKey(0, ci, int(d)), int(d)).add(v);
            m_grand[d].add(v);
        }
    }
    endResetModel();
}

// The grand total line comes last and exists only with row fields; without them the single line is
// already the total.
int PivotModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return int(m_rowKeys.size()) + (m_rowFields.isEmpty() ? 0 : 1);
}

// Row fields come first, then one block of data fields per column key, then the total block. Two
// row fields, three column keys and two data fields make 2 + 6 + 2 = 10 columns. Without column
// fields the only block is already the total, so none is added.
int PivotModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    const int d = int(m_dataFields.size());
    return int(m_rowFields.size()) + int(m_colKeys.size()) * d + (m_colFields.isEmpty() ? 0 : d);
}

bool PivotModel::isGrandTotalRow(int row) const { return !m_rowFields.isEmpty() && row == int(m_rowKeys.size()); }

// Maps a table position back to the accumulators; a position outside the table gives an invalid
// value. On the grand total line the caption stands in the first row field's column and the other
// row field columns stay blank.
QVariant PivotModel::cellValue(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return QVariant();
    const bool grand = isGrandTotalRow(row);
    const int rf = int(m_rowFields.size());
    if (col < rf)
        return grand ? (col == 0 ? QVariant(kGrandTotal) : QVariant()) : m_rowKeys.at(row).value(col);
    const int d = int(m_dataFields.size());
    const int idx = col - rf;
    const int cells = int(m_colKeys.size()) * d;
    if (idx < cells) {
        // With two row fields, three column keys and two data fields, column 5 has idx 3: column
        // key 1, data field 1. Column 9 has idx 7, past the 6 cells, and is the total of data
        // field 1. The division is reached only when there are cells, so d is not 0.
        const int ci = idx / d, di = idx % d;
        if (grand)
            return m_colTotals.value(cellKey(0, ci, di)).result();
        return m_cells.value(cellKey(row, ci, di)).result();
    }
    const int di = idx - cells;
    if (grand)
        return m_grand.value(di).result();
    return m_rowTotals.value(cellKey(row, 0, di)).result();
}

// Describes a table column for display and export, following the same column order as cellValue.
// The column must lie within columnCount, as only a table without data fields is caught.
GridColumn PivotModel::outputColumn(int col) const
{
    const int rf = int(m_rowFields.size());
    if (col < rf) {
        GridColumn c = fieldColumn(m_rowFields.at(col));
        c.width = m_fields.at(m_rowFields.at(col)).width;
        return c;
    }
    const int d = int(m_dataFields.size());
    // Leaves before the modulo and division below, which need at least one data field.
    if (d == 0)
        return GridColumn();
    const int idx = col - rf;
    const int cells = int(m_colKeys.size()) * d;
    const int di = idx < cells ? idx % d : idx - cells;
    const PivotField &pf = m_fields.at(m_dataFields.at(di));
    GridColumn c = fieldColumn(m_dataFields.at(di));
    // The result may have another type than its source: a count of texts is an integer, and an
    // average of integers can have a fraction.
    if (pf.summary == SummaryKind::Count)
        c.type = ColumnType::Integer;
    else if (pf.summary == SummaryKind::Average && c.type == ColumnType::Integer)
        c.type = ColumnType::Decimal;
    // The values are already summarised, so the column must not ask for a summary again.
    c.summary = SummaryKind::None;
    QString head;
    if (idx < cells) {
        QStringList parts;
        const QVariantList &ck = m_colKeys.at(idx / d);
        for (qsizetype i = 0; i < ck.size(); ++i)
            parts << fieldColumn(m_colFields.at(i)).displayText(ck.at(i));
        head = m_colFields.isEmpty() ? QString() : parts.join(QStringLiteral(" / "));
    } else {
        head = kGrandTotal;
    }
    const QString dataCaption = fieldColumn(m_dataFields.at(di)).title();
    // For key values North and Blue, one data field gives "North / Blue"; with two, each adds its
    // own title, as in "North / Blue - Amount". Without column fields the data field's title
    // stands alone.
    c.caption = head.isEmpty() ? dataCaption : (d > 1 ? head + QStringLiteral(" - ") + dataCaption : head);
    // One data field fills several columns, so its own name would not be unique; the column number
    // makes it so.
    c.field = QStringLiteral("cell%1").arg(col);
    c.width = 100;
    return c;
}

QVariant PivotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant v = cellValue(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The grand total caption goes out as it is, because the column's own type may be a date
        // or a number and would format it as such.
        if (v.metaType().id() == QMetaType::QString && index.column() < rowFieldCount() && isGrandTotalRow(index.row()))
            return v;
        return outputColumn(index.column()).displayText(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment((outputColumn(index.column()).isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case Qt::FontRole:
        // Bold for the grand total line and for the block of total columns behind the cells.
        if (isGrandTotalRow(index.row()) || index.column() >= rowFieldCount() + int(m_colKeys.size()) * int(m_dataFields.size())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant PivotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return outputColumn(section).title();
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- PivotGrid -------------------------------------------------------------------

PivotGrid::PivotGrid(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    m_model = new PivotModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("PivotView"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_areas = new QHBoxLayout;
    m_areas->setContentsMargins(0, 0, 0, 0);
    m_areas->setSpacing(6);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(m_areas);
    l->addWidget(m_view, 1);
    // Remembers a width the user drags, but only for row field columns, where a section maps
    // straight to a field. Data columns are made anew by each recompute and have no field entry of
    // their own to keep a width in.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < m_model->rowFieldCount()) {
            m_model->setFieldWidth(m_model->areaFields(PivotArea::Row).at(section), size);
        }
    });
    refreshAreas();
}

void PivotGrid::setSource(GridDataModel *source)
{
    m_model->setSource(source);
    refresh();
}

void PivotGrid::hideDataField(const QString &field)
{
    m_model->denyField(field);
    refresh();
}

// Editing is already off from the constructor; what this changes is that a click selects whole
// rows.
void PivotGrid::setReadOnlyOffline()
{
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void PivotGrid::setFields(const QList<PivotField> &fields)
{
    m_model->setFields(fields);
    refresh();
}

// Names match in any case; -1 for an unknown field, which the setters treat as nothing to do.
int PivotGrid::fieldIndex(const QString &field) const
{
    const QList<PivotField> &f = m_model->fields();
    for (qsizetype i = 0; i < f.size(); ++i)
        if (f.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void PivotGrid::setFieldArea(const QString &field, PivotArea area, int areaIndex)
{
    const int i = fieldIndex(field);
    if (i < 0)
        return;
    QList<PivotField> f = m_model->fields();
    // A negative index appends: behind other fields with indexes 0 and 2 it becomes 3, and in an
    // empty area 0. The moved field itself is left out of the search. The other fields are not
    // renumbered, so an index given explicitly may equal another one.
    if (areaIndex < 0) {
        int last = -1;
        for (const PivotField &p : std::as_const(f))
            if (p.area == area && p.field.compare(field, Qt::CaseInsensitive) != 0)
                last = qMax(last, p.areaIndex);
        areaIndex = last + 1;
    }
    f[i].area = area;
    f[i].areaIndex = areaIndex;
    m_model->setFields(f);
    refresh();
}

PivotArea PivotGrid::fieldArea(const QString &field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? PivotArea::Hidden : m_model->fields().at(i).area;
}

int PivotGrid::fieldAreaIndex(const QString &field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? -1 : m_model->fields().at(i).areaIndex;
}

void PivotGrid::setFieldWidth(const QString &field, int width)
{
    const int i = fieldIndex(field);
    if (i < 0 || width <= 0)
        return;
    QList<PivotField> f = m_model->fields();
    f[i].width = width;
    m_model->setFields(f);
    refresh();
}

int PivotGrid::fieldWidth(const QString &field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? 0 : m_model->fields().at(i).width;
}

// Must follow each change of the field list. Widths come from outputColumn, so data columns go
// back to 100 while row field columns keep their own.
void PivotGrid::refresh()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The header stays silent while widths are set, or sectionResized would write them back
        // into the model as if the user had dragged them.
        const QSignalBlocker block(m_view->horizontalHeader());
        m_view->horizontalHeader()->resizeSection(c, m_model->outputColumn(c).width);
    }
    refreshAreas();
    refreshChooser();
}

void PivotGrid::refreshAreas()
{
    // takeAt hands over the layout item but not its widget, so both are deleted, the widget first
    // because it is reached through the item. The stretch at the end has no widget, and deleting
    // null does nothing.
    while (QLayoutItem *it = m_areas->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    if (!m_model->source())
        return;
    // Hidden has no bar of its own; those fields appear in the chooser list.
    for (PivotArea area : {PivotArea::Filter, PivotArea::Row, PivotArea::Column, PivotArea::Data}) {
        auto *box = new PivotDropTarget<QFrame>(this, area, this);
        box->setObjectName(QStringLiteral("PivotArea_") + areaName(area));
        box->setFrameShape(QFrame::StyledPanel);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(3, 1, 3, 1);
        auto *label = new QLabel(areaCaption(area) + u':', box);
        boxLayout->addWidget(label);
        m_areas->addWidget(box);
        // Buttons are created in area order, which dropEvent relies on to count positions.
        for (int fi : m_model->areaFields(area)) {
            const PivotField &pf = m_model->fields().at(fi);
            const int c = m_model->source()->columnIndex(pf.field);
            auto *b = new PivotFieldButton(pf.field, box);
            b->setObjectName(QStringLiteral("PivotField_") + pf.field);
            b->setText(m_model->source()->column(c).title());
            b->setPopupMode(QToolButton::InstantPopup);
            auto *menu = new QMenu(b);
            for (PivotArea to : {PivotArea::Row, PivotArea::Column, PivotArea::Data, PivotArea::Filter, PivotArea::Hidden}) {
                if (to == area)
                    continue;
                // The action needs its own copy of the name: pf refers into the model's list,
                // which setFieldArea replaces.
                const QString field = pf.field;
                menu->addAction(areaCaption(to), this, [this, field, to] { setFieldArea(field, to); });
            }
            b->setMenu(menu);
            boxLayout->addWidget(b);
        }
    }
    m_areas->addStretch(1);
}

// Null while there is no source, as no bars are built then. The bars are replaced on each refresh,
// so the pointer must not be kept.
QWidget *PivotGrid::areaWidget(PivotArea area) const
{
    return findChild<QWidget *>(QStringLiteral("PivotArea_") + areaName(area), Qt::FindDirectChildrenOnly);
}

// Moves a field to a place among the fields shown in an area. Unlike setFieldArea it renumbers
// them from 0. The area the field came from may keep a gap in its indexes, which does no harm
// since only their order counts.
void PivotGrid::dropField(const QString &field, PivotArea area, int position)
{
    const int i = fieldIndex(field);
    if (i < 0)
        return;
    QList<PivotField> f = m_model->fields();
    if (area == PivotArea::Hidden) {
        f[i].area = PivotArea::Hidden;
    } else {
        // The area's fields in their order without the dropped one, then renumbered.
        QList<int> order;
        for (int fi : m_model->areaFields(area))
            if (fi != i)
                order << fi;
        // A negative position or one past the end appends. In an area with A B C, dropping C at 0
        // leaves A B in order, puts C in front and numbers C A B as 0, 1, 2.
        order.insert(position < 0 || position > order.size() ? order.size() : position, i);
        for (qsizetype k = 0; k < order.size(); ++k) {
            f[order.at(k)].area = area;
            f[order.at(k)].areaIndex = int(k);
        }
    }
    m_model->setFields(f);
    refresh();
}

// Built on the first call and kept as a child of the grid, so later calls return the same window.
// Showing it is left to the caller.
QDialog *PivotGrid::fieldChooser()
{
    if (!m_chooser) {
        auto *dlg = new QDialog(this, Qt::Tool);
        dlg->setObjectName(QStringLiteral("PivotFieldChooser"));
        dlg->setWindowTitle(QStringLiteral("Διαμόρφωση Στηλών"));
        m_hiddenList = new PivotChooserList(this, dlg);
        m_hiddenList->setObjectName(QStringLiteral("PivotHiddenFields"));
        m_areaCombo = new QComboBox(dlg);
        m_areaCombo->setObjectName(QStringLiteral("PivotAddArea"));
        // The area travels as an int in the item data and is cast back in addFromChooser.
        for (PivotArea a : {PivotArea::Row, PivotArea::Column, PivotArea::Data, PivotArea::Filter})
            m_areaCombo->addItem(areaCaption(a), int(a));
        auto *add = new QPushButton(QStringLiteral("Πρόσθεση"), dlg);
        add->setObjectName(QStringLiteral("PivotAdd"));
        auto *l = new QVBoxLayout(dlg);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(m_hiddenList, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(m_areaCombo, 1);
        row->addWidget(add);
        l->addLayout(row);
        connect(add, &QPushButton::clicked, this, [this] {
            if (QListWidgetItem *it = m_hiddenList->currentItem())
                addFromChooser(it->data(Qt::UserRole).toString());
        });
        connect(m_hiddenList, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *it) { addFromChooser(it->data(Qt::UserRole).toString()); });
        m_chooser = dlg;
        // The calls to refresh before this point skipped the list because it did not exist yet, so
        // it is filled once here.
        refreshChooser();
    }
    return m_chooser;
}

QListWidget *PivotGrid::hiddenFieldsList()
{
    // Makes sure the list exists before it is handed out.
    fieldChooser();
    return m_hiddenList;
}

void PivotGrid::addFromChooser(const QString &field)
{
    const PivotArea area = m_areaCombo ? PivotArea(m_areaCombo->currentData().toInt()) : PivotArea::Row;
    // fieldArea also answers Hidden for an unknown name, but setFieldArea then finds no such field
    // and does nothing.
    if (fieldArea(field) == PivotArea::Hidden)
        setFieldArea(field, area);
}

void PivotGrid::refreshChooser()
{
    if (!m_hiddenList || !m_model->source())
        return;
    m_hiddenList->clear();
    for (const PivotField &pf : m_model->fields()) {
        const int c = m_model->source()->columnIndex(pf.field);
        if (pf.area != PivotArea::Hidden || c < 0)
            continue;
        // The parent argument already adds the item to the list.
        auto *item = new QListWidgetItem(m_model->source()->column(c).title(), m_hiddenList);
        item->setData(Qt::UserRole, pf.field);
    }
}

// Writes one key per field, hidden ones included, such as Field.Amount = data,0,120 for area,
// index and width. Summary kinds and filter values are not stored.
void PivotGrid::storeLayout(IniFile &ini, const QString &section) const
{
    ini.setValue(section, u"Version", QStringLiteral("1"));
    for (const PivotField &pf : m_model->fields())
        ini.setValue(section, QStringLiteral("Field.") + pf.field,
                     QStringLiteral("%1,%2,%3").arg(areaName(pf.area)).arg(pf.areaIndex).arg(pf.width));
}

// Fields without a key keep their present place, and keys for fields the grid does not have are
// ignored. The list is set once at the end, so the table is recomputed once and not per field.
void PivotGrid::restoreLayout(const IniFile &ini, const QString &section)
{
    QList<PivotField> f = m_model->fields();
    for (PivotField &pf : f) {
        const QString key = QStringLiteral("Field.") + pf.field;
        if (!ini.contains(section, key))
            continue;
        const QStringList parts = ini.value(section, key).split(u',');
        // A bad index or width below keeps the present value, but an unreadable area hides the
        // field: "row,x,0" changes the area alone.
        pf.area = areaFromName(parts.value(0).trimmed());
        bool ok = false;
        const int index = parts.value(1).trimmed().toInt(&ok);
        if (ok)
            pf.areaIndex = index;
        const int width = parts.value(2).trimmed().toInt(&ok);
        if (ok && width > 0)
            pf.width = width;
    }
    m_model->setFields(f);
    refresh();
}

QList<GridColumn> PivotGrid::outputColumns() const
{
    QList<GridColumn> out;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        GridColumn col = m_model->outputColumn(c);
        // The width comes from the header and not from the model, so data columns widened by the
        // user are passed on as shown.
        col.width = m_view->horizontalHeader()->sectionSize(c);
        out << col;
    }
    return out;
}

qint64 PivotGrid::outputRowCount() const { return m_model->rowCount(); }

// Hands over the rows in table order with raw values, the grand total last and marked as a
// summary. The callback stops the run by returning false, which is also the result; an empty table
// gives true.
bool PivotGrid::forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        GridOutputRow row;
        row.kind = m_model->isGrandTotalRow(r) ? GridOutputRow::Summary : GridOutputRow::Data;
        for (int c = 0; c < m_model->columnCount(); ++c)
            row.values << m_model->cellValue(r, c);
        if (!fn(row))
            return false;
    }
    return true;
}

} // namespace kovira
