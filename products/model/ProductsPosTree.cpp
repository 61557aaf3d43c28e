/*
 * Loads and edits one user's tree of point-of-sale nodes, kept as rows that name their parent, and
 * turns pictures into node icons. reload() fills the in-memory list that indexOf(), canMove(),
 * move() and link() work from, so it has to run before them. move() and link() update both the
 * table and that list; store() and remove() leave the list alone, and their effect shows after the
 * next reload(). The picture functions are static and use neither.
 */
#include "products/model/ProductsPosTree.h"

#include "products/procedures/ProductProceduresDecl.h"
#include "products/procedures/ProductTools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QSqlQuery>

namespace kovira::products {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
QString unreadable() { return QStringLiteral("Το αρχείο δεν είναι εικόνα ή είναι κατεστραμμένο."); }
} // namespace

ProductsPosTree::ProductsPosTree(Database &db, qint64 company, qint64 user) : m_db(db), m_company(company), m_user(user) {}

QString ProductsPosTree::copyQuestion(int trees)
{
    return QStringLiteral("Είστε σίγουρος για τη χρησιμοποίηση των προίόντων για όλους τους χρήστες ;\n"
                          "Οι προηγούμενες ρυθμίσεις των χρηστών θα χαθούν! (%1 χρήστες)")
        .arg(trees);
}

QString ProductsPosTree::copiedText(int trees)
{
    return QStringLiteral("Η αντιγραφή ολοκληρώθηκε με επιτυχία σε %1 χρήστες.").arg(trees);
}

const QList<PosNode> &ProductsPosTree::reload()
{
    m_nodes.clear();
    QSqlQuery &q = m_db.exec(s("SELECT ProductPos_id, ProductPos_Parent_id, ProductPos_Title, ProductPos_Glyph, ProductPos_visible,"
                               " ProductPos_order, ProductPos_KoviraProduct_id, ProductPos_KoviraProduct_Title FROM ProductsPos"
                               " WHERE ProductPos_User_id = :u ORDER BY ProductPos_order, ProductPos_id"),
                             {{QStringLiteral("u"), m_user}});
    // A null parent becomes -1, the mark for the top level, and a null product id becomes 0,
    // meaning no link.
    while (q.next())
        m_nodes << PosNode{q.value(0).toLongLong(), q.value(1).isNull() ? -1 : q.value(1).toLongLong(), q.value(2).toString(),
                           q.value(3).toByteArray(), q.value(4).toInt() != 0, q.value(5).toInt(), q.value(6).toLongLong(),
                           q.value(7).toString()};
    // The query is held by reference and is not destroyed here, so its result set is released
    // explicitly.
    q.finish();
    return m_nodes;
}

int ProductsPosTree::indexOf(qint64 id) const
{
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes.at(i).id == id)
            return i;
    return -1;
}

// An id of 0 or below inserts and returns the id the database assigns; otherwise the user's row
// with that id is updated. Cycles are not looked for here; canMove() does that before a move.
qint64 ProductsPosTree::store(const PosNode &n)
{
    // A parent must be one of the user's own nodes.
    qint64 parent = n.parent;
    // An unknown parent, or one in another user's tree, turns into -1, so the node lands at the
    // top level instead of hanging under a node this user does not load.
    if (parent != -1
        && !m_db.scalar(s("SELECT 1 FROM ProductsPos WHERE ProductPos_id = :p AND ProductPos_User_id = :u"),
                        {{QStringLiteral("p"), parent}, {QStringLiteral("u"), m_user}})
                .isValid())
        parent = -1;
    // The titles are cut to 200 and 500 characters. An empty picture and a missing product are
    // bound as typed nulls, which reload() reads back as empty and 0.
    Binds binds{{QStringLiteral("p"), parent},
                      {QStringLiteral("u"), m_user},
                      {QStringLiteral("t"), n.title.left(200)},
                      {QStringLiteral("g"), n.glyph.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(n.glyph)},
                      {QStringLiteral("v"), n.visible ? 1 : 0},
                      {QStringLiteral("o"), n.order},
                      {QStringLiteral("k"), n.productId > 0 ? QVariant(n.productId) : QVariant(QMetaType::fromType<qlonglong>())},
                      {QStringLiteral("kt"), n.productTitle.left(500)}};
    if (n.id <= 0)
        return m_db.scalar(s("INSERT INTO ProductsPos (ProductPos_Parent_id, ProductPos_User_id, ProductPos_Title, ProductPos_Glyph,"
                             " ProductPos_visible, ProductPos_order, ProductPos_KoviraProduct_id, ProductPos_KoviraProduct_Title)"
                             " VALUES (:p, :u, :t, :g, :v, :o, :k, :kt) RETURNING ProductPos_id"),
                           binds)
            .toLongLong();
    binds.add(QStringLiteral("id"), n.id);
    // Matching on the user as well keeps a node of another user's tree from being overwritten.
    m_db.exec(s("UPDATE ProductsPos SET ProductPos_Parent_id = :p, ProductPos_User_id = :u, ProductPos_Title = :t, ProductPos_Glyph = :g,"
                " ProductPos_visible = :v, ProductPos_order = :o, ProductPos_KoviraProduct_id = :k, ProductPos_KoviraProduct_Title = :kt"
                " WHERE ProductPos_id = :id AND ProductPos_User_id = :u"),
              binds);
    return n.id;
}

int ProductsPosTree::remove(qint64 id)
{
    return proc::DeleteProductPos(m_db, {.User_ID = m_user, .ProductPos_ID = id}).returnValue;
}

// With 3 under 2 and 2 under 1, moving 1 under 3 walks 3, 2, 1, meets the node and is refused.
// Moving 3 under 1 visits 1, reaches the top and is allowed.
bool ProductsPosTree::canMove(qint64 node, qint64 newParent) const
{
    if (newParent == -1)
        return true;
    if (indexOf(node) < 0 || indexOf(newParent) < 0)
        return false;
    // Walk up from the new parent: reaching the node means the node would sit under itself.
    QSet<qint64> seen;
    // The set of visited ids ends the walk if the loaded rows already form a loop. A parent that
    // is not loaded counts as the top.
    for (qint64 at = newParent; at != -1 && !seen.contains(at);) {
        if (at == node)
            return false;
        seen.insert(at);
        const int i = indexOf(at);
        at = i < 0 ? -1 : m_nodes.at(i).parent;
    }
    return true;
}

bool ProductsPosTree::move(qint64 node, qint64 newParent)
{
    if (!canMove(node, newParent))
        return false;
    m_db.exec(s("UPDATE ProductsPos SET ProductPos_Parent_id = :p WHERE ProductPos_id = :id AND ProductPos_User_id = :u"),
              {{QStringLiteral("p"), newParent}, {QStringLiteral("id"), node}, {QStringLiteral("u"), m_user}});
    m_nodes[indexOf(node)].parent = newParent;
    return true;
}

// The product is looked up for this company and user first, and without a row nothing is written.
// Its title is copied into the node, so the tree can be shown without reading the product.
bool ProductsPosTree::link(qint64 node, qint64 productId)
{
    const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_company, .User_ID = m_user, .Product_ID = productId,
                                                    .Product_SearchString = QString(), .Search_Type = 0});
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() == 0)
        return false;
    const int i = indexOf(node);
    if (i < 0)
        return false;
    PosNode n = m_nodes.at(i);
    n.productId = r.resultSet().value(0, QStringLiteral("product_id")).toLongLong();
    n.productTitle = r.resultSet().value(0, QStringLiteral("product_Title")).toString();
    store(n);
    m_nodes[i] = n;
    return true;
}

std::optional<QByteArray> ProductsPosTree::glyphFromFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("Το αρχείο δεν βρέθηκε.");
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is not pulled into memory. Exactly 8 MB still
    // passes.
    if (info.size() > MaxPictureBytes) {
        if (error)
            *error = QStringLiteral("Η εικόνα είναι πολύ μεγάλη (έως %1 MB).").arg(MaxPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = unreadable();
        return std::nullopt;
    }
    return glyphFromData(f.readAll(), error);
}

std::optional<QByteArray> ProductsPosTree::glyphFromData(const QByteArray &data, QString *error)
{
    if (data.size() > MaxPictureBytes) {
        if (error)
            *error = QStringLiteral("Η εικόνα είναι πολύ μεγάλη (έως %1 MB).").arg(MaxPictureBytes / (1024 * 1024));
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A huge picture in a small file is refused before it is unpacked.
    const QSize declared = reader.size();
    // The limit is 67,108,864 pixels: 8192 × 8192 passes, 10000 × 10000 is refused. The cast to
    // qint64 keeps the multiplication from overflowing int.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > 64LL * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("Η εικόνα είναι πολύ μεγάλη.");
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = unreadable();
        return std::nullopt;
    }
    QImage glyph(GlyphSize, GlyphSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels, and the margins around a picture that is not
    // square stay as filled here.
    glyph.fill(Qt::transparent);
    // A 200 × 100 picture becomes 48 × 24 and is drawn at x 0, y 12. Pictures smaller than the
    // icon are enlarged.
    const QImage scaled = image.scaled(GlyphSize, GlyphSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&glyph);
        p.drawImage((GlyphSize - scaled.width()) / 2, (GlyphSize - scaled.height()) / 2, scaled);
    }
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    glyph.save(&target, "PNG");
    return out;
}

int ProductsPosTree::otherUsers() const
{
    // Counts users, not trees, so a user without any nodes is included.
    return int(m_db.scalar(s("SELECT COUNT(*) FROM Security_Users WHERE Security_User_Company_ID = :c AND Security_User_id <> :u"),
                           {{QStringLiteral("c"), m_company}, {QStringLiteral("u"), m_user}})
                   .toLongLong());
}

int ProductsPosTree::copyToAllUsers() { return proc::UpdateUsersSetProductPos(m_db, {.User_id = m_user}).returnValue; }

} // namespace kovira::products
