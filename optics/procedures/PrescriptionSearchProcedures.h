#pragma once

#include "database/ProcedureDecl.h"

// The searches of the care records, each over the acting user's record's company and visible
// shops (never the caller's).

// The prescription search: @Criteria the filled criteria of the filter page by control
// name (optics/model/PrescriptionSearch), @Todo 0 one row per matching prescription, 1 one
// row per customer. Only prescriptions of the acting user's company's customers whose shop
// the user sees. Returns the number of rows; result set 0 the rows.
KOVIRA_DECLARE_PROCEDURE(PrescriptionSearch, Company,
                         (User_id, required, Int, ActingUser),
                         (Todo, in, Int, None, 0),
                         (Criteria, in, QVariantMap, None, QVariantMap()))

// The eye-history search: @Criteria by control name (optics/model/HistorySearch); entries
// of the acting user's company's customers whose shop the user sees. Returns the number of
// rows; result set 0 the rows.
KOVIRA_DECLARE_PROCEDURE(HistorySearch, Company,
                         (User_id, required, Int, ActingUser),
                         (Criteria, in, QVariantMap, None, QVariantMap()))
