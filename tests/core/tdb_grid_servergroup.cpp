// Grouping a server-mode grid on the engine under test: the groups, their counts and sums
// from one GROUP BY over the filtered rows, a group's rows read only when it is expanded
// and then one window at a time, the grid's sort inside the groups, and an export that
// writes every row of every group.
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/ServerGroupingModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QMap>

using namespace kovira;

namespace {

// Enough rows that a city spans many windows: Athina alone has 2518 of them in company 1, or 51
// windows of 50.
constexpr int kRows = 6000;
// The position counts: seedOf takes index 0 for even ids and index 1 to 3 for odd ones, so moving
// a city here changes the size of its group.
const QStringList kCities{QStringLiteral("Athina"), QStringLiteral("Larisa"), QStringLiteral("Patra"), QStringLiteral("Volos")};

struct Seed {
    qint64 id;
    QVariant city; // null every 11th row
    qint64 qty;
    int company;
};

// Builds row i from its number alone, so the inserts and the expected results agree without
// reading the table back. Row 7 is odd with 7 % 3 = 1, which gives index 2, Patra, quantity 7,
// company 1. Row 22 has a null city, and row 26 belongs to company 2, which the grid's condition
// leaves out.
Seed seedOf(int i)
{
    Seed s;
    s.id = i;
    // Uneven groups: Athina gets half of the rows.
    s.city = i % 11 == 0 ? QVariant() : QVariant(kCities.at(i % 2 == 0 ? 0 : (i % 3) + 1));
    s.qty = i % 50;
    s.company = i % 13 == 0 ? 2 : 1;
    return s;
}

// Equal values, a null equal only to a null.
bool same(const QVariant &a, const QVariant &b) { return a.isNull() || b.isNull() ? a.isNull() == b.isNull() : a == b; }

struct Expected {
    qint64 count = 0;
    qint64 qty = 0;
};

} // namespace

// initTestCase fills one table, which the tests share and only read, so none depends on another.
// The expected side comes from seedOf, the actual side from queries through ServerModeModel and
// ServerGroupingModel, used directly or behind a DataGrid.
class TestGridServerGroup : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    Database &db() { return m_tdb->db(); }

    static ServerModeSource source()
    {
        // The column order is a contract with the tests: 0 is the key, 1 the city to group by, 2
        // the quantity to sum. City is the one column whose nullable flag is left alone, as its
        // seed values hold nulls.
        GridColumn id(QStringLiteral("Row_id"), QStringLiteral("Α/Α"), ColumnType::Integer);
        id.nullable = false;
        GridColumn city(QStringLiteral("Row_city"), QStringLiteral("Πόλη"));
        GridColumn qty(QStringLiteral("Row_qty"), QStringLiteral("Ποσότητα"), ColumnType::Integer);
        qty.nullable = false;
        qty.summary = SummaryKind::Sum;
        ServerModeSource s;
        s.table = QStringLiteral("GroupRows");
        s.keyField = QStringLiteral("Row_id");
        s.columns = {id, city, qty};
        // This condition stands under whatever filter a test adds. It drops 461 of the 6000 rows,
        // every 13th, so a query that loses it shows up in the counts.
        s.condition = QStringLiteral("Row_company = :company");
        s.binds = {{QStringLiteral("company"), 1}};
        return s;
    }

    // Groups of company 1 in the order the grid shows them (nulls first going up).
    static QList<std::pair<QVariant, Expected>> expectedGroups(const std::function<bool(const Seed &)> &keep, bool descending = false)
    {
        // Nulls are kept apart because a QString key cannot tell a null city from an empty one.
        Expected nulls;
        QMap<QString, Expected> byCity;
        for (int i = 1; i <= kRows; ++i) {
            const Seed s = seedOf(i);
            if (s.company != 1 || !keep(s))
                continue;
            Expected &e = s.city.isNull() ? nulls : byCity[s.city.toString()];
            ++e.count;
            e.qty += s.qty;
        }
        QList<std::pair<QVariant, Expected>> out;
        if (nulls.count > 0)
            out << std::make_pair(QVariant(), nulls);
        for (auto it = byCity.constBegin(); it != byCity.constEnd(); ++it)
            out << std::make_pair(QVariant(it.key()), it.value());
        if (descending)
            std::reverse(out.begin(), out.end());
        return out;
    }

    static QList<qint64> expectedIds(const QVariant &city, bool descendingQty)
    {
        // Collects one city's rows of company 1 in the order the grid should show them. Without
        // the sort that is rising id, from the loop; Athina runs 2, 4, 6 and on to 20, then 24,
        // because 22 has a null city.
        QList<Seed> rows;
        for (int i = 1; i <= kRows; ++i) {
            const Seed s = seedOf(i);
            if (s.company == 1 && same(s.city, city))
                rows << s;
        }
        if (descendingQty)
            std::stable_sort(rows.begin(), rows.end(), [](const Seed &a, const Seed &b) {
                // On equal quantities the key follows the direction of the sort, so the larger id
                // comes first. Volos with quantity 49 starts with 5999, then 5849.
                return a.qty != b.qty ? a.qty > b.qty : a.id > b.id;
            });
        QList<qint64> ids;
        for (const Seed &s : rows)
            ids << s.id;
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        db().execScript(QStringLiteral("CREATE TABLE GroupRows (Row_id INTEGER PRIMARY KEY, Row_company INTEGER NOT NULL,"
                                       " Row_city VARCHAR(40), Row_qty INTEGER NOT NULL);\n"
                                       "CREATE INDEX IX_GroupRows_City ON GroupRows (Row_company, Row_city, Row_id);\n"));
        db().transaction(Database::Mode::Write, [&] {
            for (int i = 1; i <= kRows; ++i) {
                const Seed s = seedOf(i);
                // A null city is bound as a null of type QString, so the parameter keeps its type
                // even without a value.
                db().exec(QStringLiteral("INSERT INTO GroupRows VALUES (:id, :c, :city, :q)"),
                          {{QStringLiteral("id"), s.id},
                           {QStringLiteral("c"), s.company},
                           {QStringLiteral("city"), s.city.isNull() ? QVariant(QMetaType(QMetaType::QString)) : s.city},
                           {QStringLiteral("q"), s.qty}});
            }
        });
    }

    void groupsCountAndSumTheFilteredRows_data()
    {
        QTest::addColumn<QString>("quick");
        QTest::addColumn<int>("minQty"); // condition Row_qty >= minQty; -1: none
        QTest::addColumn<bool>("descending");
        QTest::newRow("every row, nulls first") << QString() << -1 << false;
        QTest::newRow("groups in descending order") << QString() << -1 << true;
        QTest::newRow("condition on another column") << QString() << 40 << false;
        QTest::newRow("quick filter keeps one city") << QStringLiteral("laris") << -1 << false;
        // Zero groups are expected here, so the check on the error text helps to tell this result
        // from a failed query.
        QTest::newRow("nothing passes") << QStringLiteral("nowhere") << -1 << false;
    }

    void groupsCountAndSumTheFilteredRows()
    {
        QFETCH(QString, quick);
        QFETCH(int, minQty);
        QFETCH(bool, descending);
        ServerModeModel flat(db(), source());
        if (minQty >= 0)
            flat.setConditions({FilterCondition{QStringLiteral("Row_qty"), FilterOp::GreaterOrEqual, minQty}});
        flat.setQuickFilter(quick);
        ServerGroupingModel groups(&flat);
        // Attached before the group column is set, so the model's signals during regrouping are
        // checked too, and a broken rule fails the test.
        QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        groups.setGroupColumn(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const auto want = expectedGroups(
            [&](const Seed &s) {
                if (minQty >= 0 && s.qty < minQty)
                    return false;
                // The quick filter's rule restated for the seeds: the text may occur in any of the
                // three columns, ignoring case for the city. A null city reads as empty text here
                // and does not contain laris.
                return quick.isEmpty() || s.city.toString().contains(quick, Qt::CaseInsensitive)
                    || QString::number(s.id).contains(quick) || QString::number(s.qty).contains(quick);
            },
            descending);
        QCOMPARE(groups.lastError(), QString());
        QCOMPARE(groups.groupCount(), int(want.size()));
        for (int g = 0; g < groups.groupCount(); ++g) {
            QVERIFY2(same(groups.groupValue(g), want.at(g).first), qPrintable(groups.groupText(g)));
            QCOMPARE(groups.groupRowCount(g), int(want.at(g).second.count));
            QCOMPARE(groups.groupSummary(g, 2).toLongLong(), want.at(g).second.qty);
        }
    }

    void expandingAGroupReadsItsRowsOneWindowAtATime()
    {
        ServerModeModel flat(db(), source());
        flat.setWindowSize(50);
        DataGrid grid;
        grid.setModel(&flat);
        grid.resize(600, 300);
        grid.setGroupFields({QStringLiteral("Row_city")});
        ServerGroupingModel *groups = grid.serverGrouping();
        QVERIFY(groups);
        QCOMPARE(grid.view()->model(), groups);
        const qint64 afterGrouping = groups->queriesRun();
        QCOMPARE(afterGrouping, 1); // the GROUP BY alone

        // The first window, then the next by key: no COUNT, never the whole group.
        grid.setGroupExpanded(QStringLiteral("Athina"), true);
        int g = -1;
        for (int i = 0; i < groups->groupCount(); ++i)
            if (groups->groupValue(i) == QVariant(QStringLiteral("Athina")))
                g = i;
        QVERIFY(g >= 0);
        QVERIFY(grid.view()->isExpanded(groups->index(g, 0)));
        const QList<qint64> ids = expectedIds(QStringLiteral("Athina"), false);
        QVERIFY(ids.size() > 200);
        const QModelIndex parent = groups->index(g, 0);
        // The child count comes from the group's own count; the query total checked below proves
        // that no further statement was run for it.
        QCOMPARE(groups->rowCount(parent), int(ids.size()));

        // Rows 0 to 49 fill exactly one window, and row 60 lies in the next, so each of the two
        // read steps adds one query.
        for (int r = 0; r < 50; ++r)
            QCOMPARE(groups->leafValue(groups->index(r, 0, parent), 0).toLongLong(), ids.at(r));
        QCOMPARE(groups->queriesRun(), afterGrouping + 1);
        QCOMPARE(groups->leafValue(groups->index(60, 0, parent), 0).toLongLong(), ids.at(60));
        QCOMPARE(groups->queriesRun(), afterGrouping + 2);
        // The second window must continue from the last key read rather than count past skipped
        // rows.
        QVERIFY(groups->groupRows(g)->lastFetchByKey());
        QCOMPARE(groups->leafValue(groups->index(int(ids.size()) - 1, 1, parent), 1).toString(), QStringLiteral("Athina"));

        // The focused row inside the group answers for its fields.
        grid.view()->setCurrentIndex(groups->index(3, 0, parent));
        QCOMPARE(grid.focusedValue(QStringLiteral("Row_id")).toLongLong(), ids.at(3));
        // A row inside a group has no row number to report here, so focusedRow is -1 while
        // focusedValue still works.
        QCOMPARE(grid.focusedRow(), -1);
        grid.view()->setCurrentIndex(parent);
        QVERIFY(grid.focusedValue(QStringLiteral("Row_id")).isNull());
    }

    void rowsOfAGroupFollowTheGridsSort_data()
    {
        QTest::addColumn<QVariant>("city");
        QTest::newRow("a named group") << QVariant(QStringLiteral("Volos"));
        QTest::newRow("the group of empty values") << QVariant();
    }

    void rowsOfAGroupFollowTheGridsSort()
    {
        QFETCH(QVariant, city);
        ServerModeModel flat(db(), source());
        // A window of 40 splits the group many times: the null group alone has 504 rows, or 13
        // windows. Quantities repeat, so an edge can fall between equal values, where a wrong key
        // comparison would skip or repeat rows.
        flat.setWindowSize(40);
        DataGrid grid;
        grid.setModel(&flat);
        grid.setGroupFields({QStringLiteral("Row_city")});
        grid.sortBy(QStringLiteral("Row_qty"), Qt::DescendingOrder);
        ServerGroupingModel *groups = grid.serverGrouping();
        int g = -1;
        // same() is needed here because the wanted group may be the null one.
        for (int i = 0; i < groups->groupCount(); ++i)
            if (same(groups->groupValue(i), city))
                g = i;
        QVERIFY(g >= 0);
        const QList<qint64> want = expectedIds(city, true);
        QList<qint64> got;
        const QModelIndex parent = groups->index(g, 0);
        for (int r = 0; r < groups->rowCount(parent); ++r)
            got << groups->leafValue(groups->index(r, 0, parent), 0).toLongLong();
        QCOMPARE(got, want);
    }

    void exportWritesEveryRowOfEveryGroupCollapsedOrNot()
    {
        ServerModeModel flat(db(), source());
        DataGrid grid;
        grid.setModel(&flat);
        grid.setGroupFields({QStringLiteral("Row_city")});
        grid.setGroupExpanded(QStringLiteral("Patra"), true);
        const auto want = expectedGroups([](const Seed &) { return true; });
        int groupRows = 0, dataRows = 0, summaryRows = 0;
        QStringList heads;
        qint64 qty = 0;
        grid.forEachOutputRow([&](const GridOutputRow &row) {
            switch (row.kind) {
            case GridOutputRow::Group:
                ++groupRows;
                heads << row.text;
                break;
            case GridOutputRow::Data:
                ++dataRows;
                qty += row.values.value(2).toLongLong();
                break;
            case GridOutputRow::Summary: ++summaryRows; break;
            }
            return true;
        });
        qint64 total = 0, totalQty = 0;
        for (const auto &g : want) {
            total += g.second.count;
            totalQty += g.second.qty;
        }
        QCOMPARE(groupRows, int(want.size()));
        QCOMPARE(dataRows, int(total));
        QCOMPARE(qty, totalQty);
        QCOMPARE(summaryRows, 1);
        // The null group comes first, so Athina is at index 1, and its heading must read Πόλη :
        // Athina (2518).
        QCOMPARE(heads.value(1), QStringLiteral("Πόλη : Athina (%1)").arg(want.at(1).second.count));
        // Five groups, 5539 rows and one summary make 5545.
        QCOMPARE(grid.outputRowCount(), qint64(want.size()) + total + 1);
    }

    void openingManyGroupsKeepsFewOfTheirModels()
    {
        ServerModeModel flat(db(), source());
        ServerGroupingModel groups(&flat);
        groups.setGroupColumn(1);
        groups.setMaxOpenGroups(2);
        // Reading the first row of each of the five groups opens a model for it, and the limit
        // must bring them down to two.
        for (int g = 0; g < groups.groupCount(); ++g)
            QVERIFY(!groups.leafValue(groups.index(0, 0, groups.index(g, 0)), 0).isNull());
        QCOMPARE(groups.openGroupModels(), 2);
        // A dropped group is read again when it is looked at.
        QCOMPARE(groups.leafValue(groups.index(0, 1, groups.index(0, 0)), 1), groups.groupValue(0));
    }

    void filterChangeRegroupsAndKeepsExpandedGroupsOpen()
    {
        ServerModeModel flat(db(), source());
        DataGrid grid;
        grid.setModel(&flat);
        grid.setGroupFields({QStringLiteral("Row_city")});
        grid.setGroupExpanded(QStringLiteral("Larisa"), true);
        // The condition arrives after grouping and must run the grouping again. Larisa has to come
        // out open although its count has changed, and the others closed.
        grid.setConditions({FilterCondition{QStringLiteral("Row_qty"), FilterOp::Less, 10}});
        ServerGroupingModel *groups = grid.serverGrouping();
        const auto want = expectedGroups([](const Seed &s) { return s.qty < 10; });
        QCOMPARE(groups->groupCount(), int(want.size()));
        for (int g = 0; g < groups->groupCount(); ++g) {
            QCOMPARE(groups->groupRowCount(g), int(want.at(g).second.count));
            QCOMPARE(grid.view()->isExpanded(groups->index(g, 0)), same(groups->groupValue(g), QStringLiteral("Larisa")));
        }
        // Without group fields the grid goes back to the flat model, so the groups pointer is not
        // used from here on.
        grid.setGroupFields({});
        QCOMPARE(grid.view()->model(), &flat);
    }
};

KOVIRA_DB_TEST_MAIN(TestGridServerGroup)
#include "tdb_grid_servergroup.moc"
