#include "reports/ui/ReportPrinter.h"

#include <QPrinter>

namespace kovira::report {

bool printTo(ReportDocument &doc, QPrinter *printer, QString *error)
{
    printer->setFullPage(true);
    if (!doc.options().documentName.isEmpty())
        printer->setDocName(doc.options().documentName);
    if (!doc.options().author.isEmpty())
        printer->setCreator(doc.options().author);
    return doc.print(printer, error);
}

} // namespace kovira::report
