// The bonus setting. The form's list is changed in one transaction: a refusal anywhere
// leaves every customer as it was. The adjustment rows keep old and new values; the
// customers' recalculation adds their differences to the ledger's sums.
#include "crm/procedures/CustomerBonus.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>

namespace kovira::crm {

QString bonusAmountMessage() { return QStringLiteral("Το ποσό του Bonus πρέπει να είναι αριθμός μηδέν ή μεγαλύτερος (π.χ. 12,50)."); }
QString bonusRangeMessage() { return QStringLiteral("Δώστε έγκυρο εύρος κινήσεων: η αρχή πριν από το τέλος."); }
QString bonusCustomersMessage() { return QStringLiteral("Ένας ή περισσότεροι πελάτες της λίστας δεν είναι πελάτες της εταιρίας."); }
QString bonusActionMessage() { return QStringLiteral("Επιλέξτε τι θα καταχωρηθεί."); }

namespace {

// Digits separated by single commas. Checked by hand: the list holds a whole search's
// customers, longer than the pattern check copes with.
bool isIdList(const QString &list)
{
    bool digit = false;
    // Counts the digits of the current number. 18 digits fit a qint64, whose largest value has 19,
    // so an id that passes can be converted without overflow.
    int run = 0;
    for (const QChar ch : list) {
        // QChar::isDigit also accepts the digits of other scripts. The second test keeps to ASCII,
        // as the list goes on as text to the database.
        if (ch.isDigit() && ch.unicode() < 128) {
            digit = true;
            if (++run > 18)
                return false;
        } else if (ch == u',' && run > 0) {
            // A comma is taken only after a digit, so ",12" and "12,,7" fail here. A trailing
            // comma, as in "12,", leaves the run at 0 and fails at the return; the empty text
            // fails there too. Spaces inside the list are refused.
            run = 0;
        } else {
            return false;
        }
    }
    return digit && run > 0;
}

Money amount(ProcContext &ctx, const QString &name)
{
    bool ok = false;
    const Money m = Money::fromString(ctx.text(name), &ok);
    // The sign is tested before the rounding, so a tiny negative amount is refused and not rounded
    // to zero.
    if (!ok || m.isNegative())
        ctx.fail(bonusAmountMessage());
    return m.round(2);
}

// What the movements of the range earn, per customer, by the rule the posting applies to
// each of them: a turnover movement earns by the policy, one that takes turnover back
// returns what its own row was given.
QHash<qint64, Money> earnedInRange(ProcContext &ctx, qint64 company, const QString &ids, const QDate &from, const QDate &to)
{
    QHash<qint64, Money> earned;
    // The end is exclusive at the day after `to`, so movements at any hour of the last day count:
    // for the 1st to the 31st the test is "before the 1st of the next month". Column 6 is the
    // turnover sign of the movement's kind; the loop below reads the columns by position, so the
    // SELECT order must stay in step with it.
    const ResultSet rows = ctx.select(
        QStringLiteral("SELECT t.CustomerTransaction_Customer_ID, COALESCE(t.CustomerTransaction_Voucher_ID, 0), t.CustomerTransaction_Date,"
                       " t.CustomerTransaction_NetValue, t.CustomerTransaction_TotalValue, t.CustomerTransaction_BonusValue, %1"
                       " FROM CustomersTransactions t JOIN Transactions k ON k.transaction_id = t.CustomerTransaction_Transaction_ID"
                       " WHERE t.CustomerTransaction_Company_id = :co AND %2 AND t.CustomerTransaction_Date >= :d AND t.CustomerTransaction_Date < :e"
                       " ORDER BY t.CustomerTransaction_id")
            .arg(kinds::flagSignSql(kinds::Turnover, QStringLiteral("k")),
                 inIdList(ctx.dialect(), QStringLiteral("t.CustomerTransaction_Customer_ID"), QStringLiteral(":ids"))),
        {{QStringLiteral("co"), company}, {QStringLiteral("ids"), ids}, {QStringLiteral("d"), from}, {QStringLiteral("e"), to.addDays(1)}});
    for (const QVariantList &r : rows.rows) {
        const qint64 customer = r.at(0).toLongLong();
        const int sign = r.at(6).toInt();
        Money bonus;
        // Voucher, date, net and total value go to the ledger's own function, so the result
        // follows the posting's rule. The negative branch adds the stored value with the sign it
        // has in the row and does not compute it again. A sign of 0 adds nothing.
        if (sign > 0)
            ledger::customerBonus(ctx, company, customer, r.at(1).toLongLong(), ledger::toDate(r.at(2)), Money::fromVariant(r.at(3)),
                                  Money::fromVariant(r.at(4)), &bonus);
        else if (sign < 0)
            bonus = Money::fromVariant(r.at(5));
        earned[customer] += bonus;
    }
    return earned;
}

} // namespace
} // namespace kovira::crm

using namespace kovira;
using namespace kovira::crm;

KOVIRA_DEFINE_PROCEDURE(SetCustomersBonus, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const int todo = ctx.integer(QStringLiteral("@ToDo"));
    if (todo < 0 || todo > 2)
        ctx.fail(bonusActionMessage());
    const QString raw = ctx.text(QStringLiteral("@Customer_ids")).trimmed();
    // The list's form is checked before anything is derived from it: the count of commas below
    // means a count of ids only in a well-formed list.
    if (company <= 0 || !isIdList(raw))
        ctx.fail(bonusCustomersMessage());
    // Repeated ids go first, because each customer is found once in the table. "12,7,12" becomes
    // two ids with one comma, so `wanted` is 2; counted with the repeat it would be 3 and the
    // comparison in allListed would refuse a good list.
    const QString ids = IdList::distinct(raw);
    const qint64 wanted = ids.count(u',') + 1;

    // Just the parameters of the chosen action are read, so a malformed amount or date that
    // belongs to another action does not refuse the call.
    Money newBonus, newPaid;
    QDate from, to;
    if (todo == 0)
        newBonus = amount(ctx, QStringLiteral("@newBonus"));
    else if (todo == 1)
        newPaid = amount(ctx, QStringLiteral("@newBonusPaid"));
    else {
        from = ctx.date(QStringLiteral("@Start_Date"));
        to = ctx.date(QStringLiteral("@End_Date"));
        // Equal dates pass and mean that single day.
        if (!from.isValid() || !to.isValid() || to < from)
            ctx.fail(bonusRangeMessage());
    }

    const QString inList = inIdList(ctx.dialect(), QStringLiteral("c.Customer_id"), QStringLiteral(":ids"));
    // Shared by the INSERT ... SELECT of the single-value actions and the SELECT of the range
    // action, so both count customers by the same conditions: the company, type 1 and the list. It
    // needs the alias c and the binds of `scope`.
    const QString listed = QStringLiteral(" FROM Customers c WHERE c.Customer_Company_ID = :co AND c.Customer_CustomerType = 1 AND ") + inList;
    const Binds scope{{QStringLiteral("co"), company}, {QStringLiteral("ids"), ids}};
    // Every id must be one of the company's customers; the writes below are taken back otherwise.
    const auto allListed = [&](qint64 found) {
        if (found != wanted)
            ctx.fail(bonusCustomersMessage());
    };

    const QDateTime now = QDateTime::currentDateTime();
    // The milliseconds are dropped, and the one value is used for every row, so all the
    // adjustments of a call carry the same time.
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Ends before the values: one path continues it with a SELECT, the other with VALUES. Both
    // must supply the nine columns in this order.
    const QString insert = QStringLiteral("INSERT INTO CustomersBonusAdjustments (CustomerBonusAdjustment_Company_id, CustomerBonusAdjustment_Customer_id,"
                                          " CustomerBonusAdjustment_User_id, CustomerBonusAdjustment_Time, CustomerBonusAdjustment_ToDo,"
                                          " CustomerBonusAdjustment_OldBonus, CustomerBonusAdjustment_NewBonus, CustomerBonusAdjustment_OldBonusPaid,"
                                          " CustomerBonusAdjustment_NewBonusPaid) ");
    if (todo < 2) {
        // One value for every customer: two statements over the list, whatever its length.
        const QString column = todo == 0 ? QStringLiteral("Customer_Bonus") : QStringLiteral("Customer_BonusPaid");
        const QVariant value = (todo == 0 ? newBonus : newPaid).toVariant();
        Binds b = scope;
        b.add(QStringLiteral("u"), user);
        b.add(QStringLiteral("at"), at);
        b.add(QStringLiteral("todo"), todo);
        b.add(QStringLiteral("v"), value);
        const QString oldBonus = QStringLiteral("COALESCE(c.Customer_Bonus, 0)"), oldPaid = QStringLiteral("COALESCE(c.Customer_BonusPaid, 0)");
        // The adjustment rows are written before the UPDATE because they read the old values from
        // the customers themselves; in the other order old and new would be equal. For action 0
        // with 12.50, a customer at bonus 5 and paid 2 is logged as 5, 12.50, 2, 2. The number of
        // rows inserted also serves as the check that every id was found.
        allListed(ctx.exec(insert
                               + QStringLiteral("SELECT :co, c.Customer_id, :u, :at, :todo, %1, %2, %3, %4")
                                     .arg(oldBonus, todo == 0 ? QStringLiteral(":v") : oldBonus, oldPaid, todo == 1 ? QStringLiteral(":v") : oldPaid)
                               + listed,
                           b)
                      .numRowsAffected());
        // The statement has no alias c, so the conditions of `listed` are repeated here with bare
        // column names. They must stay the same, or the log and the change would cover different
        // customers.
        ctx.exec(QStringLiteral("UPDATE Customers SET %1 = :v WHERE Customer_Company_ID = :co AND Customer_CustomerType = 1 AND %2")
                     .arg(column, inIdList(ctx.dialect(), QStringLiteral("Customer_id"), QStringLiteral(":ids"))),
                 {{QStringLiteral("v"), value}, {QStringLiteral("co"), company}, {QStringLiteral("ids"), ids}});
        return int(wanted);
    }

    const ResultSet current = ctx.select(QStringLiteral("SELECT c.Customer_id, COALESCE(c.Customer_Bonus, 0), COALESCE(c.Customer_BonusPaid, 0)") + listed, scope);
    // Checked before the movements are read, so a list with a foreign id costs no calculation.
    allListed(current.rowCount());
    const QHash<qint64, Money> earned = earnedInRange(ctx, company, ids, from, to);
    for (const QVariantList &r : current.rows) {
        const qint64 customer = r.at(0).toLongLong();
        const Money oldBonus = Money::fromVariant(r.at(1)), paid = Money::fromVariant(r.at(2));
        // The result replaces the balance and is not added to it. A customer without movements in
        // the range is missing from the hash and gets a default Money, so his old balance is
        // overwritten as well.
        const Money bonus = earned.value(customer);
        // The redeemed bonus does not change in this action, so :p fills both its old and its new
        // column. The literal 2 is the action.
        ctx.exec(insert + QStringLiteral("VALUES (:co, :c, :u, :at, 2, :ob, :nb, :p, :p)"),
                 {{QStringLiteral("co"), company}, {QStringLiteral("c"), customer}, {QStringLiteral("u"), user}, {QStringLiteral("at"), at},
                  {QStringLiteral("ob"), oldBonus.toVariant()}, {QStringLiteral("nb"), bonus.toVariant()}, {QStringLiteral("p"), paid.toVariant()}});
        // The id alone is enough here: it comes from `current`, which was already limited to the
        // company.
        ctx.exec(QStringLiteral("UPDATE Customers SET Customer_Bonus = :nb WHERE Customer_id = :c"),
                 {{QStringLiteral("nb"), bonus.toVariant()}, {QStringLiteral("c"), customer}});
    }
    return int(wanted);
});
