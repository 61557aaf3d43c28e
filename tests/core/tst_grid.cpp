// The grid component: models under the model tester, sorting, quick filter, grouping,
// footer summaries, quick edit with locked computed columns, the column chooser.
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridProxy.h"
#include "core/ui/grid/GridServices.h"
#include "core/model/grid/GroupingModel.h"
#include "core/ui/grid/PivotGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace kovira;

namespace {

// The order here is a contract: tests address columns by position, such as setValue(1, 3) for a
// balance or footerText(3) for its total, and customerRows() fills its values in the same order.
// Positions run 0 id, 1 last name, 2 city, 3 balance, 4 date, 5 counter. Inserting a column
// anywhere but at the end shifts those numbers.
QList<GridColumn> customerColumns()
{
    GridColumn id(QStringLiteral("Customer_id"), QStringLiteral("Κωδ."), ColumnType::Integer);
    GridColumn name(QStringLiteral("Customer_lastname"), QStringLiteral("Επώνυμο"));
    GridColumn city(QStringLiteral("Customer_city"), QStringLiteral("Πόλη"));
    GridColumn balance(QStringLiteral("customer_balance"), QStringLiteral("Υπόλοιπο"), ColumnType::Money);
    balance.summary = SummaryKind::Sum;
    GridColumn since(QStringLiteral("Customer_dateofEntry"), QStringLiteral("Από"), ColumnType::Date);
    GridColumn bills(QStringLiteral("customer_VouchersCounter"), QStringLiteral("Παραστατικά"), ColumnType::Integer);
    // Count takes in only cells that hold a value: of the five rows, the one with id 9 has a null
    // counter, so the footer gives 4.
    bills.summary = SummaryKind::Count;
    return {id, name, city, balance, since, bills};
}

// Rows stand deliberately out of id order (1, 2, 10, 9, 5), so a result in model order can be told
// from a sorted one. Id 9 carries a null date and a null counter, which the null cases of sorting,
// filtering and counting rely on. Expected ids and sums across the tests are worked out from these
// values, so changing one changes several results.
QList<QVariantList> customerRows()
{
    // Amounts are built from text, not from a double, so 0.05 or 10.10 enters the sums exactly.
    auto m = [](const char *s) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(s))); };
    return {
        {1, QStringLiteral("Παπαδόπουλος"), QStringLiteral("Αθήνα"), m("10.10"), QDate(2020, 1, 5), 3},
        {2, QStringLiteral("Γεωργίου"), QStringLiteral("Πάτρα"), m("0.20"), QDate(2021, 3, 1), 10},
        {10, QStringLiteral("Αλεξίου"), QStringLiteral("Αθήνα"), m("-5.05"), QDate(2019, 7, 9), 9},
        {9, QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΥ"), QStringLiteral("Λάρισα"), m("100.00"), QVariant(), QVariant()},
        {5, QStringLiteral("Ζαχαρίου"), QStringLiteral("Πάτρα"), m("0.05"), QDate(2022, 2, 2), 1},
    };
}

// Each test builds its own Fixture, so edits to rows, filters and columns don't carry over. The
// model is declared before the grid and is therefore destroyed after it; the grid never outlives
// the model it points to.
struct Fixture {
    GridTableModel model{customerColumns()};
    DataGrid grid;
    Fixture()
    {
        model.setRows(customerRows());
        grid.setModel(&model);
    }
    // Reads the ids in the order the grid puts out its rows, which makes one list show sorting and
    // filtering together. Group captions and the summary row are left out by their kind. It relies
    // on Customer_id being the first value of a data row, as it is while the fixture's columns are
    // all shown.
    QList<qint64> idsShown() const
    {
        QList<qint64> ids;
        grid.forEachOutputRow([&](const GridOutputRow &r) {
            if (r.kind == GridOutputRow::Data)
                ids << r.values.at(0).toLongLong();
            return true;
        });
        return ids;
    }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds, and the
// slots run in the order they are declared. What outlives a single test is process-wide: the
// default locale and the grid's hint sink, which the tests that set them put back.
class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The testers stay connected to their models and check them on every change signal, so the
    // calls below are the test itself: they group, sort, insert, regroup, filter, remove and
    // clear, with no comparison of results. A signal sent at the wrong moment or with a wrong
    // range fails here.
    void modelsPassTheModelTester()
    {
        Fixture f;
        QAbstractItemModelTester t1(&f.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(f.grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.grid.setGroupFields({QStringLiteral("Customer_city")});
        // The view is asked for its model again after grouping, so this tester watches whichever
        // model the view then uses.
        QAbstractItemModelTester t3(f.grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.grid.expandAll();
        f.grid.sortBy(QStringLiteral("Customer_lastname"), Qt::DescendingOrder);
        f.model.appendRow({11, QStringLiteral("Νέος"), QStringLiteral("Βόλος"), QVariant(), QVariant(), QVariant()});
        // Changing the city of the first row moves it from the group Αθήνα to Βόλος, the group
        // that the row appended just before belongs to. An edit of a grouped column thus has to
        // become a move between groups, not just a changed cell.
        f.model.setValue(0, 2, QStringLiteral("Βόλος"));
        f.grid.setQuickFilter(QStringLiteral("ου"));
        // Source rows 1 and 2 hold ids 2 and 10, whose names both contain ου and so pass the
        // filter. The removal therefore reaches rows that are on show.
        f.model.removeRows(1, 2);
        f.grid.setGroupFields({QStringLiteral("Customer_city"), QStringLiteral("Customer_lastname")});
        f.grid.setQuickFilter(QString());
        f.model.clear();
    }

    void valuesShowInTheirOwnFormat()
    {
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        GridColumn money(QStringLiteral("m"), QString(), ColumnType::Money);
        // Money follows the default locale: dots between thousands, a comma, and always two
        // decimals, so -1234567.5 gains a final zero. The integer below gets no separators, since
        // ids are of that type.
        QCOMPARE(money.displayText(QVariant::fromValue(Money::fromString(u"-1234567.5"))), QStringLiteral("-1.234.567,50"));
        GridColumn id(QStringLiteral("i"), QString(), ColumnType::Integer);
        QCOMPARE(id.displayText(qint64(1234567)), QStringLiteral("1234567"));
        GridColumn date(QStringLiteral("d"), QString(), ColumnType::Date);
        QCOMPARE(date.displayText(date.normalise(QStringLiteral("2024-03-07"))), QStringLiteral("07/03/2024"));
        // The default locale belongs to the whole process. Later tests compare text with a decimal
        // point, such as 1.05 in the footer, so the C locale is set once the Greek formats have
        // been checked.
        QLocale::setDefault(QLocale::c());
    }

    void sortingUsesNativeValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<qint64>>("ids");
        // Compared as text, 10 would come before 2; the expected order holds only if the numbers
        // themselves are compared.
        QTest::newRow("integers, not texts") << "Customer_id" << int(Qt::AscendingOrder) << QList<qint64>{1, 2, 5, 9, 10};
        // The amounts run 100.00, 10.10, 0.20, 0.05, -5.05, so the negative one comes last.
        QTest::newRow("money descending") << "customer_balance" << int(Qt::DescendingOrder) << QList<qint64>{9, 1, 2, 5, 10};
        QTest::newRow("dates, null first") << "Customer_dateofEntry" << int(Qt::AscendingOrder) << QList<qint64>{9, 10, 1, 2, 5};
        // Ids 1 and 9 differ in case and accents up to their last letter. Folded, they part only
        // at the final sigma against the upsilon, and sigma comes first. A comparison by raw
        // character codes would put the all-capitals name of id 9 ahead.
        QTest::newRow("greek names, any case") << "Customer_lastname" << int(Qt::AscendingOrder) << QList<qint64>{10, 2, 5, 1, 9};
        QTest::newRow("no sort: model order") << "" << int(Qt::AscendingOrder) << QList<qint64>{1, 2, 10, 9, 5};
    }

    // Sorting by city first gives the second call something to replace. For the row with an empty
    // field this shows that sortBy clears the earlier order and returns to model order, instead of
    // leaving the rows sorted by city.
    void sortingUsesNativeValues()
    {
        QFETCH(QString, field);
        QFETCH(int, order);
        QFETCH(QList<qint64>, ids);
        Fixture f;
        f.grid.sortBy(QStringLiteral("Customer_city"));
        f.grid.sortBy(field, Qt::SortOrder(order));
        QCOMPARE(f.idsShown(), ids);
        QCOMPARE(f.grid.sortField(), field);
    }

    void quickFilterFoldsGreek_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("capitals without accents") << "ΠΑΠΑΔΟΠ" << QList<qint64>{1, 9};
        QTest::newRow("small with accents") << "πάτρα" << QList<qint64>{2, 5};
        // Matches id 10 and also id 2, whose counter is 10. Id 1 has a balance of 10.10 and must
        // stay out, because money columns take no part in the quick filter.
        QTest::newRow("ids and counters") << "10" << QList<qint64>{2, 10};
        // The only value with these digits is the balance 100.00 of id 9, so the result is empty.
        QTest::newRow("amounts are not searched") << "100" << QList<qint64>{};
        QTest::newRow("empty: all") << "" << QList<qint64>{1, 2, 10, 9, 5};
    }

    // Types through the filter's own line edit, unlike the tests that call setQuickFilter.
    // QTRY_COMPARE keeps the event loop running until the ids match or its time runs out, so the
    // text need not take effect within setText.
    void quickFilterFoldsGreek()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        Fixture f;
        f.grid.quickFilterEdit()->setText(typed);
        QTRY_COMPARE(f.idsShown(), ids);
        QCOMPARE(f.grid.filteredRowCount(), ids.size());
    }

    void conditionsFilterByValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<qint64>>("ids");
        // The condition's value is text while the column holds Money, so it has to be turned into
        // an amount before comparing. 10.10, 0.20 and 100.00 are above 0.1; 0.05 and -5.05 are
        // not.
        QTest::newRow("money greater") << "customer_balance" << int(FilterOp::Greater) << QVariant(QStringLiteral("0.1")) << QList<qint64>{1, 2, 9};
        QTest::newRow("text equals folded") << "Customer_city" << int(FilterOp::Equals) << QVariant(QStringLiteral("ΑΘΗΝΑ")) << QList<qint64>{1, 10};
        QTest::newRow("date null") << "Customer_dateofEntry" << int(FilterOp::IsNull) << QVariant() << QList<qint64>{9};
        // The null date of id 9 doesn't count as earlier than any date, although sorting puts it
        // first. Only 2020-01-05 and 2019-07-09 pass.
        QTest::newRow("date before") << "Customer_dateofEntry" << int(FilterOp::Less) << QVariant(QDate(2021, 1, 1)) << QList<qint64>{1, 10};
        // A condition on a field the grid doesn't have drops out, so every row stays; it doesn't
        // act as a condition that nothing meets.
        QTest::newRow("unknown field ignored") << "Nope" << int(FilterOp::Equals) << QVariant(1) << QList<qint64>{1, 2, 10, 9, 5};
    }

    void conditionsFilterByValue()
    {
        QFETCH(QString, field);
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(QList<qint64>, ids);
        Fixture f;
        f.grid.setConditions({FilterCondition{field, FilterOp(op), value}});
        QCOMPARE(f.idsShown(), ids);
    }

    // Over all rows the sum is 10.10 + 0.20 - 5.05 + 100.00 + 0.05 = 105.30. With the filter on
    // Πάτρα only ids 2 and 5 remain, 0.20 + 0.05 = 0.25. Setting source row 1, id 2, to 1.00 makes
    // it 1.05, so the summary has to follow the filter and later edits as well.
    void footerSumsTheFilteredRowsExactly()
    {
        Fixture f;
        QCOMPARE(f.grid.summaryValue(QStringLiteral("customer_balance")).value<Money>(), Money::fromString(u"105.30"));
        QCOMPARE(f.grid.summaryValue(QStringLiteral("customer_VouchersCounter")).toLongLong(), 4);
        f.grid.setQuickFilter(QStringLiteral("πατρα"));
        QCOMPARE(f.grid.summaryValue(QStringLiteral("customer_balance")).value<Money>(), Money::fromString(u"0.25"));
        f.model.setValue(1, 3, QVariant::fromValue(Money::fromString(u"1.00")));
        QCOMPARE(f.grid.summaryValue(QStringLiteral("customer_balance")).value<Money>(), Money::fromString(u"1.05"));
        QCOMPARE(f.grid.footerText(3), QStringLiteral("1.05"));
        // The grid isn't shown in this test, so isVisible() would be false whatever the footer's
        // state. isVisibleTo asks whether the footer would appear once the grid does.
        QVERIFY(f.grid.findChild<QWidget *>(QStringLiteral("GridFooter"))->isVisibleTo(&f.grid));
    }

    // Output walks the groups themselves, not what the view has open, so collapsing changes
    // nothing. Groups come in the order of their captions, rows inside a group keep model order,
    // and the summary closes the list: 3 captions + 5 rows + 1 summary = 9, which outputRowCount
    // must match.
    void groupedGridGivesEveryRowIncludingCollapsedGroups()
    {
        Fixture f;
        f.grid.setGroupFields({QStringLiteral("Customer_city")});
        f.grid.collapseAll();
        QStringList kinds;
        f.grid.forEachOutputRow([&](const GridOutputRow &r) {
            // Every kind of row is reduced to one text, so a single list checks order, captions
            // and ids at once.
            kinds << (r.kind == GridOutputRow::Group ? r.text : r.kind == GridOutputRow::Summary ? QStringLiteral("Σ") : r.values.at(0).toString());
            return true;
        });
        QCOMPARE(kinds, (QStringList{"Πόλη : Αθήνα (2)", "1", "10", "Πόλη : Λάρισα (1)", "9", "Πόλη : Πάτρα (2)", "2", "5", "Σ"}));
        QCOMPARE(f.grid.outputRowCount(), qint64(kinds.size()));
    }

    // Only Αθήνα is opened, then a row is added to Πάτρα. The group that changed must stay closed
    // and the one that didn't must stay open, so a change in the rows may neither reset nor spread
    // the expansion.
    void groupsKeepTheirExpansionAcrossChanges()
    {
        Fixture f;
        f.grid.setGroupFields({QStringLiteral("Customer_city")});
        auto *m = f.grid.view()->model();
        const QModelIndex athens = m->index(0, 0);
        f.grid.view()->expand(athens);
        f.model.appendRow({20, QStringLiteral("Νέος"), QStringLiteral("Πάτρα"), QVariant(), QVariant(), QVariant()});
        // Indexes are asked for again because a plain QModelIndex isn't kept up to date across
        // model changes. The groups stand as 0 Αθήνα, 1 Λάρισα, 2 Πάτρα.
        QVERIFY(f.grid.view()->isExpanded(m->index(0, 0)));
        QVERIFY(!f.grid.view()->isExpanded(m->index(2, 0)));
    }

    // A group's caption spans the visible columns and its branch opens it, whether or not
    // the grid's first or last column is hidden (as ids and program columns are).
    void groupCaptionsShowWithHiddenEndColumns_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("all shown") << QStringList();
        QTest::newRow("first hidden") << QStringList{QStringLiteral("Customer_id")};
        QTest::newRow("last hidden") << QStringList{QStringLiteral("customer_VouchersCounter")};
        QTest::newRow("both hidden") << QStringList{QStringLiteral("Customer_id"), QStringLiteral("customer_VouchersCounter")};
    }
    // Checks what is painted and what a click does, not just the model's data, since a caption can
    // exist in the model and still not be drawn when an end column is hidden. The window must be
    // exposed first, so that rows have their geometry.
    void groupCaptionsShowWithHiddenEndColumns()
    {
        QFETCH(QStringList, hidden);
        Fixture f;
        for (const QString &field : hidden)
            f.grid.setColumnVisible(field, false);
        f.grid.setGroupFields({QStringLiteral("Customer_city")});
        f.grid.collapseAll();
        f.grid.resize(700, 300);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        GridView *view = f.grid.view();
        const QModelIndex athens = view->model()->index(0, 0);
        // Customer_lastname, column 1, isn't hidden by any of the data rows, so it is the first
        // visible column whenever the id is hidden.
        const int firstVisible = hidden.contains(QStringLiteral("Customer_id")) ? 1 : 0;
        // A hidden column has no visual rectangle, so the row's position is taken from a visible
        // cell and then stretched across the whole viewport, because the caption may run over all
        // the columns.
        QRect row = view->visualRect(athens.siblingAtColumn(firstVisible));
        row.setLeft(0);
        row.setRight(view->viewport()->width() - 1);
        QVERIFY(row.height() > 0);
        // The caption's text: pixels darker than the row's background.
        const QImage picture = view->viewport()->grab(row).toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        // The threshold of 20 pixels asks for more than a stray dark dot, without depending on the
        // font or on the exact drawing. The message gives the number found.
        QVERIFY2(dark > 20, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
        // A click on the branch at the left of the first visible column opens the group.
        const int left = view->columnViewportPosition(firstVisible);
        // Half an indentation in from the column's left edge falls on the branch and not on the
        // caption, at mid height of the row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(left + view->indentation() / 2, row.center().y()));
        // QTreeView draws and hit-tests the branches in its tree position column. If that stayed
        // on a hidden column, there would be nothing to click.
        QCOMPARE(view->treePosition(), firstVisible);
        QTRY_VERIFY(view->isExpanded(athens));
    }

    // The last column is the expected answer for the first row's cell. Whether a column is locked
    // depends on the table's name, compared with case: customer_balance is locked for Customers,
    // yet open for CustomersContracts and for customers.
    void quickEditLocksComputedColumns_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("editable");
        QTest::newRow("name typed") << true << "Customers" << "Customer_lastname" << true;
        QTest::newRow("balance computed") << true << "Customers" << "customer_balance" << false;
        QTest::newRow("counter computed") << true << "Customers" << "customer_VouchersCounter" << false;
        QTest::newRow("other table locks nothing") << true << "CustomersContracts" << "customer_balance" << true;
        QTest::newRow("case counts") << true << "customers" << "customer_balance" << true;
        QTest::newRow("quick edit off") << false << "Customers" << "Customer_lastname" << false;
    }

    // One call to SetGridQuickEdit drives three things checked together: the cell's editable flag,
    // the view's edit triggers, and whether single cells or whole rows are selected. Triggers and
    // selection follow the editing switch alone, while the flag also depends on the column.
    void quickEditLocksComputedColumns()
    {
        QFETCH(bool, editing);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, editable);
        Fixture f;
        SetGridQuickEdit(&f.grid, editing, table);
        const QModelIndex i = f.grid.view()->model()->index(0, f.grid.columnOf(field));
        QCOMPARE(bool(i.flags() & Qt::ItemIsEditable), editable);
        QCOMPARE(f.grid.view()->editTriggers() != QAbstractItemView::NoEditTriggers, editing);
        QCOMPARE(f.grid.view()->selectionBehavior(),
                 editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        // The lock must hold in setData as well as in the flags, since code can write through the
        // model without opening an editor. The text 9 is valid for a name, an amount and a
        // counter, so a refusal comes from the lock and not from the value.
        QCOMPARE(f.grid.view()->model()->setData(i, QStringLiteral("9"), Qt::EditRole), editable);
    }

    void productsKeepStockAndPricesLocked()
    {
        GridTableModel model({GridColumn(QStringLiteral("Product_id"), QString(), ColumnType::Integer),
                              GridColumn(QStringLiteral("Product_name"), QString()),
                              GridColumn(QStringLiteral("Product_FreeQuantity"), QString(), ColumnType::Decimal),
                              GridColumn(QStringLiteral("Product_PriceLastSale"), QString(), ColumnType::Money),
                              GridColumn(QStringLiteral("Product_Price1"), QString(), ColumnType::Money)});
        model.setRows({{1, QStringLiteral("Α"), 2.0, QVariant(), QVariant()}});
        DataGrid grid;
        grid.setModel(&model);
        SetGridQuickEdit(&grid, true, QStringLiteral("Products"));
        QStringList open;
        // Flags are read from the source model here, not from the view's model, so the lock is
        // shown to sit in the model itself. Of the five columns only the name and Product_Price1
        // stay open; the id, the quantity and the last sale price are locked.
        for (const QString &f : grid.fields())
            if (model.index(0, grid.columnOf(f)).flags() & Qt::ItemIsEditable)
                open << f;
        QCOMPARE(open, (QStringList{"Product_name", "Product_Price1"}));
        // These sizes pin the lists of computed columns: adding or dropping a name in either list
        // needs the number here changed too.
        QCOMPARE(computedColumns(QStringLiteral("Products")).size(), 18);
        QCOMPARE(computedColumns(QStringLiteral("Customers")).size(), 17);
    }

    // setData is the call an item editor commits through. It must store the value and send
    // cellEdited exactly once, with the row first and then the field's name, so a listener needs
    // no knowledge of column positions.
    void typedValueReachesTheForm()
    {
        Fixture f;
        SetGridQuickEdit(&f.grid, true, QStringLiteral("Customers"));
        QSignalSpy spy(&f.model, &GridDataModel::cellEdited);
        QVERIFY(f.model.setData(f.model.index(1, 1), QStringLiteral("Νέο όνομα")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Customer_lastname"));
        QCOMPARE(f.model.value(1, 1).toString(), QStringLiteral("Νέο όνομα"));
    }

    // Quick edit is off, so the movement belongs to the grid and not to an open editor. Enter goes
    // from column 1 to 3 past the hidden city, and from the last column, 5, to the first column of
    // the next row.
    void enterMovesToTheNextCellAndWraps()
    {
        Fixture f;
        f.grid.setColumnVisible(QStringLiteral("Customer_city"), false);
        SetGridQuickEdit(&f.grid, false, QStringLiteral("Customers"));
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        QAbstractItemModel *m = f.grid.view()->model();
        f.grid.view()->setCurrentIndex(m->index(0, 1));
        QTest::keyClick(f.grid.view(), Qt::Key_Return);
        QCOMPARE(f.grid.view()->currentIndex(), m->index(0, 3)); // the hidden city is skipped
        f.grid.view()->setCurrentIndex(m->index(0, 5));
        QTest::keyClick(f.grid.view(), Qt::Key_Return);
        QCOMPARE(f.grid.view()->currentIndex(), m->index(1, 0));
    }

    void columnChooserListsHiddenColumnsAndTakesThemBack()
    {
        Fixture f;
        QStringList hints;
        setGridHintSink([&](const QString &title, const QString &text, int ms) {
            hints << title << text << QString::number(ms);
        });
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        ShowColumnCustomization(&f.grid);
        // The sink captures the local list by reference, so it is taken away as soon as the hint
        // has been caught; a later hint would otherwise write to a list that is gone.
        setGridHintSink({});
        QCOMPARE(hints, (QStringList{"Διαμόρφωση Στηλών Πίνακα", "Drag & Drop τα πεδία που επιθυμείτε,\nαπό και πρός την φόρμα Διαμόρφωσης.", "10000"}));
        QDialog *chooser = f.grid.columnChooser();
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Διαμόρφωση Στηλών"));
        QCOMPARE(chooser->findChild<QTabWidget *>()->tabText(0), QStringLiteral("Ενεργές Στήλες"));
        QCOMPARE(f.grid.hiddenColumnsList()->count(), 0);

        // A header section dragged off the grid goes to the chooser.
        QHeaderView *h = f.grid.header();
        const int section = f.grid.columnOf(QStringLiteral("Customer_city"));
        const QPoint press(h->sectionViewportPosition(section) + 5, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, press);
        // The release is sent by hand at four header heights down, clearly below the header, as
        // when a column is dropped outside it. The left button is the one released and no button
        // remains down. The chooser has to be open for this to hide the column.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(press.x(), h->height() * 4), h->viewport()->mapToGlobal(QPointF(press.x(), h->height() * 4)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
        QVERIFY(!f.grid.isColumnVisible(QStringLiteral("Customer_city")));
        QCOMPARE(f.grid.hiddenColumnsList()->count(), 1);
        QCOMPARE(f.grid.hiddenColumnsList()->item(0)->text(), QStringLiteral("Πόλη"));

        // Double click brings it back.
        QListWidget *list = f.grid.hiddenColumnsList();
        // The click is aimed at the item's centre in the list's viewport, the widget that receives
        // the mouse in an item view.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(f.grid.isColumnVisible(QStringLiteral("Customer_city")));
        QCOMPARE(list->count(), 0);
    }

    // Repeats the gesture of the chooser test with the chooser closed: the same drop below the
    // header must leave the column visible, since there would be no list from which to take it
    // back.
    void headerDragWithoutChooserOnlyMoves()
    {
        Fixture f;
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        QHeaderView *h = f.grid.header();
        const QPoint press(h->sectionViewportPosition(1) + 5, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(press.x(), h->height() * 4), h->viewport()->mapToGlobal(QPointF(press.x(), h->height() * 4)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
        QVERIFY(f.grid.isColumnVisible(QStringLiteral("Customer_lastname")));
    }

    // Α sums to 2.20 in 2023 and 3.30 + 0.01 = 3.31 in 2024, 5.51 in all; with 1.10 for Β the
    // grand total is 6.61. Β comes first in the source, yet Α must take row 0, so the row headings
    // are sorted.
    void pivotSumsByRowAndColumnFields()
    {
        GridTableModel sales({GridColumn(QStringLiteral("Shop"), QStringLiteral("Κατάστημα")),
                              GridColumn(QStringLiteral("Year"), QStringLiteral("Έτος"), ColumnType::Integer),
                              GridColumn(QStringLiteral("Amount"), QStringLiteral("Ποσό"), ColumnType::Money)});
        auto m = [](const char *s) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(s))); };
        sales.setRows({{QStringLiteral("Β"), 2023, m("1.10")}, {QStringLiteral("Α"), 2023, m("2.20")},
                       {QStringLiteral("Α"), 2024, m("3.30")}, {QStringLiteral("Α"), 2024, m("0.01")}});
        PivotGrid pivot(QStringLiteral("statistika_pivot"));
        pivot.setSource(&sales);
        pivot.setFields({PivotField{QStringLiteral("Shop"), PivotArea::Row, 0, SummaryKind::Sum},
                         PivotField{QStringLiteral("Year"), PivotArea::Column, 0, SummaryKind::Sum},
                         PivotField{QStringLiteral("Amount"), PivotArea::Data, 0, SummaryKind::Sum}});
        QAbstractItemModelTester tester(pivot.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        PivotModel *pm = pivot.model();
        QCOMPARE(pm->rowCount(), 3);    // Α, Β, grand total
        QCOMPARE(pm->columnCount(), 4); // shop, 2023, 2024, total
        QCOMPARE(pm->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2023"));
        QCOMPARE(pm->cellValue(0, 0).toString(), QStringLiteral("Α"));
        QCOMPARE(pm->cellValue(0, 2).value<Money>(), Money::fromString(u"3.31"));
        QCOMPARE(pm->cellValue(0, 3).value<Money>(), Money::fromString(u"5.51"));
        // Β has no sale in 2024 yet. The cell is null and not a zero amount, so no sales can be
        // told from sales that add up to nothing.
        QVERIFY(pm->cellValue(1, 2).isNull());
        QCOMPARE(pm->cellValue(2, 0).toString(), QStringLiteral("Γενικό Σύνολο"));
        QCOMPARE(pm->cellValue(2, 3).value<Money>(), Money::fromString(u"6.61"));
        // The new sale fills that empty cell with no call to refresh the pivot, so the model must
        // follow its source's signals.
        sales.appendRow({QStringLiteral("Β"), 2024, m("1")});
        QCOMPARE(pm->cellValue(1, 2).value<Money>(), Money(1));
        // Without a column field there are no years to spread over, which leaves the shop and the
        // total: 2 columns.
        pivot.setFieldArea(QStringLiteral("Year"), PivotArea::Hidden);
        QCOMPARE(pm->columnCount(), 2);
    }

    // Shop is given without an area and so starts in the list of hidden fields. The test selects
    // it and presses the add button without picking an area, so it lands in Row, the area the
    // chooser starts with, and leaves the list.
    void pivotChooserAddsToTheChosenArea()
    {
        GridTableModel sales({GridColumn(QStringLiteral("Shop"), QStringLiteral("Κατάστημα")),
                              GridColumn(QStringLiteral("Amount"), QStringLiteral("Ποσό"), ColumnType::Money)});
        PivotGrid pivot(QStringLiteral("p"));
        pivot.setSource(&sales);
        pivot.setFields({PivotField{QStringLiteral("Shop")}, PivotField{QStringLiteral("Amount"), PivotArea::Data}});
        QStringList hints;
        setGridHintSink([&](const QString &title, const QString &text, int) { hints << title << text; });
        ShowPivotCustomization(&pivot);
        setGridHintSink({});
        QCOMPARE(hints, (QStringList{"Διαμόρφωση Στηλών Pivot", "Διπλό κλίκ ή Επιλογή και Πρόσθεση τα πεδία που επιθυμείτε"}));
        QDialog *chooser = pivot.fieldChooser();
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Διαμόρφωση Στηλών"));
        QCOMPARE(chooser->size(), QSize(200, 300));
        QListWidget *list = pivot.hiddenFieldsList();
        QCOMPARE(list->count(), 1);
        list->setCurrentRow(0);
        chooser->findChild<QAbstractButton *>(QStringLiteral("PivotAdd"))->click();
        QCOMPARE(pivot.fieldArea(QStringLiteral("Shop")), PivotArea::Row);
        QCOMPARE(list->count(), 0);
    }

    // A date typed into a date cell goes day, month, year, and Tab stores it.
    void typedDateFillsDayMonthYear_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << "f2";
        QTest::newRow("double click") << "click";
    }
    void typedDateFillsDayMonthYear()
    {
        QFETCH(QString, how);
        Fixture f;
        f.grid.setEditing(true);
        f.grid.resize(800, 300);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        // The keys further down go to whichever widget has the focus, and Qt gives focus only
        // within the active window.
        QApplication::setActiveWindow(&f.grid);
        QVERIFY(QTest::qWaitForWindowActive(&f.grid));
        QAbstractItemView *view = f.grid.view();
        // The column is looked up by its field name in the header, so the test doesn't depend on
        // where the date stands.
        int dateColumn = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal, GridDataModel::FieldRole).toString() == QLatin1String("Customer_dateofEntry"))
                dateColumn = c;
        QVERIFY(dateColumn >= 0);
        const QModelIndex cell = view->model()->index(0, dateColumn);
        view->setFocus();
        view->setCurrentIndex(cell);
        if (how == QLatin1String("f2"))
            QTest::keyClick(view, Qt::Key_F2);
        else if (how == QLatin1String("click")) {
            const QPoint at = view->visualRect(cell).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        // Eight digits without separators: the editor must pass from day to month to year by
        // itself, giving 31, 12 and 2026. With 31 first, reading the month before the day could
        // not give this date.
        QString typed = QStringLiteral("31122026");
        if (how == QLatin1String("key")) {
            // Keys come one by one through the event loop, as a keyboard's do.
            QTest::keyClicks(view, typed.left(1));
            QCoreApplication::processEvents();

            typed = typed.mid(1);
        }
        // Once the cell is open the focus is in its editor, not in the view, so the digits and the
        // Tab that stores them are sent to the focus widget.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(view->model()->data(cell, Qt::EditRole).toDate(), QDate(2026, 12, 31));
    }

    // A row the user adds is the current, selected row at once, in view, even below the
    // last row the grid showed.
    void newRowIsShownAtOnce()
    {
        Fixture f;
        QList<QVariantList> rows;
        // Sixty rows can't fit in a grid 200 pixels high, so the appended row lies below the
        // visible part and must be scrolled to.
        for (int i = 0; i < 60; ++i)
            rows.append({i + 1, QStringLiteral("Πελάτης %1").arg(i), QString(), QVariant(), QVariant(), QVariant()});
        f.model.setRows(rows);
        f.grid.resize(400, 200);
        f.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        f.model.appendRow({QVariant(), QString(), QString(), QVariant(), QVariant(), QVariant()});
        const int added = f.model.rowCount() - 1;
        f.grid.focusNewRow(added);
        QCOMPARE(f.grid.focusedRow(), added);
        const QModelIndex current = f.grid.view()->currentIndex();
        // focusNewRow takes a row of the source model, while the current index belongs to the
        // view's model. Row and parent are therefore read from the index itself.
        QVERIFY(f.grid.view()->selectionModel()->isRowSelected(current.row(), current.parent()));
        QVERIFY(f.grid.view()->viewport()->rect().intersects(f.grid.view()->visualRect(current)));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
