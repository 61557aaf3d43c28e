#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// The sweep of the prescription's axis needles and PD bars: each track moves one step per
// tick of one clock until it reaches its end, which lies on its scale. Widgets only show it.
namespace kovira::optics {

struct GaugeTrack {
    double value = 0;
    double end = 0;
    double step = 1;    // +1 for needles and the left bar, -1 for the right bar
    bool running = false;
    bool counts = false; // a needle whose counter counts the steps
    int counter = 0;

    // One step towards the end; stops at (or, for a fractional end, on) the end. False when
    // the track has stopped.
    bool tick();
};

// What a gauge page shows when it is opened: the section's axes and PDs as stored (no value:
// a null variant). `contactLenses`: the contact-lens page (no bars, counters show the axes
// at once); `contactLensTab`: the main tab "Φακοί Επαφής" is the one selected.
struct GaugeValues {
    QVariant rightAxis, leftAxis, rightPd, leftPd;
    bool contactLenses = false;
    bool contactLensTab = false;
};

class GaugeSweep {
public:
    enum Track { RightNeedle, LeftNeedle, RightBar, LeftBar, TrackCount };

    // Starts a sweep from 0 (an opening restarts it).
    void open(const GaugeValues &values);
    // One tick of the clock; false once every track has stopped.
    bool tick();
    bool running() const;

    const GaugeTrack &track(Track t) const { return m_tracks[t]; }
    // The three-digit counters and the PD indicators as shown.
    QString counterText(Track needle) const;
    QString indicatorText(Track bar) const;

    // The scales' ends.
    static constexpr double AxisMax = 180, PdMax = 40;

private:
    GaugeTrack m_tracks[TrackCount];
    QString m_counters[2]; // the contact-lens page: the axes' texts, shown at once
    QString m_indicators[2];
    bool m_countersFixed = false;
};

// The clock that drives a sweep: a 10 ms timer in the program; tests tick by hand.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

} // namespace kovira::optics
