#pragma once

// The e-shop mass search: the product index's criteria over the company's products, each
// left-joined to its details row of one chosen site, for the server-mode grid. The details'
// presence (ToBeSynced) and synchronisation (mageSynced) come from that one join.
#include "core/model/grid/ServerModeModel.h"
#include "products/model/ProductIndex.h"

namespace kovira {
class Dialect;
}

namespace kovira::eshop {

// The product's columns, then the site's details, then ToBeSynced and mageSynced.
QList<GridColumn> massSearchColumns();
// The products of `company` passing `criteria`, every e-shop filter and the join on `site`.
ServerModeSource massSearchSource(const Dialect &d, qint64 company, qint64 site, const products::IndexCriteria &criteria);

} // namespace kovira::eshop
