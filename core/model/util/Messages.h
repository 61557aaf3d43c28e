#pragma once

// The system's message box as headless code sees it: the call and the answer. The window
// itself (`TDialogShow_Form`) is a widget; the ui library installs it when it loads, so
// procedures' callers and models can ask without knowing of widgets.

#include <QString>

namespace kovira {

// Modal results, as callers compare them.
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

// The system's own message box (`TDialogShow_Form`): headline, explanation, a picture by
// iconKind ("Next", "Attention", "Error", "Done"), buttons "ΝΑΙ" (6), "ΟΧΙ" (7) and
// "Συνέχεια" (1). Returns the modal result of the button pressed. One window serves every
// call and is reset by each; with no button asked for, "Συνέχεια" shows, so the box can
// always be answered. Esc does nothing. Without a window (no ui library loaded) the message
// goes to the standard error and the answer is mrNone.
int ShowMessageBox(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
                   bool showContinue, const QString &iconKind);

// A message's lines as a window shows them: the carriage returns many texts are joined with
// ("a\rb", "a\r\nb") become line breaks.
QString messageLines(const QString &text);

using MessageBoxHandler = int (*)(const QString &caption, const QString &bigText, const QString &smallText, bool showYes,
                                  bool showNo, bool showContinue, const QString &iconKind);
// The window that answers ShowMessageBox; returns the one it replaces.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace kovira
