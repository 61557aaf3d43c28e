#pragma once

// A panel that counts down from a start time (or up from it) once a second and shows the
// time as text or as a clock face; a count-down that reaches zero stops and says so once.
// The time comes from a clock the owner may replace (tests drive it), and a tick only
// repaints: it never processes pending events, so nothing else runs inside one.

#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QPoint>

#include <functional>

class QLabel;
class QTimer;

namespace kovira {

class TCountDown : public QFrame {
    Q_OBJECT
public:
    enum RunMode { Countup = 0, CountDown = 1 };
    enum Hand { Second, Minute, HourHand };
    using Clock = std::function<QDateTime()>;

    // Takes the prototype's parent, place (in its layout when it has one), size and look,
    // and hides it.
    explicit TCountDown(QWidget *prototype);
    ~TCountDown() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Hours below 24, minutes and seconds below 60; other values throw
    // std::invalid_argument and keep the previous start time.
    void SetStartTimeHMS(quint16 h, quint16 m, quint16 s);
    // Milliseconds are dropped.
    void setStarttime(const QTime &time);
    qint64 starttimeMs() const { return m_start; }
    qint64 currenttimeMs() const { return m_current; }

    bool running() const;
    RunMode runmode() const { return m_runMode; }
    void setRunmode(RunMode mode) { m_runMode = mode; }
    bool Nosound() const { return m_noSound; }
    void setNosound(bool on) { m_noSound = on; }
    bool analogClock() const { return m_analog; }
    void setAnalogClock(bool on);

    // Without a start time since the last stop, counts from 0:00:00.
    void startTimer();
    void stoptimer();

    // What is shown: the text of the digital face or of the strip under the clock face.
    QString text() const;
    // "hh:nn:ss" when the start time has hours, else "nn:ss".
    QString displayFormat() const { return m_hours ? QStringLiteral("hh:nn:ss") : QStringLiteral("nn:ss"); }
    int fittedPointSize() const { return m_pointSize; }
    int handLength(Hand hand) const;
    QPoint handEnd(Hand hand) const { return m_last[hand]; }
    QPoint center() const { return m_center; }
    QLabel *textStrip() const { return m_strip; }
    QLabel *face() const { return m_face; }
    QTimer *tickTimer() const { return m_timer; }

public Q_SLOTS:
    // One tick of the timer (public so that a driven clock can tick it).
    void tick();

Q_SIGNALS:
    void expired(TCountDown *sender);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString formatted(qint64 ms) const;
    void fitFont();
    void display();
    void drawFace();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    Clock m_clock;
    qint64 m_start = 1000, m_current = 1000;
    bool m_analog = false, m_noSound = false, m_timerSet = false, m_hours = false;
    RunMode m_runMode = CountDown;
    QTimer *m_timer = nullptr;
    QDateTime m_startTod;
    QLabel *m_face = nullptr, *m_strip = nullptr;
    QImage m_faceImage;
    QPoint m_center;
    int m_secondLen = 0, m_minuteLen = 0, m_hourLen = 0, m_textHeight = 0, m_pointSize = 6;
    QPoint m_last[3];
};

} // namespace kovira
