#pragma once

// Checks of numbers the forms share: the Greek tax registration number and the
// fiscal-year locks. Money rounding is RoundValue in core/types/Money.h.

#include "core/types/Money.h"

#include <QString>

namespace kovira {

class Database;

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
