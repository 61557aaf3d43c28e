// Texts the layer keeps per thread once worked out: a column found by name in a result,
// and a statement's placeholders renamed for a batch.
#include "core/procedures/WriteBatch.h"
#include "database/Procedure.h"

#include <QtTest>

using namespace kovira;

// Qt Test pairs a slot with its _data slot by name, so the two must be renamed together. The rows
// run in the order they are added and in one thread, which lets a later row meet a text kept by an
// earlier one.
class TestStatementTexts : public QObject {
    Q_OBJECT
private slots:
    void columnIsFoundByNameInAnyCase_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        const QStringList header{QStringLiteral("voucher_id"), QStringLiteral("Voucher_StaticID"), QStringLiteral("lp1"), QStringLiteral("lp10"),
                                 QStringLiteral("Τιμή")};
        // The expected number is the zero-based place in the header list, here 1.
        QTest::newRow("as the engine spells it") << header << QStringLiteral("Voucher_StaticID") << 1;
        QTest::newRow("another case") << header << QStringLiteral("VOUCHER_staticid") << 1;
        // The lookup has to compare whole names: "lp10" also begins with "lp1", yet the answer is
        // 2 and not 3.
        QTest::newRow("a prefix of a longer name") << header << QStringLiteral("lp1") << 2;
        QTest::newRow("the longer name") << header << QStringLiteral("LP10") << 3;
        // Folding has to cover letters outside ASCII. The accent is present in both spellings, so
        // this row tests case alone.
        QTest::newRow("Greek, another case") << header << QStringLiteral("ΤΙΜΉ") << 4;
        // In ASCII "@" and "`" differ by 0x20, the same distance as "A" and "a". A fold that sets
        // this bit on every character would take "a@b" for a match and answer 0 instead of 1.
        QTest::newRow("letters only fold, not signs") << QStringList{QStringLiteral("a@b"), QStringLiteral("a`b")} << QStringLiteral("A`B") << 1;
        // The typed name holds a character outside ASCII while the column is plain ASCII, so a
        // shortcut that folds only A to Z would miss it.
        QTest::newRow("the Kelvin sign folds to k") << QStringList{QStringLiteral("k1")} << QStringLiteral("\u212A1") << 0;
        QTest::newRow("missing") << header << QStringLiteral("voucher_number") << -1;
        // The lowest index wins even though the exact spelling stands at index 1.
        QTest::newRow("the first of two that differ in case") << QStringList{QStringLiteral("Total"), QStringLiteral("total")} << QStringLiteral("total")
                                                             << 0;
    }
    void columnIsFoundByNameInAnyCase()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, name);
        QFETCH(int, column);
        ResultSet rs;
        rs.columns = columns;
        QCOMPARE(rs.column(name), column);
    }

    // Kept texts must not leak from one prefix or one statement to another.
    void placeholdersAreRenamedForEachPrefix_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("renamed");
        // The statement has a cast beside a placeholder: in ":b::numeric" only ":b" takes the
        // prefix, and the double colon stays as it is.
        const QString update = QStringLiteral("UPDATE t SET a = :a, b = :b::numeric WHERE id = :id");
        QTest::newRow("first prefix") << update << QStringLiteral("b0_") << QStringLiteral("UPDATE t SET a = :b0_a, b = :b0_b::numeric WHERE id = :b0_id");
        QTest::newRow("same text, another prefix") << update << QStringLiteral("b1_")
                                                   << QStringLiteral("UPDATE t SET a = :b1_a, b = :b1_b::numeric WHERE id = :b1_id");
        // Must stay after the "b1_" row: a text kept by statement alone would come back here with
        // "b1_" in it.
        QTest::newRow("same text and prefix again") << update << QStringLiteral("b0_")
                                                    << QStringLiteral("UPDATE t SET a = :b0_a, b = :b0_b::numeric WHERE id = :b0_id");
        QTest::newRow("another text") << QStringLiteral("INSERT INTO t (a) VALUES (:a)") << QStringLiteral("b0_")
                                      << QStringLiteral("INSERT INTO t (a) VALUES (:b0_a)");
    }
    void placeholdersAreRenamedForEachPrefix()
    {
        QFETCH(QString, sql);
        QFETCH(QString, prefix);
        QFETCH(QString, renamed);
        QCOMPARE(WriteBatch::prefixed(sql, prefix), renamed);
    }
};

QTEST_GUILESS_MAIN(TestStatementTexts)
#include "tst_statement_texts.moc"
