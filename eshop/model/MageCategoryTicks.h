#pragma once

// The tick rules of the Magento category picker, without widgets: a site's categories as a
// tree (parent 1 is Magento's root, siblings by their order), a mark per node.
#include <QList>
#include <QString>
#include <QStringList>

namespace kovira {
class Database;
}

namespace kovira::eshop {

struct MageCategory {
    qint64 id = 0;
    qint64 parent = 0;
    QString title;
    int order = 0;
    qint64 site = 0;
};

class MageCategoryTicks {
public:
    // The site's rows of Mage_Categories, by parent then order.
    static QList<MageCategory> read(Database &db, qint64 site);

    void setCategories(QList<MageCategory> rows);
    // Unticks all, then ticks every node whose id as text equals a piece of the list split
    // at each comma, the pieces kept as written (" 15" matches nothing).
    void setInput(const QString &list);
    // An unticked node becomes ticked with all its ancestors; a ticked one unticks alone.
    void toggle(qint64 id);
    bool ticked(qint64 id) const;
    // The ticked ids in tree order, each parent before its children, joined by commas.
    QString result() const;

    // The nodes in tree order with their depth (0 = top level).
    struct Node {
        int row; // index into categories()
        int depth;
    };
    QList<Node> treeOrder() const;
    const QList<MageCategory> &categories() const { return m_rows; }

private:
    int indexOf(qint64 id) const;
    void walk(qint64 parent, int depth, QList<Node> &out, QList<qint64> &seen) const;
    QList<MageCategory> m_rows;
    QList<bool> m_ticks;
};

} // namespace kovira::eshop
