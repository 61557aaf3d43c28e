// " Kovira - Χαρακτηριστικά": the list by its order with the category shown by its title,
// the delete through its guard (the list read again after every answer, No included), the
// category from the picker put on the row unsaved, the title's web page through the opener,
// the close's synchronisation, and the rights.
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/EshopSync.h"
#include "eshop/procedures/Specs.h"
#include "eshop/ui/ROvud_Specs_form.h"
#include "reference/ui/links/LookupDelegate.h"
#include "services/model/web/UrlOpener.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace kovira;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Both are shared by the whole file: a test sets the answer before it triggers a box and reads the
// recorded texts afterwards. init() puts them back to Yes and an empty list.
int g_boxAnswer = mrYes;
QStringList g_boxes;
// Stands in for the real message box, so no test waits for a click. Big and small text are kept as
// one entry joined by a line break, or the big text alone when there is no small one; expected
// texts must be built the same way.
int answerBox(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    g_boxes << (small.isEmpty() ? big : big + u'\n' + small);
    return g_boxAnswer;
}

} // namespace

// Each test starts from the two specifications init() stores and opens its own form on them.
// Results are checked twice where it matters: in the form's table and by SQL in the database,
// since an edit may be in the first and not yet in the second.
class EshopSpecsFormTest : public QObject {
    Q_OBJECT
    ProductFixture f;
    Session session;
    MessageBoxHandler before = nullptr;
    qint64 used = 0, unused = 0;

    Database &db() { return f.db(); }
    // Writes straight to the table and returns the new spID. An open form doesn't learn of such a
    // row until it reads its list again, which deleteGuards() relies on.
    qint64 spec(qint64 category, const QString &code, int sort)
    {
        return db().scalar(s("INSERT INTO ECOM_Specs (sp_ctID, spCode, spSort) VALUES (:c, :code, :s)") + db().dialect().returning(s("spID")),
                           {{s("c"), category}, {s("code"), code}, {s("s"), sort}})
            .toLongLong();
    }
    qint64 specs() { return db().scalar(s("SELECT COUNT(*) FROM ECOM_Specs")).toLongLong(); }
    // Rows are looked up by id because positions follow spSort and shift after a reload; -1 means
    // the id is not listed.
    int rowOf(ROvud_Specs_form &form, qint64 id)
    {
        for (int r = 0; r < form.table()->rowCount(); ++r)
            if (form.table()->id(r) == id)
                return r;
        return -1;
    }

private slots:
    // Qt Test runs this before every test function and again for every data row, so no case sees
    // the rows or boxes of the one before.
    void init()
    {
        f.setUp();
        grantAllRights(db(), f.a.user);
        session = Session();
        session.User_ID = int(f.a.user);
        session.Company_ID = int(f.a.company);
        // Ends with the question mark, so the form's parameters follow it directly in the address
        // titlePage() expects.
        session.LinkForEshopEditPage = s("https://shop.example/edit.php?");
        before = setMessageBoxHandler(answerBox);
        g_boxes.clear();
        g_boxAnswer = mrYes;
        db().exec(s("INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs, ctTreePath) VALUES (1, 'Όλα', 0, 1, '1', 'Όλα')"));
        db().exec(s("INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs, ctTreePath) VALUES (5, 'Ρούχα & Αξεσουάρ', 1, 2, '1,5', 'Όλα / Ρούχα')"));
        db().exec(s("INSERT INTO ProductsCategories_ECOM (\"ctID\", ctTitle, ctParentID, ctLevel, ctTreeIDs, ctTreePath) VALUES (7, 'Βιβλία', 1, 2, '1,7', 'Όλα / Βιβλία')"));
        // Insertion order and spSort are opposed on purpose: the first row stored has order 2, the
        // second order 1. A list sorted by id would fail listsByOrder().
        used = spec(5, s("Χρώμα"), 2);
        unused = spec(7, s("Σελίδες"), 1);
        // The product is put in category 5, the category of the used specification, and nothing
        // here links it to the specification itself. That is enough for the delete to be refused.
        f.product(f.a, s("Π1"), s("Μπλούζα"), {{s("product_ctID"), 5}});
    }
    // Runs after a failed test too, so the handler found by init() is always put back.
    void cleanup() { setMessageBoxHandler(before); }

    // By their order, the category shown by its title.
    void listsByOrder()
    {
        ROvud_Specs_form form(db(), session);
        QCOMPARE(form.table()->rowCount(), 2);
        QCOMPARE(form.table()->id(0), unused);
        QCOMPARE(form.table()->id(1), used);
        // Column 2 of row 1 holds category id 5; the lookup turns it into the title, with the
        // ampersand unchanged.
        QCOMPARE(form.lookups()->textOf(form.table()->model()->index(1, 2)), s("Ρούχα & Αξεσουάρ"));
    }

    void deleteGuards_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        // Counts only the two specifications of init(); the test adds one for the row it inserts
        // itself. For "unused" that is 2 + 1 - 1 = 2, which equals left + 1.
        QTest::addColumn<qint64>("left");
        const QString ask = s("Είστε σίγουρος για τη διαγραφή της επιλεγμένης εγγραφής ;");
        QTest::newRow("used") << true << int(mrYes) << QStringList{ask, s("Η διαγραφή δεν μπορεί να ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεδεμένα.")}
                              << qint64(2);
        QTest::newRow("unused") << false << int(mrYes) << QStringList{ask, s("Η διαγραφή ολοκληρώθηκε με επιτυχία.")} << qint64(1);
        QTest::newRow("No") << false << int(mrNo) << QStringList{ask} << qint64(2);
    }
    void deleteGuards()
    {
        QFETCH(bool, inUse);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(qint64, left);
        // The form must be opened before the outside insert, so that it starts with two rows. In
        // the "No" case nothing is deleted, yet it must end with three, which only a fresh read
        // can give.
        ROvud_Specs_form form(db(), session);
        // Another workstation's new row: every answer reads the list again.
        spec(1, s("Βάρος"), 3);
        form.grid()->setFocusedRow(rowOf(form, inUse ? used : unused));
        g_boxAnswer = answer;
        form.deleteRow();
        QCOMPARE(g_boxes, boxes);
        QCOMPARE(specs(), left + 1);
        QCOMPARE(form.table()->rowCount(), int(left + 1));
    }

    // An edit not stored yet is stored before the delete (the list is read again after
    // it), and the focused specification is the one deleted.
    void deleteKeepsAPendingEdit()
    {
        ROvud_Specs_form form(db(), session);
        // The edit is on one row and the delete on the other. If the list were read again without
        // storing first, the new code would be lost.
        form.table()->setValue(rowOf(form, used), s("spCode"), s("Χρώμα βασικό"));
        form.grid()->setFocusedRow(rowOf(form, unused));
        form.deleteRow();
        QCOMPARE(specs(), qint64(1));
        QCOMPARE(db().scalar(s("SELECT spCode FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), used}}).toString(), s("Χρώμα βασικό"));
        QVERIFY(!form.table()->hasChanges());
    }

    // The picked category goes on the focused row, unsaved until Store; a closed picker
    // changes nothing.
    void categoryFromThePicker()
    {
        ROvud_Specs_form form(db(), session);
        qint64 answer = 0;
        // The lambda reads answer by reference, so the same picker first returns 0, meaning closed
        // without a choice, and later category 5.
        form.pickCategory = [&answer] { return answer; };
        const int row = rowOf(form, unused);
        form.grid()->setFocusedRow(row);
        QMenu *menu = form.popup();
        QVERIFY(menu);
        menu->findChild<QAction *>(s("SetCt_id"))->trigger();
        QVERIFY(!form.table()->hasChanges());
        answer = 5;
        menu->findChild<QAction *>(s("SetCt_id"))->trigger();
        QVERIFY(form.table()->isDirty(row));
        // The row is dirty in the form while the database still holds category 7; storeRows() is
        // what turns it into 5.
        QCOMPARE(db().scalar(s("SELECT sp_ctID FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), unused}}).toLongLong(), qint64(7));
        QVERIFY(form.storeRows());
        QCOMPARE(db().scalar(s("SELECT sp_ctID FROM ECOM_Specs WHERE spID = :sp"), {{s("sp"), unused}}).toLongLong(), qint64(5));
    }

    // The title's page, exact; none on a row not stored.
    void titlePage()
    {
        QList<QUrl> opened;
        // The sink collects the addresses in place of a browser and returns true.
        web::UrlOpener::setSink([&opened](const QUrl &u) {
            opened << u;
            return true;
        });
        ROvud_Specs_form form(db(), session);
        form.grid()->setFocusedRow(rowOf(form, used));
        form.popup()->findChild<QAction *>(s("Update_spTitle"))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://shop.example/edit.php?tbl_Name=ECOM_Specs&tblCaptions_Name=ECOM_SpecsCaptions"
                                "&linkID_Name=sp_linkID&linkID_Value=%1&fldID_Name=spcp_spID&lngID_Name=spcp_lngID&lngID_Value=1"
                                "&fldEdit_Name=spcpTitle")
                     .arg(used));
        // The new row has no stored id to put in linkID_Value, so the direct call must leave the
        // count at 1 and the menu action must be disabled.
        form.newRow();
        form.openTitlePage();
        QCOMPARE(opened.size(), 1);
        QVERIFY(!form.popup()->findChild<QAction *>(s("Update_spTitle"))->isEnabled());
        web::UrlOpener::setSink(nullptr);
    }

    void syncOnCloseYesAndNo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void syncOnCloseYesAndNo()
    {
        QFETCH(bool, yes);
        // Created on the heap because closing destroys the form; the QPointer turns null when that
        // has happened.
        auto *form = new ROvud_Specs_form(db(), session);
        QPointer<QWidget> guard = form;
        QStringList ran;
        // The real question and the real order of store and run are kept, but the run only notes
        // its name, so no shop database is needed.
        form->syncOnClose = [&ran](QWidget *, const std::function<void()> &store) {
            return eshop::syncOnClose(store, [&ran] { ran << s("Kovira_Ecom_Specs_btn"); });
        };
        form->show();
        // This row stays unsaved until the close: Yes stores it and gives three specifications, No
        // drops it and leaves two.
        const int row = form->table()->insertRow();
        form->table()->setValue(row, s("spCode"), s("Μέγεθος"));
        form->table()->setValue(row, s("sp_ctID"), 5);
        g_boxAnswer = yes ? mrYes : mrNo;
        form->close();
        // Waits with the event loop running, as the deletion may come only after close() has
        // returned.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(g_boxes.first(), eshop::texts::SyncBig + u'\n' + eshop::texts::SyncSmall);
        QCOMPARE(ran, yes ? QStringList{s("Kovira_Ecom_Specs_btn")} : QStringList{});
        QCOMPARE(specs(), yes ? 3 : 2);
    }

    void rightsApply()
    {
        // The rights are removed by SQL behind the program's back, so rightsChanged() must follow,
        // and both must come before the form is built.
        db().exec(s("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{s("u"), f.a.user}});
        rightsChanged();
        ROvud_Specs_form form(db(), session);
        QVERIFY(!form.findChild<QPushButton *>(s("add_new"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(s("delete_btn"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(s("store_btn"))->isEnabled());
        // A row is focused so that the disabled action is due to the missing right and not to a
        // missing row.
        form.grid()->setFocusedRow(0);
        QVERIFY(!form.popup()->findChild<QAction *>(s("SetCt_id"))->isEnabled());
        // The procedure is called without the form, on the specification that could otherwise be
        // deleted: the refusal must come from the data side as well, not just from disabled
        // buttons.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::DeleteEcom_Specs(db(), {.User_ID = f.a.user, .spID = unused}));
        QCOMPARE(specs(), 2);
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included after it.
KOVIRA_DB_TEST_MAIN(EshopSpecsFormTest)
#include "tdb_eshop_specs_form.moc"
