#pragma once

// What the web-shop windows share: the session's way to the shop's database, messages
// through the system's message box, the head panel, and the hourglass kept while one
// action runs (restored on every path).
#include "eshop/model/EshopShop.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace kovira {
class Database;
class DataModule;
class Session;
} // namespace kovira

namespace kovira::eshop {

// The session's shop access: the data module's e-shop connection, messages under `caption`.
ShopAccess sessionAccess(Database &main, const Session &session, DataModule *module, const QString &caption);
// A message through the system's message box: the first line big, the rest small.
void tell(const QString &caption, const QString &text, const QString &icon = QStringLiteral("Attention"));
bool askYesNo(const QString &caption, const QString &text);
// The head panel of a window: its headline and its lines.
QLabel *headPanel(QWidget *form, const QString &headline, const QString &lines);

// The hourglass and a disabled button while an action runs.
class BusyAction {
public:
    explicit BusyAction(QPushButton *button);
    ~BusyAction();
    BusyAction(const BusyAction &) = delete;
    BusyAction &operator=(const BusyAction &) = delete;

private:
    QPushButton *m_button;
};

// Runs a window's action with the hourglass, its database error told under `caption`;
// false when it failed.
bool runAction(QPushButton *button, const QString &caption, const std::function<void()> &action);

} // namespace kovira::eshop
