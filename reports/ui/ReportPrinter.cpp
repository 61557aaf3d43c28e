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
    QWidget *over = parent ? parent->window() : nullptr;
    auto *preview = new TPrint_Template_Form(over);
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose, false);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->Prepare_MDI(&doc, QStringLiteral("Προεπισκόπιση Εκτύπωσης - ") + doc.options().documentName);
    // A page is taller than wide: a first preview takes most of the height of the program's
    // window (the size a user leaves is remembered by the form frame), and every preview is
    // centred over that window, not over a small dialog it was asked from.
    QWidget *top = over;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    if (top)
        preview->resize(qMin(preview->width(), top->width()), qMax(preview->height(), top->height() * 9 / 10));
    bool printed = false;
    QObject::connect(preview->ppViewer, &ReportViewer::printed, preview, [&printed] { printed = true; });
    QPointer<TPrint_Template_Form> self(preview);
    preview->show();
    if (top)
        preview->move(top->frameGeometry().center() - preview->rect().center());
    QEventLoop loop;
    while (self && self->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    delete self.data();
    return printed;
}

} // namespace kovira::report
