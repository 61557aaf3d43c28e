// The figures of one party: the recalculation ("Επαναϋπολογισμός") of the totals on its record
// (Recalc_Customers) and its per-storage and per-month rows (Recalc_CustomersBalances),
// rebuilt from its ledger movements by the flags of their kinds, the same effects the
// posting adds one movement at a time. Movements of cancelled documents are gone from the
// ledger, so their effects are gone from the result too.
#include "parties/procedures/CustomerRecalc.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "database/Procedure.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QMap>

#include <array>
#include <tuple>

namespace kovira::parties {
namespace {

struct Figures {
    Money balance, xrewshProodeftika, pistwshProodeftika, vouchersSum, pistwtikaSum, tziros, ekkremhBills, expiredBills;
    int vouchersCounter = 0, pistwtikaCounter = 0;
    QDate xrewshLast, pistwshLast;
};

struct Month {
    Money xrewsh, pistwsh, tziros;
};
using MonthKey = std::tuple<qint64, int, int>; // storage, year, month

struct Replay {
    bool found = false;
    qint64 company = 0;
    int partyType = 0;
    Figures party;
    Money bonus, bonusPaid, profit;
    QMap<qint64, Figures> storages;
    QMap<MonthKey, Month> months;
};

QChar sign(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return s == QLatin1String("+") ? QChar(u'+') : s == QLatin1String("-") ? QChar(u'-') : QChar();
}

QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString userParameter(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = company})
        .output(QStringLiteral("@Value1"))
        .toString()
        .trimmed();
}

// The party of the user's company and its movements replayed. Not found: another
// company's party, an unknown id or an unknown user.
Replay replay(ProcContext &ctx, qint64 user, qint64 customer)
{
    Replay r;
    const qint64 company = reference::userCompany(ctx, user);
    const ResultSet p = ctx.select(QStringLiteral("SELECT Customer_CustomerType, Customer_Code FROM Customers"
                                                  " WHERE Customer_id = :c AND Customer_Company_ID = :co"),
                                   {{QStringLiteral("c"), customer}, {QStringLiteral("co"), company}});
    if (company <= 0 || p.rowCount() != 1)
        return r;
    r.found = true;
    r.company = company;
    r.partyType = p.rows.at(0).at(0).toInt();
    const bool isCustomer = r.partyType == 1;
    const int balanceSign = isCustomer ? 1 : -1;

    // Bonus redemptions count the net value for wholesale customers, as the posting does.
    bool wholesale = false;
    if (isCustomer) {
        const QString code = p.rows.at(0).at(1).toString();
        const QString retail = userParameter(ctx, user, company, QStringLiteral("LianikhsCustomerCodeBeginWith"));
        const QString whole = userParameter(ctx, user, company, QStringLiteral("XodrikhsCustomerCodeBeginWith"));
        wholesale = ledger::isWholesaleCode(code, retail, whole);
    }

    QString flagCols;
    for (int i = 0; i < 16; ++i)
        flagCols += QStringLiteral(", k.transaction_flag%1").arg(i);
    const ResultSet rows = ctx.select(
        QStringLiteral("SELECT t.CustomerTransaction_Date, t.CustomerTransaction_ShopStorage_id, t.CustomerTransaction_Voucher_ID,"
                       " t.CustomerTransaction_TotalValue, t.CustomerTransaction_NetValue, t.CustomerTransaction_XrewshValue,"
                       " t.CustomerTransaction_PistwshValue, t.CustomerTransaction_TzirosValue, t.CustomerTransaction_BonusValue,"
                       " v.Voucher_NetCost%1 FROM CustomersTransactions t"
                       " LEFT JOIN Transactions k ON k.transaction_id = t.CustomerTransaction_Transaction_ID"
                       " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID AND v.Voucher_Company_ID = :co2"
                       " WHERE t.CustomerTransaction_Customer_ID = :c AND t.CustomerTransaction_Company_id = :co"
                       " ORDER BY t.CustomerTransaction_id")
            .arg(flagCols),
        {{QStringLiteral("c"), customer}, {QStringLiteral("co"), company}, {QStringLiteral("co2"), company}});

    for (const QVariantList &row : rows.rows) {
        const QDate date = dateOf(row.at(0));
        const qint64 storage = row.at(1).toLongLong();
        const bool withVoucher = row.at(2).toLongLong() != 0;
        const Money T = Money::fromVariant(row.at(3));
        const Money N = Money::fromVariant(row.at(4));
        const Money debit = Money::fromVariant(row.at(5));
        const Money credit = Money::fromVariant(row.at(6));
        const Money tziros = Money::fromVariant(row.at(7));
        std::array<QChar, 16> f;
        for (int i = 0; i < 16; ++i)
            f[i] = sign(row.at(10 + i));

        Figures &s = r.storages[storage];
        for (Figures *fig : {&r.party, &s}) {
            fig->balance += (debit - credit) * balanceSign;
            fig->xrewshProodeftika += debit;
            fig->pistwshProodeftika += credit;
            if (f[1] == u'+')
                fig->xrewshLast = date;
            if (f[2] == u'+')
                fig->pistwshLast = date;
            if (!f[3].isNull()) {
                const int k = f[3] == u'+' ? 1 : -1;
                if (withVoucher)
                    fig->vouchersCounter += k;
                fig->vouchersSum += T * k;
            }
            if (!f[4].isNull()) {
                const int k = f[4] == u'+' ? 1 : -1;
                fig->pistwtikaCounter += k;
                fig->pistwtikaSum += T * k;
            }
            fig->tziros += tziros;
            if (!f[6].isNull())
                fig->ekkremhBills += f[6] == u'+' ? T : -T;
            if (!f[7].isNull())
                fig->expiredBills += f[7] == u'+' ? T : -T;
        }
        Month &m = r.months[MonthKey{storage, date.year(), date.month()}];
        m.xrewsh += debit;
        m.pistwsh += credit;
        m.tziros += tziros;

        if (!isCustomer)
            continue;
        r.bonus += Money::fromVariant(row.at(8));
        if (!f[13].isNull()) {
            const Money v = wholesale ? N : T;
            const int k = f[13] == u'+' ? 1 : -1;
            r.bonus -= v * k;
            r.bonusPaid += v * k;
        }
        if (!f[14].isNull())
            r.bonus += f[14] == u'+' ? T : -T;
        // Gross profit: the turnover of a document less the cost of its goods.
        if (withVoucher && !f[5].isNull())
            r.profit += tziros - Money::fromVariant(row.at(9)) * (f[5] == u'+' ? 1 : -1);
    }
    return r;
}

QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The figures as the bindings both the record's and the storages' statements name.
Binds figureBinds(const Figures &f)
{
    return {{QStringLiteral("bal"), f.balance.toVariant()},
            {QStringLiteral("xd"), dateValue(f.xrewshLast)},
            {QStringLiteral("xp"), f.xrewshProodeftika.toVariant()},
            {QStringLiteral("pd"), dateValue(f.pistwshLast)},
            {QStringLiteral("pp"), f.pistwshProodeftika.toVariant()},
            {QStringLiteral("vc"), f.vouchersCounter},
            {QStringLiteral("vs"), f.vouchersSum.toVariant()},
            {QStringLiteral("pc"), f.pistwtikaCounter},
            {QStringLiteral("ps"), f.pistwtikaSum.toVariant()},
            {QStringLiteral("tz"), f.tziros.toVariant()},
            {QStringLiteral("eb"), f.ekkremhBills.toVariant()},
            {QStringLiteral("xb"), f.expiredBills.toVariant()}};
}

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

// The totals on the party's record; clears its "to recalculate" flag. Returns 1, or -1
// (nothing changed) for a party that is not of the user's company.
KOVIRA_DEFINE_PROCEDURE(Recalc_Customers, true, [](ProcContext &ctx) {
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_id"));
    const Replay r = replay(ctx, ctx.integer(QStringLiteral("@User_id")), customer);
    if (!r.found)
        return ctx.refuse(-1);
    Binds b = figureBinds(r.party);
    b.add(QStringLiteral("c"), customer);
    // Only customers earn bonus and profit; a supplier's come out as zero.
    b.add(QStringLiteral("bo"), r.bonus.toVariant());
    b.add(QStringLiteral("bp"), r.bonusPaid.toVariant());
    b.add(QStringLiteral("mk"), r.profit.toVariant());
    ctx.exec(QStringLiteral("UPDATE Customers SET Customer_balance = :bal, Customer_xrewsh_dateoflast = :xd, Customer_xrewsh_proodeftika = :xp,"
                            " Customer_pistwsh_dateoflast = :pd, Customer_pistwsh_proodeftika = :pp, Customer_VouchersCounter = :vc,"
                            " Customer_VouchersSum = :vs, Customer_pistwtikaCounter = :pc, Customer_pistwtikaSum = :ps,"
                            " Customer_sumTziros = :tz, Customer_ekkremhBills = :eb, Customer_expiredBills = :xb,"
                            " Customer_Bonus = :bo, Customer_BonusPaid = :bp, Customer_miktoKerdos = :mk,"
                            " Customer_Recalc = 0 WHERE Customer_id = :c"),
             b);
    return 1;
});

// The party's rows per storage (CustomersStorages) and per storage and month
// (CustomersBalances), rebuilt. Returns 1, or -1 as Recalc_Customers.
KOVIRA_DEFINE_PROCEDURE(Recalc_CustomersBalances, true, [](ProcContext &ctx) {
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_id"));
    const Replay r = replay(ctx, ctx.integer(QStringLiteral("@User_id")), customer);
    if (!r.found)
        return ctx.refuse(-1);
    const Binds who{{QStringLiteral("c"), customer}};
    ctx.exec(QStringLiteral("DELETE FROM CustomersStorages WHERE CustomerStorage_customer_id = :c"), who);
    ctx.exec(QStringLiteral("DELETE FROM CustomersBalances WHERE CustomerBalance_Customer_id = :c"), who);
    for (auto it = r.storages.constBegin(); it != r.storages.constEnd(); ++it) {
        Binds storageBinds = figureBinds(it.value());
        storageBinds.add(QStringLiteral("co"), r.company);
        storageBinds.add(QStringLiteral("c"), customer);
        storageBinds.add(QStringLiteral("s"), it.key());
        ctx.exec(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                                " CustomerStorage_Customer_Balance, CustomerStorage_Customer_Xrewsh_DateofLast, CustomerStorage_Customer_Xrewsh_Proodeftika,"
                                " CustomerStorage_Customer_Pistwsh_DateofLast, CustomerStorage_Customer_Pistwsh_Proodeftika,"
                                " CustomerStorage_Customer_VouchersCounter, CustomerStorage_Customer_VouchersSum, CustomerStorage_Customer_PistwtikaCounter,"
                                " CustomerStorage_Customer_PistwtikaSum, CustomerStorage_Customer_SumTziros, CustomerStorage_Customer_EkkremhBills,"
                                " CustomerStorage_Customer_ExpiredBills) VALUES (:co, :c, :s, :bal, :xd, :xp, :pd, :pp, :vc, :vs, :pc, :ps, :tz, :eb, :xb)"),
                 storageBinds);
    }
    for (auto it = r.months.constBegin(); it != r.months.constEnd(); ++it) {
        const auto &[storage, year, month] = it.key();
        ctx.exec(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                                " CustomerBalance_Year, CustomerBalance_Month, CustomerBalance_Xrewsh, CustomerBalance_Pistwsh, CustomerBalance_Tziros)"
                                " VALUES (:co, :c, :s, :y, :m, :x, :p, :t)"),
                 {{QStringLiteral("co"), r.company},
                  {QStringLiteral("c"), customer},
                  {QStringLiteral("s"), storage},
                  {QStringLiteral("y"), year},
                  {QStringLiteral("m"), month},
                  {QStringLiteral("x"), it.value().xrewsh.toVariant()},
                  {QStringLiteral("p"), it.value().pistwsh.toVariant()},
                  {QStringLiteral("t"), it.value().tziros.toVariant()}});
    }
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
