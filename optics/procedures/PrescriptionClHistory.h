#pragma once

#include "database/ProcedureDecl.h"
#include "parties/procedures/CareColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

// The contact-lens wearing history of a prescription (CustomersPrescriptionsCLHistories):
// one row per prescription, written by the prescription's store (@ClHistory of
// StorePrescription) and read with its other rows (SelectPrescriptionRows, third set).
namespace kovira::optics {

const parties::care::CareTable &clHistory();

// A track bar of the history: its column, its highest position and the marks it shows.
struct ClTrackBar {
    QString column;
    int highest = 0;
    QStringList marks;
};
const QList<ClTrackBar> &clTrackBars();
// The Greek refusal of a value outside its track bar's positions, empty when it is in range
// (an empty value is in range).
QString clTrackBarError(const QString &column, const QVariant &value);

} // namespace kovira::optics

// Deletes the history of the prescription @Prescription_ID; 1, or 0 (nothing deleted) for a
// prescription of another company.
KOVIRA_DECLARE_PROCEDURE(DeletePrescriptionClHistory, Company,
                         (User_ID, required, Int, ActingUser),
                         (Prescription_ID, required, Int, CustomerPrescription))
