#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The entry rules of a prescription's values, without widgets: the checks of sphere,
// cylinder and axis with their texts, when an axis may be typed, the display of each
// kind (a comma decimal whatever the locale), the lens a retyped value resets, the
// contact-lens averages and the section flags recomputed at every store.
namespace kovira::optics::rules {

QString multipleText(); // "Παρακαλώ εισάγετε μέτρηση που είναι πολλαπλάσια του 0,25."
QString rangeText();    // "Παρακαλώ εισάγετε μέτρηση ανάμεσα στις τιμές -40.00 και 40.00"
QString axisText();     // "Παρακαλώ εισάγετε μια μέτρηση ανάμεσα στις τιμές 0 και 180"

// A typed number: comma or point decimal, an optional sign, a trailing " °" or "%"
// ignored. False for a text that is not a number; an empty text is no value (ok).
QVariant parseNumber(const QString &text, bool *ok);

// The error text of a typed sphere or cylinder, empty when it is accepted (empty, a lone
// "-", 0, or a multiple of 0.25 from -40 to 40; the range text wins when both fail).
QString checkSphereCylinder(const QString &text);
// The error text of a typed axis, empty when it is accepted: empty, or a whole number of
// degrees from 0 to 180. Every axis of every section, both eyes.
QString checkAxis(const QString &text);
// Whether the axis beside a cylinder may be typed: the cylinder set, not 0, -30 to 30.
bool axisEnabled(const QVariant &cylinder);

enum class Format { Signed, Axis, Decimal, Add, Water, Whole, Text };
// How the value of a column shows, by its column (any section, both eyes; the money
// columns are not values of this kind).
Format formatOf(const QString &column);
// The display of a value: two decimals with a comma; "+" for zero and positive signed
// values; ADD without sign; axis "90 °"; water "55%"; nothing for no value.
QString display(Format format, const QVariant &value);

// The value columns whose typing resets a lens, and the lens of that eye in the first
// frame: its key column and its text column. Empty for a column that resets nothing.
struct LensReset {
    QString key, text;
};
LensReset lensReset(const QString &valueColumn);

// (a + b) / 2, no value when either is missing.
QVariant average(const QVariant &a, const QVariant &b);

// The columns whose content puts a section in use when the row is stored (for the sun
// section: of the sunglasses row; `atLoad` the rule of loading it, where the acuities
// count too).
QStringList countedColumns(const QString &section, bool atLoad = false);
// Whether any counted column holds something (0 counts; blank text does not).
bool sectionInUse(const QString &section, const QVariantMap &row, bool atLoad = false);
// The six flags for a prescription row and its sunglasses row (`sun` empty when that row
// was never loaded: then the stored flag stays).
void applySectionFlags(QVariantMap &prescription, const QVariantMap *sun);

} // namespace kovira::optics::rules
