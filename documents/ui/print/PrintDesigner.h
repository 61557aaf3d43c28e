#pragma once

// The report designer opened from a print dialog's design button: the layout the dialog
// prints, over the rows it would print as the designer's sample.
#include "reports/model/ReportDocument.h"

#include <QString>

#include <functional>

class QWidget;

namespace kovira {

class TReportDesigner_form;

namespace docs {

// Shows the designer of `templateName` captioned `caption`, modally; a layout that cannot
// be read is told through `tell` and nothing opens. True when the layout was saved.
bool designPrint(QWidget *owner, const QString &caption, const QString &templateName, const report::ReportTable &sample,
                 const std::function<void(const QString &)> &tell);
// How designPrint shows the designer: exec() unless replaced (tests close it at once).
std::function<int(TReportDesigner_form &)> &designerRunner();

} // namespace docs
} // namespace kovira
