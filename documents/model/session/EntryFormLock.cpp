/*
 * Keeps one process-wide flag, enabled at the start, and hands it to a single replaceable
 * callback, both whenever the flag is set and immediately on registration.
 */
#include "documents/model/session/EntryFormLock.h"

namespace kovira::docs {

namespace {
bool g_enabled = true;
std::function<void(bool)> &sink()
{
    static std::function<void(bool)> s;
    return s;
}
} // namespace

bool EntryFormLock::launchersEnabled() { return g_enabled; }

void EntryFormLock::setLaunchersEnabled(bool enabled)
{
    g_enabled = enabled;
    if (sink())
        sink()(enabled);
}

void EntryFormLock::setSink(std::function<void(bool)> s)
{
    sink() = std::move(s);
    if (sink())
        sink()(g_enabled);
}

} // namespace kovira::docs
