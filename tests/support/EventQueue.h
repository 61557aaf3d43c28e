#pragma once

// Lets the event loop run what it already holds (queued calls, zero-time timers) before a
// test reads the outcome: a marker queued now runs after them. No fixed wait.

#include <QTest>
#include <QTimer>

#include <memory>

namespace kovira::test {

inline bool runQueued(int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, [reached] { *reached = true; });
    return QTest::qWaitFor([reached] { return *reached; }, timeoutMs);
}

} // namespace kovira::test
