/*
 * Lets a date box take a whole date as free text and holds the helpers for boxes that may stand
 * empty. The first typed key makes startTyping keep the old value; from then on keyPressEvent
 * edits the line edit with its signals blocked, and follow hands the text to the box's own
 * handler, which comes back through validate and dateTimeFromText. Typing ends in finishTyping,
 * reached from acceptTyped, Escape or a refused loss of focus. While m_typing is set the text
 * belongs to the user, and m_before is the date a refusal or Escape goes back to.
 */
#include "core/ui/widgets/DateBox.h"

#include "core/model/util/Dates.h"
#include "core/ui/frame/InputLimits.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace kovira {

namespace {

// These dynamic properties carry the state of a TypedDateBox to EmptyDateKeys, which sees only a
// QDateTimeEdit and cannot ask isTyping().
constexpr char TypedProperty[] = "kovira_typedDate";
constexpr char TypingProperty[] = "kovira_typingDate";

class EmptyDateKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *box = static_cast<QDateTimeEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool empty = box->date() <= emptyBoxDate();
        // Must come before the Delete branch: during typing, Delete removes one character in
        // keyPressEvent instead of emptying the box.
        if (box->property(TypingProperty).toBool())
            return false; // the typed text is being edited
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (!empty && !box->isReadOnly())
                box->setDate(emptyBoxDate());
            return true;
        }
        if (box->property(TypedProperty).toBool())
            return false; // the box starts from today itself, and knows it was empty
        const QString text = key->text();
        if (empty && !box->isReadOnly() && text.size() == 1 && text.at(0).isDigit()) {
            // With the day section selected, the digit passed on below starts a new day number in
            // the current month and year.
            box->setDate(QDate::currentDate());
            box->setSelectedSection(QDateTimeEdit::DaySection);
        }
        return false; // the key itself goes on to the box
    }
};

bool typedKey(QChar c, bool withTime)
{
    return c.isDigit() || c == u'/' || c == u'-' || c == u'.' || (withTime && (c == u':' || c == u' '));
}

} // namespace

template <class Box>
void TypedDateBox<Box>::init()
{
    this->setProperty(TypedProperty, true);
}

template <class Box>
bool TypedDateBox<Box>::withTime() const
{
    return this->displayedSections() & QDateTimeEdit::TimeSections_Mask;
}

template <class Box>
bool TypedDateBox<Box>::emptyAllowed() const
{
    return this->minimumDate() == emptyBoxDate() && !this->specialValueText().isEmpty();
}

template <class Box>
QDateTime TypedDateBox<Box>::reference() const
{
    // During typing the value already follows the text, so missing parts come from m_before: in a
    // box that held 20/03/2028, typing 5 means 05/03/2028 whatever the value became in between. An
    // empty box counts from today, or 5 would land in January 1900.
    const QDateTime before = m_typing ? m_before : this->dateTime();
    if (emptyAllowed() && before.date() <= emptyBoxDate())
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    return before;
}

template <class Box>
QValidator::State TypedDateBox<Box>::validate(QString &input, int &pos) const
{
    if (!m_typing)
        return Box::validate(input, pos);
    // "31/01/2028" has 10 characters, "31/01/2028 12:30:00" has 19. Invalid makes the line edit
    // drop the key, while Intermediate lets an unfinished or out-of-range date stand during
    // typing.
    if (input.size() > (withTime() ? 19 : 10))
        return QValidator::Invalid;
    for (QChar c : input)
        if (!typedKey(c, withTime()))
            return QValidator::Invalid;
    const TypedDate t = parseTypedDate(input, reference(), withTime());
    if (t.ok() && t.value >= this->minimumDateTime() && t.value <= this->maximumDateTime())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

template <class Box>
QDateTime TypedDateBox<Box>::dateTimeFromText(const QString &text) const
{
    if (!m_typing)
        return Box::dateTimeFromText(text);
    const TypedDate t = parseTypedDate(text, reference(), withTime());
    return t.ok() ? t.value : this->dateTime();
}

template <class Box>
void TypedDateBox<Box>::startTyping()
{
    QLineEdit *edit = this->lineEdit();
    // With a selection its start counts, not the cursor: after selectAll the cursor is at the end,
    // yet the next key replaces the whole date.
    const bool fromStart = edit->hasSelectedText() ? edit->selectionStart() == 0 : edit->cursorPosition() == 0;
    const bool empty = emptyAllowed() && this->date() <= emptyBoxDate();
    m_before = this->dateTime();
    m_typing = true;
    this->setProperty(TypingProperty, true);
    // Typing at the start, or into an empty box, writes the date anew; elsewhere it edits
    // the part the cursor is in.
    if (fromStart || empty) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString());
    }
}

// The callers block the line edit's signals, so this call is what tells the box about the edit.
// The slot is found by name at run time: a wrong name would still compile, but the value would
// stop following.
template <class Box>
void TypedDateBox<Box>::follow()
{
    // The value follows the text as it is typed, as with any date box, through the box's own
    // handler of a changed text (a complete date is taken without the text being rewritten);
    // the handler of the moving cursor, which would select a whole section, stays out.
    QMetaObject::invokeMethod(this, "_q_editorTextChanged", Qt::DirectConnection, Q_ARG(QString, this->lineEdit()->text()));
}

template <class Box>
void TypedDateBox<Box>::finishTyping(const QDateTime &value)
{
    m_typing = false;
    this->setProperty(TypingProperty, false);
    if (value == this->dateTime()) {
        // The value followed the typing already: only the text is written again.
        const QSignalBlocker quiet(this);
        // Setting an equal value might leave the typed text standing, so the date goes a day aside
        // and back: 31/01/2028 by way of 30/01/2028, the minimum date by way of the day after it.
        const QDateTime aside = value.addDays(value.date() > this->minimumDate() ? -1 : 1);
        Box::setDateTime(aside);
        Box::setDateTime(value);
    } else {
        Box::setDateTime(value);
    }
    if (this->hasFocus())
        this->setSelectedSection(QDateTimeEdit::DaySection);
}

// An empty answer means the text can be taken; otherwise the message is returned and also stored
// in error.
template <class Box>
QString TypedDateBox<Box>::refusal(const QString &text, QString *error) const
{
    QString why;
    if (text.trimmed().isEmpty()) {
        if (emptyAllowed() || !error)
            return {};
        why = QStringLiteral("Η ημερομηνία δεν μπορεί να μείνει κενή.");
    } else {
        const TypedDate t = parseTypedDate(text, reference(), withTime());
        if (t.ok()) {
            if (t.value >= this->minimumDateTime() && t.value <= this->maximumDateTime())
                return {};
            // Where the box may stand empty, its minimum is the mark for empty, so the range shown
            // begins a day later, at 02/01/1900.
            why = QStringLiteral("Η ημερομηνία πρέπει να είναι από %1 έως %2.")
                      .arg(this->minimumDate().addDays(emptyAllowed() ? 1 : 0).toString(QStringLiteral("dd/MM/yyyy")),
                           this->maximumDate().toString(QStringLiteral("dd/MM/yyyy")));
        } else {
            why = t.error.isEmpty() ? QStringLiteral("Η ημερομηνία δεν είναι αποδεκτή.") : t.error;
        }
    }
    const QString caption = InputLimits::captionOf(const_cast<TypedDateBox *>(this));
    QString message = QStringLiteral("«%1» δεν γίνεται δεκτή. %2").arg(text.trimmed(), why);
    if (!caption.isEmpty())
        message = caption + QStringLiteral(": ") + message;
    if (error)
        *error = message;
    return message;
}

template <class Box>
bool TypedDateBox<Box>::acceptTyped()
{
    if (!m_typing)
        return true;
    const QString text = this->lineEdit()->text();
    QString message;
    refusal(text, &message);
    if (message.isEmpty()) {
        if (text.trimmed().isEmpty())
            finishTyping(emptyAllowed() ? QDateTime(emptyBoxDate(), QTime(0, 0)) : m_before);
        else
            finishTyping(parseTypedDate(text, reference(), withTime()).value);
        return true;
    }
    // Refused: the box keeps the date it had, the text stays for mending.
    Box::setDateTime(m_before);
    {
        // Setting the date rewrote the text, so what the user typed is put back, with signals
        // blocked to keep the box from reading it as a new value.
        const QSignalBlocker quiet(this->lineEdit());
        this->lineEdit()->setText(text);
    }
    // The message takes the focus for a moment: that is no leaving of the box.
    m_refusing = true;
    if (auto &show = InputLimits::showRefusal())
        show(this, message);
    m_refusing = false;
    this->setFocus();
    // m_typing is still set, so the next typed key replaces the selected text without startTyping
    // running again, and m_before stays as it was.
    const QSignalBlocker quiet(this->lineEdit());
    this->lineEdit()->setText(text);
    this->lineEdit()->selectAll();
    return false;
}

template <class Box>
void TypedDateBox<Box>::keyPressEvent(QKeyEvent *event)
{
    if (this->isReadOnly())
        return Box::keyPressEvent(event);
    const int key = event->key();
    const QString text = event->text();
    // Keys with Ctrl, Alt or Meta pass both branches by and reach the box, so shortcuts keep their
    // usual handling.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    QLineEdit *edit = this->lineEdit();
    // While typing, the text is the user's alone: the box's own reading of each key (one
    // section at a time, a separator jumping to the next) stays out until it is taken.
    if (plain && text.size() == 1 && typedKey(text.at(0), withTime())) {
        if (!m_typing)
            startTyping();
        {
            const QSignalBlocker quiet(edit);
            edit->insert(text);
        }
        follow();
        event->accept();
        return;
    }
    if (m_typing && plain) {
        const QSignalBlocker quiet(edit);
        switch (key) {
        case Qt::Key_Backspace:
            edit->backspace();
            follow();
            event->accept();
            return;
        case Qt::Key_Delete:
            edit->del();
            follow();
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        // Sent straight to the line edit, these move the cursor within the text; the box itself
        // would move between sections.
        case Qt::Key_End: static_cast<QObject *>(edit)->event(event); return;
        case Qt::Key_Escape:
            finishTyping(m_before);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The text is taken first, then the key goes on to the box below and works from the
            // accepted date. A refusal ends it here.
            if (!acceptTyped()) {
                event->accept();
                return;
            }
            break;
        default: break;
        }
    }
    Box::keyPressEvent(event);
}

template <class Box>
void TypedDateBox<Box>::focusOutEvent(QFocusEvent *event)
{
    // m_refusing is set while acceptTyped shows its message, whose change of focus must not refuse
    // the same text a second time.
    if (m_typing && !m_refusing) {
        const QString text = this->lineEdit()->text();
        QString message;
        refusal(text, &message);
        if (message.isEmpty()) {
            acceptTyped();
        } else {
            // Refused on the way out: the box keeps its date and the user is brought back.
            finishTyping(m_before);
            // The message waits for the next turn of the event loop, when the change of focus is
            // over. The box may be destroyed before that or while the message is shown, hence the
            // guarded pointer and its two checks.
            QPointer<TypedDateBox> self(this);
            QTimer::singleShot(0, this, [self, message] {
                if (!self)
                    return;
                if (auto &show = InputLimits::showRefusal())
                    show(self, message);
                if (self) {
                    self->setFocus();
                    self->lineEdit()->selectAll();
                }
            });
        }
    }
    Box::focusOutEvent(event);
}

template <class Box>
void TypedDateBox<Box>::mousePressEvent(QMouseEvent *event)
{
    // A refused text swallows the click, so neither the calendar nor the step buttons act on an
    // unfinished date.
    if (m_typing && !acceptTyped())
        return;
    Box::mousePressEvent(event);
    // The calendar of an empty box opens at today's month, not at the empty date's.
    if (this->calendarPopup() && emptyAllowed() && this->date() <= emptyBoxDate())
        if (QCalendarWidget *calendar = this->calendarWidget())
            calendar->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

template <class Box>
void TypedDateBox<Box>::stepBy(int steps)
{
    if (m_typing && !acceptTyped())
        return;
    Box::stepBy(steps);
}

// The member bodies are in this source only, so a TypedDateBox over another box needs its own line
// here to link.
template class TypedDateBox<QDateEdit>;
template class TypedDateBox<QDateTimeEdit>;

void allowEmptyDate(QDateTimeEdit *box)
{
    // The minimum goes first because setDate cannot go below it, and the special text shows only
    // while the value equals the minimum. That text must not be empty, as emptyAllowed tests it.
    // The filter is owned by the box.
    box->setMinimumDate(emptyBoxDate());
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(emptyBoxDate());
    box->installEventFilter(new EmptyDateKeys(box));
}

QDateEdit *newDateBox(QWidget *parent, const QString &objectName)
{
    auto *d = new DateBox(parent);
    d->setObjectName(objectName);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    allowEmptyDate(d);
    return d;
}

QDate boxDate(const QDateTimeEdit *box) { return box->date() <= emptyBoxDate() ? QDate() : box->date(); }

void setBoxDate(QDateTimeEdit *box, const QDate &date) { box->setDate(date.isValid() ? date : emptyBoxDate()); }

bool acceptTypedDate(QWidget *box)
{
    // Two casts because the two instantiations are unrelated types; a plain QDateEdit or a null
    // box falls through to true.
    if (auto *d = dynamic_cast<DateBox *>(box))
        return d->acceptTyped();
    if (auto *d = dynamic_cast<DateTimeBox *>(box))
        return d->acceptTyped();
    return true;
}

} // namespace kovira
