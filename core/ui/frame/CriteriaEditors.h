#pragma once

// The editors of a criteria panel (core/model/criteria): a day editor that starts empty, a
// three-state box, the two editors of a pair on one row, and their values as the criteria
// read them.

#include "core/model/criteria/Conditions.h"
#include "core/ui/widgets/DateBox.h"

#include <QDate>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace kovira {
class Database;
} // namespace kovira

namespace kovira::criteria {

// The day an empty day editor holds.
inline QDate noFilterDate() { return emptyBoxDate(); }

// The form-wide date box (newDateBox), starting empty.
QDateEdit *dateEdit(QWidget *parent, const QString &name);
QDate dateOf(const QWidget *w); // null for an empty day editor or another widget
Tri triOf(const QWidget *w);
QCheckBox *triBox(QWidget *parent, const QString &name, const QString &text);
// A "from" day set past the "to" day moves the "to" day to it, and the other way round.
void pairDayEditors(QDateEdit *first, QDateEdit *second);
// Two right-aligned number editors.
QPair<QLineEdit *, QLineEdit *> numberEditors(QWidget *parent, const QString &name, const QString &name2);
// label, first, "έως", second on one row of a grid.
void addPairRow(QGridLayout *grid, int row, QWidget *label, QWidget *first, QWidget *second);
// The manufacturer to type cascade: a chosen manufacturer reopens the types with its own,
// keeping the chosen type when it is one of them; a cleared manufacturer leaves the list.
void cascadeManufacturerTypes(Database &db, QComboBox *manufacturer, QComboBox *types);

} // namespace kovira::criteria
