#pragma once

#include "database/ProcedureDecl.h"

#include <QString>
#include <QStringList>

class QVariant;

namespace kovira {
class ProcContext;
namespace parties {

// The prescription form's name in the rights tables: "New" creates (a copy too), "Store"
// writes, "Delete" deletes; a user denied the form itself reads no prescription.
QString prescriptionFormName();

// Outcomes of the prescription procedures that write.
enum PrescriptionOutcome {
    PrescriptionDone = 1,
    PrescriptionNotFound = 0,     // no such prescription of a customer of the user's company
    PrescriptionNoRight = -1,     // the form's right is missing
    PrescriptionHasDocument = -2, // a saved document came from it (delete)
    PrescriptionChanged = -3,     // another user stored it since it was read (store)
    PrescriptionNoDate = -4,      // no date (store)
};
// The Greek message of a refusal, empty for PrescriptionDone.
QString prescriptionMessage(int outcome);

// The frequency labels of the audiogram's points by index X (0 to 11), as stored: X 0 is
// the origin, 1 to 8 run from 125 Hz to 8 kHz and 9 to 11 are 750 Hz, 1.5 kHz and 6 kHz.
const QStringList &hearingPointLabels();
// Outcomes of the hearing test's writes.
enum HearingOutcome { HearingDone = 1, HearingNotFound = 0, HearingNoDate = -4, HearingBadPoint = -5 };
QString hearingMessage(int outcome);

// Whether the user may act on prescriptions: `component` "New", "Store" or "Delete" of
// the form, or an empty component for reading (refused only when the form is denied).
bool mayPrescription(ProcContext &ctx, qint64 user, const QString &component);
// One row, one column `denied`: how many times the user (:u) is denied the form (:f).
QString formDeniedSql();

} // namespace parties
} // namespace kovira

// A customer's optical and hearing care records on the customer card: the lists, the
// copies into new records, the prescription made from a measurement and the deletes. The
// care tables have no company column: the ids are checked through their customer.
// @Type 1: every prescription of @Customer_ID with the frame texts of the sections; @Type
// 2: the one prescription @Prescription_ID (none for -1) with everything the form and the
// prints read.
KOVIRA_DECLARE_PROCEDURE(SelectPrescription, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, in, Int, Customer, 0),
                         (Prescription_ID, in, Int, CustomerPrescription, 0),
                         (Type, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(DeletePrescription, Company,
                         (User_ID, required, Int, ActingUser),
                         (Prescription_ID, required, Int, CustomerPrescription))
KOVIRA_DECLARE_PROCEDURE(CustomerPrescriptionFromOld, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription),
                         (NewPrescription_id, inOut, Int, None, -1))
KOVIRA_DECLARE_PROCEDURE(SelectHearing, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, in, Int, Customer, 0),
                         (Hearing_ID, in, Int, CustomerHearing, 0),
                         (Type, in, Int, None, 1))
// A new hearing test of the customer, dated today, and its 24 points at level 0 in one
// transaction: a test is never left without its points. Its key, from its own insert, in
// @New_Hearing_ID.
KOVIRA_DECLARE_PROCEDURE(CreateHearing, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (New_Hearing_ID, out, Int, None))
// The test's own columns from @Hearing (date, doctor, salesman, hearing aid and its note,
// remarks) for the customer @Customer_ID; refused without a date (HearingNoDate).
KOVIRA_DECLARE_PROCEDURE(StoreHearing, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, required, Int, Customer),
                         (Hearing_ID, required, Int, CustomerHearing),
                         (Hearing, in, QVariantMap, Record, QVariantMap()))
// The level of one point (ear @RL 1 or 2, @X 1 to 11; the origin X 0 never changes),
// written by one statement that also keeps it to the user's company.
KOVIRA_DECLARE_PROCEDURE(StoreHearingPoint, Company,
                         (User_ID, required, Int, ActingUser),
                         (Hearing_ID, required, Int, CustomerHearing),
                         (RL, required, Int, None),
                         (X, required, Int, None),
                         (Y, required, Double, None))
// The audiogram of one test: every point of both ears, by ear and point.
KOVIRA_DECLARE_PROCEDURE(SelectHearingPoints, Company,
                         (User_ID, required, Int, ActingUser),
                         (Hearing_ID, required, Int, CustomerHearing))
KOVIRA_DECLARE_PROCEDURE(DeleteHearing, Company,
                         (User_ID, required, Int, ActingUser),
                         (Hearing_ID, required, Int, CustomerHearing))
KOVIRA_DECLARE_PROCEDURE(SelectHistory, Company,
                         (User_ID, required, Int, ActingUser),
                         (History_ID, in, Int, CustomerHistory, 0),
                         (Customer_ID, in, Int, Customer, 0))
KOVIRA_DECLARE_PROCEDURE(DeleteHistory, Company,
                         (User_id, required, Int, ActingUser),
                         (History_id, required, Int, CustomerHistory))
KOVIRA_DECLARE_PROCEDURE(DeleteCustomerTest, Company,
                         (User_id, required, Int, ActingUser),
                         (Test_id, required, Int, CustomerTest))
KOVIRA_DECLARE_PROCEDURE(DeletePointTest, Company,
                         (User_id, required, Int, ActingUser),
                         (PointTest_id, required, Int, CustomerPointTest))
KOVIRA_DECLARE_PROCEDURE(SelectMeasurement, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, in, Int, Customer, 0),
                         (Measurement_ID, in, Int, CustomerMeasurement, 0),
                         (Type, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(DeleteMeasurement, Company,
                         (User_id, required, Int, ActingUser),
                         (Measurement_id, required, Int, CustomerMeasurement))
KOVIRA_DECLARE_PROCEDURE(CustomerMeasurementFromOld, Company,
                         (User_id, required, Int, ActingUser),
                         (Measurement_id, required, Int, CustomerMeasurement),
                         (NewMeasurement_id, inOut, Int, None, -1))
KOVIRA_DECLARE_PROCEDURE(MeasurementToPrescription, Company,
                         (User_ID, required, Int, ActingUser),
                         (CustomerMeasurement_ID, required, Int, CustomerMeasurement),
                         (Type, required, Int, None),
                         (NewCustomerPrescription_id, inOut, Int, None, 0))
KOVIRA_DECLARE_PROCEDURE(SelectPressures, Company,
                         (User_ID, required, Int, ActingUser),
                         (Customer_ID, in, Int, Customer, 0),
                         (Pressure_ID, in, Int, CustomerPressure, 0),
                         (Type, in, Int, None, 1))
KOVIRA_DECLARE_PROCEDURE(DeletePressure, Company,
                         (User_id, required, Int, ActingUser),
                         (Pressure_id, required, Int, CustomerPressure))
