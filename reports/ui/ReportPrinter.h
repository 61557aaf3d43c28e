#pragma once

#include "reports/model/ReportDocument.h"

class QPrinter;
class QWidget;

namespace kovira::report {

// The report on a printer: full page, the document's name and author on the job.
bool printTo(ReportDocument &doc, QPrinter *printer, QString *error = nullptr);
// The report in the preview window until the user closes it; printed only when the user
// prints it from there (returns whether it was).
bool showPreview(ReportDocument &doc, QWidget *parent);

} // namespace kovira::report
