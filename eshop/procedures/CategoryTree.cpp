#include "eshop/procedures/CategoryTree.h"

#include "core/model/grid/IdLists.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>

namespace kovira::eshop {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

constexpr int kPathLength = 2000; // ctTreePath's column: the path orders, so a cut one still does

} // namespace

void fixTree(QList<TreeCategory> &categories, qint64 under)
{
    QHash<qint64, int> index;
    for (int i = 0; i < categories.size(); ++i)
        index.insert(categories[i].id, i);
    enum State : char { Todo, Visiting, Done };
    QList<char> state(categories.size(), Todo);
    QList<TreeCategory> fixed = categories;
    // Walks up to the first category done (or a top one), then fills the chain downwards:
    // no recursion, so a deep tree costs no stack.
    QList<int> chain;
    for (int start = 0; start < categories.size(); ++start) {
        if (state[start] == Done)
            continue;
        chain.clear();
        int i = start;
        while (i >= 0 && state[i] == Todo) {
            state[i] = Visiting;
            chain << i;
            const qint64 p = categories[i].parent;
            const int pi = p > 0 && p != categories[i].id ? int(index.value(p, -1)) : -1;
            if (pi >= 0 && state[pi] == Visiting) {
                i = -1; // the chain loops: its last category counts as a top one
                break;
            }
            i = pi;
        }
        for (qsizetype k = chain.size() - 1; k >= 0; --k) {
            const int c = chain[k];
            TreeCategory &t = fixed[c];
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
            t.treePath.truncate(kPathLength);
            state[c] = Done;
        }
    }
    QHash<qint64, int> children;
    for (const TreeCategory &t : std::as_const(fixed))
        if (t.parent > 0 && t.parent != t.id && index.contains(t.parent) && t.level > 1)
            ++children[t.parent];
    const QString mark = QString::number(under);
    for (int i = 0; i < fixed.size(); ++i) {
        fixed[i].last = !children.contains(fixed[i].id);
        if (under > 0) {
            const QStringList ids = fixed[i].treeIds.split(u',');
            if (ids.indexOf(mark) < 0 || ids.last() == mark)
                continue; // outside the branch: left as it was
        }
        categories[i] = fixed[i];
    }
}

bool isSelfOrDescendant(const QList<TreeCategory> &categories, qint64 node, qint64 candidate)
{
    QHash<qint64, qint64> parents;
    for (const TreeCategory &t : categories)
        parents.insert(t.id, t.parent);
    qint64 at = candidate;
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
    const ResultSet r = ctx.select(s("SELECT \"ctID\", ctParentID, ctTitle, ctLevel, ctTreeIDs, ctTreePath, ctLastOption FROM ProductsCategories_ECOM"));
    out.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        TreeCategory t;
        t.id = r.value(i, s("ctID")).toLongLong();
        t.parent = r.value(i, s("ctParentID")).toLongLong();
        t.title = r.value(i, s("ctTitle")).toString();
        t.level = r.value(i, s("ctLevel")).isNull() ? -1 : r.value(i, s("ctLevel")).toInt();
        t.treeIds = r.value(i, s("ctTreeIDs")).toString();
        t.treePath = r.value(i, s("ctTreePath")).toString();
        const QVariant last = r.value(i, s("ctLastOption"));
        t.last = !last.isNull() && last.toInt() != 0;
        // A null flag is written once, whatever it becomes.
        if (last.isNull() || r.value(i, s("ctTreeIDs")).isNull() || r.value(i, s("ctTreePath")).isNull())
            t.level = -1;
        out << t;
    }
    return out;
}

bool categoryExists(ProcContext &ctx, qint64 id)
{
    return ctx.scalar(s("SELECT COUNT(*) FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{s("ct"), id}}).toInt() == 1;
}

void fixWholeTree(ProcContext &ctx) { ctx.call(s("ProductsCategories_Ecom_FixTree"), {{s("@ctParentID"), 0}}); }

} // namespace

} // namespace kovira::eshop

namespace kovira {

using eshop::TreeCategory;

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_FixTree, true, [](ProcContext &ctx) -> int {
    const QList<TreeCategory> before = eshop::readTree(ctx);
    QList<TreeCategory> after = before;
    eshop::fixTree(after, ctx.integer(QStringLiteral("@ctParentID")));
    int written = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const TreeCategory &a = after[i], &b = before[i];
        if (a.level == b.level && a.treeIds == b.treeIds && a.treePath == b.treePath && a.last == b.last)
            continue;
        ctx.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctLevel = :l, ctTreeIDs = :ids, ctTreePath = :path, ctLastOption = :last"
                                " WHERE \"ctID\" = :ct"),
                 {{QStringLiteral("l"), a.level},
                  {QStringLiteral("ids"), a.treeIds},
                  {QStringLiteral("path"), a.treePath},
                  {QStringLiteral("last"), a.last ? 1 : 0},
                  {QStringLiteral("ct"), a.id}});
        ++written;
    }
    return written;
});

KOVIRA_DEFINE_PROCEDURE(ProductsCategories_Ecom_Insert, true, [](ProcContext &ctx) -> int {
    const qint64 focused = ctx.integer(QStringLiteral("@ctID"));
    const bool child = ctx.integer(QStringLiteral("@Child")) != 0;
    QVariant parent, level = 1;
    if (focused > 0) {
        const ResultSet r = ctx.select(QStringLiteral("SELECT ctParentID, ctLevel FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"),
                                       {{QStringLiteral("ct"), focused}});
        if (r.rowCount() != 1)
            ctx.fail(eshop::texts::CategoryMissing);
        const int focusedLevel = r.value(0, QStringLiteral("ctLevel")).isNull() ? 1 : r.value(0, QStringLiteral("ctLevel")).toInt();
        parent = child ? QVariant(focused) : r.value(0, QStringLiteral("ctParentID"));
        level = child ? focusedLevel + 1 : focusedLevel;
    }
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
    if (parent > 0 && eshop::isSelfOrDescendant(eshop::readTree(ctx), node, parent))
        ctx.fail(eshop::texts::CategoryMoveLoop);
    ctx.exec(QStringLiteral("UPDATE ProductsCategories_ECOM SET ctParentID = :p WHERE \"ctID\" = :ct"),
             {{QStringLiteral("p"), parent > 0 ? QVariant(parent) : QVariant(QMetaType::fromType<qint64>())}, {QStringLiteral("ct"), node}});
    eshop::fixWholeTree(ctx);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(DeleteProductCategory_Ecom, true, [](ProcContext &ctx) -> int {
    const qint64 id = ctx.integer(QStringLiteral("@ctID"));
    const Binds ct{{QStringLiteral("ct"), id}};
    // Every company's products: the tree is theirs together.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE COALESCE(product_ctID, 1) = :ct"), ct).toLongLong() > 0)
        return -1;
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCategories_ECOM WHERE ctParentID = :ct AND \"ctID\" <> :ct"), ct).toLongLong() > 0)
        return -2;
    if (ctx.exec(QStringLiteral("DELETE FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), ct).numRowsAffected() != 1)
        ctx.fail(eshop::texts::CategoryMissing);
    eshop::fixWholeTree(ctx);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(UpdateProductsSetProduct_ctID, true, [](ProcContext &ctx) -> int {
    bool ok = false;
    const QString ids = commaListFromIdXml(ctx.text(QStringLiteral("@Products_Ids")), &ok);
    if (!ok)
        ctx.fail(QStringLiteral("Μη έγκυρη λίστα προϊόντων."));
    if (ids.isEmpty())
        ctx.fail(eshop::texts::CategoryNoProducts);
    const qint64 category = ctx.integer(QStringLiteral("@ctID"));
    const ResultSet c = ctx.select(QStringLiteral("SELECT ctLastOption FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{QStringLiteral("ct"), category}});
    if (c.rowCount() != 1)
        ctx.fail(eshop::texts::CategoryMissing);
    if (category != 1 && c.value(0, QStringLiteral("ctLastOption")).toInt() == 0)
        ctx.fail(eshop::texts::CategoryLastLevel);
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
    const Binds binds{{QStringLiteral("c"), company}, {QStringLiteral("ids"), ids}, {QStringLiteral("ct"), category}};
    const QString listed = inIdList(ctx.dialect(), QStringLiteral("product_id"), QStringLiteral(":ids"));
    // Every listed id must be one of the company's products: another's is refused whole.
    const qint64 own = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND ") + listed, binds).toLongLong();
    if (own != ids.count(u',') + 1)
        ctx.fail(eshop::texts::CategoryForeignProducts);
    return ctx.exec(QStringLiteral("UPDATE Products SET product_ctID = :ct, product_dateofchange = ") + ctx.dialect().now()
                        + QStringLiteral(", product_LinkSync = 1, product_RowVersion = product_RowVersion + 1 WHERE product_company_id = :c AND ") + listed
                        + QStringLiteral(" AND (product_ctID IS NULL OR product_ctID <> :ct)"),
                    binds)
        .numRowsAffected();
});

} // namespace kovira
