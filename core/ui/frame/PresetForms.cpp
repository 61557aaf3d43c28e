/*
 * Carries out a list of preset operations on a form, finding its parts by object name.
 * applyFormPresets works in a fixed order: busy parts are locked, properties and title set, the
 * per-part settings applied in list order, methods called, choices made, buttons clicked, busy
 * parts released and the focus placed. The small helpers pick the right setter from the part's
 * run-time type and silently pass over types they don't handle. openPresetForm creates a form
 * through the registry, shows it and then presets it.
 */
#include "core/ui/frame/PresetForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/widgets/DateBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace kovira {

using namespace menu;

namespace {

// A named part of a form; "name[n]" is the n-th button inside the part (a radio group's choice).
QObject *findPart(QWidget *form, const QString &name)
{
    // The index counts from 0 in findChildren order: "kind[2]" looks up the widget "kind" and
    // returns its third button, or null when it has fewer. The form itself is compared separately
    // because findChild looks only at descendants.
    static const QRegularExpression indexed(QStringLiteral("^(.+)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = indexed.match(name);
    if (!m.hasMatch())
        return form->objectName() == name ? form : form->findChild<QObject *>(name);
    auto *group = form->findChild<QWidget *>(m.captured(1));
    if (!group)
        return nullptr;
    const QList<QAbstractButton *> buttons = group->findChildren<QAbstractButton *>();
    const int i = m.captured(2).toInt();
    return i < buttons.size() ? buttons[i] : nullptr;
}

void setText(QObject *part, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(part))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(part))
        g->setTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(part))
        b->setText(text);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(part))
        e->setText(text);
    else if (auto *mn = qobject_cast<QMenu *>(part))
        mn->setTitle(text);
}

// A combo box is set by item data, not by its text. A value not in the list goes in as typed text
// if the box is editable, otherwise the current choice stays.
void setField(QObject *part, const QVariant &value)
{
    if (auto *d = qobject_cast<QDateTimeEdit *>(part)) {
        setBoxDate(d, value.toDate()); // an invalid date empties the box
    } else if (auto *s = qobject_cast<QSpinBox *>(part)) {
        s->setValue(value.toInt());
    } else if (auto *e = qobject_cast<QLineEdit *>(part)) {
        e->setText(value.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(part)) {
        const int i = c->findData(value);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(value.toString());
    }
}

// The QWidget branch must stay last: the editors above it are widgets too and would be disabled
// instead of made read-only.
void setReadOnly(QObject *part, bool on)
{
    if (auto *e = qobject_cast<QLineEdit *>(part))
        e->setReadOnly(on);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(part))
        s->setReadOnly(on);
    else if (auto *t = qobject_cast<QTextEdit *>(part))
        t->setReadOnly(on);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(part))
        p->setReadOnly(on);
    else if (auto *w = qobject_cast<QWidget *>(part))
        w->setEnabled(!on); // a pick list has no read-only state: it is locked instead
}

void setVisible(QObject *part, bool on)
{
    if (auto *w = qobject_cast<QWidget *>(part))
        w->setVisible(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setVisible(on);
}

void setEnabled(QObject *part, bool on)
{
    if (auto *w = qobject_cast<QWidget *>(part))
        w->setEnabled(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setEnabled(on);
}

void setChecked(QObject *part, bool on)
{
    if (auto *b = qobject_cast<QAbstractButton *>(part))
        b->setChecked(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setChecked(on);
}

// Climbs from the page to its enclosing tab widget. The page is made current before the others are
// hidden, so the tab widget has no need to pick another current tab while they disappear.
void showOnlyTab(QObject *part)
{
    auto *page = qobject_cast<QWidget *>(part);
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // indexOf gives -1 when the part lies somewhere inside a page rather than being the
            // page itself; the tabs then stay as they are.
            const int shown = tabs->indexOf(page);
            if (shown < 0)
                return;
            tabs->setCurrentIndex(shown);
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabVisible(i, i == shown);
            return;
        }
    }
}

// Replaces the list's entries, all unchecked; Choice operations tick them later by text, in
// choose.
void fillCheckList(QObject *part, const QStringList &entries)
{
    auto *list = qobject_cast<QListWidget *>(part);
    if (!list)
        return;
    list->clear();
    for (const QString &text : entries) {
        auto *entry = new QListWidgetItem(text, list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
}

// Only adds to what is there: a combo box keeps its choice when the value is not found, and list
// entries that are not named keep their check state.
void choose(QObject *part, const QVariant &value)
{
    if (auto *c = qobject_cast<QComboBox *>(part)) {
        if (const int i = c->findData(value); i >= 0)
            c->setCurrentIndex(i);
    } else if (auto *list = qobject_cast<QListWidget *>(part)) {
        const QStringList texts = value.toStringList();
        for (int i = 0; i < list->count(); ++i)
            if (texts.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
    }
}

// Builds the signature from the name, so "setMode" looks for "setMode(int)". Only methods known to
// the meta-object system are found, such as slots and Q_INVOKABLE ones; false means no such method
// or a failed call.
bool invokeIntMethod(QObject *form, const QString &name, int arg)
{
    const QByteArray signature = QMetaObject::normalizedSignature((name + QStringLiteral("(int)")).toLatin1());
    const int index = form->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    return form->metaObject()->method(index).invoke(form, Qt::DirectConnection, Q_ARG(int, arg));
}

void invokeIfPresent(QObject *form, const char *signature)
{
    const int index = form->metaObject()->indexOfMethod(signature);
    if (index >= 0)
        form->metaObject()->method(index).invoke(form, Qt::DirectConnection);
}

} // namespace

// The order of the steps matters, since later ones rely on what earlier ones set up. A target that
// is not found is skipped without an error.
void applyFormPresets(QWidget *form, const FormPresets &presets)
{
    if (!form)
        return;
    // Stored before anything else, so the form can read its presets from this property in property
    // setters, in called methods and in applyPresets().
    form->setProperty(FormPresets::PropertyName, QVariant::fromValue(presets));
    const QList<PresetOp> busy = presets.ofKind(PresetKind::BusyWhileFilling);
    for (const PresetOp &op : busy)
        if (QObject *part = findPart(form, op.target))
            setEnabled(part, false);
    for (const PresetOp &op : presets.ofKind(PresetKind::Value))
        form->setProperty(op.target.toLatin1().constData(), op.value);
    const QString caption = presets.caption();
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    for (const PresetOp &op : presets.ops) {
        QObject *part = nullptr;
        // This first switch selects the kinds that need a part; the rest are handled in the
        // separate passes around this loop, and "continue" moves on to the next operation.
        switch (op.kind) {
        case PresetKind::Text:
        case PresetKind::Field:
        case PresetKind::Visible:
        case PresetKind::Enabled:
        case PresetKind::ReadOnly:
        case PresetKind::Checked:
        case PresetKind::OnlyTab:
        case PresetKind::Items: part = findPart(form, op.target); break;
        default: continue;
        }
        if (!part)
            continue; // a part the form builds itself: it reads the setting from the presets
        switch (op.kind) {
        case PresetKind::Text: setText(part, op.value.toString()); break;
        case PresetKind::Field: setField(part, op.value); break;
        case PresetKind::Visible: setVisible(part, op.value.toBool()); break;
        case PresetKind::Enabled: setEnabled(part, op.value.toBool()); break;
        case PresetKind::ReadOnly: setReadOnly(part, op.value.toBool()); break;
        case PresetKind::Checked: setChecked(part, op.value.toBool()); break;
        case PresetKind::OnlyTab: showOnlyTab(part); break;
        case PresetKind::Items: fillCheckList(part, op.value.toStringList()); break;
        default: break;
        }
    }
    // Calls run before the choices because a called method, or applyPresets() after it, may fill
    // the lists from which choose can only pick existing entries.
    for (const PresetOp &op : presets.ofKind(PresetKind::Call))
        invokeIntMethod(form, op.target, op.value.toInt());
    invokeIfPresent(form, "applyPresets()");
    for (const PresetOp &op : presets.ofKind(PresetKind::Choice))
        if (QObject *part = findPart(form, op.target))
            choose(part, op.value);
    // Clicks come after the choices, so whatever they start sees the finished settings.
    for (const PresetOp &op : presets.ofKind(PresetKind::Click)) {
        QObject *part = findPart(form, op.target);
        if (auto *b = qobject_cast<QAbstractButton *>(part))
            b->click();
        else if (auto *a = qobject_cast<QAction *>(part))
            a->trigger();
    }
    // Each part is looked up again instead of being kept as a pointer, as the calls and clicks in
    // between may have deleted or rebuilt it.
    for (const PresetOp &op : busy)
        if (QObject *part = findPart(form, op.target))
            setEnabled(part, true);
    // Comes after the busy parts are enabled again, since a disabled widget cannot take the focus.
    for (const PresetOp &op : presets.ofKind(PresetKind::Focus))
        if (auto *w = qobject_cast<QWidget *>(findPart(form, op.target)))
            w->setFocus();
}

QWidget *openPresetForm(QWidget *area, const FormPresets &presets)
{
    if (!presets.refusal.isEmpty())
        return nullptr;
    QWidget *form = FormRegistry::global().create(presets.formClass, nullptr);
    if (!form)
        return nullptr;
    // The form is shown first, so its show handling has already run when the presets are applied
    // and cannot overwrite them.
    FormWindows::showInArea(form, area);
    applyFormPresets(form, presets);
    return form;
}

} // namespace kovira
