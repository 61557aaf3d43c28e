/*
 * Computes the rules of a cost folder in memory, without touching the database. Rows arrive as
 * lists of maps, become structs through the two FromVariant functions, and calcDetails drops the
 * incomplete ones before it sums the rest and derives the factor. The factor stays a fraction of
 * two Money values, so rounding happens only when it is printed or applied to a value. Amounts
 * missing from a row stay empty optionals, and complete() decides which gaps a row may have.
 */
#include "finance/procedures/CostFolderRules.h"

#include "finance/procedures/LedgerEntryRules.h"

#include <QVariantMap>

namespace kovira::finance {

namespace {

// A raw amount of 10,000,000 times 10^12 already exceeds qint64, so products are formed in 128
// bits. __extension__ keeps pedantic builds from warning about the non-standard type.
__extension__ typedef __int128 Wide;

Wide pow10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a / b rounded half away from zero (b not 0).
Wide roundedDivision(Wide a, Wide b)
{
    // Moves the sign to the numerator, since the half added below must have the divisor's
    // magnitude.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    // 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives -4; 4 / 3 gives (4 + 1) / 3 = 1.
    const Wide half = b / 2;
    return a >= 0 ? (a + half) / b : -((-a + half) / b);
}

// QString has no conversion for 128-bit integers, so the digits are peeled off from the right and
// prepended.
QString wideText(Wide v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    if (negative)
        v = -v;
    QString digits;
    while (v > 0) {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

const QString Id = QStringLiteral("id");
const QString StaticId = QStringLiteral("Voucher_StaticID");
const QString Date = QStringLiteral("Date");
const QString Parastatiko = QStringLiteral("Parastatiko");
const QString Supplier = QStringLiteral("Supplier");
const QString Net = QStringLiteral("NetValue");
const QString CurrencyNet = QStringLiteral("CurrencyNetValue");
const QString Title = QStringLiteral("Title");
const QString Category = QStringLiteral("Category_id");
const QString Vat = QStringLiteral("VatValue");

} // namespace

bool FolderPurchase::complete() const
{
    return staticId > 0 && date.isValid() && !parastatiko.trimmed().isEmpty() && !supplier.trimmed().isEmpty() && net && currencyNet;
}

// The VAT is deliberately not tested: an expense without it is kept.
bool FolderExpense::complete() const { return !title.trimmed().isEmpty() && date.isValid() && categoryId > 0 && net; }

std::optional<CostFactor> CostFactor::of(Money currencyNet, Money expenses, Money net)
{
    if (net.isZero())
        return std::nullopt;
    CostFactor f;
    f.m_numerator = currencyNet + expenses;
    f.m_denominator = net;
    return f;
}

QString CostFactor::toString(int decimals) const
{
    decimals = qBound(0, decimals, 12);
    // The raw values share one scale, which cancels out in the division. With 6 decimals 1.05
    // becomes 1050000, then whole 1 and part 50000.
    const Wide scaled = roundedDivision(Wide(m_numerator.raw()) * pow10(decimals), Wide(m_denominator.raw()));
    const Wide unit = pow10(decimals);
    const Wide whole = (scaled < 0 ? -scaled : scaled) / unit;
    const Wide part = (scaled < 0 ? -scaled : scaled) % unit;
    // The sign comes from `scaled`, because a whole part of 0 would lose it: -0.5 must print as
    // -0.500000.
    QString text = (scaled < 0 ? QStringLiteral("-") : QString()) + wideText(whole);
    // Without the padding a part of 50000 would print 1.05 as 1.50000 instead of 1.050000.
    if (decimals > 0)
        text += QLatin1Char('.') + wideText(part).rightJustified(decimals, u'0');
    return text;
}

Money CostFactor::apply(Money value) const
{
    const Wide raw = roundedDivision(Wide(value.raw()) * Wide(m_numerator.raw()), Wide(m_denominator.raw()));
    return Money::fromRaw(qint64(raw));
}

FolderSums calcDetails(QList<FolderPurchase> &purchases, QList<FolderExpense> &expenses)
{
    // Shrinks the caller's own lists. It must run before the loops, which dereference the optional
    // amounts unchecked.
    purchases.removeIf([](const FolderPurchase &p) { return !p.complete(); });
    expenses.removeIf([](const FolderExpense &e) { return !e.complete(); });
    FolderSums s;
    for (const FolderPurchase &p : purchases) {
        s.net += *p.net;
        s.currencyNet += *p.currencyNet;
    }
    for (const FolderExpense &e : expenses)
        s.expenses += *e.net;
    s.factor = CostFactor::of(s.currencyNet, s.expenses, s.net);
    return s;
}

QVariantList purchasesToVariant(const QList<FolderPurchase> &rows)
{
    QVariantList out;
    for (const FolderPurchase &p : rows)
        out.append(QVariantMap{{Id, p.id}, {StaticId, p.staticId}, {Date, p.date}, {Parastatiko, p.parastatiko}, {Supplier, p.supplier},
                               {Net, amountText(p.net)}, {CurrencyNet, amountText(p.currencyNet)}});
    return out;
}

QList<FolderPurchase> purchasesFromVariant(const QVariantList &list, bool *ok)
{
    bool all = true;
    QList<FolderPurchase> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        FolderPurchase p;
        p.id = m.value(Id).toLongLong();
        p.staticId = m.value(StaticId).toLongLong();
        p.date = m.value(Date).toDate();
        p.parastatiko = m.value(Parastatiko).toString();
        p.supplier = m.value(Supplier).toString();
        // The conversion stands left of && so that it still runs after an earlier failure and the
        // remaining amounts are filled.
        all = amountFromText(m.value(Net), p.net) && all;
        all = amountFromText(m.value(CurrencyNet), p.currencyNet) && all;
        out.append(p);
    }
    if (ok)
        *ok = all;
    return out;
}

QVariantList expensesToVariant(const QList<FolderExpense> &rows)
{
    QVariantList out;
    for (const FolderExpense &e : rows)
        out.append(QVariantMap{{Id, e.id}, {Title, e.title}, {Date, e.date}, {Category, e.categoryId}, {Net, amountText(e.net)},
                               {Vat, amountText(e.vat)}});
    return out;
}

QList<FolderExpense> expensesFromVariant(const QVariantList &list, bool *ok)
{
    bool all = true;
    QList<FolderExpense> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        FolderExpense e;
        e.id = m.value(Id).toLongLong();
        e.title = m.value(Title).toString();
        e.date = m.value(Date).toDate();
        e.categoryId = m.value(Category).toLongLong();
        all = amountFromText(m.value(Net), e.net) && all;
        all = amountFromText(m.value(Vat), e.vat) && all;
        out.append(e);
    }
    if (ok)
        *ok = all;
    return out;
}

} // namespace kovira::finance
