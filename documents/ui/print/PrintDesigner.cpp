/*
 * Loads a print layout once as a check, then opens the designer on it modally and reports whether
 * that dialog was accepted.
 */
#include "documents/ui/print/PrintDesigner.h"

#include "reports/model/ReportTemplate.h"
#include "reports/ui/TReportDesigner_form.h"

namespace kovira::docs {

std::function<int(TReportDesigner_form &)> &designerRunner()
{
    // One runner shared by all callers: assigning through the returned reference changes how each
    // later designer is run.
    static std::function<int(TReportDesigner_form &)> runner;
    return runner;
}

bool designPrint(QWidget *owner, const QString &caption, const QString &templateName, const report::ReportTable &sample,
                 const std::function<void(const QString &)> &tell)
{
    // A missing or unreadable layout is told in the layer's words.
    QString error;
    report::ReportTemplate probe;
    if (!report::ReportTemplates::load(templateName, &probe, &error)) {
        if (tell)
            tell(error);
        return false;
    }
    // The dialog gets the template's name, not the probe, so its own load is checked again through
    // loaded().
    TReportDesigner_form dialog(templateName, sample, owner);
    dialog.setWindowTitle(caption);
    if (!dialog.loaded())
        return false;
    const auto &run = designerRunner();
    return (run ? run(dialog) : dialog.exec()) == QDialog::Accepted;
}

} // namespace kovira::docs
