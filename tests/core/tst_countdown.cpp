// The countdown panel on a driven clock: what it shows, when a count-down expires (once),
// the display formats and the clock face's geometry.
#include "core/ui/widgets/CountDown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace kovira;

namespace {

// A placeholder panel and the countdown laid over it, on a clock the test moves.
struct Driven {
    // Owns the placeholder as its child, so the raw pointer below stays good for as long as the
    // struct does.
    QWidget host;
    QFrame *placeholder;
    TCountDown *cd;
    QDateTime base{QDate(2026, 3, 2), QTime(10, 0)};
    // Milliseconds since `base`. The clock reads it afresh at each call, so a test moves time by
    // assigning here and then calling tick().
    qint64 at = 0;

    explicit Driven(QSize size = QSize(120, 40))
    {
        host.resize(400, 300);
        placeholder = new QFrame(&host);
        // The geometry is set before the countdown is made, because the countdown is laid over the
        // placeholder and takes its size from it.
        placeholder->setGeometry(QRect(QPoint(10, 10), size));
        cd = new TCountDown(placeholder);
        // The function holds this object's address, so a Driven has to stay where it was built.
        cd->setClock([this] { return base.addMSecs(at); });
    }
    // Ticks at `first`, then every second, until the count stops or `limit` passes.
    qint64 runUntilStopped(qint64 first, qint64 limit)
    {
        // The member itself is the loop variable, so the clock moves along with the loop and still
        // stands at the moment of expiry on return.
        for (at = first; at <= limit; at += 1000) {
            cd->tick();
            if (!cd->running())
                return at;
        }
        // Still running at the limit. No tick time is negative, so -1 cannot be mistaken for one.
        return -1;
    }
};

// Counts the user events that reach it and hands all others to QObject.
class Counter : public QObject {
public:
    int events = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestCountDown : public QObject {
    Q_OBJECT

private slots:
    // With 300000 ms to go, a first tick at 1000 leaves 299000, and one second taken off shows
    // 04:58. At 298000 there are 2000 ms left, which is too much to expire; at 299000 there are
    // 1000, so it ends there.
    void fiveMinutesExpiresOnceAtTheLastSecond_data()
    {
        QTest::addColumn<qint64>("firstTick");
        QTest::addColumn<qint64>("expiresAt");
        QTest::addColumn<QString>("firstShown");
        // Expiry comes at the first tick with at most 1.5 s left before the second is taken off.
        QTest::newRow("ticks on the second") << qint64(1000) << qint64(299000) << QStringLiteral("04:58");
        // Here 298500 ms are left at the first tick, and less one second that is 297.5 s, shown as
        // 04:57. The tick at 298500 finds exactly 1500 ms left, the edge that still counts as
        // expired.
        QTest::newRow("ticks half a second late") << qint64(1500) << qint64(298500) << QStringLiteral("04:57");
        QTest::newRow("1.4 s left expires") << qint64(1600) << qint64(298600) << QStringLiteral("04:57");
    }
    void fiveMinutesExpiresOnceAtTheLastSecond()
    {
        QFETCH(qint64, firstTick);
        QFETCH(qint64, expiresAt);
        QFETCH(QString, firstShown);
        Driven d;
        QSignalSpy expired(d.cd, &TCountDown::expired);
        d.cd->SetStartTimeHMS(0, 5, 0);
        QCOMPARE(d.cd->text(), QStringLiteral("05:00"));
        QCOMPARE(d.cd->displayFormat(), QStringLiteral("nn:ss"));
        d.cd->startTimer();
        QVERIFY(d.cd->running());
        d.at = firstTick;
        d.cd->tick();
        QCOMPARE(d.cd->text(), firstShown);
        // Starting one second after the first tick keeps the ticks in step with it. The limit lies
        // well past the five minutes, so a count that fails to expire ends in -1 and not in an
        // endless loop.
        QCOMPARE(d.runUntilStopped(firstTick + 1000, 400000), expiresAt);
        QCOMPARE(expired.count(), 1);
        QCOMPARE(expired.first().first().value<TCountDown *>(), d.cd);
        QCOMPARE(d.cd->text(), QStringLiteral("00:00"));
        // Stopped by the expiry: the timer fires no more, so the event stays single.
        QVERIFY(!d.cd->tickTimer()->isActive());
    }

    void formatAndHourHandFollowTheHours_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hourHand");
        QTest::newRow("minutes only") << 0 << 5 << 0 << "nn:ss" << "05:00" << false;
        QTest::newRow("seconds only") << 0 << 0 << 45 << "nn:ss" << "00:45" << false;
        QTest::newRow("with hours") << 1 << 2 << 3 << "hh:nn:ss" << "01:02:03" << true;
    }
    void formatAndHourHandFollowTheHours()
    {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QFETCH(bool, hourHand);
        // Taller than wide, so the clock face gets the text strip that is read below.
        Driven d(QSize(100, 140));
        d.cd->setAnalogClock(true);
        d.cd->SetStartTimeHMS(quint16(h), quint16(m), quint16(s));
        QCOMPARE(d.cd->displayFormat(), format);
        QCOMPARE(d.cd->text(), shown);
        QCOMPARE(d.cd->textStrip()->text(), shown);
        // The lengths follow from the 100 pixel width in whole numbers: 20 for the hour hand, 37
        // for the second hand and 33 for the minute hand. Without hours the hour hand has length
        // 0.
        QCOMPARE(d.cd->handLength(TCountDown::HourHand), hourHand ? 100 / 5 : 0);
        QCOMPARE(d.cd->handLength(TCountDown::Second), 3 * 100 / 8);
        QCOMPARE(d.cd->handLength(TCountDown::Minute), 100 / 3);
        // The strip's text never grows past 12 points on the clock face.
        QVERIFY(d.cd->fittedPointSize() <= 12);
    }

    void fontGrowsToThePanel()
    {
        Driven small(QSize(60, 20)), large(QSize(300, 120));
        small.cd->SetStartTimeHMS(0, 1, 0);
        large.cd->SetStartTimeHMS(0, 1, 0);
        QVERIFY(small.cd->fittedPointSize() < large.cd->fittedPointSize());
        QVERIFY(large.cd->fittedPointSize() < 100);
        const QFontMetrics fm(large.cd->font());
        // The text has to fit the panel's width at the size chosen, not merely be larger than in
        // the small one.
        QVERIFY(fm.horizontalAdvance(QStringLiteral("00:00")) < 300);
    }

    // A height of 160 over a width of 100 leaves 60 for the strip. With 104 only 4 would be left,
    // so the panel becomes 104 x 104 and has no strip; 150 x 90 becomes 90 x 90.
    void faceGetsAStripOnlyWhenTallEnough_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("strip");
        QTest::newRow("taller than wide") << QSize(100, 160) << true;
        QTest::newRow("nearly square becomes square") << QSize(100, 104) << false;
        QTest::newRow("wider than tall becomes square") << QSize(150, 90) << false;
    }
    void faceGetsAStripOnlyWhenTallEnough()
    {
        QFETCH(QSize, size);
        QFETCH(bool, strip);
        Driven d(size);
        d.cd->setAnalogClock(true);
        QCOMPARE(d.cd->textStrip() != nullptr, strip);
        if (strip) {
            // Face and strip share the full height between them, with no gap.
            QCOMPARE(d.cd->face()->height() + d.cd->textStrip()->height(), size.height());
        } else {
            QCOMPARE(d.cd->width(), size.height());
            QCOMPARE(d.cd->face()->height(), size.height());
        }
        // Going back to plain text must take both parts away again, and the getters then return
        // null.
        d.cd->setAnalogClock(false);
        QVERIFY(!d.cd->textStrip());
        QVERIFY(!d.cd->face());
    }

    void handsPointAtTheTime()
    {
        Driven d(QSize(100, 160));
        d.cd->setAnalogClock(true);
        d.cd->setRunmode(TCountDown::Countup);
        d.cd->SetStartTimeHMS(2, 0, 14);
        d.cd->startTimer();
        d.cd->tick(); // 0 s elapsed: start + 1 s = 2:00:15
        QCOMPARE(d.cd->text(), QStringLiteral("02:00:15"));
        const QPoint c = d.cd->center();
        // Fifteen seconds: straight to the right; the hour hand near two o'clock.
        QCOMPARE(d.cd->handEnd(TCountDown::Second), QPoint(c.x() + d.cd->handLength(TCountDown::Second), c.y()));
        const QPoint hour = d.cd->handEnd(TCountDown::HourHand);
        // Screen y grows downwards, so a smaller y is above the centre: up and to the right, as
        // two o'clock asks.
        QVERIFY(hour.x() > c.x() && hour.y() < c.y());
    }

    // With no start time set nothing is left to count, which is already within the 1.5 s limit, so
    // the first tick ends it.
    void startWithoutStartTimeExpiresAtFirstTick()
    {
        Driven d;
        QSignalSpy expired(d.cd, &TCountDown::expired);
        d.cd->startTimer();
        QCOMPARE(d.cd->text(), QStringLiteral("00:00"));
        d.at = 1000;
        d.cd->tick();
        QCOMPARE(expired.count(), 1);
        QVERIFY(!d.cd->running());
    }

    void countUpNeverExpires()
    {
        Driven d;
        QSignalSpy expired(d.cd, &TCountDown::expired);
        d.cd->setRunmode(TCountDown::Countup);
        d.cd->SetStartTimeHMS(0, 0, 10);
        d.cd->startTimer();
        QCOMPARE(d.runUntilStopped(1000, 3000 * 1000), qint64(-1));
        QCOMPARE(expired.count(), 0);
        // Start 10 s, plus 3000 s elapsed at the last tick, plus the one second each shown time
        // runs ahead: 3011000 ms.
        QCOMPARE(d.cd->currenttimeMs(), qint64(10 + 3000 + 1) * 1000);
    }

    // Each row puts one part a single step past its range and leaves the others at zero, so the
    // refusal can only come from that part.
    void invalidTimeIsRefusedAndKeepsThePrevious_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::newRow("60 minutes") << 0 << 60 << 0;
        QTest::newRow("60 seconds") << 0 << 0 << 60;
        QTest::newRow("24 hours") << 24 << 0 << 0;
    }
    void invalidTimeIsRefusedAndKeepsThePrevious()
    {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        Driven d;
        d.cd->SetStartTimeHMS(0, 7, 0);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, d.cd->SetStartTimeHMS(quint16(h), quint16(m), quint16(s)));
        // The earlier 7 minutes, 420000 ms, must survive: the new time has to be checked before
        // anything is stored or shown.
        QCOMPARE(d.cd->starttimeMs(), qint64(7 * 60 * 1000));
        QCOMPARE(d.cd->text(), QStringLiteral("07:00"));
    }

    // If a tick ran the event loop, other handlers could run in the middle of it. A user event
    // posted beforehand gives that away, as it would be delivered during the tick.
    void aTickProcessesNoPendingEvents()
    {
        Driven d(QSize(100, 160));
        d.cd->setAnalogClock(true);
        d.cd->SetStartTimeHMS(0, 1, 0);
        d.cd->startTimer();
        Counter counter;
        // The event queue takes ownership of the event, so it has to be allocated with new.
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        d.at = 1000;
        d.cd->tick();
        QCOMPARE(counter.events, 0);
        // Delivering it now proves that the event was really waiting, so the zero above means
        // something.
        QCoreApplication::sendPostedEvents(&counter);
        QCOMPARE(counter.events, 1);
    }

    void takesThePlaceholdersPlace()
    {
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        auto *placeholder = new QFrame(&host);
        placeholder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(placeholder);
        // Shown before the countdown exists, so the countdown has to make itself visible; it
        // cannot rely on the host being shown later.
        host.show();
        auto *cd = new TCountDown(placeholder);
        QCOMPARE(layout->indexOf(cd), 0);
        QCOMPARE(layout->indexOf(placeholder), -1);
        // The placeholder leaves the layout and is hidden but not deleted; its frame style can
        // still be read below.
        QVERIFY(placeholder->isHidden());
        QVERIFY(cd->isVisible());
        QCOMPARE(cd->frameStyle(), placeholder->frameStyle());
    }
};

QTEST_MAIN(TestCountDown)
#include "tst_countdown.moc"
