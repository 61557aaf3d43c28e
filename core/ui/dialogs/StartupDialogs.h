#pragma once

#include <QString>

class QWidget;

namespace kovira {

// The platform's confirmation and message dialogs of the start-up and the login, with
// Greek buttons ("Ναι" / "Όχι", objectNames Yes_btn / No_btn; "OK", Ok_btn).
bool confirmDialog(QWidget *parent, const QString &text);
void messageDialog(QWidget *parent, const QString &text);
void errorDialog(QWidget *parent, const QString &text);

} // namespace kovira
