/*
 * Wraps event delivery: a std::exception that escapes a receiver goes to the one stored handler,
 * or is thrown on when none is set.
 */
#include "app/ui/background/ApplicationEvents.h"

namespace kovira::background {

namespace {
ApplicationEvents::Handler &handler()
{
    static ApplicationEvents::Handler h;
    return h;
}
} // namespace

void ApplicationEvents::setHandler(Handler h) { handler() = std::move(h); }

bool ApplicationEvents::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (!handler())
            throw;
        handler()(e);
    }
    // Reached only after the handler has dealt with an exception; the event is reported as not
    // handled.
    return false;
}

} // namespace kovira::background
