/*
 * Writes the rows of a grid, or of another row source, to an xls or xlsx file. The
 * ExportGridToExcel overloads lead to exportInteractive, which asks for a file name, shows
 * progress and calls writeSpreadsheet. That function picks a sink for the format and hands it to
 * fill, the single walk over captions, groups, data and summaries. The outcome travels in one
 * ExportResult: fill sets its error, its cancelled flag and its row count, and ok is set only once
 * the finished file is in place.
 */
#include "core/ui/grid/GridExport.h"

#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridMessages.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"
#include "core/model/grid/XlsWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

namespace kovira {

// Only "xls", whatever its case and surrounding spaces, selects the old format; any other text
// gives xlsx.
SpreadsheetFormat spreadsheetFormatFor(const QString &xlsOrXlsx)
{
    return xlsOrXlsx.trimmed().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ? SpreadsheetFormat::Xls : SpreadsheetFormat::Xlsx;
}

QString spreadsheetSuffix(SpreadsheetFormat format) { return format == SpreadsheetFormat::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"); }

// The xlsx limits here are those of the format itself: 2^20 rows, which is 1,048,576, and 2^14
// columns, which is 16,384.
qint64 spreadsheetMaxRows(SpreadsheetFormat format) { return format == SpreadsheetFormat::Xls ? XlsWriter::MaxRows : 1048576; }

int spreadsheetMaxColumns(SpreadsheetFormat format) { return format == SpreadsheetFormat::Xls ? XlsWriter::MaxColumns : 16384; }

namespace {

enum class Cell { Blank, Text, Number, Bool, Date, DateTime };

// How a value is written, and with which number format.
Cell cellKind(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return Cell::Blank;
    // Money is the program's own type and has no QMetaType constant for the switch below, so it is
    // compared by meta type first.
    if (v.metaType() == QMetaType::fromType<Money>())
        return Cell::Number;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return Cell::Number;
    case QMetaType::Bool:
        return Cell::Bool;
    case QMetaType::QDate:
        return Cell::Date;
    case QMetaType::QDateTime:
        return Cell::DateTime;
    // Types not listed are written as their toString() text.
    default:
        return Cell::Text;
    }
}

QString numberFormatOf(const GridColumn &c, const QVariant &v, bool summary)
{
    // A count is a number of rows, so it must not take the decimals of the column it stands under.
    if (summary && c.summary == SummaryKind::Count)
        return QString();
    const bool integral = v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int;
    if (c.type == ColumnType::Money || c.type == ColumnType::Decimal || !integral) {
        if (integral && c.type == ColumnType::Integer)
            return QString();
        // Decimals are held to 0 to 4: two give "#,##0.00" and none give "#,##0". An empty result
        // means the cell gets no number format.
        const int d = qBound(0, c.decimals, 4);
        return d == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(d, u'0');
    }
    return QString();
}

double numberOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

// What each writer must do; both walk the rows the same way.
class SheetSink {
public:
    virtual ~SheetSink() = default;
    virtual void width(int col, double chars) = 0;
    virtual bool text(int row, int col, const QString &s, bool bold) = 0;
    virtual bool number(int row, int col, double v, const QString &format, bool bold) = 0;
    virtual bool boolean(int row, int col, bool v, bool bold) = 0;
    virtual bool date(int row, int col, const QDate &d, bool bold) = 0;
    virtual bool dateTime(int row, int col, const QDateTime &d, bool bold) = 0;
};

class XlsSink : public SheetSink {
public:
    // Public so that writeSpreadsheet can save it after fill has succeeded; the writer learns the
    // file name only then.
    XlsWriter w;
    void width(int col, double chars) override { w.setColumnWidth(col, chars); }
    bool text(int r, int c, const QString &s, bool b) override { return w.writeString(r, c, s, {b, {}}); }
    bool number(int r, int c, double v, const QString &f, bool b) override { return w.writeNumber(r, c, v, {b, f}); }
    bool boolean(int r, int c, bool v, bool b) override { return w.writeBool(r, c, v, {b, {}}); }
    bool date(int r, int c, const QDate &d, bool b) override { return w.writeDate(r, c, d, {b, QStringLiteral("dd/mm/yyyy")}); }
    bool dateTime(int r, int c, const QDateTime &d, bool b) override
    {
        return w.writeDateTime(r, c, d, {b, QStringLiteral("dd/mm/yyyy hh:mm")});
    }
};

// Writes through libxlsxwriter and owns the workbook. Check ok() before using it, and write
// nothing after close(), which frees the sheet and the formats too.
class XlsxSink : public SheetSink {
public:
    explicit XlsxSink(const QString &path, const QString &tmpDir)
    {
        m_tmp = QFile::encodeName(tmpDir);
        lxw_workbook_options opts{};
        // In this mode the library flushes finished rows to a temporary file instead of keeping
        // them in memory, so rows must arrive in increasing order, as fill sends them.
        opts.constant_memory = LXW_TRUE;
        opts.tmpdir = m_tmp.data();
        opts.use_zip64 = LXW_TRUE;
        m_path = QFile::encodeName(path);
        m_book = workbook_new_opt(m_path.constData(), &opts);
        if (m_book)
            m_sheet = workbook_add_worksheet(m_book, nullptr);
    }
    ~XlsxSink() override
    {
        // Reached with an open workbook when fill refuses or is cancelled. Closing still writes a
        // file, but to the temporary name, and that file is then removed.
        if (m_book)
            workbook_close(m_book);
    }
    bool ok() const { return m_book && m_sheet; }
    lxw_error close()
    {
        const lxw_error e = workbook_close(m_book);
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared to keep the destructor from closing it a second time.
        m_book = nullptr;
        return e;
    }
    lxw_error lastError = LXW_NO_ERROR;

    void width(int col, double chars) override { worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr); }
    bool text(int r, int c, const QString &s, bool b) override
    {
        return check(worksheet_write_string(m_sheet, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), format(b, {})));
    }
    bool number(int r, int c, double v, const QString &f, bool b) override
    {
        return check(worksheet_write_number(m_sheet, lxw_row_t(r), lxw_col_t(c), v, format(b, f)));
    }
    bool boolean(int r, int c, bool v, bool b) override
    {
        return check(worksheet_write_boolean(m_sheet, lxw_row_t(r), lxw_col_t(c), v ? 1 : 0, format(b, {})));
    }
    bool date(int r, int c, const QDate &d, bool b) override
    {
        // Excel's date serials begin in 1900, so earlier dates are written as text in the same
        // day/month/year order. An invalid date has year 0 and also goes this way, as empty text.
        if (d.year() < 1900)
            return text(r, c, d.toString(QStringLiteral("dd/MM/yyyy")), b);
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
        return check(worksheet_write_datetime(m_sheet, lxw_row_t(r), lxw_col_t(c), &dt, format(b, QStringLiteral("dd/mm/yyyy"))));
    }
    bool dateTime(int r, int c, const QDateTime &d, bool b) override
    {
        if (d.date().year() < 1900)
            return text(r, c, d.toString(QStringLiteral("dd/MM/yyyy HH:mm")), b);
        const QTime t = d.time();
        // Seconds are fractional in the library, so 12 s and 500 ms become 12.5.
        lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        return check(worksheet_write_datetime(m_sheet, lxw_row_t(r), lxw_col_t(c), &dt, format(b, QStringLiteral("dd/mm/yyyy hh:mm"))));
    }

private:
    bool check(lxw_error e)
    {
        lastError = e;
        return e == LXW_NO_ERROR;
    }
    lxw_format *format(bool bold, const QString &numFormat)
    {
        // A null format is the library's default cell format, enough for plain text and
        // unformatted numbers.
        if (!bold && numFormat.isEmpty())
            return nullptr;
        // One format object serves all cells of the same look, rather than one per cell. Bold
        // "#,##0.00" has the key "b|#,##0.00". The workbook owns the objects, so the map only
        // borrows them.
        const QString key = (bold ? QStringLiteral("b|") : QStringLiteral("n|")) + numFormat;
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        if (bold)
            format_set_bold(f);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
        m_formats.insert(key, f);
        return f;
    }
    QByteArray m_path, m_tmp;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

// The row count passed in includes the caption row. Numbers are grouped the Greek way, as in
// 1.048.576.
QString limitMessage(SpreadsheetFormat format, qint64 rows)
{
    const QLocale el(QLocale::Greek, QLocale::Greece);
    return QStringLiteral("Ο πίνακας έχει %1 γραμμές μαζί με τους τίτλους, ενώ ένα φύλλο αρχείου %2 χωρά έως %3. "
                          "Δεν γράφτηκε αρχείο: περιορίστε τις γραμμές με φίλτρο ή επιλέξτε μορφή xlsx.")
        .arg(el.toString(rows), spreadsheetSuffix(format), el.toString(spreadsheetMaxRows(format)));
}

// Walks the rows into a sink; false with *error on a refusal.
bool fill(const GridRowSource &source, SheetSink &sink, SpreadsheetFormat format, const std::function<bool(qint64, qint64)> &progress,
          ExportResult &result, SheetParts parts = {})
{
    // The column and row limits are tested before anything is written, so an oversized table is
    // refused at once.
    const QList<GridColumn> cols = source.outputColumns();
    if (cols.size() > spreadsheetMaxColumns(format)) {
        result.error = QStringLiteral("Ο πίνακας έχει %1 στήλες, ενώ ένα φύλλο αρχείου %2 χωρά έως %3. Δεν γράφτηκε αρχείο.")
                           .arg(cols.size())
                           .arg(spreadsheetSuffix(format))
                           .arg(spreadsheetMaxColumns(format));
        return false;
    }
    const qint64 total = source.outputRowCount();
    // One row is set aside for the captions even when parts leaves them out. An xlsx sheet thus
    // takes at most 1,048,575 output rows.
    if (total + 1 > spreadsheetMaxRows(format)) {
        result.error = limitMessage(format, total + 1);
        return false;
    }
    for (qsizetype c = 0; c < cols.size(); ++c) {
        // Grid widths are turned into character widths at 7 to the character and held between 4
        // and 120: a width of 140 becomes 20, and a width of 14 becomes 4.
        sink.width(int(c), qBound(4.0, cols.at(c).width / 7.0, 120.0));
        if (parts.captions)
            sink.text(0, int(c), cols.at(c).title(), true);
    }
    // The next sheet row to write, counted from 0; messages show row + 1, as the spreadsheet
    // program numbers it.
    int row = parts.captions ? 1 : 0;
    bool failed = false;
    const bool done = source.forEachOutputRow([&](const GridOutputRow &r) {
        if (row >= spreadsheetMaxRows(format)) {
            // More rows than counted (the table grew meanwhile): refuse rather than cut.
            result.error = limitMessage(format, row + 1);
            failed = true;
            return false;
        }
        const bool bold = r.kind != GridOutputRow::Data;
        // A skipped summary returns before row is advanced, so it leaves no gap in the sheet and
        // is not counted in the result.
        if (r.kind == GridOutputRow::Summary && !parts.summaries)
            return true;
        if (r.kind == GridOutputRow::Group) {
            // Groups fill only the first column, indented by four spaces a level: level 2 starts
            // after eight.
            QString text = QString(r.level * 4, u' ') + r.text;
            if (!sink.text(row, 0, text, true))
                failed = true;
        } else {
            // Stops at the shorter of the two lists, so a row may carry fewer or more values than
            // there are columns.
            for (qsizetype c = 0; c < r.values.size() && c < cols.size() && !failed; ++c) {
                const QVariant &v = r.values.at(c);
                bool ok = true;
                switch (cellKind(v)) {
                case Cell::Blank: break;
                case Cell::Text: ok = sink.text(row, int(c), v.toString(), bold); break;
                case Cell::Number: ok = sink.number(row, int(c), numberOf(v), numberFormatOf(cols.at(c), v, r.kind == GridOutputRow::Summary), bold); break;
                case Cell::Bool: ok = sink.boolean(row, int(c), v.toBool(), bold); break;
                case Cell::Date: ok = sink.date(row, int(c), v.toDate(), bold); break;
                case Cell::DateTime: ok = sink.dateTime(row, int(c), v.toDateTime(), bold); break;
                }
                if (!ok) {
                    failed = true;
                    // Only an overlong text gets its own message, naming row and column. Other
                    // failures leave the error empty for the general one after the walk.
                    if (cellKind(v) == Cell::Text && v.toString().size() > XlsWriter::MaxStringLength)
                        result.error = QStringLiteral("Το κείμενο της γραμμής %1, στήλη «%2», ξεπερνά τους 32.767 χαρακτήρες που χωρά ένα κελί. "
                                                      "Δεν γράφτηκε αρχείο.")
                                           .arg(row + 1)
                                           .arg(cols.at(c).title());
                }
            }
        }
        // Leaves before row is advanced, so row still points at the failed line when the general
        // message below uses it.
        if (failed)
            return false;
        ++row;
        ++result.rows;
        // Progress is reported, and a cancel noticed, once in 500 sheet rows. With captions the
        // first call comes at 499 written rows, because row counts the caption line too.
        if (progress && (row % 500) == 0 && !progress(result.rows, total)) {
            result.cancelled = true;
            return false;
        }
        return true;
    });
    // Keeps a more exact message set during the walk; a cancelled export gets no error text at
    // all.
    if (failed && result.error.isEmpty())
        result.error = QStringLiteral("Αποτυχία εγγραφής της γραμμής %1 του αρχείου.").arg(row + 1);
    return done && !failed && !result.cancelled;
}

} // namespace

// The short form writes with the default SheetParts.
ExportResult writeSpreadsheet(const GridRowSource &source, const QString &fileName, SpreadsheetFormat format,
                              const std::function<bool(qint64, qint64)> &progress)
{
    return writeSpreadsheet(source, fileName, format, SheetParts{}, progress);
}

ExportResult writeSpreadsheet(const GridRowSource &source, const QString &fileName, SpreadsheetFormat format, SheetParts parts,
                              const std::function<bool(qint64, qint64)> &progress)
{
    ExportResult result;
    const QFileInfo target(fileName);
    // A missing folder is reported up front; it is not created.
    if (!target.absoluteDir().exists()) {
        result.error = QStringLiteral("Δεν υπάρχει ο φάκελος %1.").arg(QDir::toNativeSeparators(target.absolutePath()));
        return result;
    }
    if (format == SpreadsheetFormat::Xls) {
        XlsSink sink;
        // A refusal or cancel returns before save, so an existing xls file is left as it was.
        if (!fill(source, sink, format, progress, result, parts))
            return result;
        QString err;
        if (!sink.w.save(fileName, &err)) {
            result.error = QStringLiteral("Αδυναμία εγγραφής του αρχείου %1: %2").arg(QDir::toNativeSeparators(fileName), err);
            return result;
        }
        result.ok = true;
        return result;
    }
    // Written beside the target, then put in its place.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open()) {
        result.error = QStringLiteral("Αδυναμία εγγραφής στον φάκελο %1.").arg(QDir::toNativeSeparators(target.absolutePath()));
        return result;
    }
    // open() was needed only to create the file under a unique name. The library then opens it by
    // that name, while the object still remembers it for removal.
    part.close();
    {
        // The inner block makes the sink go first: its workbook is closed before the part file is
        // renamed or removed.
        XlsxSink sink(part.fileName(), QDir::tempPath());
        if (!sink.ok()) {
            result.error = QStringLiteral("Αδυναμία δημιουργίας του αρχείου %1.").arg(QDir::toNativeSeparators(fileName));
            return result;
        }
        if (!fill(source, sink, format, progress, result, parts))
            return result;
        // The workbook is assembled here, so a full disk may show up only now; the destructor
        // would drop the error code.
        const lxw_error e = sink.close();
        if (e != LXW_NO_ERROR) {
            result.error = QStringLiteral("Αδυναμία εγγραφής του αρχείου %1: %2").arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(lxw_strerror(e)));
            return result;
        }
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        result.error = QStringLiteral("Αδυναμία αντικατάστασης του αρχείου %1.").arg(QDir::toNativeSeparators(fileName));
        return result;
    }
    // The file now bears the target's name, so the temporary object must no longer try to delete
    // it.
    part.setAutoRemove(false);
    result.ok = true;
    return result;
}

namespace {

// Returns true only when a file was written. Closing the dialog or cancelling gives false in
// silence; a real failure also shows its message.
bool exportInteractive(QWidget *parent, const GridRowSource &source, const QString &xlsOrXlsx, SheetParts parts = {})
{
    const SpreadsheetFormat format = spreadsheetFormatFor(xlsOrXlsx);
    const QString suffix = spreadsheetSuffix(format);
    QFileDialog dlg(parent, QStringLiteral("Εξαγωγή αρχείου σε MS Excel"));
    dlg.setObjectName(QStringLiteral("ExportGridDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without a suffix. The format itself is already fixed by the
    // caller, not by the name typed.
    dlg.setDefaultSuffix(suffix);
    dlg.setNameFilter(format == SpreadsheetFormat::Xls ? QStringLiteral("MS Excel 97-2003 (*.xls)") : QStringLiteral("MS Excel (*.xlsx)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString file = dlg.selectedFiles().constFirst();

    QProgressDialog progress(QStringLiteral("Εξαγωγή γραμμών…"), QStringLiteral("Ακύρωση"), 0, 100, parent);
    progress.setWindowModality(Qt::WindowModal);
    // In milliseconds: a quick export finishes without the progress window appearing.
    progress.setMinimumDuration(800);
    const ExportResult r = writeSpreadsheet(source, file, format, parts, [&](qint64 done, qint64 total) {
        // A whole percentage: 2,500 of 10,000 rows give 25. A total of zero is kept out of the
        // division.
        progress.setValue(total > 0 ? int(done * 100 / total) : 0);
        // The export runs on the interface thread, so events must be handled here for a click on
        // the cancel button to be seen.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Closes the progress window before an error message may open.
    progress.reset();
    if (!r.ok && !r.cancelled)
        gridmsg::error(r.error);
    return r.ok;
}

} // namespace

bool ExportGridToExcel(DataGrid *grid)
{
    // The grid serves both as parent window and as row source. A null grid gives false before it
    // is dereferenced.
    return grid && exportInteractive(grid, *grid, grid->spreadsheetFormat());
}

bool ExportGridToExcel(DataGrid *grid, SheetParts parts)
{
    return grid && exportInteractive(grid, *grid, grid->spreadsheetFormat(), parts);
}

bool ExportGridToExcel(PivotGrid *grid, const QString &xlsOrXlsx)
{
    // A pivot grid takes its format from the caller, where a DataGrid supplies its own.
    return grid && exportInteractive(grid, *grid, xlsOrXlsx);
}

bool ExportGridToExcel(QWidget *parent, const GridRowSource &rows, const QString &xlsOrXlsx)
{
    // For rows without a grid of their own: the source is given apart from the parent window and
    // must outlive the call, which returns when the export is over.
    return exportInteractive(parent, rows, xlsOrXlsx);
}

} // namespace kovira
