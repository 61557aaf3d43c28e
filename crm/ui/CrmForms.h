#pragma once

// What the customer-communication windows share: opening another registered form beside
// them, and the pop-ups' keys.
#include <QString>

class QEvent;
class QObject;
class QWidget;

namespace kovira::crm {

// A new instance of a registered form, shown in the main window's area (freed on close);
// null when no form has the name.
QWidget *openForm(const QString &formClass, QWidget *opener);

// A pop-up's keys: Esc closes without acknowledging (before the frame, which would click
// close_btn) and Down/Up walk the controls. True when the key was taken.
bool popupKey(QWidget *form, QObject *watched, QEvent *event);

// A plain message in the system's box.
void tell(const QString &text);
// Yes / No in the system's box; true for Yes.
bool askYesNo(const QString &caption, const QString &text);

} // namespace kovira::crm
