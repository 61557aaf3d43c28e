#pragma once

#include "reports/model/ReportDocument.h"

class QPrinter;

namespace kovira::report {

// The report on a printer: full page, the document's name and author on the job.
bool printTo(ReportDocument &doc, QPrinter *printer, QString *error = nullptr);

} // namespace kovira::report
