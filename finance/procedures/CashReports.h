#pragma once

// The cash-desk reports: the day analysis of a storage, its cash summary for every day and
// storage of a period, the cash flow and the total debits and credits. The rules and worked
// examples are in docs/finance.md ("Cash-desk reports").
#include "database/ProcedureDecl.h"
#include "core/types/Money.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kovira {
class ProcContext;
}

namespace kovira::finance {

// The sums of the cash summary of one day and storage.
struct CashFigures {
    Money cashIn;          // customers, kinds with flag 10: "+" adds, "-" subtracts
    Money supplierCashOut; // suppliers, kinds with flag 10: "+" subtracts, "-" adds
    Money accountsIn;      // money-account journal 2, flag 5 "+"
    Money accountsOut;     // money-account journal 2, flag 5 "-"
    Money customerCredit;  // customers, kinds with flag 11: "+" adds, "-" subtracts
    Money supplierCredit;  // suppliers, kinds with flag 11 "-"
    Money creditCards;     // credit of the card-receipt kinds
    Money diatactics;      // value of the payment-order kinds
    Money banksDeposit;    // bank movements that are neither transfers nor derived

    Money realCash() const { return cashIn + accountsIn - accountsOut - supplierCashOut; }
    Money projectedCash() const { return customerCredit - supplierCredit; }
    CashFigures &operator+=(const CashFigures &o);
};

// What the cash summary reads: the company, the storages (a validated comma list), the
// days from `start` to `end` inclusive, the customers whose code or last name begins with
// `customerPrefix` (empty: all), and the user's card-receipt and payment-order kinds.
struct CashScope {
    qint64 user = 0, company = 0;
    QString storages;
    QDate start, end;
    QString customerPrefix;
    QString cardKinds, orderKinds; // validated id lists of customer kinds
};

// The user's movement kinds named by the comma lists of codes in `parameters` (the user's
// parameters of those codes), as a comma list of the company's kind ids of `type`.
QString userKindIds(ProcContext &ctx, qint64 user, qint64 company, int type, const QStringList &parameters);
// The user's parameter value (the first value; empty when unset).
QString userParameter(ProcContext &ctx, qint64 user, const QString &code);

// The cash summary of every day and storage that has a movement, by (day, storage): one
// grouped query per source (party movements, money-account movements, bank movements).
QMap<QPair<QDate, qint64>, CashFigures> cashFigures(ProcContext &ctx, const CashScope &scope);

// The storages a report of the user reads from a typed list ("0", "%" or empty: all).
QString cashStorages(ProcContext &ctx, qint64 user, qint64 company, const QString &requested);

} // namespace kovira::finance

// One section of the day analysis (@Type 0 to 12) over the period, the storage (empty or
// 0: every storage of the company in the user's report shops) and, where a section applies
// it, the customers whose code or last name begins with @CustomerString.
KOVIRA_DECLARE_PROCEDURE(Report_AnalysisDay, Company,
                         (User_ID, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerString, in, QString, None, QString()),
                         (StartDate, in, QDateTime, None, QVariant()),
                         (EndDate, in, QDateTime, None, QVariant()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Type, in, Int, None, 0))

// The cash summary and the sales of every day of the period and every listed storage of
// the company in the user's report shops: one row per day and storage, zero rows too.
KOVIRA_DECLARE_PROCEDURE(Report_AllTameioAnalysis, Company,
                         (User_ID, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (StartDate, in, QDateTime, None, QVariant()),
                         (EndDate, in, QDateTime, None, QVariant()),
                         (ShopStorage_ID, in, QString, None, QString()))

// The cash flow: the movements of the three journals (0: that kind of movement left out)
// of the period and storage, cash kinds (flag 10) with @Cash, the others (flag 11) with
// @NoCash, one party when given; the period's balance and the year's up to the day before.
KOVIRA_DECLARE_PROCEDURE(Report_Tameio, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_ID, in, QString, Customer, QVariant()),
                         (CustomersCalendar, in, Int, None, 0),
                         (SuppliersCalendar, in, Int, None, 0),
                         (LogariasmoiCalendar, in, Int, None, 0),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Cash, in, Bool, None, false),
                         (NoCash, in, Bool, None, false),
                         (ShopStorage_ID, in, QString, None, QVariant()),
                         (RecursiveRun, in, Bool, None, false),
                         (Ypolipo_Output, inOut, QString, None, QVariant()),
                         (YpolipoXronias_Output, inOut, QString, None, QVariant()))

// The cash flow's movements, cash and not, of the journals, period and storage.
KOVIRA_DECLARE_PROCEDURE(Report_TameioAll, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomersCalendar, in, Int, None, 0),
                         (SuppliersCalendar, in, Int, None, 0),
                         (LogariasmoiCalendar, in, Int, None, 0),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Type, in, Int, None, 0),
                         (ShopStorage_ID, in, QString, None, QVariant()),
                         (Ypolipo_Output, inOut, QString, None, QVariant()),
                         (YpolipoXronias_Output, inOut, QString, None, QVariant()))
