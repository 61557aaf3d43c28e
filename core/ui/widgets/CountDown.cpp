/*
 * A clock that counts down or up from a start time, drawn as centred text or as hands on a round
 * face. SetStartTimeHMS stores the start, startTimer notes the time of day, and each tick works
 * out m_current from the time elapsed since then and calls display. In analog mode display draws
 * into m_faceImage, which setAnalogClock prepares; otherwise paintEvent writes the text. Choose
 * the analog mode before setting the start time, because the hour hand gets its length there.
 */
#include "core/ui/widgets/CountDown.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace kovira {

namespace {

constexpr double Pi = 3.14159265358979323846;

QFont boldFont(QFont f, int points)
{
    f.setBold(true);
    f.setPointSize(points);
    return f;
}

} // namespace

// Takes the place of the prototype widget: same parent, geometry, look and layout slot. The
// prototype is only hidden, not deleted. Without one the clock is a plain widget with no parent.
TCountDown::TCountDown(QWidget *prototype) : QFrame(prototype ? prototype->parentWidget() : nullptr)
{
    if (prototype) {
        setGeometry(prototype->geometry());
        setPalette(prototype->palette());
        setAutoFillBackground(prototype->autoFillBackground());
        setFont(prototype->font());
        setSizePolicy(prototype->sizePolicy());
        setMinimumSize(prototype->minimumSize());
        setMaximumSize(prototype->maximumSize());
        if (auto *frame = qobject_cast<QFrame *>(prototype)) {
            setFrameStyle(frame->frameStyle());
            setLineWidth(frame->lineWidth());
            setMidLineWidth(frame->midLineWidth());
        }
        // Read before the prototype is hidden below. isHidden is used because a widget in a window
        // not yet shown is not visible either, though nobody hid it.
        const bool shown = !prototype->isHidden();
        // replaceWidget hands the old layout item to the caller, who must delete it; it is null
        // when the prototype was not in the layout.
        if (QWidget *host = prototype->parentWidget(); host && host->layout())
            delete host->layout()->replaceWidget(prototype, this);
        prototype->hide();
        setVisible(shown);
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TCountDown::tick);
}

TCountDown::~TCountDown() = default;

bool TCountDown::running() const { return m_timer->isActive(); }

void TCountDown::setStarttime(const QTime &time)
{
    // An invalid QTime gives -1 for each part, which becomes 65535 as quint16 and is refused with
    // the exception below.
    SetStartTimeHMS(quint16(time.hour()), quint16(time.minute()), quint16(time.second()));
}

void TCountDown::SetStartTimeHMS(quint16 h, quint16 m, quint16 s)
{
    if (h >= 24 || m >= 60 || s >= 60)
        throw std::invalid_argument("invalid time");
    // Milliseconds: 01:02:03 is 3723 seconds, so 3723000.
    m_start = (qint64(h) * 3600 + qint64(m) * 60 + s) * 1000;
    m_current = m_start;
    m_hours = h != 0;
    if (m_analog) {
        // Starts under one hour get an hour hand of length zero.
        m_hourLen = h != 0 ? width() / 5 : 0;
        fitFont();
        if (m_pointSize > 12) {
            m_pointSize = 12;
            setFont(boldFont(font(), 12));
        }
        if (m_strip)
            m_strip->setText(formatted(m_start));
    } else {
        fitFont();
    }
    display();
    m_timerSet = true;
}

// Tries even point sizes from 6 up until the sample text no longer fits, then goes back one step:
// if 14 is the first that is too big, 12 is used. The result lies between 4 and 98. m_hours must
// be set beforehand, as it picks the longer or shorter sample.
void TCountDown::fitFont()
{
    const QString sample = m_hours ? QStringLiteral("00:00:00") : QStringLiteral("00:00");
    int size = 6;
    for (;;) {
        const QFontMetrics fm(boldFont(font(), size));
        if (!(fm.horizontalAdvance(sample) < width() && fm.height() < height() && size < 100))
            break;
        size += 2;
    }
    size -= 2;
    m_pointSize = size;
    setFont(boldFont(font(), qMax(1, size)));
}

void TCountDown::setAnalogClock(bool on)
{
    delete m_strip;
    m_strip = nullptr;
    if (!on) {
        delete m_face;
        m_face = nullptr;
        m_analog = false;
        update();
        return;
    }
    m_analog = true;
    const QFont small = boldFont(font(), 6);
    const int t = QFontMetrics(small).height();
    int faceHeight = height();
    // A strip for the digits is added only when the height exceeds the width by more than a text
    // line. With a line of 15, a clock of 100 by 120 gets a strip at y 105 and a face 105 high;
    // one of 100 by 110 becomes a square of 110 without digits.
    if (height() - width() > t) {
        m_textHeight = t;
        m_strip = new QLabel(this);
        m_strip->setObjectName(QStringLiteral("Panel1"));
        m_strip->setAlignment(Qt::AlignCenter);
        m_strip->setAutoFillBackground(true);
        m_strip->setPalette(palette());
        m_strip->setFont(small);
        m_strip->setGeometry(0, height() - t, width(), t);
        m_strip->show();
        faceHeight = height() - t;
    } else {
        m_textHeight = 0;
        setFixedWidth(height());
        resize(height(), height());
    }
    if (!m_face) {
        m_face = new QLabel(this);
        m_face->setObjectName(QStringLiteral("Image1"));
    }
    m_face->setGeometry(0, 0, width(), faceHeight);
    m_face->show();
    m_faceImage = QImage(width(), faceHeight, QImage::Format_RGB32);
    m_center = QPoint(width() / 2, faceHeight / 2);
    m_secondLen = 3 * width() / 8;
    m_minuteLen = width() / 3;
    drawFace();
    // No hand has been drawn yet, so the first erase in display only touches the centre. The hands
    // appear with the next display, not here.
    for (QPoint &p : m_last)
        p = m_center;
}

void TCountDown::drawFace()
{
    m_faceImage.fill(Qt::white);
    QPainter p(&m_faceImage);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(QRect(0, 0, m_faceImage.width() - 1, m_faceImage.height() - 1));
    // The hour dots lie outside the reach of the hands, so erasing a hand leaves them alone: at
    // width 200 they sit 90 from the centre, and the second hand is 75 long.
    const int r = 9 * width() / 20;
    p.setBrush(Qt::black);
    for (int i = 1; i <= 12; ++i) {
        const double a = i * 2 * Pi / 12;
        const double x = r * std::cos(a) + m_center.x(), y = r * std::sin(a) + m_center.y();
        p.drawEllipse(QRect(QPoint(int(std::lround(x - 3)), int(std::lround(y - 3))), QPoint(int(std::lround(x + 3)), int(std::lround(y + 3)))));
    }
    p.end();
    if (m_face)
        m_face->setPixmap(QPixmap::fromImage(m_faceImage));
}

int TCountDown::handLength(Hand hand) const
{
    switch (hand) {
    case Second:
        return m_secondLen;
    case Minute:
        return m_minuteLen;
    case HourHand:
        return m_hourLen;
    }
    return 0;
}

QString TCountDown::formatted(qint64 ms) const
{
    // Negative times read as zero, and the value wraps at 24 hours, which also keeps it within
    // int.
    const QTime t = QTime(0, 0).addMSecs(int(qMax<qint64>(0, ms) % (24 * 3600 * 1000)));
    return t.toString(m_hours ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss"));
}

QString TCountDown::text() const { return formatted(m_current); }

void TCountDown::display()
{
    // No sound: nothing fills the tick sound. No event processing either: a tick repaints only.
    if (!m_analog) {
        update();
        return;
    }
    QPainter p(&m_faceImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int widths[3] = {1, 1, 3};
    // All three old hands are painted over in white before any new one is drawn; erasing them one
    // by one would cut into hands already redrawn.
    for (int hnd = 0; hnd < 3; ++hnd) {
        p.setPen(QPen(Qt::white, widths[hnd]));
        p.drawLine(m_center, m_last[hnd]);
    }
    const qint64 total = qMax<qint64>(0, m_current) / 1000;
    const double hh = double((total / 3600) % 24), mm = double((total / 60) % 60), ss = double(total % 60);
    // Degrees clockwise from twelve, each hand moving on with the smaller units: at 03:30:00 the
    // minute hand is at 180 and the hour hand at 3.5 / 12 * 360 = 105. The 90 taken off below
    // turns zero from pointing right to pointing up.
    const double angles[3] = {ss / 60 * 360, (ss / 60 + mm) / 60 * 360, ((ss / 60 + mm) / 60 + std::fmod(hh, 12)) / 12 * 360};
    const int lengths[3] = {m_secondLen, m_minuteLen, m_hourLen};
    for (int hnd = 0; hnd < 3; ++hnd) {
        const double theta = angles[hnd] < 0.01 ? 0 : angles[hnd];
        const double phi = (theta - 90) * Pi / 180;
        m_last[hnd] = QPoint(int(std::lround(m_center.x() + lengths[hnd] * std::cos(phi))), int(std::lround(m_center.y() + lengths[hnd] * std::sin(phi))));
        p.setPen(QPen(Qt::black, widths[hnd]));
        p.drawLine(m_center, m_last[hnd]);
    }
    p.end();
    if (m_face)
        m_face->setPixmap(QPixmap::fromImage(m_faceImage));
    if (m_strip)
        m_strip->setText(text());
}

void TCountDown::startTimer()
{
    // stoptimer and expiry clear m_timerSet, so starting again without a new time counts from
    // zero.
    if (!m_timerSet)
        SetStartTimeHMS(0, 0, 0);
    m_startTod = now();
    m_timer->start();
}

void TCountDown::stoptimer()
{
    m_timerSet = false;
    m_timer->stop();
}

void TCountDown::tick()
{
    // Measured from the start instead of counted per tick, so late timer events do not add up.
    const qint64 elapsed = m_startTod.msecsTo(now());
    if (m_runMode == CountDown) {
        qint64 remaining = m_start - elapsed;
        // From 10 seconds, the tick at 1000 ms leaves 9000, less 1000 is 8000, shown as 00:08. The
        // tick at 9000 ms reaches 0 and expires.
        if (remaining >= 999)
            remaining -= 1000;
        m_current = remaining;
        display();
        if (m_current <= 500) {
            // The timer is stopped and the flag cleared before the signal, so a directly connected
            // slot can set a new time and start again.
            m_timer->stop();
            m_timerSet = false;
            emit expired(this);
        }
    } else {
        m_current = m_start + elapsed + 1000;
        display();
    }
}

void TCountDown::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_analog)
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, text());
}

} // namespace kovira
