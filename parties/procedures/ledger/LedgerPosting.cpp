/*
 * Posts one movement of a customer or supplier to the party ledger and works out the bonus that a
 * movement earns. postMovement reads the party, storage, movement kind and bonus policy as one
 * row, turns the kind's sixteen flags into signs, and collects the resulting changes per table in
 * Deltas. Those changes become a WriteBatch that runs ahead of the gift certificate and bank
 * steps, goes out with the movement row, or is handed to the caller's batch. The column order
 * built by partyColumns and bonusPolicyColumns is shared by position with the code that reads it,
 * so both sides must change together.
 */
#include "parties/procedures/ledger/LedgerPosting.h"
#include "core/procedures/SessionProcedures.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "core/procedures/WriteBatch.h"

#include <QDateTime>
#include <QTime>

#include <array>

namespace kovira::ledger {

namespace {

using Flags = std::array<QChar, 16>;

// A null QChar stands for "flag not set": NULL, blank and any text other than a lone plus or minus
// end up there, and callers test it with isNull().
QChar sign(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    if (s == QLatin1String("+"))
        return u'+';
    if (s == QLatin1String("-"))
        return u'-';
    return QChar();
}

// An unset flag stays unset, so a cancel never switches on an effect that the movement kind
// doesn't have.
QChar inverted(QChar c) { return c == u'+' ? QChar(u'-') : c == u'-' ? QChar(u'+') : QChar(); }

// A missing value reads as an empty string, which isWholesaleCode treats as a prefix that matches
// every code.
QString param(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = company});
    return p.output(QStringLiteral("@Value1")).toString().trimmed();
}

// Additive changes to one row of the party's figures, applied in one statement. Two
// changes of one column (flags 13 and 14 both move the bonus) add up into one assignment.
struct Deltas {
    QList<QPair<QString, QVariant>> changes; // column → Money delta, int count delta or QDate to set
    // The incoming value's type picks the rule: a date replaces the earlier one, while counts and
    // Money add up. A column must therefore keep one type throughout. Bonus changes of -10 and +4
    // leave a single entry of -6, which matters because PostgreSQL rejects a statement that
    // assigns the same column twice.
    void merge(const QString &column, const QVariant &value)
    {
        for (auto &c : changes) {
            if (c.first.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            if (value.typeId() == QMetaType::QDate)
                c.second = value;
            else if (value.typeId() == QMetaType::Int)
                c.second = c.second.toInt() + value.toInt();
            else
                c.second = QVariant::fromValue(c.second.value<Money>() + value.value<Money>());
            return;
        }
        changes.append({column, value});
    }
    void add(const QString &column, Money value) { merge(column, QVariant::fromValue(value)); }
    void addCount(const QString &column, int value) { merge(column, value); }
    void setDate(const QString &column, const QDate &date) { merge(column, date); }
    QStringList fixed; // assignments of constants ("Customer_Recalc = 1"), first in the UPDATE

    static bool isDate(const QVariant &v) { return v.typeId() == QMetaType::QDate; }
    // Dates and ints bind as they are; anything else is taken to be Money and converted to a plain
    // variant that the driver can bind.
    static QVariant bound(const QVariant &v) { return isDate(v) || v.typeId() == QMetaType::Int ? v : v.value<Money>().toVariant(); }

    // The row of `keys` (its columns named in `columns`, the company first, bound :k1… in
    // order) created with the changes as its values, or moved by them: one statement. Every
    // figure of a new row starts at 0, so a change is its value.
    void upsert(WriteBatch &writes, const QString &table, const QStringList &columns, const Binds &keys)
    {
        Binds all;
        // Only names starts with the key columns; values and updates start empty and are filled in
        // step with the loops below.
        QStringList names = columns, values, updates;
        for (int i = 0; i < columns.size(); ++i) {
            const QString k = QStringLiteral("k%1").arg(i + 1);
            values << u':' + k;
            // The placeholder is already in the statement, so a key that the caller leaves out
            // would stay unbound. Callers must pass k1 to kN, one for each entry of columns.
            if (const QVariant *v = keys.find(k))
                all.add(k, *v);
        }
        for (int i = 0; i < changes.size(); ++i) {
            const auto &[column, v] = changes.at(i);
            const QString b = QStringLiteral("d%1").arg(i);
            names << column;
            values << u':' + b;
            all.add(b, bound(v));
            // The name excluded means the row that the INSERT proposed, so each change is bound
            // once and serves both outcomes. A stored 100 with a change of -30 becomes 70, and a
            // stored NULL counts as 0. The table name is needed to tell the existing column from
            // the proposed one.
            updates << (isDate(v) ? QStringLiteral("%1 = excluded.%1").arg(column)
                                  : QStringLiteral("%1 = COALESCE(%2.%1, 0) + excluded.%1").arg(column, table));
        }
        // The conflict target is every key column but the first, the company, so the table needs a
        // unique index on exactly those columns. With no changes the statement still creates a
        // missing row, and DO NOTHING leaves an existing one alone. The fixed assignments play no
        // part here.
        writes.add(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) %5")
                     .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), columns.mid(1).join(QStringLiteral(", ")),
                          updates.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "))),
                 all);
    }
    void apply(WriteBatch &writes, const QString &table, const QString &where, const Binds &keys)
    {
        // An UPDATE with an empty SET list is not valid SQL, so nothing is queued. Unlike upsert,
        // this method never creates a row: if the condition matches none, the changes go nowhere.
        if (changes.isEmpty() && fixed.isEmpty())
            return;
        QStringList sets = fixed;
        Binds all;
        for (int i = 0; i < changes.size(); ++i) {
            const auto &[column, v] = changes.at(i);
            const QString b = QStringLiteral("d%1").arg(i);
            // A date overwrites the column, while counts and Money move it relative to what is
            // stored at that moment, so no figure has to be read first.
            sets << (isDate(v) ? QStringLiteral("%1 = :%2").arg(column, b) : QStringLiteral("%1 = COALESCE(%1, 0) + :%2").arg(column, b));
            all.add(b, bound(v));
        }
        // Keys are added by name; Binds has no merge, so copy them over.
        for (const QString &k : {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4"), QStringLiteral("k5")})
            if (const QVariant *v = keys.find(k))
                all.add(k, *v);
        writes.add(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), all);
    }
};

} // namespace

bool isWholesaleCode(const QString &code, const QString &retailPrefix, const QString &wholesalePrefix)
{
    // An empty prefix matches every code, as the beginning of no characters does.
    auto begins = [&](const QString &prefix) { return code.startsWith(prefix, Qt::CaseInsensitive); };
    // The retail prefix wins when both match. With retail "1" and wholesale "12", the code "125"
    // is retail. An empty retail prefix makes every code retail, and an empty wholesale prefix
    // makes wholesale whatever is not retail.
    return !begins(retailPrefix) && begins(wholesalePrefix);
}

QTime toTime(const QVariant &value)
{
    // NULL gives midnight rather than an invalid time, and so does text that none of the formats
    // below can read.
    if (!value.isValid() || value.isNull())
        return QTime(0, 0);
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default: {
        const QString text = value.toString().trimmed();
        // The formats go from the most to the least specific, and each later one is tried only if
        // those before it failed. Text holding only a time gives an invalid date-time here, whose
        // time is invalid too, and so falls through.
        QTime t = QDateTime::fromString(text, Qt::ISODateWithMs).time();
        // Nineteen characters hold "yyyy-MM-ddTHH:mm:ss", so a fraction or zone suffix that the
        // first attempt could not read is cut off.
        if (!t.isValid())
            t = QDateTime::fromString(text.left(19), Qt::ISODate).time();
        // Text without a date: "14:05:09.123" is cut to "14:05:09", and "14:05" is left for the
        // next attempt.
        if (!t.isValid())
            t = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(text.left(5), QStringLiteral("HH:mm"));
        return t.isValid() ? t : QTime(0, 0);
    }
    }
}

// NULL or unreadable text gives an invalid QDate, where toTime falls back to a usable value, so
// callers have to check isValid(). Text is cut to its first ten characters, which turns
// "2024-03-05 10:00" into "2024-03-05".
QDate toDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return QDate::fromString(value.toString().left(10), Qt::ISODate);
    }
}

namespace {

// The company's bonus policy, in the order bonusByPolicy reads it.
QString bonusPolicyColumns(const QString &alias)
{
    // bonusByPolicy reads these by index 0 to 7. Adding or moving an entry means changing those
    // indexes, kBonusPolicyColumns and the offsets used for the party row.
    static const QStringList columns{QStringLiteral("company_BonusIsActive"), QStringLiteral("company_BonusPercentage"),
                                     QStringLiteral("Company_bonusIsActiveCalcOnValue"), QStringLiteral("company_BonusLevelsIsActive"),
                                     QStringLiteral("company_BonusLevelsUsePercentageOrValue"), QStringLiteral("company_BonusLevelsPerReceiptIsActive"),
                                     QStringLiteral("company_BonusPerCategoriesIsActive"), QStringLiteral("company_BonusPerCategoriesCalcOnValue")};
    QStringList out;
    // The alias is put in front exactly as given, so it must bring its own dot, as in "co."; an
    // empty one leaves the names bare.
    for (const QString &c : columns)
        out << alias + c;
    return out.join(QStringLiteral(", "));
}
// Must equal the length of the list above; postMovement uses it to cut the policy out of the party
// row.
constexpr int kBonusPolicyColumns = 8;

// The bonus by the policy `r` (the columns above; all NULL for no company: no bonus).
int bonusByPolicy(ProcContext &ctx, const QVariantList &r, qint64 customerId, qint64 voucherId, const QDate &date, Money net, Money total,
                  Money *bonus)
{
    *bonus = Money();
    // Without a document, a zero or negative net value earns nothing. With a document the
    // calculation goes on, so a negative net can give a negative bonus.
    if (voucherId == 0 && !net.isPositive())
        return -1;
    // The schemes are tried in a fixed order and the first active one decides alone, even if it
    // comes to zero. NULL switches read as 0, which is why a party without a company falls through
    // all of them.
    if (r.at(0).toInt() != 0) {
        Money percentage = Money::fromVariant(r.at(1));
        const ResultSet g = ctx.select(QStringLiteral("SELECT g.CustomerGroup_BonusIsActive, g.CustomerGroup_BonusPercentage FROM Customers c"
                                                      " JOIN CustomersGroups g ON g.CustomerGroup_id = c.Customer_CustomerGroup_id"
                                                      " WHERE c.Customer_id = :c"),
                                       {{QStringLiteral("c"), customerId}});
        // An active group bonus replaces the company's percentage instead of adding to it. If the
        // customer has no group, the join finds no row and the company's percentage stays.
        if (g.rowCount() == 1 && g.rows.at(0).at(0).toInt() != 0)
            percentage = Money::fromVariant(g.rows.at(0).at(1));
        // The rounding is applied to the rate, not to the product: 5 percent becomes 0.05, and a
        // net value of 200 then earns 10.
        const Money rate = (percentage / 100).round(2);
        // Only the value 2 selects the total including VAT; NULL and every other value use the
        // net.
        const int on = r.at(2).isNull() ? 1 : r.at(2).toInt();
        *bonus = (on == 2 ? total : net) * rate;
        return 1;
    }
    if (r.at(3).toInt() != 0) {
        // The year up to the document's date, the document included (docs/bonus-levels.md):
        // its own earlier rows are left out and its net value added.
        const QDate day = date.isValid() ? date : QDate::currentDate();
        // The end is the day after, exclusive, so a row stamped with a time on the day itself
        // still counts. For 10 May 2024 the window runs from 10 May 2023 up to, but not including,
        // 11 May 2024.
        Binds window{{QStringLiteral("c"), customerId}, {QStringLiteral("d"), day.addYears(-1)}, {QStringLiteral("e"), day.addDays(1)}};
        QString sql = QStringLiteral("SELECT SUM(CustomerTransaction_TzirosValue) FROM CustomersTransactions"
                                     " WHERE CustomerTransaction_Customer_ID = :c AND CustomerTransaction_Date >= :d AND CustomerTransaction_Date < :e");
        if (voucherId != 0) {
            // COALESCE keeps the rows that have no document: a bare comparison with NULL is not
            // true and would drop them from the sum.
            sql += QStringLiteral(" AND COALESCE(CustomerTransaction_Voucher_ID, 0) <> :v");
            window.add(QStringLiteral("v"), voucherId);
        }
        const Money tziros = Money::fromVariant(ctx.scalar(sql, window)) + net;
        // Mode 0 pays a percentage of this net value. Mode 1 pays the fixed values of the levels
        // whose upper end lies between the turnover before and after this document: going from 950
        // to 1050 passes a level ending at 1000 and pays its value. Any other mode leaves the
        // bonus at zero.
        const int mode = r.at(4).toInt();
        if (mode == 0) {
            const ResultSet l = ctx.select(QStringLiteral("SELECT BonusLevelPerTziros_BonusPercentage FROM BonusLevelsPerTziros"
                                                          " WHERE BonusLevelPerTziros_From <= :t1 AND BonusLevelPerTziros_To >= :t2"),
                                           {{QStringLiteral("t1"), tziros.toVariant()}, {QStringLiteral("t2"), tziros.toVariant()}});
            // Exactly one band must contain the turnover; with none, or with overlapping bands, no
            // bonus is given. The percentage applies to this net value and not to the year's sum:
            // a net of 100 in a 3 percent band earns 3.
            if (l.rowCount() == 1)
                *bonus = net * Money::fromVariant(l.rows.at(0).at(0)) / 100;
        } else if (mode == 1) {
            *bonus = Money::fromVariant(ctx.scalar(QStringLiteral("SELECT SUM(BonusLevelPerTziros_BonusValue) FROM BonusLevelsPerTziros"
                                                                  " WHERE BonusLevelPerTziros_To >= :a AND BonusLevelPerTziros_To <= :b"),
                                                   {{QStringLiteral("a"), (tziros - net).toVariant()}, {QStringLiteral("b"), tziros.toVariant()}}));
        }
        return 1;
    }
    if (r.at(5).toInt() != 0) {
        // Bands are looked up by size, so a total of -50 finds the same band as 50.
        const Money t = total.abs();
        const ResultSet l = ctx.select(QStringLiteral("SELECT BonusLevelPerReceipt_BonusValue FROM BonusLevelsPerReceipt"
                                                      " WHERE BonusLevelPerReceipt_From <= :t1 AND BonusLevelPerReceipt_To >= :t2"),
                                       {{QStringLiteral("t1"), t.toVariant()}, {QStringLiteral("t2"), t.toVariant()}});
        if (l.rowCount() == 1)
            *bonus = Money::fromVariant(l.rows.at(0).at(0));
        return 1;
    }
    if (r.at(6).toInt() != 0) {
        const bool onValue = r.at(7).toInt() == 2;
        // The amounts come from the stored lines of the document, not from net or total, so those
        // lines must be written before this runs.
        const ResultSet lines = ctx.select(
            QStringLiteral("SELECT SUM(%1), pc.productcategory_BonusPercentage FROM VouchersDetails d"
                           " JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                           " JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                           " WHERE d.voucherdetail_voucher_id = :v GROUP BY pc.productcategory_id, pc.productcategory_BonusPercentage")
                .arg(onValue ? QStringLiteral("d.voucherdetail_finalPrice") : QStringLiteral("d.voucherdetail_netvalue")),
            {{QStringLiteral("v"), voucherId}});
        Money sum;
        // There is one row per category, and each is rounded before it is added. Two categories of
        // 10.33 at 5 percent give 0.52 each, so 1.04, where rounding the sum would give 1.03.
        for (const QVariantList &l : lines.rows)
            sum += (Money::fromVariant(l.at(0)) * Money::fromVariant(l.at(1)) / 100).round(2);
        *bonus = sum;
        return 1;
    }
    // No scheme is active: the result is still 1, with the bonus left at zero.
    return 1;
}

} // namespace

// Works out a bonus without posting anything, for callers that hold only the company's id. It
// loads the policy row and leaves the rest to bonusByPolicy. An unknown company gives 1 with a
// zero bonus, and -1 means the movement can't earn one. The bonus pointer is written
// unconditionally and must not be null.
int customerBonus(ProcContext &ctx, qint64 companyId, qint64 customerId, qint64 voucherId, const QDate &date, Money net,
                  Money total, Money *bonus)
{
    *bonus = Money();
    // The same test opens bonusByPolicy; making it here saves reading the company's row.
    if (voucherId == 0 && !net.isPositive())
        return -1;
    const ResultSet c = ctx.select(QStringLiteral("SELECT %1 FROM Companies WHERE company_id = :c").arg(bonusPolicyColumns(QString())),
                                   {{QStringLiteral("c"), companyId}});
    if (c.rowCount() != 1)
        return 1;
    return bonusByPolicy(ctx, c.rows.at(0), customerId, voucherId, date, net, total, bonus);
}

// Builds the select list whose positions postMovement relies on: 0 to 5 are the party, storage and
// kind fields, 6 to 21 the sixteen flags, and 22 to 29 the bonus policy. A caller can put these
// columns into a query of its own and pass the values on as partyRow. The first four arguments are
// table aliases without a dot.
QString partyColumns(const QString &party, const QString &storage, const QString &kind, const QString &company, const QString &prefix)
{
    QStringList columns{party + QStringLiteral(".Customer_CustomerType"), party + QStringLiteral(".Customer_Code"),
                        party + QStringLiteral(".Customer_Company_ID"), storage + QStringLiteral(".storage_Company_ID"),
                        kind + QStringLiteral(".Transaction_Company_ID"), kind + QStringLiteral(".transaction_type")};
    for (int i = 0; i < 16; ++i)
        columns << kind + QStringLiteral(".transaction_flag%1").arg(i);
    // Splitting depends on the exact separator that bonusPolicyColumns joins with.
    columns += bonusPolicyColumns(company + u'.').split(QStringLiteral(", "));
    Q_ASSERT(columns.size() == kPartyColumns);
    // Numbered aliases keep the names distinct inside a larger query; the number is the column's
    // position in the party row.
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i] += QStringLiteral(" AS %1%2").arg(prefix).arg(i);
    return columns.join(QStringLiteral(", "));
}

// Returns the new row's id, or 1 when no movement row is called for or the writes went to the
// caller's batch. Failures are -1 for a wrong party, storage or kind, -46 for a failed insert and
// -48 for an unusable gift certificate. Figures may already be written when -46 or -48 comes back,
// so the caller must roll back to keep none of them. Database errors in the other statements are
// not caught here.
qint64 postMovement(ProcContext &ctx, const LedgerMovement &m, QString *message, qint64 *rowId)
{
    // Stays 0 unless a movement row is really inserted, which lets the caller tell a plain 1 from
    // a row id.
    if (rowId)
        *rowId = 0;
    auto failed = [&](const QString &text) {
        if (message)
            *message = text;
        return qint64(-1);
    };
    // The party, the storage, the kind and the party's company's bonus policy in one read;
    // each must be the same company's.
    static const QString partySql = QStringLiteral("SELECT %1 FROM Customers c LEFT JOIN ShopsStorages s ON s.storage_ID = :s"
                                                   " LEFT JOIN Transactions t ON t.transaction_id = :k LEFT JOIN Companies co ON co.company_id = c.Customer_Company_ID"
                                                   " WHERE c.Customer_id = :c")
                                        .arg(partyColumns(QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("co")));
    ResultSet party;
    // A row handed over by the caller saves the read, but it must follow the partyColumns layout
    // and have been read for this same customer, storage and kind. No lock is taken on this path.
    // A row of any other length is ignored and read afresh.
    if (m.partyRow.size() == kPartyColumns) {
        party.rows << m.partyRow;
    } else {
        // The party's row is locked by this read unless the caller holds it: its figures, storage
        // and month rows are written by one statement below, whose parts PostgreSQL may run in
        // any order, so the party must be held before any of them (the order every posting keeps).
        static const QString lockedSql = partySql + QStringLiteral(" FOR UPDATE OF c");
        // The lock names only c because PostgreSQL refuses FOR UPDATE on the optional side of an
        // outer join.
        const bool lock = !m.partyLocked && ctx.engine() == Engine::PostgreSQL;
        party = ctx.select(lock ? lockedSql : partySql, {{QStringLiteral("s"), m.storageId}, {QStringLiteral("k"), m.kindId}, {QStringLiteral("c"), m.customerId}});
        if (party.rowCount() != 1)
            return failed(QStringLiteral("Ο συναλλασσόμενος %1 δεν βρέθηκε.").arg(m.customerId));
    }
    const QVariantList &pr = party.rows.at(0);
    const int partyType = pr.at(0).toInt();
    const QString partyCode = pr.at(1).toString();
    const qint64 company = pr.at(2).toLongLong();
    // The joins are LEFT joins, so a storage that doesn't exist arrives as NULL and is refused
    // along with one of another company.
    if (pr.at(3).isNull() || pr.at(3).toLongLong() != company)
        return failed(QStringLiteral("Ο αποθηκευτικός χώρος %1 δεν ανήκει στην εταιρία του συναλλασσόμενου.").arg(m.storageId));
    // The type must be 1 or 2; a kind that doesn't exist fails on the NULL company before its type
    // is looked at.
    if (pr.at(4).isNull() || pr.at(4).toLongLong() != company || pr.at(5).toInt() < 1 || pr.at(5).toInt() > 2)
        return failed(QStringLiteral("Η κίνηση %1 δεν είναι κίνηση συναλλασσομένων της εταιρίας.").arg(m.kindId));
    Flags f;
    for (int i = 0; i < 16; ++i)
        f[i] = sign(pr.at(6 + i));

    // The document: its number, the charges that are not turnover, the bonus it earned.
    QString number = m.voucherNumber;
    Money notTurnover;
    Money earlierBonus;
    // For a fresh document nothing is read: the number is the one the caller gave, no charges are
    // taken off the turnover and there is no earlier bonus.
    if (m.voucherId != 0 && !m.freshDocument) {
        // A charge counts as not turnover when its Charge_Tziros is 0 or NULL, or when the charge
        // itself is gone, which the LEFT JOIN lets through. The bonus is summed over the rows this
        // document already has under the same kind, for taking back later.
        const ResultSet v = ctx.select(
            QStringLiteral("SELECT v.voucher_number,"
                           " (SELECT SUM(vc.vouchercharge_netvalue) FROM VouchersCharges vc LEFT JOIN Charges ch ON ch.Charge_id = vc.vouchercharge_charge_id"
                           "  WHERE vc.vouchercharge_voucherstatic_id = v.Voucher_StaticID AND COALESCE(ch.Charge_Tziros, 0) = 0),"
                           " (SELECT SUM(t.CustomerTransaction_BonusValue) FROM CustomersTransactions t"
                           "  WHERE t.CustomerTransaction_Voucher_ID = v.Voucher_id AND t.CustomerTransaction_Transaction_ID = :k)"
                           " FROM Vouchers v WHERE v.Voucher_id = :v"),
            {{QStringLiteral("k"), m.kindId}, {QStringLiteral("v"), m.voucherId}});
        if (v.rowCount() == 1) {
            number = v.rows.at(0).at(0).toString();
            notTurnover = Money::fromVariant(v.rows.at(0).at(1));
            earlierBonus = Money::fromVariant(v.rows.at(0).at(2));
        }
    }

    // Without a document there is nothing to sum over, so the bonus to take back is read from the
    // reversed movement itself.
    if (m.cancel && m.reversedTransactionId > 0 && m.voucherId == 0)
        earlierBonus = Money::fromVariant(ctx.scalar(QStringLiteral("SELECT CustomerTransaction_BonusValue FROM CustomersTransactions"
                                                                    " WHERE CustomerTransaction_id = :t"),
                                                     {{QStringLiteral("t"), m.reversedTransactionId}}));
    // What flag 8 adds to the related document's paid value; a cancel takes back exactly that.
    Money relatedPaid;
    // Plus keeps the total's own sign, while minus always lowers the paid value: a total of 50
    // gives 50 or -50, and a total of -50 gives -50 either way.
    if (!f[8].isNull())
        relatedPaid = f[8] == u'+' ? m.total : -m.total.abs();
    // The paid value is negated on its own because it was worked out from the flag before
    // inversion; later code only asks whether flag 8 is set. Flag 0 is left out of the loop
    // because it decides whether a movement row is written, and a cancel writes none.
    if (m.cancel) {
        relatedPaid = -relatedPaid;
        for (int i = 1; i < 16; ++i)
            f[i] = inverted(f[i]);
        f[0] = u'-';
    }
    if (m.doNotWriteTransaction)
        f[0] = u'-';

    // Party type 1 is a customer; any other type follows the supplier's balance sign and gets no
    // bonus, card or gift certificate handling.
    const bool customer = partyType == 1;
    const Money T = m.total;
    const Money N = m.net;
    // This date also picks the year and month row, so a movement without a valid date lands in the
    // current month.
    const QDate date = m.date.isValid() ? m.date : QDate::currentDate();

    // The party is marked for recalculation in the same statement that moves its figures.
    Deltas partyRow, storageRow, monthRow;
    // The party and its storage row carry the same figures under different prefixes; moving them
    // together keeps the storage rows in step with the party's totals.
    auto both = [&](const QString &figure, Money v) {
        partyRow.add(QStringLiteral("Customer_") + figure, v);
        storageRow.add(QStringLiteral("CustomerStorage_Customer_") + figure, v);
    };
    auto bothCount = [&](const QString &figure, int v) {
        partyRow.addCount(QStringLiteral("Customer_") + figure, v);
        storageRow.addCount(QStringLiteral("CustomerStorage_Customer_") + figure, v);
    };
    auto bothDate = [&](const QString &figure) {
        partyRow.setDate(QStringLiteral("Customer_") + figure, date);
        storageRow.setDate(QStringLiteral("CustomerStorage_Customer_") + figure, date);
    };

    // debit, credit, tziros, bonus and bonusPaid are stored on the movement row, while money is
    // the signed amount for the bank account.
    Money debit, credit, money, tziros, bonus, bonusPaid;
    // Suppliers: a debit lowers the balance, a credit raises it.
    const int balanceSign = customer ? 1 : -1;
    // For a total of 100, a customer's balance goes up by 100 and a supplier's down by 100, while
    // the debit total rises by 100 for both.
    if (f[1] == u'+') {
        debit = T;
        both(QStringLiteral("balance"), T * balanceSign);
        both(QStringLiteral("xrewsh_proodeftika"), T);
        bothDate(QStringLiteral("xrewsh_dateoflast"));
        monthRow.add(QStringLiteral("CustomerBalance_Xrewsh"), T);
        // With plus on both flags no money moves, and the two balance changes of T and -T merge to
        // zero.
        if (f[2].isNull())
            money = -T;
    } else if (f[1] == u'-') {
        // A reversal lowers the running total but leaves the date of the last debit as it was.
        debit = -T;
        both(QStringLiteral("balance"), -T * balanceSign);
        both(QStringLiteral("xrewsh_proodeftika"), -T);
        monthRow.add(QStringLiteral("CustomerBalance_Xrewsh"), -T);
        money = T;
    }
    // Mirrors the debit: the credit total rises by T while a customer's balance falls and a
    // supplier's rises.
    if (f[2] == u'+') {
        credit = T;
        both(QStringLiteral("balance"), -T * balanceSign);
        both(QStringLiteral("pistwsh_proodeftika"), T);
        bothDate(QStringLiteral("pistwsh_dateoflast"));
        monthRow.add(QStringLiteral("CustomerBalance_Pistwsh"), T);
        if (f[1].isNull())
            money = T;
    } else if (f[2] == u'-') {
        credit = -T;
        both(QStringLiteral("balance"), T * balanceSign);
        both(QStringLiteral("pistwsh_proodeftika"), -T);
        monthRow.add(QStringLiteral("CustomerBalance_Pistwsh"), -T);
        money = -T;
    }
    if (!f[3].isNull()) {
        const int s = f[3] == u'+' ? 1 : -1;
        // Only a movement with a document changes the count; the sum moves either way.
        if (m.voucherId != 0)
            bothCount(QStringLiteral("VouchersCounter"), s);
        both(QStringLiteral("VouchersSum"), T * s);
    }
    if (!f[4].isNull()) {
        const int s = f[4] == u'+' ? 1 : -1;
        bothCount(QStringLiteral("pistwtikaCounter"), s);
        both(QStringLiteral("pistwtikaSum"), T * s);
    }
    if (f[5] == u'+') {
        // A net value of 100 with 10 in charges that are not turnover adds 90. The bonus call
        // below still gets the full net value.
        tziros = N - notTurnover;
        both(QStringLiteral("sumTziros"), tziros);
        monthRow.add(QStringLiteral("CustomerBalance_Tziros"), tziros);
        if (customer) {
            // Position 22 is where the policy starts in the party row. The return code can be
            // ignored because bonusByPolicy sets the bonus to zero before anything else.
            bonusByPolicy(ctx, pr.mid(22, kBonusPolicyColumns), m.customerId, m.voucherId, date, N, T, &bonus);
            partyRow.add(QStringLiteral("Customer_Bonus"), bonus);
        }
    } else if (f[5] == u'-') {
        tziros = -(N - notTurnover);
        both(QStringLiteral("sumTziros"), tziros);
        monthRow.add(QStringLiteral("CustomerBalance_Tziros"), tziros);
        if (customer) {
            // Takes back the bonus that was recorded instead of working it out again, since the
            // policy or the year's turnover may have changed since then.
            bonus = -earlierBonus;
            partyRow.add(QStringLiteral("Customer_Bonus"), bonus);
        }
    }
    if (!f[6].isNull())
        both(QStringLiteral("ekkremhBills"), f[6] == u'+' ? T : -T);
    if (!f[7].isNull())
        both(QStringLiteral("expiredBills"), f[7] == u'+' ? T : -T);
    // The related document is found by its static id, unlike the document's own update below,
    // which goes by Voucher_id.
    if (!f[8].isNull() && m.sxetikoVoucherId != 0)
        ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_TotalValuePaid = COALESCE(Voucher_TotalValuePaid, 0) + :t WHERE Voucher_StaticID = :s"),
                 {{QStringLiteral("t"), relatedPaid.toVariant()}, {QStringLiteral("s"), m.sxetikoVoucherId}});
    // Sets the paid value outright instead of adding to it, so posting it again gives the same
    // result. Minus does nothing, and that includes a plus inverted by a cancel.
    if (f[9] == u'+' && m.voucherId != 0)
        ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_TotalValuePaid = :t WHERE Voucher_id = :v"),
                 {{QStringLiteral("t"), T.toVariant()}, {QStringLiteral("v"), m.voucherId}});
    if (customer && !f[13].isNull()) {
        const QString retail = param(ctx, m.userId, company, QStringLiteral("LianikhsCustomerCodeBeginWith"));
        const QString wholesale = param(ctx, m.userId, company, QStringLiteral("XodrikhsCustomerCodeBeginWith"));
        // Spending bonus moves the net value for wholesale codes and the total for the rest. With
        // net 100 and total 124 and a plus flag, a wholesale party's bonus falls by 100 and a
        // retail one's by 124.
        const Money v = isWholesaleCode(partyCode, retail, wholesale) ? N : T;
        const int s = f[13] == u'+' ? 1 : -1;
        partyRow.add(QStringLiteral("Customer_Bonus"), -v * s);
        partyRow.add(QStringLiteral("Customer_BonusPaid"), v * s);
        bonusPaid = T * s;
    }
    // Goes to the same column as the earned and spent bonus; Deltas folds them into a single
    // assignment.
    if (customer && !f[14].isNull())
        partyRow.add(QStringLiteral("Customer_Bonus"), f[14] == u'+' ? T : -T);

    // This also means the party's UPDATE is never empty, so the party's row is written by every
    // posting that gets this far.
    partyRow.fixed << QStringLiteral("Customer_Recalc = 1");
    // With the party's row locked, the figures go with the movement row; otherwise the party's
    // row is taken first, by its update.
    const bool oneWrite = m.partyLocked && f[0] == u'+' && !(customer && m.giftCertId > 0) && m.bankAccountId <= 0;
    // Only the row's id is lost when the writes join the caller's batch.
    const bool joined = oneWrite && m.batch && !rowId;
    // Reports the balance change to a caller whose batch has not run yet, and so can't read it
    // back. It is filled only on the joined path. The comparison is case-sensitive and relies on
    // the figure being spelled "balance" above.
    if (joined && m.balanceChange) {
        *m.balanceChange = Money();
        for (const auto &[column, v] : partyRow.changes)
            if (column == QLatin1String("Customer_balance"))
                *m.balanceChange = v.value<Money>();
    }
    WriteBatch writes;
    // The party's update goes into the batch first, ahead of the storage and month rows.
    partyRow.apply(writes, QStringLiteral("Customers"), QStringLiteral("Customer_id = :k1"), {{QStringLiteral("k1"), m.customerId}});
    // The rows of the party for the storage and the month, created by their first movement.
    storageRow.upsert(writes, QStringLiteral("CustomersStorages"),
                      {QStringLiteral("CustomerStorage_company_id"), QStringLiteral("CustomerStorage_customer_id"), QStringLiteral("CustomerStorage_ShopStorage_id")},
                      {{QStringLiteral("k1"), company}, {QStringLiteral("k2"), m.customerId}, {QStringLiteral("k3"), m.storageId}});
    monthRow.upsert(writes, QStringLiteral("CustomersBalances"),
                    {QStringLiteral("CustomerBalance_company_id"), QStringLiteral("CustomerBalance_Customer_id"), QStringLiteral("CustomerBalance_ShopStorage_id"),
                     QStringLiteral("CustomerBalance_Year"), QStringLiteral("CustomerBalance_Month")},
                    {{QStringLiteral("k1"), company}, {QStringLiteral("k2"), m.customerId}, {QStringLiteral("k3"), m.storageId},
                     {QStringLiteral("k4"), date.year()}, {QStringLiteral("k5"), date.month()}});
    // Clearing is essential: the same batch takes the movement row below, and figures left in it
    // would be applied twice.
    if (!oneWrite && !writes.isEmpty()) {
        writes.run(ctx);
        writes.clear();
    }

    // Cancelling removes the bank line that the movement had made; the company condition keeps the
    // delete within the party's own company.
    if (m.cancel && m.reversedTransactionId > 0 && m.bankAccountTransactionId > 0)
        ctx.exec(QStringLiteral("DELETE FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :b"
                                " AND LogariasmosBankTransaction_company_id = :c"),
                 {{QStringLiteral("b"), m.bankAccountTransactionId}, {QStringLiteral("c"), company}});

    // Cancels and postings without a movement row end here. Their figures are already written,
    // because the single-write path requires flag 0 to be plus.
    if (f[0] != u'+')
        return 1;

    // A certificate is redeemed once: the update itself requires it open and valid on the
    // movement's date, so of two redemptions at once only one finds it.
    if (customer && m.giftCertId > 0) {
        QSqlQuery &g = ctx.exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertStatus_id = 2 WHERE GiftCert_id = :g AND GiftCert_GiftCertStatus_id = 1"
                                               " AND (GiftCert_StartDate IS NULL OR GiftCert_StartDate <= :d1)"
                                               " AND (GiftCert_EndDate IS NULL OR GiftCert_EndDate >= :d2)"),
                                {{QStringLiteral("g"), m.giftCertId}, {QStringLiteral("d1"), date}, {QStringLiteral("d2"), date}});
        // No row changed means the certificate is missing, not open, or outside its dates. The
        // figures have been run by now, since a certificate rules out the single write.
        if (g.numRowsAffected() != 1) {
            if (message)
                *message = QStringLiteral("Η δωροεπιταγή δεν είναι \"Προς εξόφληση\" ή είναι εκτός επιτρεπόμενων ημερομηνιών χρήσης.");
            return -48;
        }
    }

    // Keeps the bank line that the caller named unless a new one is created below.
    qint64 bankTransaction = m.bankAccountTransactionId;
    if (m.bankAccountId > 0) {
        // The amount is signed as seen by the account: a plain debit of 100 passes -100 and a
        // plain credit passes 100, as text with four decimals.
        const ProcResult b = proc::InsertLogariasmosBankTransaction(ctx, {.Company_id = company,
                                                                          .User_id = m.userId,
                                                                          .Storage_id = m.storageId,
                                                                          .Total_Value = money.toString(4),
                                                                          .LogariasmosBank_id = m.bankAccountId,
                                                                          .CreationDate = QDateTime(QDate::currentDate(), QTime(0, 0)),
                                                                          .Comment = m.info.left(300)});
        bankTransaction = b.output(QStringLiteral("@LogariasmosBankTransaction_id")).toLongLong();
    }
    QVariant id;
    try {
        // Added last, after any figures still waiting in the batch, so the id it returns is the
        // result read after the run.
        writes.add(
            QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Year,"
                           " CustomerTransaction_Month, CustomerTransaction_Customer_ID, CustomerTransaction_CustomerType,"
                           " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Voucher_ID,"
                           " CustomerTransaction_VoucherNumber, CustomerTransaction_NetValue, CustomerTransaction_VatValue,"
                           " CustomerTransaction_TotalValue, CustomerTransaction_XrewshValue, CustomerTransaction_PistwshValue,"
                           " CustomerTransaction_Info, CustomerTransaction_SxetikoVoucher_id, CustomerTransaction_Bank_id,"
                           " CustomerTransaction_BankCreditCard_id, CustomerTransaction_BankCreditCardNumber, CustomerTransaction_Salesman_id,"
                           " CustomerTransaction_time, CustomerTransaction_GiftCert_id, CustomerTransaction_RealDate, CustomerTransaction_User_id,"
                           " CustomerTransaction_LogariasmosBankTransaction_id, CustomerTransaction_LogariasmosBank_id, CustomerTransaction_Offline,"
                           " CustomerTransaction_TzirosValue, CustomerTransaction_BonusValue, CustomerTransaction_BonusPaid)"
                           " VALUES (:co, :d, :y, :mo, :c, :ct, :k, :s, :v, :n, :net, :vat, :tot, :deb, :cre, :info, :sx, :bank, :card, :cardno,"
                           " :sales, :time, :gift, %1, :u, :lbt, :lb, :off, :tz, :bonus, :bpaid)%2")
                // Joined, nothing reads the id; SQLite would keep an unread RETURNING's statement open.
                .arg(ctx.dialect().now(), joined ? QString() : QStringLiteral(" RETURNING CustomerTransaction_id")),
            {{QStringLiteral("co"), company},
             {QStringLiteral("d"), date},
             {QStringLiteral("y"), date.year()},
             {QStringLiteral("mo"), date.month()},
             {QStringLiteral("c"), m.customerId},
             {QStringLiteral("ct"), partyType},
             {QStringLiteral("k"), m.kindId},
             {QStringLiteral("s"), m.storageId},
             {QStringLiteral("v"), m.voucherId},
             {QStringLiteral("n"), number.left(50)},
             {QStringLiteral("net"), N.toVariant()},
             {QStringLiteral("vat"), m.vat.toVariant()},
             {QStringLiteral("tot"), T.toVariant()},
             {QStringLiteral("deb"), debit.toVariant()},
             {QStringLiteral("cre"), credit.toVariant()},
             {QStringLiteral("info"), m.info.left(1000)},
             {QStringLiteral("sx"), m.sxetikoVoucherId},
             {QStringLiteral("bank"), m.bankId},
             {QStringLiteral("card"), customer ? m.creditCardId : 0},
             {QStringLiteral("cardno"), customer ? m.creditCardNumber.left(200) : QString()},
             {QStringLiteral("sales"), m.salesmanId},
             {QStringLiteral("time"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral("gift"), customer ? m.giftCertId : 0},
             {QStringLiteral("u"), m.userId},
             {QStringLiteral("lbt"), bankTransaction},
             {QStringLiteral("lb"), m.bankAccountId},
             {QStringLiteral("off"), m.offline ? 1 : 0},
             {QStringLiteral("tz"), tziros.toVariant()},
             {QStringLiteral("bonus"), bonus.toVariant()},
             {QStringLiteral("bpaid"), bonusPaid.toVariant()}});
        if (joined) {
            // Nothing in this batch has reached the database yet; the caller has to run its own
            // batch. The updates for flags 8 and 9 have already been executed directly.
            m.batch->append(writes);
            return 1;
        }
        QSqlQuery &q = writes.run(ctx);
        if (q.next())
            id = q.value(0);
        // Releases the statement once the id is read, so that it doesn't stay open on the
        // connection.
        q.finish();
    } catch (const DbError &e) {
        if (e.isRetryable() || e.isConnectionLost())
            throw; // the transaction is retried or lost as a whole
        // Any other database error is reported through the -46 below instead of an exception, the
        // same as an insert that returned no id.
        id = QVariant();
    }
    if (!id.isValid()) {
        if (message)
            *message = QStringLiteral("Error #46, Failed to Insert CustomersTransactions");
        return -46;
    }
    // The bank line is created before the movement row, so its link back can only be filled in
    // now. A line that the caller merely named, without an account, is left untouched.
    if (m.bankAccountId > 0 && bankTransaction > 0)
        ctx.exec(QStringLiteral("UPDATE LogariasmoiBanksTransactions SET LogariasmosBankTransaction_CreatedFromCustomerTransaction_id = :t"
                                " WHERE LogariasmosBankTransaction_id = :b"),
                 {{QStringLiteral("t"), id}, {QStringLiteral("b"), bankTransaction}});
    if (rowId)
        *rowId = id.toLongLong();
    return id.toLongLong();
}

} // namespace kovira::ledger
