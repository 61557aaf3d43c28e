#pragma once

#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QVariantMap>

// The printout of one eye-history entry on one A4 page: its layout, built from the columns'
// description, and the row it prints (ticks as check marks).
namespace kovira::optics {

// The document name of the print job and the PDF.
QString historyPrintName();
// The layout for that entry (the remarks band is as tall as its text).
report::ReportTemplate historyLayout(const QVariantMap &entry);
// The printed row: the entry's values, a mark per tick (column + "_mark") and the
// customer's names.
report::ReportTable historyPrintRows(const QVariantMap &entry, const QString &lastName, const QString &firstName);
// The mark of a tick that is set, and of one that is not.
QString checkedMark();
QString uncheckedMark();

} // namespace kovira::optics
