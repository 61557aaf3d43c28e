#include "products/ui/ProductCardServices.h"

namespace kovira {

ProductCardServices &ProductCardServices::global()
{
    static ProductCardServices services;
    return services;
}

} // namespace kovira
