#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace kovira {

// Modal results, as callers compare them.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The system's own message box (`TDialogShow_Form`): headline, explanation, a picture by
// iconKind ("Next", "Attention", "Error", "Done"), buttons "ΝΑΙ" (6), "ΟΧΙ" (7) and
// "Συνέχεια" (1). Returns the modal result of the button pressed.
int ShowMessageBox(const QString &caption, const QString &bigText, const QString &smallText, bool showYes, bool showNo,
                   bool showContinue, const QString &iconKind);

// The standard message dialog with the caller's button captions, in the order of the
// standard button kinds; returns the standard modal result of the button pressed.
int MessageDlgCaptions(const QString &msg, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                       const QStringList &captions);

} // namespace kovira
