#pragma once

// The point-of-sale tree of one user: nodes with a title, a 48×48 picture, an order and an
// active flag, each maybe linked to a product. Every write names the session user.
#include "database/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovira::products {

struct PosNode {
    qint64 id = 0;
    qint64 parent = -1; // -1: top level
    QString title;
    QByteArray glyph; // PNG, 48×48
    bool visible = true;
    int order = 0;
    qint64 productId = 0;
    QString productTitle;
};

class ProductsPosTree {
public:
    ProductsPosTree(Database &db, qint64 company, qint64 user);

    static QString caption() { return QStringLiteral(" Προϊόντα POS"); }
    static QString deleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή ;"); }
    static QString deletedText() { return QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."); }
    static QString notDeletedText() { return QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε!"); }
    static QString cycleText() { return QStringLiteral("Ο κόμβος δεν μπορεί να μεταφερθεί κάτω από τον εαυτό του ή τα παιδιά του."); }
    // The question before the copy to every user, naming how many trees it replaces.
    static QString copyQuestion(int trees);
    static QString copiedText(int trees);
    // Pictures larger than this are refused before they are decoded.
    static constexpr qint64 MaxPictureBytes = 8 * 1024 * 1024;
    static constexpr int GlyphSize = 48;

    // The user's nodes, in ascending order (equal orders as the server returns them).
    const QList<PosNode> &reload();
    const QList<PosNode> &nodes() const { return m_nodes; }
    int indexOf(qint64 id) const;

    // Writes a node (id 0: a new one) as the session user's; returns its id.
    qint64 store(const PosNode &node);
    // 1 deleted (with everything under it), other values refused.
    int remove(qint64 id);
    // Whether `node` may become a child of `newParent` (-1: the top level): never under
    // itself or a node of its own subtree.
    bool canMove(qint64 node, qint64 newParent) const;
    // Moves the node; false (nothing written) when the move would make a cycle.
    bool move(qint64 node, qint64 newParent);
    // Links a node to a product of the company (its title copied); false for none.
    bool link(qint64 node, qint64 productId);

    // The picture of a file as a 48×48 PNG; nullopt with `error` for a file that is too
    // large, unreadable or not a picture.
    static std::optional<QByteArray> glyphFromFile(const QString &path, QString *error);
    static std::optional<QByteArray> glyphFromData(const QByteArray &data, QString *error);

    // Users of the company other than the session user (the trees a copy replaces).
    int otherUsers() const;
    // `UpdateUsersSetProductPos`: the number of trees replaced.
    int copyToAllUsers();

private:
    Database &m_db;
    qint64 m_company, m_user;
    QList<PosNode> m_nodes;
};

} // namespace kovira::products
