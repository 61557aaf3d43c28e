#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::products {

// Generated descriptions of a product: from the description templates in the general
// edition, from the optical attributes of the product's kind in the optical editions.
namespace ProductDescriptions {

// The category ids of the optical kinds.
inline constexpr int OphthalmicLenses = 1;
inline constexpr int ContactLenses = 2;
inline constexpr int Frames = 3;
inline constexpr int Sunglasses = 4;
inline constexpr int HearingAids = 5;

// Labels of the active templates of a type (1 description, 2 alternative), in order.
QStringList loadTemplates(Database &db, int type);

// The displayed text of the card's editor whose hint is `hint`; nullopt when no editor
// carries that hint.
using EditorText = std::function<std::optional<QString>(const QString &hint)>;
// The templates' texts joined by "/". A label no editor carries adds nothing; an editor
// that shows nothing adds no part either, so no "//" appears.
QString general(const QStringList &labels, const EditorText &text);

// Display formats of the optical attributes. The decimal separator is always ".",
// whatever the locale, so descriptions are the same on every workstation.
QString signedTwoDecimals(const QVariant &value); // "+1.25 "
QString twoDecimals(const QVariant &value);       // "2.00 "
QString wholeNumber(const QVariant &value);       // "90 "

// A product column's value.
using ColumnValue = std::function<QVariant(const QString &column)>;
// The optical description of a category; nullopt for other categories (left unchanged).
// `colourName` is the shown name of the contact lens's colour.
std::optional<QString> optical(int category, const ColumnValue &value, const QString &colourName, bool withColour = true);
// The lens card's description: ophthalmic and contact lenses only, the contact lens
// without its colour; nullopt for other categories.
std::optional<QString> lens(int category, const ColumnValue &value);
// Category title, two blanks and the description for categories 1 to 5; nullopt otherwise.
std::optional<QString> opticalAlternative(int category, const QString &categoryTitle, const QString &description);

// Removes the first `count` blanks of a text.
QString removeBlanks(const QString &text, int count);

} // namespace ProductDescriptions

} // namespace kovira::products
