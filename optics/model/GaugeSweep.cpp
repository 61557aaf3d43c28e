/*
 * Animates the two axis needles and two PD bars of a gauge page as four independent tracks. open()
 * resets the tracks and sets their ends from the stored values, then each tick() advances them
 * until none is running. The text getters can be read between ticks: a needle's counter follows
 * its track, while a bar's indicator is fixed when the page opens.
 */
#include "optics/model/GaugeSweep.h"

#include "optics/model/PrescriptionRules.h"

#include <algorithm>
#include <cmath>

namespace kovira::optics {

namespace {

// A stored value as a number; no value (null, empty, not a number) is none.
bool number(const QVariant &v, double *out)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return false;
    bool ok = false;
    const QVariant n = rules::parseNumber(v.toString(), &ok);
    if (!ok || !n.isValid() || n.isNull())
        return false;
    *out = n.toDouble();
    return true;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double roundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

} // namespace

bool GaugeTrack::tick()
{
    if (!running)
        return false;
    const bool up = step > 0;
    // A track whose end is 0 stops here on its first tick, before it moves or counts.
    if (up ? value >= end : value <= end) {
        running = false;
        return false;
    }
    // The last step is cut to land on the end. With end 31.5 the value goes from 31 to 31.5, and
    // that short step still counts, giving 32.
    value = up ? std::min(value + step, end) : std::max(value + step, end);
    if (counts)
        ++counter;
    if (up ? value >= end : value <= end)
        running = false;
    return true;
}

void GaugeSweep::open(const GaugeValues &v)
{
    const bool needlesCount = !v.contactLensTab;
    auto needle = [&](Track t, const QVariant &axis, int side) {
        GaugeTrack &k = m_tracks[t];
        double a = 0;
        const bool set = number(axis, &a);
        k = GaugeTrack{};
        // Only the needle's travel is limited to the scale; the text saved below keeps the axis as
        // stored.
        k.end = set ? std::clamp(a, 0.0, AxisMax) : 0;
        k.running = true;
        k.counts = needlesCount && !v.contactLenses;
        m_counters[side] = set ? axis.toString().trimmed() : QStringLiteral("0");
    };
    needle(RightNeedle, v.rightAxis, 0);
    needle(LeftNeedle, v.leftAxis, 1);
    m_countersFixed = v.contactLenses;
    auto bar = [&](Track t, const QVariant &pd, int side, double sign) {
        GaugeTrack &k = m_tracks[t];
        double p = 0;
        const bool set = !v.contactLenses && number(pd, &p);
        k = GaugeTrack{};
        k.step = sign;
        // The limits are ordered for either sign: the right bar gets -40 to 0, the left 0 to 40. A
        // right PD of 31.5 rounds to 32 and ends at -32.
        k.end = set ? std::clamp(sign * roundAway(p), std::min(0.0, sign * PdMax), std::max(0.0, sign * PdMax)) : 0;
        k.running = !v.contactLenses && !v.contactLensTab;
        m_indicators[side] = set ? rules::display(rules::Format::Decimal, p) : QStringLiteral("0");
    };
    bar(RightBar, v.rightPd, 0, -1);
    bar(LeftBar, v.leftPd, 1, +1);
}

bool GaugeSweep::tick()
{
    // Every track must be stepped before asking whether one still runs; stopping at the first
    // running track would freeze the others.
    for (GaugeTrack &t : m_tracks)
        t.tick();
    return running();
}

bool GaugeSweep::running() const
{
    return std::any_of(std::begin(m_tracks), std::end(m_tracks), [](const GaugeTrack &t) { return t.running; });
}

QString GaugeSweep::counterText(Track needle) const
{
    const int side = needle == LeftNeedle ? 1 : 0;
    if (m_countersFixed)
        return m_counters[side];
    // Indexing by side relies on RightNeedle and LeftNeedle being the first two values of Track.
    const GaugeTrack &t = m_tracks[side];
    return QString::number(t.counts ? t.counter : 0);
}

QString GaugeSweep::indicatorText(Track bar) const { return m_indicators[bar == LeftBar ? 1 : 0]; }

} // namespace kovira::optics
