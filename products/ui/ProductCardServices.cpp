/*
 * Holds the one shared set of product card services and opens the card form by its registered
 * name.
 */
#include "products/ui/ProductCardServices.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"

#include <QMetaObject>
#include <QWidget>

namespace kovira {

ProductCardServices &ProductCardServices::global()
{
    static ProductCardServices services;
    return services;
}

QWidget *openProductCardFor(QWidget *opener, qint64 productId)
{
    if (productId <= 0)
        return nullptr;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tproducts_edit_form"));
    if (!card)
        return nullptr;
    FormWindows::showInArea(card, opener);
    // Called by name, so the card's class need not be known here.
    QMetaObject::invokeMethod(card, "openProduct", Q_ARG(qint64, productId));
    return card;
}

} // namespace kovira
