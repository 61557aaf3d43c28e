/*
 * Maps the product buttons to the card they open and the categories they cover, and reads back the
 * user's newest product in a company. `lastCreatedProduct` gives its id, while `lastProductValues`
 * gives its manufacturer, manufacturer type and supplier for reuse. `lastProductValuesOn` reads
 * the user's switch for that reuse; `lastProductValues` does not check it, so the caller must.
 */
#include "documents/model/pricing/ProductCodeButtons.h"
#include "core/procedures/SessionProcedures.h"

#include "database/Database.h"
#include "database/Procedure.h"

#include <QSqlQuery>

namespace kovira::docs::pricing {

QString cardForButton(int button)
{
    switch (button) {
    case FramesButton: return QStringLiteral("Tproducts_edit_form");
    // Both lens buttons share one card; `categoriesForButton` is what tells them apart.
    case LensesButton:
    case ContactLensesButton: return QStringLiteral("TProducts4Vouchers_form");
    default: return {};
    }
}

QList<qint64> categoriesForButton(int button)
{
    switch (button) {
    case FramesButton: return {3, 4};
    case LensesButton: return {1};
    case ContactLensesButton: return {2};
    default: return {};
    }
}

qint64 lastCreatedProduct(Database &db, qint64 companyId, qint64 userId)
{
    // The company too: a user may work in several, and a product of another company
    // does not belong on this document.
    const QVariant id = db.scalar(QStringLiteral("SELECT product_id FROM Products WHERE product_user_id = :user AND product_company_id = :company"
                                                 " ORDER BY product_id DESC")
                                      + db.dialect().limit(1),
                                  {{QStringLiteral("user"), userId}, {QStringLiteral("company"), companyId}});
    // The highest id counts as the newest; 0 means the user has no product in this company.
    return id.isValid() && !id.isNull() ? id.toLongLong() : 0;
}

bool lastProductValuesOn(Database &db, qint64 userId)
{
    const ProcResult r = proc::SelectParameter(db, {.User_id = userId, .Parameter_Code = QStringLiteral("LastProductValues")});
    return r.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1");
}

QVariantMap lastProductValues(Database &db, qint64 companyId, qint64 userId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_manufacturer_id, product_manufacturerType_id, Product_supplier_id FROM Products"
                                          " WHERE product_user_id = :user AND product_company_id = :company ORDER BY product_id DESC")
                               + db.dialect().limit(1),
                           {{QStringLiteral("user"), userId}, {QStringLiteral("company"), companyId}});
    QVariantMap out;
    if (q.next()) {
        const char *const columns[] = {"product_manufacturer_id", "product_manufacturerType_id", "Product_supplier_id"};
        // The names must stay in the order of the SELECT, as values are read by position. A null
        // column is left out of the map and is not looked up in an older product.
        for (int i = 0; i < 3; ++i)
            if (!q.value(i).isNull())
                out.insert(QString::fromLatin1(columns[i]), q.value(i));
    }
    // `q` is a reference obtained from `db`, so its result set is released once the values are
    // copied.
    q.finish();
    return out;
}

} // namespace kovira::docs::pricing
