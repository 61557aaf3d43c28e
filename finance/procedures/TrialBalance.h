#pragma once

#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>

// The trial balance of the chart for months StartMonth..EndMonth of Year, from the monthly
// totals of the company's entries (one storage when ShopStorage_id is given). One row per
// account of the grade: COLUMN1 (code and title), Periodou_Xrewsh, Periodou_Pistwsh.
KOVIRA_DECLARE_PROCEDURE(Report_IsozygioPeriodsAccount, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Account_Grade, in, Int, None, 1),
                         (ZeroAccounts, in, Bool, None, false),
                         (TemporaryTransactions, in, Bool, None, true),
                         (StartMonth, in, Int, None, 1),
                         (EndMonth, in, Int, None, 12),
                         (Year, in, Int, None, 0),
                         (ShopStorage_id, in, QString, None, QString()))

namespace kovira::finance {

// The first `grade` segments of a dotted code ("38.00.001" at 2: "38.00"); a code with fewer
// segments is its own key.
QString gradeKey(const QString &code, int grade);

struct BalanceRow {
    QString code;
    QString title;
    Money debit;
    Money credit;
};

// Sums per-account rows into the accounts of a grade, ordered by key; the title is the one
// of the account whose code is the key (none when the chart has no such account). An
// account with fewer segments than the grade takes part only with movements of its own.
// Rows whose debit equals their credit are dropped unless `keepZero`.
QList<BalanceRow> rollUp(const QList<BalanceRow> &accounts, int grade, bool keepZero);

} // namespace kovira::finance
