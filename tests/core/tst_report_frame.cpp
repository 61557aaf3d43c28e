// The report frame's filter state without widgets: the storage list's text under each rule
// and the period that keeps its order.
#include "core/model/report/ReportFrame.h"

#include <QTest>

using namespace kovira;
using namespace kovira::report;

namespace {
// Checks two pieces of filter logic from tables, with no window. StorageChecks is given the
// storages and a sequence of clicks, then asked for its text of ids; the re-check rule given at
// construction decides what happens when the last check goes. The period functions get a start and
// an end date and adjust them in place, so the test compares the same two variables afterwards.
QList<StorageEntry> storages()
{
    // Ids 5 and 9 share a title on purpose. The text finds ids by title, so the second of them
    // comes out as 5.
    return {{3, QStringLiteral("Κεντρική")}, {5, QStringLiteral("Βόρεια")}, {8, QStringLiteral("Νότια")}, {9, QStringLiteral("Βόρεια")}};
}
} // namespace

class ReportFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Steps: "a" select all, "n" uncheck all, "+i"/"-i" a click on item i, "g:titles" a shop
    // group with those storage titles ("g:" an empty or cleared group).
    void storageString_data()
    {
        QTest::addColumn<bool>("recheck");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        // The expected texts end in a blank after the last id; with nothing checked there is no
        // blank either.
        QTest::newRow("three checked") << false << QStringList{QStringLiteral("+0"), QStringLiteral("+1"), QStringLiteral("+2")} << "3,5,8 ";
        QTest::newRow("duplicate title takes the first id") << false << QStringList{QStringLiteral("+3")} << "5 ";
        QTest::newRow("all with a duplicate") << false << QStringList{QStringLiteral("a")} << "3,5,8,5 ";
        QTest::newRow("nothing checked") << false << QStringList{} << "";
        QTest::newRow("uncheck all stays empty under either rule") << true << QStringList{QStringLiteral("a"), QStringLiteral("n")} << "";
        QTest::newRow("last one unchecked, no re-check") << false << QStringList{QStringLiteral("+1"), QStringLiteral("-1")} << "";
        // Unchecking the last item by a click brings all four back under this rule, while the "n"
        // step above stays empty under the same rule.
        QTest::newRow("last one unchecked, re-check") << true << QStringList{QStringLiteral("+1"), QStringLiteral("-1")} << "3,5,8,5 ";
        QTest::newRow("group leaves exactly its storages") << false << QStringList{QStringLiteral("a"), QStringLiteral("g:Νότια|Κεντρική")} << "3,8 ";
        QTest::newRow("group without storages, no re-check") << false << QStringList{QStringLiteral("a"), QStringLiteral("g:")} << "";
        QTest::newRow("group without storages, re-check") << true << QStringList{QStringLiteral("g:")} << "3,5,8,5 ";
    }

    void storageString()
    {
        QFETCH(bool, recheck);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        StorageChecks checks(recheck);
        // The storages come first, since the steps refer to items by their position in this list.
        checks.setStorages(storages());
        // The signed clicks are the fallback: "+3" is cut to item 3, and its sign says whether it
        // gets checked. For "g:" the empty parts are skipped, so the group is an empty list and
        // not one blank title.
        for (const QString &step : steps) {
            if (step == QLatin1String("a"))
                checks.selectAll();
            else if (step == QLatin1String("n"))
                checks.deselectAll();
            else if (step.startsWith(QLatin1String("g:")))
                checks.applyGroup(step.mid(2).split(u'|', Qt::SkipEmptyParts));
            else
                checks.toggle(step.mid(1).toInt(), step.startsWith(u'+'));
        }
        QCOMPARE(checks.storageString(), expected);
    }

    void periodKeepsItsOrder_data()
    {
        QTest::addColumn<bool>("startMoved"); // which edit the user changed
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("startAfter");
        QTest::addColumn<QDate>("endAfter");
        // a is the earlier date and b the later one, so b, a is a period in the wrong order.
        const QDate a(2026, 3, 1), b(2026, 3, 10);
        // The date the user moved wins and the other follows: start 10 March with end 1 March
        // becomes 10 March for both.
        QTest::newRow("start after the end moves the end") << true << b << a << b << b;
        QTest::newRow("end before the start moves the start") << false << b << a << a << a;
        QTest::newRow("equal dates stay") << true << a << a << a << a;
        QTest::newRow("in order nothing moves") << false << a << b << a << b;
        // An invalid QDate sorts before every valid one, so a bare start > end test would
        // overwrite the empty end.
        QTest::newRow("an empty end stays empty") << true << b << QDate() << b << QDate();
        QTest::newRow("an empty start stays empty") << false << QDate() << a << QDate() << a;
    }

    void periodKeepsItsOrder()
    {
        QFETCH(bool, startMoved);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, startAfter);
        QFETCH(QDate, endAfter);
        // Which function runs matters only for dates out of order: the same pair b, a ends as b, b
        // or as a, a.
        if (startMoved)
            startChanged(start, end);
        else
            endChanged(start, end);
        QCOMPARE(start, startAfter);
        QCOMPARE(end, endAfter);
    }
};

QTEST_MAIN(ReportFrameTest)
#include "tst_report_frame.moc"
