#pragma once

// Opening a form of another area by class name and setting its named parts, for the
// launchers and shared openers: the forms they open are built by other areas (and some
// not yet), so they are reached through the registry and their objectNames only.
#include "documents/model/launch/LaunchPrompts.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QMdiArea;

namespace kovira::launch {

// Where opened forms go and how the user is told things.
struct OpenContext : Prompts {
    QPointer<QMdiArea> mdi;       // MDI children go here; null: top-level windows
    QPointer<QWidget> mainWindow; // the default sender and owner
    // The prompts of the context, owned by the main window.
    Prompts prompts() const
    {
        Prompts p = *this;
        p.owner = mainWindow.data();
        return p;
    }
    // A plain message captioned with the main window's title.
    void tell(const QString &text) const { prompts().tell(text); }
};

// "Η φόρμα … δεν είναι ακόμη διαθέσιμη."
QString notAvailableMessage(const QString &formClass);

// A new instance of the registered form, shown as an MDI child (freed on close); null
// with the not-available message when no form has that class name.
QWidget *openChild(const OpenContext &ctx, const QString &formClass);
// Shows a form made by the caller the way openChild shows it (freed on close).
QWidget *showChild(const OpenContext &ctx, QWidget *form);
// A new instance for a modal dialog (not shown); null with the message when missing.
QWidget *createDialog(const OpenContext &ctx, const QString &formClass);
// Shows a dialog modally: its exec() result, or 1 for a plain widget once it closes.
int showModal(QWidget *dialog);

// Named parts of a form (the form itself when `part` is empty); false when missing.
QObject *part(QObject *form, const QString &name);
bool setText(QObject *form, const QString &part, const QString &text); // label, button, group box title, line edit
QString text(QObject *form, const QString &part);
bool setValue(QObject *form, const QString &part, const QVariant &value); // dates, numbers, combos, line edits
bool setVisible(QObject *form, const QString &part, bool visible);
bool setEnabled(QObject *form, const QString &part, bool enabled);
bool setReadOnly(QObject *form, const QString &part, bool readOnly);
bool setChecked(QObject *form, const QString &part, bool checked);
bool click(QObject *form, const QString &part);
bool focus(QObject *form, const QString &part);
// A public field of the form (a dynamic or declared property).
void setField(QObject *form, const char *name, const QVariant &value);
// Calls a Q_INVOKABLE of the form with the given arguments (ints, strings, objects).
bool invoke(QObject *form, const char *method, const QVariantList &args = {});

} // namespace kovira::launch
