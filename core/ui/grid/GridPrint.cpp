/*
 * Lays a grid's rows out as a paged table and sends it either to a PDF file or to a printer picked
 * in a dialog. Both print entry points meet in printInteractive, which builds a fresh ReportLink,
 * shows the dialog and then picks the route: PDF output goes through writeGridPdf for its
 * metadata, anything else straight to renderGridReport. Both routes end in renderGridReport, whose
 * page count of 0 means that painting could not start and is reported as false. A process-wide
 * flag lets one interactive print run at a time.
 */
#include "core/ui/grid/GridPrint.h"

#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridMessages.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace kovira {

ReportLink ReportLink::forTitle(const QString &title, const QString &pdfSubject)
{
    ReportLink l = defaults();
    l.title = title;
    l.documentCaption = title;
    l.pdfTitle = title;
    l.pdfFileName = pdfFileNameFor(title);
    l.pdfSubject = pdfSubject;
    // Stamped once per report, so the footer of every page and the PDF's creation date show the
    // same moment even when rendering takes long.
    l.created = QDateTime::currentDateTime();
    return l;
}

QString pdfFileNameFor(const QString &title)
{
    // Control characters and the characters in bad each become an underscore, so the length is
    // kept: "Sales 1/2" gives "Sales 1_2.pdf". A title that is blank after trimming gives
    // "Report.pdf".
    QString name = title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (c.unicode() < 0x20 || bad.contains(c))
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

int renderGridReport(const GridRowSource &source, const ReportLink &link, QPagedPaintDevice *device)
{
    // The layout must be set before the painter begins, because the width and height read below
    // are those of the area inside these margins.
    device->setPageLayout(QPageLayout(link.pageSize, QPageLayout::Portrait, link.marginsMm, QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device))
        return 0;
    // Device units per millimetre. At 300 dpi this is about 11.81, so the default 5.08 mm header
    // takes 60 units.
    const double dpmm = device->logicalDpiY() / 25.4;
    const QRectF page(QPointF(0, 0), QSizeF(device->width(), device->height()));
    const double headerH = link.headerMm * dpmm, footerH = link.footerMm * dpmm;
    const QRectF body = page.adjusted(0, headerH, 0, -footerH);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = font;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    p.setFont(font);
    const double rowH = QFontMetricsF(font, device).height() * 1.35;
    const double pad = 1.0 * dpmm;

    // Column widths are shared out in proportion over the full body width, each counting as at
    // least 10 so that a zero-width column still gets room. Widths 100 and 300 on a body of 2000
    // units become 500 and 1500.
    const QList<GridColumn> cols = source.outputColumns();
    double totalW = 0;
    for (const GridColumn &c : cols)
        totalW += qMax(10, c.width);
    QList<double> x, w;
    double at = body.left();
    for (const GridColumn &c : cols) {
        const double cw = totalW > 0 ? body.width() * qMax(10, c.width) / totalW : 0;
        x << at;
        w << cw;
        at += cw;
    }

    int pageNo = 0;
    double y = 0;
    // Draws at the foot of the page without touching y, so it can run as soon as a page starts. It
    // reads pageNo, which newPage must already have raised.
    auto pageFooter = [&] {
        p.setFont(font);
        const QRectF f(page.left(), page.bottom() - footerH, page.width(), footerH);
        p.drawText(f, Qt::AlignLeft | Qt::AlignVCenter, link.created.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        p.drawText(f, Qt::AlignCenter, QString::number(pageNo));
    };
    // Draws the captions at the current y and moves y below them. It leaves the regular font set,
    // which the data rows rely on.
    auto columnHeads = [&] {
        p.setFont(bold);
        p.fillRect(QRectF(body.left(), y, body.width(), rowH), QColor(230, 230, 230));
        for (qsizetype c = 0; c < cols.size(); ++c) {
            const QRectF r(x.at(c) + pad, y, w.at(c) - 2 * pad, rowH);
            p.drawText(r, (cols.at(c).alignsRight() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       QFontMetricsF(bold, device).elidedText(cols.at(c).title(), Qt::ElideRight, r.width()));
        }
        y += rowH;
        p.setFont(font);
    };
    // Starts a page and leaves y at the first free row. The painter already stands on page one
    // after begin, so the device is advanced only from the second page on. The title comes before
    // the column heads because it pushes y down.
    auto newPage = [&] {
        if (pageNo > 0)
            device->newPage();
        ++pageNo;
        y = body.top();
        if (pageNo == 1 || !link.titleOnFirstPageOnly) {
            if (!link.title.isEmpty()) {
                p.setFont(titleFont);
                const double th = QFontMetricsF(titleFont, device).height() * 1.5;
                p.drawText(QRectF(body.left(), y, body.width(), th), Qt::AlignHCenter | Qt::AlignVCenter, link.title);
                y += th;
            }
        }
        pageFooter();
        columnHeads();
    };
    // Called before any row is read, so a source without rows still gives one page with title,
    // heads and footer.
    newPage();
    source.forEachOutputRow([&](const GridOutputRow &row) {
        // A row is never split: if its full height would pass the body's bottom, it moves to a new
        // page, where the heads are repeated first.
        if (y + rowH > body.bottom())
            newPage();
        if (row.kind == GridOutputRow::Group) {
            p.setFont(bold);
            // Each group level indents the caption by 4 mm, so level 2 starts 8 mm further right
            // than level 0.
            p.drawText(QRectF(body.left() + pad + row.level * 4 * dpmm, y, body.width() - 2 * pad, rowH), Qt::AlignLeft | Qt::AlignVCenter, row.text);
            p.setFont(font);
        } else {
            const bool summary = row.kind == GridOutputRow::Summary;
            if (summary) {
                p.setFont(bold);
                p.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
            }
            // Bounded by both counts, since a row may carry fewer values than there are columns;
            // the remaining cells stay blank.
            for (qsizetype c = 0; c < cols.size() && c < row.values.size(); ++c) {
                const QVariant &v = row.values.at(c);
                // A summary that is already text is printed as it stands; other summary values are
                // formatted by summaryText, and data cells by the column's own display format.
                const QString text = summary ? (v.metaType().id() == QMetaType::QString ? v.toString() : summaryText(cols.at(c), v))
                                             : cols.at(c).displayText(v);
                const QRectF r(x.at(c) + pad, y, w.at(c) - 2 * pad, rowH);
                // Text is shortened with the metrics of the font it is drawn in; bold runs wider,
                // so measuring with the regular font would let summaries overflow their cell.
                p.drawText(r, (cols.at(c).alignsRight() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           QFontMetricsF(summary ? bold : font, device).elidedText(text, Qt::ElideRight, r.width()));
            }
            if (summary)
                p.setFont(font);
        }
        y += rowH;
        return true;
    });
    p.end();
    return pageNo;
}

bool writeGridPdf(const GridRowSource &source, const ReportLink &link, const QString &fileName, QString *error)
{
    // Opening the file for writing first yields a readable error text for the caller. It also
    // creates or empties the file, and it must be closed before the PDF writer opens the same
    // path.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = probe.errorString();
        return false;
    }
    probe.close();
    QPdfWriter pdf(fileName);
    pdf.setTitle(link.pdfTitle);
    pdf.setCreator(QStringLiteral("Kovira"));
    // Set before rendering, which derives all its measures from the device's resolution.
    pdf.setResolution(300);
    const QString created = link.created.toString(Qt::ISODate);
    // The texts stand inside XML, so a title such as "A & B" has to become "A &amp; B" or the
    // packet would not parse.
    auto esc = [](QString s) { return s.toHtmlEscaped(); };
    const QString xmp = QStringLiteral(
                            "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
                            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
                            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%2</rdf:li></rdf:Alt></dc:description>"
                            "<pdf:Producer>Kovira</pdf:Producer><xmp:CreatorTool>Kovira</xmp:CreatorTool>"
                            "<xmp:CreateDate>%3</xmp:CreateDate></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
                            .arg(esc(link.pdfTitle), esc(link.pdfSubject), created);
    // This packet replaces the metadata Qt would generate itself, which is why title, producer and
    // creation date are written out in it again.
    pdf.setDocumentXmpMetadata(xmp.toUtf8());
    return renderGridReport(source, link, &pdf) > 0;
}

namespace {

// True while printInteractive runs, including the time its dialog is open. A call made meanwhile
// returns false without a message.
bool g_printing = false;

bool printInteractive(QWidget *parent, const GridRowSource &source, const QString &title, const QString &subject)
{
    // One shared link: a second print waits for the first (prints are modal).
    if (g_printing)
        return false;
    g_printing = true;
    // Clears the flag on every way out, including a cancelled dialog. It is created after the
    // check above, so a refused second call does not clear the flag of the print in progress.
    struct Done {
        ~Done() { g_printing = false; }
    } done;
    const ReportLink link = ReportLink::forTitle(title, subject);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(link.documentCaption);
    printer.setCreator(QStringLiteral("Kovira"));
    printer.setPageLayout(QPageLayout(link.pageSize, QPageLayout::Portrait, link.marginsMm, QPageLayout::Millimeter));
    // With PDF output the dialog starts with a proposed path in the user's documents folder, or in
    // the home folder when the system names none.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFileName(QDir(dir.isEmpty() ? QDir::homePath() : dir).filePath(link.pdfFileName));
    }
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrintGridDialog"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Asked again after the dialog, because the user may have switched between a printer and a
    // file there.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QString err;
        if (!writeGridPdf(source, link, printer.outputFileName(), &err)) {
            gridmsg::error(QStringLiteral("Αδυναμία εγγραφής του αρχείου %1: %2").arg(QDir::toNativeSeparators(printer.outputFileName()), err));
            return false;
        }
        return true;
    }
    return renderGridReport(source, link, &printer) > 0;
}

} // namespace

bool PrintGrid(DataGrid *grid, const QString &title)
{
    // The grid serves both as the dialog's parent and as the source of the rows; a null grid gives
    // false.
    return grid && printInteractive(grid, *grid, title, QStringLiteral("Kovira Report"));
}

bool PrintPivotGrid(PivotGrid *grid, const QString &title)
{
    return grid && printInteractive(grid, *grid, title, QStringLiteral("Kovira Pivot Report"));
}

} // namespace kovira
