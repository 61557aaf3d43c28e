#pragma once

#include <functional>

namespace kovira::docs {

// The one-open-document lock: the document entry form disables the new-document
// launchers while it exists and enables them again when it closes. The main window
// forwards the state to its menu through the sink.
class EntryFormLock {
public:
    static bool launchersEnabled();
    static void setLaunchersEnabled(bool enabled);
    static void setSink(std::function<void(bool)> sink);
};

} // namespace kovira::docs
