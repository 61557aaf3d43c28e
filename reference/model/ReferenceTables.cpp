/*
 * Describes the company-setup grids as TableSpec values: table, key, company or parent path,
 * columns with their Greek captions, sort order, and the procedures named for deleting and for
 * after storing. A spec is plain data built anew on each call, and building one runs no query. The
 * functions after the specs serve the same grids: they check or name changed rows of a
 * ScopedTable, and give the meanings and values of the movement flags by kind and flag number.
 * Field names must agree with ReferenceLookups.cpp, which pairs choices with columns by name.
 */
#include "reference/model/ReferenceTables.h"
#include "reference/model/ScopedTable.h"

#include "core/model/lists/CompanyLists.h"
#include "database/Database.h"
#include "reference/procedures/Numbering.h"

#include <QSqlQuery>

namespace kovira::reference {

namespace {

// The defaults give an editable, visible text column, so a call states only what differs. The two
// flags are positional, readOnly before visible: "true, false" at the end of a call means
// read-only and hidden.
GridColumn col(const QString &field, const QString &caption, ColumnType type = ColumnType::Text, bool readOnly = false, bool visible = true)
{
    GridColumn c(field, caption, type);
    c.readOnly = readOnly;
    c.visible = visible;
    return c;
}

// The sign of a debit or credit: a narrow column without a caption (an empty caption
// would show the field's name).
GridColumn signColumn(const QString &field)
{
    GridColumn c(field, QStringLiteral(" "));
    c.width = 30;
    return c;
}

// The caption decides whether the key is seen: key("shop_id") gives a hidden column,
// key("ShopGroup_id", "A.A.") a visible one. Both are read-only integers.
GridColumn key(const QString &field, const QString &caption = QString())
{
    return col(field, caption, ColumnType::Integer, true, !caption.isEmpty());
}

} // namespace

TableSpec shopsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Shops");
    s.key = QStringLiteral("shop_id");
    s.companyColumn = QStringLiteral("shop_company_id");
    // The group, bank account and tax office columns hold ids, and shopsLookups() supplies their
    // names. The company and country ids at the end are hidden, but only the company id is
    // read-only as well.
    s.columns = {key(QStringLiteral("shop_id")),
                 col(QStringLiteral("shop_isCentral"), QStringLiteral("Κεντρικό"), ColumnType::Bool),
                 col(QStringLiteral("shop_code"), QStringLiteral("Κωδικός")),
                 col(QStringLiteral("shop_name"), QStringLiteral("Όνομα")),
                 col(QStringLiteral("shop_ShopGroup_id"), QStringLiteral("Group Καταστημάτων"), ColumnType::Integer),
                 col(QStringLiteral("shop_LogariasmosBank_id"), QStringLiteral("Τραπεζικός Λογαριασμός"), ColumnType::Integer),
                 col(QStringLiteral("shop_address"), QStringLiteral("Διεύθυνση")),
                 col(QStringLiteral("shop_city"), QStringLiteral("Πόλη")),
                 col(QStringLiteral("shop_zipcode"), QStringLiteral("Τ.Κ")),
                 col(QStringLiteral("shop_doy_id"), QStringLiteral("Δ.Ο.Υ"), ColumnType::Integer),
                 col(QStringLiteral("shop_phone1"), QStringLiteral("Τηλέφωνο 1")),
                 col(QStringLiteral("shop_phone2"), QStringLiteral("Τηλέφωνο 2")),
                 col(QStringLiteral("shop_email"), QStringLiteral("email")),
                 col(QStringLiteral("shop_fax"), QStringLiteral("fax")),
                 col(QStringLiteral("shop_contact"), QStringLiteral("Υπεύθυνος")),
                 col(QStringLiteral("shop_info"), QStringLiteral("Παρατηρήσεις")),
                 col(QStringLiteral("shop_company_id"), QString(), ColumnType::Integer, true, false),
                 col(QStringLiteral("shop_country_id"), QString(), ColumnType::Integer, false, false)};
    s.orderBy = QStringLiteral("shop_id");
    s.deleteProcedure = QStringLiteral("DeleteShop");
    s.deleteKeyParam = QStringLiteral("@Shop_id");
    // A new shop gets its per-shop document-code and movement rows at once.
    s.afterStoreProcedure = QStringLiteral("VoucherCodesShops_Update");
    return s;
}

// Names neither a company column nor a parent, so nothing in this spec ties a group to a company;
// shopsLookups() likewise reads the groups without one.
TableSpec shopGroupsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ShopsGroups");
    s.key = QStringLiteral("ShopGroup_id");
    s.columns = {key(QStringLiteral("ShopGroup_id"), QStringLiteral("A.A.")),
                 col(QStringLiteral("ShopGroup_Title"), QStringLiteral("Τίτλος Group Καταστημάτων")),
                 col(QStringLiteral("ShopGroup_AFM"), QStringLiteral("ΑΦΜ Group Καταστημάτων"))};
    s.deleteProcedure = QStringLiteral("DeleteShopGroup");
    s.deleteKeyParam = QStringLiteral("@ShopGroup_id");
    return s;
}

// Has a shop column beside the company column, so rows can be limited to the shops in
// Scope::visibleShops as well as to the company. The shop itself is editable and gets its names
// from storagesLookups().
TableSpec storagesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ShopsStorages");
    s.key = QStringLiteral("storage_ID");
    s.companyColumn = QStringLiteral("storage_Company_ID");
    s.shopColumn = QStringLiteral("storage_shop_id");
    s.columns = {key(QStringLiteral("storage_ID"), QStringLiteral("Α.Α")),
                 col(QStringLiteral("storage_shop_id"), QStringLiteral("Κατάστημα"), ColumnType::Integer),
                 col(QStringLiteral("storage_title"), QStringLiteral("Ονομασία")),
                 col(QStringLiteral("storage_info"), QStringLiteral(" Παρατηρήσεις"), ColumnType::Text, false, false),
                 col(QStringLiteral("storage_Company_ID"), QString(), ColumnType::Integer, true, false)};
    s.deleteProcedure = QStringLiteral("DeleteShopStorage");
    // The parameter name is the procedure's own and need not match the key column: here
    // @ShopStorage_id stands against storage_ID.
    s.deleteKeyParam = QStringLiteral("@ShopStorage_id");
    return s;
}

TableSpec companyAccountsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("CompaniesAccounts");
    s.key = QStringLiteral("CompanyAccount_id");
    s.companyColumn = QStringLiteral("CompanyAccount_Company_id");
    s.columns = {key(QStringLiteral("CompanyAccount_id")),
                 col(QStringLiteral("CompanyAccount_bank_id"), QStringLiteral("Τράπεζα"), ColumnType::Integer),
                 col(QStringLiteral("CompanyAccount_Code"), QStringLiteral("Αριθμός Λογαριασμού")),
                 col(QStringLiteral("CompanyAccount_Company_id"), QString(), ColumnType::Integer, true, false)};
    s.deleteProcedure = QStringLiteral("Delete_CompanyAccount");
    s.deleteKeyParam = QStringLiteral("@CompanyAccount_id");
    return s;
}

namespace {

// Builds the specs of both pools of unlock codes, which differ in table, prefix and the discount
// column. The prefix p ends in an underscore: with "CompanyUnlockDiscount_" the key is
// CompanyUnlockDiscount_id and the delete parameter @CompanyUnlockDiscount_id. The discount
// argument also picks the delete procedure, so it must fit the table passed in.
TableSpec codesPool(const QString &table, const QString &p, bool discount)
{
    TableSpec s;
    s.table = table;
    s.key = p + QStringLiteral("id");
    s.companyColumn = p + QStringLiteral("Company_id");
    s.columns = {key(p + QStringLiteral("id")), col(p + QStringLiteral("Pass"), QStringLiteral("Κωδικός"))};
    if (discount)
        s.columns << col(p + QStringLiteral("MaxDiscount"), QStringLiteral("Έκπτωση"), ColumnType::Decimal);
    s.columns << col(p + QStringLiteral("Date"), QStringLiteral("Ημ/νία"), ColumnType::DateTime, true);
    // Who used the code, on what and where: the names, the ids stay hidden.
    s.addExpression(col(QStringLiteral("Security_User_Username"), QStringLiteral("Χρήστης")),
                    QStringLiteral("SELECT Security_User_Username FROM Security_Users WHERE Security_User_id = %1User_id").arg(p));
    s.columns << col(p + QStringLiteral("Voucher"), QStringLiteral("Πιθανό Παραστατικό"), ColumnType::Text, true);
    s.addExpression(col(QStringLiteral("storage_title"), QStringLiteral("Αποθ.Χώρος")),
                    QStringLiteral("SELECT storage_title FROM ShopsStorages WHERE storage_ID = %1ShopStorage_id").arg(p));
    // Filled in two steps: arg(p) replaces %1 and leaves %2 open for the customer column. With the
    // discount prefix the first use becomes SELECT Customer_Lastname FROM Customers WHERE
    // Customer_id = CompanyUnlockDiscount_Customer_id.
    const QString customer = QStringLiteral("SELECT %2 FROM Customers WHERE Customer_id = %1Customer_id").arg(p);
    s.addExpression(col(QStringLiteral("customer_lastname"), QStringLiteral("Πελάτης - Επίθετο")), customer.arg(QStringLiteral("Customer_Lastname")));
    s.addExpression(col(QStringLiteral("customer_firstname"), QStringLiteral("Πελάτης - Όνομα")), customer.arg(QStringLiteral("Customer_Firstname")));
    s.addExpression(col(QStringLiteral("customer_code"), QStringLiteral("Πελάτης - Κωδικός")), customer.arg(QStringLiteral("Customer_Code")));
    s.columns << col(p + QStringLiteral("User_id"), QStringLiteral("Χρήστης"), ColumnType::Integer, true, false)
              << col(p + QStringLiteral("ShopStorage_id"), QStringLiteral("Αποθ.Χώρος"), ColumnType::Integer, true, false)
              << col(p + QStringLiteral("Customer_id"), QStringLiteral("Πελάτης"), ColumnType::Integer, true, false)
              << col(p + QStringLiteral("Company_id"), QString(), ColumnType::Integer, true, false);
    // Only the code, and for discounts its limit, is listed for writing; the date, user, voucher,
    // storage and customer are there to be read.
    s.writeColumns = {p + QStringLiteral("Pass")};
    if (discount)
        s.writeColumns << p + QStringLiteral("MaxDiscount");
    // True while the user id is null or 0, which is a code nobody has used yet. Once a user is
    // recorded the condition fails and the row no longer qualifies for an update.
    s.updateCondition = QStringLiteral("COALESCE(%1User_id, 0) = 0").arg(p);
    s.deleteProcedure = discount ? QStringLiteral("Delete_CompanyUnlockDiscount") : QStringLiteral("Delete_CompanyUnlockVoucher");
    s.deleteKeyParam = u'@' + p + QStringLiteral("id");
    return s;
}

} // namespace

TableSpec discountCodesSpec() { return codesPool(QStringLiteral("CompaniesUnlockDiscounts"), QStringLiteral("CompanyUnlockDiscount_"), true); }
TableSpec entryCodesSpec() { return codesPool(QStringLiteral("CompaniesUnlockVouchers"), QStringLiteral("CompanyUnlockVoucher_"), false); }

// The head rows of the code patterns; codesDetailsSpec() describes their segments, which point
// back here through CodeDetail_Code_ID.
TableSpec codesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("codes");
    s.key = QStringLiteral("Code_ID");
    s.companyColumn = QStringLiteral("Code_Company_ID");
    s.columns = {key(QStringLiteral("Code_ID"), QStringLiteral("A.A")),
                 col(QStringLiteral("Code_Title"), QStringLiteral("Όνομα Κωδικού")),
                 col(QStringLiteral("Code_Type"), QStringLiteral("Τύπος"), ColumnType::Integer),
                 col(QStringLiteral("Code_LastUsed"), QStringLiteral("Τελευταία Χρησ."), ColumnType::Integer),
                 col(QStringLiteral("Code_Company_ID"), QString(), ColumnType::Integer, true, false)};
    return s;
}

// A segment has no company column, so its company is found through the parent: CodeDetail_Code_ID
// leads to Code_ID in codes, and that row holds Code_Company_ID.
TableSpec codesDetailsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("codesDetails");
    s.key = QStringLiteral("CodeDetail_ID");
    s.parentTable = QStringLiteral("codes");
    s.parentLink = QStringLiteral("CodeDetail_Code_ID");
    s.parentKey = QStringLiteral("Code_ID");
    s.parentCompanyColumn = QStringLiteral("Code_Company_ID");
    s.columns = {key(QStringLiteral("CodeDetail_ID")),
                 col(QStringLiteral("CodeDetail_Code_ID"), QString(), ColumnType::Integer, true, false),
                 col(QStringLiteral("CodeDetail_FieldOrder"), QStringLiteral("Σειρά"), ColumnType::Integer),
                 col(QStringLiteral("CodeDetail_FieldName"), QStringLiteral("Όνομα Πεδίου")),
                 col(QStringLiteral("CodeDetail_FieldLength"), QStringLiteral("Μήκος"), ColumnType::Integer),
                 col(QStringLiteral("CodeDetail_FieldType"), QStringLiteral("Τύπος Πεδίου")),
                 col(QStringLiteral("CodeDetail_FieldChar"), QStringLiteral("Περιεχόμενο"))};
    // The key decides between two segments with the same field order, so their sequence does not
    // change from one load to the next.
    s.orderBy = QStringLiteral("CodeDetail_FieldOrder, CodeDetail_ID");
    return s;
}

// The spec takes no family and sets no filter for one; voucherCodeLookups() does take it and
// varies the choices of vouchercode_customerTransaction_id by it. Many of the integer columns,
// such as payment way or serial state, hold an id or a fixed number whose text comes from those
// lookups.
TableSpec voucherCodesSpec()
{
    TableSpec s;
    s.table = QStringLiteral("VouchersCodes");
    s.key = QStringLiteral("vouchercode_id");
    s.companyColumn = QStringLiteral("vouchercode_company_id");
    const auto b = ColumnType::Bool;
    const auto i = ColumnType::Integer;
    // codesWithoutMovementKinds() reads the storage and customer movement columns, the description
    // and the shortcut by name, so renaming a field here means changing it there and in the
    // lookups.
    s.columns = {key(QStringLiteral("vouchercode_id")),
                 col(QStringLiteral("VoucherCode_isActive"), QStringLiteral("Ενεργό"), b),
                 col(QStringLiteral("vouchercode_shortcut"), QStringLiteral("Συντ.")),
                 col(QStringLiteral("vouchercode_code"), QStringLiteral("Κωδ.")),
                 col(QStringLiteral("vouchercode_description"), QStringLiteral("Περιγραφή")),
                 col(QStringLiteral("vouchercode_storageTransaction_id"), QStringLiteral("Αποθήκη"), i),
                 col(QStringLiteral("vouchercode_customerTransaction_id"), QStringLiteral("Πελ/Προμ"), i),
                 col(QStringLiteral("vouchercode_storageTransaction2transfer_id"), QStringLiteral("Αποθ. Μεταφορά"), i),
                 col(QStringLiteral("vouchercode_storageTransaction2Production_id"), QStringLiteral("Αποθήκη Παραγωγή"), i),
                 col(QStringLiteral("VoucherCode_PaymentWay_ID"), QStringLiteral("Τρ.Πληρωμής"), i),
                 col(QStringLiteral("VoucherCode_Whymove_id"), QStringLiteral("Σκοπός Διακίνησης"), i),
                 col(QStringLiteral("VoucherCode_GiftCert"), QStringLiteral("Δωροεπιταγές"), b),
                 col(QStringLiteral("VoucherCode_KepyoCount"), QStringLiteral("ΚΕΠΥΟ Αριθμός Τιμ"), i),
                 col(QStringLiteral("VoucherCode_KepyoValue"), QStringLiteral("ΚΕΠΥΟ Αξία Τιμ"), i),
                 col(QStringLiteral("VoucherCode_MHFCount"), QStringLiteral("ΜΗΦ Αριθμός Τιμ"), i),
                 col(QStringLiteral("VoucherCode_MHFValue"), QStringLiteral("ΜΗΦ Αξία Τιμ"), i),
                 col(QStringLiteral("VoucherCode_MHFNote"), QStringLiteral("ΜΗΦ Τύπος")),
                 col(QStringLiteral("VoucherCode_MHFType"), QStringLiteral("ΜΗΦ Ομάδα"), i),
                 col(QStringLiteral("VoucherCode_AdhmePayment"), QStringLiteral("ΑΔΗΜΕ λεκτικό πληρωμής")),
                 col(QStringLiteral("vouchercode_order"), QStringLiteral("Σειρά Εμφάν."), i),
                 col(QStringLiteral("vouchercode_GSIScode"), QStringLiteral("ΓΓΠΣ")),
                 col(QStringLiteral("vouchercode_GSISToDo"), QStringLiteral("ΓΓΠΣ Αξίες"), i),
                 col(QStringLiteral("vouchercode_canprint"), QStringLiteral("Εκτυπ."), b),
                 col(QStringLiteral("VoucherCode_RTM"), QStringLiteral("Εκτύπωση RTM")),
                 col(QStringLiteral("vouchercode_usesFHMsignature"), QStringLiteral("ΦΗΜ"), b),
                 col(QStringLiteral("VoucherCode_Adhme"), QStringLiteral("ΑΔΗΜΕ"), b),
                 col(QStringLiteral("vouchercode_CanBeTransformed"), QStringLiteral("Μετατροπή"), b),
                 col(QStringLiteral("vouchercode_EnvelopePrint"), QStringLiteral("Φάκελος"), b),
                 col(QStringLiteral("VoucherCode_Pending"), QStringLiteral("Εκκρ."), b),
                 col(QStringLiteral("VoucherCode_VoucherCreateTransactions"), QStringLiteral("Εξοφλητικές Κινήσεις"), b),
                 col(QStringLiteral("VoucherCode_Eisfora"), QStringLiteral("Εισφορές"), b),
                 col(QStringLiteral("VoucherCode_BPs"), QStringLiteral("Τιμ.Πολιτ."), b),
                 col(QStringLiteral("VoucherCode_Resta"), QStringLiteral("Ρέστα"), b),
                 col(QStringLiteral("VoucherCode_ProductDescription_id"), QStringLiteral("Περιγραφές"), i),
                 col(QStringLiteral("VoucherCode_AFMcheck"), QStringLiteral("Έλεγχος ΑΦΜ"), b),
                 col(QStringLiteral("VoucherCode_CheckProductElementsQuantities"), QStringLiteral("Παραγωγή Έλεγχος Ποσ."), b),
                 col(QStringLiteral("VoucherCode_SNStatus_id"), QStringLiteral("SN Κατάσταση"), i),
                 col(QStringLiteral("VoucherCode_RestrictZeroVoucher"), QStringLiteral("Απαγόρευση ΜΗΔΕΝΙΚΗΣ αξίας"), b),
                 col(QStringLiteral("VoucherCode_RestrictZeroLinesForVoucher"), QStringLiteral("Απαγόρευση ΜΗΔΕΝΙΚΩΝ γραμμών"), b),
                 col(QStringLiteral("VoucherCode_DontCheckLots"), QStringLiteral("Χωρίς Έλεγχο LOT"), b),
                 col(QStringLiteral("VoucherCode_VatCalculate"), QStringLiteral("Αποφορολόγηση τιμής Αποθήκης"), b),
                 col(QStringLiteral("VoucherCode_OnValidateVatCalculate"), QStringLiteral("Αποφορολόγηση κάθε γραμμής"), b),
                 col(QStringLiteral("VoucherCode_AlwaysUseAutoNumbering"), QStringLiteral("Αυτ.Αρίθμηση"), b),
                 col(QStringLiteral("vouchercode_number"), QStringLiteral("ΣΥΝΟΛΙΚΗ - Αρίθμηση"), i),
                 col(QStringLiteral("VoucherCode_Group4Numbering"), QStringLiteral("ΣΥΝΟΛΙΚΗ - Ομάδα"), i),
                 col(QStringLiteral("VoucherCode_CalendarAccount_id"), QStringLiteral("Θεωρημένο Ημερολόγιο "), i),
                 col(QStringLiteral("VoucherCode_Type2"), QStringLiteral("Τύπος"), i),
                 col(QStringLiteral("VoucherCode_CostFolderVoucherCode_id"), QStringLiteral("Παραστατικό Κοστολόγησης"), i),
                 col(QStringLiteral("vouchercode_Template_id"), QStringLiteral("Φόρμα Dot Matrix"), i, false, false),
                 col(QStringLiteral("vouchercode_Type"), QString(), i, true, false),
                 col(QStringLiteral("vouchercode_company_id"), QString(), i, true, false)};
    // vouchercode_order is a position the user can edit; codes with the same position fall back to
    // the order of their ids.
    s.orderBy = QStringLiteral("vouchercode_order, vouchercode_id");
    s.deleteProcedure = QStringLiteral("Delete_VoucherCode");
    s.deleteKeyParam = QStringLiteral("@VoucherCode_id");
    // The same procedure as after storing a shop, because a new code needs its per-shop rows just
    // as a new shop does.
    s.afterStoreProcedure = QStringLiteral("VoucherCodesShops_Update");
    // The starting values of a new code.
    return s;
}

// Each row ties a document code to a shop and holds the settings of that pair. The write list is
// derived from the columns by leaving out four, the key, the code, the shop and the company, so 17
// of the 21 are written. A column added to the list becomes writable by that alone: the loop goes
// by field name and does not look at readOnly.
TableSpec voucherCodesShopsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("VouchersCodesShops");
    s.key = QStringLiteral("VoucherCodeShop_id");
    s.companyColumn = QStringLiteral("VoucherCodeShop_Company_ID");
    s.shopColumn = QStringLiteral("VoucherCodeShop_Shop_id");
    const auto b = ColumnType::Bool;
    const auto i = ColumnType::Integer;
    s.columns = {key(QStringLiteral("VoucherCodeShop_id")),
                 col(QStringLiteral("VoucherCodeShop_VoucherCode_id"), QString(), i, true, false),
                 col(QStringLiteral("VoucherCodeShop_Shop_id"), QStringLiteral("Υποκατάστημα"), i, true),
                 col(QStringLiteral("VoucherCodeShop_number"), QStringLiteral("*Αρίθμ."), i),
                 col(QStringLiteral("VoucherCodeShop_Group4Numbering"), QStringLiteral("*Ομάδα"), i),
                 col(QStringLiteral("VoucherCodeShop_Series"), QStringLiteral("*Σειρά")),
                 col(QStringLiteral("VoucherCodeShop_usesFHMsignature"), QStringLiteral("*ΦΗΜ"), b),
                 col(QStringLiteral("VoucherCodeShop_Adhme"), QStringLiteral("*ΑΔΗΜΕ"), b),
                 col(QStringLiteral("VoucherCodeShop_CanPrint"), QStringLiteral("*Εκτυπ."), b),
                 col(QStringLiteral("VoucherCodeShop_RTM"), QStringLiteral("*Εκτύπωση RTM")),
                 col(QStringLiteral("VoucherCodeShop_DefaultPrice"), QStringLiteral("*Προεπιλ.Τιμές")),
                 col(QStringLiteral("VoucherCodeShop_NeedAuthCode"), QStringLiteral("*Κωδικός Καταχώρησης"), b),
                 col(QStringLiteral("VoucherCodeShop_ReverseShipment"), QStringLiteral("*Αντιστροφή τόπων"), b),
                 col(QStringLiteral("VoucherCodeShop_SendEmail"), QStringLiteral("*Email"), b),
                 col(QStringLiteral("VoucherCodeShop_EmailStored_id"), QStringLiteral("*Πρότυπο Email"), i),
                 col(QStringLiteral("VoucherCodeShop_ShowMore"), QStringLiteral("*Επιπλέον Πεδία"), b),
                 col(QStringLiteral("VoucherCodeShop_SMSReminder"), QStringLiteral("*Υπενθ. SMS"), b),
                 col(QStringLiteral("VoucherCodeShop_PrintBonus"), QStringLiteral("*Εκτ. Bonus"), b),
                 col(QStringLiteral("VoucherCodeShop_PrintPaymentTransactions"), QStringLiteral("Εκτύπ. Εξοφλ.Κινήσεων"), b),
                 col(QStringLiteral("VoucherCodeShop_MyData"), QStringLiteral("*MyData"), b),
                 col(QStringLiteral("VoucherCodeShop_Company_ID"), QString(), i, true, false)};
    // The code and the shop of a row never change here: rows come from the update procedure.
    for (const GridColumn &c : s.columns)
        if (c.field != QLatin1String("VoucherCodeShop_VoucherCode_id") && c.field != QLatin1String("VoucherCodeShop_Shop_id") && c.field != s.key
            && c.field != s.companyColumn)
            s.writeColumns << c.field;
    s.orderBy = QStringLiteral("VoucherCodeShop_Shop_id, VoucherCodeShop_VoucherCode_id");
    return s;
}

// The movement kinds of all sorts share this spec. transaction_type is hidden and read-only, so
// the sort of a kind cannot be edited in the grid; JournalDesign::addLine() compares that same
// column with the sort of its journal.
TableSpec transactionsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("Transactions");
    s.key = QStringLiteral("transaction_id");
    s.companyColumn = QStringLiteral("Transaction_Company_ID");
    const auto b = ColumnType::Bool;
    const auto i = ColumnType::Integer;
    s.columns = {key(QStringLiteral("transaction_id")),
                 col(QStringLiteral("transaction_order"), QStringLiteral("Σειρά"), i),
                 col(QStringLiteral("transaction_code"), QStringLiteral("Κωδικός")),
                 col(QStringLiteral("transaction_description"), QStringLiteral("Περιγραφή")),
                 col(QStringLiteral("transaction_accOutput"), QStringLiteral("Έξοδος ΓΛ"), b),
                 col(QStringLiteral("transaction_accOutputFromVoucher"), QStringLiteral("ΓΛ Παραστ."), b),
                 col(QStringLiteral("transaction_accCode"), QStringLiteral("ΚΚΛ"))};
    // Adds transaction_flag0 to transaction_flag15 with the bare number as caption, since the sort
    // is not known here; flagCaption() gives the number with its meaning for a given sort. The
    // columns are text because flagValues() holds signs such as "+" and "*".
    for (int f = 0; f < 16; ++f)
        s.columns << col(QStringLiteral("transaction_flag%1").arg(f), QString::number(f));
    s.columns << col(QStringLiteral("transaction_number"), QStringLiteral("Αριθμ."), i)
              << col(QStringLiteral("transaction_CanPrint"), QStringLiteral("Εκτυπώνεται"), b)
              << col(QStringLiteral("Transaction_KepyoCount"), QStringLiteral("ΚΕΠΥΟ Αριθμός Τιμ"), i)
              << col(QStringLiteral("Transaction_KepyoValue"), QStringLiteral("ΚΕΠΥΟ Αξία Τιμ"), i)
              << col(QStringLiteral("Transaction_Account_Code"), QStringLiteral("Γεν.Λογιστική"))
              << col(QStringLiteral("Transaction_AccountProshmo"), QStringLiteral("ΓΛ Πρόσημο"))
              << col(QStringLiteral("transaction_type"), QString(), i, true, false)
              << col(QStringLiteral("Transaction_Company_ID"), QString(), i, true, false);
    s.orderBy = QStringLiteral("transaction_order, transaction_id");
    s.deleteProcedure = QStringLiteral("DeleteTransaction");
    s.deleteKeyParam = QStringLiteral("@Transaction_id");
    s.afterStoreProcedure = QStringLiteral("TransactionsShops_Update");
    return s;
}

// Account lines of a movement kind. They have no company column, so the company comes from the
// kind through the parent link. Debit and credit are each a pair of text columns, a sign and the
// name of an amount, with choices from signItems() and amountItems().
TableSpec transactionsAccountsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("TransactionsAccounts");
    s.key = QStringLiteral("TransactionAccount_id");
    s.parentTable = QStringLiteral("Transactions");
    s.parentLink = QStringLiteral("TransactionAccount_Transaction_id");
    s.parentKey = QStringLiteral("transaction_id");
    s.parentCompanyColumn = QStringLiteral("Transaction_Company_ID");
    // TransactionAccount_Account_code holds the account's code as text and not an id, so
    // checkAccountCodes() can compare it directly with Accounts.
    s.columns = {key(QStringLiteral("TransactionAccount_id")),
                 col(QStringLiteral("TransactionAccount_Transaction_id"), QString(), ColumnType::Integer, true, false),
                 col(QStringLiteral("TransactionAccount_Shop_id"), QStringLiteral("Κατάστημα"), ColumnType::Integer),
                 col(QStringLiteral("TransactionAccount_accCode"), QStringLiteral("ΚΚΛ")),
                 col(QStringLiteral("TransactionAccount_Account_code"), QStringLiteral("Λογαριασμός")),
                 signColumn(QStringLiteral("TransactionAccount_xrewshProshmo")),
                 col(QStringLiteral("TransactionAccount_xrewsh"), QStringLiteral("Χρεώση")),
                 signColumn(QStringLiteral("TransactionAccount_PistwshProshmo")),
                 col(QStringLiteral("TransactionAccount_pistwsh"), QStringLiteral("Πίστωση"))};
    s.orderBy = QStringLiteral("TransactionAccount_Transaction_id, TransactionAccount_id");
    s.deleteProcedure = QStringLiteral("DeleteTransactionAccount");
    s.deleteKeyParam = QStringLiteral("@TransactionAccount_id");
    return s;
}

QString unknownAccountMessage(const QString &code)
{
    return QStringLiteral("Ο λογαριασμός «%1» δεν υπάρχει στο λογιστικό σχέδιο.").arg(code);
}

// Returns an empty string when every changed line passes, otherwise the message for the first
// unknown account; the lines after it are then not looked at. Accounts is searched by code alone,
// without a company. Each changed line with a code costs one query, even when two lines share the
// code.
QString checkAccountCodes(Database &db, const ScopedTable &lines)
{
    const QString field = QStringLiteral("TransactionAccount_Account_code");
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Trimmed, so spaces around a typed code do not make it unknown; a cell holding only
        // spaces counts as empty and passes.
        const QString code = lines.value(r, field).toString().trimmed();
        // Unchanged lines are skipped, so an old line whose account has since been removed does
        // not block the saving of others.
        if (!lines.isDirty(r) || code.isEmpty())
            continue;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Account_code = :c"), {{QStringLiteral("c"), code}}).toInt() == 0)
            return unknownAccountMessage(code);
    }
    return QString();
}

// Each row pairs a movement kind with a shop. Only the number and the RTM name are in
// writeColumns; kind, shop and company are read-only and left out of it, so a row cannot be moved
// to another pair.
TableSpec transactionsShopsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("TransactionsShops");
    s.key = QStringLiteral("TransactionShop_id");
    s.companyColumn = QStringLiteral("TransactionShop_Company_ID");
    s.shopColumn = QStringLiteral("TransactionShop_Shop_id");
    s.columns = {key(QStringLiteral("TransactionShop_id")),
                 col(QStringLiteral("TransactionShop_Transaction_id"), QString(), ColumnType::Integer, true, false),
                 col(QStringLiteral("TransactionShop_Shop_id"), QStringLiteral("Υποκατάστημα"), ColumnType::Integer, true),
                 col(QStringLiteral("TransactionShop_number"), QStringLiteral("Αρίθμηση"), ColumnType::Integer),
                 col(QStringLiteral("TransactionShop_RTM"), QStringLiteral("Όνομα .RTM")),
                 col(QStringLiteral("TransactionShop_Company_ID"), QString(), ColumnType::Integer, true, false)};
    s.writeColumns = {QStringLiteral("TransactionShop_number"), QStringLiteral("TransactionShop_RTM")};
    return s;
}

bool tableExists(Database &db, const QString &table) { return lists::tableExists(db, table); }

// The query must return the id first and the text second; further columns are ignored and a null
// id is read as 0. Rows keep the order of the query, so a sorted list needs an ORDER BY in sql. No
// rows give an empty list.
LookupRows lookupRows(Database &db, const QString &sql, const Binds &binds)
{
    LookupRows rows;
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    // q is a reference to a query that outlives this function, so leaving the scope would not
    // release its result.
    q.finish();
    return rows;
}

// The words come from CodeSegment and are not written again here, so a change there is followed by
// this list.
QStringList codeSegmentTypes()
{
    return {CodeSegment::text(), CodeSegment::number(), CodeSegment::numberNoZeros(), CodeSegment::shopCode(), CodeSegment::eanCheckDigit()};
}

// Gives 25 names: four fixed ones, twenty numbered ones and the average price. The number is
// padded to two digits, so i = 1 gives "Τιμή01" and i = 20 gives "Τιμή20". defaultPriceItems()
// uses the names as stored values, so their spelling is data and not just a label.
QStringList defaultPriceNames()
{
    QStringList names{QStringLiteral("Λιανικής"), QStringLiteral("Χονδρικής"), QStringLiteral("Τελ.Τιμή"), QStringLiteral("Μηδενική")};
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("Τιμή%1").arg(i, 2, 10, QLatin1Char('0'));
    names << QStringLiteral("Μέση τιμή");
    return names;
}

// The kind picks the table and the flag the entry: 1 and 2 share parties, 3 reads storage, 4 reads
// accounts. So flag 6 is "Εκκρεμή" for kind 1 but "Αναμενόμενα" for kind 3. An empty result stands
// alike for a flag outside 0 to 15, an unknown kind and a flag without a meaning.
QString flagMeaning(int kind, int flag)
{
    // The position in the array is the flag number, so blank entries must stay to keep the later
    // ones in place. This table and the next need all 16 entries, because they are indexed with no
    // test other than the range check below.
    static const char *const parties[] = {"",
                                          "Χρέωση",
                                          "Πίστωση",
                                          "Αρ.Τιμολογίων",
                                          "Αρ.Πιστωτικών",
                                          "Τζίρος",
                                          "Εκκρεμή",
                                          "Ληξιπρόθεσμα",
                                          "Αύξηση της εξοφλ.αξίας σχετικού παρ.",
                                          "Εξόφληση Παραστατικού",
                                          "Υπόλοιπο Ταμείου (-Π,+Χ)",
                                          "Report Ταμείου (πλην Μετρητών)",
                                          "Τζίρος Πωλητή",
                                          "Εξαργύρωση Bonus",
                                          "Αύξηση/Μείωση Bonus",
                                          ""};
    static const char *const storage[] = {"",
                                          "",
                                          "Ποσ. Εισαγωγών",
                                          "Ποσ. Εξαγωγών",
                                          "Αξίες Εισαγωγών",
                                          "Αξίες Εξαγωγών",
                                          "Αναμενόμενα",
                                          "Δεσμευμένα",
                                          "Επηρεάζει Ημερομηνίες",
                                          "Επηρεάζει τιμή αγοράς",
                                          "Επηρεάζει τιμή πώλησης",
                                          "Παραγωγή: - ανάλωση + επαναφορά",
                                          "Εξόφληση Παραστατικού",
                                          "Τιμολογημένη Ποσ.",
                                          "Ενδοδιακίνηση",
                                          ""};
    // Seven entries, for flags 0 to 6, which is why the case for kind 4 tests flag < 7 before it
    // reads the table.
    static const char *const accounts[] = {"", "Χρέωση", "Πίστωση", "Επηρεάζει Ημερ.", "Εκκρεμή", "Υπόλοιπο Ταμείου (-Π,+Χ)",
                                           "Report Ταμείου (πλην Μετρητών)"};
    if (flag < 0 || flag > 15)
        return {};
    switch (kind) {
    case 1:
    case 2:
        // Salesman turnover and bonus belong to customers only.
        if (kind == 2 && flag >= 12)
            return {};
        return QString::fromUtf8(parties[flag]);
    case 3: return QString::fromUtf8(storage[flag]);
    case 4: return flag < 7 ? QString::fromUtf8(accounts[flag]) : QString();
    default: return {};
    }
}

// Kind 1, flag 1 gives "1. Χρέωση". Without a meaning the number stands alone, so kind 2, flag 12
// gives "12" and the column still has a heading that tells it from the others.
QString flagCaption(int kind, int flag)
{
    const QString meaning = flagMeaning(kind, flag);
    return meaning.isEmpty() ? QString::number(flag) : QString::number(flag) + QStringLiteral(". ") + meaning;
}

// Collects the changed document codes that have neither a storage nor a customer movement kind;
// having one of the two is enough to be left out. The list has one entry for each such row, so an
// empty list means there is nothing to ask with noMovementKindsQuestion().
QStringList codesWithoutMovementKinds(const ScopedTable &codes)
{
    QStringList out;
    // Null and 0 both count as no kind chosen.
    const auto empty = [](const QVariant &v) { return v.isNull() || v.toLongLong() == 0; };
    for (int row = 0; row < codes.rowCount(); ++row) {
        if (!codes.isDirty(row))
            continue;
        if (!empty(codes.value(row, QStringLiteral("vouchercode_storageTransaction_id")))
            || !empty(codes.value(row, QStringLiteral("vouchercode_customerTransaction_id"))))
            continue;
        // The shortcut stands in when the description is empty or only spaces.
        QString name = codes.value(row, QStringLiteral("vouchercode_description")).toString().trimmed();
        if (name.isEmpty())
            name = codes.value(row, QStringLiteral("vouchercode_shortcut")).toString().trimmed();
        out << name;
    }
    return out;
}

// Meant for a non-empty list: codes named A and B appear as "A, B" after the colon, and the text
// ends by asking whether to save them as they are.
QString noMovementKindsQuestion(const QStringList &codes)
{
    return QStringLiteral("Δεν έχουν οριστεί κινήσεις αποθήκης και συναλλασσομένου για: %1.\nΝα αποθηκευτούν έτσι;")
        .arg(codes.join(QStringLiteral(", ")));
}

// Tells the user the consequence: documents of these types will be numbered but will move neither
// stock nor the customer's or supplier's card.
QString noMovementKindsDetail()
{
    return QStringLiteral("Τα παραστατικά αυτών των τύπων θα αριθμούνται αλλά δεν θα κινούν ούτε απόθεμα ούτε καρτέλα.");
}

// Lists what a flag may hold. Each list starts with an empty string for a flag that is not set,
// which flagItems() drops again. The test for flag 0 comes first and holds for every kind; after
// it only storage flags 8 and 9 have lists of their own. All other flags get plus and minus, even
// one without a meaning such as 15.
QStringList flagValues(int kind, int flag)
{
    if (flag == 0)
        return {QString(), QStringLiteral("+")};
    // The storage flag that flagMeaning() describes as affecting dates takes one of two numbers
    // and no sign.
    if (kind == 3 && flag == 8)
        return {QString(), QStringLiteral("1"), QStringLiteral("2")};
    // The storage flag for the purchase price has "*" as a third choice beside the two signs.
    if (kind == 3 && flag == 9)
        return {QString(), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*")};
    return {QString(), QStringLiteral("+"), QStringLiteral("-")};
}

} // namespace kovira::reference
