/*
 * Keeps the category tree's derived columns (level, id chain, title path, last-level flag) in line
 * with the parent links, and carries out the edits of the tree. fixTree() computes those columns
 * in memory; ProductsCategories_Ecom_FixTree reads the table, runs it and writes back the rows
 * that differ. Insert, move and delete change the table first and then call that procedure for the
 * whole tree, while a store does so only for a new title. Assigning products relies on the result,
 * since it reads the stored last-level flag.
 */
#include "eshop/procedures/CategoryTree.h"

#include "core/model/grid/IdLists.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>
#include <QSqlQuery>

namespace kovira::eshop {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

constexpr int kPathLength = 2000; // ctTreePath's column: the path orders, so a cut one still does
constexpr int kIdsLength = 1000;  // ctTreeIDs' column

} // namespace

// Every category is computed even when `under` names a branch, because a level, chain or path
// depends on all the ancestors, including those above the branch. The order of the list is left
// alone, and the fix procedure counts on that when it compares by position.
void fixTree(QList<TreeCategory> &categories, qint64 under)
{
    QHash<qint64, int> index;
    index.reserve(categories.size());
    for (int i = 0; i < categories.size(); ++i)
        index.insert(categories[i].id, i);
    enum State : char { Todo, Visiting, Done };
    QList<char> state(categories.size(), Todo);
    // The whole tree is fixed in place; a branch on a copy, of which only the branch is kept.
    QList<TreeCategory> copy;
    if (under > 0)
        copy = categories;
    QList<TreeCategory> &fixed = under > 0 ? copy : categories;
    // Walks up to the first category done (or a top one), then fills the chain downwards:
    // no recursion, so a deep tree costs no stack.
    QList<int> chain;
    for (int start = 0; start < categories.size(); ++start) {
        if (state[start] == Done)
            continue;
        chain.clear();
        int i = start;
        // Collects the chain from the bottom up. With 9 under 5 under 1, starting at 9 gives the
        // chain 9, 5, 1; the loop below fills it from its end: "1" at level 1, "1,5" at level 2,
        // "1,5,9" at level 3.
        while (i >= 0 && state[i] == Todo) {
            state[i] = Visiting;
            chain << i;
            const qint64 p = categories[i].parent;
            // A parent that is 0, missing from the list or the category itself gives -1, which
            // ends the walk and makes the category a top one.
            const int pi = p > 0 && p != categories[i].id ? int(index.value(p, -1)) : -1;
            // Visiting can only mean this same chain, as each earlier one was set to Done. If 2
            // and 3 are each other's parent and the walk starts at 2, 3 becomes the top one and 2
            // gets the chain "3,2"; the starting row decides which.
            if (pi >= 0 && state[pi] == Visiting) {
                i = -1; // the chain loops: its last category counts as a top one
                break;
            }
            i = pi;
        }
        for (qsizetype k = chain.size() - 1; k >= 0; --k) {
            const int c = chain[k];
            TreeCategory &t = fixed[c];
            // The last entry of the chain hangs under the finished category where the walk
            // stopped, if there is one. The others hang under the next entry, which is already
            // filled because k runs downwards.
            const int parent = k == chain.size() - 1 ? (i >= 0 && state[i] == Done ? i : -1) : chain[k + 1];
            if (parent < 0) {
                t.level = 1;
                t.treeIds = QString::number(t.id);
                t.treePath = t.title;
            } else {
                t.level = fixed[parent].level + 1;
                t.treeIds = fixed[parent].treeIds + u',' + QString::number(t.id);
                t.treePath = fixed[parent].treePath + QStringLiteral(" / ") + t.title;
            }
            // Only the path is cut. The id chain keeps its full length here, and the fix procedure
            // refuses one that is too long.
            t.treePath.truncate(kPathLength);
            state[c] = Done;
        }
    }
    // Counts only the parent links that were used above. A category made top to break a loop has
    // level 1 and is not a child of its stored parent, so in the loop of 2 and 3 category 2 is a
    // last-level one.
    QHash<qint64, int> children;
    for (const TreeCategory &t : std::as_const(fixed))
        if (t.parent > 0 && t.parent != t.id && index.contains(t.parent) && t.level > 1)
            ++children[t.parent];
    const QString mark = QString::number(under);
    for (int i = 0; i < fixed.size(); ++i) {
        fixed[i].last = !children.contains(fixed[i].id);
        if (under > 0) {
            // Whole ids are compared, so 5 does not match 15. For a branch under 5, "1,5,9" is
            // kept, while "1,5" (the category itself) and "1,7" stay as they were.
            const QStringList ids = fixed[i].treeIds.split(u',');
            if (ids.indexOf(mark) < 0 || ids.last() == mark)
                continue; // outside the branch: left as it was
            categories[i] = fixed[i];
        }
    }
}

// Climbs from `candidate` through the parents and answers true on meeting `node`. With 9 under 5
// under 1, node 5 and candidate 9 give true, node 5 and candidate 1 give false.
bool isSelfOrDescendant(const QList<TreeCategory> &categories, qint64 node, qint64 candidate)
{
    QHash<qint64, qint64> parents;
    for (const TreeCategory &t : categories)
        parents.insert(t.id, t.parent);
    qint64 at = candidate;
    // The step limit ends the climb when the stored parents form a loop; an unknown id gives
    // parent 0 and ends it too.
    for (qsizetype steps = 0; at > 0 && steps <= categories.size(); ++steps) {
        if (at == node)
            return true;
        at = parents.value(at, 0);
    }
    return false;
}

namespace {

QList<TreeCategory> readTree(ProcContext &ctx)
{
    QList<TreeCategory> out;
    QSqlQuery &q = ctx.exec(s("SELECT \"ctID\", ctParentID, ctTitle, ctLevel, ctTreeIDs, ctTreePath, ctLastOption FROM ProductsCategories_ECOM"));
    while (q.next()) {
        TreeCategory t;
        t.id = q.value(0).toLongLong();
        t.parent = q.value(1).toLongLong();
        t.title = q.value(2).toString();
        // fixTree() gives levels from 1 up, so -1 always differs from its result and forces the
        // row to be written.
        t.level = q.value(3).isNull() ? -1 : q.value(3).toInt();
        t.treeIds = q.value(4).toString();
        t.treePath = q.value(5).toString();
        const QVariant last = q.value(6);
        t.last = !last.isNull() && last.toInt() != 0;
        // A null column is written once, whatever it becomes.
        if (last.isNull() || q.value(4).isNull() || q.value(5).isNull())
            t.level = -1;
        out << t;
    }
    q.finish();
    return out;
}

bool categoryExists(ProcContext &ctx, qint64 id)
{
    return ctx.scalar(s("SELECT COUNT(*) FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{s("ct"), id}}).toInt() == 1;
}

// Goes through the procedure, not straight to fixTree(), because the reading, the length check and
// the writing are done there.
void fixWholeTree(ProcContext &ctx) { ctx.call(s("ProductsCategories_Ecom_FixTree"), {{s("@ctParentID"), 0}}); }

} // namespace

} // namespace kovira::eshop

namespace kovira {

using eshop::TreeCategory;

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_FixTree, true, [](ProcContext &ctx) -> int {
    const QList<TreeCategory> before = eshop::readTree(ctx);
    QList<TreeCategory> after = before;
    eshop::fixTree(after, ctx.integer(QStringLiteral("@ctParentID")));
    // Points into `after`, which must not be changed until the updates are done.
    QList<const TreeCategory *> changed;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const TreeCategory &a = after[i], &b = before[i];
        if (a.level == b.level && a.treeIds == b.treeIds && a.treePath == b.treePath && a.last == b.last)
            continue;
        // Checked for all changed rows before the first UPDATE runs, so a chain that is too long
        // stops the fix before it writes anything.
        if (a.treeIds.size() > eshop::kIdsLength)
            ctx.fail(QStringLiteral("Το δέντρο των κατηγοριών είναι πολύ βαθύ: η αλυσίδα της κατηγορίας %1 ξεπερνά τους %2 χαρακτήρες.")
                         .arg(a.id)
                         .arg(eshop::kIdsLength));
        changed << &a;
    }
    for (const TreeCategory *t : std::as_const(changed))
        ctx.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctLevel = :l, ctTreeIDs = :ids, ctTreePath = :path, ctLastOption = :last"
                                " WHERE \"ctID\" = :ct"),
                 {{QStringLiteral("l"), t->level},
                  {QStringLiteral("ids"), t->treeIds},
                  {QStringLiteral("path"), t->treePath},
                  {QStringLiteral("last"), t->last ? 1 : 0},
                  {QStringLiteral("ct"), t->id}});
    return int(changed.size());
});

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_Insert, true, [](ProcContext &ctx) -> int {
    const qint64 focused = ctx.integer(QStringLiteral("@ctID"));
    const bool child = ctx.integer(QStringLiteral("@Child")) != 0;
    // Without a focused category the parent stays null and the new one is a top category.
    QVariant parent, level = 1;
    if (focused > 0) {
        const ResultSet r = ctx.select(QStringLiteral("SELECT ctParentID, ctLevel FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"),
                                       {{QStringLiteral("ct"), focused}});
        if (r.rowCount() != 1)
            ctx.fail(eshop::texts::CategoryMissing);
        const int focusedLevel = r.value(0, QStringLiteral("ctLevel")).isNull() ? 1 : r.value(0, QStringLiteral("ctLevel")).toInt();
        // With 5 focused, at level 2 under 1, a child gets parent 5 and level 3, and a sibling
        // gets parent 1 and level 2.
        parent = child ? QVariant(focused) : r.value(0, QStringLiteral("ctParentID"));
        level = child ? focusedLevel + 1 : focusedLevel;
    }
    // The id chain and the path are not given here; the fix that follows fills them, and also
    // clears the parent's last-level flag. A missing parent is bound as a typed null.
    const qint64 id = ctx.scalar(QStringLiteral("INSERT INTO ProductsCategories_ECOM (ctTitle, ctParentID, ctLevel, ctB2E, ctB2B, ctFirstOption, ctLastOption)"
                                                " VALUES ('-', :p, :l, 0, 0, 0, 1)")
                                     + ctx.dialect().returning(QStringLiteral("\"ctID\"")),
                                 {{QStringLiteral("p"), parent.isNull() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(parent.toLongLong())},
                                  {QStringLiteral("l"), level}})
                           .toLongLong();
    eshop::fixWholeTree(ctx);
    return int(id);
});

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_Store, true, [](ProcContext &ctx) -> int {
    const auto flag = [&ctx](const char *name) { return ctx.integer(QString::fromUtf8(name)) != 0 ? 1 : 0; };
    // Read before the UPDATE replaces it. A new title changes the paths of the category and of all
    // its descendants; the other columns stored here do not enter the tree fix.
    const QVariant title = ctx.scalar(QStringLiteral("SELECT ctTitle FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"),
                                      {{QStringLiteral("ct"), ctx.integer(QStringLiteral("@ctID"))}});
    const int changed = ctx.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctTitle = :ctTitle, ctB2E = :ctB2E, ctB2B = :ctB2B, ctFirstOption = :ctFirstOption,"
                                   " ctSort = :ctSort, ct_vatstateCategoryLevel = :vat WHERE \"ctID\" = :ct"),
                    {{QStringLiteral("ctTitle"), ctx.text(QStringLiteral("@ctTitle"))},
                     {QStringLiteral("ctB2E"), flag("@ctB2E")},
                     {QStringLiteral("ctB2B"), flag("@ctB2B")},
                     {QStringLiteral("ctFirstOption"), flag("@ctFirstOption")},
                     {QStringLiteral("ctSort"), ctx.param(QStringLiteral("@ctSort"))},
                     {QStringLiteral("vat"), ctx.param(QStringLiteral("@ct_vatstateCategoryLevel"))},
                     {QStringLiteral("ct"), ctx.integer(QStringLiteral("@ctID"))}})
                            .numRowsAffected();
    // The paths carry the titles.
    if (changed == 1 && title.toString() != ctx.text(QStringLiteral("@ctTitle")))
        eshop::fixWholeTree(ctx);
    return changed;
});

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_Move, true, [](ProcContext &ctx) -> int {
    const qint64 node = ctx.integer(QStringLiteral("@ctID"));
    const qint64 parent = ctx.integer(QStringLiteral("@ctParentID"));
    if (!eshop::categoryExists(ctx, node) || (parent > 0 && !eshop::categoryExists(ctx, parent)))
        ctx.fail(eshop::texts::CategoryMissing);
    // Must come before the UPDATE: a stored loop would not be reported by the fix, which would
    // just make one of its categories a top one. With 9 under 5, moving 5 under 9 is refused here.
    if (parent > 0 && eshop::isSelfOrDescendant(eshop::readTree(ctx), node, parent))
        ctx.fail(eshop::texts::CategoryMoveLoop);
    ctx.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctParentID = :p WHERE \"ctID\" = :ct"),
             {{QStringLiteral("p"), parent > 0 ? QVariant(parent) : QVariant(QMetaType::fromType<qint64>())}, {QStringLiteral("ct"), node}});
    // The whole tree, since the old parent may become a last-level category, the new one stops
    // being one, and the moved branch gets new chains.
    eshop::fixWholeTree(ctx);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(DeleteProductCategory_Ecom, true, [](ProcContext &ctx) -> int {
    const qint64 id = ctx.integer(QStringLiteral("@ctID"));
    const Binds ct{{QStringLiteral("ct"), id}};
    // Every company's products: the tree is theirs together.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE COALESCE(product_ctID, 1) = :ct"), ct).toLongLong() > 0)
        return -1;
    // A category stored as its own parent is not counted as its own child, as in fixTree().
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories_ECOM WHERE ctParentID = :ct AND \"ctID\" <> :ct"), ct).toLongLong() > 0)
        return -2;
    if (ctx.exec(QStringLiteral("DELETE FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), ct).numRowsAffected() != 1)
        ctx.fail(eshop::texts::CategoryMissing);
    // The parent may have lost its only child and become a last-level category.
    eshop::fixWholeTree(ctx);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(UpdateProductsSetProduct_ctID, true, [](ProcContext &ctx) -> int {
    bool ok = false;
    const QString ids = commaListFromIdXml(ctx.text(QStringLiteral("@Products_Ids")), &ok);
    if (!ok)
        ctx.fail(QStringLiteral("Μη έγκυρη λίστα προϊόντων."));
    // An empty list has to stop here, because the count at the end (commas plus one) would take it
    // for one id.
    if (ids.isEmpty())
        ctx.fail(eshop::texts::CategoryNoProducts);
    const qint64 category = ctx.integer(QStringLiteral("@ctID"));
    const ResultSet c = ctx.select(QStringLiteral("SELECT ctLastOption FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{QStringLiteral("ct"), category}});
    if (c.rowCount() != 1)
        ctx.fail(eshop::texts::CategoryMissing);
    // Category 1 takes products even when it has children. For the others a null flag reads as 0
    // and is refused.
    if (category != 1 && c.value(0, QStringLiteral("ctLastOption")).toInt() == 0)
        ctx.fail(eshop::texts::CategoryLastLevel);
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
    const Binds binds{{QStringLiteral("c"), company}, {QStringLiteral("ids"), ids}, {QStringLiteral("ct"), category}};
    // One statement: every listed product of the company is reached (a product already in
    // the category keeps its stamps), and a count short of the list means an id that is not
    // the company's product, refused with nothing kept.
    const QString moved = QStringLiteral("(product_ctID IS NULL OR product_ctID <> :ct)");
    // The IS NULL test is needed because NULL <> 5 is not true in SQL. A product moved from 3 or
    // from no category to 5 gets a new change date, the sync flag and a row version one higher.
    const int reached = ctx.exec(QStringLiteral("UPDATE Products SET product_dateofchange = CASE WHEN ") + moved + QStringLiteral(" THEN ")
                                     + ctx.dialect().now() + QStringLiteral(" ELSE product_dateofchange END, product_LinkSync = CASE WHEN ") + moved
                                     + QStringLiteral(" THEN 1 ELSE product_LinkSync END, product_RowVersion = product_RowVersion + CASE WHEN ") + moved
                                     + QStringLiteral(" THEN 1 ELSE 0 END, product_ctID = :ct WHERE product_company_id = :c AND ")
                                     + inIdList(ctx.dialect(), QStringLiteral("product_id"), QStringLiteral(":ids")),
                                 binds)
                            .numRowsAffected();
    // The list "4,7,9" has two commas, so three rows are expected; if 7 belongs to another company
    // only two are reached. A row is counted once, so the list must name each id once.
    if (reached != ids.count(u',') + 1)
        ctx.fail(eshop::texts::CategoryForeignProducts);
    return reached;
});

} // namespace kovira
