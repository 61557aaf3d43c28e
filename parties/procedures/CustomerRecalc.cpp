// The figures of the parties (customers and suppliers): the totals on their records
// (Recalc_Customers), their per-storage and per-month rows (Recalc_CustomersBalances),
// rebuilt from their ledger movements by the flags of their kinds, the same effects the
// posting adds one movement at a time. Movements of cancelled documents are gone from the
// ledger, so their effects are gone from the result too. One party and the whole company
// run the same statements, only the scope differs (Recalc_AllCustomers…).
#include "parties/procedures/CustomerRecalc.h"
#include "core/procedures/SessionProcedures.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties {
namespace {

QString userParameter(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = company})
        .output(QStringLiteral("@Value1"))
        .toString()
        .trimmed();
}

// The parties rebuilt: the company's, one of them or all. The condition is over the
// Customers row aliased `c`.
struct Scope {
    qint64 company = 0;
    qint64 customer = 0; // 0: every party of the company
    QString where(const QString &alias) const
    {
        QString w = QStringLiteral("%1.Customer_Company_ID = :sco").arg(alias);
        if (customer > 0)
            w += QStringLiteral(" AND %1.Customer_id = :scu").arg(alias);
        return w;
    }
    Binds binds() const
    {
        Binds b{{QStringLiteral("sco"), company}};
        if (customer > 0)
            b.add(QStringLiteral("scu"), customer);
        return b;
    }
};

QString sgn(int flag) { return kinds::flagSignSql(flag, QStringLiteral("k")); }

// The month of a stored date (ISO text on SQLite).
QString monthOf(const Dialect &d, const QString &date)
{
    return d.engine() == Engine::SQLite ? QStringLiteral("CAST(SUBSTR(%1, 6, 2) AS INTEGER)").arg(date)
                                        : QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(date);
}

// The ledger rows of the scope's parties, with their kinds and documents.
QString ledgerRows(const Scope &scope)
{
    return QStringLiteral(" FROM CustomersTransactions t JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
                          " LEFT JOIN Transactions k ON k.transaction_id = t.CustomerTransaction_Transaction_ID"
                          " WHERE t.CustomerTransaction_Company_id = c.Customer_Company_ID AND ")
        + scope.where(QStringLiteral("c"));
}

// The figures the record and the storages share, summed over a group of ledger rows; the
// last debit and credit are the latest rows (by id) of kinds with flags 1 and 2.
QString figureSums()
{
    const QString T = QStringLiteral("t.CustomerTransaction_TotalValue");
    return QStringLiteral("SUM((t.CustomerTransaction_XrewshValue - t.CustomerTransaction_PistwshValue)"
                          " * CASE WHEN c.Customer_CustomerType = 1 THEN 1 ELSE -1 END) AS bal,"
                          " SUM(t.CustomerTransaction_XrewshValue) AS xp, SUM(t.CustomerTransaction_PistwshValue) AS pp,"
                          " MAX(CASE WHEN %1 = 1 THEN t.CustomerTransaction_id END) AS xl,"
                          " MAX(CASE WHEN %2 = 1 THEN t.CustomerTransaction_id END) AS pl,"
                          " SUM(CASE WHEN t.CustomerTransaction_Voucher_ID <> 0 THEN %3 ELSE 0 END) AS vc, SUM(%6 * %3) AS vs,"
                          " SUM(%4) AS pc, SUM(%6 * %4) AS ps, SUM(t.CustomerTransaction_TzirosValue) AS tz,"
                          " SUM(%6 * %5) AS eb, SUM(%6 * %7) AS xb")
        .arg(sgn(kinds::Debit), sgn(kinds::Credit), sgn(kinds::CountsInvoice), sgn(kinds::CountsCreditNote), sgn(6), T, sgn(7));
}

QString lastDate(const QString &idColumn)
{
    return QStringLiteral("(SELECT d.CustomerTransaction_Date FROM CustomersTransactions d WHERE d.CustomerTransaction_id = %1)").arg(idColumn);
}

// The totals on the scope's records; their "to recalculate" flags cleared.
void rebuildRecords(ProcContext &ctx, qint64 user, const Scope &scope)
{
    // Bonus redemptions count the net value for wholesale customers, as the posting does:
    // the codes are told apart by the posting's own rule.
    const QString retail = userParameter(ctx, user, scope.company, QStringLiteral("LianikhsCustomerCodeBeginWith"));
    const QString whole = userParameter(ctx, user, scope.company, QStringLiteral("XodrikhsCustomerCodeBeginWith"));
    QList<qint64> wholesale;
    {
        QSqlQuery &q = ctx.exec(QStringLiteral("SELECT c.Customer_id, c.Customer_Code FROM Customers c WHERE c.Customer_CustomerType = 1 AND ")
                                    + scope.where(QStringLiteral("c")),
                                scope.binds());
        while (q.next())
            if (ledger::isWholesaleCode(q.value(1).toString(), retail, whole))
                wholesale << q.value(0).toLongLong();
        q.finish();
    }
    // The parties without movements come out as zero; the others get their sums below.
    Binds reset = scope.binds();
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_balance = 0, Customer_xrewsh_dateoflast = NULL, Customer_xrewsh_proodeftika = 0,"
                            " Customer_pistwsh_dateoflast = NULL, Customer_pistwsh_proodeftika = 0, Customer_VouchersCounter = 0,"
                            " Customer_VouchersSum = 0, Customer_pistwtikaCounter = 0, Customer_pistwtikaSum = 0, Customer_sumTziros = 0,"
                            " Customer_ekkremhBills = 0, Customer_expiredBills = 0, Customer_Bonus = 0, Customer_BonusPaid = 0,"
                            " Customer_miktoKerdos = 0, Customer_Recalc = 0 WHERE Customer_id IN (SELECT c.Customer_id FROM Customers c WHERE ")
                 + scope.where(QStringLiteral("c"))
                 // The party's own index finds its rows; the company is only checked on them.
                 + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM CustomersTransactions t WHERE t.CustomerTransaction_Customer_ID = c.Customer_id"
                                  " AND +t.CustomerTransaction_Company_id = c.Customer_Company_ID))"),
             reset);
    const QString T = QStringLiteral("t.CustomerTransaction_TotalValue"), N = QStringLiteral("t.CustomerTransaction_NetValue");
    // Redeemed bonus: the net value for wholesale customers, the total for the others.
    const QString redeemed = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END) * %4")
                                 .arg(inIdList(ctx.dialect(), QStringLiteral("c.Customer_id"), QStringLiteral(":whl")), N, T, sgn(13));
    // Only customers earn bonus and gross profit (turnover of a document less the cost of
    // its goods); a supplier's come out as zero.
    const QString customerOnly = QStringLiteral("CASE WHEN c.Customer_CustomerType = 1 THEN %1 ELSE 0 END");
    const QString sums = QStringLiteral("SELECT c.Customer_id AS cid, %1, %2 AS bo, %3 AS bp, %4 AS mk%5 GROUP BY c.Customer_id")
                             .arg(figureSums(),
                                  customerOnly.arg(QStringLiteral("SUM(t.CustomerTransaction_BonusValue - %1 + %2 * %3)").arg(redeemed, T, sgn(14))),
                                  customerOnly.arg(QStringLiteral("SUM(%1)").arg(redeemed)),
                                  customerOnly.arg(QStringLiteral("SUM(CASE WHEN t.CustomerTransaction_Voucher_ID <> 0 AND %1 <> 0 THEN"
                                                                  " t.CustomerTransaction_TzirosValue - COALESCE((SELECT v.Voucher_NetCost FROM Vouchers v"
                                                                  " WHERE v.Voucher_id = t.CustomerTransaction_Voucher_ID AND v.Voucher_Company_ID ="
                                                                  " t.CustomerTransaction_Company_id), 0) * %1 ELSE 0 END)")
                                                       .arg(sgn(kinds::Turnover))),
                                  ledgerRows(scope));
    Binds b = scope.binds();
    b.add(QStringLiteral("whl"), IdList::join(wholesale));
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_balance = a.bal, Customer_xrewsh_dateoflast = %1, Customer_xrewsh_proodeftika = a.xp,"
                            " Customer_pistwsh_dateoflast = %2, Customer_pistwsh_proodeftika = a.pp, Customer_VouchersCounter = a.vc,"
                            " Customer_VouchersSum = a.vs, Customer_pistwtikaCounter = a.pc, Customer_pistwtikaSum = a.ps,"
                            " Customer_sumTziros = a.tz, Customer_ekkremhBills = a.eb, Customer_expiredBills = a.xb,"
                            " Customer_Bonus = a.bo, Customer_BonusPaid = a.bp, Customer_miktoKerdos = a.mk, Customer_Recalc = 0"
                            " FROM (%3) a WHERE Customers.Customer_id = a.cid")
                 .arg(lastDate(QStringLiteral("a.xl")), lastDate(QStringLiteral("a.pl")), sums),
             b);
    // The bonus set by hand (CustomersBonusAdjustments): its differences on top of the ledger's.
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_Bonus = COALESCE(Customer_Bonus, 0) + a.db,"
                            " Customer_BonusPaid = COALESCE(Customer_BonusPaid, 0) + a.dp"
                            " FROM (SELECT c.Customer_id AS cid, SUM(j.CustomerBonusAdjustment_NewBonus - j.CustomerBonusAdjustment_OldBonus) AS db,"
                            " SUM(j.CustomerBonusAdjustment_NewBonusPaid - j.CustomerBonusAdjustment_OldBonusPaid) AS dp"
                            " FROM CustomersBonusAdjustments j JOIN Customers c ON c.Customer_id = j.CustomerBonusAdjustment_Customer_id"
                            " WHERE j.CustomerBonusAdjustment_Company_id = c.Customer_Company_ID AND ")
                 + scope.where(QStringLiteral("c")) + QStringLiteral(" GROUP BY c.Customer_id) a WHERE Customers.Customer_id = a.cid"),
             scope.binds());
}

// The scope's rows per storage (CustomersStorages) and per storage and month
// (CustomersBalances), rebuilt; a movement without a storage counts under storage 0.
void rebuildBalances(ProcContext &ctx, const Scope &scope)
{
    const QString inScope = QStringLiteral(" IN (SELECT c.Customer_id FROM Customers c WHERE ") + scope.where(QStringLiteral("c")) + u')';
    ctx.exec(QStringLiteral("DELETE FROM CustomersStorages WHERE CustomerStorage_customer_id") + inScope, scope.binds());
    ctx.exec(QStringLiteral("DELETE FROM CustomersBalances WHERE CustomerBalance_Customer_id") + inScope, scope.binds());
    const QString storage = QStringLiteral("COALESCE(t.CustomerTransaction_ShopStorage_id, 0)");
    ctx.exec(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                            " CustomerStorage_Customer_Balance, CustomerStorage_Customer_Xrewsh_DateofLast, CustomerStorage_Customer_Xrewsh_Proodeftika,"
                            " CustomerStorage_Customer_Pistwsh_DateofLast, CustomerStorage_Customer_Pistwsh_Proodeftika,"
                            " CustomerStorage_Customer_VouchersCounter, CustomerStorage_Customer_VouchersSum, CustomerStorage_Customer_PistwtikaCounter,"
                            " CustomerStorage_Customer_PistwtikaSum, CustomerStorage_Customer_SumTziros, CustomerStorage_Customer_EkkremhBills,"
                            " CustomerStorage_Customer_ExpiredBills)"
                            " SELECT a.co, a.cid, a.st, a.bal, %1, a.xp, %2, a.pp, a.vc, a.vs, a.pc, a.ps, a.tz, a.eb, a.xb"
                            " FROM (SELECT c.Customer_Company_ID AS co, c.Customer_id AS cid, %3 AS st, %4%5"
                            " GROUP BY c.Customer_Company_ID, c.Customer_id, %3) a")
                 .arg(lastDate(QStringLiteral("a.xl")), lastDate(QStringLiteral("a.pl")), storage, figureSums(), ledgerRows(scope)),
             scope.binds());
    const QString date = QStringLiteral("t.CustomerTransaction_Date");
    const QString year = QStringLiteral("COALESCE(%1, 0)").arg(ctx.dialect().year(date));
    const QString month = QStringLiteral("COALESCE(%1, 0)").arg(monthOf(ctx.dialect(), date));
    ctx.exec(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                            " CustomerBalance_Year, CustomerBalance_Month, CustomerBalance_Xrewsh, CustomerBalance_Pistwsh, CustomerBalance_Tziros)"
                            " SELECT c.Customer_Company_ID, c.Customer_id, %1, %2, %3, SUM(t.CustomerTransaction_XrewshValue),"
                            " SUM(t.CustomerTransaction_PistwshValue), SUM(t.CustomerTransaction_TzirosValue)%4"
                            " GROUP BY c.Customer_Company_ID, c.Customer_id, %1, %2, %3")
                 .arg(storage, year, month, ledgerRows(scope)),
             scope.binds());
}

// One party of the user's company (0 without one: another company's party, an unknown id
// or an unknown user).
Scope onePartyScope(ProcContext &ctx)
{
    Scope s;
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_id"));
    if (company <= 0
        || ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_id = :c AND Customer_Company_ID = :co"),
                      {{QStringLiteral("c"), customer}, {QStringLiteral("co"), company}})
                   .toInt()
               != 1)
        return s;
    s.company = company;
    s.customer = customer;
    return s;
}

Scope companyScope(ProcContext &ctx)
{
    Scope s;
    s.company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    return s;
}

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

// The totals on the party's record; clears its "to recalculate" flag. Returns 1, or -1
// (nothing changed) for a party that is not of the user's company.
KOVIRA_DEFINE_PROCEDURE(Recalc_Customers, true, [](ProcContext &ctx) {
    const Scope s = onePartyScope(ctx);
    if (s.company <= 0)
        return ctx.refuse(-1);
    rebuildRecords(ctx, ctx.integer(QStringLiteral("@User_id")), s);
    return 1;
});

// The party's rows per storage (CustomersStorages) and per storage and month
// (CustomersBalances), rebuilt. Returns 1, or -1 as Recalc_Customers.
KOVIRA_DEFINE_PROCEDURE(Recalc_CustomersBalances, true, [](ProcContext &ctx) {
    const Scope s = onePartyScope(ctx);
    if (s.company <= 0)
        return ctx.refuse(-1);
    rebuildBalances(ctx, s);
    return 1;
});

// Every party of the acting company at once: the records' totals, flags cleared.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllCustomersTransactions, true, [](ProcContext &ctx) {
    const Scope s = companyScope(ctx);
    if (s.company <= 0)
        return ctx.refuse(-1);
    rebuildRecords(ctx, ctx.integer(QStringLiteral("@User_id")), s);
    return 1;
});

// Every party of the acting company at once: the per-storage and per-month rows. The flag
// stays with the records' totals, which Recalc_AllCustomersTransactions rebuilds.
KOVIRA_DEFINE_PROCEDURE(Recalc_AllCustomersBalances, true, [](ProcContext &ctx) {
    const Scope s = companyScope(ctx);
    if (s.company <= 0)
        return ctx.refuse(-1);
    rebuildBalances(ctx, s);
    return 1;
});

// The per-storage figures of a party of the user's company, with the storage's title, for
// the card's statistics tab.
KOVIRA_DEFINE_PROCEDURE(SelectCustomerStorages, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    ctx.returnRows(QStringLiteral("SELECT cs.*, s.storage_title FROM CustomersStorages cs"
                                  " JOIN Customers c ON c.Customer_id = cs.CustomerStorage_customer_id"
                                  " JOIN ShopsStorages s ON s.storage_ID = cs.CustomerStorage_ShopStorage_id"
                                  " WHERE cs.CustomerStorage_customer_id = :c AND c.Customer_Company_ID = :co"
                                  " ORDER BY s.storage_title, cs.CustomerStorage_ShopStorage_id"),
                   {{QStringLiteral("c"), ctx.integer(QStringLiteral("@Customer_id"))}, {QStringLiteral("co"), company}});
    return 1;
});
