#pragma once

#include "database/Procedure.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The rules of the care records on the customer card that need no widgets: the dating of
// a measurement's examinations, the copy into the new lenses, the age label, the male
// check of the history entry and the audiogram's editors.
namespace kovira::parties::care {

// The values that date each examination of a measurement.
QStringList acuityValues();      // the fifteen visual-acuity values (IOP does not count)
QStringList keratometryValues(); // the sixteen keratometry values
QStringList slitLampFindings();  // the eighteen findings, the pupils left out

// Before a measurement row is posted: an empty examination date becomes `now` when one of
// its values is filled; a filled date is kept. Returns the dates it set.
QStringList dateExaminations(QVariantMap &row, const QDateTime &now);

// "Αντιγραφή σε Νέους" from the old ("old") or the doctor's ("doc") set: each filled value
// of SPH, CYL, AXIS, ADD, PD far and PD near of both eyes goes into the new set; an empty
// one leaves the new value. Returns the new-set columns written.
QStringList copyToNewLenses(QVariantMap &row, const QString &source);

// "Ηλικία:  N ετών" from the birth year; empty without a birth date.
QString ageText(const QDate &birth, const QDate &today);

// The customer's sex from any of its spellings, compared case- and accent-free: the card's
// "ΑΝΔΡΑΣ"/"ΓΥΝΑΙΚΑ" (also "Άνδρας"/"Γυναίκα") and the claims' "MALE"/"FEMALE".
enum class Sex { Unknown, Man, Woman };
Sex sexOf(const QVariant &sex);
// The customer is a man (sexOf).
bool isMale(const QVariant &sex);

// The hearing form's point editor of an ear (1 right, 2 left) and point (1..11); empty
// outside them.
QString audiogramEditor(int ear, int point);
// The editors' texts from the points of one test (SelectHearingPoints); the editors of
// missing points are not in the map.
QHash<QString, QString> audiogramTexts(const ResultSet &points);

// A value typed or read counts as filled.
bool isFilled(const QVariant &v);
// A map's value by column, case-insensitive.
QVariant valueOf(const QVariantMap &row, const QString &column);
void setValueOf(QVariantMap &row, const QString &column, const QVariant &value);

} // namespace kovira::parties::care
