#pragma once

// How the launchers and openers talk to the user: a plain message, a yes/no question and an
// error box. Unset, each goes through the system's message box.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kovira::launch {

struct Prompts {
    QPointer<QObject> owner; // the default sender, whose window title captions plain messages
    std::function<void(const QString &text)> inform;                                            // a plain message
    std::function<bool(const QString &caption, const QString &big, const QString &small)> ask;   // yes / no
    std::function<void(const QString &caption, const QString &big, const QString &small)> fault; // an error box, "Συνέχεια" only
    void tell(const QString &text) const;
    void error(const QString &caption, const QString &big, const QString &small) const;
    bool confirm(const QString &caption, const QString &big, const QString &small) const;
};

} // namespace kovira::launch
