/*
 * Writes what an imported sheet row may need: a missing lookup value, a new product or a customer
 * movement. Each procedure reads its inputs from ctx, gives a code to ctx.refuse when it cannot go
 * on, and sets its outputs before it returns 1. The product and the movement first take their
 * numbers and then hand the storing to another procedure under the same ctx, so number and record
 * belong to one transaction. The lookup insert builds its own statement from the table and column
 * names that readLookups has accepted.
 */
#include "exchange/procedures/ExchangeProcedures.h"

#include "core/procedures/SessionProcedures.h"
#include "exchange/procedures/Lookups.h"
#include "parties/procedures/ledger/LedgerProcedures.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {

// The numbering is kept as text in Value1 of a user parameter. An empty or non-numeric value
// becomes 0, as toLongLong does.
qint64 numberingOf(ProcContext &ctx, qint64 user, const QString &parameter)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = parameter, .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}})
        .output(QStringLiteral("@Value1"))
        .toLongLong();
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(ExchangeLookupInsert, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const QString field = ctx.text(QStringLiteral("@Field")).trimmed();
    const exchange::LookupRows rows = exchange::readLookups(ctx, ctx.text(QStringLiteral("@MasterTable")));
    // A row with a faulty setup is reported with its own reason. Without this pass it would look
    // like a field that has no lookup row and end as LookupRefused.
    for (const auto &refused : rows.refused)
        if (refused.first.compare(field, Qt::CaseInsensitive) == 0)
            ctx.fail(refused.second);
    const exchange::Lookup *lookup = nullptr, *parentLookup = nullptr;
    // There is no break, so if two rows name the same field the later one counts, which is the one
    // with the higher Foreign_id.
    for (const exchange::Lookup &l : rows.rows)
        if (l.field.compare(field, Qt::CaseInsensitive) == 0)
            lookup = &l;
    // Shops are the company's structure: never made from a sheet.
    if (!lookup || lookup->table.compare(QLatin1String("Shops"), Qt::CaseInsensitive) == 0)
        return ctx.refuse(exchange::LookupRefused);
    // Stays null when the list has no parent, or when the parent's own lookup row is absent or was
    // refused; a list that needs a parent is then refused below.
    for (const exchange::Lookup &l : rows.rows)
        if (!lookup->parentField.isEmpty() && l.field.compare(lookup->parentField, Qt::CaseInsensitive) == 0)
            parentLookup = &l;
    // Columns, marks and binds must grow together and in the same order. With a company and a
    // parent the statement ends as (match, company, parent) VALUES (:v, :c, :p).
    QStringList columns{lookup->match};
    QStringList marks{QStringLiteral(":v")};
    Binds binds{{QStringLiteral("v"), ctx.text(QStringLiteral("@Value")).trimmed()}};
    if (!lookup->company.isEmpty()) {
        columns << lookup->company;
        marks << QStringLiteral(":c");
        binds.add(QStringLiteral("c"), company);
    }
    if (!lookup->parent.isEmpty()) {
        const qint64 parent = ctx.integer(QStringLiteral("@Parent_id"));
        // The parent must be a row of the company's own list.
        if (parent <= 0 || !parentLookup)
            return ctx.refuse(exchange::LookupParentRefused);
        // The check has its own binds, because its statement knows only :p and :c and not the :v
        // of the insert.
        Binds pb{{QStringLiteral("p"), parent}};
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :p").arg(parentLookup->table, parentLookup->identity);
        if (!parentLookup->company.isEmpty()) {
            sql += QStringLiteral(" AND %1 = :c").arg(parentLookup->company);
            pb.add(QStringLiteral("c"), company);
        }
        // A count of 0 means that the parent does not exist or, where its table keeps a company,
        // belongs to another one.
        if (ctx.scalar(sql, pb).toLongLong() != 1)
            return ctx.refuse(exchange::LookupParentRefused);
        columns << lookup->parent;
        marks << QStringLiteral(":p");
        binds.add(QStringLiteral("p"), parent);
    }
    // Names cannot be bound, so they are placed in the text, while the values go through binds.
    // RETURNING gives the new id from the same statement, with no second query.
    const QVariant id = ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                       .arg(lookup->table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), lookup->identity),
                                   binds);
    ctx.setOutput(QStringLiteral("@New_id"), id.toLongLong());
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(ExchangeInsertProduct, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
    // A copy of the sheet's values, so that the codes taken below can be added before the store.
    QVariantMap values = ctx.param(QStringLiteral("@Values")).toMap();
    // Codes are taken inside this transaction: a refused row gives its numbers back.
    auto take = [&](const char *parameter, const QString &column) {
        const std::optional<QString> code =
            reference::takeCode(ctx, company, user, numberingOf(ctx, user, QString::fromLatin1(parameter)), QString());
        // No code and an empty code are treated alike: the caller refuses with NoNumbering before
        // a product is stored.
        if (!code || code->isEmpty())
            return false;
        // Replaces a code that the sheet itself gave under the same column name.
        values.insert(column, *code);
        return true;
    };
    // The flag is tested first, so no number is used up unless it was asked for.
    if (ctx.flag(QStringLiteral("@TakeCode")) && !take("CodeForNewProduct", QStringLiteral("product_code")))
        return ctx.refuse(exchange::NoNumbering);
    if (ctx.flag(QStringLiteral("@TakeBarcode")) && !take("BarCodeForNewProduct", QStringLiteral("Product_BarCode")))
        return ctx.refuse(exchange::NoNumbering);
    const ProcResult r = proc::PostProduct(ctx, {.User_id = user, .Company_id = company, .Product_id = 0, .RowVersion = 0, .Values = values});
    // The store's own code is passed on unchanged, so a caller can meet those codes as well as
    // NoNumbering.
    if (r.returnValue != 1)
        return ctx.refuse(r.returnValue);
    ctx.setOutput(QStringLiteral("@New_Product_id"), r.output(QStringLiteral("@New_Product_id")));
    // Read from the values, so a code that came with the sheet is returned too, not only one that
    // was taken.
    ctx.setOutput(QStringLiteral("@Product_Code"), values.value(QStringLiteral("product_code")));
    ctx.setOutput(QStringLiteral("@Product_BarCode"), values.value(QStringLiteral("Product_BarCode")));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(ExchangeCustomerTransaction, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 kind = ctx.integer(QStringLiteral("@CustomerTransaction_ID"));
    const qint64 storage = ctx.integer(QStringLiteral("@ShopStorage_id"));
    // The caller names a storage, but the counters are kept per shop, so the shop is looked up
    // first.
    const qint64 shop = ctx.scalar(QStringLiteral("SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                                   {{QStringLiteral("s"), storage}, {QStringLiteral("c"), company}})
                            .toLongLong();
    // A kind without a counter of the shop starts one.
    ctx.exec(QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                            " TransactionShop_number) SELECT :k, :s, :c, 0 WHERE NOT EXISTS (SELECT 1 FROM TransactionsShops"
                            " WHERE TransactionShop_Transaction_id = :k2 AND TransactionShop_Shop_id = :s2)"),
             {{QStringLiteral("k"), kind}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), company}, {QStringLiteral("k2"), kind},
              {QStringLiteral("s2"), shop}});
    // Must come after the insert above, which makes sure that the counter row exists, starting
    // from 0.
    const qint64 number = reference::takeTransactionNumber(ctx, company, kind, shop, ctx.flag(QStringLiteral("@OneNumbering")));
    // The total is not a parameter: it is the sum of the two, so a net of 100 and a VAT of 24 post
    // 124.
    const double net = ctx.param(QStringLiteral("@Voucher_NetValue")).toDouble();
    const double vat = ctx.param(QStringLiteral("@Voucher_VatValue")).toDouble();
    const ProcResult r = proc::VoucherCustomerUpdate(
        ctx, {.ReturnValue = 0, .User_id = user, .Cancel = false, .Voucher_ID = 0, .Voucher_Number = QString::number(number),
              .SxetikoVoucher_ID = ctx.integer(QStringLiteral("@SxetikoVoucher_ID")), .CustomerTransaction_ID = kind,
              .CustomerTransaction_ShopStorage_id = storage, .Customer_ID = ctx.integer(QStringLiteral("@Customer_ID")),
              .Voucher_TotalValue = net + vat, .Voucher_Date = ctx.param(QStringLiteral("@Voucher_Date")), .Voucher_NetValue = net,
              .Voucher_VatValue = vat, .Voucher_Info = ctx.text(QStringLiteral("@Voucher_Info")), .Bank_id = 0, .BankCreditCard_id = 0,
              .BankCreditCardNumber = QString(), .Salesman_id = 0, .DoNotWriteTransaction = false, .GiftCert_id = 0, .LogariasmosBank_id = 0,
              .LogariasmosBankTransaction_id = 0, .Offline = false});
    // The id of the new movement is the output @ReturnValue, which is not the same as the result
    // r.returnValue. Both must be positive.
    const qint64 id = r.output(QStringLiteral("@ReturnValue")).toLongLong();
    if (r.returnValue <= 0 || id <= 0) {
        // Set before the refusal, so the caller gets the text of the posting procedure along with
        // the code.
        ctx.setOutput(QStringLiteral("@ErrorMessage"), r.output(QStringLiteral("@ErrorMessage")));
        // A positive result without an id must not be passed on as a refusal, since it would read
        // as success: a result of 1 with id 0 is refused as -1.
        return ctx.refuse(r.returnValue <= 0 ? r.returnValue : -1);
    }
    ctx.setOutput(QStringLiteral("@CustomerTransaction_id"), id);
    ctx.setOutput(QStringLiteral("@Number"), QString::number(number));
    return 1;
});

} // namespace kovira
