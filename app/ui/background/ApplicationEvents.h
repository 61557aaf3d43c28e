#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace kovira::background {

// `ApplicationEvents1`: the application object that catches every error escaping an event
// handler and hands it to one handler (the main window's recovery), instead of ending the
// program. Use it in place of QApplication in the program entry.
class ApplicationEvents : public QApplication {
public:
    using QApplication::QApplication;
    using Handler = std::function<void(const std::exception &)>;
    static void setHandler(Handler handler);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kovira::background
