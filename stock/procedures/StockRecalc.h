#pragma once

#include "database/ProcedureDecl.h"

// The product's monthly balances rebuilt from its stock movements, one row per storage and
// month, for the years not locked for stock (FiscalPeriods); a locked year's rows stay as
// they are. The blocked and announced quantities follow the kinds' flags 7 and 6. 1 done.
KOVIRA_DECLARE_PROCEDURE(Recalc_ProductsBalances, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))
// The company's customer and stock movements whose document is gone (a document id above
// 0 without its Vouchers row) deleted; their customers and products are flagged for
// recalculation, so the figures those movements built are computed again. Returns the
// number of movements deleted.
KOVIRA_DECLARE_PROCEDURE(ClearOrphanMovements, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0))
