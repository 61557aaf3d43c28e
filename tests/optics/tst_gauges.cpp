// The axis and PD gauges of a prescription's pages, on a clock ticked by hand: how many ticks
// a sweep takes, where it ends and that the clock stops.
#include "optics/model/GaugeSweep.h"
#include "optics/ui/GaugeWidgets.h"
#include "tests/optics/ManualClock.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace kovira;
using namespace kovira::optics;
using kovira::test::ManualClock;

namespace {


// An invalid QVariant, which is how a missing axis or PD reaches the page.
QVariant none() { return QVariant(); }

} // namespace

// Each test hands its page a ManualClock, so a sweep advances only when the test ticks it and no
// real time passes. Index 0 is the right eye and 1 the left.
class TestGauges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sweepEndsOnItsScale_data()
    {
        QTest::addColumn<QVariant>("axis");
        QTest::addColumn<QVariant>("pd");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("needle");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<double>("bar"); // the right bar: PDs run towards -40
        // The longest track sets the length of the sweep: the bar reaches 32 and holds there while
        // the needle goes on to 90.
        QTest::newRow("axis 90, PD 32") << QVariant(90) << QVariant(32) << 90 << 90.0 << "90" << -32.0;
        // The bar moves in whole steps and ends on the first one at or past the value, so 31.6
        // takes 32 ticks and rests at -32. The needle stopped at 10 long before.
        QTest::newRow("PD 31.6 ends at -32") << QVariant(10) << QVariant(31.6) << 32 << 10.0 << "10" << -32.0;
        // The clock still starts with nothing to show, and it takes one tick to find that out and
        // stop.
        QTest::newRow("empty values stop at the first tick") << none() << none() << 1 << 0.0 << "0" << 0.0;
        QTest::newRow("an empty text is no value") << QVariant(QString()) << QVariant(QStringLiteral(" ")) << 1 << 0.0 << "0" << 0.0;
        QTest::newRow("axis 181 stops at 180") << QVariant(181) << none() << 180 << 180.0 << "180" << 0.0;
        QTest::newRow("PD 45 stops at the end of the bar") << none() << QVariant(45) << 40 << 0.0 << "0" << -40.0;
        // A needle takes its exact value on the last step, 45.5 at tick 46, while the counter
        // shows the whole number 46. The decimal comma in the text is accepted.
        QTest::newRow("a fractional axis ends on its value") << QVariant(QStringLiteral("45,5")) << none() << 46 << 45.5 << "46" << 0.0;
    }
    void sweepEndsOnItsScale()
    {
        QFETCH(QVariant, axis);
        QFETCH(QVariant, pd);
        GaugePage page(QStringLiteral("makran"), false);
        // The page takes ownership through the unique_ptr; the raw pointer is kept to drive the
        // clock while the page lives.
        auto *clock = new ManualClock;
        page.setTickSource(std::unique_ptr<TickSource>(clock));
        // The order is right axis, left axis, right PD, left PD. Both eyes get the same values, so
        // one expected needle serves for both.
        page.open({axis, axis, pd, pd});
        QVERIFY(clock->active());
        QCOMPARE(page.gauge()->needle(0), 0.0);
        QCOMPARE(page.gauge()->counter(0), QStringLiteral("0"));
        // Ticks until the clock stops and returns how many ticks that took.
        const int ticks = clock->runOut();
        QVERIFY2(!clock->active(), "the clock runs on");
        QTEST(ticks, "ticks");
        QTEST(page.gauge()->needle(0), "needle");
        QTEST(page.gauge()->needle(1), "needle");
        QTEST(page.gauge()->counter(0), "counter");
        QTEST(page.bar(0)->position(), "bar");
        QFETCH(double, bar);
        // The left bar mirrors the right one: a PD of 32 rests at -32 on the right and +32 on the
        // left.
        QCOMPARE(page.bar(1)->position(), -bar);
    }

    void indicatorsShowTheStoredPd()
    {
        GaugePage page(QStringLiteral("plhsion"), false);
        auto *clock = new ManualClock;
        page.setTickSource(std::unique_ptr<TickSource>(clock));
        // No tick is given here, so the indicators must be filled by open() itself. They show the
        // stored 31.6 with two decimals, not the 32 at which its bar would end.
        page.open({QVariant(20), none(), QVariant(31.6), none()});
        QCOMPARE(page.indicator(0)->text(), QStringLiteral("31,60"));
        QCOMPARE(page.indicator(1)->text(), QStringLiteral("0"));
        QCOMPARE(page.indicator(0)->objectName(), QStringLiteral("plhsion_PDMeterRight_indic"));
    }

    void openingAgainRestartsFromZero()
    {
        GaugePage page(QStringLiteral("makran"), false);
        auto *clock = new ManualClock;
        page.setTickSource(std::unique_ptr<TickSource>(clock));
        page.open({QVariant(90), QVariant(60), QVariant(30), QVariant(30)});
        // Stops midway: both needles are at 50, short of their ends at 90 and 60.
        clock->tick(50);
        QCOMPARE(page.gauge()->needle(0), 50.0);
        QCOMPARE(page.gauge()->counter(1), QStringLiteral("50"));
        page.open({QVariant(90), QVariant(60), QVariant(30), QVariant(30)});
        QCOMPARE(page.gauge()->needle(0), 0.0);
        QCOMPARE(page.bar(0)->position(), 0.0);
        QCOMPARE(clock->starts, 2);
        // A full 90 ticks, not the 40 that were left of the interrupted sweep.
        QCOMPARE(clock->runOut(), 90);
        QCOMPARE(page.gauge()->counter(1), QStringLiteral("60"));
    }

    // The contact-lens page: the counters show the axes at once, no bars; on the contact-lens
    // tab the other pages' counters stay at 0 and their bars do not move.
    void contactLenses()
    {
        GaugePage page(QStringLiteral("fakoi"), true);
        auto *clock = new ManualClock;
        page.setTickSource(std::unique_ptr<TickSource>(clock));
        // Without bars the lookup returns null, so callers must check it on this page before
        // asking for a position.
        QVERIFY(!page.bar(0));
        page.open({QVariant(QStringLiteral("170")), QVariant(QStringLiteral("5")), none(), none()});
        QCOMPARE(page.gauge()->counter(0), QStringLiteral("170"));
        QCOMPARE(page.gauge()->counter(1), QStringLiteral("5"));
        clock->tick(3);
        QCOMPARE(page.gauge()->needle(0), 3.0);
        QCOMPARE(page.gauge()->counter(0), QStringLiteral("170"));
        // 3 ticks were already given, and the longer axis, 170, needs 167 more. The counter has
        // shown 170 since the page opened, but the needle still sweeps.
        QCOMPARE(clock->runOut(), 167);

        // Uses the sweep without a page. The last two values say that this is not the contact-lens
        // page but that the contact-lens tab is the one shown.
        GaugeSweep s;
        s.open({QVariant(30), QVariant(30), QVariant(30), QVariant(30), false, true});
        for (int i = 0; i < 30; ++i)
            s.tick();
        QVERIFY(!s.running());
        QCOMPARE(s.track(GaugeSweep::RightNeedle).value, 30.0);
        QCOMPARE(s.counterText(GaugeSweep::RightNeedle), QStringLiteral("0"));
        QCOMPARE(s.track(GaugeSweep::RightBar).value, 0.0);
    }

    // Saves two pictures for viewing by eye; the test itself checks just that they could be
    // written.
    void pictures()
    {
        GaugePage page(QStringLiteral("makran"), false);
        auto *clock = new ManualClock;
        page.setTickSource(std::unique_ptr<TickSource>(clock));
        page.resize(520, 320);
        page.open({QVariant(120), QVariant(45), QVariant(32), QVariant(31)});
        // At 20 ticks no needle or bar has reached its end, the smallest being the left PD of 31.
        clock->tick(20);
        const QString dir = QDir::tempPath() + QStringLiteral("/kovira-shots");
        QDir().mkpath(dir);
        QVERIFY(page.grab().save(dir + QStringLiteral("/gauge-mid-sweep.png")));
        clock->runOut();
        QVERIFY(page.grab().save(dir + QStringLiteral("/gauge-at-rest.png")));
    }
};

QTEST_MAIN(TestGauges)
#include "tst_gauges.moc"
