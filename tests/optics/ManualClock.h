#pragma once

// The gauges' clock in a test: it ticks only when told.
#include "optics/model/GaugeSweep.h"

#include <functional>

namespace kovira::test {

class ManualClock : public optics::TickSource {
public:
    void start(std::function<void()> onTick) override
    {
        m_onTick = std::move(onTick);
        m_active = true;
        ++starts;
    }
    void stop() override { m_active = false; }
    bool active() const override { return m_active; }
    // Ticks until the clock stops (at most `limit`); the number of ticks given.
    int runOut(int limit = 1000)
    {
        int n = 0;
        while (m_active && n < limit) {
            m_onTick();
            ++n;
        }
        return n;
    }
    void tick(int n)
    {
        for (int i = 0; i < n && m_active; ++i)
            m_onTick();
    }
    int starts = 0;

private:
    std::function<void()> m_onTick;
    bool m_active = false;
};

} // namespace kovira::test
