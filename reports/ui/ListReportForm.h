#pragma once

// A report window whose rows print through list layouts (reports/model/ListPrint): each
// print action previews the rows as its description says; tests print the same to PDF.
#include "core/ui/frame/ReportForm.h"
#include "reports/model/ListPrint.h"

#include <functional>
#include <memory>

class QAction;

namespace kovira {

class ListReportForm : public ReportForm {
    Q_OBJECT
public:
    using ReportForm::ReportForm;

    // Print `which` (in the order printAs was called) of the shown rows to a PDF file; false,
    // with the reason, when the window has no such print or the layout does not load.
    bool printToPdf(const QString &path, QString *error = nullptr, int which = 0);

protected:
    // `action` prints the rows as `make` describes them, previewed first.
    void printAs(QAction *action, std::function<report::ListPrint()> make);
    std::unique_ptr<report::ReportDocument> listDocument(int which, QString *error);

private:
    QList<std::function<report::ListPrint()>> m_prints;
};

} // namespace kovira
