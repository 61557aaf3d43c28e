#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QWidget;

namespace kovira {

// The date an empty date box holds: the lowest it allows, shown blank.
inline QDate emptyBoxDate() { return QDate(1900, 1, 1); }

// Lets a date or date-time box stand empty. A digit typed into the empty box starts from
// today's date with the day selected, so typing "05032025" gives 05/03/2025; without this
// the blank text has no sections and the keys are lost. Delete empties the box again.
void allowEmptyDate(QDateTimeEdit *box);

// An empty-able date box with the calendar and the day/month/year format every form uses.
QDateEdit *newDateBox(QWidget *parent, const QString &objectName);

// The box's date, invalid when it is empty; an invalid date empties it.
QDate boxDate(const QDateTimeEdit *box);
void setBoxDate(QDateTimeEdit *box, const QDate &date);

} // namespace kovira
