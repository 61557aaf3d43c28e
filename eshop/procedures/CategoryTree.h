#pragma once

#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>

// The own web shop's category tree (ProductsCategories_ECOM of the main database, shared by
// the companies) and the assignment of products to its categories. Category 1 is the
// catch-all: a product without a category counts as being in it.

namespace kovira::eshop {

// One category as the tree fix reads and writes it.
struct TreeCategory {
    qint64 id = 0;
    qint64 parent = 0; // 0 or null: a top category
    QString title;
    int level = 0;
    QString treeIds;  // "1,5,9": the chain from the top of the branch down to the category
    QString treePath; // the titles of that chain, joined by " / "
    bool last = false; // a last-level category: no children
};

// Levels, id chains, paths and last-level flags brought in line with the parents, for the
// categories under `under` (0: every one). A top category has level 1; a parent that is
// missing, or a chain that loops back on itself, makes the category a top one.
void fixTree(QList<TreeCategory> &categories, qint64 under = 0);

// Whether `node` is `candidate` itself or one of its descendants (a move of `node` under
// `candidate` would cut it off the tree).
bool isSelfOrDescendant(const QList<TreeCategory> &categories, qint64 node, qint64 candidate);

namespace texts {
inline const QString CategoryLastLevel = QStringLiteral("Η επιλεγμένη κατηγορία πρέπει να είναι τελευταίου επιπέδου.");
inline const QString CategoryNoProducts = QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.");
inline const QString CategoryForeignProducts =
    QStringLiteral("Η λίστα περιέχει προϊόντα που δεν ανήκουν στην εταιρεία σας.\nΔεν έγινε καμία αλλαγή.");
inline const QString CategoryMoveLoop =
    QStringLiteral("Μια κατηγορία δεν μπορεί να μεταφερθεί κάτω από τον εαυτό της ή κάτω από μια υποκατηγορία της.");
inline const QString CategoryMissing = QStringLiteral("Η κατηγορία δεν βρέθηκε.");
} // namespace texts

} // namespace kovira::eshop

// Levels, id chains, paths and last-level flags of the categories under @ctParentID (0:
// the whole tree) brought in line with ctParentID; only rows whose values differ are
// written. Returns the rows written.
KOVIRA_DECLARE_PROCEDURE(ProductsCategories_Ecom_FixTree, Shared,
                         (ctParentID, in, Int, None, 0))
// A new category titled "-": beside @ctID (@Child 0: same parent and level) or under it
// (@Child 1: level + 1). Without @ctID (an empty tree) a top category. Returns its id.
KOVIRA_DECLARE_PROCEDURE(ProductsCategories_Ecom_Insert, Shared,
                         (User_ID, required, Int, ActingUser),
                         (ctID, in, Int, None, 0),
                         (Child, in, Int, None, 0))
// The columns the editor changes in place; the tree's own columns stay the fix's.
// Returns 1, or 0 when the category is gone.
KOVIRA_DECLARE_PROCEDURE(ProductsCategories_Ecom_Store, Shared,
                         (User_ID, required, Int, ActingUser),
                         (ctID, required, Int, None),
                         (ctTitle, in, QString, None, QString()),
                         (ctB2E, in, Int, None, 0),
                         (ctB2B, in, Int, None, 0),
                         (ctFirstOption, in, Int, None, 0),
                         (ctSort, in, Int, None, QVariant()),
                         (ct_vatstateCategoryLevel, in, Int, None, QVariant()))
// @ctID becomes a child of @ctParentID (0: a top category). Refused onto itself or one of
// its descendants. Returns 1.
KOVIRA_DECLARE_PROCEDURE(ProductsCategories_Ecom_Move, Shared,
                         (User_ID, required, Int, ActingUser),
                         (ctID, required, Int, None),
                         (ctParentID, in, Int, None, 0))
// Deletes a last-level category and returns 1; -1 (nothing deleted) while products of any
// company are in it, -2 while it has children.
KOVIRA_DECLARE_PROCEDURE(DeleteProductCategory_Ecom, Shared,
                         (User_ID, required, Int, ActingUser),
                         (ctID, required, Int, None))
// The listed products (@Products_Ids, the XML id list) take category @ctID, which must be
// category 1 or a last-level one. A list naming a product that is not the acting user's
// company's is refused with nothing written. Returns the products listed (each in the
// category now; one there already keeps its stamps).
KOVIRA_DECLARE_PROCEDURE(UpdateProductsSetProduct_ctID, Company,
                         (User_ID, required, Int, ActingUser),
                         (Products_Ids, required, QString, None),
                         (ctID, required, Int, None))
