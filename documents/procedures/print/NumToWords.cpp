/*
 * Spells a money amount out in Greek or English words. The amount is rounded to cents and split
 * into whole euros and cents; the parts are worded separately with their nouns, joined with "and"
 * and given a sign word if negative. Whole numbers are cut into groups of three digits: a
 * below-thousand helper words one group, and a whole-number helper for the language adds the scale
 * names and puts the highest group first.
 */
#include "documents/procedures/print/NumToWords.h"

#include <QStringList>

namespace kovira {

namespace {

enum class Gender { Neuter, Feminine };

// ---- Greek ----

const char *const grUnitsN[] = {"", "ένα", "δύο", "τρία", "τέσσερα", "πέντε", "έξι", "επτά", "οκτώ", "εννέα",
                                "δέκα", "έντεκα", "δώδεκα", "δεκατρία", "δεκατέσσερα", "δεκαπέντε", "δεκαέξι",
                                "δεκαεπτά", "δεκαοκτώ", "δεκαεννέα"};
const char *const grTens[] = {"", "", "είκοσι", "τριάντα", "σαράντα", "πενήντα", "εξήντα", "εβδομήντα", "ογδόντα", "ενενήντα"};
const char *const grHundredsN[] = {"", "εκατό", "διακόσια", "τριακόσια", "τετρακόσια", "πεντακόσια", "εξακόσια",
                                   "επτακόσια", "οκτακόσια", "εννιακόσια"};

// Below twenty only 1, 3, 4, 13 and 14 have their own feminine form; the rest share the neuter
// table. n must be 0 to 19, since it indexes that table directly.
QString grUnit(int n, Gender g)
{
    if (g == Gender::Feminine) {
        switch (n) {
        case 1: return QStringLiteral("μία");
        case 3: return QStringLiteral("τρεις");
        case 4: return QStringLiteral("τέσσερις");
        case 13: return QStringLiteral("δεκατρείς");
        case 14: return QStringLiteral("δεκατέσσερις");
        default: break;
        }
    }
    return QString::fromUtf8(grUnitsN[n]);
}

// 1..999
QString grBelowThousand(int n, Gender g)
{
    QStringList words;
    // Exactly 100 is "εκατό", but with anything after it the word is "εκατόν": 105 reads "εκατόν
    // πέντε".
    const int h = n / 100, rest = n % 100;
    if (h == 1)
        words << (rest == 0 ? QStringLiteral("εκατό") : QStringLiteral("εκατόν"));
    else if (h > 1) {
        QString w = QString::fromUtf8(grHundredsN[h]);
        if (g == Gender::Feminine)
            w.chop(1), w += QStringLiteral("ες"); // διακόσια -> διακόσιες
        words << w;
    }
    // Below 20 the remainder has a word of its own and is looked up whole; from 20 it splits into
    // tens and unit. 214 in the feminine gives "διακόσιες δεκατέσσερις".
    if (rest >= 20) {
        words << QString::fromUtf8(grTens[rest / 10]);
        if (rest % 10)
            words << grUnit(rest % 10, g);
    } else if (rest > 0) {
        words << grUnit(rest, g);
    }
    return words.join(u' ');
}

// Expects n to be zero or more; the caller removes the sign. 1,200,003 splits into 1 million, 200
// thousand and 3, giving "ένα εκατομμύριο διακόσιες χιλιάδες τρία". Zero groups are skipped, so 0
// itself needs its own answer.
QString grWhole(qint64 n)
{
    if (n == 0)
        return QStringLiteral("μηδέν");
    QStringList words;
    // Billions take no modulo, so their count can exceed 999: 2,000,000,000,000 has 2000 of them
    // and reads "δύο χιλιάδες δισεκατομμύρια" through the recursive call.
    const qint64 billions = n / 1000000000, millions = (n / 1000000) % 1000, thousands = (n / 1000) % 1000, units = n % 1000;
    if (billions > 0) {
        // Beyond 999 billions the count itself is spelt out the same way.
        words << (billions == 1 ? QStringLiteral("ένα δισεκατομμύριο")
                                : (billions >= 1000 ? grWhole(billions) : grBelowThousand(int(billions), Gender::Neuter))
                                      + QStringLiteral(" δισεκατομμύρια"));
    }
    if (millions > 0)
        words << (millions == 1 ? QStringLiteral("ένα εκατομμύριο")
                                : grBelowThousand(int(millions), Gender::Neuter) + QStringLiteral(" εκατομμύρια"));
    if (thousands > 0)
        words << (thousands == 1 ? QStringLiteral("χίλια")
                                 : grBelowThousand(int(thousands), Gender::Feminine) + QStringLiteral(" χιλιάδες"));
    if (units > 0)
        words << grBelowThousand(int(units), Gender::Neuter);
    return words.join(u' ');
}

// ---- English ----

const char *const enUnits[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                               "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                               "eighteen", "nineteen"};
const char *const enTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

QString enBelowThousand(int n)
{
    QStringList words;
    if (n / 100)
        words << QString::fromLatin1(enUnits[n / 100]) + QStringLiteral(" hundred");
    // Tens and unit are hyphenated and no "and" follows the hundreds: 342 is "three hundred
    // forty-two".
    const int rest = n % 100;
    if (rest >= 20)
        words << QString::fromLatin1(enTens[rest / 10]) + (rest % 10 ? u'-' + QString::fromLatin1(enUnits[rest % 10]) : QString());
    else if (rest > 0)
        words << QString::fromLatin1(enUnits[rest]);
    return words.join(u' ');
}

QString enWhole(qint64 n)
{
    if (n == 0)
        return QStringLiteral("zero");
    static const char *const scales[] = {"", " thousand", " million", " billion", " trillion"};
    QStringList groups;
    // Groups come off the low end, so they are prepended to keep the highest first. 1,000,005
    // yields "five", an empty group that is skipped, and "one million", read as "one million
    // five".
    for (int scale = 0; n > 0 && scale < 5; ++scale, n /= 1000) {
        const int part = int(n % 1000);
        if (part)
            groups.prepend(enBelowThousand(part) + QString::fromLatin1(scales[scale]));
    }
    if (n > 0) // beyond the trillions
        groups.prepend(enWhole(n) + QStringLiteral(" quadrillion"));
    return groups.join(u' ');
}

} // namespace

QString fnNum_ToWords(const Money &value, int language)
{
    if (language != 1 && language != 2)
        return {};
    const Money rounded = value.round(2);
    // The sign is taken after rounding, so -0.004 becomes "zero euros" without a minus.
    const bool negative = rounded.isNegative();
    // raw() counts ten-thousandths, so 12.34 is 123400, then 1234 cents, then 12 and 34. Rounding
    // first makes the division by 100 exact.
    const qint64 cents = rounded.abs().raw() / 100;
    const qint64 whole = cents / 100;
    const int fraction = int(cents % 100);
    const bool greek = language == 1;
    QStringList parts;
    // A zero whole part is worded only when there are no cents either: 0 gives "zero euros" and
    // 0.50 gives "fifty cents", so at least one part is present.
    if (whole > 0 || fraction == 0) {
        if (greek)
            parts << grWhole(whole) + QStringLiteral(" ευρώ");
        else
            parts << enWhole(whole) + (whole == 1 ? QStringLiteral(" euro") : QStringLiteral(" euros"));
    }
    if (fraction > 0) {
        if (greek)
            parts << grBelowThousand(fraction, Gender::Neuter) + (fraction == 1 ? QStringLiteral(" λεπτό") : QStringLiteral(" λεπτά"));
        else
            parts << enBelowThousand(fraction) + (fraction == 1 ? QStringLiteral(" cent") : QStringLiteral(" cents"));
    }
    QString text = parts.join(greek ? QStringLiteral(" και ") : QStringLiteral(" and "));
    if (negative)
        text.prepend(greek ? QStringLiteral("μείον ") : QStringLiteral("minus "));
    return text;
}

// A value that cannot be read as money gives the same empty text as null, so a caller cannot tell
// the two apart.
QString fnNum_ToWords(const QVariant &value, int language)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const Money m = Money::fromVariant(value, &ok);
    return ok ? fnNum_ToWords(m, language) : QString();
}

} // namespace kovira
