#pragma once

// The editors of the product index's filters, shared by the forms that search with its
// criteria: a day editor with an empty start, a three-state box, and the reading of a
// panel's editors (by filter control name) into the criteria.

#include "core/ui/widgets/DateBox.h"
#include "products/model/ProductIndex.h"

#include <QDate>
#include <QHash>
#include <QString>

class QCheckBox;
class QDateEdit;
class QWidget;

namespace kovira::products {

// The day an empty day editor holds.
inline QDate noFilterDate() { return emptyBoxDate(); }

QDateEdit *dateEdit(QWidget *parent, const QString &name);
QDate dateOf(const QWidget *w);      // null for an empty day editor
Tri triOf(const QWidget *w);
QCheckBox *triBox(QWidget *parent, const QString &name, const QString &text);
// A "from" day set past the "to" day moves the "to" day to it, and the other way round.
void pairDayEditors(QDateEdit *first, QDateEdit *second);

// Each filter of indexFilters() whose editor is in `controls` goes into `criteria`. Empty
// when every field reads, else the message naming the field.
QString readFilterControls(const QHash<QString, QWidget *> &controls, IndexCriteria &criteria);

} // namespace kovira::products
