/*
 * Builds a one-sheet BIFF8 workbook in memory and wraps it in an OLE compound file. The write
 * calls append finished cell records to one buffer in call order, while strings, styles and number
 * formats gather in tables whose positions those records refer to, so the tables may only grow at
 * the end. toBytes() joins globals() (formats, cell styles, shared strings) and sheet() (widths,
 * used area, cells) into one stream and lays it out in 512-byte sectors with their allocation
 * tables. save() puts the result on disk.
 */
#include "core/model/grid/XlsWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace kovira {

namespace {

// Reserved values of the sector tables; an ordinary FAT entry holds the number of the next sector
// in its chain.
constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
constexpr int SectorSize = 512;
// Counts a record's data only, without the four bytes of type and length before it.
constexpr int MaxRecordData = 8224;
// XF records 0 to 14 are style formats and 15 is the default cell format, so the first entry of
// m_styles lands at 16. globals() must write them in exactly this order.
constexpr int FirstCellXf = 16;
constexpr int FirstCustomFormat = 164;

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray &b, double v)
{
    // The bits are copied, not cast: a cast to an integer would convert the value and lose its
    // fraction.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}

// The length field has 16 bits and nothing is split here, so a caller with long data must cut it
// to MaxRecordData itself, as globals() does for the shared strings.
void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out += data;
}

// True when each UTF-16 unit fits one byte. One wider character makes the whole string two bytes
// per character: "é" (U+00E9) stays narrow, "€" (U+20AC) does not.
bool compressible(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// A BIFF8 unicode string with a 16-bit (long) or 8-bit length.
QByteArray unicodeString(const QString &s, bool longLength)
{
    QByteArray b;
    // The length counts UTF-16 units, not bytes. The 8-bit form holds at most 255 and is used here
    // only for the fixed font and sheet names.
    if (longLength)
        put16(b, quint16(s.size()));
    else
        b.append(char(quint8(s.size())));
    const bool narrow = compressible(s);
    b.append(char(narrow ? 0 : 1));
    for (QChar c : s) {
        if (narrow)
            b.append(char(quint8(c.unicode())));
        else
            put16(b, c.unicode());
    }
    return b;
}

} // namespace

XlsWriter::XlsWriter() = default;

double XlsWriter::serialOf(const QDate &date)
{
    // Day 60 is Excel's 29 February 1900, which never was.
    static const QDate base(1899, 12, 30);
    // 1 March 1900 gives 61, the serial Excel uses. Before that day the result is one too high (1
    // January 1900 gives 2 where Excel has 1), which is why the date writers turn earlier dates
    // into text.
    return double(base.daysTo(date));
}

bool XlsWriter::inRange(int row, int column) const { return row >= 0 && row < MaxRows && column >= 0 && column < MaxColumns; }

// Widens the used area that sheet() declares in DIMENSIONS; each successful write must call it.
void XlsWriter::touch(int row, int column)
{
    m_lastRow = qMax(m_lastRow, row);
    m_lastColumn = qMax(m_lastColumn, column);
}

// Returns the XF index for a style, adding the style on first use. Cell records store the index at
// once, so reordering or removing entries of m_styles would restyle cells already written.
int XlsWriter::xfIndex(const Style &style)
{
    if (!style.bold && style.numberFormat.isEmpty())
        return 15; // the default cell format
    for (qsizetype i = 0; i < m_styles.size(); ++i)
        if (m_styles.at(i) == style)
            return FirstCellXf + int(i);
    // A bold and a plain style with the same format share one FORMAT entry; globals() finds it
    // again by its text, so it has to be listed here before the style is used.
    if (!style.numberFormat.isEmpty() && !m_formats.contains(style.numberFormat))
        m_formats << style.numberFormat;
    m_styles << style;
    return FirstCellXf + int(m_styles.size()) - 1;
}

void XlsWriter::setColumnWidth(int column, double characters)
{
    // The width is stored in 1/256 of a character: 12.5 becomes 3200. The upper bound of 255 gives
    // 65280, which still fits 16 bits.
    if (column >= 0 && column < MaxColumns)
        m_widths.insert(column, quint16(qBound(1.0, characters, 255.0) * 256));
}

bool XlsWriter::writeString(int row, int column, const QString &text, const Style &style)
{
    if (!inRange(row, column) || text.size() > MaxStringLength)
        return false;
    // An empty text is a blank cell: readers refuse a zero-length shared string.
    if (text.isEmpty()) {
        QByteArray d;
        put16(d, quint16(row));
        put16(d, quint16(column));
        put16(d, quint16(xfIndex(style)));
        record(m_cells, 0x0201, d); // BLANK
        touch(row, column);
        return true;
    }
    // Equal texts share one entry of the string table, and the cell stores only its index.
    auto it = m_stringIndex.constFind(text);
    quint32 index;
    if (it == m_stringIndex.constEnd()) {
        index = quint32(m_strings.size());
        m_strings << text;
        m_stringIndex.insert(text, index);
    } else {
        index = *it;
    }
    // Counts cells, not distinct texts: "a", "b", "a" gives 3 references to 2 strings, and the SST
    // header carries both numbers.
    ++m_stringRefs;
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(xfIndex(style)));
    put32(d, index);
    record(m_cells, 0x00FD, d); // LABELSST
    touch(row, column);
    return true;
}

bool XlsWriter::writeNumber(int row, int column, double value, const Style &style)
{
    if (!inRange(row, column))
        return false;
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(xfIndex(style)));
    putDouble(d, value);
    record(m_cells, 0x0203, d); // NUMBER
    touch(row, column);
    return true;
}

bool XlsWriter::writeBool(int row, int column, bool value, const Style &style)
{
    if (!inRange(row, column))
        return false;
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(xfIndex(style)));
    d.append(char(value ? 1 : 0));
    d.append(char(0));
    record(m_cells, 0x0205, d); // BOOLERR
    touch(row, column);
    return true;
}

bool XlsWriter::writeDate(int row, int column, const QDate &date, const Style &style)
{
    // The fallback keeps bold but drops the number format, since the cell now holds text. An
    // invalid date turns into an empty string and so into a blank cell.
    if (!date.isValid() || date < QDate(1900, 3, 1))
        return writeString(row, column, date.toString(QStringLiteral("dd/MM/yyyy")), Style{style.bold, {}});
    return writeNumber(row, column, serialOf(date), style);
}

bool XlsWriter::writeDateTime(int row, int column, const QDateTime &dt, const Style &style)
{
    if (!dt.isValid() || dt.date() < QDate(1900, 3, 1))
        return writeString(row, column, dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), Style{style.bold, {}});
    // The time is the fraction of a day: 18:00 is 64800000 ms, giving 0.75. It shows as a date and
    // time only if the style's number format says so.
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return writeNumber(row, column, serialOf(dt.date()) + fraction, style);
}

QByteArray XlsWriter::globals(quint32 sheetOffset) const
{
    QByteArray g;
    QByteArray d;
    // Writes the collected data as one record and empties the buffer, so the next record starts
    // clean.
    auto rec = [&](quint16 type) {
        record(g, type, d);
        d.clear();
    };
    put16(d, 0x0600); put16(d, 0x0005); put16(d, 0x0DBB); put16(d, 0x07CC); put32(d, 0); put32(d, 6);
    rec(0x0809); // BOF, workbook globals
    put16(d, 1200);
    rec(0x0042); // CODEPAGE: UTF-16
    put16(d, 0); put16(d, 0); put16(d, 0x4000); put16(d, 0x2000); put16(d, 0x0038); put16(d, 0); put16(d, 0); put16(d, 1); put16(d, 0x0258);
    rec(0x003D); // WINDOW1
    put16(d, 0);
    rec(0x0022); // DATEMODE: 1900
    put16(d, 1);
    rec(0x000E); // PRECISION
    // Fonts 0..3 alike, then bold; index 4 does not exist in BIFF.
    for (int i = 0; i < 5; ++i) {
        const bool bold = i == 4;
        put16(d, 200); put16(d, 0); put16(d, 0x7FFF); put16(d, bold ? 700 : 400); put16(d, 0);
        d.append(char(0)); d.append(char(0)); d.append(char(0)); d.append(char(0));
        d += unicodeString(QStringLiteral("Arial"), false);
        rec(0x0031); // FONT
    }
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        put16(d, quint16(FirstCustomFormat + i));
        d += unicodeString(m_formats.at(i), true);
        rec(0x041E); // FORMAT
    }
    auto xf = [&](quint16 font, quint16 format, bool style, quint8 used) {
        put16(d, font);
        put16(d, format);
        put16(d, style ? 0xFFF5 : 0x0001);
        d.append(char(0x20)); // bottom aligned
        d.append(char(0));
        d.append(char(0));
        d.append(char(used));
        put32(d, 0);
        put32(d, 0);
        put16(d, 0x20C0);
        rec(0x00E0); // XF
    };
    for (int i = 0; i < 15; ++i)
        xf(0, 0, true, i == 0 ? 0 : 0xF4);
    xf(0, 0, false, 0);
    for (const Style &s : m_styles) {
        // The position in m_formats gives the same id the FORMAT loop above wrote: the first
        // format is 164, the second 165.
        const quint16 fmt = s.numberFormat.isEmpty() ? 0 : quint16(FirstCustomFormat + m_formats.indexOf(s.numberFormat));
        // Bold is font 5 though it is the fifth record written, because index 4 is skipped in the
        // numbering.
        xf(s.bold ? 5 : 0, fmt, false, 0xF8);
    }
    put16(d, 0x8000); d.append(char(0)); d.append(char(char(0xFF)));
    rec(0x0293); // STYLE: Normal
    put32(d, sheetOffset); put16(d, 0);
    d += unicodeString(QStringLiteral("Sheet1"), false);
    rec(0x0085); // BOUNDSHEET

    // SST, split into CONTINUE records at 8224 bytes; a string split inside its
    // characters repeats its width flag at the start of the CONTINUE.
    QByteArray cur;
    put32(cur, m_stringRefs);
    put32(cur, quint32(m_strings.size()));
    bool first = true;
    auto flush = [&] {
        record(g, first ? 0x00FC : 0x003C, cur);
        first = false;
        cur.clear();
    };
    for (const QString &s : m_strings) {
        const bool narrow = compressible(s);
        const int width = narrow ? 1 : 2;
        // The length, the width flag and at least one character must stay together, as only the
        // characters may continue in the next record.
        if (cur.size() + 3 + width > MaxRecordData)
            flush();
        put16(cur, quint16(s.size()));
        cur.append(char(narrow ? 0 : 1));
        qsizetype done = 0;
        while (done < s.size()) {
            // Rounding down keeps a two-byte character whole. For a first string of 5000 wide
            // characters, 11 bytes are used, so 4106 characters fit; the one byte left gives room
            // 0, and the remaining 894 follow in a CONTINUE.
            qsizetype room = (MaxRecordData - cur.size()) / width;
            if (room <= 0) {
                flush();
                cur.append(char(narrow ? 0 : 1));
                room = (MaxRecordData - cur.size()) / width;
            }
            const qsizetype take = qMin(room, s.size() - done);
            for (qsizetype i = 0; i < take; ++i) {
                const char16_t ch = s.at(done + i).unicode();
                if (narrow)
                    cur.append(char(quint8(ch)));
                else
                    put16(cur, ch);
            }
            done += take;
        }
    }
    // Runs without strings too, leaving an SST that holds just its two zero counts.
    flush();
    record(g, 0x000A, {}); // EOF
    return g;
}

QByteArray XlsWriter::sheet() const
{
    QByteArray s;
    QByteArray d;
    put16(d, 0x0600); put16(d, 0x0010); put16(d, 0x0DBB); put16(d, 0x07CC); put32(d, 0); put32(d, 6);
    record(s, 0x0809, d); // BOF, worksheet
    for (auto it = m_widths.constBegin(); it != m_widths.constEnd(); ++it) {
        // record() does not empty the buffer, so it is cleared by hand before each reuse in this
        // method.
        d.clear();
        put16(d, quint16(it.key())); put16(d, quint16(it.key())); put16(d, it.value()); put16(d, 15); put16(d, 0); put16(d, 0);
        record(s, 0x007D, d); // COLINFO
    }
    d.clear();
    // The last row and column are stored as one past the end: cells up to row 9 give 10.
    put32(d, 0); put32(d, quint32(m_lastRow + 1)); put16(d, 0); put16(d, quint16(m_lastColumn + 1)); put16(d, 0);
    record(s, 0x0200, d); // DIMENSIONS
    s += m_cells;
    d.clear();
    put16(d, 0x06B6); put16(d, 0); put16(d, 0); put32(d, 0x40); put16(d, 0); put16(d, 0); put32(d, 0);
    record(s, 0x023E, d); // WINDOW2
    record(s, 0x000A, {});
    return s;
}

QByteArray XlsWriter::toBytes() const
{
    // The globals' length does not depend on the sheet offset they name.
    const qsizetype globalsSize = globals(0).size();
    // The second pass puts in the real offset: the sheet's BOF comes right after the globals, so
    // their length is its position.
    QByteArray stream = globals(quint32(globalsSize)) + sheet();
    // Streams under 4096 bytes would belong in the mini stream: pad instead.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken after the padding to 4096 but before the rounding to whole sectors; this is the size
    // the directory entry names.
    const quint32 streamSize = quint32(stream.size());
    const quint32 w = quint32((stream.size() + SectorSize - 1) / SectorSize);
    stream.append(QByteArray(qsizetype(w) * SectorSize - stream.size(), '\0'));

    // Sectors: stream, one directory sector, FAT, DIFAT.
    quint32 fat = 1, difat = 0;
    // The FAT must also cover its own sectors and the DIFAT's, so both counts are raised until
    // they agree. A FAT sector describes 128 sectors: with w = 200 the first pass needs 2, and the
    // second, with a total of 203, still needs 2 and stops.
    for (;;) {
        const quint32 total = w + 1 + fat + difat;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    // Sectors are numbered from 0 after the header, so these numbers must follow the order in
    // which the parts are appended below.
    const quint32 dirSector = w, firstFat = w + 1, firstDifat = w + 1 + fat;

    QByteArray out;
    out.reserve(SectorSize * qsizetype(1 + w + 1 + fat + difat));
    // Header
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    put16(out, 0x003E); put16(out, 0x0003); put16(out, 0xFFFE); put16(out, 9); put16(out, 6);
    out.append(QByteArray(6, '\0'));
    put32(out, 0); put32(out, fat); put32(out, dirSector); put32(out, 0); put32(out, 4096);
    put32(out, EndOfChain); put32(out, 0);
    put32(out, difat ? firstDifat : EndOfChain); put32(out, difat);
    for (quint32 i = 0; i < 109; ++i)
        put32(out, i < fat ? firstFat + i : FreeSect);
    out += stream;

    // Directory: the root and the Workbook stream.
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        put32(e, FreeSect); put32(e, FreeSect); put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start); put32(e, size); put32(e, 0);
        return e;
    };
    // Child 1 is the index of the Workbook entry, so the order of these calls matters.
    out += entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    out += entry(QStringLiteral("Workbook"), 2, FreeSect, 0, streamSize);
    out += entry(QString(), 0, FreeSect, 0, 0);
    out += entry(QString(), 0, FreeSect, 0, 0);

    // FAT
    QByteArray table;
    // Chains the stream's sectors: each entry names the next one, and the last ends the chain. For
    // w = 8 the entries are 1 to 7, then EndOfChain.
    for (quint32 i = 0; i < w; ++i)
        put32(table, i + 1 < w ? i + 1 : EndOfChain);
    put32(table, EndOfChain); // directory
    for (quint32 i = 0; i < fat; ++i)
        put32(table, FatSect);
    for (quint32 i = 0; i < difat; ++i)
        put32(table, DifSect);
    while (table.size() < qsizetype(fat) * SectorSize)
        put32(table, FreeSect);
    out += table;
    // DIFAT sectors: the FAT sectors past the header's 109.
    for (quint32 s = 0; s < difat; ++s) {
        // Of the 128 values in a DIFAT sector, 127 name FAT sectors and the last links to the next
        // DIFAT sector.
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + s * 127 + i;
            put32(out, k < fat ? firstFat + k : FreeSect);
        }
        put32(out, s + 1 < difat ? firstDifat + s + 1 : EndOfChain);
    }
    return out;
}

bool XlsWriter::save(const QString &path, QString *error) const
{
    // QSaveFile replaces the target only on commit(), so a failed open or write leaves an existing
    // file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toBytes()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace kovira
