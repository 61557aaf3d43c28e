/*
 * Creates a form by its class name, shows it beside its opener, and fills or clicks its widgets by
 * object name, so callers need no header of the form; a name that is not found is passed over
 * silently.
 */
#include "core/ui/frame/TaskForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace kovira {

QWidget *openFormBeside(QWidget *opener, const QString &formClass)
{
    QWidget *form = FormRegistry::global().create(formClass);
    if (form)
        FormWindows::showInArea(form, opener);
    return form;
}

void setChildText(QWidget *form, const QString &name, const QString &text)
{
    // An editor wins over a label of the same name; the label is tried only when no editor is
    // found.
    if (auto *e = form->findChild<QLineEdit *>(name))
        e->setText(text);
    else if (auto *l = form->findChild<QLabel *>(name))
        l->setText(text);
}

void clickChild(QWidget *form, const QString &name)
{
    if (auto *b = form->findChild<QAbstractButton *>(name))
        b->click();
}

void emptyDateBoxes(QWidget *form)
{
    for (const char *name : {"Date1", "Date2"})
        if (auto *d = form->findChild<QDateEdit *>(QLatin1String(name)))
            d->setDate(d->minimumDate()); // shown empty
}

} // namespace kovira
