#pragma once

// What a card does to the form one of its tasks opens: create it by class name beside the
// card, fill its named editors, empty its date boxes, click its search.
#include <QString>

class QWidget;

namespace kovira {

// The form created and shown beside `opener`; null when it is not part of the program.
QWidget *openFormBeside(QWidget *opener, const QString &formClass);
// The text of the form's line editor, or else label, of that name.
void setChildText(QWidget *form, const QString &name, const QString &text);
void clickChild(QWidget *form, const QString &name);
// "Date1" and "Date2" shown empty.
void emptyDateBoxes(QWidget *form);

} // namespace kovira
