#pragma once

#include "database/ProcedureDecl.h"

// The repair of the diagnosis texts: every prescription of the acting user's company's
// customers rewritten by the rule of optics/model/Diagnosis, in one transaction. Deletes
// nothing. Returns 1; @Rewritten the number of prescriptions rewritten.
KOVIRA_DECLARE_PROCEDURE(CreateDiagnwsh, Company,
                         (User_id, required, Int, ActingUser),
                         (Rewritten, out, Int, None))
