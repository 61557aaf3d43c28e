#pragma once

// A writer of the older Excel workbook (.xls): BIFF8 records of one worksheet inside an
// OLE2 compound file, which every Excel since 97 and the other spreadsheet programs read.
// Strings go to the shared string table as UTF-16 where needed, so Greek text needs no
// code page. The format holds 65 536 rows and 256 columns; cells beyond are refused.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace kovira {

// A cell's style: a font and a number format.
struct XlsStyle {
    bool bold = false;
    QString numberFormat; // empty: General
    bool operator==(const XlsStyle &o) const { return bold == o.bold && numberFormat == o.numberFormat; }
};

class XlsWriter {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxStringLength = 32767;

    using Style = XlsStyle;

    XlsWriter();

    // Width in characters.
    void setColumnWidth(int column, double characters);
    // False (and nothing written) outside the sheet's limits or for a too long string.
    bool writeString(int row, int column, const QString &text, const Style &style = {});
    bool writeNumber(int row, int column, double value, const Style &style = {});
    bool writeBool(int row, int column, bool value, const Style &style = {});
    // Dates as serial numbers of the 1900 date system (from 1 March 1900 on).
    bool writeDate(int row, int column, const QDate &date, const Style &style);
    bool writeDateTime(int row, int column, const QDateTime &dateTime, const Style &style);

    bool save(const QString &path, QString *error = nullptr) const;
    // The compound file as bytes (for save and tests).
    QByteArray toBytes() const;

    static double serialOf(const QDate &date);

private:
    int xfIndex(const Style &style);
    bool inRange(int row, int column) const;
    void touch(int row, int column);
    QByteArray globals(quint32 sheetOffset) const;
    QByteArray sheet() const;

    QByteArray m_cells;               // cell records, in the order written
    QList<QString> m_strings;         // shared strings, unique
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringRefs = 0;
    QList<Style> m_styles;            // cell XFs from 16 on
    QList<QString> m_formats;         // custom number formats from 164 on
    QHash<int, quint16> m_widths;     // column -> width in 1/256 characters
    int m_lastRow = -1, m_lastColumn = -1;
};

} // namespace kovira
