// Typing in the grid as a Greek user does: yes/no offered as Ναι/Όχι, numbers with the
// comma, a value the column cannot take refused at the cell naming the column, Tab to the
// next cell, Esc left to the form; and the column limits behind the editors.
#include "core/ui/frame/FormFrame.h"
#include "core/model/limits/EditorLimits.h"
#include "core/types/Money.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/ui/frame/InputLimits.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridDelegate.h"
#include "core/ui/grid/GridServices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kovira;

namespace {

// Columns are 0 code, 1 price, 2 yes/no, 3 order, and the tests address them by these numbers.
// Only the code and the price get a declared limit; what the order column refuses comes from its
// Integer type. The model is declared before the grid, so it outlives it.
struct Fixture {
    GridTableModel model{{GridColumn(QStringLiteral("product_code"), QStringLiteral("Κωδικός")),
                          GridColumn(QStringLiteral("product_priceLianikhs"), QStringLiteral("Τιμή Λιανικής"), ColumnType::Money),
                          GridColumn(QStringLiteral("product_isActive"), QStringLiteral("Ενεργό"), ColumnType::Bool),
                          GridColumn(QStringLiteral("product_order"), QStringLiteral("Σειρά"), ColumnType::Integer)}};
    DataGrid grid;
    EditorLimits limits;
    QStringList refusals;
    Fixture()
    {
        model.setRows({{QStringLiteral("A1"), QVariant::fromValue(Money::fromString(u"12.5")), true, 1},
                       {QStringLiteral("B2"), QVariant::fromValue(Money::fromString(u"3")), false, 2}});
        grid.setModel(&model);
        SetGridQuickEdit(&grid, true, QString());
        limits.add(QStringLiteral("product_code"), EditorLimits::parseType(QStringLiteral("VARCHAR(5)")));
        limits.add(QStringLiteral("product_priceLianikhs"), EditorLimits::parseType(QStringLiteral("NUMERIC(19,4)")));
        EditorLimits::setCurrent(&limits);
        // showRefusal() returns a reference to the handler, so this assignment replaces it.
        // Messages then collect in refusals, where tests can count them, and every new Fixture
        // puts its own handler in place.
        GridDelegate::showRefusal() = [this](const QString &m) { refusals << m; };
        grid.show();
        grid.resize(700, 300);
    }
    // The current limits are held by pointer. A destructor's body runs before the members are
    // destroyed, so the pointer is cleared while limits still exists.
    ~Fixture() { EditorLimits::setCurrent(nullptr); }
    // Indexes come from the view's model, while stored values are read with model.value(). The
    // same row and column fit both because no test here sorts, filters or groups.
    QModelIndex cell(int row, int column) const { return grid.view()->model()->index(row, column); }
    // Returns the editor the view has opened on the cell, or null if none opened, so callers check
    // the result before they type.
    QWidget *open(int row, int column)
    {
        grid.view()->setCurrentIndex(cell(row, column));
        grid.view()->edit(cell(row, column));
        return grid.view()->indexWidget(cell(row, column));
    }
    // Types text into the open cell and leaves it with Enter.
    void type(int row, int column, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(open(row, column));
        QVERIFY(line);
        // Selecting everything first makes the typed text replace the old value instead of being
        // added to it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

} // namespace

// The grid tests share the Fixture, whose limits reach the cell editors through
// EditorLimits::setCurrent. Tests of ordinary form editors build their own EditorLimits and hand
// it to InputLimits::apply, so they don't depend on the current one.
class TestGridEditing : public QObject {
    Q_OBJECT
private slots:
    void yesNoCellsOfferNaiAndOxi()
    {
        Fixture f;
        QCOMPARE(f.cell(0, 2).data().toString(), QStringLiteral("Ναι"));
        auto *box = qobject_cast<QComboBox *>(f.open(1, 2));
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("Ναι"));
        QCOMPARE(box->itemText(1), QStringLiteral("Όχι"));
        QCOMPARE(box->currentText(), QStringLiteral("Όχι"));
        // Choosing in the box changes only the editor; the model still holds false until the move
        // to another cell commits the choice.
        box->setCurrentIndex(0);
        f.grid.view()->setCurrentIndex(f.cell(0, 0)); // leaving the cell commits it
        QCOMPARE(f.model.value(1, 2).toBool(), true);
    }

    void numbersAreTypedWithTheGreekComma()
    {
        Fixture f;
        auto *line = qobject_cast<QLineEdit *>(f.open(0, 1));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("12,5"));
        // Escape drops this editor without storing anything, so type() below opens the cell
        // afresh.
        QTest::keyClick(line, Qt::Key_Escape);
        f.type(0, 1, QStringLiteral("7,25"));
        QCOMPARE(f.model.value(0, 1).value<Money>(), Money::fromString(u"7.25"));
        QVERIFY(f.refusals.isEmpty());
    }

    void aBadValueIsRefusedAtTheCellNamingTheColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("letters in a price") << 1 << QStringLiteral("12x") << QStringLiteral("«Τιμή Λιανικής»");
        // Five decimals against the four that NUMERIC(19,4) allows. The value is refused, not
        // rounded to fit.
        QTest::newRow("too many decimals") << 1 << QStringLiteral("1,23456") << QStringLiteral("«Τιμή Λιανικής»");
        // Fifteen whole digits are as many as NUMERIC(19,4) leaves before the point, 19 - 4 = 15,
        // so counting digits by the declared type would not be enough to refuse this one.
        QTest::newRow("more than an amount holds") << 1 << QStringLiteral("123456789012345") << QStringLiteral("«Τιμή Λιανικής»");
        QTest::newRow("a fraction in a whole number") << 3 << QStringLiteral("2,5") << QStringLiteral("«Σειρά»");
    }
    // A refusal has four parts, checked in turn: one message only, the column's caption in it, the
    // stored value untouched, and the cell open again with the text as typed. The editor is looked
    // up again because the first one has closed by then.
    void aBadValueIsRefusedAtTheCellNamingTheColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        Fixture f;
        const QVariant before = f.model.value(0, column);
        f.type(0, column, typed);
        QTRY_COMPARE(f.refusals.size(), 1); // told once the cell has closed
        QVERIFY2(f.refusals.first().contains(named), qPrintable(f.refusals.first()));
        QCOMPARE(f.model.value(0, column), before); // nothing stored
        // The user is back in the cell with what was typed, to correct it.
        auto *line = qobject_cast<QLineEdit *>(f.grid.view()->indexWidget(f.cell(0, column)));
        QVERIFY(line);
        QCOMPARE(line->text(), typed);
    }

    void textCellsTakeTheLengthOfTheirColumn()
    {
        Fixture f;
        auto *line = qobject_cast<QLineEdit *>(f.open(0, 0));
        QVERIFY(line);
        QCOMPARE(line->maxLength(), 5);
    }

    void tabMovesToTheNextCellWhileTyping()
    {
        Fixture f;
        QWidget *editor = f.open(0, 0);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(f.grid.view()->currentIndex(), f.cell(0, 1));
        QVERIFY(f.grid.view()->indexWidget(f.cell(0, 1))); // open for typing
        // Tab closed the first editor, so the key has to go to the one now open in the next cell.
        // Backtab shows that the way back works from there too.
        QTest::keyClick(f.grid.view()->indexWidget(f.cell(0, 1)), Qt::Key_Backtab);
        QCOMPARE(f.grid.view()->currentIndex(), f.cell(0, 0));
    }

    // With no cell open, Escape isn't used up by the grid: it reaches the frame attached to the
    // form, which clicks the button named close_btn exactly once.
    void escOutsideACellClosesTheForm()
    {
        auto *form = new QWidget;
        auto *close = new QPushButton(form);
        close->setObjectName(QStringLiteral("close_btn"));
        int clicks = 0;
        connect(close, &QPushButton::clicked, form, [&clicks] { ++clicks; });
        GridTableModel model{{GridColumn(QStringLiteral("a"), QStringLiteral("Α"))}};
        model.setRows({{QStringLiteral("x")}});
        auto *grid = new DataGrid(form);
        grid->setModel(&model);
        FormFrame::attach(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->view()->model()->index(0, 0));
        QTest::keyClick(grid->view(), Qt::Key_Escape);
        QCOMPARE(clicks, 1);
        // Deleting the form takes its child grid along while the model, a local variable, still
        // exists.
        delete form;
    }

    // Zero stands for no limit given, so TEXT yields zeros throughout, and INTEGER sets nothing
    // but its flag. A length and a precision don't mix: VARCHAR fills only the first, NUMERIC only
    // the precision and scale.
    void declaredTypesGiveTheirLimits_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("integer");
        QTest::newRow("sqlite varchar") << "VARCHAR(300)" << 300 << 0 << 0 << false;
        QTest::newRow("spaces and case") << "varchar ( 20 )" << 20 << 0 << 0 << false;
        QTest::newRow("money") << "NUMERIC(19,4)" << 0 << 19 << 4 << false;
        QTest::newRow("integer") << "INTEGER" << 0 << 0 << 0 << true;
        QTest::newRow("text has no limit") << "TEXT" << 0 << 0 << 0 << false;
    }
    void declaredTypesGiveTheirLimits()
    {
        QFETCH(QString, declared);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(bool, integer);
        const EditorLimit l = EditorLimits::parseType(declared);
        QCOMPARE(l.maxLength, length);
        QCOMPARE(l.precision, precision);
        QCOMPARE(l.scale, scale);
        QCOMPARE(l.integer, integer);
        // PostgreSQL names the type and gives the sizes apart.
        const EditorLimit pg = EditorLimits::parseType(QStringLiteral("character varying"), 40);
        QCOMPARE(pg.maxLength, 40);
    }

    // Names are matched without regard to case, so Title and title are one entry and the smaller
    // of 200 and 50 holds. A value that fits 50 fits both tables. An unknown name gives 0, the
    // same as a column without a limit.
    void aNameInSeveralTablesKeepsTheNarrowestLimit()
    {
        EditorLimits limits;
        limits.add(QStringLiteral("Title"), EditorLimits::parseType(QStringLiteral("VARCHAR(200)")));
        limits.add(QStringLiteral("title"), EditorLimits::parseType(QStringLiteral("VARCHAR(50)")));
        QCOMPARE(limits.find(QStringLiteral("TITLE")).maxLength, 50);
        QCOMPARE(limits.find(QStringLiteral("missing")).maxLength, 0);
    }

    void boundEditorsTakeTheirColumnAndNameTheFieldOnRefusal()
    {
        EditorLimits limits;
        limits.add(QStringLiteral("Customer_name"), EditorLimits::parseType(QStringLiteral("VARCHAR(300)")));
        limits.add(QStringLiteral("product_priceLianikhs"), EditorLimits::parseType(QStringLiteral("NUMERIC(19,4)")));
        QWidget form;
        auto *layout = new QFormLayout(&form);
        auto *name = new QLineEdit(&form);
        name->setProperty(FrameProperty::DataField, QStringLiteral("customer_name"));
        auto *price = new QLineEdit(&form);
        price->setProperty(FrameProperty::DataField, QStringLiteral("product_priceLianikhs"));
        // This editor has no DataField property, so apply() must leave it alone; 32767 is the
        // maximum length a QLineEdit has by default.
        auto *other = new QLineEdit(&form);
        layout->addRow(QStringLiteral("Επωνυμία :"), name);
        layout->addRow(QStringLiteral("Τιμή Λιανικής :"), price);
        layout->addRow(QStringLiteral("Αναζήτηση"), other);
        QStringList refusals;
        InputLimits::showRefusal() = [&refusals](QWidget *, const QString &m) { refusals << m; };
        InputLimits::apply(&form, limits);
        InputLimits::apply(&form, limits); // once per editor
        QCOMPARE(name->maxLength(), 300);
        QCOMPARE(other->maxLength(), 32767);
        // The caption comes from the label in the form layout, with the trailing space and colon
        // removed, so messages can quote it.
        QCOMPARE(InputLimits::captionOf(price), QStringLiteral("Τιμή Λιανικής"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        price->setFocus();
        QTest::keyClicks(price, QStringLiteral("12,5x"));
        QTest::keyClick(price, Qt::Key_Return);
        // This count also covers the double apply() above: if the second call had hooked the
        // editor again, one Return would give two refusals.
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(QStringLiteral("«Τιμή Λιανικής»")), qPrintable(refusals.first()));
        QCOMPARE(price->text(), QStringLiteral("12,5x")); // kept for the correction
        QCoreApplication::processEvents();
        price->setText(QStringLiteral("12,5"));
        QTest::keyClick(price, Qt::Key_Return);
        // The corrected amount passes, so the count is still 1.
        QCOMPARE(refusals.size(), 1);
    }

    // Text past the column's length is never cut without a word: a line edit says why it
    // stopped, a multi-line editor refuses the change whole and says so, the form hearing
    // only the text it keeps.
    void textPastTheLengthIsRefusedWithANote_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<bool>("paste");
        QTest::newRow("line edit, typed") << false << false;
        QTest::newRow("line edit, pasted") << false << true;
        QTest::newRow("multi-line, typed") << true << false;
        QTest::newRow("multi-line, pasted") << true << true;
    }
    void textPastTheLengthIsRefusedWithANote()
    {
        QFETCH(bool, multiLine);
        QFETCH(bool, paste);
        EditorLimits limits;
        limits.add(QStringLiteral("product_info"), EditorLimits::parseType(QStringLiteral("VARCHAR(500)")));
        QWidget form;
        auto *layout = new QFormLayout(&form);
        QWidget *editor = multiLine ? static_cast<QWidget *>(new QPlainTextEdit(&form)) : new QLineEdit(&form);
        editor->setProperty(FrameProperty::DataField, QStringLiteral("product_info"));
        layout->addRow(QStringLiteral("Σχόλια :"), editor);
        QStringList notes, heard;
        // The handler is shared by the whole process, and the replacement refers to the local
        // list. It is put back right after the typing, ahead of the checks, because a failing
        // check returns from the test at once.
        auto previous = InputLimits::showNote();
        InputLimits::showNote() = [&notes](QWidget *, const QString &m) { notes << m; };
        auto text = [editor, multiLine] {
            return multiLine ? static_cast<QPlainTextEdit *>(editor)->toPlainText() : static_cast<QLineEdit *>(editor)->text();
        };
        if (multiLine)
            connect(static_cast<QPlainTextEdit *>(editor), &QPlainTextEdit::textChanged, &form, [&] { heard << text(); });
        InputLimits::apply(&form, limits);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        editor->setFocus();
        // Two characters below the limit of 500, so both ways of going over it are tried: typing
        // xyz fits x and y and is stopped at z, while a paste of 5000 is too long as a whole.
        const QString start(498, u'a');
        if (multiLine)
            static_cast<QPlainTextEdit *>(editor)->setPlainText(start);
        else
            static_cast<QLineEdit *>(editor)->setText(start);
        // Setting the text leaves a multi-line editor's cursor at the start. Control+End goes to
        // the end of the document, where End alone would reach only the end of the line.
        QTest::keyClick(editor, Qt::Key_End, multiLine ? Qt::ControlModifier : Qt::NoModifier);
        if (paste) {
            QGuiApplication::clipboard()->setText(QString(5000, u'β'));
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, QStringLiteral("xyz"));
        }
        InputLimits::showNote() = previous;
        QVERIFY2(!notes.isEmpty(), "the user is told");
        QVERIFY2(notes.first().contains(QStringLiteral("«Σχόλια»")) && notes.first().contains(QStringLiteral("500")), qPrintable(notes.first()));
        QVERIFY(text().size() <= 500);
        if (multiLine) {
            // Refused whole: a paste leaves the text as it was, typing stops at the length.
            QCOMPARE(text(), paste ? start : start + QStringLiteral("xy"));
            // The editor may change for a moment before a refusal takes effect, so what counts is
            // the last text the form heard: it must be the one kept.
            QCOMPARE(heard.last(), text());
        }
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need, and the moc file
// follows because the test class is declared in this .cpp.
QTEST_MAIN(TestGridEditing)
#include "tst_grid_editing.moc"
