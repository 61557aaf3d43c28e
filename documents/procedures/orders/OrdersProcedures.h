#pragma once

// The orders manager's query: the lines of the session company's customer orders (1) or
// orders placed with suppliers (2), with each line's latest state and, for customer
// orders, whether it can be served from stock.
#include "database/ProcedureDecl.h"

#include <QString>

KOVIRA_DECLARE_PROCEDURE(Orders, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerType, in, Int, None, 1),
                         (Start_Sphere, in, Double, None, 0.0),
                         (End_Sphere, in, Double, None, 0.0),
                         (Start_Cylinder, in, Double, None, 0.0),
                         (End_Cylinder, in, Double, None, 0.0),
                         (Start_Diametros, in, Double, None, 0.0),
                         (End_Diametros, in, Double, None, 0.0),
                         (Customer_code, in, QString, None, QString()),
                         (Product_Category_ID, in, QString, None, QString()),
                         (Supplier_ID, in, QString, None, QString()),
                         (Manufacturer_id, in, QString, None, QString()),
                         (Date1, in, QDateTime, None),
                         (Date2, in, QDateTime, None),
                         (Doctor_id, in, QString, None, QString()),
                         (Products_That, in, Int, None, 0),
                         (ShopStorage_ID, in, QString, Storage, QString()))

class QString;
namespace kovira {
class Dialect;
class ProcContext;
}

namespace kovira::docs::orders {
// The statement a benchmark compares Orders against: the same rows and columns for a call
// with no filters, written by hand (values by position: company, order code, the central
// storages as a comma list). `problemsOnly`: the lines that cannot be served.
QString bareOrdersSql(const Dialect &d, bool problemsOnly);
// The ids (a comma list) of the company's document codes of `type` (1 sales, 2 purchases)
// whose code the user's order-code parameter lists; empty when it lists none.
QString orderCodeIds(ProcContext &ctx, qint64 user, qint64 company, int type);
} // namespace kovira::docs::orders
