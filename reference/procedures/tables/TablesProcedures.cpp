// Deletions of the reference tables that go through the database, the price an agreement
// gives a document line, and the VAT state a line takes under a document's regime.
#include "reference/procedures/tables/TablesProcedures.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"
#include "reference/procedures/tables/TableRules.h"

#include <QSqlQuery>

using namespace kovira;
using namespace kovira::tables;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Deletes one row unless other records name it: 1 deleted, `refusal` in use, 0 no such row
// or not a user of the system.
int deleteUnlessUsed(ProcContext &ctx, const QString &table, const QString &key, const QString &keyParam, const QList<UsageRef> &uses,
                     int refusal)
{
    // A user without a company gets 0 from userCompany and is turned away before the table is
    // read. This test looks only at the user: the company is not compared with the row, since the
    // tables passed here are not filtered by company.
    if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
        return ctx.refuse(0);
    const qint64 id = ctx.integer(keyParam);
    // Table and column names cannot be bound as SQL values, so they are put into the text with
    // arg(); the callers below pass them as literals, and the id itself is bound. Looking for the
    // row first keeps "no such row" (0) apart from "in use" (`refusal`).
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(table, key), {{QStringLiteral("id"), id}}).toInt() == 0)
        return ctx.refuse(0);
    // Must come before the DELETE: once the row is gone, records that still hold its id would
    // point at nothing.
    if (rowInUse(ctx.db(), uses, id))
        return ctx.refuse(refusal);
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(table, key), {{QStringLiteral("id"), id}});
    return 1;
}

// The company of a bank's child row (branch or card), 0 when there is none.
qint64 bankCompanyOf(ProcContext &ctx, const QString &table, const QString &key, const QString &bankColumn, qint64 id)
{
    // The child row holds only its bank's id, so its company is found through the join to Banks. A
    // child whose bank row is gone therefore yields 0, just like a child that does not exist.
    return ctx.scalar(QStringLiteral("SELECT b.bank_company_id FROM %1 c JOIN Banks b ON b.bank_id = c.%2 WHERE c.%3 = :id").arg(table, bankColumn, key),
                      {{QStringLiteral("id"), id}})
        .toLongLong();
}

} // namespace

// Documents and customers that name the currency keep it. The refusal passed is 0, so the result
// does not tell a currency in use from a missing one or an unknown user.
KOVIRA_DEFINE_PROCEDURE(DeleteCurrencies, true, [](ProcContext &ctx) {
    return deleteUnlessUsed(ctx, s("Currencies"), s("Currency_id"), s("@Currency_id"),
                            {{s("Vouchers"), s("Voucher_Currency_id")}, {s("Customers"), s("Customer_Currency_id")}}, 0);
});

// -1 while a document or the history of document-state changes names the state.
KOVIRA_DEFINE_PROCEDURE(DeleteVouchersStates, true, [](ProcContext &ctx) {
    return deleteUnlessUsed(ctx, s("VouchersStates"), s("VoucherState_id"), s("@VoucherState_id"),
                            {{s("Vouchers"), s("Voucher_VoucherState_id")}, {s("VouchersStatesChanges"), s("VoucherStateChange_VoucherState_id")}},
                            -1);
});

// -1 when the history of line-state changes names the state.
KOVIRA_DEFINE_PROCEDURE(DeleteVouchersDetailsStates, true, [](ProcContext &ctx) {
    return deleteUnlessUsed(ctx, s("VouchersDetailsStates"), s("VoucherdetailState_id"), s("@VoucherDetailState_id"),
                            {{s("VouchersDetailsStatesChanges"), s("VoucherDetailStateChange_VoucherDetailState_id")},
                             {s("VouchersDetails"), s("VoucherDetail_VoucherDetailState_id")}},
                            -1);
});

// -1 while a stored or typed serial or a document code names the state, and for the fixed
// states 1 to 12 the documents' serial rules name.
KOVIRA_DEFINE_PROCEDURE(DeleteSNsStatus, true, [](ProcContext &ctx) {
    // The fixed states are refused before the user or the table is looked at, so 12 gives -1 even
    // when nothing uses it, while 13 goes on to the ordinary checks below.
    if (const qint64 id = ctx.integer(QStringLiteral("@SNStatus_id")); id >= 1 && id <= 12)
        return ctx.refuse(-1);
    return deleteUnlessUsed(ctx, s("SNsStatus"), s("SNStatus_id"), s("@SNStatus_id"),
                            {{s("VouchersSNs"), s("VoucherSN_SNStatus_id")},
                             {s("VouchersSNsTemp"), s("VoucherSN_SNStatus_id")},
                             {s("VouchersCodes"), s("VoucherCode_SNStatus_id")}},
                            -1);
});

// A bank of the user's company goes with its branches and cards, unless an account names it.
KOVIRA_DEFINE_PROCEDURE(Delete_Bank, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 id = ctx.integer(QStringLiteral("@Bank_id"));
    const Binds byId{{QStringLiteral("id"), id}};
    // The test for company 0 is needed beside the comparison: a bank that does not exist also
    // reads as 0, so without it a user with no company would match a missing bank and get past
    // this point.
    if (company == 0 || ctx.scalar(QStringLiteral("SELECT bank_company_id FROM Banks WHERE bank_id = :id"), byId).toLongLong() != company)
        return ctx.refuse(0);
    // Unlike the state deletions, a bank in use answers 0, the same as a bank of another company.
    // The three places are accounts of banks, accounts of companies and customers.
    if (rowInUse(ctx.db(),
                 {{s("BanksAccounts"), s("BankAccount_Bank_id")},
                  {s("CompaniesAccounts"), s("CompanyAccount_bank_id")},
                  {s("Customers"), s("Customer_bank_id")}},
                 id))
        return ctx.refuse(0);
    // Branches and cards go before the bank itself. The deletions of a single branch or card find
    // the company by joining Banks, so children left behind by a deleted bank could no longer be
    // removed through them.
    ctx.exec(QStringLiteral("DELETE FROM BanksBranches WHERE BankBranch_bank_id = :id"), byId);
    ctx.exec(QStringLiteral("DELETE FROM BanksCreditCards WHERE BankCreditCard_bank_id = :id"), byId);
    ctx.exec(QStringLiteral("DELETE FROM Banks WHERE bank_id = :id"), byId);
    return 1;
});

// Deletes one branch when its bank belongs to the user's company. Ownership is the only condition:
// no usage is looked up for a branch.
KOVIRA_DEFINE_PROCEDURE(Delete_BankBranch, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 id = ctx.integer(QStringLiteral("@BankBranch_id"));
    // bankCompanyOf gives 0 for a missing branch, so company 0 has to be refused on its own or the
    // two zeros would compare as equal.
    if (company == 0 || bankCompanyOf(ctx, s("BanksBranches"), s("BankBranch_id"), s("BankBranch_bank_id"), id) != company)
        return ctx.refuse(0);
    ctx.exec(QStringLiteral("DELETE FROM BanksBranches WHERE BankBranch_id = :id"), {{QStringLiteral("id"), id}});
    return 1;
});

// Deletes one card of a bank of the user's company, unless a document payment names it. Each
// refusal is 0, whether the card is missing, belongs to another company or is in use.
KOVIRA_DEFINE_PROCEDURE(Delete_BankCreditCard, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 id = ctx.integer(QStringLiteral("@BankCreditCard_id"));
    if (company == 0 || bankCompanyOf(ctx, s("BanksCreditCards"), s("BankCreditCard_id"), s("BankCreditCard_bank_id"), id) != company)
        return ctx.refuse(0);
    // Checked after ownership, so payments are searched only for a card the user may delete at
    // all.
    if (rowInUse(ctx.db(), {{s("VouchersPayments"), s("VoucherPayment_BankCreditCard_id")}}, id))
        return ctx.refuse(0);
    ctx.exec(QStringLiteral("DELETE FROM BanksCreditCards WHERE BankCreditCard_id = :id"), {{QStringLiteral("id"), id}});
    return 1;
});

namespace {

// Rules of a group of another company are not the user's to delete.
int deleteGroupRule(ProcContext &ctx, const QString &table, const QString &key, const QString &groupColumn, const QString &keyParam)
{
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 id = ctx.integer(keyParam);
    // The LEFT JOIN keeps a rule whose group row no longer exists. The result then has three
    // cases: invalid when there is no such rule, null when the rule has no group or its group has
    // no company, and otherwise the owning company's id.
    const QVariant owner = ctx.scalar(QStringLiteral("SELECT g.CustomerGroup_company_id FROM %1 r LEFT JOIN CustomersGroups g"
                                                     " ON g.CustomerGroup_id = r.%2 WHERE r.%3 = :id")
                                          .arg(table, groupColumn, key),
                                      {{QStringLiteral("id"), id}});
    // isValid() is asked apart from isNull() because the two mean different things here: a missing
    // rule is refused, while a rule with a null owner may be deleted by any user who has a
    // company. With an inner join, such leftover rules would look missing and stay for good.
    if (company == 0 || !owner.isValid() || (!owner.isNull() && owner.toLongLong() != company))
        return ctx.refuse(0);
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(table, key), {{QStringLiteral("id"), id}});
    return 1;
}

} // namespace

// The agreement and the restriction deletion share deleteGroupRule and differ only in table, key
// and group column; 1 means deleted, 0 refused.
KOVIRA_DEFINE_PROCEDURE(Delete_CustomerGroupAgreement, true, [](ProcContext &ctx) {
    return deleteGroupRule(ctx, s("CustomersGroupsAgreements"), s("CustomerGroupAgreement_id"), s("CustomerGroupAgreement_CustomerGroup_id"),
                           s("@CustomerGroupAgreement_id"));
});

KOVIRA_DEFINE_PROCEDURE(Delete_CustomerGroupRestriction, true, [](ProcContext &ctx) {
    return deleteGroupRule(ctx, s("CustomersGroupsRestrictions"), s("CustomerGroupRestriction_id"),
                           s("CustomerGroupRestriction_CustomerGroup_id"), s("@CustomerGroupRestriction_id"));
});

namespace {

// The price of a product under a price name, rounded to two decimals. An unknown name and the zero
// price both give 0 without a query; an empty column would otherwise make invalid SQL.
Money productPrice(ProcContext &ctx, qint64 product, const QString &name)
{
    const QString column = defaultPriceColumn(name);
    if (column.isEmpty() || column == QLatin1String("0"))
        return {};
    // The column comes from the fixed table of price names.
    return Money::fromVariant(ctx.scalar(QStringLiteral("SELECT %1 FROM Products WHERE product_id = :id").arg(column), {{QStringLiteral("id"), product}}))
        .round(2);
}

} // namespace

// The result is 1 even when the name is empty or unknown, so a caller sees that case only as a
// price of 0.
KOVIRA_DEFINE_PROCEDURE(SelectProductDefaultPrice, false,
                 [](ProcContext &ctx) {
                     ctx.setOutput(QStringLiteral("@tempPrice"),
                                   productPrice(ctx, ctx.integer(QStringLiteral("@Product_ID")), ctx.text(QStringLiteral("@DefaultPrice"))).toVariant());
                     return 1;
                 });

// 1 an agreement applies; -1 none; -2 price type 1 without a price name; -3 price type 2
// without a price above 0; -4 no minimum quantity fits. Title and discount come back even
// with -2 and -3.
KOVIRA_DEFINE_PROCEDURE(SelectProductInCustomersGroupsAgreements, false,
                 [](ProcContext &ctx) {
                     // The outputs are set to zero and empty first, because several returns below
                     // leave early and must not hand back unset values.
                     ctx.setOutput(QStringLiteral("@Discount"), Money().toVariant());
                     ctx.setOutput(QStringLiteral("@Price"), Money().toVariant());
                     ctx.setOutput(QStringLiteral("@Title"), QString());
                     const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
                     // The category, manufacturer and type stay 0 when the product row is not
                     // found; only the product id can then match a rule by a real key.
                     ProductKeys keys{product, 0, 0, 0};
                     {
                         QSqlQuery &q = ctx.exec(QStringLiteral("SELECT product_productcategory_id, product_manufacturer_id, product_manufacturerType_id"
                                                                " FROM Products WHERE product_id = :id"),
                                                 {{QStringLiteral("id"), product}});
                         if (q.next()) {
                             keys.category = q.value(0).toLongLong();
                             keys.manufacturer = q.value(1).toLongLong();
                             keys.type = q.value(2).toLongLong();
                         }
                         // Ends the result set before the next statement runs; `q` is a reference
                         // to a query the context hands out, not one owned here.
                         q.finish();
                     }
                     // Inactive agreements are loaded too, and must not be filtered out in the
                     // SQL. By the rule of chooseAgreement the first tier with any row decides, so
                     // an inactive row for the product itself gives -1 even when an active row for
                     // its category exists.
                     const ResultSet rows = ctx.select(
                         QStringLiteral("SELECT CustomerGroupAgreement_id, CustomerGroupAgreement_isActive, CustomerGroupAgreement_Product_id,"
                                        " CustomerGroupAgreement_ProductCategory_id, CustomerGroupAgreement_Manufacturer_id,"
                                        " CustomerGroupAgreement_ManufacturerType_id, CustomerGroupAgreement_MinQuantity"
                                        " FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_CustomerGroup_id = :g ORDER BY CustomerGroupAgreement_id"),
                         {{QStringLiteral("g"), ctx.integer(QStringLiteral("@CustomerGroup_id"))}});
                     QList<AgreementRow> list;
                     for (const QVariantList &r : rows.rows)
                         list << AgreementRow{r.at(0).toLongLong(), r.at(1).toInt() != 0,
                                              ProductKeys{r.at(2).toLongLong(), r.at(3).toLongLong(), r.at(4).toLongLong(), r.at(5).toLongLong()},
                                              Money::fromVariant(r.at(6))};
                     // The quantity arrives as a double and is rounded to two decimals before it
                     // meets the minimum quantities, so 2.999 counts as 3.00.
                     const qint64 chosen = chooseAgreement(list, keys, Money::fromDouble(ctx.real(QStringLiteral("@Quantity"))).round(2));
                     // Both refusals of chooseAgreement, -1 and -4, are passed on unchanged. The
                     // cast keeps the lambda's deduced return type int, which all its returns must
                     // share.
                     if (chosen <= 0)
                         return int(chosen);
                     const ResultSet a = ctx.select(QStringLiteral("SELECT CustomerGroupAgreement_Product_ToBeCalled, CustomerGroupAgreement_PriceType,"
                                                                   " CustomerGroupAgreement_DefaultPrice, CustomerGroupAgreement_Price,"
                                                                   " CustomerGroupAgreement_Ratio, CustomerGroupAgreement_Discount"
                                                                   " FROM CustomersGroupsAgreements WHERE CustomerGroupAgreement_id = :id"),
                                                    {{QStringLiteral("id"), chosen}});
                     const QVariantList &r = a.rows.at(0);
                     if (!r.at(0).toString().isEmpty())
                         ctx.setOutput(QStringLiteral("@Title"), r.at(0).toString());
                     // Set before the price type is looked at, which is why it survives the -2 and
                     // -3 returns below.
                     ctx.setOutput(QStringLiteral("@Discount"), Money::fromVariant(r.at(5)).round(2).toVariant());
                     const int type = r.at(1).toInt();
                     // A missing ratio means 1, leaving the price unchanged. A stored 0 is not
                     // missing and makes the price 0.
                     const Money ratio = r.at(4).isNull() || r.at(4).toString().isEmpty() ? Money(1) : Money::fromVariant(r.at(4));
                     // Type 1 takes the product's own price by name, type 2 the amount stored in
                     // the agreement. With another type the result is still 1 and the price stays
                     // 0, so only title and discount apply.
                     if (type == 1) {
                         const QString name = r.at(2).toString().trimmed();
                         if (name.isEmpty())
                             return -2;
                         // productPrice has already rounded, so the ratio works on two decimals:
                         // 3.333 with ratio 2 becomes 3.33 and then 6.66. An unknown, non-empty
                         // name gives price 0 with result 1, not -2.
                         ctx.setOutput(QStringLiteral("@Price"), (productPrice(ctx, product, name) * ratio).round(2).toVariant());
                     } else if (type == 2) {
                         const Money price = Money::fromVariant(r.at(3));
                         if (price <= Money())
                             return -3;
                         // Here the stored price is rounded only after the ratio, so 3.333 with
                         // ratio 2 gives 6.67. The test above looks at the price before the ratio.
                         ctx.setOutput(QStringLiteral("@Price"), (price * ratio).round(2).toVariant());
                     }
                     return 1;
                 });

// The VAT state a product line takes: the state of the company whose class is the class of
// the document's regime state and whose category is the product's VAT category (the
// lowest id when several do); 0 when none does.
KOVIRA_DEFINE_PROCEDURE(SelectVatStateLink, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_ID"));
                     // `r` is the document's regime state and `v` the candidates. If the regime is
                     // class 2 and the category 1, and states 3 and 9 both fit, MIN picks 3. A
                     // regime state of another company joins nothing, and MIN over no rows yields
                     // null.
                     const QVariant id = ctx.scalar(
                         QStringLiteral("SELECT MIN(v.vatstate_id) FROM Vatstates v JOIN Vatstates r ON r.vatstate_id = :regime"
                                        " AND r.Vatstate_Company_ID = :c1 WHERE v.Vatstate_Company_ID = :c2 AND v.vatstate_type = r.vatstate_type"
                                        " AND v.vatstate_basictype = :cat"),
                         {{QStringLiteral("regime"), ctx.integer(QStringLiteral("@RegimeVatState_id"))},
                          {QStringLiteral("c1"), company},
                          {QStringLiteral("c2"), company},
                          {QStringLiteral("cat"), ctx.integer(QStringLiteral("@Category"))}});
                     ctx.setOutput(QStringLiteral("@VatState_id"), id.isNull() ? 0 : id.toLongLong());
                     return 1;
                 });
