#pragma once

#include "database/ProcedureDecl.h"

#include <QString>

// What the product index does to the products a user selected. Both act on the acting
// user's company only; other ids in the list are left alone and not counted. The list is
// "(id1,id2,...)" of whole numbers; anything else is refused with nothing written.

// Marks the listed products not active (@ToDo 1) or active (@ToDo 0). Returns how many
// products changed.
KOVIRA_DECLARE_PROCEDURE(SetProductNotActive, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, QString, None),
                         (ToDo, in, Int, None, 0))
// The web channels of the listed products: @ToDo 0 e-shop on, 1 e-shop off, 2 b2b on,
// 3 b2b off. Returns how many products changed.
KOVIRA_DECLARE_PROCEDURE(SetProductEshop, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, QString, None),
                         (ToDo, in, Int, None, 0))
