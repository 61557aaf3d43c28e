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
// The same monthly balances for every product of the acting company, in one pass. 1 done.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllProductsBalances, Company,
                         (User_id, required, Int, ActingUser))
// Every product of the acting company: its stock rows per storage and the figures on its
// record, from its movements, in one pass; flags cleared. 1 done.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllStoragesTransactions, Company,
                         (User_id, required, Int, ActingUser))
// Every product of the acting company: only the figures on its record (sums, average
// prices, last dates and prices), the rows per storage left as they are. 1 done.
KOVIRA_DECLARE_PROCEDURE(Recalc_AllProductsOnlyRatios, Company,
                         (User_id, required, Int, ActingUser))
// The fiscal years: one unlocked row for every year of the stock movements that has none
// (the number added), and the two locks of one year.
KOVIRA_DECLARE_PROCEDURE(CreateFiscalPeriods, Company,
                         (User_id, required, Int, ActingUser))
KOVIRA_DECLARE_PROCEDURE(StoreFiscalPeriodLocks, Company,
                         (User_id, required, Int, ActingUser),
                         (Year, required, Int, None),
                         (ProductsLocked, required, Bool, None),
                         (CustomersLocked, required, Bool, None))

namespace kovira {
class Binds;
class ProcContext;
namespace stock {
struct RemovedMovements {
    int customers = 0, stock = 0;
};
// The customer and stock movements the two conditions name deleted, their parties and
// products flagged for recalculation first.
RemovedMovements removeMovements(ProcContext &ctx, const QString &customerWhere, const QString &stockWhere, const Binds &binds);
} // namespace stock
} // namespace kovira
