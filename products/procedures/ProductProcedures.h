#pragma once

#include "database/Procedure.h"

#include <QString>

#include <functional>

namespace kovira::products {

// The card's name in the rights catalogue.
inline QString productFormRightsName() { return QStringLiteral("Products_Edit_Form"); }

// Return values of `PostProduct`.
namespace PostResult {
inline constexpr int Stored = 1;
inline constexpr int NotFound = -1;     // no such product in the user's company
inline constexpr int RowChanged = -2;   // stored or deleted by someone else since it was read
inline constexpr int NoRight = -3;      // the user may not store products
inline constexpr int BadValue = -4;     // a value does not fit its column, or an unknown column
inline constexpr int SameCode = -5;     // another product of the company has the code
inline constexpr int SameBarcode = -6;  // another product of the company has the barcode
inline constexpr int Incomplete = -7;   // code, description, category or unit missing
} // namespace PostResult

// Return values of `SelectProductsDescriptions` and `StoreProductsDescriptions`.
namespace DescriptionResult {
inline constexpr int Stored = 1;
inline constexpr int NotFound = -1; // a row of another type, or one no longer there
inline constexpr int NoRight = -3;  // the user may not change the templates
inline constexpr int BadValue = -4; // an order outside 0..MaxOrder
inline constexpr int MaxOrder = 9999;
} // namespace DescriptionResult

// The main-menu item of the template editor: a type-1 right refused on it refuses the store.
inline QString productDescriptionMenuItem() { return QStringLiteral("ProductDescription_btn"); }

// The barcode rule of the card's store, which `PostProduct` applies and the card shows before
// it posts: a barcode other than the one stored (a new product's is empty) may not be another
// product's of the company. An empty barcode counts as one: clearing a product's barcode is
// refused while another product has none.
bool barcodeTaken(const QString &before, const QString &after, const std::function<qint64(const QString &sql, const Binds &binds)> &count,
                  qint64 companyId, qint64 productId);

// Whether the user holds the type-2 right `component` ("New", "Delete", "Store") of a form.
bool hasFormRight(ProcContext &ctx, qint64 userId, const QString &form, const QString &component);

} // namespace kovira::products
