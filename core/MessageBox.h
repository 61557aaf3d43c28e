#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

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
// always be answered. Esc does nothing.
int ShowMessageBox(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
                   bool showContinue, const QString &iconKind);

// The standard message dialog with the caller's button captions, in the order of the
// standard button kinds (yes, no, OK, cancel, abort, retry, ignore, no to all, yes to all,
// help, close, then Qt's other kinds); missing captions keep the standard text, extra ones
// are ignored. Returns the standard modal result of the button pressed (mrCancel when the
// dialog is closed without one).
int MessageDlgCaptions(const QString &msg, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                       const QStringList &captions);

} // namespace kovira
