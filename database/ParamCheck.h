#pragma once

// The check of a call's values against its declaration, before the body runs and before
// anything reaches the engine, alike on both engines: a whole number within its type, a
// number that is finite and within what Money holds, a date that is a date (never a
// number) within the years both engines compute with, a text no longer than a free text
// or a list may be (the scratch slot's key: its column), one value per field of a record,
// each field as its column holds it (a number, a date). A value that fails is refused with
// a Greek message naming the field, as a DbError of kind Statement (as a column's
// refusal) with code InvalidParameterRefused; nothing is written. A text's length against its column is
// checked when the body writes it (ColumnLimits), since a body may shorten it first.
#include "database/Procedure.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace kovira {

constexpr int InvalidParameterRefused = -901;

namespace params {

// The dates a parameter may name: SQLite's date functions end with year 9999, so the last
// day keeps a day of margin for the "up to the end of the day" bounds of a period.
inline QDate firstDate() { return QDate(1900, 1, 1); }
inline QDate lastDate() { return QDate(9999, 12, 30); }
// A text parameter that feeds no column and holds no list.
constexpr int FreeTextLength = 10000;
// A list of ids or codes in one text.
constexpr int ListTextLength = 1000000;
// Amounts, quantities and rates: within what Money holds (±922 337 203 685 477), so a body
// reads any of them as Money; a column that keeps less refuses its value with its own text.
constexpr double NumberLimit = 9e14;

QString dateAsNumberText(const QString &field, const QString &value);
QString dateOutOfRangeText(const QString &field, const QString &value);
QString notOneValueText(const QString &field);
QString notAFlagText(const QString &field, const QString &value);

} // namespace params

// Throws DbError (InvalidParameterRefused) at the first value of `values` (keyed by the
// declared names) that its declaration does not admit.
void checkParameters(const Procedure &procedure, const QVariantMap &values);

} // namespace kovira
