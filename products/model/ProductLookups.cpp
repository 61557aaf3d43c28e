/*
 * Supplies fixed choice lists for the product card, a company's region setting and the search that
 * turns typed text into a product id. The lists are built in code, while the other two read the
 * database on each call and keep nothing.
 */
#include "products/model/ProductLookups.h"
#include "products/procedures/ProductProceduresDecl.h"

#include "database/Database.h"
#include "database/Procedure.h"

namespace kovira::products {

namespace ProductLookups {

QStringList hearingAidTypes()
{
    return {QStringLiteral("Πλήρως Ενδοωτιαίο (CIC)"), QStringLiteral("Ενδοωτιαίο - Μικροκαναλικό (MC)"), QStringLiteral("Ενδοωτιαίο (ITC)"),
            QStringLiteral("Half Shell (HS)"), QStringLiteral("Εντός του Αυτιού (ITE)")};
}

// The numbers are the values behind the items, not their positions: 0 stands last.
lists::Items serialNumberModes()
{
    return {{1, QStringLiteral("Ναι (Υποχρ. επιλογή)")}, {2, QStringLiteral("Ναι (Χωρίς Έλεγχο)")}, {0, QStringLiteral("Όχι")}};
}

// A missing row, a null and a blank value all give "1"; other values are returned trimmed.
QString region(Database &db, qint64 companyId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_company_id = :c"
                                                " AND parameter_code = 'Region'"),
                                 {{QStringLiteral("c"), companyId}});
    return v.isValid() && !v.toString().trimmed().isEmpty() ? v.toString().trimmed() : QStringLiteral("1");
}

} // namespace ProductLookups

// Returns the id for a single match, 0 for none and -1 for several, so test the sign before using
// it as an id.
qint64 FindProductId(Database &db, qint64 companyId, qint64 userId, const QString &text, QList<qint64> *candidates)
{
    const ProcResult r = proc::SelectProduct(db, {.Company_id = companyId, .User_ID = userId, .Product_ID = 0, .Product_SearchString = text, .Search_Type = 1});
    const ResultSet &rows = r.resultSet(0);
    // Filled before the count is judged, so with -1 the caller has the ids to choose from.
    // Clearing first means no match leaves an empty list, not an earlier search's ids.
    if (candidates) {
        candidates->clear();
        for (int i = 0; i < rows.rowCount(); ++i)
            candidates->append(rows.value(i, QStringLiteral("product_id")).toLongLong());
    }
    if (rows.rowCount() == 0)
        return 0;
    if (rows.rowCount() > 1)
        return -1;
    return rows.value(0, QStringLiteral("product_id")).toLongLong();
}

} // namespace kovira::products
