// Lookup procedures of the pick dialog: document codes, transaction kinds, lens colours,
// credit cards, document reasons, manufacturers, charges, insurers, cheques, a document by
// its code and number, the unpaid documents of a party, products that take lots, the
// e-shop's products, and the optical and hearing products.
//
// Every one acts inside the company of the acting user, read from the user's row: the
// company the caller passes is never trusted on its own. Typed search texts are folded
// (Greek case and accents) and their %, _ and \ are literal.
#include "core/pick/procedures/PickLookups.h"
#include "database/Dialect.h"
#include "database/GreekFold.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "database/ServerRoles.h"
#include "database/Trigram.h"
#include "core/pick/procedures/PickPaging.h"
#include "products/procedures/ProductSearch.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira {

namespace {

using reference::userCompany;

QString s(const char *text) { return QString::fromUtf8(text); }

// "(fold(a) LIKE fold(:s) ESCAPE '\' OR fold(b) LIKE ...)" over the given columns.
QString matchesAny(const Dialect &d, const QStringList &columns, const QString &bind = QStringLiteral(":s"))
{
    QStringList parts;
    for (const QString &c : columns)
        parts << d.fold(c) + QStringLiteral(" LIKE ") + d.fold(bind) + QStringLiteral(" ESCAPE '\\'");
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// A search text as typed: blanks around it dropped, at most `length` characters.
QString searchText(ProcContext &ctx, const QString &param, int length) { return ctx.text(param).trimmed().left(length); }

// Optical and hearing products of fixed categories (1 spectacle lenses, 2 contact lenses,
// 3 frames, 4 sunglasses, 5 hearing aids), not marked inactive, of the user's company, at
// most 100 rows by code. @Search_Type 0 lists the first of them; 1 those the text names.
enum class OpticalMatch {
    Pattern, // title, code, barcode or one of the five supplier barcodes LIKE the text, "*" any run
    Prefix,  // title, code, barcode or first supplier barcode start with the text; supplier barcodes 1-4 equal it
};

int selectOptical(ProcContext &ctx, const QString &categories, OpticalMatch match)
{
    const Dialect &d = ctx.dialect();
    const QString text = searchText(ctx, QStringLiteral("@Product_SearchString"), 100);
    Binds binds{{QStringLiteral("c"), userCompany(ctx, ctx.integer(QStringLiteral("@User_id")))}};
    QString filter;
    if (ctx.integer(QStringLiteral("@Search_Type")) != 0) {
        const QStringList folded{QStringLiteral("p.product_title"), QStringLiteral("p.product_code"), QStringLiteral("p.Product_BarCode"),
                                 QStringLiteral("p.Product_SupplierBarCode")};
        if (match == OpticalMatch::Pattern) {
            filter = QStringLiteral(" AND ")
                     + matchesAny(d, folded + QStringList{QStringLiteral("p.Product_SupplierBarCode1"), QStringLiteral("p.Product_SupplierBarCode2"),
                                                          QStringLiteral("p.Product_SupplierBarCode3"), QStringLiteral("p.Product_SupplierBarCode4")});
            // The typed text is the pattern: only "*" is a wildcard, typed % and _ are literal.
            binds.add(QStringLiteral("s"), likeEscape(text).replace(u'*', u'%'));
        } else {
            filter = QStringLiteral(" AND (") + matchesAny(d, folded)
                     + QStringLiteral(" OR p.Product_SupplierBarCode1 = :e OR p.Product_SupplierBarCode2 = :e"
                                      " OR p.Product_SupplierBarCode3 = :e OR p.Product_SupplierBarCode4 = :e)");
            // A closing "*" (the callers append one) ends the prefix: "*" alone lists all.
            const QString prefix = text.endsWith(u'*') ? text.chopped(1) : text;
            binds.add(QStringLiteral("s"), likeEscape(prefix) + u'%');
            binds.add(QStringLiteral("e"), text);
        }
    }
    ctx.returnRows(products::productSearchSelect() + QStringLiteral(" WHERE p.product_company_id = :c AND p.Product_notActive = 0")
                       + QStringLiteral(" AND p.product_productcategory_id IN (") + categories + u')' + filter
                       + QStringLiteral(" ORDER BY p.product_code, p.product_id") + d.limit(100),
                   binds);
    return 1;
}

} // namespace

// Active document codes of one family (@VoucherCode_type: 1 sales, 2 purchases) that the
// user is not barred from. When a document of code @VoucherCodeConnected_VoucherCode_ID is
// being cancelled, converted or returned (@VoucherCodeConnected_VoucherCode_Type 1, 2, 3)
// and links of that type are defined for its code, only the linked codes are offered.
KOVIRA_DEFINE_PROCEDURE(SelectVoucherCodesOnlyActive, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     ctx.returnRows(s("SELECT v.vouchercode_id, v.vouchercode_shortcut, v.vouchercode_description, v.vouchercode_Type,"
                                      " v.vouchercode_order FROM VouchersCodes v"
                                      " WHERE v.vouchercode_company_id = :c AND v.vouchercode_Type = :t AND v.VoucherCode_isActive = 1"
                                      " AND NOT EXISTS (SELECT 1 FROM Security_VouchersCodes b"
                                      "  WHERE b.Security_VoucherCode_User_id = :u AND b.Security_VoucherCode_VoucherCode_id = v.vouchercode_id)"
                                      " AND (NOT EXISTS (SELECT 1 FROM VouchersCodesConnect k"
                                      "   WHERE k.VoucherCodeConnect_VoucherCode_id = :from1 AND k.VoucherCodeConnect_Type = :link1)"
                                      "  OR EXISTS (SELECT 1 FROM VouchersCodesConnect k"
                                      "   WHERE k.VoucherCodeConnect_VoucherCode_id = :from2 AND k.VoucherCodeConnect_Type = :link2"
                                      "   AND k.VoucherCodeConnect_VoucherCode_idConnected = v.vouchercode_id))"
                                      " ORDER BY v.vouchercode_order, v.vouchercode_shortcut, v.vouchercode_id")
                                        + PickPaging::limitClause(ctx),
                                    {{QStringLiteral("c"), userCompany(ctx, user)},
                                     {QStringLiteral("u"), user},
                                     {QStringLiteral("t"), ctx.integer(QStringLiteral("@VoucherCode_type"))},
                                     {QStringLiteral("from1"), ctx.integer(QStringLiteral("@VoucherCodeConnected_VoucherCode_ID"))},
                                     {QStringLiteral("from2"), ctx.integer(QStringLiteral("@VoucherCodeConnected_VoucherCode_ID"))},
                                     {QStringLiteral("link1"), ctx.integer(QStringLiteral("@VoucherCodeConnected_VoucherCode_Type"))},
                                     {QStringLiteral("link2"), ctx.integer(QStringLiteral("@VoucherCodeConnected_VoucherCode_Type"))}});
                     return 1;
                 });

// Transaction kinds of one side (@Transactrion_Type: 1 customers, 2 suppliers, 3 storage,
// 4 accounts) that the user is not barred from. @SearchType 1: code or description holds
// the text (all for an empty text); 0: the code is the text.
KOVIRA_DEFINE_PROCEDURE(SelectTransactions, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const QString text = searchText(ctx, QStringLiteral("@SearchString"), 50);
                     Binds binds{{QStringLiteral("c"), userCompany(ctx, user)},
                                 {QStringLiteral("u"), user},
                                 {QStringLiteral("t"), ctx.integer(QStringLiteral("@Transactrion_Type"))}};
                     QString filter;
                     if (ctx.integer(QStringLiteral("@SearchType")) == 0) {
                         filter = QStringLiteral(" AND ") + d.fold(QStringLiteral("t.transaction_code")) + QStringLiteral(" = ") + d.fold(QStringLiteral(":s"));
                         binds.add(QStringLiteral("s"), text);
                     } else if (!text.isEmpty() && text != QStringLiteral("*")) { // "*" lists every kind
                         filter = QStringLiteral(" AND ") + matchesAny(d, {QStringLiteral("t.transaction_code"), QStringLiteral("t.transaction_description")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     ctx.returnRows(s("SELECT t.transaction_id, t.transaction_code, t.transaction_description, t.transaction_type,"
                                      " t.transaction_order FROM Transactions t"
                                      " WHERE t.Transaction_Company_ID = :c AND t.transaction_type = :t"
                                      " AND NOT EXISTS (SELECT 1 FROM SecurityTransactions b"
                                      "  WHERE b.SecurityTransaction_User_id = :u AND b.SecurityTransaction_Transaction_id = t.transaction_id)")
                                        + filter + s(" ORDER BY t.transaction_order, t.transaction_code, t.transaction_id")
                                        + PickPaging::limitClause(ctx),
                                    binds);
                     return 1;
                 });

// The colour list of a lens category: @Category_id 1 spectacle lenses, 2 contact lenses
// (any other: no rows). The lists are shared by every company of the database.
KOVIRA_DEFINE_PROCEDURE(SelectProductsColors, false,
                 [](ProcContext &ctx) {
                     const bool known = userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) != 0;
                     const qint64 category = ctx.integer(QStringLiteral("@Category_id"));
                     const Binds ok{{QStringLiteral("ok"), known ? 1 : 0}};
                     if (category == 2)
                         ctx.returnRows(s("SELECT fakoiEpafhs_Color_id, fakoiEpafhs_Color_title FROM ProductsFakoiEpafhs_Color WHERE :ok = 1"
                                          " ORDER BY fakoiEpafhs_Color_title, fakoiEpafhs_Color_id"),
                                        ok);
                     else
                         ctx.returnRows(s("SELECT Fakoi_Color_id, Fakoi_Color_Title FROM ProductsFakoi_Color WHERE :ok = 1 AND :cat = 1"
                                          " ORDER BY Fakoi_Color_Title, Fakoi_Color_id"),
                                        {{QStringLiteral("ok"), known ? 1 : 0}, {QStringLiteral("cat"), category}});
                     return known ? 1 : 0;
                 });

// Credit cards of the company's banks. @Search_Type 0: the cards of bank @Bank_id; 1: the
// cards whose title holds the text, of bank @Bank_id when it is above 0. A text of "*" or
// nothing means every card.
KOVIRA_DEFINE_PROCEDURE(SelectBankCreditCard, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     QString text = searchText(ctx, QStringLiteral("@BankCreditCard_SearchString"), 100);
                     if (text == QStringLiteral("*"))
                         text.clear();
                     const qint64 bank = ctx.integer(QStringLiteral("@Bank_id"));
                     const bool byBank = ctx.integer(QStringLiteral("@Search_Type")) == 0;
                     Binds binds{{QStringLiteral("c"), userCompany(ctx, ctx.integer(QStringLiteral("@User_id")))},
                                 {QStringLiteral("b1"), byBank ? bank : qMax<qint64>(bank, 0)},
                                 {QStringLiteral("b2"), byBank ? bank : qMax<qint64>(bank, 0)},
                                 {QStringLiteral("any"), byBank ? 0 : 1}};
                     QString filter;
                     if (!byBank && !text.isEmpty()) {
                         filter = QStringLiteral(" AND ") + matchesAny(d, {QStringLiteral("k.BankCreditCard_Title")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     ctx.returnRows(s("SELECT k.BankCreditCard_id, k.BankCreditCard_bank_id, k.BankCreditCard_Title, k.BankCreditCard_Commision,"
                                      " b.bank_title FROM BanksCreditCards k JOIN Banks b ON b.bank_id = k.BankCreditCard_bank_id"
                                      " WHERE b.bank_company_id = :c AND (k.BankCreditCard_bank_id = :b1 OR (:any = 1 AND :b2 = 0))")
                                        + filter + s(" ORDER BY k.BankCreditCard_Title, k.BankCreditCard_id"),
                                    binds);
                     return 1;
                 });

// The company's document reasons, by title.
KOVIRA_DEFINE_PROCEDURE(SelectVouchersInfos, false,
                 [](ProcContext &ctx) {
                     ctx.returnRows(s("SELECT VoucherInfo_id, VoucherInfo_Title FROM VouchersInfos WHERE VoucherInfo_Company_ID = :c"
                                      " ORDER BY VoucherInfo_Title, VoucherInfo_id")
                                        + PickPaging::limitClause(ctx),
                                    {{QStringLiteral("c"), userCompany(ctx, ctx.integer(QStringLiteral("@User_id")))}});
                     return 1;
                 });

// The company's active manufacturers, by name.
KOVIRA_DEFINE_PROCEDURE(SelectManufacturers, false,
                 [](ProcContext &ctx) {
                     ctx.returnRows(s("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers"
                                      " WHERE manufacturer_company_id = :c AND COALESCE(manufacturer_isActive, 1) <> 0"
                                      " ORDER BY manufacturer_name, manufacturer_id")
                                        + PickPaging::limitClause(ctx),
                                    {{QStringLiteral("c"), userCompany(ctx, ctx.integer(QStringLiteral("@User_id")))}});
                     return 1;
                 });

// Charge kinds, one list every company of the database shares, with their VAT state's
// title. @Search_Type 0: the kind @Charge_ID (none for -1), every column; 1: the kinds whose
// title or search words hold the text (all for an empty text).
KOVIRA_DEFINE_PROCEDURE(SelectCharge, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const bool known = userCompany(ctx, ctx.integer(QStringLiteral("@User_ID"))) != 0;
                     const QString text = searchText(ctx, QStringLiteral("@Charge_SearchString"), 500);
                     Binds binds{{QStringLiteral("ok"), known ? 1 : 0}};
                     QString filter;
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
                         filter = QStringLiteral(" AND g.Charge_id = :id");
                         binds.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@Charge_ID")));
                     } else if (!text.isEmpty()) {
                         filter = QStringLiteral(" AND ") + matchesAny(d, {QStringLiteral("g.Charge_Title"), QStringLiteral("g.Charge_SearchString")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     ctx.returnRows(s("SELECT g.*, v.vatstate_title FROM Charges g LEFT JOIN Vatstates v ON v.vatstate_id = g.Charge_VatState_id"
                                      " WHERE :ok = 1")
                                        + filter + s(" ORDER BY g.Charge_Title, g.Charge_id"),
                                    binds);
                     return known ? 1 : 0;
                 });

// Insurers, a list every company of the database shares. @Search_Type 0: the insurer
// @Insurance_ID (none for -1); 1: the insurers whose title holds the text (all for an
// empty text). The columns are named one by one so that no stored credential of an
// insurer ever reaches a list.
KOVIRA_DEFINE_PROCEDURE(SelectInsurance, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
                     const bool known = company != 0;
                     const QString text = searchText(ctx, QStringLiteral("@Insurance_SearchString"), 500);
                     Binds binds{{QStringLiteral("ok"), known ? 1 : 0}};
                     QString filter;
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
                         filter = QStringLiteral(" AND i.Insurance_id = :id");
                         binds.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@Insurance_ID")));
                     } else if (!text.isEmpty()) {
                         filter = QStringLiteral(" AND ") + matchesAny(d, {QStringLiteral("i.Insurance_Title")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     // The customer group is the acting company's (a group still on the insurer's
                     // row counts for its own company only); the card also gets its logo, its
                     // row version and whether each credential is set, never the credential.
                     const bool card = ctx.integer(QStringLiteral("@Search_Type")) == 0;
                     binds.add(QStringLiteral("c"), company);
                     ctx.returnRows(s("SELECT i.Insurance_id, i.Insurance_Title,"
                                      " COALESCE((SELECT cg.InsuranceCompanyGroup_CustomerGroup_id FROM InsurancesCompaniesGroups cg"
                                      " WHERE cg.InsuranceCompanyGroup_Insurance_id = i.Insurance_id AND cg.InsuranceCompanyGroup_Company_id = :c),"
                                      " (SELECT g.CustomerGroup_id FROM CustomersGroups g WHERE g.CustomerGroup_id = i.Insurance_CustomerGroup_id"
                                      " AND g.CustomerGroup_company_id = :c)) AS Insurance_CustomerGroup_id,"
                                      " i.Insurance_Enabled, i.Insurance_ProviderCode, i.Insurance_Website, i.Insurance_ApprovalWebsite,"
                                      " i.Insurance_ApprovalFax1, i.Insurance_ApprovalFax2, i.Insurance_TollFreeNumber, i.Insurance_username,"
                                      " i.Insurance_BillingAddress")
                                        + (card ? s(", i.Insurance_Logo, i.Insurance_AgreementFilePath, i.Insurance_RowVersion,"
                                                    " CASE WHEN i.Insurance_password IS NULL OR i.Insurance_password = '' THEN 0 ELSE 1 END AS Insurance_HasPassword,"
                                                    " CASE WHEN i.Insurance_SupervisorCode IS NULL OR i.Insurance_SupervisorCode = '' THEN 0 ELSE 1 END"
                                                    " AS Insurance_HasSupervisorCode")
                                                : QString())
                                        + s(" FROM Insurances i WHERE :ok = 1") + filter + s(" ORDER BY i.Insurance_Title, i.Insurance_id")
                                        + PickPaging::limitClause(ctx),
                                    binds);
                     return known ? 1 : 0;
                 });

// Cheques and bills of the company. @Search_Type 0: the cheque @Bill_ID (none for -1);
// 1: the cheques whose issuer holds the text (all for an empty text), by expiry;
// 2: the latest cheque the user stored in the company (the card's copy of last values).
KOVIRA_DEFINE_PROCEDURE(SelectBill, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const QString text = searchText(ctx, QStringLiteral("@Bill_SearchString"), 500);
                     Binds binds{{QStringLiteral("c"), userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")))}};
                     QString filter;
                     const qint64 type = ctx.integer(QStringLiteral("@Search_Type"));
                     if (type == 2) {
                         binds.add(QStringLiteral("u"), ctx.integer(QStringLiteral("@User_ID")));
                         ctx.returnRows(s("SELECT b.* FROM Bills b WHERE b.bill_Company_ID = :c AND b.bill_User_ID = :u"
                                          " ORDER BY b.bill_id DESC")
                                            + d.limit(1),
                                        binds);
                         return 1;
                     }
                     if (type == 0) {
                         filter = QStringLiteral(" AND b.bill_id = :id");
                         binds.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@Bill_ID")));
                     } else if (!text.isEmpty()) {
                         filter = QStringLiteral(" AND ") + matchesAny(d, {QStringLiteral("b.bill_issuedByCustomer_Lastname")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     ctx.returnRows(s("SELECT b.* FROM Bills b WHERE b.bill_Company_ID = :c") + filter
                                        + s(" ORDER BY b.bill_dateOfExpiry, b.bill_id") + PickPaging::limitClause(ctx),
                                    binds);
                     return 1;
                 });

// The stored documents of the company, in the shops the user may see, whose code has the
// short name @Vouchercode_Shortcut (any case) and whose number is @Voucher_Number.
KOVIRA_DEFINE_PROCEDURE(SelectVouchersFromCode, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // No shop has id 0: a user who may see no shop finds nothing.
                     QString shops = reference::userVisibleShops(ctx, user);
                     if (shops.isEmpty())
                         shops = QStringLiteral("0");
                     ctx.returnRows(s("SELECT v.Voucher_id AS voucher_id, v.Voucher_StaticID AS voucher_StaticID, ")
                                        + d.concat({QStringLiteral("vc.vouchercode_shortcut"), QStringLiteral("'-'"),
                                                    d.castText(QStringLiteral("v.voucher_number"))})
                                        + s(" AS Parastatiko, v.voucher_date, v.voucher_customer_name, v.voucher_totalvalue, st.storage_title"
                                      " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                      " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                                      " WHERE v.Voucher_Company_ID = :c AND vc.vouchercode_company_id = :c2 AND v.Voucher_myMode = 0"
                                      " AND v.voucher_number = :n AND ")
                                        + d.fold(QStringLiteral("vc.vouchercode_shortcut")) + QStringLiteral(" = ") + d.fold(QStringLiteral(":code"))
                                        + QStringLiteral(" AND st.storage_shop_id IN (SELECT id FROM ") + d.idListSource(QStringLiteral(":shops"))
                                        + s(") ORDER BY v.voucher_date, v.Voucher_id"),
                                    {{QStringLiteral("c"), userCompany(ctx, user)},
                                     {QStringLiteral("c2"), userCompany(ctx, user)},
                                     {QStringLiteral("n"), ctx.integer(QStringLiteral("@Voucher_Number"))},
                                     {QStringLiteral("code"), searchText(ctx, QStringLiteral("@Vouchercode_Shortcut"), 10)},
                                     {QStringLiteral("shops"), shops}});
                     return 1;
                 });

// The documents of one party type (@CustomerType 1 customers, 2 suppliers: the family of
// their code) in the company between the two dates (both days included, no date meaning
// any) whose total is not fully paid: of party @Customer_id when above 0, else of the
// party with code @Customer_code when one is given; of storage @ShopStorage_ID unless it
// is empty or "%". Only storages of the shops the user may see in reports (the shops of
// documents when no report list is stored). @type is accepted as the callers pass it.
// The payment is due on the document's date plus its payment way's days (the date itself
// without one); DaysOldFromDate and DaysOldFromPayment count the days from the document's
// date and from that day to today (negative while the payment is not yet due).
KOVIRA_DEFINE_PROCEDURE(Report_Vouchers_NotPaid, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = userCompany(ctx, user);
                     QString shops = ctx.scalar(QStringLiteral("SELECT Security_User_Shops2SeeReports_Ids FROM Security_Users WHERE Security_User_id = :u"),
                                                {{QStringLiteral("u"), user}})
                                         .toString()
                                         .remove(u' ');
                     if (shops.isEmpty())
                         shops = reference::userVisibleShops(ctx, user);
                     if (!IdList::isValid(shops))
                         shops = QStringLiteral("0"); // no shop has id 0

                     Binds binds{{QStringLiteral("today"), QDate::currentDate()},
                                 {QStringLiteral("today2"), QDate::currentDate()},
                                 {QStringLiteral("c"), company},
                                 {QStringLiteral("c2"), company},
                                 {QStringLiteral("ct"), ctx.integer(QStringLiteral("@CustomerType"))},
                                 {QStringLiteral("shops"), shops}};
                     QString filter;
                     // A missing end adds no condition: a prepared statement's plan over a
                     // bound "any date" would scan the whole company by date.
                     if (!ctx.isNull(QStringLiteral("@Start_Date"))) {
                         filter += QStringLiteral(" AND v.voucher_date >= :from");
                         binds.add(QStringLiteral("from"), QDateTime(ctx.date(QStringLiteral("@Start_Date")), QTime(0, 0)));
                     }
                     if (!ctx.isNull(QStringLiteral("@End_Date"))) {
                         filter += QStringLiteral(" AND v.voucher_date < :until");
                         binds.add(QStringLiteral("until"), QDateTime(ctx.date(QStringLiteral("@End_Date")).addDays(1), QTime(0, 0)));
                     }
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const QString code = ctx.text(QStringLiteral("@Customer_code")).trimmed().left(100);
                     if (party > 0) {
                         filter += QStringLiteral(" AND v.voucher_Customer_ID = :party");
                         binds.add(QStringLiteral("party"), party);
                     } else if (!code.isEmpty()) {
                         filter += QStringLiteral(" AND v.voucher_Customer_ID IN (SELECT p.Customer_id FROM Customers p"
                                                  " WHERE p.Customer_Company_ID = :c3 AND p.Customer_Code = :code)");
                         binds.add(QStringLiteral("c3"), company);
                         binds.add(QStringLiteral("code"), code);
                     }
                     const QString storage = ctx.text(QStringLiteral("@ShopStorage_ID")).trimmed();
                     if (!storage.isEmpty() && storage != QStringLiteral("%")) {
                         bool ok = false;
                         const qint64 id = storage.toLongLong(&ok);
                         filter += QStringLiteral(" AND v.voucher_shopstorage_id = :storage");
                         binds.add(QStringLiteral("storage"), ok ? id : -1);
                     }
                     const QString dayOfPay = d.addDays(QStringLiteral("v.voucher_date"), QStringLiteral("COALESCE(pw.paymentway_days, 0)"));
                     ctx.returnRows(s("SELECT v.Voucher_id AS Voucher_ID, v.Voucher_StaticID, v.voucher_date, ")
                                        + d.daysBetween(QStringLiteral("v.voucher_date"), QStringLiteral(":today"))
                                        + QStringLiteral(" AS DaysOldFromDate, ") + dayOfPay + QStringLiteral(" AS dayofpay, ")
                                        + d.daysBetween(dayOfPay, QStringLiteral(":today2")) + QStringLiteral(" AS DaysOldFromPayment, ")
                                        + d.concat({QStringLiteral("vc.vouchercode_shortcut"), QStringLiteral("'-'"),
                                                    d.castText(QStringLiteral("v.voucher_number"))})
                                        + s(" AS Parastatiko, v.voucher_customer_name, v.voucher_customer_code, v.voucher_customer_address,"
                                            " v.voucher_totalvalue, v.Voucher_TotalValuePaid AS voucher_totalvaluePaid,"
                                            " v.voucher_totalvalue - v.Voucher_TotalValuePaid AS Ypolipo,"
                                            " CASE WHEN v.voucher_totalvalue <> 0 THEN v.Voucher_TotalValuePaid * 100.0 / v.voucher_totalvalue ELSE 0 END"
                                            " AS PaidPercentage,"
                                            " v.voucher_netvalue, v.voucher_discount, v.voucher_vatvalue, v.voucher_expenses, v.voucher_info,"
                                            " vc.vouchercode_description, vc.VoucherCode_VoucherCreateTransactions, st.storage_title,"
                                            " sm.salesman_name, co.company_name"
                                            " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                            " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                                            " JOIN Companies co ON co.company_id = v.Voucher_Company_ID"
                                            " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
                                            " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
                                            " WHERE v.Voucher_Company_ID = :c AND vc.vouchercode_company_id = :c2 AND v.Voucher_myMode = 0"
                                            " AND vc.vouchercode_Type = :ct AND COALESCE(v.Voucher_Canceled, 0) = 0"
                                            " AND v.voucher_totalvalue - v.Voucher_TotalValuePaid > 0.005 AND ")
                                        + inIdList(d, QStringLiteral("st.storage_shop_id"), QStringLiteral(":shops")) + filter
                                        + s(" ORDER BY v.voucher_date, v.Voucher_id") + PickPaging::limitClause(ctx),
                                    binds);
                     return 1;
                 });

// Products of the company with one flag set (inactive ones last). @Search_Type 1: the
// folded code or description holds the text, or the barcode equals it (all for an empty
// text); 0: the code or the barcode equals the text.
namespace {
int selectFlaggedProducts(ProcContext &ctx, const QString &userParam, const QString &flag)
{
    const Dialect &d = ctx.dialect();
    const QString text = searchText(ctx, QStringLiteral("@Product_SearchString"), 500);
    Binds binds{{QStringLiteral("c"), userCompany(ctx, ctx.integer(userParam))}};
    QString filter;
    if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
        filter = QStringLiteral(" AND (p.product_code = :s OR p.Product_BarCode = :b)");
        binds.add(QStringLiteral("s"), text);
        binds.add(QStringLiteral("b"), text);
    } else if (!text.isEmpty()) {
        QString contains = matchesAny(d, {QStringLiteral("p.product_code"), QStringLiteral("p.product_title")});
        // PostgreSQL: the trigram index gives the candidates, through the functions that
        // reach it under a user's role's company policy (the LIKEs re-check them).
        if (d.engine() == Engine::PostgreSQL && hasTrigramRun(text)) {
            contains = QStringLiteral("(p.product_id = ANY(%1 || %2) AND %3)")
                           .arg(ServerRoles::trigramIds(QStringLiteral("Products"), QStringLiteral("product_code"), QStringLiteral("sf")),
                                ServerRoles::trigramIds(QStringLiteral("Products"), QStringLiteral("product_title"), QStringLiteral("sf")),
                                contains);
            binds.add(QStringLiteral("sf"), greekFold(likeContains(text)));
        }
        filter = QStringLiteral(" AND (") + contains + QStringLiteral(" OR p.Product_BarCode = :b)");
        binds.add(QStringLiteral("s"), likeContains(text));
        binds.add(QStringLiteral("b"), text);
    }
    ctx.returnRows(products::productSearchSelect() + QStringLiteral(" WHERE p.product_company_id = :c AND p.") + flag + QStringLiteral(" = 1")
                       + filter + QStringLiteral(" ORDER BY p.Product_notActive, p.product_code, p.product_id") + PickPaging::limitClause(ctx),
                   binds);
    return 1;
}
} // namespace

// The products that take lots.
KOVIRA_DEFINE_PROCEDURE(SelectProductLotIsActive, false,
                 [](ProcContext &ctx) { return selectFlaggedProducts(ctx, QStringLiteral("@User_id"), QStringLiteral("product_LotIsActive")); });

// The products offered in the e-shop. @Product_ID is accepted as the callers pass it.
KOVIRA_DEFINE_PROCEDURE(SelectProductEshop, false,
                 [](ProcContext &ctx) { return selectFlaggedProducts(ctx, QStringLiteral("@User_ID"), QStringLiteral("product_eshopisActive")); });

// Frames and sunglasses. Only the user's company: a list of every company's frames would
// show other companies' stock.
KOVIRA_DEFINE_PROCEDURE(SelectSkeletoi, false, [](ProcContext &ctx) { return selectOptical(ctx, QStringLiteral("3, 4"), OpticalMatch::Pattern); });

// Spectacle lenses.
KOVIRA_DEFINE_PROCEDURE(SelectFakoi, false, [](ProcContext &ctx) { return selectOptical(ctx, QStringLiteral("1"), OpticalMatch::Prefix); });

// Contact lenses.
KOVIRA_DEFINE_PROCEDURE(SelectFakoiEpafhs, false, [](ProcContext &ctx) { return selectOptical(ctx, QStringLiteral("2"), OpticalMatch::Prefix); });

// Hearing aids, found as the lenses are.
KOVIRA_DEFINE_PROCEDURE(SelectAkoustika, false, [](ProcContext &ctx) { return selectOptical(ctx, QStringLiteral("5"), OpticalMatch::Prefix); });

} // namespace kovira
