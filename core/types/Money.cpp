#include "core/types/Money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kovira {

namespace {

__extension__ typedef __int128 Int128;

constexpr qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// n / d rounded half away from zero (d != 0).
Int128 divRoundHalfAway(Int128 n, Int128 d)
{
    Int128 q = n / d;
    Int128 r = n % d;
    if (r < 0)
        r = -r;
    const Int128 ad = d < 0 ? -d : d;
    if (2 * r >= ad)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

qint64 checkedRaw(Int128 v)
{
    if (v > Money::MaxRaw || v < Money::MinRaw)
        throw std::overflow_error("kovira::Money: value out of range");
    return static_cast<qint64>(v);
}

// A decimal number taken apart: value = ±0.d1d2d3… × 10^point, without leading zeros
// (digits empty means zero).
struct Decimal
{
    bool negative = false;
    QByteArray digits; // '0'..'9'
    qint64 point = 0;  // how many of the digits stand before the decimal point (may be <0 or >size)
};

// Parses an optional sign, digits with at most one '.' or ',' and, when allowExponent, an
// exponent "e±n". Blanks around are skipped.
bool parseDecimal(QStringView text, bool allowExponent, Decimal &out)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        out.negative = text[i] == u'-';
        ++i;
    }
    QByteArray digits;
    qint64 intDigits = 0;
    bool seenSeparator = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits.append(char(c.unicode()));
            if (!seenSeparator)
                ++intDigits;
            anyDigit = true;
        } else if ((c == u'.' || c == u',') && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    qint64 exponent = 0;
    if (i < n) {
        if (!allowExponent || (text[i] != u'e' && text[i] != u'E'))
            return false;
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negExp = text[i] == u'-';
            ++i;
        }
        if (i >= n)
            return false;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                return false;
            if (exponent < 1000000)
                exponent = exponent * 10 + (c.unicode() - u'0');
        }
        if (negExp)
            exponent = -exponent;
    }
    // Strip leading zeros (each one moves the point left) and trailing zeros.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    qsizetype end = digits.size();
    while (end > lead && digits[end - 1] == '0')
        --end;
    out.digits = digits.mid(lead, end - lead);
    out.point = intDigits - lead + exponent;
    if (out.digits.isEmpty()) {
        out.negative = false;
        out.point = 0;
    }
    return true;
}

// The Decimal rounded half away from zero to four decimals, as a raw Money value.
bool decimalToRaw(const Decimal &d, qint64 &raw)
{
    raw = 0;
    if (d.digits.isEmpty())
        return true;
    if (d.point > 15) // more than 15 integer digits: always beyond 922 337 203 685 477
        return false;
    const qint64 kept = d.point + Money::Decimals; // digits that make up the scaled integer
    if (kept < 0)
        return true; // below 0.00001: rounds to zero
    const auto digitAt = [&](qint64 idx) -> int {
        return idx >= 0 && idx < d.digits.size() ? d.digits[idx] - '0' : 0;
    };
    Int128 acc = 0;
    for (qint64 idx = 0; idx < kept; ++idx)
        acc = acc * 10 + digitAt(idx);
    if (digitAt(kept) >= 5)
        ++acc;
    if (d.negative)
        acc = -acc;
    if (acc > Money::MaxRaw || acc < Money::MinRaw)
        return false;
    raw = static_cast<qint64>(acc);
    return true;
}

// The Decimal rounded half away from zero at `decimals` decimals, as text for toDouble.
QByteArray roundDecimalText(const Decimal &d, int decimals)
{
    if (d.digits.isEmpty())
        return "0";
    const qint64 kept = d.point + decimals;
    if (kept < 0)
        return "0";
    QByteArray digits = d.digits.left(kept);
    while (digits.size() < kept)
        digits.append('0');
    qint64 point = d.point;
    if (kept < d.digits.size() && d.digits[kept] >= '5') {
        // Add one at the last kept position, carrying.
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.prepend('1');
            ++point;
        }
    }
    if (digits.isEmpty() || digits.count('0') == digits.size())
        return "0";
    QByteArray text = d.negative ? "-0." : "0.";
    text += digits;
    text += 'e';
    text += QByteArray::number(point);
    return text;
}

Decimal decimalOfDouble(double value)
{
    Decimal d;
    parseDecimal(QString::number(value, 'g', QLocale::FloatingPointShortest), true, d);
    return d;
}

// The text the engines send ("-1234.5600": a sign, at most 14 digits, one separator and
// digits) read straight into raw units, rounded half away from zero at the fifth decimal as
// the general parser does. Anything else (blanks, ".5", an exponent, long numbers) is left
// to that parser.
bool plainRaw(QStringView text, qint64 &raw)
{
    const char16_t *c = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && c[0] == u'-';
    if (negative || (n > 0 && c[0] == u'+'))
        ++i;
    const auto digit = [&](qsizetype at) { return at < n && c[at] >= u'0' && c[at] <= u'9'; };
    const qsizetype first = i;
    qint64 acc = 0;
    for (; digit(i); ++i)
        acc = acc * 10 + (c[i] - u'0');
    if (i == first || i - first > 14)
        return false;
    int kept = 0;
    bool up = false;
    if (i < n && (c[i] == u'.' || c[i] == u',')) {
        ++i;
        for (qsizetype at = 0; digit(i); ++i, ++at) {
            const int d = c[i] - u'0';
            if (at < Money::Decimals) {
                acc = acc * 10 + d;
                ++kept;
            } else if (at == Money::Decimals) {
                up = d >= 5;
            }
        }
    }
    if (i != n)
        return false;
    for (; kept < Money::Decimals; ++kept)
        acc *= 10;
    if (up)
        ++acc;
    raw = negative ? -acc : acc;
    return true;
}

// A double well inside the range whose scaled value is not near a half: its shortest
// decimal text rounds to the same raw units as the nearest integer of value × 10⁴ (the text
// differs from the value by far less than the margin kept here). Near a half the text decides.
bool plainDoubleRaw(double value, qint64 &raw)
{
    if (!(std::fabs(value) < 1e9))
        return false;
    const double scaled = value * double(Money::Scale);
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    if (fraction > 0.49 && fraction < 0.51)
        return false;
    raw = std::llround(scaled);
    return true;
}

// Registers the metatype and its converters once, when the library is loaded.
const bool registered = [] {
    qRegisterMetaType<Money>();
    QMetaType::registerConverter<Money, QString>([](const Money &m) { return m.toString(4); });
    QMetaType::registerConverter<Money, double>([](const Money &m) { return m.toDouble(); });
    return true;
}();

} // namespace

void Money::throwOverflow()
{
    throw std::overflow_error("kovira::Money: value out of range");
}

Money Money::fromString(QStringView text, bool *ok)
{
    qint64 plain = 0;
    if (plainRaw(text, plain)) {
        if (ok)
            *ok = true;
        return fromRawUnchecked(plain);
    }
    Decimal d;
    qint64 raw = 0;
    const bool good = parseDecimal(text, false, d) && decimalToRaw(d, raw);
    if (ok)
        *ok = good;
    return good ? fromRawUnchecked(raw) : Money();
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("kovira::Money: not a finite number");
    qint64 raw = 0;
    if (plainDoubleRaw(value, raw))
        return fromRawUnchecked(raw);
    if (!decimalToRaw(decimalOfDouble(value), raw))
        throwOverflow();
    return fromRawUnchecked(raw);
}

Money Money::fromVariant(const QVariant &value, bool *ok)
{
    bool good = true;
    Money result;
    const auto setOk = [&] {
        if (ok)
            *ok = good;
    };
    if (!value.isValid() || value.isNull()) {
        setOk();
        return result;
    }
    const int type = value.metaType().id();
    if (type == qMetaTypeId<Money>()) {
        result = value.value<Money>();
        setOk();
        return result;
    }
    switch (type) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString();
        if (!text.trimmed().isEmpty())
            result = fromString(text, &good);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        try {
            result = fromDouble(value.toDouble());
        } catch (const std::exception &) {
            good = false;
        }
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: {
        const qint64 units = value.toLongLong();
        good = units >= MinRaw / Scale && units <= MaxRaw / Scale;
        if (good)
            result = Money(units);
        break;
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 units = value.toULongLong();
        good = units <= quint64(MaxRaw / Scale);
        if (good)
            result = Money(units);
        break;
    }
    default:
        good = false;
        break;
    }
    if (!good)
        result = Money();
    setOk();
    return result;
}

QVariant Money::toVariant() const
{
    return QVariant::fromValue(*this);
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    // Rounded in 128 bits: near the limits the rounded value may lie just beyond the range.
    Int128 q = divRoundHalfAway(m_raw, pow10(Decimals - decimals));
    const bool negative = q < 0;
    if (negative)
        q = -q;
    const qint64 unit = pow10(decimals);
    QString text = QString::number(quint64(q / unit));
    if (decimals > 0) {
        text += u'.';
        text += QString::number(quint64(q % unit)).rightJustified(decimals, u'0');
    }
    if (negative)
        text.prepend(u'-');
    return text;
}

double Money::toDouble() const noexcept
{
    constexpr qint64 exactLimit = qint64(1) << 53;
    if (m_raw <= exactLimit && m_raw >= -exactLimit)
        return double(m_raw) / double(Scale); // both exact: the quotient is correctly rounded
    return toString(Decimals).toDouble();
}

Money Money::round(int decimals) const
{
    if (decimals >= Decimals)
        return *this;
    if (decimals < -14)
        throw std::invalid_argument("kovira::Money::round: decimals below -14");
    const qint64 factor = pow10(Decimals - decimals);
    const Int128 q = divRoundHalfAway(m_raw, factor);
    return fromRawUnchecked(checkedRaw(q * factor));
}

Money operator*(Money a, Money b)
{
    const Int128 p = Int128(a.m_raw) * Int128(b.m_raw);
    return Money::fromRawUnchecked(checkedRaw(divRoundHalfAway(p, Money::Scale)));
}

Money operator/(Money a, Money b)
{
    if (b.m_raw == 0)
        throw std::domain_error("kovira::Money: division by zero");
    const Int128 n = Int128(a.m_raw) * Money::Scale;
    return Money::fromRawUnchecked(checkedRaw(divRoundHalfAway(n, b.m_raw)));
}

Money operator*(Money a, qint64 n)
{
    return Money::fromRawUnchecked(checkedRaw(Int128(a.m_raw) * Int128(n)));
}

Money operator/(Money a, qint64 n)
{
    if (n == 0)
        throw std::domain_error("kovira::Money: division by zero");
    return Money::fromRawUnchecked(checkedRaw(divRoundHalfAway(a.m_raw, n)));
}

double RoundValue(double value, int digits)
{
    const int decimals = -digits;
    if (!std::isfinite(value) || std::trunc(value) == value)
        return value; // no fractional part: unchanged (also ±inf, NaN)
    const Decimal d = decimalOfDouble(value);
    if (decimals >= 0 && decimals <= Money::Decimals) {
        qint64 raw = 0;
        if (decimalToRaw(d, raw))
            return Money::fromRaw(raw).round(decimals).toDouble();
    }
    if (decimals > 400)
        return value;
    const double r = QByteArray(roundDecimalText(d, decimals < -400 ? -400 : decimals)).toDouble();
    return r == 0.0 ? 0.0 : r;
}

} // namespace kovira
