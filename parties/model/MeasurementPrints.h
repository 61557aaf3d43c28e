#pragma once

#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QList>
#include <QString>

namespace kovira::parties::care {

// The five prints of the card's measurements. Each takes its layout from its template in
// PrescriptionRTM/ when the file is there, otherwise from the layout built here from the
// columns' description.
enum class MeasurementReport { Pressures, SlitLamp, Keratometry, Acuity, Whole };

struct MeasurementReportInfo {
    MeasurementReport report;
    QString button;   // the print button's name
    QString caption;  // its text
    QString title;    // the report's heading
    QString template_; // "PrescriptionRTM/<file>"
};

const QList<MeasurementReportInfo> &measurementReports();
const MeasurementReportInfo &info(MeasurementReport report);

// The layout built into the print: a heading with the customer's name and, per row, the
// report's values with their captions.
report::ReportTemplate builtInLayout(MeasurementReport report);
// The template file when it exists (false and *error when it does not parse), else the
// built-in layout.
bool layout(MeasurementReport report, report::ReportTemplate *out, QString *error = nullptr);
// The template file written from the built-in layout when there is none yet, so the
// designer opens on it; false and *error when it cannot be written.
bool ensureTemplateFile(MeasurementReport report, QString *error = nullptr);
// A label and a field of a layout built in code (millimetres; a size of 0 is the report's).
report::ReportObject layoutLabel(const QString &text, const QRectF &rect, bool bold = false, qreal size = 0);
report::ReportObject layoutField(const QString &field, const QRectF &rect, const QString &format = {});

// The rows printed: the measurement (or pressure) rows with the customer's name added.
report::ReportTable reportRows(const QList<QVariantMap> &rows, const QString &customerName);

} // namespace kovira::parties::care
