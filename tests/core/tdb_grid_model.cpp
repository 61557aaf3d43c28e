// The server-mode grid model on the engine under test: 20 000 rows, the user's sort and
// filter as SQL, windows fetched by key and by offset, summaries, and the grid on top.
#include "core/model/grid/IdLists.h"
#include "core/ui/grid/GridSelection.h"
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/GreekFold.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

using namespace kovira;

namespace {

// Rows of company 1, with ids from 1 up to this number. The setup adds 500 more for company 2,
// which the model must leave out.
constexpr int kRows = 20000;

// The copy of a table row kept in memory to work out expected results. The note is left out
// because it follows from the id: each third one is null.
struct Row {
    qint64 id;
    QString name;
    qint64 qty;
    Money price;
};

// Builds a repeatable name from the id. The stem repeats every 7 ids and the number every 997, so
// a whole name returns after 6979: ids 1 and 6980 are both ΓΕΩΡΓΙΟΥ 1. These duplicates make the
// sort tests depend on the key as tie-breaker.
QString nameOf(int i)
{
    // The stems mix accents and letter case for the folding, and include a percent sign and an
    // underscore because both are wildcards in LIKE.
    static const QStringList stems{QStringLiteral("Παπαδόπουλος"), QStringLiteral("ΓΕΩΡΓΙΟΥ"), QStringLiteral("αλεξίου"),
                                   QStringLiteral("Ζαχαρίου"), QStringLiteral("50% off"), QStringLiteral("a_b"), QStringLiteral("Öztürk")};
    return stems.at(i % stems.size()) + QStringLiteral(" %1").arg(i % 997);
}

// Names whose code-point order differs from a Greek collation's: symbols, digits, a
// space, Latin and Greek letters with and without accents; each with its id.
QList<std::pair<QString, qint64>> orderNames()
{
    static const QStringList parts{QStringLiteral("~"), QStringLiteral("z"), QStringLiteral("Ω"), QStringLiteral("1"), QStringLiteral("_"),
                                   QStringLiteral("Ά"), QStringLiteral("a"), QStringLiteral(" ")};
    QList<std::pair<QString, qint64>> names;
    // Pairs each part with each part, giving 64 different names. The id is the place in this list,
    // so ~~x is 1 and ~zx is 2, and it says nothing about the sorted order.
    for (const QString &a : parts)
        for (const QString &b : parts)
            names.push_back({a + b + QStringLiteral("x"), qint64(names.size() + 1)});
    return names;
}

} // namespace

// Checks the model against a second calculation in memory. The setup fills the tables once and
// keeps the rows of company 1; the tests then filter and sort that copy in C++ and compare the ids
// with what the model reads by SQL. The tests leave these shared tables unchanged, and the one
// that must break a table makes its own.
class TestGridModel : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Holds company 1 only, in id order. The expected counts, sums and orders are taken from it,
    // so it has to match the inserted rows exactly.
    QList<Row> m_rows;
    Database &db() { return m_tdb->db(); }

    // Describes the table to the model. Tests address columns by their position here: 0 id, 1
    // name, 2 quantity, 3 price, 4 note. Reordering them would change what those tests sort, sum
    // and read.
    ServerModeSource source() const
    {
        GridColumn id(QStringLiteral("Item_id"), QStringLiteral("Κωδ."), ColumnType::Integer);
        // The columns marked this way are the ones the table declares NOT NULL; price and note can
        // be null there and keep the default. The two descriptions have to agree.
        id.nullable = false;
        GridColumn name(QStringLiteral("Item_name"), QStringLiteral("Όνομα"));
        name.nullable = false;
        GridColumn qty(QStringLiteral("Item_qty"), QStringLiteral("Ποσότητα"), ColumnType::Integer);
        qty.summary = SummaryKind::Sum;
        qty.nullable = false;
        GridColumn price(QStringLiteral("Item_price"), QStringLiteral("Τιμή"), ColumnType::Money);
        price.summary = SummaryKind::Sum;
        GridColumn note(QStringLiteral("Item_note"), QStringLiteral("Σημ."));
        ServerModeSource s;
        s.table = QStringLiteral("GridItems");
        s.keyField = QStringLiteral("Item_id");
        s.columns = {id, name, qty, price, note};
        // The company is used in the condition but is not among the columns, so it limits the rows
        // without being something a user can filter on.
        s.condition = QStringLiteral("Item_company = :company");
        s.binds = {{QStringLiteral("company"), 1}};
        return s;
    }

    // Reads the key column row by row through the model's cache, as a view would. It stops at the
    // row count, so a range past the end gives a shorter list and the comparison still works for
    // small results.
    QList<qint64> idsOf(const ServerModeModel &m, int from, int count)
    {
        QList<qint64> ids;
        for (int r = from; r < from + count && r < m.rowCount(); ++r)
            ids << m.value(r, 0).toLongLong();
        return ids;
    }

    // The rows of company 1 in the order the model must give.
    QList<qint64> expected(const std::function<bool(const Row &)> &keep, const std::function<bool(const Row &, const Row &)> &less)
    {
        QList<Row> rows;
        for (const Row &r : std::as_const(m_rows))
            if (keep(r))
                rows << r;
        // The callers' orders break ties by id, so the result is fully determined. A comparison
        // without that tie-break would leave equal rows in id order.
        std::stable_sort(rows.begin(), rows.end(), less);
        QList<qint64> ids;
        for (const Row &r : rows)
            ids << r.id;
        return ids;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots, their data functions included. That order
    // matters, because the data for the condition tests counts the rows gathered here.
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        // Both indexes hold the company, then the sort value, then the key, which is the shape of
        // a query limited to one company and paged by name or quantity. The name is indexed in its
        // folded form because that is what gets sorted. Price has no index.
        db().execScript(QStringLiteral(
            "CREATE TABLE GridItems (Item_id INTEGER PRIMARY KEY, Item_company INTEGER NOT NULL, Item_name VARCHAR(100) NOT NULL,\n"
            "  Item_qty INTEGER NOT NULL, Item_price NUMERIC(19,4), Item_note VARCHAR(100));\n"
            "CREATE INDEX IX_GridItems_Name ON GridItems (Item_company, kfold(Item_name), Item_id);\n"
            "CREATE INDEX IX_GridItems_Qty ON GridItems (Item_company, Item_qty, Item_id);"));
        // One transaction around all 20,500 inserts avoids a commit for each row.
        db().transaction(Database::Mode::Write, [&] {
            for (int i = 1; i <= kRows + 500; ++i) {
                const int company = i > kRows ? 2 : 1;
                // The multipliers scatter the values so that they do not follow the id: id 1 gets
                // quantity 7919 % 500 = 419. The products are computed as int before the
                // conversion, and the price product just fits: 20,500 × 104,729 is 2,146,944,500,
                // below the int limit of 2,147,483,647. Ids above 20,505 would need a wider type.
                Row r{i, nameOf(i), qint64((i * 7919) % 500), Money::fromRaw(qint64((i * 104729) % 1000000))};
                db().exec(QStringLiteral("INSERT INTO GridItems VALUES (:id, :c, :n, :q, :p, :note)"),
                          {{QStringLiteral("id"), r.id}, {QStringLiteral("c"), company}, {QStringLiteral("n"), r.name},
                           {QStringLiteral("q"), r.qty}, {QStringLiteral("p"), QVariant::fromValue(r.price)},
                           {QStringLiteral("note"), i % 3 ? QVariant(QStringLiteral("σημείωση")) : QVariant()}});
                if (company == 1)
                    m_rows << r;
            }
        });
        // On PostgreSQL the names' own collation is a Greek one where the server has it.
        QString collate;
        // Not every PostgreSQL server is built with this collation, so it is looked up first.
        // Where it is missing, the column keeps the default and the order test still runs.
        if (db().engine() == Engine::PostgreSQL
            && db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_collation WHERE collname = 'el-GR-x-icu'")).toInt() == 1)
            collate = QStringLiteral(" COLLATE \"el-GR-x-icu\"");
        db().execScript(QStringLiteral("CREATE TABLE GridOrder (Item_id INTEGER PRIMARY KEY, Item_name VARCHAR(20)%1 NOT NULL);").arg(collate));
        db().transaction(Database::Mode::Write, [&] {
            for (const auto &[name, id] : orderNames())
                db().exec(QStringLiteral("INSERT INTO GridOrder VALUES (:id, :n)"), {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
        });
        // Gives the planner fresh statistics after the bulk load, so that its choice of index does
        // not rest on an empty table.
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("ANALYZE GridItems"));
    }

    // There are no assertions here because the tester makes them: it listens to the model's
    // signals and checks its structure after each change. The sort, quick filter, conditions and
    // refresh build on one another, so the last checks run on a sorted and filtered model.
    void passesTheModelTester()
    {
        ServerModeModel m(db(), source());
        m.setWindowSize(1000);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.sort(1, Qt::DescendingOrder);
        m.setQuickFilter(QStringLiteral("ζαχαρ"));
        m.setConditions({FilterCondition{QStringLiteral("Item_qty"), FilterOp::Less, 100}});
        m.refresh();
    }

    void countsOnlyTheScopedRows()
    {
        ServerModeModel m(db(), source());
        QCOMPARE(m.rowCount(), kRows);
        QCOMPARE(m.columnCount(), 5);
    }

    void sortsAsTheClientWould_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        // Column -1 is the Qt convention for no sort column, which here means the order of the
        // key.
        QTest::newRow("key") << -1 << int(Qt::AscendingOrder);
        QTest::newRow("name folded") << 1 << int(Qt::AscendingOrder);
        QTest::newRow("name folded, descending") << 1 << int(Qt::DescendingOrder);
        QTest::newRow("quantity") << 2 << int(Qt::AscendingOrder);
        QTest::newRow("price (by offset)") << 3 << int(Qt::DescendingOrder);
    }

    void sortsAsTheClientWould()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        const bool asc = order == Qt::AscendingOrder;
        // Repeats in C++ the order the server should give: the chosen column first, then the id.
        // For column -1 the first comparison stays 0 and the id alone decides.
        auto less = [&](const Row &a, const Row &b) {
            auto cmp = [&](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
            int c = 0;
            if (column == 1)
                c = cmp(greekFold(a.name), greekFold(b.name));
            else if (column == 2)
                c = cmp(a.qty, b.qty);
            else if (column == 3)
                c = cmp(a.price, b.price);
            if (c == 0)
                c = cmp(a.id, b.id);
            // Descending turns the tie-break round as well. The name ΓΕΩΡΓΙΟΥ 1 belongs to ids 1,
            // 6980 and 13959, and descending by name they must come as 13959, 6980, 1.
            return asc ? c < 0 : c > 0;
        };
        const QList<qint64> want = expected([](const Row &) { return true; }, less);
        ServerModeModel m(db(), source());
        m.sort(column, Qt::SortOrder(order));
        QList<qint64> got;
        // Reads the whole result from start to end; returning true keeps the walk going. A row
        // lost or repeated where two batches meet would show up in the comparison.
        m.forEachRow([&](int, const QVariantList &v) {
            got << v.at(0).toLongLong();
            return true;
        }, 1500);
        QCOMPARE(got.size(), want.size());
        QCOMPARE(got, want);
        // Windows read by the grid give the same rows, wherever they are read from.
        QCOMPARE(idsOf(m, 0, 450), want.mid(0, 450));
        // Jumps far ahead, and the next read goes back to rows before that point, so windows are
        // reached from both directions and not only by scrolling down.
        QCOMPARE(idsOf(m, 13000, 250), want.mid(13000, 250));
        QCOMPARE(idsOf(m, 12600, 200), want.mid(12600, 200));
    }

    // Folded text pages in code-point order on both engines, whatever the server's own
    // order of the column: here, on PostgreSQL, a Greek collation that puts symbols before
    // letters and would otherwise reorder (and page) these names differently from SQLite.
    void textPagesInCodePointOrderWhateverTheServerCollation_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("windowSize");
        // The 64 names need seven windows of 10, so six borders between windows are crossed. At
        // each one the server's comparison has to agree with the sort order, or rows would be
        // skipped or repeated.
        QTest::newRow("ascending, windows of 10") << int(Qt::AscendingOrder) << 10;
        QTest::newRow("descending, windows of 10") << int(Qt::DescendingOrder) << 10;
        // With all the names in one window nothing is continued from an earlier row, so this row
        // checks the sort by itself.
        QTest::newRow("ascending, one window") << int(Qt::AscendingOrder) << 1000;
    }

    void textPagesInCodePointOrderWhateverTheServerCollation()
    {
        QFETCH(int, order);
        QFETCH(int, windowSize);
        QList<std::pair<QString, qint64>> names = orderNames();
        // Compares the folded texts by code unit, without any locale, which equals code-point
        // order for these characters. The two results are exact opposites, ties on the id
        // included, so descending is the full reverse of ascending.
        std::stable_sort(names.begin(), names.end(), [&](const auto &x, const auto &y) {
            const QString fx = greekFold(x.first), fy = greekFold(y.first);
            const bool less = fx < fy || (fx == fy && x.second < y.second);
            const bool greater = fy < fx || (fx == fy && y.second < x.second);
            return order == Qt::AscendingOrder ? less : greater;
        });
        QList<qint64> want;
        for (const auto &n : std::as_const(names))
            want << n.second;
        GridColumn id(QStringLiteral("Item_id"), QStringLiteral("Κωδ."), ColumnType::Integer);
        id.nullable = false;
        GridColumn name(QStringLiteral("Item_name"), QStringLiteral("Όνομα"));
        name.nullable = false;
        // No condition and no binds are set, so the model covers the whole table.
        ServerModeSource s;
        s.table = QStringLiteral("GridOrder");
        s.keyField = QStringLiteral("Item_id");
        s.columns = {id, name};
        ServerModeModel m(db(), s);
        m.setWindowSize(windowSize);
        m.sort(1, Qt::SortOrder(order));
        QCOMPARE(idsOf(m, 0, int(want.size())), want);
    }

    // Reading by key continues from the sort value and id of a neighbouring row, so it needs a
    // window next to the wanted one in the cache. Without such a neighbour the model has to count
    // its way there by offset.
    void nextWindowPagesByKeyAndAJumpByOffset()
    {
        ServerModeModel m(db(), source());
        m.sort(1);
        // Nothing is cached after the sort, so even the first window is read by offset.
        m.value(0, 0);
        QVERIFY(!m.lastFetchByKey());
        m.value(m.windowSize(), 0); // the window after one in the cache
        QVERIFY(m.lastFetchByKey());
        // Far from the cached windows there is no row to continue from, so the model falls back to
        // the offset.
        m.value(15000, 0);
        QVERIFY(!m.lastFetchByKey());
        m.value(15000 - m.windowSize(), 0); // the window before one in the cache
        QVERIFY(m.lastFetchByKey());
        m.sort(3); // price: stored as a number, so by offset
        // The new sort makes the cached windows useless, so the first one is read again. The next
        // one then has a cached neighbour and is still read by offset, which shows that the column
        // decides here and not the cache.
        m.value(0, 0);
        m.value(m.windowSize(), 0);
        QVERIFY(!m.lastFetchByKey());
    }

    void cacheBoundsTheQueries()
    {
        ServerModeModel m(db(), source());
        // Runs the count before the counter is noted, so that only window reads are measured
        // below.
        m.rowCount();
        const qint64 before = m.queriesRun();
        for (int pass = 0; pass < 3; ++pass)
            for (int r = 0; r < 1000; ++r)
                m.value(r, 1);
        // The first pass reads each window once and the other two must find everything in the
        // cache, which therefore has to hold 1000 rows. The division drops any remainder, so the
        // expected number is exact only while the window size divides 1000.
        QCOMPARE(m.queriesRun() - before, qint64(1000 / m.windowSize()));
    }

    void quickFilterFoldsGreekAndEscapesLike_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("capitals, no accents") << "ΠΑΠΑΔΟΠΟΥΛΟΣ 1";
        QTest::newRow("small, accents") << "γεωργίου";
        QTest::newRow("percent is literal") << "50%";
        // As a wildcard the underscore would match any single character between a and b, so the
        // count would no longer have to agree with a plain text search.
        QTest::newRow("underscore is literal") << "a_b";
        // Only ids can match: quantities stay below 500 and the numbers in names below 997. That
        // leaves twelve rows: 1234, 11234 and 12340 to 12349.
        QTest::newRow("an id") << "1234";
        // Matches no row, so the expected list is empty. The count of the whole table at the end
        // of the test shows that the text was only searched for and not run.
        QTest::newRow("quote") << "'; DROP TABLE GridItems; --";
    }

    void quickFilterFoldsGreekAndEscapesLike()
    {
        QFETCH(QString, typed);
        const QString f = greekFold(typed);
        // The name is compared folded on both sides, while id and quantity are matched as typed
        // against their digits. Price takes no part, so a hit on a price alone would make the
        // model's count too high.
        const QList<qint64> want = expected(
            [&](const Row &r) { return greekFold(r.name).contains(f) || QString::number(r.id).contains(typed) || QString::number(r.qty).contains(typed); },
            [](const Row &a, const Row &b) { return a.id < b.id; });
        ServerModeModel m(db(), source());
        m.setQuickFilter(typed);
        QCOMPARE(m.rowCount(), int(want.size()));
        QCOMPARE(idsOf(m, 0, 300), want.mid(0, 300));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GridItems")).toInt(), kRows + 500);
    }

    void conditionsBecomeBoundSql_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("count");
        // The expected counts come from the rows in memory, so each condition is checked against
        // the same test written in C++.
        int qty7 = 0, cheap = 0, noNote = 0, startsA = 0;
        for (const Row &r : std::as_const(m_rows)) {
            qty7 += r.qty == 7;
            cheap += r.price <= Money::fromString(u"10");
            // Repeats the rule of the setup, where ids divisible by 3 get a null note. The two
            // must be changed together.
            noNote += r.id % 3 == 0;
            startsA += greekFold(r.name).startsWith(u"αλεξ");
        }
        QTest::newRow("integer equals") << "Item_qty" << int(FilterOp::Equals) << QVariant(7) << qty7;
        // The value arrives as text and has to be compared as an amount; compared as text, 9 would
        // come after 10.
        QTest::newRow("money at most") << "Item_price" << int(FilterOp::LessOrEqual) << QVariant(QStringLiteral("10")) << cheap;
        QTest::newRow("null") << "Item_note" << int(FilterOp::IsNull) << QVariant() << noNote;
        // Typed in capitals without an accent, while the stored stem is αλεξίου in small letters,
        // so it matches only if both sides are folded.
        QTest::newRow("starts with, folded") << "Item_name" << int(FilterOp::StartsWith) << QVariant(QStringLiteral("ΑΛΕΞ")) << startsA;
        // The company is not a column of the source, so this condition is ignored and all rows of
        // company 1 remain. If it were applied it would contradict the fixed company condition and
        // leave none.
        QTest::newRow("unknown field dropped") << "Item_company" << int(FilterOp::Equals) << QVariant(2) << kRows;
    }

    void conditionsBecomeBoundSql()
    {
        QFETCH(QString, field);
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(int, count);
        ServerModeModel m(db(), source());
        m.setConditions({FilterCondition{field, FilterOp(op), value}});
        QCOMPARE(m.rowCount(), count);
    }

    void summariesAddUpTheFilteredRows()
    {
        Money sum;
        qint64 qty = 0;
        for (const Row &r : std::as_const(m_rows))
            if (r.qty < 50) {
                sum += r.price;
                qty += r.qty;
            }
        ServerModeModel m(db(), source());
        m.setConditions({FilterCondition{QStringLiteral("Item_qty"), FilterOp::Less, 50}});
        // The sums have to cover all filtered rows, not just those in the cache; no row has been
        // read at this point.
        QCOMPARE(m.summary(3).value<Money>(), sum);
        QCOMPARE(m.summary(2).toLongLong(), qty);
        // The name column has no summary set, so its result is null and not zero.
        QVERIFY(m.summary(1).isNull());
    }

    // A read that fails (here the table is renamed away under the model) is told once, in
    // Greek; the rows read before stay, the failed rows say so, and a refresh reads again.
    void failedReadsSayWhyAndTheModelRecovers_data()
    {
        QTest::addColumn<bool>("counted");
        QTest::newRow("a later page") << true;
        QTest::newRow("the count") << false;
    }

    void failedReadsSayWhyAndTheModelRecovers()
    {
        QFETCH(bool, counted);
        constexpr int rows = 500;
        // A table of its own per case: the connection keeps its statements prepared.
        const QString table = counted ? QStringLiteral("GoneAfterCount") : QStringLiteral("GoneBeforeCount");
        db().execScript(QStringLiteral("CREATE TABLE %1 (Gone_id INTEGER PRIMARY KEY, Gone_name VARCHAR(20) NOT NULL);").arg(table));
        db().transaction(Database::Mode::Write, [&] {
            for (int i = 1; i <= rows; ++i)
                db().exec(QStringLiteral("INSERT INTO %1 VALUES (:id, :n)").arg(table), {{QStringLiteral("id"), i}, {QStringLiteral("n"), QStringLiteral("Γ%1").arg(i)}});
        });
        GridColumn id(QStringLiteral("Gone_id"), QStringLiteral("Κωδ."), ColumnType::Integer);
        id.nullable = false;
        ServerModeSource s;
        s.table = table;
        s.keyField = QStringLiteral("Gone_id");
        s.columns = {id, GridColumn(QStringLiteral("Gone_name"), QStringLiteral("Όνομα"))};
        ServerModeModel m(db(), s);
        // Counts the failure signals over the whole test, so that repeated reads of failed rows
        // cannot report the same failure again unnoticed.
        QSignalSpy told(&m, &ServerModeModel::fetchFailed);
        // Caches the count and the first window while the table is still there. In the other case
        // nothing has been read before the rename, so the count itself is the first query to fail.
        if (counted) {
            QCOMPARE(m.rowCount(), rows);
            QCOMPARE(m.value(0, 1).toString(), QStringLiteral("Γ1"));
        }
        db().execScript(QStringLiteral("ALTER TABLE %1 RENAME TO %1Away;").arg(table));
        // Row 250 must lie outside the window read for row 0, or its value would come from the
        // cache and nothing would fail.
        const int row = counted ? 250 : 0;
        if (counted) {
            QVERIFY(!m.value(row, 1).isValid());
            QVERIFY(m.rowFailed(row));
            QCOMPARE(m.data(m.index(row, 1)).toString(), ServerModeModel::failedRowText());
            QCOMPARE(m.data(m.index(row, 0), Qt::ToolTipRole).toString(), m.lastError());
            const qint64 queries = m.queriesRun();
            // The neighbouring row shares the failed window, so it shows the failure text at once.
            // If each painted cell tried again, a broken table would be queried over and over.
            QCOMPARE(m.data(m.index(row + 1, 0)).toString(), ServerModeModel::failedRowText());
            QCOMPARE(m.queriesRun(), queries); // painting the failed rows reads nothing
            QVERIFY(!m.rowFailed(0));
            QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("Γ1"));
        } else {
            // A failed count gives an empty model instead of an exception, so a view on top simply
            // shows no rows.
            QCOMPARE(m.rowCount(), 0);
        }
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(), m.lastError());
        // Only the fixed Greek opening is compared, because the reason after it differs between
        // the engines.
        QVERIFY2(m.lastError().startsWith(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση των γραμμών του πίνακα: ")), qPrintable(m.lastError()));
        db().execScript(QStringLiteral("ALTER TABLE %1Away RENAME TO %1;").arg(table));
        // Failed windows are kept until a refresh, which drops them, counts again and clears the
        // error. Rows start at 0 and ids at 1, so row 250 must read Γ251.
        m.refresh();
        QCOMPARE(m.rowCount(), rows);
        QVERIFY(!m.rowFailed(row));
        QCOMPARE(m.data(m.index(row, 1)).toString(), QStringLiteral("Γ%1").arg(row + 1));
        QVERIFY(m.lastError().isEmpty());
        // Still one signal, the original failure: recovering does not send another.
        QCOMPARE(told.count(), 1);
    }

    // Table and column names become part of the SQL text and cannot be bound as values, so
    // anything that is not a plain identifier has to be turned away.
    void namesThatAreNotIdentifiersAreRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("table") << "GridItems; DROP TABLE x" << "Item_id";
        QTest::newRow("column") << "GridItems" << "Item_id) OR (1=1";
    }

    void namesThatAreNotIdentifiersAreRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        ServerModeSource s = source();
        s.table = table;
        s.columns[0].field = column;
        // The refusal comes from the constructor, so no model exists that could run a query with
        // such a name. Each row spoils one name and keeps the other as it should be.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ServerModeModel(db(), s));
    }

    void gridOnAServerModel()
    {
        // Declared before the grid, so it is destroyed after it and the grid never holds a model
        // that is already gone.
        ServerModeModel m(db(), source());
        DataGrid grid;
        grid.setModel(&m);
        QVERIFY(grid.isServerMode());
        grid.sortBy(QStringLiteral("Item_name"), Qt::DescendingOrder);
        // The grid was given a field name, and the model reports the matching position, so the
        // sort was passed on to the server and not done in the grid.
        QCOMPARE(m.sortColumn(), 1);
        grid.setQuickFilter(QStringLiteral("ζαχαρίου 5"));
        const int n = grid.filteredRowCount();
        QVERIFY(n > 0);
        // Leaves out row 1 on purpose, so the list must follow the selection itself and not the
        // range from its first row to its last.
        grid.selectRows({0, 2});
        QString list;
        QVERIFY(SelectedIdsAsListServerMode(&grid, QStringLiteral("Item_id"), list));
        // The ids are read back from the model at the same positions, so the expected text follows
        // the current sort and filter.
        QCOMPARE(list, QStringLiteral("(%1,%2)").arg(m.value(0, 0).toLongLong()).arg(m.value(2, 0).toLongLong()));
        qint64 data = 0;
        // Walks everything the grid would output. Data rows are counted apart from other kinds, so
        // the total can be checked as the filtered rows plus a single summary row.
        grid.forEachOutputRow([&](const GridOutputRow &r) {
            data += r.kind == GridOutputRow::Data;
            return true;
        });
        QCOMPARE(data, qint64(n));
        QCOMPARE(grid.outputRowCount(), qint64(n) + 1); // and the summaries
    }
};

KOVIRA_DB_TEST_MAIN(TestGridModel)
#include "tdb_grid_model.moc"
