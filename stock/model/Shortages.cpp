/*
 * Turns chosen result rows into product and quantity lines for a hand-over. The choice number
 * indexes both the texts of handOverChoices and the column table in handOverLines, so the two must
 * keep the same order.
 */
#include "stock/model/Shortages.h"

#include <iterator>

namespace kovira::stock {

const QStringList &handOverChoices()
{
    static const QStringList c{QStringLiteral("ΠΟΣΟΤΗΤΑ = 1"), QStringLiteral("ΑΝΑΜΕΝΟΜΕΝΑ"), QStringLiteral("ΔΕΣΜΕΥΜΕΝΑ"),
                               QStringLiteral("ΥΠΟΛΟΙΠΑ"),     QStringLiteral("ΔΙΑΘΕΣΙΜΑ"),   QStringLiteral("ΕΛΛΕΙΨΗ ΠΡΟΣ ΠΑΡΑΓΓΕΛΙΑ"),
                               QStringLiteral("ΕΛΛΕΙΨΗ")};
    return c;
}

QList<HandOverLine> handOverLines(const GridDataModel &results, const QList<int> &rows, int choice)
{
    static const char *const columns[] = {nullptr, "product_Waiting", "product_blockedquantity", "product_TotalQuantity",
                                          "product_freeQuantity", "LackToOrder", "Lack"};
    // An unknown choice or a missing column ends in an empty list rather than an error. Choice 0
    // has no column, so from stays -1 and is never read.
    if (choice < 0 || choice >= int(std::size(columns)))
        return {};
    const int id = results.columnIndex(QStringLiteral("Product_id"));
    const int from = columns[choice] ? results.columnIndex(QString::fromLatin1(columns[choice])) : -1;
    if (id < 0 || (choice > 0 && from < 0))
        return {};
    QList<HandOverLine> out;
    for (int r : rows) {
        Money q = choice == 0 ? Money(1) : Money::fromVariant(results.value(r, from));
        // The two shortages go as their size, whichever side of the level the stock is.
        if (choice >= 5)
            q = q.abs();
        // Tested after the sign is removed: a Lack of -3 goes out as 3, but a free quantity of -3
        // under choice 4 is dropped.
        if (q.isPositive())
            out << HandOverLine{results.value(r, id).toLongLong(), q};
    }
    return out;
}

} // namespace kovira::stock
