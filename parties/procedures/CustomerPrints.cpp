// The customer card's prints. Passwords of the web accounts never leave the database here:
// a letter may name any column of the customer, so those columns are dropped from the row.
#include "parties/procedures/CustomerPrints.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties {
namespace {

// Works on its own copy of the result set and relies on each row holding its values in the same
// order as `columns`. A column goes by its name alone: any name containing "password", in upper or
// lower case, is dropped with its values, and a column under another name passes through.
ResultSet withoutSecrets(ResultSet rs)
{
    // Goes from the last column to the first, because removing one shifts those after it. With
    // matches at 3 and 4, removing 4 leaves 3 in place; going upwards, removing 3 would move the
    // second match to 3 and the loop would step over it.
    for (int c = int(rs.columns.size()) - 1; c >= 0; --c) {
        if (!rs.columns.at(c).contains(QLatin1String("password"), Qt::CaseInsensitive))
            continue;
        rs.columns.removeAt(c);
        // The same index is taken out of every row, or the values after it would stand under the
        // wrong column names.
        for (QVariantList &row : rs.rows)
            row.removeAt(c);
    }
    return rs;
}

// The customer with the titles of its lookups; `extra` joins more of them.
ResultSet customerRow(ProcContext &ctx, const QString &extraColumns, const QString &extraJoins)
{
    // The company comes from the acting user, not from the caller, so a customer id of another
    // company matches no row.
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // Both extra texts are spliced straight into the SQL, so `extraColumns` has to start with a
    // comma and `extraJoins` with a space, and values belong in the binds. The lookups are left
    // joined: a customer without a tax office or country still comes back, with those titles null.
    return withoutSecrets(ctx.select(
        QStringLiteral("SELECT c.*, v.vatstate_title, d.doy_title, co.country_title%1"
                       " FROM Customers c"
                       " LEFT JOIN Vatstates v ON v.vatstate_id = c.Customer_vatstate_id"
                       " LEFT JOIN Doy d ON d.doy_id = c.Customer_doy_id"
                       " LEFT JOIN Countries co ON co.country_id = c.Customer_country_id%2"
                       " WHERE c.Customer_id = :id AND c.Customer_Company_ID = :c")
            .arg(extraColumns, extraJoins),
        {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))}, {QStringLiteral("c"), company}}));
}

// `offset` empty rows (blank labels at the top of a used sheet), then the rows.
ResultSet afterBlanks(ResultSet rs, qint64 offset)
{
    // Keeps the offset within 0 to kMaxLabelsOffset: -3 becomes 0 and 5000 becomes 1000, which
    // bounds the rows built below.
    offset = std::clamp<qint64>(offset, 0, kMaxLabelsOffset);
    QList<QVariantList> blanks;
    // Each blank row has as many empty values as there are columns, so it keeps the shape of a
    // real row. An offset of 3 puts the first real row on the fourth label; if the query found
    // nothing, the three blanks are still returned.
    for (qint64 i = 0; i < offset; ++i)
        blanks.append(QVariantList(rs.columns.size()));
    rs.rows = blanks + rs.rows;
    return rs;
}

} // namespace
} // namespace kovira::parties

namespace kovira {
using namespace parties;

// Adds the titles of job, insurance fund and geocode to the shared customer row. It returns 1 even
// when no customer matched, so a caller has to look at the rows to tell.
KOVIRA_DEFINE_PROCEDURE(Customer_PersonalPrint, false, [](ProcContext &ctx) {
    ctx.returnRows(customerRow(ctx, QStringLiteral(", j.job_title, t.tameio_title, g.geocode_titile"),
                               QStringLiteral(" LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
                                              " LEFT JOIN CustomersTameia t ON t.tameio_id = c.Customer_tameio_id"
                                              " LEFT JOIN geocodes g ON g.geocode_Id = c.Customer_geocode_id")));
    return 1;
});

// Same base row as Customer_PersonalPrint, with the titles of payment way, shipment way and bank
// and the salesman's name joined instead.
KOVIRA_DEFINE_PROCEDURE(Customer_EconomicsPrint, false, [](ProcContext &ctx) {
    ctx.returnRows(customerRow(ctx, QStringLiteral(", p.paymentway_title, sw.shipmentways_title, s.salesman_name, b.bank_title"),
                               QStringLiteral(" LEFT JOIN PaymentWays p ON p.paymentway_id = c.Customer_paymentway_id"
                                              " LEFT JOIN ShipmentWays sw ON sw.shipmentway_id = c.Customer_shipmentway_id"
                                              " LEFT JOIN Salesmen s ON s.salesman_id = c.Customer_salesman_id"
                                              " LEFT JOIN Banks b ON b.bank_id = c.Customer_bank_id")));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Customer_LabelPrint, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // The columns are listed by name, none of them a password, so this result doesn't pass through
    // withoutSecrets. Adding `c.*` here would need that filter.
    ctx.returnRows(afterBlanks(
        ctx.select(QStringLiteral("SELECT c.Customer_Firstname, c.Customer_Lastname, c.Customer_Address, c.Customer_AddressNumber,"
                                  " c.Customer_District, c.Customer_Zipcode, c.Customer_City, c.Customer_Phone1, c.Customer_CellPhone,"
                                  " j.job_title"
                                  " FROM Customers c LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
                                  " WHERE c.Customer_id = :id AND c.Customer_Company_ID = :c"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_id"))}, {QStringLiteral("c"), company}}),
        ctx.integer(QStringLiteral("@Labels_Offset"))));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(CustomerProduct_LabelPrint, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
    // A sold product is reached through its customer, whose company is the one checked. The inner
    // join means a product row without an existing customer prints no label beyond the blanks.
    ctx.returnRows(afterBlanks(
        ctx.select(QStringLiteral("SELECT c.Customer_AFM, c.Customer_Lastname, c.Customer_Firstname, p.CustomerProduct_serialNo,"
                                  " p.CustomerProduct_Product_Code, p.CustomerProduct_Product_Description"
                                  " FROM CustomersProducts p JOIN Customers c ON c.Customer_id = p.CustomerProduct_Customer_id"
                                  " WHERE p.CustomerProduct_id = :id AND c.Customer_Company_ID = :c"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@CustomerProduct_id"))}, {QStringLiteral("c"), company}}),
        ctx.integer(QStringLiteral("@Labels_Offset"))));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(CustomersContracts2Print, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // `c.*` brings in the whole customer record beside the contract, so the result has to go
    // through withoutSecrets. The contract type is left joined: a contract without one still
    // prints, with a null title and template.
    ctx.returnRows(withoutSecrets(
        ctx.select(QStringLiteral("SELECT k.*, t.CustomerContractType_Title, t.CustomerContractType_Template, c.*"
                                  " FROM CustomersContracts k JOIN Customers c ON c.Customer_id = k.CustomerContract_Customer_id"
                                  " LEFT JOIN CustomersContractsTypes t ON t.CustomerContractType_id = k.CustomerContract_Type_id"
                                  " WHERE k.CustomerContract_id = :id AND c.Customer_Company_ID = :c"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@CustomerContract_id"))}, {QStringLiteral("c"), company}})));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(CustomersProducts2Print, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // Null contract numbers and product ids are compared as empty text and 0, so rows saved
    // without them can be matched. Both conditions always apply: the default product id 0 selects
    // the rows without a product, not the rows of every product. Ordering by id keeps the printed
    // lines in a stable order.
    ctx.returnRows(QStringLiteral("SELECT p.* FROM CustomersProducts p JOIN Customers c ON c.Customer_id = p.CustomerProduct_Customer_id"
                                  " WHERE p.CustomerProduct_Customer_id = :id AND c.Customer_Company_ID = :c"
                                  " AND COALESCE(p.CustomerProduct_Contract_Number, '') = :n"
                                  " AND COALESCE(p.CustomerProduct_Product_id, 0) = :p"
                                  " ORDER BY p.CustomerProduct_id"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@CustomerProduct_Customer_ID"))},
                    {QStringLiteral("c"), company},
                    {QStringLiteral("n"), ctx.text(QStringLiteral("@CustomerProduct_Contract_Number"))},
                    {QStringLiteral("p"), ctx.integer(QStringLiteral("@CustomerProduct_Product_id"))}});
    return 1;
});

} // namespace kovira
