#pragma once

// The per-site defaults of a Magento site (Mage_Sites.site_parameters): an XML document
//   <Parameters><Mage_ProductsDetails_DefaultValues>
//     <detail_status_id>1</detail_status_id> …
//   </Mage_ProductsDetails_DefaultValues></Parameters>
// Each default is the first element of its name; a missing document, node or element
// reads as 0 for numbers and bits and as empty text for texts.
#include <QString>

namespace kovira::eshop {

struct SiteDefaults {
    int statusId = 0;
    int stockScenarioId = 0;
    QString priceField, specialPriceField, storePriceField, msrpPriceField;
    bool syncGroupPrices = false;
    bool syncTierPrices = false;
};

// One element's text under the defaults node; empty when any level is missing.
QString siteParameter(const QString &xml, const QString &element);
int siteParameterInt(const QString &xml, const QString &element);
bool siteParameterBit(const QString &xml, const QString &element);
SiteDefaults siteDefaults(const QString &xml);

} // namespace kovira::eshop
