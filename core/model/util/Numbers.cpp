/*
 * Formats numbers for display and editing, verifies the check digit of an AFM and tells whether a
 * fiscal year is open. Both money functions start from plain text with "." and put in the
 * separators of RegionalFormats::program(); only moneyText groups thousands, through
 * groupedNumber. The two period functions differ just in the column they give to periodOpen.
 */
#include "core/model/util/Numbers.h"

#include "core/model/session/Login.h"
#include "database/Database.h"

namespace kovira {

QString groupedNumber(const QString &plain, const QLocale &locale)
{
    QString sign, intPart = plain, frac;
    // The sign is taken off before counting, or "-123" would be grouped as "-.123".
    if (intPart.startsWith(u'-')) {
        sign = locale.negativeSign();
        intPart.remove(0, 1);
    }
    const qsizetype dot = intPart.indexOf(u'.');
    if (dot >= 0) {
        frac = intPart.mid(dot + 1);
        intPart.truncate(dot);
    }
    const QString group = RegionalFormats::program().groupSeparator(locale);
    QString out;
    out.reserve(intPart.size() + intPart.size() / 3 + frac.size() + 2);
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // Counts the digits still to come: in "1234567" separators fall before 2 (six left) and
        // before 5 (three left).
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out += group;
        out += intPart.at(i);
    }
    if (!frac.isEmpty())
        out += RegionalFormats::program().decimalPoint(locale) + frac;
    return sign + out;
}

QString moneyText(const Money &value, int decimals, const QLocale &locale)
{
    // Decimals outside 0 to 4 are clamped, not rejected.
    return groupedNumber(value.toString(qBound(0, decimals, 4)), locale);
}

QString moneyEditText(const Money &value, int decimals, const QLocale &locale)
{
    QString text = value.toString(qBound(0, decimals, 4));
    if (text.startsWith(u'-'))
        text.replace(0, 1, locale.negativeSign());
    return text.replace(u'.', RegionalFormats::program().decimalPoint(locale));
}

int CheckAfm(const QString &afm)
{
    const qsizetype n = afm.size();
    // Empty input counts as valid; a caller that requires a number has to test for that itself.
    if (n == 0)
        return 1;
    if (n != 8 && n != 9)
        return -1;
    int sum = 0;
    for (qsizetype i = 0; i < n - 1; ++i) {
        const char16_t c = afm.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // Weights double from 2 at the digit before the last. "123456783" sums to 1004, and 1004 %
        // 11 is 3, its last digit. Eight digits give the same result as with a leading zero.
        sum += (c - u'0') << (n - 1 - i); // 2^(n-i) with i counted from 1
    }
    const int check = (sum % 11) % 10; // a remainder of 10 is written as 0
    return afm.at(n - 1) == QChar(u'0' + check) ? 1 : -1;
}

namespace {

// Only a flag of 1 (or true) locks; no row, null or 0 leaves the period open.
bool periodOpen(Database &db, const QString &column, int year)
{
    // A column name cannot be bound, so it is put into the text; it comes only from the fixed
    // names below.
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM FiscalPeriods WHERE FiscalPeriod_Year = :year").arg(column),
                                 {{QStringLiteral("year"), year}});
    if (!v.isValid() || v.isNull())
        return true;
    // The flag may arrive as a boolean, a number or text, so each form is tried in turn.
    if (v.typeId() == QMetaType::Bool)
        return !v.toBool();
    bool ok = false;
    const qlonglong flag = v.toLongLong(&ok);
    if (ok)
        return flag != 1;
    const QString text = v.toString().trimmed();
    return !(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
}

} // namespace

bool CustomersPeriodOpen(Database &db, int year)
{
    return periodOpen(db, QStringLiteral("FiscalPeriod_CustomersLocked"), year);
}

bool ProductsPeriodOpen(Database &db, int year)
{
    return periodOpen(db, QStringLiteral("FiscalPeriod_ProductsLocked"), year);
}

} // namespace kovira
