#include "reports/ui/ReportPrinter.h"

#include "reports/ui/TPrint_Template_Form.h"

#include <QEventLoop>
#include <QPointer>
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

bool showPreview(ReportDocument &doc, QWidget *parent)
{
    auto *preview = new TPrint_Template_Form(parent ? parent->window() : nullptr);
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose, false);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->Prepare_MDI(&doc, QStringLiteral("Προεπισκόπιση Εκτύπωσης - ") + doc.options().documentName);
    bool printed = false;
    QObject::connect(preview->ppViewer, &ReportViewer::printed, preview, [&printed] { printed = true; });
    QPointer<TPrint_Template_Form> self(preview);
    preview->show();
    QEventLoop loop;
    while (self && self->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    delete self.data();
    return printed;
}

} // namespace kovira::report
