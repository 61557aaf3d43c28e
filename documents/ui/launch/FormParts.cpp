/*
 * Opens forms by their registered class name, shows them as windows or modally, and reads or
 * changes their named parts without knowing the form's type. The part functions find their target
 * through part() and pick the handling by widget kind; the setters answer false for a part that is
 * missing or of a kind they cannot handle, so callers can address parts a form may lack. A form
 * passed to showChild frees itself on close, while one from createDialog belongs to the caller.
 */
#include "documents/ui/launch/FormParts.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormWindows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace kovira::launch {

QString notAvailableMessage(const QString &formClass)
{
    return QStringLiteral("Η φόρμα %1 δεν είναι ακόμη διαθέσιμη.").arg(formClass);
}

QWidget *openChild(const OpenContext &ctx, const QString &formClass)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form) {
        ctx.tell(notAvailableMessage(formClass));
        return nullptr;
    }
    return showChild(ctx, form);
}

QWidget *showChild(const OpenContext &ctx, QWidget *form)
{
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The MDI area is preferred; when it is null or already destroyed, the main window is passed
    // instead.
    FormWindows::showInArea(form, ctx.mdi ? static_cast<QWidget *>(ctx.mdi) : ctx.mainWindow.data());
    return form;
}

QWidget *createDialog(const OpenContext &ctx, const QString &formClass)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        ctx.tell(notAvailableMessage(formClass));
    return form;
}

// Tries three ways in turn: exec() for a QDialog, an invokable ShowMyModal() for forms that bring
// their own, and a local event loop for plain widgets. A null dialog gives 0.
int showModal(QWidget *dialog)
{
    if (!dialog)
        return 0;
    if (auto *d = qobject_cast<QDialog *>(dialog))
        return d->exec();
    if (dialog->metaObject()->indexOfMethod("ShowMyModal()") >= 0) {
        int r = 0;
        QMetaObject::invokeMethod(dialog, "ShowMyModal", Qt::DirectConnection, Q_RETURN_ARG(int, r));
        return r;
    }
    // The widget may delete itself when it closes, so the loop watches it through a QPointer and
    // ends on either hiding or deletion. WaitForMoreEvents sleeps between events instead of
    // spinning.
    QPointer<QWidget> guard(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    QEventLoop loop;
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return 1;
}

QObject *part(QObject *form, const QString &name)
{
    if (!form)
        return nullptr;
    // The form's own objectName is tested as well because findChild searches descendants and would
    // not return the form itself.
    if (name.isEmpty() || form->objectName() == name)
        return form;
    return form->findChild<QObject *>(name);
}

bool setText(QObject *form, const QString &name, const QString &t)
{
    QObject *p = part(form, name);
    if (!p)
        return false;
    // Just the empty name means the window title. A form addressed by its objectName goes through
    // the widget kinds below.
    if (p == form && name.isEmpty()) {
        if (auto *w = qobject_cast<QWidget *>(p))
            w->setWindowTitle(t);
        return true;
    }
    // The last resort sets a "text" property, which reports true only when the class declares a
    // writable one. A combo box that is not editable ends there, gets false and keeps its
    // selection.
    if (auto *l = qobject_cast<QLabel *>(p))
        l->setText(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(p))
        b->setText(t);
    else if (auto *g = qobject_cast<QGroupBox *>(p))
        g->setTitle(t);
    else if (auto *e = qobject_cast<QLineEdit *>(p))
        e->setText(t);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(p))
        pe->setPlainText(t);
    else if (auto *c = qobject_cast<QComboBox *>(p); c && c->isEditable())
        c->setEditText(t);
    else
        return p->setProperty("text", t);
    return true;
}

QString text(QObject *form, const QString &name)
{
    QObject *p = part(form, name);
    if (!p)
        return {};
    // Group boxes come before the form test, so a form that is itself a group box gives its title
    // and not its window title. Labels, buttons and line edits are read through their "text"
    // property at the end.
    if (auto *g = qobject_cast<QGroupBox *>(p))
        return g->title();
    if (p == form)
        if (auto *w = qobject_cast<QWidget *>(p))
            return w->windowTitle();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(p))
        return pe->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(p))
        return c->currentText();
    return p->property("text").toString();
}

bool setValue(QObject *form, const QString &name, const QVariant &value)
{
    QObject *p = part(form, name);
    if (!p)
        return false;
    if (auto *d = qobject_cast<QDateTimeEdit *>(p)) {
        // The variant's type decides what changes: a QDate leaves the editor's time alone, a QTime
        // leaves its date alone, and other types replace both.
        if (value.typeId() == QMetaType::QDate)
            d->setDate(value.toDate());
        else if (value.typeId() == QMetaType::QTime)
            d->setTime(value.toTime());
        else
            d->setDateTime(value.toDateTime());
    } else if (auto *c = qobject_cast<QComboBox *>(p)) {
        // The value is matched against the items' data, not their text. With no match an editable
        // combo shows the value as text, while a fixed one keeps its current item, and the result
        // is still true.
        const int i = c->findData(value);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(value.toString());
    } else if (auto *sb = qobject_cast<QSpinBox *>(p)) {
        sb->setValue(value.toInt());
    } else if (auto *ds = qobject_cast<QDoubleSpinBox *>(p)) {
        ds->setValue(value.toDouble());
    } else if (auto *cb = qobject_cast<QCheckBox *>(p)) {
        cb->setChecked(value.toBool());
    } else {
        return setText(form, name, value.toString());
    }
    return true;
}

bool setVisible(QObject *form, const QString &name, bool visible)
{
    if (auto *w = qobject_cast<QWidget *>(part(form, name))) {
        w->setVisible(visible);
        w->setProperty("kovira_hidden", !visible); // a form not shown yet still tells
        return true;
    }
    return false;
}

bool setEnabled(QObject *form, const QString &name, bool enabled)
{
    if (auto *w = qobject_cast<QWidget *>(part(form, name))) {
        w->setEnabled(enabled);
        return true;
    }
    return false;
}

bool setReadOnly(QObject *form, const QString &name, bool readOnly)
{
    // Date editors count as spin boxes here. Making an item view writable again restores editing
    // by double click alone, and widgets without a read-only mode, such as combo boxes, are
    // disabled instead.
    QObject *p = part(form, name);
    if (auto *e = qobject_cast<QLineEdit *>(p))
        e->setReadOnly(readOnly);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(p))
        s->setReadOnly(readOnly);
    else if (auto *v = qobject_cast<QAbstractItemView *>(p))
        v->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked);
    else if (auto *w = qobject_cast<QWidget *>(p))
        w->setEnabled(!readOnly);
    else
        return false;
    return true;
}

bool setChecked(QObject *form, const QString &name, bool checked)
{
    if (auto *b = qobject_cast<QAbstractButton *>(part(form, name))) {
        b->setChecked(checked);
        return true;
    }
    return false;
}

bool click(QObject *form, const QString &name)
{
    if (auto *b = qobject_cast<QAbstractButton *>(part(form, name))) {
        b->click();
        return true;
    }
    return false;
}

bool focus(QObject *form, const QString &name)
{
    if (auto *w = qobject_cast<QWidget *>(part(form, name))) {
        w->setFocus();
        return true;
    }
    return false;
}

void setField(QObject *form, const char *name, const QVariant &value)
{
    if (form)
        form->setProperty(name, value);
}

bool invoke(QObject *form, const char *method, const QVariantList &args)
{
    if (!form)
        return false;
    const QMetaObject *mo = form->metaObject();
    // Inherited methods come first in this index, and the first one matching in name and argument
    // count is used, so overloads with equal counts are not told apart by type.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != method || m.parameterCount() != args.size())
            continue;
        // QGenericArgument holds just a pointer to the data, so the converted copies must live
        // until the call below has returned.
        QList<QVariant> converted = args;
        QGenericArgument a[4];
        for (int k = 0; k < args.size() && k < 4; ++k) {
            // Arguments are converted to the declared parameter types, e.g. an int 5 becomes a
            // qint64 for a qint64 parameter. A failed conversion returns false without calling the
            // method.
            QMetaType t = m.parameterMetaType(k);
            if (!converted[k].convert(t))
                return false;
            a[k] = QGenericArgument(t.name(), converted[k].constData());
        }
        return m.invoke(form, Qt::DirectConnection, a[0], a[1], a[2], a[3]);
    }
    return false;
}

} // namespace kovira::launch
