/*
 * Reads single values out of a site's parameter XML with a forward parse that stops at the first
 * match. siteParameter finds the text, the int and bit readers convert it, and siteDefaults calls
 * them field by field, so the document is parsed again for each value. Malformed XML raises no
 * error: a value met before the break is still found, a later one reads as missing.
 */
#include "eshop/procedures/SiteParameters.h"

#include <QXmlStreamReader>

namespace kovira::eshop {

QString siteParameter(const QString &xml, const QString &element)
{
    if (xml.trimmed().isEmpty())
        return {};
    QXmlStreamReader r(xml);
    // The path Parameters / Mage_ProductsDetails_DefaultValues / element, first match only.
    const QString path[3] = {QStringLiteral("Parameters"), QStringLiteral("Mage_ProductsDetails_DefaultValues"), element};
    int depth = 0;   // elements open
    int matched = 0; // of them, how many follow the path
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            // matched == depth means that every open element lies on the path. Under Parameters /
            // Other, depth is 2 and matched 1, so a detail_status_id there is not compared.
            if (matched == depth && matched < 3 && r.name() == path[matched]) {
                ++matched;
                if (matched == 3)
                    return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            }
            ++depth;
        } else if (t == QXmlStreamReader::EndElement) {
            // Closing an element on the path gives its step back, so a later sibling can still
            // match. Closing one off the path lowers depth alone.
            if (matched == depth)
                --matched;
            --depth;
        }
    }
    return {};
}

int siteParameterInt(const QString &xml, const QString &element)
{
    bool ok = false;
    const int v = siteParameter(xml, element).toInt(&ok);
    // Text such as "1.5" or a number too large for int fails to convert and gives 0, the same as a
    // missing element.
    return ok ? v : 0;
}

bool siteParameterBit(const QString &xml, const QString &element)
{
    const QString v = siteParameter(xml, element);
    // "TRUE", "1" and "-1" are true; "yes" is not a number and gives false.
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || siteParameterInt(xml, element) != 0;
}

SiteDefaults siteDefaults(const QString &xml)
{
    SiteDefaults d;
    d.statusId = siteParameterInt(xml, QStringLiteral("detail_status_id"));
    d.stockScenarioId = siteParameterInt(xml, QStringLiteral("detail_stocksenario_id"));
    d.priceField = siteParameter(xml, QStringLiteral("detail_price_field")).left(50);
    d.specialPriceField = siteParameter(xml, QStringLiteral("detail_special_price_field")).left(50);
    d.storePriceField = siteParameter(xml, QStringLiteral("detail_store_price_field")).left(50);
    d.msrpPriceField = siteParameter(xml, QStringLiteral("detail_msrp_price_field")).left(50);
    d.syncGroupPrices = siteParameterBit(xml, QStringLiteral("detail_sync_group_prices"));
    d.syncTierPrices = siteParameterBit(xml, QStringLiteral("detail_sync_tier_prices"));
    return d;
}

} // namespace kovira::eshop
