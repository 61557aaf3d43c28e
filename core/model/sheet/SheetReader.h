#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace kovira {

// The first worksheet of a spreadsheet file as the texts of its cells: .xlsx read from its
// zip parts, .xls (Excel 97 to 2003) through FreeXL. Numbers are written the Greek way
// (decimal comma, no grouping), dates as day/month/year, a formula as its last computed
// value; a missing cell is empty. Row 0 is the sheet's first row.
class SheetReader {
public:
    // False with a Greek message in *error when the file cannot be read as a spreadsheet;
    // nothing is kept then.
    bool open(const QString &path, QString *error = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    QString text(int row, int column) const;
    const QList<QStringList> &rows() const { return m_rows; }
    // A cell's solid background as 0x00BBGGRR (.xlsx only), 0x1FFFFFFF when it has none.
    quint32 fillColor(int row, int column) const;

    // "A" for 0, "AA" for 26; and back (-1 for text that is not a column name).
    static QString columnName(int column);
    static int columnIndex(const QString &name);
    // A number as the reader writes it: "1234,5", "-0,25", "12".
    static QString numberText(double value);

private:
    bool readXlsx(const QString &path, QString *error);
    bool readXls(const QString &path, QString *error);
    void put(int row, int column, const QString &text);

    QList<QStringList> m_rows;
    QHash<QPoint, quint32> m_fills; // (column, row)
    int m_columns = 0;
};

} // namespace kovira
