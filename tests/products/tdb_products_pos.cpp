// The point-of-sale tree: each user's own nodes, the delete of a subtree, the refused
// cyclic move, the pictures, and the copy to every user of the company (all or nothing).
#include "products/model/ProductsPosTree.h"
#include "products/procedures/ProductTools.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Drives ProductsPosTree against a real database and checks what each user's tree holds
// afterwards. init adds two more users to the first company, so that trees can be compared between
// colleagues and with a user of the second company. Tests build trees with node, which stores one
// node and returns its id for use as the next one's parent, and then call move, remove, link or
// copyToAllUsers. shape reads a stored tree back as sorted text without ids, so that two users'
// trees, or one tree before and after, can be compared directly.
class TestProductsPos : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Together with the fixture's own user these make three users in the first company. The copy
    // test relies on that when it expects exactly two others.
    qint64 a2 = 0, a3 = 0;

    // Writes just the user row and grants no rights.
    qint64 user(qint64 company, qint64 shop, const QString &name)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                               " Security_User_shop_id) VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("u"), name}, {QStringLiteral("s"), shop}});
    }
    ProductsPosTree treeOf(qint64 userId) { return ProductsPosTree(f.db(), f.a.company, userId); }
    // A parent of -1 means the top level. The id is left unset, so store adds a new node and
    // returns its id; a parent must therefore be stored before its children.
    qint64 node(ProductsPosTree &t, const QString &title, qint64 parent = -1, int order = 0)
    {
        PosNode n;
        n.title = title;
        n.parent = parent;
        n.order = order;
        return t.store(n);
    }
    // The shape of a user's tree: each node as "path|order|visible|product", in order.
    QStringList shape(qint64 userId)
    {
        // A separate tree object loads the nodes from the database, so the result does not depend
        // on what a test's own object still holds in memory.
        ProductsPosTree t(f.db(), f.a.company, userId);
        const QList<PosNode> &nodes = t.reload();
        // The pointers refer into the list held by `t`, so `t` must not be reloaded while they are
        // in use.
        QHash<qint64, const PosNode *> byId;
        for (const PosNode &n : nodes)
            byId.insert(n.id, &n);
        QStringList out;
        // The path is built from the node upwards and ends where the parent is not in the table,
        // as with -1. A leaf under Μπύρες under Ποτά becomes Ποτά/Μπύρες/Φιάλη. The walk needs a
        // tree without cycles, or it would not end.
        for (const PosNode &n : nodes) {
            QString path = n.title;
            for (const PosNode *p = byId.value(n.parent); p; p = byId.value(p->parent))
                path = p->title + u'/' + path;
            out << QStringLiteral("%1|%2|%3|%4").arg(path).arg(n.order).arg(n.visible).arg(n.productTitle);
        }
        // Sorting makes the comparison independent of the order in which nodes are loaded; the
        // order number is part of each text anyway.
        out.sort();
        return out;
    }
    // Encodes a plain red picture of the given size in memory, so the tests need no picture files.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }

private slots:
    void init()
    {
        f.setUp();
        a2 = user(f.a.company, f.a.shop1, QStringLiteral("ταμίας2"));
        a3 = user(f.a.company, f.a.shop2, QStringLiteral("ταμίας3"));
    }

    void eachUserSeesAndWritesOnlyOwnNodes()
    {
        // Both trees use the same connection and company and differ only in the user, so any
        // separation seen below comes from the user id.
        ProductsPosTree mine = treeOf(f.a.user), theirs = treeOf(a2);
        QCOMPARE(mine.reload().size(), 0);
        const qint64 folder = node(mine, QStringLiteral("Καφέδες"));
        const qint64 other = node(theirs, QStringLiteral("Αναψυκτικά"));
        QCOMPARE(mine.reload().size(), 1);
        QCOMPARE(mine.nodes().at(0).parent, -1);
        // A write naming another user's node changes nothing of it.
        PosNode forged;
        // Setting the id makes this a write to an existing node instead of a new one, here with an
        // id from the other user's tree.
        forged.id = other;
        forged.title = QStringLiteral("Αλλαγμένο");
        mine.store(forged);
        QCOMPARE(theirs.reload().at(0).title, QStringLiteral("Αναψυκτικά"));
        // Removing a node of another user answers 0 and leaves it in place, as the reload below
        // confirms.
        QCOMPARE(mine.remove(other), 0);
        QCOMPARE(theirs.reload().size(), 1);
        // A parent of another user's tree is not taken: the node goes to the top level.
        const qint64 child = node(mine, QStringLiteral("Φρέντο"), other);
        // The reload brings the new node into the list, so that indexOf finds it and at gets a
        // valid index.
        mine.reload();
        QCOMPARE(mine.nodes().at(mine.indexOf(child)).parent, -1);
        Q_UNUSED(folder);
    }

    void siblingsFollowTheirOrder()
    {
        ProductsPosTree t = treeOf(f.a.user);
        // Stored in the order 3, 1, 2, so neither the order of insertion nor that of the ids would
        // give the expected result by chance.
        node(t, QStringLiteral("Γ"), -1, 3);
        node(t, QStringLiteral("Α"), -1, 1);
        node(t, QStringLiteral("Β"), -1, 2);
        QStringList titles;
        for (const PosNode &n : t.reload())
            titles << n.title;
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(titles, (QStringList{QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ")}));
    }

    void deleteTakesTheSubtree()
    {
        ProductsPosTree t = treeOf(f.a.user);
        const qint64 top = node(t, QStringLiteral("Ποτά"));
        const qint64 mid = node(t, QStringLiteral("Μπύρες"), top);
        node(t, QStringLiteral("Φιάλη"), mid);
        const qint64 keep = node(t, QStringLiteral("Φαγητά"));
        // The answer is 1 although three nodes go, so it must not be read as the number of nodes
        // deleted.
        QCOMPARE(t.remove(top), 1);
        t.reload();
        QCOMPARE(t.nodes().size(), 1);
        QCOMPARE(t.nodes().at(0).id, keep);
    }

    void aMoveUnderItsOwnSubtreeIsRefused_data()
    {
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("onto"); // empty: the top level
        QTest::addColumn<bool>("allowed");
        QTest::newRow("onto itself") << "top" << "top" << false;
        QTest::newRow("onto its child") << "top" << "mid" << false;
        // Comparing the target with the direct children only would miss this case; the check has
        // to follow the whole chain from leaf over mid to top.
        QTest::newRow("onto its grandchild") << "top" << "leaf" << false;
        QTest::newRow("child onto a sibling tree") << "mid" << "other" << true;
        QTest::newRow("leaf to the top level") << "leaf" << "" << true;
    }
    void aMoveUnderItsOwnSubtreeIsRefused()
    {
        QFETCH(QString, moving);
        QFETCH(QString, onto);
        QFETCH(bool, allowed);
        ProductsPosTree t = treeOf(f.a.user);
        // Maps the names used in the data rows to the stored ids: top holds mid, mid holds leaf,
        // and other stands alone.
        QHash<QString, qint64> ids;
        ids.insert(QStringLiteral("top"), node(t, QStringLiteral("top")));
        ids.insert(QStringLiteral("mid"), node(t, QStringLiteral("mid"), ids.value(QStringLiteral("top"))));
        ids.insert(QStringLiteral("leaf"), node(t, QStringLiteral("leaf"), ids.value(QStringLiteral("mid"))));
        ids.insert(QStringLiteral("other"), node(t, QStringLiteral("other")));
        t.reload();
        const QStringList before = shape(f.a.user);
        // The empty name needs its own branch, since looking it up in the hash would give 0 and
        // not the -1 of the top level.
        const qint64 target = onto.isEmpty() ? -1 : ids.value(onto);
        QCOMPARE(t.move(ids.value(moving), target), allowed);
        if (!allowed) {
            // A refused move must leave the stored tree as it was, so the whole shape is compared
            // and not just the moved node's parent.
            QCOMPARE(shape(f.a.user), before);
        } else {
            t.reload();
            QCOMPARE(t.nodes().at(t.indexOf(ids.value(moving))).parent, target);
        }
    }

    void picturesAreDecodedAndKeptAt48_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("wide picture") << png(120, 40) << true;
        QTest::newRow("small picture") << png(10, 10) << true;
        // Sixty bytes still hold the PNG signature and the header with the picture's size, but not
        // the complete image data. Looking at the start of the file is therefore not enough to
        // refuse it.
        QTest::newRow("cut short") << png(64, 64).left(60) << false;
        // Begins like a GIF but holds no picture, so the file has to be decoded and not judged by
        // its first bytes.
        QTest::newRow("not a picture") << QByteArray("GIF89a but really text") << false;
        // One byte above the limit, the smallest size that is too large.
        QTest::newRow("too large a file") << QByteArray(ProductsPosTree::MaxPictureBytes + 1, 'x') << false;
    }
    void picturesAreDecodedAndKeptAt48()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        // The name ends in .png for every row, including the refused ones, so the extension cannot
        // decide the result.
        const QString path = dir.filePath(QStringLiteral("glyph.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        QString error;
        const std::optional<QByteArray> glyph = ProductsPosTree::glyphFromFile(path, &error);
        QCOMPARE(glyph.has_value(), accepted);
        // An error text is expected exactly when no picture is returned, so a caller can show it
        // on every refusal.
        QCOMPARE(error.isEmpty(), accepted);
        if (glyph) {
            const QImage stored = QImage::fromData(*glyph, "PNG");
            // Both 120 × 40 and 10 × 10 must end up as 48 × 48, so wide pictures become square and
            // small ones are brought up to size.
            QCOMPARE(stored.size(), QSize(48, 48));
            ProductsPosTree t = treeOf(f.a.user);
            PosNode n;
            n.title = QStringLiteral("Με εικόνα");
            n.glyph = *glyph;
            t.store(n);
            // The bytes must come back from the database unchanged; a second encoding on the way
            // could alter them.
            QCOMPARE(t.reload().at(0).glyph, *glyph);
        }
    }

    void theCopyGivesEveryUserOfTheCompanyTheSameTree()
    {
        ProductsPosTree source = treeOf(f.a.user);
        // The order numbers differ and leave gaps, such as 5 for an only child, so a copy that
        // renumbered the nodes would show up in the shape.
        const qint64 top = node(source, QStringLiteral("Ποτά"), -1, 2);
        const qint64 mid = node(source, QStringLiteral("Μπύρες"), top, 1);
        node(source, QStringLiteral("Φιάλη"), mid, 5);
        node(source, QStringLiteral("Φαγητά"), -1, 1);
        const qint64 product = f.product(f.a, QStringLiteral("ΜΠ-1"), QStringLiteral("Μπύρα 330"));
        source.reload();
        QVERIFY(source.link(mid, product));
        ProductsPosTree old = treeOf(a2);
        // This node must be gone after the copy, since the user's shape is then compared with the
        // source's, which does not contain it.
        node(old, QStringLiteral("Παλιό"));
        // Another company's user keeps his tree.
        const qint64 foreign = user(f.b.company, f.b.shop1, QStringLiteral("ξένος"));
        ProductsPosTree theirs(f.db(), f.b.company, foreign);
        node(theirs, QStringLiteral("Δικό μου"));
        const QStringList foreignBefore = shape(foreign);

        // The user himself and the other company's user are not counted, which leaves the two
        // added by init.
        QCOMPARE(source.otherUsers(), 2);
        QCOMPARE(source.copyToAllUsers(), 2);
        const QStringList expected = shape(f.a.user);
        // Guards the comparisons below: if the source had been emptied, empty trees would
        // otherwise match each other.
        QCOMPARE(expected.size(), 4);
        // Fixes one node in full: its path, order 1, visible, and the linked product's title. As
        // shape includes that title, equal shapes also prove that the link was copied.
        QVERIFY(expected.contains(QStringLiteral("Ποτά/Μπύρες|1|1|Μπύρα 330")));
        QCOMPARE(shape(a2), expected);
        QCOMPARE(shape(a3), expected);
        QCOMPARE(shape(foreign), foreignBefore);
    }

    void aCopyThatFailsChangesNoTree()
    {
        ProductsPosTree source = treeOf(f.a.user);
        node(source, QStringLiteral("Νέο"));
        ProductsPosTree old = treeOf(a2);
        node(old, QStringLiteral("Παλιό του 2"));
        const QStringList before2 = shape(a2);
        // The copy into the last user fails half-way through.
        if (f.db().engine() == Engine::SQLite) {
            // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction
            // open. The earlier changes disappear only if the copy itself rolls back.
            f.db().execScript(QStringLiteral("CREATE TRIGGER TR_PosFail BEFORE INSERT ON ProductsPos WHEN new.ProductPos_User_id = %1"
                                             " BEGIN SELECT RAISE(ABORT, 'injected'); END;\n")
                                  .arg(a3));
        } else {
            // PostgreSQL needs a separate function for a trigger. This one always raises, so it
            // never gets to return a row.
            f.db().execScript(QStringLiteral("CREATE FUNCTION pos_fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END; $$ LANGUAGE plpgsql;\n"
                                             "CREATE TRIGGER TR_PosFail BEFORE INSERT ON ProductsPos FOR EACH ROW WHEN (new.ProductPos_User_id = %1)"
                                             " EXECUTE FUNCTION pos_fail();\n")
                                  .arg(a3));
        }
        // The failure must reach the caller as a DbError and not be turned into a smaller count.
        QVERIFY_THROWS_EXCEPTION(DbError, source.copyToAllUsers());
        // This user must keep the old node even if his copy was already written when the insert
        // for the other user failed, so all users have to share one transaction.
        QCOMPARE(shape(a2), before2);
        QCOMPARE(shape(a3), QStringList());
    }

    // Dropping the database also removes the injected trigger, so it cannot disturb another test.
    void cleanup() { f.tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestProductsPos)
#include "tdb_products_pos.moc"
