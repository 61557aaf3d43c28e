#pragma once

// The numbered blank pages of a statutory book: each with the company's particulars, the
// book's title and "ΣΕΛΙΔΑ: i από N", numbered from 1 at every print.
#include "reports/model/ReportDocument.h"

#include <memory>

namespace kovira {
class Database;
}

namespace kovira::finance {

// The page layout the window prints and the designer opens.
inline constexpr const char *BookLayout = "books_page.rtm";

// One row per page: company_title, company_Job, company_afm, doy_title, Book_Title, Page,
// Pages, PageText. No rows for 0 pages.
report::ReportTable bookPages(Database &db, qint64 company, const QString &title, int pages);

// The pages laid out for printing; null with *error when the layout does not load.
std::unique_ptr<report::ReportDocument> bookDocument(Database &db, qint64 company, const QString &title, int pages, QString *error);

} // namespace kovira::finance
