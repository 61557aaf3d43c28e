// The own web shop's category tree: the fix of levels, id chains, paths and last-level
// flags after inserts, a drag and a delete; the delete's guards and questions; the
// picker's two modes and its refusals; the move of a category's products inside the
// company; the web pages of a category's texts; the close's synchronisation question.
#include "core/model/grid/IdLists.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "eshop/model/EshopSync.h"
#include "eshop/procedures/CategoryTree.h"
#include "eshop/ui/ROvud_ProductsCategories_form.h"
#include "products/model/EshopCardLinks.h"
#include "services/model/web/UrlOpener.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

int g_boxAnswer = mrNo;
QStringList g_boxes;
int answerBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return g_boxAnswer;
}

} // namespace

class EshopCategoriesTest : public QObject {
    Q_OBJECT
    ProductFixture f;
    QStringList said, asked;
    bool answer = true;
    QStringList pickerLists; // the id lists the editor opened the picker with

    Database &db() { return f.db(); }
    Who who() { return {f.a.user, f.a.company}; }
    Prompts prompts()
    {
        return {[this](const QString &t) { said << t; }, [this](const QString &t) {
                    asked << t;
                    return answer;
                }};
    }
    CategoryTreeEditor editor()
    {
        CategoryTreeEditor e(db(), who(), prompts());
        e.openPicker = [this](const QString &ids) {
            pickerLists << ids;
            return 1;
        };
        return e;
    }
    qint64 insert(qint64 focused, bool child, const QString &title)
    {
        const qint64 id = proc::ProductsCategories_Ecom_Insert(db(), {.User_ID = f.a.user, .ctID = focused, .Child = child ? 1 : 0}).returnValue;
        proc::ProductsCategories_Ecom_Store(db(), {.User_ID = f.a.user,
                                                   .ctID = id,
                                                   .ctTitle = title,
                                                   .ctB2E = 0,
                                                   .ctB2B = 0,
                                                   .ctFirstOption = 0,
                                                   .ctSort = QVariant(),
                                                   .ct_vatstateCategoryLevel = QVariant()});
        return id;
    }
    // "level|ids|path|last" of a category as stored.
    QString stored(qint64 id)
    {
        const ResultSet r = ResultSet::fromQuery(db().exec(
            s("SELECT ctLevel, ctTreeIDs, ctTreePath, ctLastOption FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{s("ct"), id}}));
        if (r.rowCount() != 1)
            return s("gone");
        return QStringLiteral("%1|%2|%3|%4")
            .arg(r.value(0, s("ctLevel")).toInt())
            .arg(r.value(0, s("ctTreeIDs")).toString(), r.value(0, s("ctTreePath")).toString())
            .arg(r.value(0, s("ctLastOption")).toInt());
    }
    QString chain(std::initializer_list<qint64> ids)
    {
        QStringList out;
        for (qint64 id : ids)
            out << QString::number(id);
        return out.join(u',');
    }
    qint64 categoryOf(qint64 product)
    {
        const QVariant v = db().scalar(s("SELECT product_ctID FROM Products WHERE product_id = :p"), {{s("p"), product}});
        return v.isNull() ? 0 : v.toLongLong();
    }
    qint64 count(const QString &sql) { return db().scalar(sql).toLongLong(); }

    // Category 1 (the catch-all) with two children, one of which has a child: 1 > {A, B > C}.
    qint64 A = 0, B = 0, C = 0;
    void smallTree()
    {
        // The first category of an empty tree is the catch-all 1.
        QCOMPARE(insert(0, false, s("Όλα")), 1);
        A = insert(1, true, s("Ένδυση"));
        B = insert(A, false, s("Υπόδηση"));
        C = insert(B, true, s("Μπότες"));
    }

private slots:
    void init()
    {
        f.setUp();
        grantAllRights(db(), f.a.user);
        grantAllRights(db(), f.b.user);
        said.clear();
        asked.clear();
        pickerLists.clear();
        answer = true;
        CategoryPickState::held() = CategoryPickState();
    }

    // Inserts, a drag and a delete, each followed by the fix: levels, chains, paths, flags.
    void fixTreeAfterInsertsDragAndDelete()
    {
        smallTree();
        QCOMPARE(stored(1), QStringLiteral("1|1|Όλα|0"));
        QCOMPARE(stored(A), QStringLiteral("2|%1|Όλα / Ένδυση|1").arg(chain({1, A})));
        QCOMPARE(stored(B), QStringLiteral("2|%1|Όλα / Υπόδηση|0").arg(chain({1, B})));
        QCOMPARE(stored(C), QStringLiteral("3|%1|Όλα / Υπόδηση / Μπότες|1").arg(chain({1, B, C})));
        // A new child of a level-2 category gets level 3 and "-"; one beside it level 2.
        const qint64 child = proc::ProductsCategories_Ecom_Insert(db(), {.User_ID = f.a.user, .ctID = A, .Child = 1}).returnValue;
        const qint64 beside = proc::ProductsCategories_Ecom_Insert(db(), {.User_ID = f.a.user, .ctID = A, .Child = 0}).returnValue;
        QCOMPARE(stored(child), QStringLiteral("3|%1|Όλα / Ένδυση / -|1").arg(chain({1, A, child})));
        QCOMPARE(stored(beside), QStringLiteral("2|%1|Όλα / -|1").arg(chain({1, beside})));
        QCOMPARE(stored(A).right(1), QStringLiteral("0"));
        // The drag: B (with C under it) onto A.
        proc::ProductsCategories_Ecom_Move(db(), {.User_ID = f.a.user, .ctID = B, .ctParentID = A});
        QCOMPARE(stored(B), QStringLiteral("3|%1|Όλα / Ένδυση / Υπόδηση|0").arg(chain({1, A, B})));
        QCOMPARE(stored(C), QStringLiteral("4|%1|Όλα / Ένδυση / Υπόδηση / Μπότες|1").arg(chain({1, A, B, C})));
        // The delete of C leaves B a last-level category.
        QCOMPARE(proc::DeleteProductCategory_Ecom(db(), {.User_ID = f.a.user, .ctID = C}).returnValue, 1);
        QCOMPARE(stored(C), QStringLiteral("gone"));
        QCOMPARE(stored(B), QStringLiteral("3|%1|Όλα / Ένδυση / Υπόδηση|1").arg(chain({1, A, B})));
        // A fix with nothing out of line writes nothing.
        QCOMPARE(proc::ProductsCategories_Ecom_FixTree(db(), {.ctParentID = 0}).returnValue, 0);
    }

    // The fix over rows the editor never made: a missing parent and a loop each end at a
    // top category; a fix under one branch leaves the others as they were.
    void fixTreeOfBrokenRows_data()
    {
        QTest::addColumn<QList<qint64>>("parents"); // of ids 1, 2, 3 …
        QTest::addColumn<qint64>("under");
        QTest::addColumn<QStringList>("expected"); // level|ids|last per category
        QTest::newRow("chain") << QList<qint64>{0, 1, 2} << qint64(0) << QStringList{"1|1|0", "2|1,2|0", "3|1,2,3|1"};
        QTest::newRow("missing parent") << QList<qint64>{0, 9, 2} << qint64(0) << QStringList{"1|1|1", "1|2|0", "2|2,3|1"};
        QTest::newRow("loop") << QList<qint64>{2, 1, 0} << qint64(0) << QStringList{"2|2,1|1", "1|2|0", "1|3|1"};
        QTest::newRow("own parent") << QList<qint64>{1} << qint64(0) << QStringList{"1|1|1"};
        QTest::newRow("one branch") << QList<qint64>{0, 1, 0, 3} << qint64(3) << QStringList{"0||0", "0||0", "0||0", "2|3,4|1"};
    }
    void fixTreeOfBrokenRows()
    {
        QFETCH(QList<qint64>, parents);
        QFETCH(qint64, under);
        QFETCH(QStringList, expected);
        QList<TreeCategory> tree;
        for (qsizetype i = 0; i < parents.size(); ++i) {
            TreeCategory t;
            t.id = i + 1;
            t.parent = parents[i];
            t.title = QString::number(i + 1);
            tree << t;
        }
        fixTree(tree, under);
        QStringList got;
        for (const TreeCategory &t : tree)
            got << QStringLiteral("%1|%2|%3").arg(t.level).arg(t.treeIds).arg(t.last ? 1 : 0);
        QCOMPARE(got, expected);
    }

    // Delete: only a last-level category; with products the question, Yes opening the
    // picker in mode 0 with them; No to the delete question changes nothing and says
    // nothing; a delete lands on the former parent.
    void deleteGuards()
    {
        smallTree();
        const qint64 p1 = f.product(f.a, s("Κ1"), s("Ένα"), {{s("product_ctID"), C}});
        const qint64 p2 = f.product(f.a, s("Κ2"), s("Δύο"), {{s("product_ctID"), C}});
        const qint64 p3 = f.product(f.a, s("Κ3"), s("Τρία"), {{s("product_ctID"), C}});
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        form.editor().openPicker = [this](const QString &ids) {
            pickerLists << ids;
            return 2;
        };
        QCOMPARE(form.editor().find(C)->products, 3);
        // An inner category offers no delete.
        form.focus(B);
        QVERIFY(!form.popup()->findChild<QAction *>(s("DeleteCategory"))->isEnabled());
        form.deleteCategory();
        QCOMPARE(stored(B).left(1), QStringLiteral("2"));
        // Three products: the question, and Yes opens the picker with them.
        form.focus(C);
        QVERIFY(form.popup()->findChild<QAction *>(s("DeleteCategory"))->isEnabled());
        form.deleteCategory();
        QCOMPARE(asked, QStringList{texts::CategoryHasProducts});
        QCOMPARE(pickerLists.size(), 1);
        bool ok = false;
        QCOMPARE(commaListFromIdXml(pickerLists.first(), &ok), chain({p1, p2, p3}));
        QVERIFY(stored(C) != QStringLiteral("gone"));
        // Moved away, the category deletes; No first changes nothing and says nothing.
        db().exec(s("UPDATE Products SET product_ctID = :a WHERE product_ctID = :c"), {{s("a"), A}, {s("c"), C}});
        form.refresh();
        form.focus(C);
        asked.clear();
        answer = false;
        form.deleteCategory();
        QCOMPARE(asked, QStringList{texts::CategoryDeleteQuestion});
        QVERIFY(said.isEmpty());
        QVERIFY(stored(C) != QStringLiteral("gone"));
        answer = true;
        form.focus(C);
        form.deleteCategory();
        QCOMPARE(said, QStringList{texts::CategoryDeleted});
        QCOMPARE(stored(C), QStringLiteral("gone"));
        QCOMPARE(form.focused(), B);
        // Another company's product in a category keeps it too (the tree is shared).
        f.product(f.b, s("Ξ1"), s("Ξένο"), {{s("product_ctID"), B}});
        QCOMPARE(proc::DeleteProductCategory_Ecom(db(), {.User_ID = f.a.user, .ctID = B}).returnValue, -1);
        QVERIFY(stored(B) != QStringLiteral("gone"));
    }

    // The picker's modes: category 1 with children and a last-level one are taken in mode
    // 0 (the products moved); another inner one is refused with the picker left open; mode
    // 1 takes any category and only keeps it.
    void pickerModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("taken");
        QTest::newRow("0: category 1 with children") << 0 << "1" << true;
        QTest::newRow("0: last level") << 0 << "C" << true;
        QTest::newRow("0: inner") << 0 << "B" << false;
        QTest::newRow("1: inner") << 1 << "B" << true;
        QTest::newRow("1: category 1") << 1 << "1" << true;
    }
    void pickerModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, category);
        QFETCH(bool, taken);
        smallTree();
        const qint64 ct = category == u"1" ? 1 : category == u"B" ? B : C;
        const qint64 p1 = f.product(f.a, s("Κ1"), s("Ένα"), {{s("product_ctID"), A}});
        const qint64 p2 = f.product(f.a, s("Κ2"), s("Δύο"));
        ROvud_ProductsCategories_Select_form picker(db(), who(), prompts());
        picker.Set_Products_ids(idListXml({QString::number(p1), QString::number(p2)}));
        picker.Set_Type(mode);
        picker.reload();
        picker.focus(ct);
        picker.show();
        picker.choose();
        QCOMPARE(picker.isVisible(), !taken);
        QCOMPARE(said, taken ? QStringList{} : QStringList{texts::CategoryLastLevel});
        QCOMPARE(picker.Get_CTID(), taken ? int(ct) : 0);
        if (taken)
            QCOMPARE(picker.Get_ctcpTitle(), category == u"1" ? s("Όλα") : category == u"B" ? s("Υπόδηση") : s("Μπότες"));
        const bool moved = taken && mode == 0;
        QCOMPARE(categoryOf(p1), moved ? ct : A);
        QCOMPARE(categoryOf(p2), moved ? ct : 0);
        // The values outlive the picker.
        picker.close();
        QCOMPARE(CategoryPickState::held().pickedId, taken ? int(ct) : 0);
    }

    // Esc closes with 2 and changes nothing.
    void pickerClosesWithTwo()
    {
        smallTree();
        const qint64 p1 = f.product(f.a, s("Κ1"), s("Ένα"), {{s("product_ctID"), A}});
        ROvud_ProductsCategories_Select_form picker(db(), who(), prompts());
        picker.Set_Products_ids(IdAsXml(QString::number(p1)));
        picker.Set_Type(0);
        QTimer::singleShot(0, &picker, [&picker] { QTest::keyClick(&picker, Qt::Key_Escape); });
        QCOMPARE(picker.ShowMyModal(), 2);
        QCOMPARE(categoryOf(p1), A);
    }

    // Two companies: a list naming another company's product is refused whole; the move
    // of a category's products takes the company's only, none set counting as category 1.
    void productsStayInTheirCompany()
    {
        smallTree();
        const qint64 own = f.product(f.a, s("Κ1"), s("Ένα"));
        const qint64 own2 = f.product(f.a, s("Κ2"), s("Δύο"), {{s("product_ctID"), 1}});
        const qint64 foreign = f.product(f.b, s("Ξ1"), s("Ξένο"));
        CategoryPickState::held().mode = 0;
        CategoryPickState::held().productIds = idListXml({QString::number(own), QString::number(foreign)});
        CategoryTreeEditor e = editor();
        e.refresh();
        QVERIFY(!chooseCategory(db(), who(), prompts(), *e.find(C)));
        QCOMPARE(said, QStringList{texts::CategoryForeignProducts});
        QCOMPARE(categoryOf(own), 0);
        QCOMPARE(categoryOf(foreign), 0);
        // Category 1 holds the company's two (one without a category), not the other's.
        QCOMPARE(e.find(1)->products, 2);
        QVERIFY(e.moveProducts(1));
        QCOMPARE(pickerLists.size(), 1);
        bool ok = false;
        QCOMPARE(commaListFromIdXml(pickerLists.first(), &ok), chain({own, own2}));
        CategoryPickState::held().productIds = pickerLists.first();
        QVERIFY(chooseCategory(db(), who(), prompts(), *e.find(C)));
        QCOMPARE(categoryOf(own), C);
        QCOMPARE(categoryOf(own2), C);
        QCOMPARE(categoryOf(foreign), 0);
        // A direct call for the other company's products only is refused as well.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::UpdateProductsSetProduct_ctID(db(), {.User_ID = f.a.user,
                                                                                     .Products_Ids = IdAsXml(QString::number(foreign)),
                                                                                     .ctID = C}));
        QCOMPARE(categoryOf(foreign), 0);
        // An empty category has nothing to move.
        said.clear();
        e.refresh();
        QVERIFY(!e.moveProducts(B));
        QCOMPARE(said, QStringList{texts::CategoryNoProducts});
    }

    // A list longer than the layer takes at once (90,000 records) goes in parts within one
    // transaction: a foreign product in a later part keeps the earlier parts unwritten too.
    void longListsGoInPartsOfOneTransaction_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("own products only") << false;
        QTest::newRow("a foreign one in the last part") << true;
    }
    void longListsGoInPartsOfOneTransaction()
    {
        QFETCH(bool, foreign);
        smallTree();
        const QString own1 = QString::number(f.product(f.a, s("Κ1"), s("Ένα")));
        const QString own2 = QString::number(f.product(f.a, s("Κ2"), s("Δύο")));
        const QString other = QString::number(f.product(f.b, s("Ξ1"), s("Ξένο")));
        QStringList ids;
        for (int i = 0; i < 90000; ++i)
            ids << (i % 2 ? own1 : own2);
        if (foreign)
            ids.last() = other;
        const QString xml = idListXml(ids);
        QVERIFY(xml.size() > 1000000);
        if (foreign) {
            QVERIFY_THROWS_EXCEPTION(DbError, assignCategory(db(), f.a.user, xml, C));
        } else {
            QCOMPARE(assignCategory(db(), f.a.user, xml, C) > 0, true);
        }
        QCOMPARE(categoryOf(own1.toLongLong()), foreign ? 0 : C);
        QCOMPARE(categoryOf(own2.toLongLong()), foreign ? 0 : C);
        QCOMPARE(categoryOf(other.toLongLong()), 0);
    }

    // Bad input: a title over the column's length, a drag onto the node itself or onto a
    // descendant; each a Greek message and nothing changed.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("long title") << "title";
        QTest::newRow("drag onto itself") << "self";
        QTest::newRow("drag onto a descendant") << "descendant";
    }
    void badInputChangesNothing()
    {
        QFETCH(QString, what);
        smallTree();
        const QString before = stored(A) + stored(B) + stored(C);
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        if (what == u"title") {
            form.item(B)->setText(1, QString(201, u'Κ'));
            QVERIFY(form.editor().hasEdits());
            form.store();
            QVERIFY(form.editor().hasEdits()); // kept for the user to mend
        } else {
            QVERIFY(!form.dropOnto(B, what == u"self" ? B : C));
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(what == u"title" ? s("ctTitle") : s("υποκατηγορία")) || said.first().contains(s("200")), qPrintable(said.first()));
        QCOMPARE(stored(A) + stored(B) + stored(C), before);
        QCOMPARE(db().scalar(s("SELECT ctTitle FROM ProductsCategories_ECOM WHERE \"ctID\" = :b"), {{s("b"), B}}).toString(), s("Υπόδηση"));
    }

    // An empty tree offers its first category, which becomes the catch-all 1.
    void emptyTreeStartsWithItsFirstCategory()
    {
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        QCOMPARE(form.tree()->topLevelItemCount(), 0);
        QMenu *menu = form.popup();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        menu->findChild<QAction *>(s("InsertRec"))->trigger();
        QCOMPARE(form.focused(), 1);
        QCOMPARE(stored(1), QStringLiteral("1|1|-|1"));
        QVERIFY(form.popup()->findChild<QAction *>(s("DeleteCategory")));
    }

    // The editor's in-place edits stay pending until stored; a drop moves through the tree.
    void editsAndDropThroughTheWindow()
    {
        smallTree();
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        QCOMPARE(form.tree()->topLevelItemCount(), 1);
        QCOMPARE(form.item(C)->parent(), form.item(B));
        form.item(A)->setText(1, s("Ρούχα"));
        form.item(A)->setCheckState(2, Qt::Checked);
        QCOMPARE(db().scalar(s("SELECT ctTitle FROM ProductsCategories_ECOM WHERE \"ctID\" = :a"), {{s("a"), A}}).toString(), s("Ένδυση"));
        form.store();
        QCOMPARE(db().scalar(s("SELECT ctTitle || ':' || ctB2E FROM ProductsCategories_ECOM WHERE \"ctID\" = :a"), {{s("a"), A}}).toString(),
                 s("Ρούχα:1"));
        QVERIFY(form.dropOnto(C, A));
        QCOMPARE(form.item(C)->parent(), form.item(A));
        QCOMPARE(stored(C), QStringLiteral("3|%1|Όλα / Ρούχα / Μπότες|1").arg(chain({1, A, C})));
        // The last-level flag is the tree's: a click on it is undone, nothing pending.
        form.item(C)->setCheckState(5, Qt::Unchecked);
        QCOMPARE(form.item(C)->checkState(5), Qt::Checked);
        QVERIFY(!form.editor().hasEdits());
        // A new child through the pop-up, focused once made.
        form.focus(C);
        form.popup()->findChild<QAction *>(s("InsertChild"))->trigger();
        const qint64 made = form.focused();
        QVERIFY(made > C);
        QCOMPARE(stored(made), QStringLiteral("4|%1|Όλα / Ρούχα / Μπότες / -|1").arg(chain({1, A, C, made})));
        QVERIFY(said.isEmpty());
        // The tree as the user sees it, under the offscreen platform.
        form.resize(900, 420);
        form.show();
        const QImage shot = form.grab().toImage();
        QVERIFY(!shot.isNull() && shot.width() >= 900);
        const QString folder = qEnvironmentVariable("KOVIRA_TEST_SHOTS", QDir::tempPath());
        QVERIFY(shot.save(folder + QStringLiteral("/eshop-category-tree-%1.png").arg(db().engine() == Engine::SQLite ? s("sqlite") : s("postgres"))));
    }

    // The web pages of a category's texts: the exact address through the opener's sink,
    // the values encoded; none on an unsaved row or with nothing focused.
    void captionPages()
    {
        smallTree();
        QList<QUrl> opened;
        web::UrlOpener::setSink([&opened](const QUrl &u) {
            opened << u;
            return true;
        });
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        form.editPage = s("https://shop.example/edit.php?");
        form.focus(C);
        form.popup()->findChild<QAction *>(s("update_ctctpDescription1"))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://shop.example/edit.php?tbl_Name=ECOM_Categories&tblCaptions_Name=ECOM_CategoriesCaptions&linkID_Name=ct_linkID"
                                "&linkID_Value=%1&fldID_Name=ctcp_ctID&lngID_Name=ctcp_lngID&lngID_Value=1&fldEdit_Name=ctcpDescription1")
                     .arg(C));
        // An unsaved edit first: no page.
        form.item(C)->setText(1, s("Νέο"));
        form.popup()->findChild<QAction *>(s("Update_ctcpTitle"))->trigger();
        QCOMPARE(opened.size(), 1);
        // A value with "&" is encoded, never a second key.
        products::EditPageKeys k;
        k.table = s("A&B");
        k.linkIdValue = s("1&lngID_Value=9");
        QCOMPARE(products::editPageUrl(s("https://shop.example/e?"), k).toString(QUrl::FullyEncoded),
                 s("https://shop.example/e?tbl_Name=A%26B&tblCaptions_Name=&linkID_Name=&linkID_Value=1%26lngID_Value%3D9&fldID_Name=&lngID_Name="
                   "&lngID_Value=1&fldEdit_Name="));
        web::UrlOpener::setSink(nullptr);
    }

    // The close asks; No leaves the pending edit unstored and runs nothing, Yes stores it
    // and runs the categories' synchronisation.
    void syncOnCloseYesAndNo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void syncOnCloseYesAndNo()
    {
        QFETCH(bool, yes);
        smallTree();
        const MessageBoxHandler before = setMessageBoxHandler(answerBox);
        g_boxes.clear();
        g_boxAnswer = yes ? mrYes : mrNo;
        QStringList ran;
        auto *form = new ROvud_ProductsCategories_form(db(), who(), prompts());
        QPointer<QWidget> guard = form;
        form->syncOnClose = [&ran](QWidget *, const std::function<void()> &store) {
            return eshop::syncOnClose(store, [&ran] { ran << s("UpdateProductsCategories_btn"); });
        };
        form->show();
        form->item(A)->setText(1, s("Ρούχα"));
        form->close();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(g_boxes, QStringList{texts::SyncBig});
        QCOMPARE(ran, yes ? QStringList{s("UpdateProductsCategories_btn")} : QStringList{});
        QCOMPARE(db().scalar(s("SELECT ctTitle FROM ProductsCategories_ECOM WHERE \"ctID\" = :a"), {{s("a"), A}}).toString(),
                 yes ? s("Ρούχα") : s("Ένδυση"));
        setMessageBoxHandler(before);
    }

    // Without the rights the window offers no new, delete or store, and the procedures
    // refuse a direct call.
    void rightsApply()
    {
        smallTree();
        db().exec(s("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{s("u"), f.a.user}});
        rightsChanged();
        ROvud_ProductsCategories_form form(db(), who(), prompts());
        form.focus(C);
        QVERIFY(!form.findChild<QPushButton *>(s("store_btn"))->isEnabled());
        QVERIFY(!form.popup()->findChild<QAction *>(s("InsertRec"))->isEnabled());
        QVERIFY(!form.popup()->findChild<QAction *>(s("DeleteCategory"))->isEnabled());
        QVERIFY_THROWS_EXCEPTION(DbError, proc::ProductsCategories_Ecom_Insert(db(), {.User_ID = f.a.user, .ctID = C, .Child = 1}));
        QCOMPARE(count(s("SELECT COUNT(*) FROM ProductsCategories_ECOM")), 4);
    }

    // The registry has both windows under the names the menu and the callers use.
    void registered()
    {
        QVERIFY(FormRegistry::global().has(s("ROvud_ProductsCategories_form")));
        QVERIFY(FormRegistry::global().has(s("ROvud_ProductsCategories_Select_form")));
    }
};

KOVIRA_DB_TEST_MAIN(EshopCategoriesTest)
#include "tdb_eshop_categories.moc"
