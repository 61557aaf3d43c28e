#pragma once

#include "database/ProcedureDecl.h"

#include <QString>

// The own web shop's specifications: the list (ECOM_Specs of the main database, shared by
// the companies, each attached to a category of the tree) and the products' values per
// language, kept in the web shop's database. A product has the specifications of every
// category of its category's chain.

namespace kovira::eshop::texts {
inline const QString SpecValueTooLong = QStringLiteral("Η τιμή του χαρακτηριστικού είναι μεγαλύτερη από 1000 χαρακτήρες.");
inline const QString SpecLanguageMissing = QStringLiteral("Η γλώσσα δεν βρέθηκε.");
} // namespace kovira::eshop::texts

// Main database. Deletes the specification and returns 1; -1 (nothing deleted) while
// products of any company are in its category or under it; 0 when there is no such one.
KOVIRA_DECLARE_PROCEDURE(DeleteEcom_Specs, Shared,
                         (User_ID, required, Int, ActingUser),
                         (spID, required, Int, None))

// Web shop database. The specifications of the product (@pr_linkID, its id in the main
// database) in one language, one row each (prspcpID, spCode, prspcpValue, prspcp_lngID,
// spID), in the order of its category chain from the top and then spSort: the missing
// specification and value rows are added first (a new value empty), so every row carries
// the key of a value row. Returns 1, or -1 when the shop does not know the product.
KOVIRA_DECLARE_PROCEDURE(sp_KOVIRA_PrepareSpecs, Shared,
                         (pr_linkID, required, Int, None),
                         (lngID, required, Int, None))
// Web shop database. One value row takes a new value (at most 1,000 characters). Returns
// 1, or 0 when there is no such row.
KOVIRA_DECLARE_PROCEDURE(Ecom_ProductsSpecValue_Store, Shared,
                         (prspcpID, required, Int, None),
                         (prspcpValue, in, QString, None, QString()))
// Web shop database. Told that a value row changed and what it held before: the product's
// optimised specification text of that language is written again. Returns 1, 0 for no row.
KOVIRA_DECLARE_PROCEDURE(sp_ECOM_FixSpecValueForOneProduct, Shared,
                         (prspcpID, required, Int, None),
                         (old_prspcpValue, in, QString, None, QString()))
// Web shop database. The distinct values a specification has in one language, ordered and
// numbered 1, 2, … (RowId, prspcpValue); empty values are not offered.
KOVIRA_DECLARE_PROCEDURE(Ecom_SpecDistinctValues, Shared,
                         (lngID, required, Int, None),
                         (spID, required, Int, None))
