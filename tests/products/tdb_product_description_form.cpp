// The description-template editor: its lists, their store and refusals, and the form
// under offscreen, on a real database.
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "products/procedures/ProductProcedures.h"
#include "products/model/ProductCard.h"
#include "products/model/ProductDescriptionTemplates.h"
#include "products/model/ProductDescriptions.h"
#include "products/ui/TProductDescription_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// Each test starts from the rows the fixture seeds and works at one of three levels: the
// StoreProductsDescriptions procedure, the ProductDescriptionTemplates list above it, or the form
// holding one such list per type. An edit stays in the list, marked as pending, until a post sends
// it; a successful post then rereads the rows. Most outcomes are read back through
// ProductDescriptions::loadTemplates, which returns the active labels in order, so the tests see
// what a product card would build from and not only what the editor shows.
class TestProductDescriptionForm : public QObject {
    Q_OBJECT
    ProductFixture f;

    // Both type and label are needed to find one row, because labels recur across types: "Κωδικός"
    // is in list 1 and in list 2.
    qint64 rowId(int type, const QString &label)
    {
        return f.db()
            .scalar(QStringLiteral("SELECT ProductDescription_ID FROM ProductsDescriptions WHERE ProductDescription_type = :t"
                                   " AND ProductDescription_Label = :l"),
                    {{QStringLiteral("t"), type}, {QStringLiteral("l"), label}})
            .toLongLong();
    }
    // Gives the position in the list as now loaded, or -1 when the label is absent. A successful
    // post rereads the rows in stored order, so a position found before it may point at another
    // row afterwards.
    int rowOf(const ProductDescriptionTemplates &l, const QString &label)
    {
        for (int i = 0; i < l.rowCount(); ++i)
            if (l.rows().at(i).label == label)
                return i;
        return -1;
    }
    QStringList labels(const ProductDescriptionTemplates &l)
    {
        QStringList out;
        for (const auto &r : l.rows())
            out << r.label;
        return out;
    }
    // Calls the procedure without going through the list. That lets an order such as -1 reach the
    // database, which the list's setOrder would turn away first. The rows map goes from the row's
    // ID as text to its new order and mark.
    int store(qint64 user, int type, const QVariantMap &rows)
    {
        return f.db()
            .call(QStringLiteral("StoreProductsDescriptions"),
                  {{QStringLiteral("@User_id"), user}, {QStringLiteral("@ProductDescription_type"), type}, {QStringLiteral("@Rows"), rows}})
            .returnValue;
    }
    // One entry of the rows map; the mark travels as 1 or 0, not as a bool.
    static QVariantMap row(int order, int active)
    {
        return QVariantMap{{QStringLiteral("order"), order}, {QStringLiteral("active"), active}};
    }

private slots:
    void init() { f.setUp(); }

    void aStoredChange_isWhatTheCardTakesNextTime()
    {
        ProductDescriptionTemplates list(f.db(), f.a.user, 1);
        list.open();
        // The list holds active and inactive rows alike. "Κωδικός" is inactive at this point, yet
        // it can be found and switched on below.
        QCOMPARE(list.rowCount(), 13);
        QCOMPARE(labels(list).mid(0, 4), (QStringList{"Κατασκευαστής", "Τύπος Κατασκ.", "Χρώμα", "Μέγεθος"}));
        QVERIFY(list.setActive(rowOf(list, QStringLiteral("Τύπος Κατασκ.")), false));
        QVERIFY(list.setActive(rowOf(list, QStringLiteral("Κωδικός")), true));
        // The lowest seeded order is 1, held by "Κατασκευαστής", so 0 puts "Κωδικός" ahead of it
        // without renumbering the others.
        QVERIFY(list.setOrder(rowOf(list, QStringLiteral("Κωδικός")), 0));
        QVERIFY(list.isPending());
        // Not stored yet: the card still builds from the stored rows.
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 1), (QStringList{"Κατασκευαστής", "Τύπος Κατασκ.", "Χρώμα", "Μέγεθος"}));
        QVERIFY2(list.post(), qPrintable(list.lastError()));
        QVERIFY(!list.isPending());
        QCOMPARE(labels(list).first(), QStringLiteral("Κωδικός")); // reread in the stored order
        // "Κωδικός" now leads with order 0, "Τύπος Κατασκ." is gone because its mark is off, and
        // the other three keep their relative places.
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 1), (QStringList{"Κωδικός", "Κατασκευαστής", "Χρώμα", "Μέγεθος"}));
        // The other type is untouched.
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 2), (QStringList{"Κωδικός", "Περιγραφή"}));

        // A card opened afterwards builds its title from the new rows; a title built
        // before keeps its text.
        const qint64 p = f.product(f.a, QStringLiteral("Κ-1"), QStringLiteral("Παλιά περιγραφή"));
        ProductCard card(f.db(), f.session(f.a));
        card.prepare();
        QVERIFY(card.open(p));
        card.buildDescription();
        // Only the code has a value among the active templates, so the title is the bare "Κ-1":
        // empty fields add neither text nor a separator.
        QCOMPARE(card.value(QStringLiteral("product_title")).toString(), QStringLiteral("Κ-1"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}}).toString(),
                 QStringLiteral("Παλιά περιγραφή"));
    }

    void rowsOfTheSameOrder_comeInOneOrderForTheEditorAndTheCard()
    {
        // One shared order leaves the tie-break alone to decide the sequence. Every row is made
        // active as well, since loadTemplates skips inactive rows and could not otherwise equal
        // the full list.
        f.db().exec(QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_order = 1, ProductDescription_isActive = 1"
                                   " WHERE ProductDescription_type = 2"));
        ProductDescriptionTemplates list(f.db(), f.a.user, 2);
        list.open();
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 2), labels(list));
    }

    // The label is looked up in type 1 in every case, while the type column is what the procedure
    // is told. Sending 2 therefore pairs type 1 rows with the wrong type. MaxOrder and MaxOrder +
    // 1 pin the upper limit from both sides.
    void storeRefusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label"); // the row sent, of type 1
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("menuDenied");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored") << 1 << "Θέση" << 7 << false << DescriptionResult::Stored;
        QTest::newRow("highest order") << 1 << "Θέση" << DescriptionResult::MaxOrder << false << DescriptionResult::Stored;
        QTest::newRow("negative order") << 1 << "Θέση" << -1 << false << DescriptionResult::BadValue;
        QTest::newRow("order too high") << 1 << "Θέση" << DescriptionResult::MaxOrder + 1 << false << DescriptionResult::BadValue;
        QTest::newRow("a row of the other type") << 2 << "Θέση" << 7 << false << DescriptionResult::NotFound;
        QTest::newRow("menu item refused") << 1 << "Θέση" << 7 << true << DescriptionResult::NoRight;
    }
    void storeRefusals()
    {
        QFETCH(int, type);
        QFETCH(QString, label);
        QFETCH(int, order);
        QFETCH(bool, menuDenied);
        QFETCH(int, expected);
        if (menuDenied)
            f.grant(f.a.user, f.right(-1, 1, productDescriptionMenuItem()), false);
        const qint64 id = rowId(1, label);
        const qint64 other = rowId(1, QStringLiteral("Κωδικός"));
        // Two rows in one call: a refusal of one leaves both as they were.
        const QVariantMap rows{{QString::number(other), row(3, 1)}, {QString::number(id), row(order, 1)}};
        QCOMPARE(store(f.a.user, type, rows), expected);
        const int stored = f.db()
                               .scalar(QStringLiteral("SELECT ProductDescription_order FROM ProductsDescriptions WHERE ProductDescription_ID = :id"),
                                       {{QStringLiteral("id"), other}})
                               .toInt();
        // "Κωδικός" is seeded with order 5 and sent with 3, which is in range. Finding 5 after a
        // refusal shows that the call stores all its rows or none, even when the bad order belongs
        // to the other row.
        QCOMPARE(stored, expected == DescriptionResult::Stored ? 3 : 5);
    }

    void aRefusedPost_keepsTheChangesAndSaysWhy()
    {
        // The right is checked when storing, not when editing: setOrder(0, 40) below still
        // succeeds and only post fails.
        f.grant(f.a.user, f.right(-1, 1, productDescriptionMenuItem()), false);
        ProductDescriptionTemplates list(f.db(), f.a.user, 1);
        list.open();
        QVERIFY(!list.setOrder(0, -3)); // refused at once
        QVERIFY(!list.isPending());
        QVERIFY(list.setOrder(0, 40));
        QVERIFY(!list.post());
        QCOMPARE(list.lastError(), QStringLiteral("Δεν έχετε δικαίωμα αλλαγής των περιγραφών προϊόντων."));
        QVERIFY(list.isPending());
        // A refused post must not reread the rows, or the typed 40 would be lost.
        QCOMPARE(list.rows().at(0).order, 40);
    }

    void form_showsBothListsAndStoresOnSaveAndOnTabSwitch()
    {
        QVERIFY(FormRegistry::global().has(QStringLiteral("TProductDescription_form")));
        TProductDescription_form form(f.db(), f.a.user);
        QStringList shown;
        // Replaces the dialog so that nothing waits for a user. The texts are collected, which
        // lets the test prove that no message appeared.
        form.messageBox = [&](const QString &, const QString &big, bool) {
            shown << big;
            return int(mrNo);
        };
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral(" Στοιχεία δημιουργίας περιγραφής προϊόντων"));
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QCOMPARE(pages->tabText(0), QStringLiteral("Περιγραφή"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Εναλλακτική Περιγραφή"));
        // grid() and list() take the description type, 1 or 2, while the tab pages count from 0.
        DataGrid *g1 = form.grid(1);
        GridDataModel *m1 = g1->model();
        QCOMPARE(m1->rowCount(), 13);
        QCOMPARE(g1->value(0, QStringLiteral("ProductDescription_Label")).toString(), QStringLiteral("Κατασκευαστής"));
        // The label is read only; order and mark are typed.
        QVERIFY(!(m1->flags(m1->index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(m1->setData(m1->index(3, 0), qint64(0), Qt::EditRole)); // "Μέγεθος" first
        // A click on the tick box of the first row switches it off.
        QTest::mouseClick(g1->view()->viewport(), Qt::LeftButton, {}, g1->view()->visualRect(g1->view()->model()->index(0, 1)).center());
        // Row 0 is still "Κατασκευαστής" although "Μέγεθος" now has order 0: edits do not re-sort
        // the list, only the reread after a post does.
        QCOMPARE(form.list(1).rows().at(0).active, false);
        QVERIFY(form.list(1).isPending());

        pages->setCurrentIndex(1); // posts and reopens
        QCOMPARE(shown, QStringList());
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 1), (QStringList{"Μέγεθος", "Τύπος Κατασκ.", "Χρώμα"}));
        QCOMPARE(g1->value(0, QStringLiteral("ProductDescription_Label")).toString(), QStringLiteral("Μέγεθος"));

        GridDataModel *m2 = form.grid(2)->model();
        // Row 0 of the second list is "Κωδικός"; with it off, the save leaves "Περιγραφή" as the
        // only active label.
        QVERIFY(m2->setData(m2->index(0, 1), false, Qt::EditRole));
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Save_btn")), Qt::LeftButton);
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 2), QStringList{"Περιγραφή"});
    }

    void form_anOrderOutOfRangeIsRefusedWithItsMessage()
    {
        TProductDescription_form form(f.db(), f.a.user);
        QStringList shown;
        form.messageBox = [&](const QString &, const QString &big, bool) {
            shown << big;
            return int(mrNo);
        };
        GridDataModel *m1 = form.grid(1)->model();
        m1->setData(m1->index(0, 0), qint64(12000), Qt::EditRole);
        QCOMPARE(shown, QStringList{QStringLiteral("Η σειρά πρέπει να είναι ακέραιος από 0 έως 9999.")});
        // 12000 lies above 9999, so the edit is refused with the message, the cell keeps its
        // stored 1 and the list has nothing pending.
        QCOMPARE(form.grid(1)->value(0, QStringLiteral("ProductDescription_order")).toLongLong(), qint64(1));
        QVERIFY(!form.list(1).isPending());
    }

    void form_closingWithChangesAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("yes stores") << int(mrYes) << true;
        QTest::newRow("no drops") << int(mrNo) << false;
    }
    void form_closingWithChangesAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, stored);
        // Closing frees the form, so it is created on the heap; the QPointer turns null on
        // deletion and lets the test see it.
        QPointer<TProductDescription_form> form = new TProductDescription_form(f.db(), f.a.user);
        int asked = 0;
        form->messageBox = [&](const QString &, const QString &, bool question) {
            // Counts only the boxes shown as questions, so a plain message would not pass for the
            // prompt.
            asked += question ? 1 : 0;
            return answer;
        };
        form->show();
        QVERIFY(form->list(1).setActive(0, false));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("close_btn")), Qt::LeftButton);
        QCOMPARE(asked, 1);
        // Waits while events are processed, since the deletion may come only after the click has
        // returned.
        QTRY_VERIFY(form.isNull()); // freed on close
        // Row 0, "Κατασκευαστής", was switched off. Answering yes removes it from the stored
        // templates, answering no leaves it there.
        QCOMPARE(ProductDescriptions::loadTemplates(f.db(), 1).contains(QStringLiteral("Κατασκευαστής")), !stored);
    }
};

// The .moc include after this line brings in the meta-object code that a Q_OBJECT class defined in
// a .cpp file needs in order to link.
KOVIRA_DB_TEST_MAIN(TestProductDescriptionForm)
#include "tdb_product_description_form.moc"
