#pragma once

// Printing of grids: the shared report link's design settings (reset for every print,
// so nothing of one print carries into the next), a renderer of a GridRowSource onto
// pages, and the PDF writer with the report's title and subject.

#include "core/model/grid/GridRows.h"

#include <QDateTime>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;

namespace kovira {

struct ReportLink {
    QPageSize pageSize = QPageSize(QSizeF(210.82, 297.18), QPageSize::Millimeter, QStringLiteral("ComponentPrinter"), QPageSize::ExactMatch);
    QMarginsF marginsMm{12.7, 12.7, 12.7, 12.7};
    double headerMm = 5.08;
    double footerMm = 5.08;
    bool titleOnFirstPageOnly = true;   // the report title
    bool footnotesOnLastPageOnly = true; // the summaries
    bool footersOnEveryPage = false;
    QString title;           // report title text
    QString documentCaption; // the print job's name
    QString pdfTitle;
    QString pdfFileName;
    QString pdfSubject;
    QDateTime created;

    // The link as the data module designs it; every print starts from these.
    static ReportLink defaults() { return ReportLink(); }
    // Defaults, with Title as title, caption, PDF title and file name, created now.
    static ReportLink forTitle(const QString &title, const QString &pdfSubject);
};

// Draws every row on pages of the device (a QPrinter or QPdfWriter); returns the pages.
int renderGridReport(const GridRowSource &source, const ReportLink &link, QPagedPaintDevice *device);
// A PDF file of the report with the link's title, subject and creation date.
bool writeGridPdf(const GridRowSource &source, const ReportLink &link, const QString &fileName, QString *error = nullptr);
// The file name a PDF export proposes: the title, without characters a name cannot hold.
QString pdfFileNameFor(const QString &title);

} // namespace kovira
