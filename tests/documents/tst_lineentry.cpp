// The grid's column rules, the merge of a repeated product, the focus rule and the
// checks on entering the grid, without widgets.
#include "documents/model/pricing/LineEntryRules.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs::pricing;

// QTest keeps each table cell in a QVariant, so the enum needs a metatype before the LineColumn
// columns below can use it. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(kovira::docs::pricing::LineColumn)

namespace {
// Takes the amount as text, so a figure such as 23.56 does not pass through a double first.
Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }
// The Greek literals need UTF-8 decoding; the Latin-1 conversion used for amounts would garble
// them.
QString u(const char *text) { return QString::fromUtf8(text); }
} // namespace

// Checks the pure functions behind the line-entry grid by passing plain values in and comparing
// what comes back; no grid, widget or database takes part. QTest pairs a slot with its data slot
// by the _data suffix and runs it once per row, so the two names, the column names and the QFETCH
// names have to change together. Expected amounts are written as text and turned into Money before
// comparing. The tests share no state and can run in any order.
class TestLineEntry : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one edit and the whole outcome expected from it: the value to store and five
    // flags for follow-up work. The cells must follow the order of the addColumn calls, because
    // QTest matches them by position and type.
    void columnRules_data()
    {
        QTest::addColumn<LineColumn>("column");
        // Side 1 is a sale and 2 a purchase. What flag does depends on the side: on a sale it
        // marks gross lines, on a purchase it holds back the calculation after a quantity or price
        // edit.
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("calculate");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("policy");
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("priceCheck");
        // The line: quantity 2, price 10, discount 5, value 23.56, VAT 24 %.
        QTest::newRow("quantity typed") << LineColumn::Quantity << 1 << false << u("3") << u("3") << true << false << true << true << false;
        // An empty, zero or negative quantity falls back to the 2 already on the line, yet the
        // calculation, policy and stock flags are still raised as for a real change.
        QTest::newRow("quantity empty keeps it") << LineColumn::Quantity << 1 << false << QString() << u("2") << true << false << true << true << false;
        QTest::newRow("quantity 0 keeps it") << LineColumn::Quantity << 1 << false << u("0") << u("2") << true << false << true << true << false;
        QTest::newRow("quantity negative keeps it") << LineColumn::Quantity << 1 << false << u("-4") << u("2") << true << false << true << true << false;
        // The flag turns off calculate here but leaves policy on. The free-stock check is absent
        // on both purchase rows, so that depends on the side and not on the flag.
        QTest::newRow("quantity, purchase with flag: not calculated") << LineColumn::Quantity << 2 << true << u("3") << u("3") << false << false << true << false << false;
        // A typed comma counts as the decimal separator: "3,5" is stored as 3.5.
        QTest::newRow("quantity, purchase") << LineColumn::Quantity << 2 << false << u("3,5") << u("3.5") << true << false << true << false << false;
        // Unlike quantity, an empty price does not keep the old 10; it becomes 0 and the line is
        // recalculated.
        QTest::newRow("price empty is 0") << LineColumn::Price << 1 << false << QString() << u("0") << true << false << false << false << false;
        QTest::newRow("price, purchase: price check") << LineColumn::Price << 2 << false << u("7.5") << u("7.5") << true << false << false << false << true;
        QTest::newRow("price, purchase with flag") << LineColumn::Price << 2 << true << u("7.5") << u("7.5") << false << false << false << false << true;
        // A discount outside 0 to 100 is replaced by 0, not clamped to the nearest end: 150 gives
        // 0, not 100. The end value 100 is still accepted.
        QTest::newRow("discount 150 becomes 0") << LineColumn::Discount << 1 << false << u("150") << u("0") << true << false << false << false << false;
        QTest::newRow("discount -5 becomes 0") << LineColumn::Discount << 1 << false << u("-5") << u("0") << true << false << false << false << false;
        QTest::newRow("discount 100 stays") << LineColumn::Discount << 1 << false << u("100") << u("100") << true << false << false << false << false;
        // The line already stands at 2 x 10 less 5 % = 19, and with 24 % VAT 23.56. A typed 30 is
        // above that, so 23.56 is kept; backward is still set, as in each line value row.
        QTest::newRow("line value above is refused back") << LineColumn::LineValue << 1 << true << u("30") << u("23.56") << true << true << false << false << false;
        QTest::newRow("line value lower, gross lines") << LineColumn::LineValue << 1 << true << u("20") << u("20") << true << true << false << false << false;
        // On net lines the typed figure is taken as being without VAT: 10 x 1.24 = 12.4 is stored.
        QTest::newRow("line value lower, net lines: with VAT") << LineColumn::LineValue << 1 << false << u("10") << u("12.4") << true << true << false << false << false;
        // A purchase adds the VAT even with the flag set, and calculate stays true, unlike the
        // purchase rows for quantity and price.
        QTest::newRow("line value, purchase: with VAT") << LineColumn::LineValue << 2 << true << u("10") << u("12.4") << true << true << false << false << false;
        QTest::newRow("line value empty keeps it") << LineColumn::LineValue << 1 << true << QString() << u("23.56") << true << true << false << false << false;
    }
    void columnRules()
    {
        QFETCH(LineColumn, column);
        QFETCH(int, side);
        QFETCH(bool, flag);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, calculate);
        QFETCH(bool, backward);
        QFETCH(bool, policy);
        QFETCH(bool, stock);
        QFETCH(bool, priceCheck);
        const LineState line{true, Money(2), Money(10), Money(5), m("23.56"), Money(24)};
        const ColumnOutcome o = columnEdit(column, line, typed, EntrySettings{side, flag});
        QVERIFY(!o.cleared);
        // Both sides are compared as Money, so a different spelling of the same number, such as
        // 12.4 and 12.40, does not fail the row.
        QCOMPARE(Money::fromVariant(o.value), Money::fromString(stored));
        QCOMPARE(o.calculate, calculate);
        QCOMPARE(o.backward, backward);
        QCOMPARE(o.setProductBP, policy);
        QCOMPARE(o.checkFreeQuantity, stock);
        QCOMPARE(o.importValuesCheck, priceCheck);
    }

    // A default LineState stands for a line with no product yet. Typing 5 into any of these
    // columns must be cleared, with no value stored and neither a calculation nor a policy step
    // started.
    void freeLineStaysEmpty_data()
    {
        QTest::addColumn<LineColumn>("column");
        QTest::newRow("quantity") << LineColumn::Quantity;
        QTest::newRow("price") << LineColumn::Price;
        QTest::newRow("discount") << LineColumn::Discount;
        QTest::newRow("line value") << LineColumn::LineValue;
        QTest::newRow("description") << LineColumn::Description;
        QTest::newRow("measure") << LineColumn::Measure;
    }
    void freeLineStaysEmpty()
    {
        QFETCH(LineColumn, column);
        const ColumnOutcome o = columnEdit(column, LineState{}, u("5"), EntrySettings{});
        QVERIFY(o.cleared);
        QVERIFY(!o.value.isValid());
        QVERIFY(!o.calculate);
        QVERIFY(!o.setProductBP);
        // The second discount is stored even on a free line.
        QCOMPARE(Money::fromVariant(columnEdit(LineColumn::Discount1, LineState{}, u("5"), EntrySettings{}).value), Money(5));
    }

    // An invalid QVariant means there is nothing to store, which differs from storing an empty
    // text. An emptied description gives that result, and so does the net value column even when 3
    // is typed into it, because that cell is computed.
    void descriptionIsStoredOnlyWhenTyped()
    {
        const LineState line{true, Money(1), Money(1), Money(), Money(1), Money()};
        QCOMPARE(columnEdit(LineColumn::Description, line, u("Νέα"), EntrySettings{}).value.toString(), u("Νέα"));
        QVERIFY(!columnEdit(LineColumn::Description, line, QString(), EntrySettings{}).value.isValid());
        const ColumnOutcome net = columnEdit(LineColumn::NetValue, line, u("3"), EntrySettings{});
        QVERIFY(!net.value.isValid());
        QVERIFY(!net.calculate);
    }

    // The second discount is passed as its own argument, since LineState carries just the first
    // one. A result without values means the percentage is stored and no amounts are worked out.
    void secondDiscountValues_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<QString>("discountValue");
        QTest::addColumn<QString>("netValue");
        // q 3, p 12.40, d 10 %, d1 5 %, VAT 24 %.
        QTest::newRow("sale, gross lines") << 1 << true << true << u("3.00") << u("27.00");
        // 3 x 12.40 = 37.20; less 10 % is 33.48; less 5 % is 31.806, rounded to 31.81. The
        // discount value is the difference, 37.20 - 31.81 = 5.39, so the two amounts add up to the
        // undiscounted total.
        QTest::newRow("sale, net lines") << 1 << false << true << u("5.39") << u("31.81");
        QTest::newRow("purchase") << 2 << false << true << u("5.39") << u("31.81");
        // The two empty texts are placeholders; the test does not read them when nothing is
        // computed.
        QTest::newRow("purchase with flag: stored only") << 2 << true << false << QString() << QString();
    }
    void secondDiscountValues()
    {
        QFETCH(int, side);
        QFETCH(bool, flag);
        QFETCH(bool, computed);
        QFETCH(QString, discountValue);
        QFETCH(QString, netValue);
        const LineState line{true, Money(3), m("12.40"), Money(10), Money(), Money(24)};
        const std::optional<Discount1Values> v = discount1Values(line, Money(5), EntrySettings{side, flag});
        QCOMPARE(v.has_value(), computed);
        // The comparison above has already ended the row if presence differs from what was
        // expected, so this guard just avoids reading an empty optional in the stored-only case.
        if (v) {
            QCOMPARE(v->discountValue, Money::fromString(discountValue));
            QCOMPARE(v->netValue, Money::fromString(netValue));
        }
    }

    // Expected rows count from 0, so "no match" needs a value of its own: -1 stands for an empty
    // result and cannot be confused with a merge into row 0.
    void repeatedProductMerges_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("lastDetailRecord");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<int>("row"); // -1 none
        // Rows: products 11, 12, 11, then free lines (0).
        QTest::newRow("merged into the first line holding it") << QVariant(u("1")) << 4 << qint64(11) << 0;
        QTest::newRow("second product") << QVariant(u("1")) << 4 << qint64(12) << 1;
        QTest::newRow("new product") << QVariant(u("1")) << 4 << qint64(13) << -1;
        QTest::newRow("merge off") << QVariant(u("0")) << 4 << qint64(11) << -1;
        QTest::newRow("merge unset") << QVariant() << 4 << qint64(11) << -1;
        // With lastDetailRecord 1 there is no row to search, so product 11 is not found although
        // the list holds it at row 0.
        QTest::newRow("no product line yet") << QVariant(u("1")) << 1 << qint64(11) << -1;
        // lastDetailRecord counts from 1 and names the first free line, so 2 leaves just row 0 to
        // search. Product 12 sits at row 1 and is not matched.
        QTest::newRow("only rows above the first free line") << QVariant(u("1")) << 2 << qint64(12) << -1;
    }
    void repeatedProductMerges()
    {
        QFETCH(QVariant, setting);
        QFETCH(int, lastDetailRecord);
        QFETCH(qint64, product);
        QFETCH(int, row);
        const std::optional<int> r = mergeRow({11, 12, 11, 0, 0}, lastDetailRecord, product, mergeSetting(setting));
        QCOMPARE(r.value_or(-1), row);
    }

    // The grid's visible columns: code, description, measure, quantity, price, discount,
    // net value and VAT (never typed into), line value.
    void enterKeyWalksTheLine_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("goToNextLine");
        QTest::addColumn<QString>("editable"); // the columns of the line that take input
        QTest::addColumn<int>("nextRow");
        QTest::addColumn<int>("nextColumn");
        const QString all = u("0,1,2,3,4,5,8");
        QTest::newRow("code to description") << 0 << false << all << 0 << 1;
        QTest::newRow("measure to quantity") << 2 << false << all << 0 << 3;
        // Columns 6 and 7 are missing from the editable list, so the walk from 5 lands on 8.
        QTest::newRow("discount skips the computed cells") << 5 << false << all << 0 << 8;
        QTest::newRow("line value opens the next line") << 8 << false << all << 1 << 0;
        QTest::newRow("price read-only by the rights is skipped") << 3 << false << u("0,1,2,3,5,8") << 0 << 5;
        QTest::newRow("a free line: only its code") << 0 << false << u("0") << 1 << 0;
        QTest::newRow("Αλλαγή Γραμμής: code to the next line") << 0 << true << all << 1 << 0;
        QTest::newRow("Αλλαγή Γραμμής: from the quantity") << 3 << true << all << 1 << 0;
    }
    void enterKeyWalksTheLine()
    {
        QFETCH(int, column);
        QFETCH(bool, goToNextLine);
        QFETCH(QString, editable);
        QFETCH(int, nextRow);
        QFETCH(int, nextColumn);
        QList<int> takes;
        for (const QString &c : editable.split(u','))
            takes << c.toInt();
        // The rule asks about editability through this callback, which lets the test replace the
        // grid and its rights with a list of column numbers.
        const GridCell next = nextCellOnEnter(GridCell{0, column}, 9, goToNextLine, [&](int c) { return takes.contains(c); });
        QCOMPARE(next.row, nextRow);
        QCOMPARE(next.column, nextColumn);
    }

    // Just the text 1, with or without blanks around it, switches the option on in these rows; a
    // missing parameter counts as off.
    void goToNextLineDefault_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QVariant(u("1")) << true;
        QTest::newRow("1 with blanks") << QVariant(u(" 1 ")) << true;
        QTest::newRow("0") << QVariant(u("0")) << false;
        QTest::newRow("unset") << QVariant() << false;
    }
    void goToNextLineDefault()
    {
        QFETCH(QVariant, parameter);
        QFETCH(bool, on);
        QCOMPARE(goToNextLineSetting(parameter), on);
    }

    // The focused row is the smaller of the two arguments: asking for row 7 with a limit of 3
    // gives 3, and the limit itself is still allowed. The entry messages come in a fixed order,
    // storage place before VAT status.
    void focusAndGridEntry()
    {
        QCOMPARE(focusedRow(7, 3), 3);
        QCOMPARE(focusedRow(2, 3), 2);
        QCOMPARE(focusedRow(3, 3), 3);
        // The extra parentheses around the list are needed because the preprocessor would split
        // the macro's arguments at the comma inside the braces.
        QCOMPARE(gridEnterMessages(true, true),
                 (QStringList{u("Πρέπει να συμπληρωθεί Αποθηκευτικός χώρος."), u("Συμπληρώστε το καθεστώς Φ.Π.Α")}));
        QCOMPARE(gridEnterMessages(false, true), QStringList{u("Συμπληρώστε το καθεστώς Φ.Π.Α")});
        QVERIFY(gridEnterMessages(false, false).isEmpty());
    }

    // With the switch on, the dot in a typed code becomes a comma; with it off, the code passes
    // unchanged.
    void typedCode()
    {
        QCOMPARE(typedProductCode(u("12.5"), true), u("12,5"));
        QCOMPARE(typedProductCode(u("12.5"), false), u("12.5"));
        QCOMPARE(noProductFoundText(), u("Δεν βρέθηκαν προϊόντα με αυτά τα στοιχεία."));
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include that follows belongs here
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestLineEntry)
#include "tst_lineentry.moc"
