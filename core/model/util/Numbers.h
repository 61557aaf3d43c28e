#pragma once

// Checks of numbers the forms share: the Greek tax registration number and the
// fiscal-year locks. Money rounding is RoundValue in core/types/Money.h.

#include "core/types/Money.h"

#include <QLocale>
#include <QString>

namespace kovira {

class Database;

// The locale amounts are written in: Greek, whatever the computer's, unless the user's
// regional settings are enforced (RegionalFormats).
inline QLocale amountLocale() { return QLocale(QLocale::Greek, QLocale::Greece); }
// An amount as the user reads it, with the program's separators: "1.234,50", "-0,50";
// rounded half away from zero to decimals (0 to 4).
QString moneyText(const Money &value, int decimals = 2, const QLocale &locale = amountLocale());
// The same for an editor the user may change: no thousands separator, so it reads back as
// typed ("1234,50").
QString moneyEditText(const Money &value, int decimals = 2, const QLocale &locale = amountLocale());
// "1234567.5" (a plain number with a point) with the program's separators and grouping.
QString groupedNumber(const QString &plain, const QLocale &locale = QLocale());

// 1 when afm is empty or a valid Greek tax registration number (ΑΦΜ) of 9 characters, or
// of 8 read with a leading zero; -1 otherwise. The first n-1 characters must be digits
// 0-9 with weights 2^(n-1) … 2; the last must be the last digit of their sum mod 11.
int CheckAfm(const QString &afm);

// True unless FiscalPeriods marks the year's customer and supplier transactions
// (CustomersPeriodOpen) or stock transactions (ProductsPeriodOpen) as locked (1); a year
// without a row is open. Database errors reach the caller as DbError.
bool CustomersPeriodOpen(Database &db, int year);
bool ProductsPeriodOpen(Database &db, int year);

} // namespace kovira
