/*
 * Builds the description texts of a product, either from the active templates and the texts shown
 * in the card's editors or from the optical columns of its category. Values reach it through
 * callbacks, so apart from loadTemplates() it touches no database. The optical path turns each
 * column into a fixed number format, joins the parts with "/" and then takes the blanks out.
 */
#include "products/model/ProductDescriptions.h"

#include "core/types/Money.h"
#include "database/Database.h"

namespace kovira::products::ProductDescriptions {

QStringList loadTemplates(Database &db, int type)
{
    QStringList labels;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT ProductDescription_Label FROM ProductsDescriptions"
                                          " WHERE ProductDescription_type = :t AND ProductDescription_isActive = 1"
                                          " ORDER BY ProductDescription_order, ProductDescription_ID"),
                           {{QStringLiteral("t"), type}});
    while (q.next())
        labels << q.value(0).toString();
    return labels;
}

QString general(const QStringList &labels, const EditorText &text)
{
    QStringList parts;
    for (const QString &label : labels) {
        const std::optional<QString> t = text(label);
        // A missing editor and an empty one are both left out, so "A", "" and "B" give "A/B".
        if (t && !t->isEmpty())
            parts << *t;
    }
    return parts.join(u'/');
}

namespace {

// The number as exact decimals; nullopt for an empty value.
std::optional<Money> number(const QVariant &value)
{
    if (value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Typed text may carry a decimal comma, so "1,25" is read as 1.25. Other types are converted
    // directly.
    const Money m = value.metaType().id() == QMetaType::QString
                        ? Money::fromString(QString(value.toString().trimmed()).replace(u',', u'.'), &ok)
                        : Money::fromVariant(value, &ok);
    // Text that is no number counts as empty, so the formats below return an empty string for it.
    if (!ok)
        return std::nullopt;
    return m;
}

} // namespace

QString signedTwoDecimals(const QVariant &value)
{
    const std::optional<Money> m = number(value);
    if (!m)
        return QString();
    const QString t = m->toString(2); // '.' separator, no grouping
    // Zero gets a plus as well: "+0.00 ".
    return (t.startsWith(u'-') ? t : u'+' + t) + u' ';
}

QString twoDecimals(const QVariant &value)
{
    const std::optional<Money> m = number(value);
    return m ? m->toString(2) + u' ' : QString();
}

QString wholeNumber(const QVariant &value)
{
    const std::optional<Money> m = number(value);
    return m ? m->toString(0) + u' ' : QString();
}

QString removeBlanks(const QString &text, int count)
{
    QString out;
    out.reserve(text.size());
    int removed = 0;
    for (const QChar c : text) {
        // Only the first count blanks go; later ones are copied.
        if (c == u' ' && removed < count) {
            ++removed;
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<QString> optical(int category, const ColumnValue &value, const QString &colourName, bool withColour)
{
    auto text = [&](const char *column) { return value(QString::fromLatin1(column)).toString(); };
    QStringList parts;
    switch (category) {
    case OphthalmicLenses:
        parts << signedTwoDecimals(value(QStringLiteral("product_fakoi_sphere")))
              << signedTwoDecimals(value(QStringLiteral("product_fakoi_cylinder")))
              << wholeNumber(value(QStringLiteral("product_fakoi_moires")))
              << wholeNumber(value(QStringLiteral("product_fakoi_diametros")))
              << twoDecimals(value(QStringLiteral("product_fakoi_ADD")));
        break;
    case ContactLenses: {
        // For curve and ADD a stored text takes precedence, and the number is formatted only when
        // that text is empty.
        const QString curveText = text("product_fakoiEpafhs_kabylothtaText");
        const QString addText = text("product_fakoiEpafhs_AddText");
        parts << signedTwoDecimals(value(QStringLiteral("product_fakoiEpafhs_sphere")))
              << signedTwoDecimals(value(QStringLiteral("product_fakoiEpafhs_cylinder")))
              << wholeNumber(value(QStringLiteral("product_fakoiEpafhs_moires")))
              << (curveText.isEmpty() ? twoDecimals(value(QStringLiteral("product_fakoiEpafhs_kabylothta"))) : curveText)
              << twoDecimals(value(QStringLiteral("product_fakoiEpafhs_diametros")))
              << (addText.isEmpty() ? twoDecimals(value(QStringLiteral("product_fakoiEpafhs_Add"))) : addText);
        if (withColour)
            parts << colourName;
        break;
    }
    case Frames:
        parts << text("product_skeletoi_modello") << text("product_skeletoi_color") << text("product_skeletoi_megethos");
        break;
    case Sunglasses:
        parts << text("product_hliou_modello") << text("product_hliou_color") << text("product_hliou_megethos");
        break;
    case HearingAids:
        // Returned as stored, without the removal of blanks that the other kinds go through.
        return text("product_hearingAid_modello");
    default:
        return std::nullopt;
    }
    // Empty attributes keep their place here, unlike in general(). Sphere 1.25, cylinder -0.5, 90,
    // 70 and no ADD join to "+1.25 /-0.50 /90 /70 /" and end as "+1.25/-0.50/90/70/". Blanks
    // inside a model or colour go too, up to 50 in all.
    return removeBlanks(parts.join(u'/'), 50);
}

std::optional<QString> lens(int category, const ColumnValue &value)
{
    if (category != OphthalmicLenses && category != ContactLenses)
        return std::nullopt;
    return optical(category, value, QString(), false);
}

std::optional<QString> opticalAlternative(int category, const QString &categoryTitle, const QString &description)
{
    // The range test relies on the category ids being consecutive, from 1 to 5.
    if (category < OphthalmicLenses || category > HearingAids)
        return std::nullopt;
    return categoryTitle + QStringLiteral("  ") + description;
}

} // namespace kovira::products::ProductDescriptions
