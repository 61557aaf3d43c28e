#pragma once

// The main window's tray icon `Reminder` and its pictures `TrayIcons`. The user's `TrayIcon`
// parameter picks one of the pictures by index at login; -1, or an index past the list,
// keeps the design icon.

#include <QIcon>
#include <QList>

class QSystemTrayIcon;

namespace kovira::tray {

// The pictures, in index order.
const QList<QIcon> &icons();
QIcon designIcon();

// Gives tray the picture of index; false (and the icon unchanged) when there is none.
bool applyIndex(QSystemTrayIcon &tray, int index);

} // namespace kovira::tray
