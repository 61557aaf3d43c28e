// Document codes, their per-shop counters and the number a new document takes.
#include "reference/procedures/VoucherCodesProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/ReferenceScope.h"

#include <QStringList>

namespace kovira::reference {

namespace {

// Tells whether a comma list names the code, ignoring case and the blanks around either: the list
// "PO1, po2" contains the code "PO2 ".
bool listsCode(const QString &commaList, const QString &code)
{
    // Without this test a blank code would match the empty element of a list such as "PO1,,PO2",
    // or of an empty list, which splits into one empty element.
    if (code.trimmed().isEmpty())
        return false;
    for (const QString &c : commaList.split(u','))
        if (c.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Reads the code's settings and hands them to the overload below, which does the numbering.
// Filtering on the company as well as the id keeps another company's code from being numbered. A
// caller that already holds the settings can use the overload directly and save this read.
std::optional<qint64> takeVoucherNumber(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 voucherCodeId, qint64 shopId)
{
    const ResultSet code = ctx.select(
        QStringLiteral("SELECT vouchercode_Type, vouchercode_code, vouchercode_usesFHMsignature, VoucherCode_AlwaysUseAutoNumbering"
                       " FROM VouchersCodes WHERE vouchercode_id = :id AND vouchercode_company_id = :c"),
        {{QStringLiteral("id"), voucherCodeId}, {QStringLiteral("c"), companyId}});
    if (code.rowCount() != 1)
        ctx.fail(QStringLiteral("Ο τύπος παραστατικού %1 δεν ανήκει στην εταιρία.").arg(voucherCodeId));
    const QVariantList &r = code.rows.at(0);
    // The values follow the column order of the SELECT above, so the two must change together. A
    // null flag reads as 0 and so as false.
    return takeVoucherNumber(ctx, companyId, userId, VoucherCodeRow{voucherCodeId, r.at(0).toInt(), r.at(1).toString(), r.at(2).toInt() != 0, r.at(3).toInt() != 0},
                             shopId);
}

// Takes the number of a new document and advances the counter behind it. General-ledger and
// cost-folder codes count on the code's own row, the other families per shop. A purchase may keep
// its typed number; the result is then nullopt and no counter moves. Document counters hold the
// next number to give, so the number taken is the value before the update.
std::optional<qint64> takeVoucherNumber(ProcContext &ctx, qint64 companyId, qint64 userId, const VoucherCodeRow &row, qint64 shopId)
{
    const qint64 voucherCodeId = row.id;
    const int family = row.family;
    if (family == GeneralLedger || family == CostFolders) {
        // One statement advances and reads, so no other transaction can come in between and take
        // the same number. RETURNING sees the new value, hence the - 1: a counter at 12 becomes 13
        // and 12 is given. The shop plays no part here.
        const QVariant n = ctx.scalar(QStringLiteral("UPDATE VouchersCodes SET vouchercode_number = vouchercode_number + 1"
                                                     " WHERE vouchercode_id = :id AND vouchercode_company_id = :c"
                                                     " RETURNING vouchercode_number - 1"),
                                      {{QStringLiteral("id"), voucherCodeId}, {QStringLiteral("c"), companyId}});
        return n.toLongLong();
    }
    if (family == Purchases) {
        // Either flag on the code settles the matter. Only when both are off is the parameter
        // read, where the code may be listed among those that get a number.
        bool numbered = row.signedCode || row.alwaysAuto;
        if (!numbered) {
            const ProcResult p = proc::SelectParameter(ctx, {.User_id = userId, .Parameter_Code = QStringLiteral("DefaultBuysOrderVoucherCode_code"), .Company_id = companyId});
            numbered = listsCode(p.output(QStringLiteral("@Value1")).toString(), row.code);
        }
        // Returning before the update leaves the shop's counter as it was, so a typed number uses
        // up nothing.
        if (!numbered)
            return std::nullopt;
    }
    const ResultSet taken = ctx.select(takeShopNumberSql(), {{QStringLiteral("id"), voucherCodeId}, {QStringLiteral("s"), shopId}, {QStringLiteral("c"), companyId}});
    // No row came back, so nothing was advanced: the shop has no counter for this code in this
    // company. Such rows are created by completeVoucherCodesShops, not here.
    if (taken.rowCount() != 1)
        failNoShopCounter(ctx, voucherCodeId, shopId);
    const qint64 number = taken.rows.at(0).at(0).toLongLong();
    // The group comes from the counter row just updated, not from the code. A null group reads as
    // 0, which means no group.
    alignNumberingGroup(ctx, companyId, row, shopId, number, taken.rows.at(0).at(1).toLongLong());
    return number;
}

// The statement that takes a shop's next number; it needs the binds :id, :s and :c. RETURNING sees
// the row after the update, so a counter at 57 becomes 58 and taken_number is 57. The numbering
// group comes back in the same trip, ready for alignNumberingGroup.
QString takeShopNumberSql()
{
    return QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = VoucherCodeShop_number + 1"
                          " WHERE VoucherCodeShop_VoucherCode_id = :id AND VoucherCodeShop_Shop_id = :s AND VoucherCodeShop_Company_ID = :c"
                          " RETURNING VoucherCodeShop_number - 1 AS taken_number, VoucherCodeShop_Group4Numbering AS taken_group");
}

// Reads the number last taken without advancing anything: a counter at 58 gives 57. This is a real
// document number only once the counter has moved, since a new counter at 1 gives 0. The group is
// written through the pointer without a test, so it must not be null.
qint64 shopNumberTaken(ProcContext &ctx, qint64 companyId, qint64 voucherCodeId, qint64 shopId, qint64 *group)
{
    const ResultSet taken = ctx.select(QStringLiteral("SELECT VoucherCodeShop_number - 1, VoucherCodeShop_Group4Numbering FROM VouchersCodesShops"
                                                      " WHERE VoucherCodeShop_VoucherCode_id = :id AND VoucherCodeShop_Shop_id = :s AND VoucherCodeShop_Company_ID = :c"),
                                       {{QStringLiteral("id"), voucherCodeId}, {QStringLiteral("s"), shopId}, {QStringLiteral("c"), companyId}});
    if (taken.rowCount() != 1)
        failNoShopCounter(ctx, voucherCodeId, shopId);
    *group = taken.rows.at(0).at(1).toLongLong();
    return taken.rows.at(0).at(0).toLongLong();
}

// Both callers read row 0 of their result right after this call, so they depend on fail leaving
// the procedure.
void failNoShopCounter(ProcContext &ctx, qint64 voucherCodeId, qint64 shopId)
{
    ctx.fail(QStringLiteral("Δεν υπάρχει αρίθμηση του τύπου παραστατικού %1 για το κατάστημα %2.").arg(voucherCodeId).arg(shopId));
}

// Keeps the sales codes that share a numbering group in one shop in step. If codes 3 and 8 share
// group 2 and code 3 takes 57, the counter of code 8 is set to 58, so its next document does not
// repeat 57. The code itself is left out because its own counter has already moved. Group 0 and
// the other families are left alone.
void alignNumberingGroup(ProcContext &ctx, qint64 companyId, const VoucherCodeRow &row, qint64 shopId, qint64 number, qint64 group)
{
    const qint64 voucherCodeId = row.id;
    if (row.family == Sales && group != 0)
        ctx.exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = :next"
                                " WHERE VoucherCodeShop_Shop_id = :s AND VoucherCodeShop_Company_ID = :c"
                                " AND VoucherCodeShop_Group4Numbering = :g AND VoucherCodeShop_VoucherCode_id <> :id"),
                 {{QStringLiteral("next"), number + 1},
                  {QStringLiteral("s"), shopId},
                  {QStringLiteral("c"), companyId},
                  {QStringLiteral("g"), group},
                  {QStringLiteral("id"), voucherCodeId}});
}

// Adds a counter row for each pair of code and shop of the same company that has none, and returns
// how many were added. With 3 codes, 2 shops and 4 rows present, 2 are added; existing rows keep
// their numbers. A companyId of 0 stands for every company, so callers must turn an unknown user
// away before they get here.
qint64 completeVoucherCodesShops(ProcContext &ctx, qint64 companyId)
{
    // New rows start at number 1 and take the code's numbering group.
    QSqlQuery &q = ctx.exec(
        QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                       " VoucherCodeShop_number, VoucherCodeShop_Group4Numbering, VoucherCodeShop_Series)"
                       " SELECT v.vouchercode_id, s.shop_id, v.vouchercode_company_id, 1, COALESCE(v.VoucherCode_Group4Numbering, 0), ''"
                       " FROM VouchersCodes v JOIN Shops s ON s.shop_company_id = v.vouchercode_company_id"
                       " WHERE (:c1 = 0 OR v.vouchercode_company_id = :c2)"
                       " AND NOT EXISTS (SELECT 1 FROM VouchersCodesShops x WHERE x.VoucherCodeShop_VoucherCode_id = v.vouchercode_id"
                       "  AND x.VoucherCodeShop_Shop_id = s.shop_id)"),
        {{QStringLiteral("c1"), companyId}, {QStringLiteral("c2"), companyId}});
    return q.numRowsAffected();
}

// Takes the next number of a movement kind. These counters hold the last number given, unlike the
// document counters, so the new value is returned as it is: 7 becomes 8 and 8 is given. A null
// counter counts as 0 and gives 1.
qint64 takeTransactionNumber(ProcContext &ctx, qint64 companyId, qint64 transactionId, qint64 shopId, bool oneNumbering)
{
    const QVariant kind = ctx.scalar(QStringLiteral("UPDATE Transactions SET transaction_number = COALESCE(transaction_number, 0) + 1"
                                                    " WHERE transaction_id = :id AND Transaction_Company_ID = :c RETURNING transaction_number"),
                                     {{QStringLiteral("id"), transactionId}, {QStringLiteral("c"), companyId}});
    // The UPDATE filters on the company, so no returned row means the kind is unknown or belongs
    // to another company.
    if (!kind.isValid())
        ctx.fail(QStringLiteral("Η κίνηση %1 δεν ανήκει στην εταιρία.").arg(transactionId));
    // The shop's counter advances even when the kind's number is the one used, so both series
    // count each movement.
    const QVariant shop = ctx.scalar(QStringLiteral("UPDATE TransactionsShops SET TransactionShop_number = COALESCE(TransactionShop_number, 0) + 1"
                                                    " WHERE TransactionShop_Transaction_id = :id AND TransactionShop_Shop_id = :s"
                                                    " AND TransactionShop_Company_ID = :c RETURNING TransactionShop_number"),
                                     {{QStringLiteral("id"), transactionId}, {QStringLiteral("s"), shopId}, {QStringLiteral("c"), companyId}});
    // This return comes before the test of the shop row on purpose of order: with one numbering, a
    // shop without a counter is no obstacle.
    if (oneNumbering)
        return kind.toLongLong();
    if (!shop.isValid())
        ctx.fail(QStringLiteral("Δεν υπάρχει αρίθμηση της κίνησης %1 για το κατάστημα %2.").arg(transactionId).arg(shopId));
    return shop.toLongLong();
}

// Works like completeVoucherCodesShops, but only for kinds of transaction_type 1. Rows start at 0,
// so the first number taken is 1.
qint64 completeTransactionsShops(ProcContext &ctx, qint64 companyId)
{
    QSqlQuery &q = ctx.exec(
        QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                       " TransactionShop_number)"
                       " SELECT t.transaction_id, s.shop_id, t.Transaction_Company_ID, 0"
                       " FROM Transactions t JOIN Shops s ON s.shop_company_id = t.Transaction_Company_ID"
                       " WHERE t.transaction_type = 1 AND (:c1 = 0 OR t.Transaction_Company_ID = :c2)"
                       " AND NOT EXISTS (SELECT 1 FROM TransactionsShops x WHERE x.TransactionShop_Transaction_id = t.transaction_id"
                       "  AND x.TransactionShop_Shop_id = s.shop_id)"),
        {{QStringLiteral("c1"), companyId}, {QStringLiteral("c2"), companyId}});
    return q.numRowsAffected();
}

} // namespace kovira::reference

namespace kovira {

using namespace reference;

// The company's codes of one family, in display order (the design form).
KOVIRA_DEFINE_PROCEDURE(SelectAllOnlyVoucherCodes, false,
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
                     // The company asked for must be the user's own; otherwise the result is 0 and
                     // no rows are returned.
                     if (company == 0 || company != ctx.integer(QStringLiteral("@Company_ID")))
                         return 0;
                     // The id as second key gives codes with the same order value a fixed
                     // sequence.
                     ctx.returnRows(QStringLiteral("SELECT v.* FROM VouchersCodes v WHERE v.vouchercode_company_id = :c"
                                                   " AND v.vouchercode_Type = :t ORDER BY v.vouchercode_order, v.vouchercode_id"),
                                    {{QStringLiteral("c"), company}, {QStringLiteral("t"), ctx.integer(QStringLiteral("@VoucherCode_type"))}});
                     return 1;
                 });

// One row per code and visible shop with the shop's settings (the numbering form); the
// general-ledger and cost-folder families, numbered at code level, one row per code.
KOVIRA_DEFINE_PROCEDURE(SelectAllVoucherCodes, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 company = userCompany(ctx, user);
                     const qint64 family = ctx.integer(QStringLiteral("@VoucherCode_type"));
                     if (company == 0 || company != ctx.integer(QStringLiteral("@Company_id")))
                         return 0;
                     // These families have their counter on the code row, as takeVoucherNumber
                     // shows, so there is nothing to join per shop.
                     if (family == GeneralLedger || family == CostFolders) {
                         ctx.returnRows(QStringLiteral("SELECT v.* FROM VouchersCodes v WHERE v.vouchercode_company_id = :c"
                                                       " AND v.vouchercode_Type = :t ORDER BY v.vouchercode_order, v.vouchercode_id"),
                                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), family}});
                         return 1;
                     }
                     const QString shops = userVisibleShops(ctx, user);
                     if (shops.isEmpty()) {
                         // The condition 1 = 0 yields no rows but still the columns of the full
                         // query below, so the caller gets the same layout, and the empty list is
                         // not passed on.
                         ctx.returnRows(QStringLiteral("SELECT v.*, vs.*, s.shop_name FROM VouchersCodes v"
                                                       " JOIN VouchersCodesShops vs ON vs.VoucherCodeShop_VoucherCode_id = v.vouchercode_id"
                                                       " JOIN Shops s ON s.shop_id = vs.VoucherCodeShop_Shop_id WHERE 1 = 0"));
                         return 1;
                     }
                     // The join also compares the company, so a counter row stored under another
                     // company does not appear. Shops are sorted by name and then by id, which
                     // keeps the rows of two shops with the same name apart.
                     ctx.returnRows(QStringLiteral("SELECT v.*, vs.*, s.shop_name FROM VouchersCodes v"
                                                   " JOIN VouchersCodesShops vs ON vs.VoucherCodeShop_VoucherCode_id = v.vouchercode_id"
                                                   "  AND vs.VoucherCodeShop_Company_ID = v.vouchercode_company_id"
                                                   " JOIN Shops s ON s.shop_id = vs.VoucherCodeShop_Shop_id"
                                                   " WHERE v.vouchercode_company_id = :c AND v.vouchercode_Type = :t"
                                                   " AND vs.VoucherCodeShop_Shop_id IN (SELECT id FROM ")
                                        + ctx.dialect().idListSource(QStringLiteral(":ids"))
                                        + QStringLiteral(") ORDER BY s.shop_name, vs.VoucherCodeShop_Shop_id, v.vouchercode_order, v.vouchercode_id"),
                                    {{QStringLiteral("c"), company}, {QStringLiteral("t"), family}, {QStringLiteral("ids"), shops}});
                     return 1;
                 });

// 1 deleted (with its per-shop rows and user bars); 2 documents use it; 3 other records
// name it; 0 not a code of the user's company.
KOVIRA_DEFINE_PROCEDURE(Delete_VoucherCode, true,
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@VoucherCode_id"));
                     const QVariant owner = ctx.scalar(QStringLiteral("SELECT vouchercode_company_id FROM VouchersCodes WHERE vouchercode_id = :id"),
                                                       {{QStringLiteral("id"), id}});
                     // Code 0 covers an unknown user, an unknown code and a code of another
                     // company alike.
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     // The second pattern is needed because a name ending in
                     // costfoldervouchercode_id has no underscore right before "vouchercode". The
                     // two skipped tables are the ones emptied of this code below.
                     const QList<Reference> refs =
                         referencesTo(ctx, id, {QStringLiteral("%\\_vouchercode\\_id"), QStringLiteral("%costfoldervouchercode\\_id")},
                                      {QStringLiteral("voucherscodesshops"), QStringLiteral("security_voucherscodes")});
                     // All references are searched for documents before 3 is considered, so 2 wins
                     // whenever both apply, whatever order they were found in. Case is ignored
                     // because the table name is spelled as the catalogue gives it.
                     for (const Reference &r : refs)
                         if (r.table.compare(QLatin1String("Vouchers"), Qt::CaseInsensitive) == 0)
                             return ctx.refuse(2);
                     if (!refs.isEmpty())
                         return ctx.refuse(3);
                     // The counter rows and user bars go before the code they name, so none of
                     // them is left pointing at a missing code.
                     ctx.exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :id"), {{QStringLiteral("id"), id}});
                     ctx.exec(QStringLiteral("DELETE FROM Security_VouchersCodes WHERE Security_VoucherCode_VoucherCode_id = :id"),
                              {{QStringLiteral("id"), id}});
                     ctx.exec(QStringLiteral("DELETE FROM VouchersCodes WHERE vouchercode_id = :id AND vouchercode_company_id = :c"),
                              {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                     return 1;
                 });

// Creates the missing per-shop rows: of the user's company, or of every company (each code
// with its own company's shops) when the caller leaves @User_ID at 0.
KOVIRA_DEFINE_PROCEDURE(VoucherCodesShops_Update, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // Company 0 is passed on as "every company", so a given user who resolves to
                     // 0 has to be refused below; otherwise a wrong id would complete the rows of
                     // all companies.
                     const qint64 company = user > 0 ? userCompany(ctx, user) : 0;
                     if (user > 0 && company == 0)
                         return ctx.refuse(0);
                     completeVoucherCodesShops(ctx, company);
                     // A new shop needs the numbering rows of the customer kinds as well.
                     completeTransactionsShops(ctx, company);
                     return 1;
                 });

// The number of a new document (posting procedures call takeVoucherNumber directly):
// 1 and @Number when numbered, 0 when the document keeps its typed number.
KOVIRA_DEFINE_PROCEDURE(VoucherCodesShops_TakeNumber, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = userCompany(ctx, user);
                     if (company == 0)
                         return ctx.refuse(-1);
                     // The company comes from the user, not from the caller. A code outside it
                     // fails inside takeVoucherNumber, and so does a shop without a counter when a
                     // shop number is needed.
                     const std::optional<qint64> n = takeVoucherNumber(ctx, company, user, ctx.integer(QStringLiteral("@VoucherCode_id")),
                                                                       ctx.integer(QStringLiteral("@Shop_id")));
                     // A plain return rather than a refusal: keeping the typed number is a normal
                     // outcome, and @Number is left unset.
                     if (!n)
                         return 0;
                     ctx.setOutput(QStringLiteral("@Number"), *n);
                     return 1;
                 });

// Moves one code's counter in the user's own shop forward to @Number, which becomes the next
// number to give. With the counter at 40, a call with 45 sets it to 45 and returns 1; a second
// call with 45, or one with 30, changes nothing and returns 0.
KOVIRA_DEFINE_PROCEDURE(VoucherCodesShops_MoveNumber, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = userCompany(ctx, user);
    const qint64 shop = userShop(ctx, user);
    // A user without a company or a shop has no counter to move and gets -1, which differs from
    // the 0 of a counter that did not need moving.
    if (company == 0 || shop <= 0)
        return ctx.refuse(-1);
    // The comparison is part of the UPDATE, so a number taken by someone else between a separate
    // read and the write cannot be set back. The same value is bound under two names, one for the
    // new number and one for the test.
    QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = :n"
                                           " WHERE VoucherCodeShop_VoucherCode_id = :id AND VoucherCodeShop_Shop_id = :s"
                                           " AND VoucherCodeShop_Company_ID = :c AND VoucherCodeShop_number < :n2"),
                            {{QStringLiteral("n"), ctx.integer(QStringLiteral("@Number"))},
                             {QStringLiteral("id"), ctx.integer(QStringLiteral("@VoucherCode_id"))},
                             {QStringLiteral("s"), shop},
                             {QStringLiteral("c"), company},
                             {QStringLiteral("n2"), ctx.integer(QStringLiteral("@Number"))}});
    // A result of 0 can also mean that no counter row exists for this code and shop, since neither
    // case updates a row.
    return q.numRowsAffected() > 0 ? 1 : 0;
});

} // namespace kovira
