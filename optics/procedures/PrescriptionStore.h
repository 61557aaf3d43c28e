#pragma once

#include "database/ProcedureDecl.h"

// The prescription form's store: the prescription row, its sunglasses row and its money row
// in one transaction, all or nothing. @Prescription_ID 0 (or -1) inserts; an update names
// the row version it read (@RowVersion) and is refused, writing nothing, when another user
// stored the prescription since. @Sun and @Money are column maps of their rows (an empty
// map leaves that row as it is). @Adds the lens extras changed on the form: "add", a list of
// {"tmp": extras code, "GlsAdds": "(3,7)", "ManufacturerType_id": type}, and "delete", a list
// of CustomerPrescriptionAdd_id of this prescription. @Measurement the examination of the
// prescription's day as a column map of CustomersMeasurements (CustomerMeasurement_ID 0 or
// absent: a new row), of the prescription's customer, its empty examination dates filled by
// the prescription's date where values date them.
// @Trial the trial of that day as a column map of customersTests, dated the prescription's
// date whatever it holds. @ClHistory the prescription's contact-lens history
// (optics/procedures/PrescriptionClHistory.h); a track-bar position out of its range fails
// the store with its message before anything is written. Returns a PrescriptionOutcome (parties/procedures/CareProcedures.h);
// @New_Prescription_ID and @New_RowVersion after the write.
KOVIRA_DECLARE_PROCEDURE(StorePrescription, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (Prescription_ID, in, Int, CustomerPrescription, 0),
                         (RowVersion, in, Int, None, 0),
                         (Prescription, in, QVariantMap, Record, QVariantMap()),
                         (Sun, in, QVariantMap, Record, QVariantMap()),
                         (Money, in, QVariantMap, Record, QVariantMap()),
                         (Adds, in, QVariantMap, None, QVariantMap()),
                         (Measurement, in, QVariantMap, Record, QVariantMap()),
                         (Trial, in, QVariantMap, Record, QVariantMap()),
                         (ClHistory, in, QVariantMap, Record, QVariantMap()),
                         (New_Prescription_ID, out, Int, None),
                         (New_RowVersion, out, Int, None))

// The rows that hang on one prescription: result set 0 its sunglasses row, 1 its money
// row, 2 its contact-lens history (each none or one row).
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionRows, Company,
                         (User_ID, required, Int, ActingUser),
                         (Prescription_ID, required, Int, CustomerPrescription))

// The customer's rows of a prescription's calendar day @Day, in the order they were made:
// the examinations whose acuity, keratometry or slit-lamp date falls on it, then the trials
// of that date. Returns 1, or 0 with no rows for a customer of another company or a user
// without the form's read right.
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionDay, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (Day, in, QDate, None, QVariant()))
