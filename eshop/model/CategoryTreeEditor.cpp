/*
 * Keeps the category tree in memory for an editor, with unsaved edits in a map laid over the rows
 * last read, and writes changes through stored procedures. refresh() fills the rows, find() and
 * children() show them with the edits on top, and store() writes the edits and folds them back
 * into the rows. Inserts, moves and deletes go straight to the database and leave the rows in
 * memory as they were until the next refresh(). The free functions at the end serve the category
 * picker, which shares its mode, product list and pick through CategoryPickState::held().
 */
#include "eshop/model/CategoryTreeEditor.h"

#include "core/model/grid/IdLists.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/ParamCheck.h"
#include "eshop/procedures/CategoryTree.h"

#include <QSqlQuery>

namespace kovira::eshop {

CategoryTreeEditor::CategoryTreeEditor(Database &db, Who who, Prompts prompts) : m_db(db), m_who(who), m_prompts(std::move(prompts)) {}

void CategoryTreeEditor::refresh()
{
    // The fix runs before the read, so the rows show the tree as it leaves it. The edits are
    // cleared after it: if it throws, they are still there.
    proc::ProductsCategories_Ecom_FixTree(m_db, {.ctParentID = 0});
    m_edited.clear();
    m_rows.clear();
    // The LEFT JOIN keeps categories without products, with a count of 0. Products with no
    // category are grouped under 1, the same rule productsOf() applies, so count and list agree.
    // children() doesn't sort, so it relies on this ORDER BY for the order of siblings.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT c.\"ctID\", c.ctParentID, c.ctTitle, c.ctB2E, c.ctB2B, c.ctFirstOption, c.ctLastOption, c.ctLevel,"
                                            " c.ctSort, c.ct_vatstateCategoryLevel, COALESCE(g.n, 0) AS Count_ofProducts"
                                            " FROM ProductsCategories_ECOM c LEFT JOIN (SELECT COALESCE(product_ctID, 1) AS ct, COUNT(*) AS n FROM Products"
                                            " WHERE product_company_id = :co GROUP BY COALESCE(product_ctID, 1)) g ON g.ct = c.\"ctID\""
                                            " ORDER BY c.ctParentID, c.ctLevel, c.ctSort, c.\"ctID\""),
                             {{QStringLiteral("co"), m_who.company}});
    while (q.next()) {
        CategoryRow r;
        r.id = q.value(0).toLongLong();
        r.parent = q.value(1).toLongLong();
        r.title = q.value(2).toString();
        r.b2e = q.value(3).toInt() != 0;
        r.b2b = q.value(4).toInt() != 0;
        r.first = q.value(5).toInt() != 0;
        r.last = q.value(6).toInt() != 0;
        r.level = q.value(7).toInt();
        // Null is kept apart from 0, so a category without a sort value isn't written back with
        // one by store().
        r.sort = q.value(8).isNull() ? QVariant() : QVariant(q.value(8).toInt());
        r.vat = q.value(9).isNull() ? QVariant() : QVariant(q.value(9).toLongLong());
        r.products = q.value(10).toInt();
        m_rows << r;
    }
    q.finish();
}

const CategoryRow *CategoryTreeEditor::find(qint64 id) const
{
    // A pending edit hides the row as read. The pointer leads into m_edited or m_rows, so it must
    // not be kept across edit(), store() or refresh(), which can free the row or leave the pointer
    // on outdated values.
    if (auto it = m_edited.constFind(id); it != m_edited.constEnd())
        return &*it;
    for (const CategoryRow &r : m_rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

QList<const CategoryRow *> CategoryTreeEditor::children(qint64 parent) const
{
    QList<const CategoryRow *> out;
    for (const CategoryRow &r : m_rows) {
        // A parent that is not in the tree (or the category itself) puts it at the top.
        const bool top = r.parent <= 0 || r.parent == r.id || !find(r.parent);
        // Example with rows 1 (parent 0), 5 (parent 1) and 7 (parent 99, not in the tree):
        // children(0) gives 1 and 7, children(1) gives 5. Going through find() again returns the
        // edited copy where there is one.
        if (parent <= 0 ? top : (!top && r.parent == parent))
            out << find(r.id);
    }
    return out;
}

bool CategoryTreeEditor::edit(qint64 id, const QString &field, const QVariant &value)
{
    const CategoryRow *current = find(id);
    if (!current)
        return false;
    // The copy starts from the pending edit if there is one, so a title edit followed by a sort
    // edit keeps both. An unknown field returns before the insert and leaves no entry behind.
    CategoryRow r = *current;
    const QString f = field.toLower();
    if (f == u"title")
        r.title = value.toString();
    else if (f == u"b2e")
        r.b2e = value.toBool();
    else if (f == u"b2b")
        r.b2b = value.toBool();
    else if (f == u"first")
        r.first = value.toBool();
    else if (f == u"sort")
        r.sort = value.isNull() || value.toString().trimmed().isEmpty() ? QVariant() : QVariant(value.toInt());
    else if (f == u"vat")
        r.vat = value.isNull() || value.toLongLong() <= 0 ? QVariant() : QVariant(value.toLongLong());
    else
        return false;
    m_edited.insert(id, r);
    return true;
}

bool CategoryTreeEditor::store()
{
    if (m_edited.isEmpty())
        return true;
    try {
        m_db.transaction(Database::Mode::Write, [this] {
            // The whole row is sent, not just the changed field, so values read at the last
            // refresh() are written along with the edit.
            for (const CategoryRow &r : std::as_const(m_edited))
                proc::ProductsCategories_Ecom_Store(m_db, {.User_ID = m_who.user,
                                                           .ctID = r.id,
                                                           .ctTitle = r.title,
                                                           .ctB2E = r.b2e ? 1 : 0,
                                                           .ctB2B = r.b2b ? 1 : 0,
                                                           .ctFirstOption = r.first ? 1 : 0,
                                                           .ctSort = r.sort,
                                                           .ct_vatstateCategoryLevel = r.vat});
        });
    } catch (const DbError &e) {
        m_prompts.say(e.message());
        return false;
    }
    // Reached only after the transaction succeeded. Copying the edits into m_rows lets the tree
    // show the stored values without a new read, and it has to come before the clear.
    for (const CategoryRow &r : std::as_const(m_edited))
        for (CategoryRow &row : m_rows)
            if (row.id == r.id)
                row = r;
    m_edited.clear();
    return true;
}

qint64 CategoryTreeEditor::insert(qint64 focused, bool child)
{
    try {
        // The new category isn't added to m_rows, so find() doesn't know its id until refresh()
        // has run. As that drops pending edits, they need storing first.
        return proc::ProductsCategories_Ecom_Insert(m_db, {.User_ID = m_who.user, .ctID = focused, .Child = child ? 1 : 0}).returnValue;
    } catch (const DbError &e) {
        m_prompts.say(e.message());
        return 0;
    }
}

bool CategoryTreeEditor::move(qint64 node, qint64 parent)
{
    // Only a move onto itself is caught here. A move under a descendant reaches the procedure, and
    // its refusal comes back as a DbError whose message is said.
    if (node == parent) {
        m_prompts.say(texts::CategoryMoveLoop);
        return false;
    }
    try {
        proc::ProductsCategories_Ecom_Move(m_db, {.User_ID = m_who.user, .ctID = node, .ctParentID = parent});
        return true;
    } catch (const DbError &e) {
        m_prompts.say(e.message());
        return false;
    }
}

QStringList CategoryTreeEditor::productsOf(qint64 id) const
{
    QStringList ids;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :co AND COALESCE(product_ctID, 1) = :ct"
                                            " ORDER BY product_id"),
                             {{QStringLiteral("co"), m_who.company}, {QStringLiteral("ct"), id}});
    while (q.next())
        ids << q.value(0).toString();
    q.finish();
    return ids;
}

bool CategoryTreeEditor::moveProducts(qint64 id)
{
    // Read from the database at this moment, not taken from the count in the row, which may be
    // outdated.
    const QStringList ids = productsOf(id);
    if (ids.isEmpty()) {
        m_prompts.say(texts::CategoryNoProducts);
        return false;
    }
    // Without a picker set, the result is false, just as when the picker returns anything but 1.
    return openPicker && openPicker(idListXml(ids)) == 1;
}

qint64 CategoryTreeEditor::remove(qint64 id)
{
    const CategoryRow *row = find(id);
    if (!row || !row->last)
        return id;
    // Copied now because it is the return value after a delete, and the row pointer may no longer
    // be valid once a dialog or the picker has run.
    const qint64 parent = row->parent;
    const auto offerMove = [this, id] {
        if (m_prompts.ask(texts::CategoryHasProducts))
            moveProducts(id);
    };
    // Moving the products doesn't continue into the delete: id is returned either way, and the
    // user has to ask for the delete again.
    if (row->products > 0) {
        offerMove();
        return id;
    }
    if (!m_prompts.ask(texts::CategoryDeleteQuestion))
        return id;
    int result = 0;
    try {
        result = proc::DeleteProductCategory_Ecom(m_db, {.User_ID = m_who.user, .ctID = id}).returnValue;
    } catch (const DbError &e) {
        m_prompts.say(e.message());
        return id;
    }
    // The procedure's answer covers what changed since the last refresh(): a row read with 0
    // products can still give -1, which leads to the same offer to move them. Any result other
    // than 1, -1 and -2 keeps the category focused without a message.
    if (result == 1) {
        m_prompts.say(texts::CategoryDeleted);
        return parent;
    }
    if (result == -1)
        offerMove();
    else if (result == -2)
        m_prompts.say(texts::CategoryHasChildren);
    return id;
}

CategoryPickState &CategoryPickState::held()
{
    static CategoryPickState state;
    return state;
}

namespace {

// An XML id list cut between its records into lists of `part` records each, without
// reading the records (the procedure reads and checks each part). Empty when the text is
// not such a list.
QStringList splitIdXml(const QString &xml, qsizetype part)
{
    const QString text = xml.trimmed();
    const QLatin1String header(IdXmlHeader), footer(IdXmlFooter), record("<REC ");
    if (!text.startsWith(header) || !text.endsWith(footer))
        return {};
    const qsizetype end = text.size() - footer.size();
    QStringList parts;
    qsizetype from = header.size();
    while (from < end) {
        qsizetype cut = from;
        // Step 0 finds the first record at or after `from`, and each further step the next one, so
        // `cut` ends on the record that opens the next part. With part = 2 and records at 0, 10,
        // 20 and 30, the first cut is 20; the second search runs out, and the rest up to the
        // footer becomes the last part.
        for (qsizetype n = 0; n <= part && cut >= 0 && cut < end; ++n)
            cut = text.indexOf(record, n == 0 ? cut : cut + 1);
        if (cut < 0 || cut >= end)
            cut = end;
        parts << idXmlWrap(text.mid(from, cut - from));
        from = cut;
    }
    return parts;
}

} // namespace

int assignCategory(Database &db, qint64 user, const QString &idsXml, qint64 category)
{
    const auto call = [&](const QString &xml) {
        return proc::UpdateProductsSetProduct_ctID(db, {.User_ID = user, .Products_Ids = xml, .ctID = category}).returnValue;
    };
    // A list the layer takes goes whole; a longer one in parts of 20,000 ids (about 450,000
    // characters each), in one transaction.
    const QStringList parts = idsXml.size() <= params::ListTextLength ? QStringList() : splitIdXml(idsXml, 20000);
    if (parts.isEmpty())
        return call(idsXml); // refused by the procedure when it is not a list it takes
    int changed = 0;
    db.transaction(Database::Mode::Write, [&] {
        // Reset inside the body, so the sum counts one run of it only.
        changed = 0;
        for (const QString &p : parts)
            changed += call(p);
    });
    return changed;
}

bool chooseCategory(Database &db, const Who &who, const Prompts &prompts, const CategoryRow &row)
{
    CategoryPickState &s = CategoryPickState::held();
    // Outside mode 0 nothing is written and any level is accepted; the caller reads the pick from
    // the held state.
    if (s.mode != 0) {
        s.pickedId = int(row.id);
        s.pickedTitle = row.title;
        return true;
    }
    if (row.id != 1 && !row.last) {
        prompts.say(texts::CategoryLastLevel);
        return false;
    }
    try {
        assignCategory(db, who.user, s.productIds, row.id);
    } catch (const DbError &e) {
        prompts.say(e.message());
        return false;
    }
    // The pick is recorded only after the assignment succeeded, so a refused one leaves the
    // previous pick in place.
    s.pickedId = int(row.id);
    s.pickedTitle = row.title;
    return true;
}

} // namespace kovira::eshop
