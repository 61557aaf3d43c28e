#include "core/ui/frame/InputLimits.h"

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/limits/EditorLimits.h"
#include "core/ui/frame/FrameHooks.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace kovira {

namespace {

constexpr char LimitedProperty[] = "kovira_inputLimited";

bool layoutHolds(QLayoutItem *item, QWidget *editor)
{
    if (!item)
        return false;
    if (item->widget() == editor)
        return true;
    if (QLayout *inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (layoutHolds(inner->itemAt(i), editor))
                return true;
    return false;
}

QString cleanCaption(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

std::function<void(QWidget *, const QString &)> &InputLimits::showRefusal()
{
    static std::function<void(QWidget *, const QString &)> show = [](QWidget *, const QString &message) {
        ShowMessageBox(QStringLiteral(" Έλεγχος τιμής"), message, QString(), false, false, true, QStringLiteral("Attention"));
    };
    return show;
}

QString InputLimits::captionOf(QWidget *editor)
{
    if (!editor)
        return {};
    QWidget *form = editor->window();
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->buddy() == editor && !cleanCaption(label->text()).isEmpty())
            return cleanCaption(label->text());
    for (QFormLayout *layout : form->findChildren<QFormLayout *>()) {
        for (int row = 0; row < layout->rowCount(); ++row) {
            if (!layoutHolds(layout->itemAt(row, QFormLayout::FieldRole), editor))
                continue;
            if (QLayoutItem *item = layout->itemAt(row, QFormLayout::LabelRole))
                if (auto *label = qobject_cast<QLabel *>(item->widget()))
                    return cleanCaption(label->text());
        }
    }
    if (!editor->accessibleName().isEmpty())
        return editor->accessibleName();
    return editor->property(FrameProperty::DataField).toString();
}

void InputLimits::apply(QWidget *form, const EditorLimits &limits)
{
    if (!form || limits.isEmpty())
        return;
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        if (edit->property(LimitedProperty).toBool() || edit->property(FrameProperty::PlainControl).toBool())
            continue;
        const QString field = edit->property(FrameProperty::DataField).toString();
        if (field.isEmpty())
            continue;
        edit->setProperty(LimitedProperty, true);
        const EditorLimit limit = limits.find(field);
        if (limit.maxLength > 0 && edit->maxLength() > limit.maxLength)
            edit->setMaxLength(limit.maxLength);
        if (!limit.isNumeric())
            continue;
        auto refusing = std::make_shared<bool>(false);
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, limit, refusing] {
            if (*refusing || edit->isReadOnly())
                return;
            const QString message = EditorLimits::check(limit, edit->text(), captionOf(edit));
            if (message.isEmpty())
                return;
            *refusing = true;
            if (showRefusal())
                showRefusal()(edit, message);
            edit->setFocus();
            edit->selectAll();
            // The focus coming back from the message must not ask again at once.
            QTimer::singleShot(0, edit, [refusing] { *refusing = false; });
        });
    }
}

} // namespace kovira
