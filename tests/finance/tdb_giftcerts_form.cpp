// The certificates window and the two list editors in real widgets: the search shown in
// the results tab (and its picture), the row menu, the restriction to the selection, the
// mass issue on its own connection with its progress, and the editors' deletes (states 1
// to 3 untouchable, a row in use refused with its message).
#include "core/ui/grid/DataGrid.h"
#include "core/model/util/Messages.h"
#include "core/ui/widgets/DateBox.h"
#include "finance/ui/TGiftsCerts_form.h"
#include "reference/ui/tables/CodeTableForm.h"
#include "tests/finance/GiftCertFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::giftcerts;

namespace {

// Drives the certificates window and the two code table editors as a user would, by clicks, typed
// fields and direct calls to their slots, then compares the widgets with the database. Boxes never
// open: the global message handler and the window's own dialogs both append their text to g_boxes
// and answer from g_answer. init() prepares the certificates again and resets those two before
// each test or data row, so a test can compare g_boxes as a whole, and clears it itself between
// stages.
QStringList g_boxes;
// init() sets this to mrYes and no test here changes it, so questions are accepted throughout.
int g_answer = mrYes;
// Keeps only the second text, the one the tests compare, and returns at once, where a real modal
// box would block the run waiting for a click.
int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return g_answer;
}

} // namespace

class GiftCertsFormTest : public QObject {
    Q_OBJECT

    GiftCertFixture f;

    // Builds and shows the window with its dialogs already replaced, so that no click can open a
    // real one. Questions and messages go to the same list, which lets a test check their order.
    // The caller owns the window, and it closes with the test.
    std::unique_ptr<TGiftsCerts_form> window()
    {
        auto form = std::make_unique<TGiftsCerts_form>(f.db(), f.session);
        form->dialogs.confirm = [](const QString &q) {
            g_boxes << q;
            return g_answer == mrYes;
        };
        form->dialogs.tell = [](const QString &t) { g_boxes << t; };
        form->resize(1000, 600);
        form->show();
        return form;
    }
    // Finds a control by its name. The result is null when the name is unknown or the widget isn't
    // a T, and the tests use it unchecked, so both have to match the form.
    template<typename T>
    static T *part(TGiftsCerts_form &form, const char *name)
    {
        return qobject_cast<T *>(form.control(QLatin1String(name)));
    }

private slots:
    // Set once for the whole run. It serves the code table editors, which aren't given dialogs of
    // their own as the certificates window is in window().
    void initTestCase() { setMessageBoxHandler(recordBox); }
    void init()
    {
        f.setUpGifts();
        g_boxes.clear();
        g_answer = mrYes;
    }

    void searchShowsTheResults()
    {
        auto form = window();
        QCOMPARE(form->windowTitle(), QStringLiteral(" Διαχείριση Δωροεπιταγών"));
        QCOMPARE(form->pages()->currentIndex(), 0);
        // The results tab can't be opened before a search has found something; the click below
        // both enables it and moves to it.
        QVERIFY(!form->pages()->isTabEnabled(1));
        // Only R has a code beginning with 4, namely 4444-4444, which is why the single row found
        // must show the redeemed title.
        part<QLineEdit>(*form, "code")->setText(QStringLiteral("4"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("refresh_btn")), Qt::LeftButton);
        QCOMPARE(form->pages()->currentIndex(), 1);
        QCOMPARE(form->grid()->model()->rowCount(), 1);
        QCOMPARE(form->grid()->value(0, QStringLiteral("GiftCertStatus_Title")).toString(), QStringLiteral("Εξοφλημένη"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusBar"))->text(), QStringLiteral("Αποτελέσματα : 1"));
        QStringList shown;
        // Walks the visible fields in the grid's order and collects their captions, so a hidden,
        // renamed or moved column fails the comparison.
        for (const QString &field : form->grid()->visibleFields())
            shown << form->grid()->model()->column(form->grid()->columnOf(field)).caption;
        QCOMPARE(shown, (QStringList{"Ημ.Δημιουργίας", "Κατάσταση", "Αξία", "Κωδικός", "Τίτλος", "Ημ.Έναρξης", "Ημ.Λήξης", "Εκδότης"}));

        // Everything, then the picture of the results.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("new")), Qt::LeftButton);
        // The new button goes back to the filters and empties them, so the next search runs
        // without a code and finds all five.
        QCOMPARE(form->pages()->currentIndex(), 0);
        QVERIFY(part<QLineEdit>(*form, "code")->text().isEmpty());
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("refresh_btn")), Qt::LeftButton);
        QCOMPARE(form->grid()->model()->rowCount(), 5);
        const QImage shot = form->grab().toImage();
        QVERIFY(!shot.isNull());
        // The engine's name is part of the file name, so runs on different database engines don't
        // overwrite each other's picture.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("giftcerts_search_%1.png").arg(engineName()));
        QVERIFY(shot.save(path));
        // Loads the picture again from disk, which proves that a readable image was written and
        // not merely that save() returned true.
        QVERIFY(!QImage(path).isNull());
    }

    // No fixture code begins with 9. An empty result is told in a box, the window stays on the
    // filters with the results tab still closed, and the status line shows the count of 0.
    void searchWithoutMatchesStaysOnTheFilters()
    {
        auto form = window();
        part<QLineEdit>(*form, "code")->setText(QStringLiteral("9"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("refresh_btn")), Qt::LeftButton);
        QCOMPARE(g_boxes, QStringList{noRowsMessage()});
        QCOMPARE(form->pages()->currentIndex(), 0);
        QVERIFY(!form->pages()->isTabEnabled(1));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusBar"))->text(), QStringLiteral("Αποτελέσματα : 0"));
        // The window must be usable again after the message; a search that left it disabled would
        // lock the user out.
        QVERIFY(form->isEnabled());
    }

    void rowMenuActsOnTheSelection()
    {
        auto form = window();
        QStringList names;
        // Separators are written as a bar, so the comparison covers the grouping of the menu as
        // well as the names and order of its actions.
        for (QAction *a : form->rowMenu()->actions())
            names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(names, (QStringList{"limit", "delete_btn", "|", "dxBarButton8", "cancel_btn"}));
        form->refresh_btnClick();
        // Nothing selected.
        form->grid()->selectRows({});
        form->cancelClick();
        // With nothing selected the action stops at its message, and the states compared next are
        // untouched.
        QCOMPARE(g_boxes, QStringList{noSelectionMessage()});
        QCOMPARE(f.states(), QStringLiteral("A1 B1 C3 R2 S1"));
        // A and the redeemed R: only A is cancelled; then only those two are listed.
        QList<int> rows;
        for (int r = 0; r < form->list().rowCount(); ++r)
            if (form->list().id(r) == f.cert.value(QStringLiteral("A")) || form->list().id(r) == f.cert.value(QStringLiteral("R")))
                rows << r;
        form->grid()->selectRows(rows);
        form->cancelClick();
        QCOMPARE(f.states(), QStringLiteral("A3 B1 C3 R2 S1"));
        // The cancel has read the list again, so the selection is made anew. The same row numbers
        // still fit, because a cancel removes no row.
        form->grid()->selectRows(rows);
        form->limitClick();
        QCOMPARE(form->list().rowCount(), 2);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusBar"))->text(), QStringLiteral("Αποτελέσματα : 2"));
        // Delete asks, skips the redeemed one and says so.
        g_boxes.clear();
        // The list now holds just A and R, so selecting everything can't touch the other three. A
        // goes although it was cancelled, R is kept, hence (1, 1) in the message.
        form->grid()->selectAll();
        form->deleteClick();
        QCOMPARE(g_boxes, (QStringList{deleteQuestion(), skippedMessage(1, 1)}));
        QCOMPARE(f.states(), QStringLiteral("A- B1 C3 R2 S1"));
        // Two listed rows less the deleted one: the restriction still holds after the delete,
        // otherwise B, C and S would be back.
        QCOMPARE(form->list().rowCount(), 1);
    }

    // Four ways to leave a row with an unsaved value. Three of them could discard it by reading
    // the list again or closing the window, so the edit has to be written first.
    void typedRowIsStoredBeforeTheListIsReadAgain_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("moving to another row") << "row";
        QTest::newRow("searching again") << "search";
        QTest::newRow("an action") << "action";
        QTest::newRow("closing") << "close";
    }
    void typedRowIsStoredBeforeTheListIsReadAgain()
    {
        QFETCH(QString, then);
        auto form = window();
        form->refresh_btnClick();
        int row = -1;
        for (int r = 0; r < form->list().rowCount(); ++r)
            if (form->list().id(r) == f.cert.value(QStringLiteral("B")))
                row = r;
        // The row gets the focus before it is changed, since leaving the focused row is one of the
        // events that must store it.
        form->grid()->setFocusedRow(row);
        GridTableModel *m = form->list().model();
        QVERIFY(m->setData(m->index(row, m->columnIndex(QStringLiteral("GiftCert_Value"))), QStringLiteral("44,40")));
        // Makes sure that the edit is pending and not yet written; otherwise the step below would
        // prove nothing.
        QVERIFY(form->list().isDirty(row));
        if (then == u"row")
            form->grid()->setFocusedRow(row == 0 ? 1 : 0);
        else if (then == u"search")
            form->refresh_btnClick();
        else if (then == u"action")
            form->cancelClick();
        else
            form->close();
        // Reads the database and not the grid, which could still show typed text that was never
        // stored. It also works for the case where the window has been closed. The typed 44,40
        // must come back as 44.40.
        QCOMPARE(f.money(QStringLiteral("SELECT GiftCert_Value FROM GiftsCerts WHERE GiftCert_id = :g"), {{QStringLiteral("g"), f.cert.value(QStringLiteral("B"))}})
                     .toString(2),
                 QStringLiteral("44.40"));
    }

    void issueFromTheWindow()
    {
        auto form = window();
        form->pages()->setCurrentIndex(2);
        auto *create = form->findChild<QPushButton *>(QStringLiteral("Create_btn"));
        // Incomplete: nothing written.
        part<QSpinBox>(*form, "Counter")->setValue(40);
        QTest::mouseClick(create, Qt::LeftButton);
        QCOMPARE(g_boxes, QStringList{incompleteMessage()});
        QCOMPARE(f.codes().size(), 5);
        g_boxes.clear();
        part<QLineEdit>(*form, "Value")->setText(QStringLiteral("25,50"));
        setBoxDate(part<QDateEdit>(*form, "StartDate"), QDate(2026, 1, 1));
        setBoxDate(part<QDateEdit>(*form, "EndDate"), QDate(2026, 12, 31));
        auto *publisher = part<QComboBox>(*form, "newpublisher_id");
        // Chooses the publisher by the id kept as the item's data, so the test doesn't depend on
        // the order of the box.
        publisher->setCurrentIndex(publisher->findData(f.otherPublisher));
        part<QLineEdit>(*form, "NewTitle")->setText(QStringLiteral("Πάσχα"));
        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(form->issueRunning());
        // The button stays disabled while the issue runs, so a second click can't start another
        // one alongside it.
        QVERIFY(!create->isEnabled());
        // This wait keeps handling events, which the window needs to learn of progress and of the
        // end of the issue. It stops as soon as the issue is over and fails after two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(!form->issueRunning(), 120000);
        QVERIFY(create->isEnabled());
        QVERIFY(g_boxes.isEmpty());
        // The bar counts certificates, not percent: 40 requested leaves it at 40. A successful
        // issue also shows no box, as checked just before.
        QCOMPARE(form->findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->value(), 40);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCerts WHERE GiftCert_Title = 'Πάσχα' AND GiftCert_Value = 25.5"
                                        " AND GiftCert_GiftCertPublisher_id = :p"),
                         {{QStringLiteral("p"), f.otherPublisher}}),
                 40);
    }

    // For states 1 to 3 the list of boxes is empty: the editor doesn't even ask. A state in use is
    // only discovered after the question has been accepted, so that row expects two boxes and an
    // unchanged count of 4.
    void stateEditorLeavesTheFixedStates_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("left");
        const QString question = QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");
        QTest::newRow("state 1") << 0 << false << QStringList() << 4;
        QTest::newRow("state 2") << 1 << false << QStringList() << 4;
        QTest::newRow("state 3") << 2 << false << QStringList() << 4;
        QTest::newRow("state 4, free") << 3 << false << QStringList{question, QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.")} << 3;
        QTest::newRow("state 4, in use") << 3 << true
                                         << QStringList{question, QStringLiteral("Η κατάσταση έχει δωροεπιταγές και δεν μπορεί να διαγραφεί.")} << 4;
    }
    void stateEditorLeavesTheFixedStates()
    {
        QFETCH(int, row);
        QFETCH(bool, used);
        QFETCH(QStringList, boxes);
        QFETCH(int, left);
        const qint64 four = insertId(f.db(), QStringLiteral("INSERT INTO GiftsCertsStatus (GiftCertStatus_Title) VALUES ('Σε αναμονή') RETURNING GiftCertStatus_id"), {});
        if (used)
            f.db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertStatus_id = :s WHERE GiftCert_id = :g"),
                        {{QStringLiteral("s"), four}, {QStringLiteral("g"), f.cert.value(QStringLiteral("B"))}});
        CodeTableForm form(QStringLiteral("TGiftsCertsStatus_form"), f.db(), f.session);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral(" Καταστάσεις Δωροεπιταγών"));
        QCOMPARE(form.table().rowCount(), 4);
        // Confirms that the rows are ordered by id, so that the row number picks the intended
        // state. Row 0 must be id 1; row 3 is compared with the id returned by the insert, which
        // needn't be 4.
        QCOMPARE(form.table().id(row), qint64(row + 1 == 4 ? four : row + 1));
        form.grid()->setFocusedRow(row);
        form.delete_btnClick();
        QCOMPARE(g_boxes, boxes);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsStatus")), left);
    }

    void publisherEditorRefusesOneInUse()
    {
        CodeTableForm form(QStringLiteral("TGiftsCertsPublishers_form"), f.db(), f.session);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral(" Εκδότες Δωροεπιταγών"));
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("add_new"))->text(), QStringLiteral("Νέα Εγγραφή"));
        // A new publisher typed and stored, then deleted.
        form.add_newClick();
        // A new record is added as the last row, so its position is taken from the row count.
        const int typed = form.table().rowCount() - 1;
        form.table().setValue(typed, QStringLiteral("GiftCertPublisher_Title"), QStringLiteral("Τράπεζα"));
        form.store_btnClick();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsPublishers")), 3);
        // Looks the stored publisher up by its title, as the list may have placed it elsewhere
        // than where it was typed.
        for (int r = 0; r < form.table().rowCount(); ++r)
            if (form.table().value(r, QStringLiteral("GiftCertPublisher_Title")).toString() == u"Τράπεζα")
                form.grid()->setFocusedRow(r);
        form.delete_btnClick();
        // Only the question and the success message are here, so storing the new publisher showed
        // no box.
        QCOMPARE(g_boxes, (QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.")}));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsPublishers")), 2);
        // The certificates' publisher stays, with the refusal shown.
        g_boxes.clear();
        // Focuses the publisher that the fixture's certificates belong to. The question is asked
        // here too, and the refusal comes only after the Yes.
        for (int r = 0; r < form.table().rowCount(); ++r)
            if (form.table().id(r) == f.publisher)
                form.grid()->setFocusedRow(r);
        form.delete_btnClick();
        QCOMPARE(g_boxes, (QStringList{QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"),
                                       QStringLiteral("Ο εκδότης έχει δωροεπιταγές και δεν μπορεί να διαγραφεί.")}));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsPublishers")), 2);
    }
};

KOVIRA_DB_TEST_MAIN(GiftCertsFormTest)
#include "tdb_giftcerts_form.moc"
