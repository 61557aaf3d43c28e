// Reading a large result straight from the engine gives every cell the type and value
// the driver gives it, and leaves the statement ready to run again.
#include "database/SqliteRead.h"
#include "tests/support/TestMain.h"

#include <QSqlRecord>

using namespace kovira;

namespace {

// Mixed columns: a NUMERIC that holds whole and fractional numbers, texts with Greek,
// empty and NULL values, a blob, a date as the layer stores it.
const QString createTable = QStringLiteral(
    "CREATE TABLE TestMixed (Mixed_id INTEGER NOT NULL, Mixed_amount NUMERIC(15,4), Mixed_real DOUBLE PRECISION,"
    " Mixed_text VARCHAR(50), Mixed_date DATE, Mixed_blob %1)");
// The last two columns have no table column behind them: joined is an expression, NULL wherever
// Mixed_text is NULL, and absent is a bare NULL. ORDER BY is needed because the two readings are
// compared row by row by position.
const QString selectRows = QStringLiteral(
    "SELECT Mixed_id, Mixed_amount, Mixed_real, Mixed_text, Mixed_date, Mixed_blob, Mixed_text || '-' || Mixed_id AS joined,"
    " NULL AS absent FROM TestMixed WHERE Mixed_id >= :from ORDER BY Mixed_id");

struct Row {
    qint64 id;
    QVariant amount, real, text, date, blob;
};

// Null is printed separately because toString gives the same empty text for a NULL and for an
// empty string.
QString describe(const QVariant &v)
{
    return QStringLiteral("%1 %2 null=%3").arg(QString::fromLatin1(v.metaType().name()), v.toString()).arg(v.isNull());
}

} // namespace

class TestSqliteRows : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the data rows, which only read the table, so they all share these five
    // rows.
    void initTestCase()
    {
        const Engine e = m_db.db().engine();
        // The blob type differs by engine, as PostgreSQL has no BLOB type.
        m_db.db().execScript(createTable.arg(e == Engine::SQLite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")) + QStringLiteral(";\n"));
        const QVariant null(QMetaType::fromType<QString>());
        // Row 2 passes a null QString and row 3 an empty one. The amount in row 5 uses all 15
        // digits of NUMERIC(15,4), 11 before the point and 4 after.
        const QList<Row> rows = {
            {1, 12, 0.5, QStringLiteral("Πελάτης Α"), QStringLiteral("2025-03-01"), QByteArray("\x01\x02", 2)},
            {2, 12.25, -3.0, QString(), QStringLiteral("2025-12-31"), QVariant(QMetaType::fromType<QByteArray>())},
            {3, QVariant(QMetaType::fromType<double>()), 1e-7, QStringLiteral(""), null, QByteArray("x")},
            {4, -0.0001, 0.0, QStringLiteral("ςΣάΆ ü"), QStringLiteral("2024-02-29"), QByteArray()},
            {5, 99999999999.9999, 2.5, QStringLiteral("Πελάτης Α"), null, QVariant(QMetaType::fromType<QByteArray>())},
        };
        for (const Row &r : rows)
            m_db.db().exec(QStringLiteral("INSERT INTO TestMixed VALUES (:i, :a, :r, :t, :d, :b)"),
                           {{QStringLiteral("i"), r.id}, {QStringLiteral("a"), r.amount}, {QStringLiteral("r"), r.real},
                            {QStringLiteral("t"), r.text}, {QStringLiteral("d"), r.date}, {QStringLiteral("b"), r.blob}});
    }

    void readsAsTheDriver_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("rows");
        // No id reaches 9, so both ways of reading must cope with an empty result.
        QTest::newRow("none") << 9 << 0;
        QTest::newRow("one") << 5 << 1;
        QTest::newRow("two") << 4 << 2;
        QTest::newRow("all") << 1 << 5;
    }
    // Collects the driver's values first, then reads the same query through SqliteRows and checks
    // it cell by cell against them.
    void readsAsTheDriver()
    {
        QFETCH(int, from);
        QFETCH(int, rows);
        Database &db = m_db.db();
        const Binds binds{{QStringLiteral("from"), from}};
        // Twice each way, in turn: the statement is the layer's, reused every time.
        for (int round = 0; round < 2; ++round) {
            QList<QVariantList> expected;
            QSqlQuery &q = db.exec(selectRows, binds);
            const int width = q.record().count();
            while (q.next()) {
                QVariantList r;
                for (int c = 0; c < width; ++c)
                    r << q.value(c);
                expected << r;
            }
            // Ends the result so the statement can run again; the values wanted later are already
            // copied into expected.
            q.finish();
            // Also protects the loop below, where expected is indexed by any position under rows.
            QCOMPARE(expected.size(), rows);

            SqliteRows read(db.execStreamed(selectRows, binds));
            // Only SQLite is read directly; on another engine the same comparisons still run.
            QCOMPARE(read.direct(), db.engine() == Engine::SQLite);
            int at = 0;
            while (read.next()) {
                QVERIFY2(at < rows, "more rows than the driver reads");
                for (int c = 0; c < width; ++c) {
                    const QVariant want = expected.at(at).at(c), got = read.value(c);
                    const QByteArray where = QStringLiteral("row %1 column %2: %3 against %4").arg(at).arg(c).arg(describe(got), describe(want)).toUtf8();
                    // The type is compared on its own because QVariant equality converts between
                    // numeric types, so an integer 12 would equal a double 12.0.
                    QVERIFY2(got.metaType() == want.metaType(), where.constData());
                    QVERIFY2(got.isNull() == want.isNull(), where.constData());
                    QVERIFY2(got == want, where.constData());
                    if (want.typeId() == QMetaType::QString)
                        QVERIFY2(got.toString().isNull() == want.toString().isNull(), where.constData());
                    // sameText may say yes only for a non-null string, so numbers, blobs and NULLs
                    // must give false even against their own value.
                    const bool text = want.typeId() == QMetaType::QString && !want.isNull();
                    QVERIFY2(read.sameText(c, want) == text, where.constData());
                    // This text is in no row but differs from a stored one only in its last
                    // letter, at the same length.
                    QVERIFY(!read.sameText(c, QStringLiteral("Πελάτης Β")));
                    // The value offered is only a candidate: whether it matches or not, the result
                    // must be the cell's own value.
                    QVERIFY2(read.valueOrSame(c, want) == got && read.valueOrSame(c, QStringLiteral("Πελάτης Β")) == got, where.constData());
                    // Ids run without gaps, so at + from is the id of this row: from 4 at position
                    // 1 gives 5. A number must not count as same text even in the id column.
                    QVERIFY(!read.sameText(c, QVariant(qlonglong(at + from))));
                }
                ++at;
            }
            // The check inside the loop catches extra rows, this one catches missing rows.
            QCOMPARE(at, rows);
            QVERIFY(!read.next()); // past the end it stays there
            // Runs the query again while read is still in scope, right after it reached the end.
            db.exec(selectRows, binds).finish();
        }
    }

private:
    test::TestDatabase m_db{false};
};

KOVIRA_DB_TEST_MAIN(TestSqliteRows)
#include "tdb_sqlite_rows.moc"
