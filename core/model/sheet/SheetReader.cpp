/*
 * Reads the first worksheet of an xlsx or xls file into rows of text, with the solid fills of xlsx
 * cells kept apart. open() empties the reader, looks at the first bytes to choose readXlsx or
 * readXls, and empties it again if that fails. Both readers turn each cell into text and store it
 * through put(), which grows the rows as needed. Rows therefore differ in length, and text()
 * answers for the gaps.
 */
#include "core/model/sheet/SheetReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace kovira {

namespace {

// A part larger than this is not read: a small compressed file must not fill the memory.
constexpr zip_uint64_t MaxPartBytes = 256ull * 1024 * 1024;

QString unreadable(const QString &path)
{
    return QStringLiteral("Το αρχείο «%1» δεν διαβάζεται ως φύλλο Excel (xlsx ή xls): δεν εισήχθη τίποτα.").arg(QFileInfo(path).fileName());
}

// The archive is only read, so it is discarded rather than closed with a write-back.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// The bytes of one part; empty (and *found false) when the archive has no such part.
QByteArray part(zip_t *zip, const QString &name, bool *found, bool *tooLarge)
{
    *found = false;
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray n = name.toUtf8();
    if (zip_stat(zip, n.constData(), 0, &st) != 0)
        return {};
    // The size must be known and within the limit before the buffer is allocated. *tooLarge is set
    // here but not cleared, while *found is renewed by each call.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartBytes) {
        *tooLarge = true;
        return {};
    }
    zip_file_t *f = zip_fopen(zip, n.constData(), 0);
    if (!f)
        return {};
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    // A part that yields fewer bytes than announced counts as not found, so half a part is not
    // parsed.
    if (got < 0 || zip_uint64_t(got) != st.size)
        return {};
    *found = true;
    return out;
}

// "xl/" + a relationship target, or the target itself when it is absolute.
QString partPath(const QString &target)
{
    QString t = target;
    if (t.startsWith(u'/'))
        return t.mid(1);
    QStringList parts = QStringLiteral("xl/").append(t).split(u'/', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString &p : parts) {
        // ".." takes back the folder before it: "../a/b.xml" becomes "xl/../a/b.xml" and then
        // "a/b.xml". At the top there is nothing to take back and it is dropped.
        if (p == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (p != QLatin1String("."))
            out << p;
    }
    return out.join(u'/');
}

// A workbook may use built-in formats by id without giving their code, so they have to be
// recognised by number.
bool isDateFormatId(int id) { return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58); }

bool isDateFormatCode(const QString &code)
{
    // Quoted text, escaped characters and [colour]/[condition] sections say nothing.
    QString c = code;
    // Without this, "[Red]0.00" would pass for a date through the d in its colour name.
    c.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    c = c.toLower();
    // An m alone does not decide; beside h or s it belongs to a time, so "mm:ss" counts and "mmm"
    // does not.
    return c.contains(u'd') || c.contains(u'y') || (c.contains(u'm') && (c.contains(u'h') || c.contains(u's')));
}

QDate serialDate(double serial, bool base1904)
{
    // The fraction is the time of day and is dropped: 45000.75 gives day 45000, which is
    // 15/03/2023.
    const qint64 days = qint64(std::floor(serial));
    // From serial 60 on, the base moves back one day to make up for the extra date: 59 is
    // 28/02/1900 and 61 is 01/03/1900. Serial 60 itself, the day that never was, also gives
    // 28/02/1900.
    if (base1904)
        return QDate(1904, 1, 1).addDays(days);
    // The 1900 system counts a 29 February 1900 that never was.
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

// An invalid date becomes an empty text, which put() then skips.
QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The text of <si> or <is>: every <t> inside, phonetic runs left out.
QString richText(QXmlStreamReader &x)
{
    // The reader must stand on the start of the element. Its name is remembered so that the loop
    // leaves on the matching end, and the caller's loop goes on from there.
    const QString end = x.name().toString();
    QString out;
    // Counts the open <rPh> elements; a <t> is taken only while there are none.
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return out;
}

// "B12" → column 1 (row ignored); -1 when it is not a reference.
int referenceColumn(const QString &ref)
{
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    // "B12" stops at the 1 and passes "B" on; "12" has no letters and gives -1.
    return i == 0 ? -1 : SheetReader::columnIndex(ref.left(i));
}

int referenceRow(const QString &ref)
{
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // "B12" gives 11. Without digits the result is -1, which the caller takes as "keep the current
    // row".
    return ok ? r - 1 : -1;
}

} // namespace

QString SheetReader::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QStringList &r = m_rows.at(row);
    // A row is only as long as its last stored text, so a column within columnCount() may still
    // lie beyond its end.
    return column < r.size() ? r.at(column) : QString();
}

QString SheetReader::columnName(int column)
{
    QString out;
    // Letters count from 1 with no zero digit, hence the c - 1. Column 26 starts as c = 27: 26 %
    // 26 gives "A", c becomes 1 and gives another "A", so "AA". A negative column gives an empty
    // name.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

int SheetReader::columnIndex(const QString &name)
{
    // Three letters reach ZZZ, column 18277, so n cannot overflow; readXlsx applies the narrower
    // limit of a sheet.
    if (name.isEmpty() || name.size() > 3)
        return -1;
    int n = 0;
    for (QChar ch : name) {
        const QChar u = ch.toUpper();
        if (u < u'A' || u > u'Z')
            return -1;
        // "AA" runs 1, then 1 * 26 + 1 = 27, and the final - 1 makes it 26.
        n = n * 26 + (u.unicode() - u'A' + 1);
    }
    return n - 1;
}

QString SheetReader::numberText(double value)
{
    // Infinity and NaN have no text a cell could show.
    if (!std::isfinite(value))
        return {};
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 comes out as 0.3, not
    // 0.30000000000000004.
    QString t = QString::number(value, 'g', 15);
    // Very large and very small values come with an exponent and are written again with six
    // decimals, less the trailing zeros. 0.00005 goes from "5e-05" through "0.000050" to
    // "0.00005", and anything that rounds to nothing at six decimals becomes "0".
    if (t.contains(u'e'))
        t = QString::number(value, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return t.replace(u'.', u',');
}

quint32 SheetReader::fillColor(int row, int column) const { return m_fills.value(QPoint(column, row), 0x1FFFFFFF); }

void SheetReader::put(int row, int column, const QString &text)
{
    // Empty texts are not stored, so blank cells at the edge of a sheet add no rows or columns.
    if (row < 0 || column < 0 || text.isEmpty())
        return;
    // Rows skipped by the file are filled with empty lists, and the row itself is padded up to the
    // column, so indexes stay those of the sheet.
    while (m_rows.size() <= row)
        m_rows.append(QStringList());
    QStringList &r = m_rows[row];
    while (r.size() <= column)
        r.append(QString());
    r[column] = text;
    m_columns = qMax(m_columns, column + 1);
}

bool SheetReader::open(const QString &path, QString *error)
{
    // Cleared before the file is opened, so what an earlier open() read is gone even when this one
    // fails.
    m_rows.clear();
    m_fills.clear();
    m_columns = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Το αρχείο «%1» δεν ανοίγει.").arg(QFileInfo(path).fileName());
        return false;
    }
    // These bytes also choose the reader further down. The larger read that follows happens only
    // for a compound file, and looks for an entry name stored as UTF-16: 16 letters, 32 bytes,
    // with the length given because the literal holds zero bytes.
    const QByteArray magic = f.read(8);
    // An Office file saved with a password is an encrypted package in a compound file.
    const bool encrypted = magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))
                           && f.read(4 * 1024 * 1024).contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
    f.close();
    if (encrypted) {
        if (error)
            *error = QStringLiteral("Το αρχείο «%1» προστατεύεται με κωδικό: αφαιρέστε τον κωδικό στο Excel και ξαναδοκιμάστε. Δεν εισήχθη τίποτα.")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    bool ok = false;
    // By content, not by the name: a renamed file is read as what it is.
    if (magic.startsWith("PK\x03\x04"))
        ok = readXlsx(path, error);
    else if (magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        ok = readXls(path, error);
    else if (error)
        *error = unreadable(path);
    // The readers store cells as they go, so a failure half way leaves some behind; they are
    // dropped here.
    if (!ok) {
        m_rows.clear();
        m_fills.clear();
        m_columns = 0;
    }
    return ok;
}

// Follows the package from the workbook to its first sheet's relationship id, then to that sheet's
// path. Shared strings and styles are loaded before the sheet, because its cells refer to both by
// index.
bool SheetReader::readXlsx(const QString &path, QString *error)
{
    auto fail = [&](const QString &why = QString()) {
        if (error)
            *error = why.isEmpty() ? unreadable(path) : why;
        return false;
    };
    int zerr = 0;
    ZipPtr zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr));
    if (!zip)
        return fail();
    bool found = false, tooLarge = false;
    // found speaks of the latest part alone, so it has to be tested before the next read.
    auto read = [&](const QString &name) { return part(zip.get(), name, &found, &tooLarge); };
    const QString tooBig = QStringLiteral("Το αρχείο «%1» είναι πολύ μεγάλο για εισαγωγή.").arg(QFileInfo(path).fileName());

    // The first sheet of the workbook and the date system.
    const QByteArray workbook = read(QStringLiteral("xl/workbook.xml"));
    if (!found)
        return fail(tooLarge ? tooBig : QString());
    QString firstSheetRel;
    bool base1904 = false;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QStringLiteral("date1904")).toString();
                // The attribute is a boolean and may be written either way; when it is missing the
                // 1900 system applies.
                base1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet") && firstSheetRel.isEmpty()) {
                // The id carries a namespace prefix (r:id), so it is matched by its local name;
                // sheetId has a different one and is passed over.
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        firstSheetRel = a.value().toString();
            }
        }
        // atEnd() is also true after a parse error, so the loop's end alone does not mean the part
        // was well formed.
        if (x.hasError() || firstSheetRel.isEmpty())
            return fail();
    }
    QString sheetPath;
    {
        const QByteArray rels = read(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!found)
            return fail();
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QStringLiteral("Id")) == firstSheetRel)
                sheetPath = partPath(x.attributes().value(QStringLiteral("Target")).toString());
        }
        if (x.hasError() || sheetPath.isEmpty())
            return fail();
    }

    QStringList shared;
    {
        const QByteArray strings = read(QStringLiteral("xl/sharedStrings.xml"));
        // The part is optional: a workbook without shared texts has none, and only an oversized
        // one stops the import.
        if (tooLarge)
            return fail(tooBig);
        if (found) {
            QXmlStreamReader x(strings);
            while (!x.atEnd()) {
                x.readNext();
                // Each <si> adds an entry, even an empty one, since cells point to them by
                // position.
                if (x.isStartElement() && x.name() == QLatin1String("si"))
                    shared << richText(x);
            }
            if (x.hasError())
                return fail();
        }
    }

    // The styles whose number format shows a date.
    QList<bool> dateStyles;
    QList<quint32> styleFills; // per cellXfs entry: its solid fill, or 0x1FFFFFFF
    {
        const QByteArray styles = read(QStringLiteral("xl/styles.xml"));
        if (tooLarge)
            return fail(tooBig);
        if (found) {
            // Formats and fills stand before cellXfs in the styles part, so one pass has them
            // ready when the <xf> entries need them.
            QHash<int, bool> custom;
            QList<quint32> fills;
            QXmlStreamReader x(styles);
            // cellStyleXfs also holds <xf> elements, but a cell's style number does not count
            // those; inXfs keeps them out. inFills does the same for a <fill> outside the indexed
            // list.
            bool inXfs = false, inFills = false, solid = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("numFmt"))
                        custom.insert(x.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                      isDateFormatCode(x.attributes().value(QStringLiteral("formatCode")).toString()));
                    else if (x.name() == QLatin1String("cellXfs"))
                        inXfs = true;
                    else if (x.name() == QLatin1String("fills"))
                        inFills = true;
                    else if (inFills && x.name() == QLatin1String("fill"))
                        fills << 0x1FFFFFFF;
                    else if (inFills && x.name() == QLatin1String("patternFill"))
                        solid = x.attributes().value(QStringLiteral("patternType")) == QLatin1String("solid");
                    else if (inFills && solid && x.name() == QLatin1String("fgColor") && !fills.isEmpty()) {
                        // ARGB text; the sheet keeps 0x00BBGGRR.
                        bool ok = false;
                        // "FFFFC000" has red FF, green C0 and blue 00 and becomes 0x0000C0FF. A
                        // colour given by theme or index has no rgb, the conversion fails and the
                        // fill stays without a colour.
                        const quint32 argb = x.attributes().value(QStringLiteral("rgb")).toUInt(&ok, 16);
                        if (ok)
                            fills.last() = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
                    } else if (inXfs && x.name() == QLatin1String("xf")) {
                        const int id = x.attributes().value(QStringLiteral("numFmtId")).toInt();
                        // A code given in the file goes before the built-in meaning of the same
                        // id. Both lists get one entry per <xf>, so a cell's style number fits
                        // either.
                        dateStyles << (custom.contains(id) ? custom.value(id) : isDateFormatId(id));
                        const int fill = x.attributes().value(QStringLiteral("fillId")).toInt();
                        styleFills << (fill >= 0 && fill < fills.size() ? fills.at(fill) : 0x1FFFFFFF);
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                    inXfs = false;
                } else if (x.isEndElement() && x.name() == QLatin1String("fills")) {
                    inFills = false;
                }
            }
            if (x.hasError())
                return fail();
        }
    }

    const QByteArray sheet = read(sheetPath);
    if (!found)
        return fail(tooLarge ? tooBig : QString());
    QXmlStreamReader x(sheet);
    // Starting at -1 makes a first row without a number row 0.
    int row = -1, nextColumn = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            // The row number is optional. r="5" gives row 4; without it the row follows the one
            // before.
            row = r > 0 ? r - 1 : row + 1;
            nextColumn = 0;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QString ref = x.attributes().value(QStringLiteral("r")).toString();
        // A cell may leave out its reference too and then stands right after the previous cell of
        // its row.
        int column = ref.isEmpty() ? nextColumn : referenceColumn(ref);
        const int refRow = ref.isEmpty() ? row : referenceRow(ref);
        // The cell's own reference outranks the number on its <row>.
        if (refRow >= 0)
            row = refRow;
        // A sheet ends at column XFD (16383) and row 1048575. The check also bounds the padding in
        // put(), which would otherwise grow to whatever index the file names. A malformed
        // reference has column -1 and fails the whole file.
        if (column < 0 || column > 16383 || row < 0 || row > 1048575)
            return fail();
        nextColumn = column + 1;
        const QString type = x.attributes().value(QStringLiteral("t")).toString();
        // A missing attribute converts to 0, which is the first style.
        const int style = x.attributes().value(QStringLiteral("s")).toInt();
        QString value, inlineText;
        bool hasInline = false;
        // Runs to the cell's own end tag. A formula's <f> is passed over, as its result is in <v>.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.name() == QLatin1String("is")) {
                    inlineText = richText(x);
                    hasInline = true;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                break;
            }
        }
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            // An index outside the table fails the import instead of leaving a cell silently
            // empty.
            if (!ok || i < 0 || i >= shared.size())
                return fail();
            text = shared.at(i);
        } else if (type == QLatin1String("inlineStr")) {
            text = hasInline ? inlineText : value;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            // A formula's text result, or the text of an error such as #DIV/0!, is kept as
            // written.
            text = value;
        } else if (type == QLatin1String("b")) {
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                return fail();
            // Only the style tells a date from a number: 45000 is "15/03/2023" under a date format
            // and "45000" otherwise. The range check also covers a workbook without styles.
            text = style >= 0 && style < dateStyles.size() && dateStyles.at(style) ? dateText(serialDate(d, base1904)) : numberText(d);
        }
        put(row, column, text);
        // Recorded even when the text is empty, so a coloured blank cell has a fill without adding
        // a row.
        if (style >= 0 && style < styleFills.size() && styleFills.at(style) != 0x1FFFFFFF)
            m_fills.insert(QPoint(column, row), styleFills.at(style));
    }
    // Broken XML may show up after many good cells; the whole sheet is refused then.
    if (x.hasError())
        return fail();
    return true;
}

bool SheetReader::readXls(const QString &path, QString *error)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // A failed open may still have handed out a handle, which has to be released.
        if (handle)
            freexl_close(handle);
        if (error)
            *error = unreadable(path);
        return false;
    }
    // Closes the workbook on every way out below, including the early returns inside the loops.
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The sheet has to be selected first, since the dimensions and the cell reads refer to the
    // active one.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        if (error)
            *error = unreadable(path);
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // One unreadable cell fails the file, so a sheet with gaps does not pass for a full
            // one.
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                if (error)
                    *error = unreadable(path);
                return false;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // The text starts with the date in ISO form and may go on with a time; ten
                // characters hold the date, so "2024-03-05 10:30:00" becomes "05/03/2024".
                text = dateText(QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10), QStringLiteral("yyyy-MM-dd")));
                break;
            case FREEXL_CELL_TIME:
                text = QString::fromLatin1(cell.value.text_value);
                break;
            // Other cell types, empty cells among them, leave the text empty and put() skips them.
            default:
                break;
            }
            put(int(r), int(c), text);
        }
    }
    return true;
}

} // namespace kovira
