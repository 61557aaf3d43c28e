// Id lists of selected grid rows: the exact texts and bytes the procedures receive.
#include "core/model/grid/IdLists.h"
#include "core/ui/grid/GridSelection.h"
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace kovira;

namespace {

// Checks how the ids of selected grid rows are turned into a comma list, into XML text and into
// Windows-1253 bytes, and how that XML is read back. Grid tests build a small grid, select rows by
// index and call a function that returns success and fills the caller's string. Calls expected to
// fail run inside messagesDuring, because the message they open is modal and would otherwise wait
// for an answer. Tests that depend on number format switch the default locale to Greek and put C
// back at their end.
const QString kHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>");

// A grid of rows (id, quantity, amount) in the given order.
struct Fixture {
    // Column order matters: rows are filled by position, and absoluteValueOfMinusThree addresses
    // the quantity as column 1.
    GridTableModel model{{GridColumn(QStringLiteral("Row_id"), QStringLiteral("Κωδ."), ColumnType::Integer),
                          GridColumn(QStringLiteral("Row_qty"), QStringLiteral("Ποσότητα"), ColumnType::Decimal),
                          GridColumn(QStringLiteral("Row_amount"), QStringLiteral("Ποσό"), ColumnType::Money)}};
    // Declared after model, so it is destroyed first and does not outlive the model whose address
    // it was given.
    DataGrid grid;
    // Derives the other columns from the id: 8 gives quantity 4 and amount 8, while -3 gives
    // quantity -1.5 and amount -3.
    explicit Fixture(const QList<qint64> &ids)
    {
        QList<QVariantList> rows;
        // The id is made a double before halving; integer division would turn -3 into -1 and lose
        // the decimal part that the locale tests look for.
        for (qint64 id : ids)
            rows << QVariantList{id, double(id) / 2, QVariant::fromValue(Money(id))};
        model.setRows(rows);
        grid.setModel(&model);
    }
};

// Texts of the message boxes shown while running fn, each answered with its first button.
QStringList messagesDuring(const std::function<void()> &fn)
{
    QStringList texts;
    // Must exist before fn runs, since a modal window holds fn until something answers it.
    test::ModalDriver driver([&](QWidget *w) {
        // A QMessageBox gives one text; another kind of window gives one entry for each non-empty
        // label, so the length of the result depends on the window.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            texts << box->text();
        else
            for (QLabel *l : w->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    texts << l->text();
        // Hidden buttons are passed over, and the return after the click keeps a second button
        // from being pressed on a window already answered.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible()) {
                b->click();
                return;
            }
    });
    fn();
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestIdLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One id needs no grid. For plain ASCII the encoded bytes equal the text character by
    // character.
    void xmlOfOneIdHasTheExactText()
    {
        const QString xml = IdAsXml(QStringLiteral("42"));
        QCOMPARE(xml, kHeader + QStringLiteral("<REC ID=\"42\" /></ROOT>"));
        QCOMPARE(idListXmlBytes(xml), QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT><REC ID=\"42\" /></ROOT>"));
    }

    // The id starts with a Greek capital alpha, one byte C1 in Windows-1253 but two bytes in
    // UTF-8, so the wrong encoding shows.
    void xmlBytesAreWindows1253()
    {
        const QByteArray bytes = idListXmlBytes(IdAsXml(QStringLiteral("Α1")));
        // The literal is split after C1 because a hex escape takes in following hex digits and
        // would swallow the 1.
        QVERIFY(bytes.contains(QByteArray("<REC ID=\"\xC1" "1\" />")));
    }

    void listsOfTheSelection_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("xml");
        QTest::newRow("one row") << QList<qint64>{7} << QList<int>{0} << "(7)" << kHeader + "<REC ID=\"7\" /></ROOT>";
        // Indexes 1, 3, 2 pick ids 3, 9, 4: the output follows the order of selection, not the
        // order of rows.
        QTest::newRow("selection order") << QList<qint64>{1, 3, 4, 9} << QList<int>{1, 3, 2} << "(3,9,4)"
                                         << kHeader + "<REC ID=\"3\" /><REC ID=\"9\" /><REC ID=\"4\" /></ROOT>";
        // Greek number format would group this id as 1.234.567, which must not get into a key.
        QTest::newRow("large ids keep no grouping") << QList<qint64>{1234567} << QList<int>{0} << "(1234567)"
                                                    << kHeader + "<REC ID=\"1234567\" /></ROOT>";
    }

    // Reads one selection twice, as list and as XML. The second call overwrites got and still
    // finds the rows, as reading leaves the selection in place.
    void listsOfTheSelection()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<int>, selected);
        QFETCH(QString, list);
        QFETCH(QString, xml);
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        Fixture f(ids);
        f.grid.selectRows(selected);
        QString got;
        QVERIFY(SelectedIdsAsList(&f.grid, QStringLiteral("Row_id"), got));
        QCOMPARE(got, list);
        QVERIFY(SelectedIdsAsXml(&f.grid, QStringLiteral("Row_id"), got));
        QCOMPARE(got, xml);
        // The default locale is shared by the whole process, so it is reset for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // With nothing selected the call returns false, shows one message and leaves the string it was
    // given alone.
    void emptySelectionSaysSoAndKeepsTheCallersText()
    {
        Fixture f({1, 2});
        QString list = QStringLiteral("keep");
        // Starts as true so that the false checked below can only come from the call.
        bool result = true;
        const QStringList shown = messagesDuring([&] { result = SelectedIdsAsXml(&f.grid, QStringLiteral("Row_id"), list); });
        QVERIFY(!result);
        QCOMPARE(list, QStringLiteral("keep"));
        QCOMPARE(shown, QStringList{QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.")});
    }

    // Ids 5, 5, 12, 5 give 5, 12: the first occurrence sets the place. Keeping the last one
    // instead would give 12, 5.
    void distinctListKeepsEachIdOnce()
    {
        Fixture f({5, 5, 12, 5});
        f.grid.selectRows({0, 1, 2, 3});
        QString xml;
        QVERIFY(SelectedDistinctIdsAsXml(&f.grid, QStringLiteral("Row_id"), xml));
        QCOMPARE(xml, kHeader + QStringLiteral("<REC ID=\"5\" /><REC ID=\"12\" /></ROOT>"));
    }

    void valuesFollowTheRowsAndTheLocale_data()
    {
        QTest::addColumn<QString>("valueColumn");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("xml");
        // An entry is id, three # signs, value. Row -3 holds -1.5, written 1,5 when absolute; the
        // id keeps its sign either way.
        QTest::newRow("absolute quantity") << "Row_qty" << true << kHeader + "<REC ID=\"8###4\" /><REC ID=\"-3###1,5\" /></ROOT>";
        QTest::newRow("signed quantity") << "Row_qty" << false << kHeader + "<REC ID=\"8###4\" /><REC ID=\"-3###-1,5\" /></ROOT>";
        QTest::newRow("money, exact") << "Row_amount" << true << kHeader + "<REC ID=\"8###8\" /><REC ID=\"-3###3\" /></ROOT>";
    }

    void valuesFollowTheRowsAndTheLocale()
    {
        QFETCH(QString, valueColumn);
        QFETCH(bool, absolute);
        QFETCH(QString, xml);
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        Fixture f({8, -3});
        f.grid.selectRows({0, 1});
        QString got;
        QVERIFY(SelectedIdValuesAsXml(&f.grid, QStringLiteral("Row_id"), valueColumn, absolute, got));
        QCOMPARE(got, xml);
        QLocale::setDefault(QLocale::c());
    }

    // The constructor set the quantity to 4; it is overwritten with -3.0 here. The result 3 has
    // neither sign nor decimals, so no locale is needed.
    void absoluteValueOfMinusThree()
    {
        Fixture f({8});
        f.model.setValue(0, 1, -3.0);
        f.grid.selectRows({0});
        QString got;
        QVERIFY(SelectedIdValuesAsXml(&f.grid, QStringLiteral("Row_id"), QStringLiteral("Row_qty"), true, got));
        QCOMPARE(got, kHeader + QStringLiteral("<REC ID=\"8###3\" /></ROOT>"));
    }

    void shortestNumberText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("greek");
        QTest::newRow("double") << QVariant(2.5) << "2,5";
        QTest::newRow("no grouping") << QVariant(1234567.25) << "1234567,25";
        // A whole double is written out in full, without decimals or an exponent.
        QTest::newRow("whole") << QVariant(1000000.0) << "1000000";
        // Trailing zeros of the amount are dropped: 12.3000 becomes 12,3.
        QTest::newRow("money") << QVariant::fromValue(Money::fromString(u"12.3000")) << "12,3";
        QTest::newRow("money whole") << QVariant::fromValue(Money(5)) << "5";
        QTest::newRow("integer") << QVariant(qint64(-7)) << "-7";
        // A null value counts as zero and does not give an empty text.
        QTest::newRow("null") << QVariant() << "0";
    }

    void shortestNumberText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, greek);
        QCOMPARE(kovira::shortestNumberText(value, QLocale(QLocale::Greek, QLocale::Greece)), greek);
        // The C text is derived from the Greek one by turning the comma into a point, which works
        // because the expected texts have no grouping signs.
        QCOMPARE(kovira::shortestNumberText(value, QLocale::c()), QString(greek).replace(u',', u'.'));
    }

    // Row 1 is selected before row 0, so id 2 comes first; both entries carry the same given
    // value.
    void sameValueForEveryRow()
    {
        Fixture f({1, 2});
        f.grid.selectRows({1, 0});
        QString got;
        QVERIFY(SelectedIdsWithValueAsXml(&f.grid, QStringLiteral("Row_id"), QStringLiteral("3"), got));
        QCOMPARE(got, kHeader + QStringLiteral("<REC ID=\"2###3\" /><REC ID=\"1###3\" /></ROOT>"));
    }

    void focusMovesDownByTheRowsRead_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("after");
        QTest::newRow("two down") << 1 << 2 << 3;
        // Three plus two would be 5, past the last index 4 of the five rows, so the focus stops at
        // 4.
        QTest::newRow("stops at the last row") << 3 << 2 << 4;
    }

    void focusMovesDownByTheRowsRead()
    {
        QFETCH(int, focus);
        QFETCH(int, selected);
        QFETCH(int, after);
        Fixture f({10, 11, 12, 13, 14});
        QList<int> rows;
        for (int i = 0; i < selected; ++i)
            rows << focus + i;
        f.grid.selectRows(rows);
        // Set after the selection, so the starting row is the one from the table whatever
        // selecting did to the focus.
        f.grid.setFocusedRow(focus);
        QString got;
        QVERIFY(SelectedIdsAsXml(&f.grid, QStringLiteral("Row_id"), got));
        QCOMPARE(f.grid.focusedRow(), after);
        QCOMPARE(f.grid.selectedRows().size(), rows.size()); // the selection stays
    }

    // A text with blanks and a bracket cannot stand in the comma list. The whole call is refused:
    // false, one message, caller's string kept.
    void commaListRefusesTextsThatAreNotKeys()
    {
        GridTableModel model({GridColumn(QStringLiteral("Code"), QString())});
        model.setRows({{QStringLiteral("1) OR 1=1 --")}});
        DataGrid grid;
        grid.setModel(&model);
        grid.selectRows({0});
        QString list = QStringLiteral("keep");
        bool result = true;
        const QStringList shown = messagesDuring([&] { result = SelectedIdsAsList(&grid, QStringLiteral("Code"), list); });
        QVERIFY(!result);
        QCOMPARE(list, QStringLiteral("keep"));
        QCOMPARE(shown.size(), 1);
    }

    // Quote, angle brackets and ampersand become entities in the attribute, and parsing turns them
    // back into the same id.
    void xmlAttributesAreEscapedAndReadBack()
    {
        const QString xml = idListXml({QStringLiteral("a\"b<c>&"), QStringLiteral("7")});
        QCOMPARE(xml, kHeader + QStringLiteral("<REC ID=\"a&quot;b&lt;c&gt;&amp;\" /><REC ID=\"7\" /></ROOT>"));
        bool ok = false;
        const QList<IdXmlEntry> back = parseIdListXml(xml, &ok);
        QVERIFY(ok);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).id, QStringLiteral("a\"b<c>&"));
    }

    void proceduresReadIdsAndValues_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("commaList");
        QTest::newRow("ids") << kHeader + "<REC ID=\"12\" /><REC ID=\"15\" /></ROOT>" << true << "12,15";
        // The comma list takes the id and drops the value after the separator, so 12###2 gives 12.
        QTest::newRow("ids with values") << kHeader + "<REC ID=\"12###2\" /></ROOT>" << true << "12";
        // An empty list is valid. Its text equals that of a refused one, so the flag alone tells
        // them apart.
        QTest::newRow("empty list") << kHeader + "</ROOT>" << true << "";
        QTest::newRow("not a key") << kHeader + "<REC ID=\"1;DROP\" /></ROOT>" << false << "";
        // Lacks the XML declaration that kHeader carries, and is refused although its id is a
        // number.
        QTest::newRow("not a list") << "<ROOT><REC ID=\"1\" /></ROOT>" << false << "";
    }

    void proceduresReadIdsAndValues()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(QString, commaList);
        // Starts as the opposite of the expected flag, so the test fails if the function leaves it
        // unset.
        bool valid = !ok;
        QCOMPARE(commaListFromIdXml(xml, &valid), commaList);
        QCOMPARE(valid, ok);
    }

    // The value stays text, decimal comma included; it is not converted to a number.
    void valueAfterTheSeparator()
    {
        const QList<IdXmlEntry> e = parseIdListXml(IdAsXml(QStringLiteral("12###2,5")));
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.at(0).id, QStringLiteral("12"));
        QCOMPARE(e.at(0).value, QStringLiteral("2,5"));
        QVERIFY(e.at(0).hasValue);
    }

    // Grouping puts ids 1 and 3 under a and 2 under b, hence 1, 3, 2 instead of model order. The
    // group rows selected along with them add nothing.
    void groupedGridSkipsGroupRows()
    {
        GridTableModel model({GridColumn(QStringLiteral("Row_id"), QString(), ColumnType::Integer),
                              GridColumn(QStringLiteral("Row_group"), QString())});
        model.setRows({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("a")}});
        DataGrid grid;
        grid.setModel(&model);
        grid.setGroupFields({QStringLiteral("Row_group")});
        // Opens the groups before selectAll, so that the data rows are on show when everything is
        // selected.
        grid.expandAll();
        grid.selectAll();
        QString list;
        QVERIFY(SelectedIdsAsList(&grid, QStringLiteral("Row_id"), list));
        QCOMPARE(list, QStringLiteral("(1,3,2)"));
    }
};

// Creates a full application object, which the grid needs as a widget.
QTEST_MAIN(TestIdLists)
#include "tst_idlists.moc"
