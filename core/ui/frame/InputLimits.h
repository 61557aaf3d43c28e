#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace kovira {

class EditorLimits;

// The editors of a form bound to a column ("dataField") take what the column takes: no
// more characters than its length, and a number that fits it, checked when the user leaves
// the editor; a refusal names the field and brings the user back to it.
class InputLimits {
public:
    // Once per editor; the form frame runs it when a form is shown.
    static void apply(QWidget *form, const EditorLimits &limits);
    // The caption the user reads beside an editor (its form-layout label or buddy, without
    // the closing ':'); the bound column when it has none.
    static QString captionOf(QWidget *editor);
    // Shows a refusal; a message box unless replaced (tests).
    static std::function<void(QWidget *editor, const QString &message)> &showRefusal();
    // Shows a note beside the editor without stopping the typing (text past the column's
    // length); a tool tip under the editor unless replaced (tests).
    static std::function<void(QWidget *editor, const QString &message)> &showNote();
    // "Το πεδίο «Σχόλια» δέχεται έως 500 χαρακτήρες …"
    static QString lengthNote(QWidget *editor, int maxLength);
};

} // namespace kovira
