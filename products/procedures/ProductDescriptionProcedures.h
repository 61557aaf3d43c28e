/*
 * Declares the procedures that list and store the description templates of one type; the store
 * takes its changed rows as one map parameter, Rows.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(SelectProductsDescriptions, Company,
                         (User_id, required, Int, ActingUser),
                         (ProductDescription_type, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(StoreProductsDescriptions, Company,
                         (User_id, required, Int, ActingUser),
                         (ProductDescription_type, required, Int, None),
                         (Rows, required, QVariantMap, None))
