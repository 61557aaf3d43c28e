/*
 * Holds one window's document charges as a list in memory and mirrors each edit into
 * VouchersChargesTemp under the same user and session key. A typed amount is parsed and checked,
 * combined with the VAT percentage of the line's kind to derive the other two amounts, and then
 * written as a whole row. Callers address lines by their position in m_lines, so positions taken
 * before a removal or a reload may no longer fit. Lines still without a kind are temporary:
 * storing or closing deletes them, and the table sums leave them out.
 */
#include "documents/model/charges/ChargeLines.h"

#include "database/Database.h"
#include "documents/procedures/calc/LineCalc.h"
#include "documents/procedures/charges/ChargeProcedures.h"

#include <QSqlQuery>

namespace kovira::docs {

namespace {
Money cents(Money v) { return RoundValue(v, -2); }
} // namespace

ChargeAmounts chargeFromNet(Money net, Money percentage)
{
    ChargeAmounts a;
    // Exact products and quotients, rounded once to cents.
    a.vat = mulDivRound(net, percentage, Money(100), 2);
    // VAT comes from the net as typed, before that net is rounded. A net of 10.023 at 24% gives
    // 2.40552, so VAT 2.41, final 12.43 and net 10.02; rounding the net first would have given VAT
    // 2.40.
    a.final = cents(net + a.vat);
    a.net = cents(net);
    return a;
}

ChargeAmounts chargeFromFinal(Money final, Money percentage)
{
    ChargeAmounts a;
    const Money divisor = Money(100) + percentage;
    // A percentage of -100 makes the divisor zero; the net is then 0 and the whole final value
    // counts as VAT.
    a.net = divisor.isZero() ? Money() : mulDivRound(final, Money(100), divisor, 2);
    // VAT is the remainder rather than a product of its own, so net and VAT add up exactly to the
    // typed final: 10.00 at 24% gives net 8.06 and VAT 1.94.
    a.vat = final - a.net;
    a.final = final;
    return a;
}

QString negativeChargeText() { return QStringLiteral("Δεν επιτρέπονται αρνητικές αξίες στις επιβαρύνσεις."); }
QString deleteChargeQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή ;"); }

ChargeLines::ChargeLines(Database &db, qint64 userId, const QString &scratchKey) : m_db(db), m_user(userId), m_key(scratchKey) {}

void ChargeLines::setStaticId(qint64 staticId)
{
    m_staticId = staticId;
    load();
}

void ChargeLines::load()
{
    // Always this window's rows: a stored document's charges were copied into them with its
    // static id when it was opened for editing.
    QString sql = QStringLiteral("SELECT vouchercharge_id, vouchercharge_charge_id, vouchercharge_netvalue, vouchercharge_vatvalue,"
                                 " vouchercharge_finalprice FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k");
    Binds b{{QStringLiteral("u"), m_user}, {QStringLiteral("k"), m_key}};
    // An id of 0 or less means no stored document, and the window's rows are then read by user and
    // session key alone.
    if (m_staticId > 0) {
        sql += QStringLiteral(" AND vouchercharge_voucherstatic_id = :st");
        b.add(QStringLiteral("st"), m_staticId);
    }
    sql += QStringLiteral(" ORDER BY vouchercharge_id");
    m_lines.clear();
    QSqlQuery &q = m_db.exec(sql, b);
    while (q.next()) {
        ChargeLine l;
        // The indexes follow the column order of the SELECT above; the two must change together.
        l.id = q.value(0).toLongLong();
        l.chargeId = q.value(1).toLongLong();
        l.amounts = {Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))};
        m_lines << l;
    }
    q.finish();
}

QList<QPair<qint64, QString>> ChargeLines::kinds() const
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Charge_id, Charge_Title FROM Charges ORDER BY Charge_Title, Charge_id"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

int ChargeLines::insert()
{
    ChargeLine l;
    // The row goes into the table before the line joins the list, because write() and remove()
    // find it by the id returned here. The kind is left out, so the line counts as empty until
    // setKind() gives it one.
    l.id = m_db.scalar(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session, vouchercharge_voucherstatic_id)"
                                      " VALUES (:u, :k, :st) RETURNING vouchercharge_id"),
                       {{QStringLiteral("u"), m_user}, {QStringLiteral("k"), m_key}, {QStringLiteral("st"), m_staticId > 0 ? QVariant(m_staticId) : QVariant()}})
               .toLongLong();
    m_lines << l;
    return int(m_lines.size()) - 1;
}

// Trusts the row number, so callers check the range first. The line must already hold its new
// values, since the whole row is written from it.
void ChargeLines::write(int row)
{
    const ChargeLine &l = m_lines.at(row);
    // A kind of 0 is stored as NULL, which is what scratchChargeSums() tests to leave the line
    // out.
    m_db.exec(QStringLiteral("UPDATE VouchersChargesTemp SET vouchercharge_charge_id = :c, vouchercharge_netvalue = :n, vouchercharge_vatvalue = :v,"
                             " vouchercharge_finalprice = :f, vouchercharge_voucherstatic_id = :st"
                             " WHERE vouchercharge_id = :id AND vouchercharge_user_id = :u AND vouchercharge_session = :k"),
              {{QStringLiteral("c"), l.chargeId > 0 ? QVariant(l.chargeId) : QVariant()},
               {QStringLiteral("n"), l.amounts.net.toVariant()},
               {QStringLiteral("v"), l.amounts.vat.toVariant()},
               {QStringLiteral("f"), l.amounts.final.toVariant()},
               {QStringLiteral("st"), m_staticId > 0 ? QVariant(m_staticId) : QVariant()},
               {QStringLiteral("id"), l.id},
               {QStringLiteral("u"), m_user},
               {QStringLiteral("k"), m_key}});
}

void ChargeLines::setKind(int row, qint64 chargeId)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row].chargeId = chargeId;
    // The old amounts were worked out with the previous kind's VAT percentage, so they are dropped
    // rather than kept beside the new kind.
    m_lines[row].amounts = {};
    write(row);
}

Money ChargeLines::percentage(qint64 chargeId) const
{
    const ProcResult r = proc::VoucherCharge_GetVatstatePercentage(m_db, {.Charge_id = chargeId, .Percentage = 0.0});
    // The percentage arrives as a double; rounding it to two decimals keeps binary noise out of
    // the exact Money arithmetic.
    return Money::fromDouble(r.output(QStringLiteral("@Percentage")).toDouble()).round(2);
}

QString ChargeLines::typed(int row, const QString &text, bool fromNet)
{
    if (row < 0 || row >= m_lines.size())
        return {};
    ChargeLine &l = m_lines[row];
    QString t = text.trimmed();
    if (t.isEmpty()) {
        l.amounts = {};
        write(row);
        return {};
    }
    // A decimal comma is accepted as well as a point: "12,50" is read as 12.50.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Money v = Money::fromString(t, &ok);
    if (!ok)
        return QStringLiteral("Η τιμή «%1» δεν είναι αριθμός.").arg(text.trimmed());
    if (v.isNegative())
        return negativeChargeText();
    // Reached once the text has passed as a number that is not negative, so a refused entry
    // changes neither the line nor its row. The percentage is asked for again on each entry.
    const Money p = percentage(l.chargeId);
    l.amounts = fromNet ? chargeFromNet(v, p) : chargeFromFinal(v, p);
    write(row);
    return {};
}

QString ChargeLines::typeNet(int row, const QString &text) { return typed(row, text, true); }
QString ChargeLines::typeFinal(int row, const QString &text) { return typed(row, text, false); }

void ChargeLines::remove(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_db.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_id = :id AND vouchercharge_user_id = :u AND vouchercharge_session = :k"),
              {{QStringLiteral("id"), m_lines.at(row).id}, {QStringLiteral("u"), m_user}, {QStringLiteral("k"), m_key}});
    m_lines.removeAt(row);
}

int ChargeLines::removeEmpty()
{
    // Runs from the end because remove() shifts the later lines down; going forward, the second of
    // two neighbouring empty lines would be skipped.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i)
        if (m_lines.at(i).chargeId <= 0)
            remove(i);
    return count();
}

int ChargeLines::store() { return removeEmpty() > 0 ? 1 : 0; }

int ChargeLines::close()
{
    removeEmpty();
    return 2;
}

ChargeAmounts ChargeLines::sums() const
{
    // Adds up the lines in memory, including those that have no kind yet, whereas
    // scratchChargeSums() leaves such rows out.
    ChargeAmounts a;
    for (const ChargeLine &l : m_lines) {
        a.net += l.amounts.net;
        a.vat += l.amounts.vat;
        a.final += l.amounts.final;
    }
    return a;
}

ChargeAmounts scratchChargeSums(Database &db, qint64 userId, const QString &scratchKey)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT SUM(vouchercharge_netvalue), SUM(vouchercharge_vatvalue), SUM(vouchercharge_finalprice)"
                                          " FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"
                                          " AND vouchercharge_charge_id IS NOT NULL"),
                           {{QStringLiteral("u"), userId}, {QStringLiteral("k"), scratchKey}});
    ChargeAmounts a;
    // SUM without matching rows still returns one row, holding NULLs.
    if (q.next())
        a = {Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))};
    // An open read would hold this connection's snapshot while other windows write.
    q.finish();
    return a;
}

} // namespace kovira::docs
