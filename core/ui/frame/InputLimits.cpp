/*
 * Applies column limits to the data-bound text editors of a form. apply marks each bound editor
 * with a dynamic property, so that running it again does not connect the signals twice. Line edits
 * use their built-in maximum length and have numeric limits checked on editingFinished; multi-line
 * editors go through limitText, which restores the last accepted text. Messages name the editor by
 * captionOf and go out through two replaceable functions, showRefusal and showNote.
 */
#include "core/ui/frame/InputLimits.h"

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/limits/EditorLimits.h"
#include "core/ui/frame/FrameHooks.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

namespace kovira {

namespace {

constexpr char LimitedProperty[] = "kovira_inputLimited";

// Searches nested layouts depth first, so an editor that shares its row with a button inside an
// inner box layout is still found. A null item, as an empty form-layout cell gives, counts as not
// found.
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

// Drops the mnemonic mark, outer spaces and closing colons: "&Code :" becomes "Code". The second
// trim removes the space that stood before the colon.
QString cleanCaption(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

// Returns a reference to a function-local static, so assigning to the result replaces the handler
// for the whole program. An empty function is allowed: callers test it first and merely skip the
// message.
std::function<void(QWidget *, const QString &)> &InputLimits::showRefusal()
{
    static std::function<void(QWidget *, const QString &)> show = [](QWidget *, const QString &message) {
        ShowMessageBox(QStringLiteral(" Έλεγχος τιμής"), message, QString(), false, false, true, QStringLiteral("Attention"));
    };
    return show;
}

std::function<void(QWidget *, const QString &)> &InputLimits::showNote()
{
    static std::function<void(QWidget *, const QString &)> show = [](QWidget *editor, const QString &message) {
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor, QRect(), 6000);
    };
    return show;
}

QString InputLimits::lengthNote(QWidget *editor, int maxLength)
{
    const QString caption = captionOf(editor);
    const QString count = QString::number(maxLength);
    if (caption.isEmpty())
        return QStringLiteral("Το πεδίο δέχεται έως %1 χαρακτήρες: ό,τι περισσεύει δεν γράφτηκε.").arg(count);
    return QStringLiteral("Το πεδίο «%1» δέχεται έως %2 χαρακτήρες: ό,τι περισσεύει δεν γράφτηκε.").arg(caption, count);
}

namespace {

// A multi-line editor has no length of its own: a change that would pass the column's
// length is taken back whole (a paste is not cut to fit) and the user is told.
template <class Edit>
void limitText(Edit *edit, int maxLength)
{
    // The lambda holds both shared pointers by value, so the state lasts as long as the connection
    // and belongs to this editor alone.
    auto accepted = std::make_shared<QString>(edit->toPlainText());
    auto restoring = std::make_shared<bool>(false);
    // setPlainText below emits textChanged again; the restoring flag makes that nested call return
    // at once instead of judging the restored text.
    QObject::connect(edit, &Edit::textChanged, edit, [edit, maxLength, accepted, restoring] {
        if (*restoring)
            return;
        const QString text = edit->toPlainText();
        if (text.size() <= maxLength) {
            *accepted = text;
            return;
        }
        // Puts the cursor back where it was before the refused insertion. With a limit of 10, 8
        // accepted characters and 5 pasted at position 3, the text is 13 long and the cursor at 8,
        // so 8 - (13 - 8) = 3.
        const int position = qMin<int>(edit->textCursor().position() - int(text.size() - accepted->size()), int(accepted->size()));
        *restoring = true;
        // Not quiet: the form hears the text it keeps, not the refused one.
        edit->setPlainText(*accepted);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(qMax(0, position));
        edit->setTextCursor(cursor);
        *restoring = false;
        if (InputLimits::showNote())
            InputLimits::showNote()(edit, InputLimits::lengthNote(edit, maxLength));
    });
}

} // namespace

// Tries a buddy label first, then the label of the form-layout row holding the editor, then the
// accessible name, and last the column name. The search covers the editor's whole window, not only
// its parent.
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
        // The length is only ever lowered: an editor already set shorter than its column keeps its
        // own maximum.
        const EditorLimit limit = limits.find(field);
        if (limit.maxLength > 0 && edit->maxLength() > limit.maxLength)
            edit->setMaxLength(limit.maxLength);
        // The line edit stops at its length itself; the user hears why a key or a paste did
        // not (all) go in.
        QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
            if (edit->text().size() >= edit->maxLength() && InputLimits::showNote())
                InputLimits::showNote()(edit, InputLimits::lengthNote(edit, edit->maxLength()));
        });
        if (!limit.isNumeric())
            continue;
        // Showing the message can take the focus from the editor, which emits editingFinished
        // again; this flag stops a second message until the event loop has run once.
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
    // Returns the length to enforce, or 0 when the editor is to be left alone: already handled,
    // plain, unbound, or bound to a column without a length.
    auto multiLine = [&limits](QWidget *edit) -> int {
        if (edit->property(LimitedProperty).toBool() || edit->property(FrameProperty::PlainControl).toBool())
            return 0;
        const QString field = edit->property(FrameProperty::DataField).toString();
        if (field.isEmpty())
            return 0;
        edit->setProperty(LimitedProperty, true);
        return limits.find(field).maxLength;
    };
    for (QPlainTextEdit *edit : form->findChildren<QPlainTextEdit *>())
        if (const int max = multiLine(edit); max > 0)
            limitText(edit, max);
    for (QTextEdit *edit : form->findChildren<QTextEdit *>())
        if (const int max = multiLine(edit); max > 0)
            limitText(edit, max);
}

} // namespace kovira
