#pragma once

// The buttons of the line grid's product-code column, without widgets: 0 the product
// list, 1 to 3 a new product in the card (F2 frames and sunglasses, F3 ophthalmic
// lenses, F4 contact lenses), 4 the product the user created last (F5), which brings a
// product just saved in the card into the document.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kovira {
class Database;
}

namespace kovira::docs::pricing {

enum CodeButton { PickButton = 0, FramesButton = 1, LensesButton = 2, ContactLensesButton = 3, LastProductButton = 4 };

// The card a button opens for a new product (empty: the button opens no card).
QString cardForButton(int button);
// The categories the card's list is limited to (button 1), or the one category the new
// product takes (buttons 2 and 3); empty for the other buttons.
QList<qint64> categoriesForButton(int button);

// The product this user created last in the company (0: none).
qint64 lastCreatedProduct(Database &db, qint64 companyId, qint64 userId);
// The user parameter `LastProductValues` is "1".
bool lastProductValuesOn(Database &db, qint64 userId);
// What a new product takes from the user's last one: its manufacturer, manufacturer type
// and supplier, each only when set.
QVariantMap lastProductValues(Database &db, qint64 companyId, qint64 userId);

} // namespace kovira::docs::pricing
