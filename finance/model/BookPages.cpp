/*
 * Builds the rows and the printable document for the numbered pages of a book. The company's
 * particulars are read once and repeated on each page row, followed by the title and the page
 * numbers. bookDocument() joins those rows with the layout.
 */
#include "finance/model/BookPages.h"

#include "database/Database.h"
#include "reports/model/ReportTemplate.h"

#include <QSqlQuery>

namespace kovira::finance {

report::ReportTable bookPages(Database &db, qint64 company, const QString &title, int pages)
{
    // Four empty texts stand in when the company is not found, so the pages are still produced.
    QVariantList particulars{QString(), QString(), QString(), QString()};
    // An empty company title falls back to the company name.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT COALESCE(NULLIF(c.company_title, ''), c.company_name), c.company_Job, c.company_afm, d.doy_title"
                                          " FROM Companies c LEFT JOIN Doy d ON d.doy_id = c.company_doy_id WHERE c.company_id = :c"),
                           {{QStringLiteral("c"), company}});
    if (q.next())
        particulars = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    QList<QVariantList> rows;
    // The values must follow the order of the column names below. With 3 pages, the second row
    // ends in 2, 3 and "ΣΕΛΙΔΑ: 2 από 3".
    for (int i = 1; i <= pages; ++i)
        rows << (QVariantList(particulars) << title << i << pages << QString::fromUtf8("ΣΕΛΙΔΑ: %1 από %2").arg(i).arg(pages));
    return report::ReportTable({QStringLiteral("company_title"), QStringLiteral("company_Job"), QStringLiteral("company_afm"), QStringLiteral("doy_title"),
                                QStringLiteral("Book_Title"), QStringLiteral("Page"), QStringLiteral("Pages"), QStringLiteral("PageText")},
                               rows);
}

std::unique_ptr<report::ReportDocument> bookDocument(Database &db, qint64 company, const QString &title, int pages, QString *error)
{
    report::ReportTemplate tpl;
    // Loaded first, so a failing layout returns before the database is read.
    if (!report::ReportTemplates::load(QString::fromLatin1(BookLayout), &tpl, error))
        return nullptr;
    report::ReportData data;
    data.main = bookPages(db, company, title, pages);
    report::ReportOptions options;
    options.documentName = title;
    return std::make_unique<report::ReportDocument>(std::move(tpl), std::move(data), options);
}

} // namespace kovira::finance
