#pragma once

// Exact money: a signed 64-bit count of 1/10000 (four decimals, as the original's money
// type). No floating point takes part in the arithmetic; products and quotients go through
// 128-bit intermediates and are rounded half away from zero back to four decimals.
// Every operation that would leave the range throws std::overflow_error, a division by zero
// throws std::domain_error; nothing wraps.
//
// The range is symmetric: ±922 337 203 685 477.5807 (the raw value INT64_MIN is not a Money,
// so that negation and abs can never overflow).

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

namespace kovira {

class Money
{
public:
    static constexpr int Decimals = 4;
    static constexpr qint64 Scale = 10000;
    static constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
    static constexpr qint64 MinRaw = -MaxRaw;

    constexpr Money() noexcept = default;

    // Whole units: Money(5) is 5.0000. Doubles must go through fromDouble (a double argument
    // does not compile, so nothing truncates silently).
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr explicit Money(T units) : m_raw(unitsToRaw(units))
    {
    }
    template <std::floating_point T>
    Money(T) = delete;

    // The scaled value itself: fromRaw(12345) is 1.2345. Throws std::overflow_error for INT64_MIN.
    static constexpr Money fromRaw(qint64 raw)
    {
        if (raw < MinRaw)
            throwOverflow();
        Money m;
        m.m_raw = raw;
        return m;
    }
    constexpr qint64 raw() const noexcept { return m_raw; }

    static constexpr Money max() noexcept { return fromRawUnchecked(MaxRaw); }
    static constexpr Money min() noexcept { return fromRawUnchecked(MinRaw); }

    // Text such as "1234.5", "-0,25", "+7", " 12 ": an optional sign, digits, at most one
    // decimal separator ('.' or ','), no thousands separators, no exponent; blanks around the
    // number are ignored. More than four decimals are rounded half away from zero.
    // On failure (empty, malformed, out of range) *ok is false and the result is zero.
    static Money fromString(QStringView text, bool *ok = nullptr);

    // Through the shortest decimal text that reads back as the same double, so 2.345 gives
    // exactly 2.3450 and 2000000.345 exactly 2000000.3450. Throws std::domain_error for NaN
    // or infinity, std::overflow_error out of range.
    static Money fromDouble(double value);

    // A value read from a database or a model: null or invalid → 0; QString / QByteArray
    // (PostgreSQL NUMERIC) by fromString; double / float by fromDouble; any integer type as
    // whole units; a Money as itself; an empty text counts as null. On failure (bad text,
    // out of range, a type that is not a number) *ok is false and the result is zero.
    static Money fromVariant(const QVariant &value, bool *ok = nullptr);
    // A QVariant holding this Money (the database layer binds it per engine; QVariant's
    // toString() gives toString(4) and toDouble() gives toDouble() through registered converters).
    QVariant toVariant() const;

    // Rounded to `decimals` (clamped to 0..4) half away from zero, '.' as separator, no
    // grouping: Money::fromString("-1234.565").toString() is "-1234.57".
    QString toString(int decimals = 2) const;
    // The nearest double to the exact value.
    double toDouble() const noexcept;

    // Rounded half away from zero to `decimals` decimals: 0..4 as a rule, 4 or more leaves
    // the value as it is; -1..-14 round to tens … 10^14. Throws std::invalid_argument below
    // -14 and std::overflow_error when the rounded value leaves the range.
    Money round(int decimals) const;

    constexpr bool isZero() const noexcept { return m_raw == 0; }
    constexpr bool isNegative() const noexcept { return m_raw < 0; }
    constexpr bool isPositive() const noexcept { return m_raw > 0; }
    constexpr int sign() const noexcept { return (m_raw > 0) - (m_raw < 0); }
    constexpr Money abs() const noexcept { return fromRawUnchecked(m_raw < 0 ? -m_raw : m_raw); }

    // ---- arithmetic ----
    constexpr Money operator-() const noexcept { return fromRawUnchecked(-m_raw); }
    constexpr Money operator+() const noexcept { return *this; }

    friend constexpr Money operator+(Money a, Money b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &r) || r < MinRaw)
            throwOverflow();
        return fromRawUnchecked(r);
    }
    friend constexpr Money operator-(Money a, Money b)
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r) || r < MinRaw)
            throwOverflow();
        return fromRawUnchecked(r);
    }
    constexpr Money &operator+=(Money b) { return *this = *this + b; }
    constexpr Money &operator-=(Money b) { return *this = *this - b; }

    // Money × Money (a price × a quantity, an amount × a rate): exact product rounded half
    // away from zero to four decimals.
    friend Money operator*(Money a, Money b);
    // Money ÷ Money: quotient rounded half away from zero to four decimals.
    friend Money operator/(Money a, Money b);
    // By an integer: the product is exact; the quotient is rounded half away from zero.
    friend Money operator*(Money a, qint64 n);
    friend Money operator*(qint64 n, Money a) { return a * n; }
    friend Money operator/(Money a, qint64 n);
    // No silent double → integer conversion: multiply by Money::fromDouble(x) instead.
    template <std::floating_point T>
    friend Money operator*(Money, T) = delete;
    template <std::floating_point T>
    friend Money operator*(T, Money) = delete;
    template <std::floating_point T>
    friend Money operator/(Money, T) = delete;

    Money &operator*=(Money b) { return *this = *this * b; }
    Money &operator/=(Money b) { return *this = *this / b; }
    Money &operator*=(qint64 n) { return *this = *this * n; }
    Money &operator/=(qint64 n) { return *this = *this / n; }

    friend constexpr bool operator==(Money a, Money b) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) noexcept = default;

private:
    [[noreturn]] static void throwOverflow();

    static constexpr Money fromRawUnchecked(qint64 raw) noexcept
    {
        Money m;
        m.m_raw = raw;
        return m;
    }

    template <std::integral T>
    static constexpr qint64 unitsToRaw(T units)
    {
        if constexpr (std::is_signed_v<T>) {
            qint64 r = 0;
            if (__builtin_mul_overflow(static_cast<qint64>(units), Scale, &r))
                throwOverflow();
            return r;
        } else {
            if (static_cast<std::uint64_t>(units) > static_cast<std::uint64_t>(MaxRaw / Scale))
                throwOverflow();
            return static_cast<qint64>(units) * Scale;
        }
    }

    qint64 m_raw = 0;
};

// The rounding routine the rest of the system uses: half away from zero at the decimal
// position 10^digits (digits -2 = cents, callers' rule). Exact at any magnitude, because a
// double goes through its shortest decimal text: 2.345 → 2.35, -2.345 → -2.35,
// 1.005 → 1.01, 2000000.345 → 2000000.35.
inline Money RoundValue(Money value, int digits = -2) { return value.round(-digits); }
// A value without a fractional part (also ±infinity) and NaN come back unchanged. Positions
// down to 10^-4 within Money's range go through Money; others (and larger magnitudes) are
// rounded on the same decimal text.
double RoundValue(double value, int digits = -2);

inline size_t qHash(Money m, size_t seed = 0) noexcept { return ::qHash(m.raw(), seed); }

inline QDebug operator<<(QDebug dbg, Money m)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "Money(" << m.toString(4) << ')';
    return dbg;
}

inline QDataStream &operator<<(QDataStream &out, Money m) { return out << m.raw(); }
inline QDataStream &operator>>(QDataStream &in, Money &m)
{
    qint64 raw = 0;
    in >> raw;
    m = raw < Money::MinRaw ? Money() : Money::fromRaw(raw);
    if (raw < Money::MinRaw)
        in.setStatus(QDataStream::ReadCorruptData);
    return in;
}

// For QTest: QCOMPARE on two Money values prints them as "Money(1.2345)".
inline char *toString(const Money &m)
{
    return qstrdup(QByteArray("Money(" + m.toString(4).toLatin1() + ')').constData());
}

} // namespace kovira

Q_DECLARE_METATYPE(kovira::Money)
