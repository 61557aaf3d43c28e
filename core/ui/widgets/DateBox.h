#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QString>

class QWidget;

namespace kovira {

// The date an empty date box holds: the lowest it allows, shown blank.
inline QDate emptyBoxDate() { return QDate(1900, 1, 1); }

// The date box of every form and grid cell: the date is typed as the user writes it
// (parseTypedDate: "31/01/2028", "31012028", "31/1/28", "5" for the 5th of the month shown),
// typing at the start of the box replaces what it held, and the date is taken when the
// user presses Enter or leaves the box. A date that does not exist is refused with a
// Greek message and the box keeps the date it had. The calendar of an empty box opens at
// today's month. The arrows, the wheel and the calendar work as in any date box.
template <class Box>
class TypedDateBox : public Box {
public:
    explicit TypedDateBox(QWidget *parent = nullptr) : Box(parent) { init(); }
    template <class Value>
    TypedDateBox(const Value &value, QWidget *parent) : Box(value, parent)
    {
        init();
    }

    // Takes what has been typed; false (and the message shown, the text kept for mending)
    // when it is no date. True when nothing was being typed.
    bool acceptTyped();
    bool isTyping() const { return m_typing; }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void stepBy(int steps) override;

private:
    void init();
    bool withTime() const;
    bool emptyAllowed() const;
    QDateTime reference() const;
    void startTyping();
    void follow();
    void finishTyping(const QDateTime &value);
    QString refusal(const QString &text, QString *error) const;

    bool m_typing = false;
    bool m_refusing = false;
    QDateTime m_before;
};

using DateBox = TypedDateBox<QDateEdit>;
using DateTimeBox = TypedDateBox<QDateTimeEdit>;

// Lets a date or date-time box stand empty. A digit typed into the empty box starts from
// today's date; Delete empties the box again.
void allowEmptyDate(QDateTimeEdit *box);

// An empty-able date box with the calendar and the day/month/year format every form uses.
QDateEdit *newDateBox(QWidget *parent, const QString &objectName);

// The box's date, invalid when it is empty; an invalid date empties it.
QDate boxDate(const QDateTimeEdit *box);
void setBoxDate(QDateTimeEdit *box, const QDate &date);

// Takes what is being typed into a date box of this kind (a grid cell before it is
// written); true for any other widget.
bool acceptTypedDate(QWidget *box);

} // namespace kovira
