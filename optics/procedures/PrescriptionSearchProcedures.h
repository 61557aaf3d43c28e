#pragma once

#include "database/ProcedureDecl.h"

// The prescription search: @Criteria the filled criteria of the filter page by control
// name (optics/model/PrescriptionSearch), @Todo 0 one row per matching prescription, 1 one
// row per customer. Only prescriptions of the acting user's company's customers whose shop
// the user sees. Returns the number of rows; result set 0 the rows.
KOVIRA_DECLARE_PROCEDURE(PrescriptionSearch, Company,
                         (User_id, required, Int, ActingUser),
                         (Todo, in, Int, None, 0),
                         (Criteria, in, QVariantMap, None, QVariantMap()))
