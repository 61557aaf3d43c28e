#pragma once

#include "parties/procedures/CareColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

// The eye-history questionnaire of a customer: one description of its columns drives the
// schema script, the form's tabs and the store, so they agree column for column.
namespace kovira::optics {

// customershistory: the key, the customer, the user who wrote it (extra) and the entry's
// columns; each column's group is its tab (" Γενικά Στοιχεία", "Συμπτώματα", "Χαμηλή
// Όραση", "Παρατηρήσεις").
const parties::care::CareTable &historyTable();

// Two columns shown side by side under one caption: a health measurement's tick and its
// value, or a low-vision condition's right and left eye (Νυσταγμός has one column).
struct HistoryPair {
    QString first, second, caption;
};
const QList<HistoryPair> &historyMeasures();
const QList<HistoryPair> &historyLowVision();

// The questions of the symptoms tab, in order (the ticks that are not measurements).
QStringList historyQuestions();

// What the customer last wore: the fixed list.
QStringList historyWearingChoices();
// The eye operation's tick and the year and kind it empties.
QString historyOperation();
QStringList historyOperationDetails();
// The pregnancy question, answered no for a man.
QString historyPregnancy();

// The columns of the form that the printout leaves out.
QStringList historyNotPrinted();

} // namespace kovira::optics
