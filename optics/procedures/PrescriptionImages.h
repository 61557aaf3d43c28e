#pragma once

#include "database/ProcedureDecl.h"

// The images of a prescription (CustomersPrescriptionsImages). The ids are checked through the
// prescription's customer; reading needs the prescription form not denied, writing its "Store"
// right (-1 without it).

// The rows of a prescription, oldest first.
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionImages, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription))

// A new row (@Image_id 0) with its location, relative to the images folder, and remark; or the
// remark of a row of this prescription (the location of a stored row never changes). Refused
// -5 for a location that is absolute or leaves its folder, 0 for an image of another
// prescription. The new row's id in @New_Image_id.
KOVIRA_DECLARE_PROCEDURE(StorePrescriptionImage, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription),
                         (Image_id, in, Int, CustomerPrescriptionImage, 0),
                         (Location, in, QString, None, QString()),
                         (Info, in, QString, None, QString()),
                         (New_Image_id, out, Int, None))

// Deletes one row; its file is the caller's (it deletes the file with it).
KOVIRA_DECLARE_PROCEDURE(DeletePrescriptionImage, Company,
                         (User_id, required, Int, ActingUser),
                         (Image_id, required, Int, CustomerPrescriptionImage))

namespace kovira::optics {
enum ImageOutcome { ImageDone = 1, ImageNotFound = 0, ImageNoRight = -1, ImageBadLocation = -5 };
} // namespace kovira::optics
