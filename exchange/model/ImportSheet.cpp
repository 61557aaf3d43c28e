/*
 * Holds the texts, background colours and per-cell reasons of an import sheet, fills them from a
 * spreadsheet file and writes them out as .xlsx. Cells live in a SheetModel whose width is fixed
 * when it is built, so a load, a clear or a write beyond the last column goes through rebuild(),
 * which swaps in a new model and announces it. A pointer taken from model() must therefore not be
 * kept across such calls. Reasons live beside the model in m_reasons and count only while their
 * cell is red, so repainting a cell silences its reason without removing it.
 */
#include "exchange/model/ImportSheet.h"

#include "core/model/sheet/SheetReader.h"

#include <QDir>
#include <QBrush>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include <xlsxwriter.h>

namespace kovira::exchange {

namespace {

// Room for the result cells of a run beyond the data.
constexpr int SpareColumns = 4;

QList<GridColumn> sheetColumns(int n)
{
    QList<GridColumn> list;
    for (int i = 0; i < n; ++i)
        list << GridColumn(SheetReader::columnName(i), SheetReader::columnName(i));
    return list;
}

// The sheet's model with the reason of a red cell as its tool tip.
class ReasonedModel : public SheetModel {
public:
    // Keeps a pointer to the sheet's own map, not a copy: a reason added later shows without
    // touching the model, and the reasons survive a change of model.
    ReasonedModel(QList<GridColumn> columns, const QHash<QPoint, QString> *reasons) : SheetModel(std::move(columns)), m_reasons(reasons) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Text stays readable on the dark colours of the protocol.
        if (role == Qt::ForegroundRole && index.isValid() && patternColor(index.row(), index.column()) == SheetNoColor) {
            // Only cells without a pattern colour get here. LightBlue is left to the base class,
            // since dark text reads well on it.
            const quint32 back = backColor(index.row(), index.column());
            if (back == Red || back == Teal || back == Green)
                return QBrush(Qt::white);
        }
        if (role == Qt::ToolTipRole && index.isValid()) {
            // The map is keyed (column, row), the reverse of the (row, column) order used by the
            // methods; swapping them would look up another cell.
            const QString r = m_reasons->value(QPoint(index.column(), index.row()));
            if (!r.isEmpty() && backColor(index.row(), index.column()) == Red)
                return r;
        }
        return SheetModel::data(index, role);
    }

private:
    const QHash<QPoint, QString> *m_reasons;
};

} // namespace

// Starts with no rows and the spare columns, so m_model is set from the beginning and the other
// methods use it without a null check.
ImportSheet::ImportSheet(QObject *parent) : QObject(parent) { rebuild({}, SpareColumns); }

ImportSheet::~ImportSheet() = default;

// Builds a model of exactly `columns` columns: shorter rows are padded with empty texts, cells
// beyond the width are dropped. The new model has no colours, so a caller that wants them kept
// must paint them again afterwards.
void ImportSheet::rebuild(const QList<QStringList> &rows, int columns)
{
    std::unique_ptr<SheetModel> model = std::make_unique<ReasonedModel>(sheetColumns(columns), &m_reasons);
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QStringList &r : rows) {
        QVariantList v;
        v.reserve(columns);
        for (int c = 0; c < columns; ++c)
            v << (c < r.size() ? r.at(c) : QString());
        values << v;
    }
    model->setRows(values);
    // Views move to the new model before the old one goes.
    std::unique_ptr<SheetModel> old = std::move(m_model);
    m_model = std::move(model);
    Q_EMIT modelReplaced(m_model.get());
    old.reset();
}

void ImportSheet::setRows(const QList<QStringList> &rows)
{
    // The widest row decides: rows of 3 and 5 cells give 5 + 4 = 9 columns.
    int columns = 0;
    for (const QStringList &r : rows)
        columns = qMax(columns, int(r.size()));
    rebuild(rows, columns + SpareColumns);
}

void ImportSheet::clear()
{
    m_reasons.clear();
    rebuild({}, SpareColumns);
}

bool ImportSheet::load(const QString &path, QString *error)
{
    SheetReader reader;
    // Nothing of the sheet has been touched yet, so a file that does not open leaves the old
    // contents in place.
    if (!reader.open(path, error))
        return false;
    m_reasons.clear();
    // Must come before the colours: it replaces the model, and anything painted earlier would go
    // with the old one.
    setRows(reader.rows());
    for (int r = 0; r < reader.rowCount() + 1; ++r)
        for (int c = 0; c < reader.columnCount() + 1; ++c)
            if (const quint32 fill = reader.fillColor(r, c); fill != SheetNoColor)
                m_model->setBackColor(r, c, fill);
    return true;
}

// Widens by copying texts and colours into a new model. With 9 columns a request for 10 gives 14,
// so the next few columns are written without another rebuild. The reasons need no copying,
// because cells keep their positions.
void ImportSheet::ensureColumns(int columns)
{
    if (columns <= m_model->columnCount())
        return;
    QList<QStringList> rows;
    QHash<QPoint, quint32> colors;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            row << text(r, c);
            if (const quint32 b = backColor(r, c); b != SheetNoColor)
                colors.insert(QPoint(c, r), b);
        }
        rows << row;
    }
    rebuild(rows, columns + SpareColumns);
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        m_model->setBackColor(it.key().y(), it.key().x(), it.value());
}

// Searches from the bottom for a row with a text; a cell that is only coloured does not count.
int ImportSheet::usedRows() const
{
    for (int r = m_model->rowCount() - 1; r >= 0; --r)
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!text(r, c).isEmpty())
                return r + 1;
    return 0;
}

int ImportSheet::usedColumns() const
{
    int used = 0;
    // Each row is searched from the right and only down to the widest column found so far: once a
    // text in column 3 has made `used` 4, later rows are looked at from column 4 on.
    for (int r = 0; r < m_model->rowCount(); ++r)
        for (int c = m_model->columnCount() - 1; c >= used; --c)
            if (!text(r, c).isEmpty()) {
                used = c + 1;
                break;
            }
    return used;
}

// A position outside the sheet reads as empty, which lets resultColumn() ask for row 1 of a sheet
// that has only a header.
QString ImportSheet::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_model->rowCount() || column >= m_model->columnCount())
        return {};
    return m_model->value(row, column).toString();
}

// Grows the sheet to reach the cell: with 3 rows, writing to row 5 first appends rows 3, 4 and 5.
// A negative position is ignored. Widening may replace the model, so m_model is read again after
// ensureColumns().
void ImportSheet::setText(int row, int column, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    ensureColumns(column + 1);
    while (m_model->rowCount() <= row)
        m_model->appendRow(QVariantList());
    m_model->setValue(row, column, text);
}

quint32 ImportSheet::backColor(int row, int column) const { return m_model->backColor(row, column); }

void ImportSheet::setBackColor(int row, int column, quint32 color) { m_model->setBackColor(row, column, color); }

void ImportSheet::colorRange(int fromCol, int fromRow, int toCol, int toRow, quint32 color)
{
    m_model->beginUpdate();
    for (int r = qMax(0, fromRow); r <= toRow; ++r)
        for (int c = qMax(0, fromCol); c <= toCol; ++c)
            m_model->setBackColor(r, c, color);
    m_model->endUpdate();
}

void ImportSheet::clearColors()
{
    // Reasons go together with the colours; otherwise a cell painted red later without markRed()
    // would show an old reason.
    m_reasons.clear();
    m_model->clearBackColors();
}

void ImportSheet::markRed(int row, int column, const QString &reason)
{
    m_reasons.insert(QPoint(column, row), reason);
    setBackColor(row, column, Red);
}

QString ImportSheet::reason(int row, int column) const
{
    // The colour is checked because setBackColor() and colorRange() can repaint a cell while its
    // entry stays in the map.
    return backColor(row, column) == Red ? m_reasons.value(QPoint(column, row)) : QString();
}

QStringList ImportSheet::reasons(int limit) const
{
    QList<QPoint> cells;
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
        if (backColor(it.key().y(), it.key().x()) == Red)
            cells << it.key();
    // The hash has no order of its own, so the cells are sorted by row, then by column, before the
    // limit cuts the list.
    std::sort(cells.begin(), cells.end(), [](const QPoint &a, const QPoint &b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    QStringList out;
    for (const QPoint &p : cells) {
        if (out.size() >= limit)
            break;
        // Key (1, 2) is column B, row 3 and gives "B3: …". The reason is filled in last, so a "%1"
        // inside it stays as text.
        out << QStringLiteral("%1%2: %3").arg(SheetReader::columnName(p.x())).arg(p.y() + 1).arg(m_reasons.value(p));
    }
    return out;
}

bool ImportSheet::hasRed() const
{
    // Red cells outside the block of texts do not hold the import.
    const int rows = usedRows(), columns = usedColumns();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (backColor(r, c) == Red)
                return true;
    return false;
}

// Row 1, the first data row, decides. With "QUERY=" in column 6 and "ERROR=" in column 7 the
// answer is 7, as later matches win; with 5 used columns and neither mark it is 5.
int ImportSheet::resultColumn() const
{
    const int columns = usedColumns();
    int found = -1;
    for (int c = 0; c < columns; ++c) {
        const QString t = text(1, c);
        if (t.startsWith(QLatin1String("QUERY=")) || t.startsWith(QLatin1String("ERROR=")))
            found = c;
    }
    return found >= 0 ? found : columns;
}

// The leftmost match wins. Only the header is trimmed, so a name with blanks around it finds
// nothing.
int ImportSheet::headerColumn(const QString &name) const
{
    const int columns = usedColumns();
    for (int c = 0; c < columns; ++c)
        if (text(0, c).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool ImportSheet::save(const QString &path, QString *error) const
{
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("Το αρχείο «%1» δεν γράφτηκε.").arg(QFileInfo(path).fileName());
        return false;
    };
    // Through a file beside the target, so a failed save leaves an existing file as it was.
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    const QByteArray name = QFile::encodeName(temporary);
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return fail();
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    QHash<quint32, lxw_format *> formats;
    // One format per colour, shared by all its cells; the workbook owns them. Red (0x0000FF here)
    // goes out as 0xFF0000, LightBlue (0xF0CAA6) as 0xA6CAF0. No colour gives a null format, the
    // library's default.
    auto format = [&](quint32 color) -> lxw_format * {
        if (color == SheetNoColor)
            return nullptr;
        if (lxw_format *f = formats.value(color))
            return f;
        lxw_format *f = workbook_add_format(book);
        // The sheet keeps 0x00BBGGRR, the file 0xRRGGBB.
        format_set_bg_color(f, ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
        format_set_pattern(f, LXW_PATTERN_SOLID);
        formats.insert(color, f);
        return f;
    };
    bool ok = sheet != nullptr;
    const int rows = m_model->rowCount(), columns = m_model->columnCount();
    for (int r = 0; ok && r < rows; ++r)
        for (int c = 0; ok && c < columns; ++c) {
            const QString t = text(r, c);
            lxw_format *f = format(backColor(r, c));
            // An empty cell is written only for its background. The first cell the library refuses
            // ends both loops and fails the save.
            if (t.isEmpty() && !f)
                continue;
            const QByteArray utf8 = t.toUtf8();
            ok = (t.isEmpty() ? worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), f)
                              : worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), f))
                 == LXW_NO_ERROR;
        }
    // Closing writes the file and frees the workbook, so it must run after a failed cell too; that
    // is why the call stands before "&& ok".
    ok = workbook_close(book) == LXW_NO_ERROR && ok;
    if (!ok) {
        QFile::remove(temporary);
        return fail();
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return fail();
    }
    return true;
}

} // namespace kovira::exchange
