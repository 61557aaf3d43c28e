#pragma once

#include "reports/model/ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace kovira {
struct ResultSet;
}

namespace kovira::report {

// The rows a report prints: a procedure's result set or rows of maps. Columns are looked
// up without regard to case.
class ReportTable {
public:
    ReportTable() = default;
    ReportTable(QStringList columns, QList<QVariantList> rows);
    static ReportTable fromResultSet(const ResultSet &rows);
    static ReportTable fromMaps(const QList<QVariantMap> &rows);

    int rowCount() const { return int(m_rows.size()); }
    int column(const QString &name) const; // -1 when missing
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &name) const { return value(row, column(name)); }
    const QStringList &columns() const { return m_columns; }
    // Keeps the rows the predicate accepts (a filter over the data, as a dataset filter).
    ReportTable filtered(const std::function<bool(const ReportTable &, int row)> &keep) const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QHash<QString, int> m_index; // lower-cased name -> column
};

struct ReportData {
    ReportTable main;
    QHash<QString, ReportTable> pipelines; // by the subreport's pipeline name (case-insensitive lookup)
    const ReportTable *pipeline(const QString &name) const;
};

struct ReportOptions {
    int copies = 1;
    // Per copy, the text the `PaperTitle` label shows (copy 1 the first title …).
    QStringList copyTitles;
    // The footer objects print only on the last page of each copy, except the object named
    // `VoucherFooterOnlyLastPage`, which prints on every other page instead. That object (the
    // carry-over text) never prints on the last page, with or without this option.
    bool footerOnlyLastPage = false;
    // Columns the user may not see: objects bound to them are not printed.
    QStringList hiddenFields;
    QString documentName; // print job / PDF title
    QString author;       // PDF creator
};

// Where one band lands on a laid-out page.
struct PlacedBand {
    const ReportBand *band = nullptr;
    qreal y = 0;      // millimetres from the page top
    qreal height = 0; // with its subreports
    int row = -1;     // the data row the band shows (-1: none)
    int first = 0;    // rows the band's aggregates cover, [first, last]
    int last = -1;
    qreal x = 0;      // millimetres right of the margin (a column of a label sheet)
    qreal offset = 0; // millimetres of a stretched band already printed on earlier pages
    bool slice = false; // one page's part of a band taller than the room it had
};

struct LaidOutPage {
    QList<PlacedBand> bands;
    int row = -1; // the row the page header and footer show
};

// A template over its data: laid out once into the pages of one copy, printed as many times
// as there are copies. Page numbers restart with each copy.
class ReportDocument {
public:
    ReportDocument(ReportTemplate tpl, ReportData data, ReportOptions options = {});

    ReportTemplate &layoutTemplate() { return m_tpl; } // named objects, to change before printing
    const ReportData &data() const { return m_data; }
    const ReportOptions &options() const { return m_options; }
    ReportOptions &options() { return m_options; }

    // Lays the pages out again (after the template or data changed); done on first use.
    void layout();
    int pagesPerCopy();
    int pageCount(); // all copies
    // Where each band landed on the pages of one copy (for tests and the designer).
    const QList<LaidOutPage> &laidOutPages()
    {
        ensureLayout();
        return m_pages;
    }

    // Page `index` (0-based over all copies) in device pixels of `dpi`.
    void paintPage(QPainter &painter, int index, qreal dpiX, qreal dpiY);
    QImage pageImage(int index, qreal dpi);
    // Every page of every copy to a printer or PDF writer, in order. False and *error on failure.
    bool print(QPagedPaintDevice *device, QString *error = nullptr);
    // The pages as a PDF file.
    bool exportPdf(const QString &path, QString *error = nullptr);

    // True when a copy had no title to show (no `PaperTitle` object, or more copies than
    // titles): the copies still print, with the label as designed.
    bool copyTitleMissing()
    {
        ensureLayout();
        return m_copyTitleMissing;
    }

    // Objects that printed as an empty box (a barcode that does not encode, a picture that
    // does not decode), with the reason; each is also written to the program's log.
    const QStringList &problems() const { return m_problems; }

    // The text an object shows on a page (for tests and the designer).
    QString objectText(const ReportObject &obj, const PlacedBand &placed, const ReportTable &table, int copy, int page);

private:
    void ensureLayout();
    qreal bandHeight(const ReportBand &band, int row = -1);
    // The height a stretching rich text needs for that row, in millimetres.
    qreal richTextHeight(const ReportObject &obj, const ReportTable &table, int row);
    // Where a stretched band breaks on a page with `room` millimetres left, `from` millimetres
    // into it: at the end of the last text line that fits, so no line is cut in two.
    qreal textBreak(const ReportBand &band, int row, qreal from, qreal room);
    void paintBand(QPainter &painter, const PlacedBand &placed, const ReportTable &table, qreal x0, qreal sx, qreal sy,
                   int copy, int page, bool lastPage);
    void paintObject(QPainter &painter, const ReportObject &obj, const QRectF &mmRect, const QString &text, qreal sx,
                     qreal sy);
    // The subreport's rows whose top lies in [from, to) millimetres of the page.
    void paintSubReport(QPainter &painter, const ReportObject &obj, const QRectF &mmRect, qreal from, qreal to, qreal sx,
                        qreal sy, int copy, int page, bool lastPage);
    static bool hasSubReport(const ReportBand &band);
    bool isHidden(const ReportObject &obj) const;
    QVariant aggregate(const ReportObject &obj, const PlacedBand &placed, const ReportTable &table) const;
    QFont fontFor(const ReportFont &f) const;
    void problem(const ReportObject &obj, const QString &text);

    ReportTemplate m_tpl;
    ReportData m_data;
    ReportOptions m_options;
    QList<LaidOutPage> m_pages;
    bool m_laidOut = false;
    bool m_copyTitleMissing = false;
    QDateTime m_printed = QDateTime::currentDateTime(); // {printed}: one time on every page
    QByteArray m_pictureBytes; // the picture object being painted: its row's bytes
    QStringList m_problems;
};

// A rich text with its «column» merge fields replaced by the row's values (escaped as text).
QString mergeFields(const QString &text, const ReportTable &table, int row);

// A value as the format asks: "#,0.00" groups thousands, the decimals follow the point;
// "date", "time", "datetime"; Greek separators (1.234,56).
QString formatValue(const QVariant &value, const QString &format);

} // namespace kovira::report
