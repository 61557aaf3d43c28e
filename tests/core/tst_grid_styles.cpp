// The data module's grid styles and default edit style reach the real windows: each kind of
// form gives its grids their sheet's colours when it is shown, a grid with a sheet of its
// own keeps it, and the focused editor takes the cream of the edit style, giving its own
// colour back when it loses the focus.
#include "core/ui/frame/FormFrame.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridStyles.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace kovira;

// Forms named as the program's kinds are.
class TReport_Things_form : public QWidget {
    Q_OBJECT
};
// The form classes add nothing to QWidget but Q_OBJECT, which gives each its own class name in the
// meta-object; without it className() would be QWidget for all of them. The names are thus what
// tells the kinds apart, and renaming one can change its sheet.
class TThingsAdvSearch_form : public QWidget {
    Q_OBJECT
};
class TVouchers_Create_form : public QWidget {
    Q_OBJECT
};
class TThingsTransactions_form : public QWidget {
    Q_OBJECT
};
class TThings_edit_form : public QWidget {
    Q_OBJECT
};

class TestGridStyles : public QObject {
    Q_OBJECT

    template <class Form>
    static QWidget *make() { return new Form; }

private slots:
    void formKindsGiveTheirSheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QColor>("odd");
        QTest::addColumn<QColor>("selection");
        // kind is the index into makers in the test below, so both lists have to keep the same
        // order.
        QTest::newRow("report") << 0 << "Reports_StyleSheet" << QColor(0xE2, 0xFD, 0xE1) << QColor(0x7E, 0xBF, 0x75);
        QTest::newRow("search") << 1 << "Search_StyleSheet" << QColor(0xFD, 0xDF, 0xFD) << QColor(0xB9, 0x7D, 0xBF);
        QTest::newRow("document lines") << 2 << "voucherDetail_GridDBTableView1" << QColor(0xFE, 0xED, 0xF0) << QColor(0x82, 0x09, 0x12);
        QTest::newRow("transactions") << 3 << "TransactionsTableViewStyleSheet1" << QColor(0xFE, 0xED, 0xF0) << QColor(0x82, 0x09, 0x12);
        QTest::newRow("card") << 4 << "Customers_edit_HelpTables" << QColor(Qt::white) << QColor(0xC1, 0xCF, 0xF0);
    }
    void formKindsGiveTheirSheet()
    {
        QFETCH(int, kind);
        QFETCH(QString, sheet);
        QFETCH(QColor, odd);
        QFETCH(QColor, selection);
        // Plain function pointers, since the form's class is a compile-time choice and the data
        // row can pass just a number.
        const std::array<QWidget *(*)(), 5> makers{&make<TReport_Things_form>, &make<TThingsAdvSearch_form>, &make<TVouchers_Create_form>,
                                                   &make<TThingsTransactions_form>, &make<TThings_edit_form>};
        std::unique_ptr<QWidget> form(makers.at(kind)());
        auto *layout = new QVBoxLayout(form.get());
        auto *grid = new DataGrid(form.get());
        auto *own = new DataGrid(form.get());
        // Set before attach and show, so the test sees whether the form's sheet would overwrite
        // one that is already there.
        styles::applyGridSheet(own, QStringLiteral("SelectForm_StyleSheet"));
        layout->addWidget(grid);
        layout->addWidget(own);
        FormFrame::attach(form.get());
        form->show();
        QCOMPARE(styles::sheetFor(form.get()), sheet);
        QCOMPARE(styles::gridSheetOf(grid), sheet);
        const QPalette p = grid->view()->palette();
        QVERIFY(grid->view()->alternatingRowColors());
        QCOMPARE(p.color(QPalette::Active, QPalette::AlternateBase), odd);
        QCOMPARE(p.color(QPalette::Active, QPalette::Highlight), selection);
        // The palette keeps the inactive group apart; without the same colour there the selection
        // would change when the window is not active.
        QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight), selection);
        // The grid with a sheet of its own keeps it.
        QCOMPARE(styles::gridSheetOf(own), QStringLiteral("SelectForm_StyleSheet"));
        QCOMPARE(own->view()->palette().color(QPalette::AlternateBase), QColor(0xD7, 0xDC, 0xFF));
    }

    void focusedEditorTakesTheEditStyle()
    {
        TThings_edit_form form;
        auto *layout = new QVBoxLayout(&form);
        auto *name = new QLineEdit(&form);
        auto *date = new QDateEdit(&form);
        auto *other = new QLineEdit(&form);
        layout->addWidget(name);
        layout->addWidget(date);
        layout->addWidget(other);
        FormFrame::attach(&form);
        form.show();
        form.activateWindow();
        // A widget gets keyboard focus only in the active window, so the focus steps below would
        // time out without this.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus is parked on a third editor, so that name is at rest when its plain colour is
        // read.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QColor plain = name->palette().color(QPalette::Base);
        // If the two colours were equal, the checks below would pass without any change taking
        // place.
        QVERIFY(plain != styles::focusedEditColor());
        name->setFocus();
        QTRY_COMPARE(name->palette().color(QPalette::Base), styles::focusedEditColor());
        QCOMPARE(name->palette().color(QPalette::Text), QColor(Qt::black));
        date->setFocus();
        QTRY_COMPARE(date->palette().color(QPalette::Base), styles::focusedEditColor());
        // No waiting here: name has to have its colour back by the time date has taken the edit
        // style.
        QCOMPARE(name->palette().color(QPalette::Base), plain);
        other->setFocus();
        // plain was read from a QLineEdit, so the date editor must have the same base colour at
        // rest.
        QTRY_COMPARE(date->palette().color(QPalette::Base), plain);
    }
};

QTEST_MAIN(TestGridStyles)
#include "tst_grid_styles.moc"
