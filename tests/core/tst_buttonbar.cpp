// The button bar of the list and administration forms: the form's own button names in
// order, "Κλείσιμο" alone at the right end closing the form (also by Esc through the frame),
// and new, delete and store following the form's rights.
#include "core/ui/frame/FormFrame.h"
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ButtonBar.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

using namespace kovira;

namespace {
// The object names of the bar's widgets in layout order; "|" stands for the stretch.
QStringList itemsOf(const QHBoxLayout *bar)
{
    // A spacer item has no widget, which is how the stretch is told apart from the buttons.
    QStringList out;
    for (int i = 0; i < bar->count(); ++i) {
        QLayoutItem *item = bar->itemAt(i);
        out << (item->widget() ? item->widget()->objectName() : QStringLiteral("|"));
    }
    return out;
}
} // namespace

// Needs no database: the rights are plain flags set by hand, and each test builds its own form and
// bar.
class TestButtonBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsKeepTheirNamesAndCloseStaysLast()
    {
        QWidget form;
        auto *bar = new ButtonBar(&form);
        QPushButton *add = bar->addNew(QStringLiteral("add_new"));
        QPushButton *del = bar->addDelete(QStringLiteral("delete_btn"));
        QPushButton *refresh = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
        QPushButton *store = bar->addStore(QStringLiteral("store_btn"), QStringLiteral("Καταχώρηση"));
        auto *grid = new QLineEdit(&form); // made before the bar joins the form, as a list's grid is
        auto *lay = new QVBoxLayout(&form);
        lay->addWidget(grid);
        // The bar is a layout, so this places it under the list and hands it to the form's layout.
        lay->addLayout(bar);
        // The test never adds the stretch or the close button: the bar supplies both and keeps
        // each added command in front of them.
        QCOMPARE(itemsOf(bar), (QStringList{QStringLiteral("add_new"), QStringLiteral("delete_btn"), QStringLiteral("refresh_btn"),
                                            QStringLiteral("store_btn"), QStringLiteral("|"), QStringLiteral("close_btn")}));
        // The new and delete buttons were added without a caption, so these are the bar's own
        // default texts.
        QCOMPARE(add->text(), QStringLiteral("Νέα Καταχώρηση"));
        QCOMPARE(del->text(), QStringLiteral("Διαγραφή"));
        QCOMPARE(store->text(), QStringLiteral("Καταχώρηση"));
        QCOMPARE(bar->closeButton()->text(), QStringLiteral("Κλείσιμο"));
        QCOMPARE(bar->newButton(), add);
        QCOMPARE(bar->deleteButton(), del);
        QCOMPARE(bar->storeButton(), store);
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("refresh_btn")), refresh);
        // Tab walks the list, the commands, then "Κλείσιμο".
        QCOMPARE(grid->nextInFocusChain(), static_cast<QWidget *>(add));
        // Qt chains widgets in the order they are created, and the grid was created after the
        // commands. The bar has to rearrange the chain for Tab to follow what the user sees.
        QCOMPARE(store->nextInFocusChain(), static_cast<QWidget *>(bar->closeButton()));
        // A layout cannot be the parent of a widget, so the buttons belong to the form and are
        // destroyed with it.
        QCOMPARE(bar->closeButton()->parentWidget(), &form);
    }

    void aRowWithoutCloseIsPlain()
    {
        QWidget form;
        auto *bar = new ButtonBar(&form, ButtonBar::Close::None);
        bar->add(QStringLiteral("Next_btn"), QStringLiteral("Επόμενο"));
        bar->add(QStringLiteral("Cancel_btn"), QStringLiteral("Άκυρο"));
        (new QVBoxLayout(&form))->addLayout(bar);
        // Without a close button there is no stretch either, so the row holds just the two
        // commands.
        QCOMPARE(itemsOf(bar), (QStringList{QStringLiteral("Next_btn"), QStringLiteral("Cancel_btn")}));
        QVERIFY(!bar->closeButton());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("close_btn")));
    }

    void closeAndEscCloseTheForm()
    {
        for (bool byEsc : {false, true}) {
            // On the heap, since closing the form frees it. The QPointer turns null at that
            // moment, which is what the test waits for.
            QPointer<QWidget> form = new QWidget;
            auto *lay = new QVBoxLayout(form);
            auto *edit = new QLineEdit(form);
            lay->addWidget(edit);
            // The third argument replaces the default caption of the close button.
            auto *bar = new ButtonBar(form, ButtonBar::Close::Shown, QStringLiteral("Επιστροφή"));
            bar->add(QStringLiteral("Save_btn"), QStringLiteral("Αποθήκευση"));
            lay->addLayout(bar);
            QCOMPARE(bar->closeButton()->text(), QStringLiteral("Επιστροφή"));
            FormFrame::attach(form); // frees the form on close
            form->show();
            // The window must be on screen before the key press or click is sent.
            QVERIFY(QTest::qWaitForWindowExposed(form));
            // Esc goes to the line edit, not to the form, so it has to work while a field inside
            // has the focus.
            if (byEsc)
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                bar->closeButton()->click();
            // Deletion may wait for the event loop, so the check is repeated until the pointer is
            // null or the time runs out.
            QTRY_VERIFY(form.isNull());
        }
    }

    // granted sets all three rights alike. New and store need the right and a connection; delete
    // also needs a row to act on, so an empty list gives enabled true and canDelete false.
    void rightsEnableTheStandardCommands_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<bool>("enabled");     // new and store
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("granted, rows") << true << false << true << true << true;
        QTest::newRow("granted, empty list") << true << false << false << true << false;
        QTest::newRow("not granted") << false << false << true << false << false;
        // Being offline overrides the rights: all three commands go off although everything is
        // granted and rows exist.
        QTest::newRow("granted but offline") << true << true << true << false << false;
    }
    void rightsEnableTheStandardCommands()
    {
        QFETCH(bool, granted);
        QFETCH(bool, offline);
        QFETCH(bool, hasRows);
        QFETCH(bool, enabled);
        QFETCH(bool, canDelete);
        QWidget form;
        auto *lay = new QVBoxLayout(&form);
        auto *barOf = new ButtonBar(&form);
        ButtonBar &bar = *barOf;
        bar.addNew(QStringLiteral("New_btn"));
        bar.addDelete(QStringLiteral("Delete_btn"));
        bar.addStore(QStringLiteral("Store_btn"));
        QPushButton *other = bar.add(QStringLiteral("Refresh_btn"), QStringLiteral("Ανανέωση"));
        lay->addLayout(barOf);
        FormRights rights;
        rights.Security_New = rights.Security_Delete = rights.Security_Store = granted;
        bar.enableByRights(rights, offline, hasRows);
        QCOMPARE(bar.newButton()->isEnabled(), enabled);
        QCOMPARE(bar.storeButton()->isEnabled(), enabled);
        QCOMPARE(bar.deleteButton()->isEnabled(), canDelete);
        // Refresh and close depend on no right and stay usable in each of the four cases.
        QVERIFY(other->isEnabled());
        QVERIFY(bar.closeButton()->isEnabled());
    }

    void eachRightCountsOnItsOwn()
    {
        QWidget form;
        auto *barOf = new ButtonBar(&form);
        ButtonBar &bar = *barOf;
        bar.addNew(QStringLiteral("add_new"));
        bar.addStore(QStringLiteral("store_btn"));
        (new QVBoxLayout(&form))->addLayout(barOf);
        // Only store is set, so new has to stay disabled; one right must not switch on another's
        // button.
        FormRights rights;
        rights.Security_Store = true;
        // The bar has no delete button here, so applying the rights must cope with a missing
        // button.
        bar.enableByRights(rights, false); // a bar without delete
        QVERIFY(!bar.newButton()->isEnabled());
        QVERIFY(bar.storeButton()->isEnabled());
        QVERIFY(!bar.deleteButton());
    }
};

// QTEST_MAIN creates the application object that widgets need. The moc include is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestButtonBar)
#include "tst_buttonbar.moc"
