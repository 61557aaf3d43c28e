/*
 * Builds a trial balance by summing the movements of single accounts into the accounts of a chosen
 * grade. The procedure at the end reads its parameters, lets the engine total the months per
 * account, and hands that list to rollUp, which uses gradeKey to decide where an account belongs.
 * The rows then go back with code and title joined in one column. rollUp and gradeKey work on
 * their arguments alone and need no database.
 */
#include "finance/procedures/TrialBalance.h"

#include "database/Database.h"
#include "database/Procedure.h"

#include <QMap>

#include <algorithm>
#include <QSqlQuery>

using namespace kovira;

namespace kovira::finance {

// Works on whole segments, not characters, so at grade 1 "38.00.001" gives "38" whatever the
// segment lengths are. A grade below 1 does not cut the code.
QString gradeKey(const QString &code, int grade)
{
    const QStringList parts = code.trimmed().split(u'.');
    if (grade < 1 || parts.size() <= grade)
        return code.trimmed();
    return parts.mid(0, grade).join(u'.');
}

// At grade 2, with 38 (0/0), 38.00 (0/0) and 38.00.001 (100/40), the first is skipped, the second
// adds nothing and the third adds to 38.00, so one row 38.00 with 100/40 comes out, titled from
// the second.
QList<BalanceRow> rollUp(const QList<BalanceRow> &accounts, int grade, bool keepZero)
{
    QMap<QString, BalanceRow> byKey;
    // The titles need a pass of their own: the account that names a key may come later in the list
    // than the accounts summed into it.
    QMap<QString, QString> titles;
    for (const BalanceRow &a : accounts)
        titles.insert(a.code.trimmed(), a.title);
    for (const BalanceRow &a : accounts) {
        // A heading account above the grade stands for itself only when it has movements.
        if (a.code.trimmed().split(u'.').size() < grade && a.debit.isZero() && a.credit.isZero())
            continue;
        const QString key = gradeKey(a.code, grade);
        // The first account of a key creates the row and later ones add to it. QMap keeps keys in
        // string order, so "100" comes before "20".
        BalanceRow &r = byKey[key];
        r.code = key;
        r.title = titles.value(key);
        r.debit += a.debit;
        r.credit += a.credit;
    }
    QList<BalanceRow> out;
    for (const BalanceRow &r : std::as_const(byKey))
        if (keepZero || r.debit != r.credit)
            out.append(r);
    return out;
}

} // namespace kovira::finance

// Every account of the chart with the period's sums (zero without movements), rolled up to
// the grade in memory: the chart is small beside its lines, which the engine sums from the
// monthly totals.
KOVIRA_DEFINE_PROCEDURE(Report_IsozygioPeriodsAccount, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
                     const int grade = std::clamp(int(ctx.integer(QStringLiteral("@Account_Grade"))), 1, 4);
                     // Null or blank text means storage 0, which the query reads as no storage
                     // filter; other text has to be a whole number.
                     const QString storageText = ctx.isNull(QStringLiteral("@ShopStorage_id")) ? QString() : ctx.text(QStringLiteral("@ShopStorage_id")).trimmed();
                     bool storageOk = true;
                     const qint64 storage = storageText.isEmpty() ? 0 : storageText.toLongLong(&storageOk);
                     if (!storageOk)
                         ctx.fail(QStringLiteral("Ο αποθηκευτικός χώρος «%1» δεν είναι αποδεκτός.").arg(storageText));
                     // The storage is bound under two names because the query tests it twice: once
                     // for 0 and once against the column.
                     Binds b{{QStringLiteral("co"), company},
                             {QStringLiteral("y"), ctx.integer(QStringLiteral("@Year"))},
                             {QStringLiteral("m1"), ctx.integer(QStringLiteral("@StartMonth"))},
                             {QStringLiteral("m2"), ctx.integer(QStringLiteral("@EndMonth"))},
                             {QStringLiteral("st"), storage},
                             {QStringLiteral("st2"), storage},
                             {QStringLiteral("tmp"), ctx.flag(QStringLiteral("@TemporaryTransactions")) ? 1 : 0}};
                     // The company, month and storage filters sit inside the subquery. In an outer
                     // WHERE they would remove accounts without movements, which the LEFT JOIN
                     // keeps with zero sums.
                     QSqlQuery &q = ctx.exec(
                         QStringLiteral("SELECT a.Account_code, a.Account_Description, COALESCE(s.x, 0), COALESCE(s.p, 0) FROM Accounts a LEFT JOIN ("
                                        "SELECT t.AccountMonth_Account_id AS acc, SUM(t.AccountMonth_Xrewsh) AS x, SUM(t.AccountMonth_Pistwsh) AS p"
                                        " FROM AccountsMonthTotals t JOIN VouchersCodes c ON c.vouchercode_id = t.AccountMonth_VoucherCode_id"
                                        " WHERE c.vouchercode_company_id = :co AND t.AccountMonth_Year = :y"
                                        " AND t.AccountMonth_Month >= :m1 AND t.AccountMonth_Month <= :m2"
                                        " AND (:st = 0 OR t.AccountMonth_ShopStorage_id = :st2) AND (:tmp = 1 OR t.AccountMonth_Final = 1)"
                                        " GROUP BY t.AccountMonth_Account_id) s ON s.acc = a.Account_id"),
                         b);
                     QList<finance::BalanceRow> accounts;
                     while (q.next())
                         accounts.append({q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3))});
                     ResultSet rows;
                     rows.columns = {QStringLiteral("COLUMN1"), QStringLiteral("Periodou_Xrewsh"), QStringLiteral("Periodou_Pistwsh")};
                     for (const finance::BalanceRow &r : finance::rollUp(accounts, grade, ctx.flag(QStringLiteral("@ZeroAccounts"))))
                         rows.rows.append({r.title.isEmpty() ? r.code : r.code + QStringLiteral(" - ") + r.title, QVariant::fromValue(r.debit),
                                           QVariant::fromValue(r.credit)});
                     ctx.returnRows(rows);
                     return 1;
                 });
