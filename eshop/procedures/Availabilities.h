#pragma once

#include "database/ProcedureDecl.h"

// The own web shop's availability options (ProductsAvailabilities_Ecom of the main
// database, shared by the companies).

// Deletes an option and returns 1; -1 (nothing deleted) while products of any company use
// it, 0 when there is no such option.
KOVIRA_DECLARE_PROCEDURE(DeleteProductAvailability_Ecom, Shared,
                         (User_ID, required, Int, ActingUser),
                         (avID, required, Int, None))
