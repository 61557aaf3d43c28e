/*
 * Draws the axis dials and PD bars of a prescription and animates them from a clock. GaugePage
 * owns the widgets, a GaugeSweep and a TickSource: open() loads the sweep and starts the clock,
 * each tick advances the sweep, and display() copies its values and texts into the widgets. The
 * gauges only keep the last values and repaint, so progress lies in the sweep alone. Index 0 is
 * the right eye and 1 the left throughout.
 */
#include "optics/ui/GaugeWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace kovira {

using namespace optics;

TimerTickSource::TimerTickSource() : m_timer(std::make_unique<QTimer>())
{
    m_timer->setInterval(10);
    // Connected once; the lambda calls whatever m_onTick holds at that moment, so start() can
    // change the callback without connecting again.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_onTick)
            m_onTick();
    });
}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
TimerTickSource::~TimerTickSource() = default;

void TimerTickSource::start(std::function<void()> onTick)
{
    m_onTick = std::move(onTick);
    m_timer->start();
}

// m_onTick is kept on purpose of order: GaugePage::tick() calls stop() from inside that very
// function, and clearing it here would destroy it while it runs.
void TimerTickSource::stop() { m_timer->stop(); }

bool TimerTickSource::active() const { return m_timer->isActive(); }

AxisGauge::AxisGauge(QWidget *parent) : QWidget(parent) { setMinimumSize(320, 160); }

void AxisGauge::setNeedles(double right, double left, const QString &rightCounter, const QString &leftCounter)
{
    m_value[0] = right;
    m_value[1] = left;
    m_counter[0] = rightCounter;
    m_counter[1] = leftCounter;
    update();
}

void AxisGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const QString captions[2] = {QStringLiteral("Μοίρες Δ.Ο."), QStringLiteral("Μοίρες Α.Ο.")};
    const int w = width() / 2;
    for (int side = 0; side < 2; ++side) {
        const QRectF cell(side * w, 0, w, height());
        // Width and height both limit the radius. At 420 x 200 each half is 210 wide, so r =
        // min(105 - 14, 200 - 60) = 91 and the centre lies 14 + 91 = 105 below the top. Counter
        // and caption are placed under that centre.
        const double r = std::min(cell.width() / 2 - 14, cell.height() - 60);
        const QPointF c(cell.center().x(), cell.top() + 14 + r);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from the right end, so
        // 180 * 16 is the upper half.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180 * 16);
        // 13 major ticks, one every 15 degrees; 0 at the right end as the scale's start angle.
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        p.setFont(small);
        for (int i = 0; i <= 12; ++i) {
            const double a = qDegreesToRadians(i * 15.0);
            // Screen y grows downwards, hence the minus: at i = 6 the angle is 90 degrees and dir
            // is (0, -1), straight up.
            const QPointF dir(std::cos(a), -std::sin(a));
            p.drawLine(c + dir * (r - 8), c + dir * r);
            // Every second tick has its number, so the labels stand 30 degrees apart.
            if (i % 2 == 0) {
                const QPointF at = c + dir * (r - 18);
                p.drawText(QRectF(at.x() - 12, at.y() - 7, 24, 14), Qt::AlignCenter, QString::number(i * 15));
            }
        }
        // The needle stops at the ends of the scale; the counter below shows its own text and is
        // not held to this range.
        const double a = qDegreesToRadians(std::clamp(m_value[side], 0.0, 180.0));
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(std::cos(a), -std::sin(a)) * (r - 12));
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawEllipse(c, 4, 4);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRectF counter(c.x() - 30, c.y() + 8, 60, 22);
        p.setBrush(Qt::black);
        p.drawRect(counter);
        p.setPen(QColor(80, 255, 80));
        // Always three characters: 5 becomes 005, and of a longer text only the last three are
        // kept.
        p.drawText(counter, Qt::AlignCenter, m_counter[side].rightJustified(3, u'0').right(3));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(cell.left(), c.y() + 32, cell.width(), 18), Qt::AlignCenter, captions[side]);
    }
}

PdBar::PdBar(bool right, QWidget *parent) : QWidget(parent), m_right(right)
{
    setMinimumSize(160, 30);
    setFocusPolicy(Qt::NoFocus);
}

void PdBar::setPosition(double position)
{
    m_position = position;
    update();
}

void PdBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(8, 6, width() - 16, 8);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(track);
    // Zero lies at the right end of the right eye's bar and at the left end of the other, so the
    // two zeros face each other when the bars stand side by side.
    const double lo = m_right ? -GaugeSweep::PdMax : 0, hi = m_right ? 0 : GaugeSweep::PdMax;
    // Maps a value to a pixel linearly. A right bar 200 wide has its track from 8 to 192; with
    // PdMax at 40, a value of -30 gives 8 + 10 / 40 * 184 = 54.
    auto x = [&](double v) { return track.left() + (v - lo) / (hi - lo) * track.width(); };
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    for (int v = int(lo); v <= int(hi); v += 10) {
        p.drawLine(QPointF(x(v), track.bottom() + 1), QPointF(x(v), track.bottom() + 5));
        p.drawText(QRectF(x(v) - 12, track.bottom() + 5, 24, 12), Qt::AlignCenter, QString::number(v));
    }
    const double pos = std::clamp(m_position, lo, hi);
    p.setBrush(QColor(30, 90, 200));
    p.setPen(Qt::NoPen);
    // The fill starts at zero. On the right bar the position lies to the left of it, so the
    // smaller x is the edge: for -30 in the example above, the fill runs from 54 to 192.
    const double from = x(0), to = x(pos);
    p.drawRect(QRectF(std::min(from, to), track.top(), std::abs(to - from), track.height()));
}

GaugePage::GaugePage(const QString &prefix, bool contactLenses, QWidget *parent)
    : QWidget(parent), m_contactLenses(contactLenses), m_clock(std::make_unique<TimerTickSource>())
{
    setObjectName(prefix + QStringLiteral("_metersTab"));
    auto *root = new QVBoxLayout(this);
    m_gauge = new AxisGauge(this);
    m_gauge->setObjectName(prefix + QStringLiteral("_MoiresMeter"));
    root->addWidget(m_gauge, 1);
    // For contact lenses the entries of m_bars and m_indicators stay null, and display() relies on
    // that to leave them out.
    if (!contactLenses) {
        auto *g = new QGridLayout;
        root->addLayout(g);
        static const char *const labels[2] = {"Δ.Ο.", "Α.Ο."};
        static const char *const names[2] = {"_PDMeterRight", "_PDMeterLeft"};
        for (int side = 0; side < 2; ++side) {
            m_bars[side] = new PdBar(side == 0, this);
            m_bars[side]->setObjectName(prefix + QString::fromLatin1(names[side]));
            g->addWidget(m_bars[side], 0, side);
            auto *row = new QHBoxLayout;
            row->addWidget(new QLabel(QString::fromUtf8(labels[side]), this));
            m_indicators[side] = new QLineEdit(this);
            m_indicators[side]->setObjectName(prefix + QString::fromLatin1(names[side]) + QStringLiteral("_indic"));
            m_indicators[side]->setReadOnly(true);
            m_indicators[side]->setFocusPolicy(Qt::NoFocus);
            m_indicators[side]->setMaximumWidth(70);
            m_indicators[side]->setAlignment(Qt::AlignRight);
            row->addWidget(m_indicators[side]);
            row->addStretch(1);
            g->addLayout(row, 1, side);
        }
    }
}

// The clock's callback holds this page's address, so it must not tick once the page is being
// destroyed.
GaugePage::~GaugePage() { m_clock->stop(); }

void GaugePage::setTickSource(std::unique_ptr<TickSource> source)
{
    // A sweep in progress stays where it is until the next open() starts the new clock. source
    // must not be null, since open() and the destructor call through m_clock without a test.
    m_clock->stop();
    m_clock = std::move(source);
}

void GaugePage::open(const GaugeValues &values)
{
    GaugeValues v = values;
    // The page's own kind overrules the flag in the values, so the sweep matches the widgets that
    // were built.
    v.contactLenses = m_contactLenses;
    m_sweep.open(v);
    // Shows the opening state at once instead of after the first tick.
    display();
    m_clock->start([this] { tick(); });
}

void GaugePage::tick()
{
    const bool more = m_sweep.tick();
    // Drawn even when the sweep reports no further step, so its end values are on the screen.
    display();
    if (!more)
        m_clock->stop();
}

void GaugePage::display()
{
    m_gauge->setNeedles(m_sweep.track(GaugeSweep::RightNeedle).value, m_sweep.track(GaugeSweep::LeftNeedle).value,
                        m_sweep.counterText(GaugeSweep::RightNeedle), m_sweep.counterText(GaugeSweep::LeftNeedle));
    for (int side = 0; side < 2; ++side)
        if (m_bars[side]) {
            const auto t = side == 0 ? GaugeSweep::RightBar : GaugeSweep::LeftBar;
            m_bars[side]->setPosition(m_sweep.track(t).value);
            m_indicators[side]->setText(m_sweep.indicatorText(t));
        }
}

} // namespace kovira
