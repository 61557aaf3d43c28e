/*
 * Refuses a procedure call that names rows of a company other than the acting user's. A table of
 * id kinds supplies the SQL that finds the company owning a row. CompanyCheck gathers ids from a
 * call's declared parameters, records, id lists and scratch slot, asks for their owners as scalar
 * subqueries and compares the answers with the company in the user's record. The lookups run at
 * once in the constructor, or wait: a select of the body carries them through columns() and
 * take(), and run() settles what is still owed. Scopes and waits must be declared before a thread
 * first checks the procedure, because its plan is then kept.
 */
#include "database/CompanyScope.h"
#include "database/CompanyCheckWait.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kovira {

namespace {

// The nouns are Greek literals, so the bytes are decoded as UTF-8. The result is a copy, which
// lets callers pass a buffer that dies soon after, such as the join text of viaManufacturerType.
QString s(const char *text) { return QString::fromUtf8(text); }

// A row whose table has its own company column.
IdKindInfo direct(IdKind kind, const char *noun, const char *table, const char *key, const char *company)
{
    const QString t = s(table), k = s(key), c = s(company);
    // For Shops the first statement reads "SELECT shop_company_id FROM Shops WHERE shop_id = :id".
    // lookupColumns replaces the text ":id" in it with a placeholder or column of its own, so that
    // text must stay exactly as it is. A missing row and a row whose company is NULL both come out
    // as null, and verify() treats them alike.
    return {kind, s(noun), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(c, t, k),
            QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = :company").arg(k, t, c),
            QStringLiteral("SELECT * FROM %1 WHERE %2 = :company ORDER BY %3").arg(t, c, k)};
}

// A row that belongs to its parent's company: `join` names the parent as p and the row as r.
IdKindInfo viaParent(IdKind kind, const char *noun, const char *table, const char *key, const char *join, const char *company)
{
    const QString t = s(table), k = s(key), j = s(join), c = s(company);
    // A row whose parent is missing answers -1: its owner cannot be found, and it is refused.
    static const QRegularExpression parentKey(QStringLiteral("\\bON\\s+p\\.(\\w+)"));
    // Takes the parent's key from the join text: "Customers p ON p.Customer_id =
    // r.Branch_Customer_id" gives Customer_id. In a two-step join the "ON t." part does not match,
    // so the key is still that of p. A join must therefore call the owning table p and write its
    // key first after ON, or the CASE below gets no column name.
    const QString pk = parentKey.match(j).captured(1);
    // The owner lookup uses LEFT JOIN so that a row without its parent still returns something,
    // the -1 that verify() refuses. With an inner join it would return no row, which counts as a
    // row for the body to report. The two statements by company filter on p, so rows without a
    // parent drop out of them.
    return {kind, s(noun),
            QStringLiteral("SELECT CASE WHEN p.%1 IS NULL THEN -1 ELSE p.%2 END FROM %3 r LEFT JOIN %4 WHERE r.%5 = :id").arg(pk, c, t, j, k),
            QStringLiteral("SELECT MIN(r.%1) FROM %2 r JOIN %3 WHERE p.%4 = :company").arg(k, t, j, c),
            QStringLiteral("SELECT r.* FROM %1 r JOIN %2 WHERE p.%3 = :company ORDER BY r.%4").arg(t, j, c, k)};
}

// A row of a manufacturer's type (a lens price-list row): its company is the manufacturer's.
IdKindInfo viaManufacturerType(IdKind kind, const char *noun, const char *table, const char *key, const char *typeColumn)
{
    // Reaches the company in two steps, from the row to its type t and from the type to the
    // manufacturer p. If either is missing, p's key is null and the owner lookup answers -1.
    const QByteArray join = QByteArrayLiteral("ProductsManufacturersTypes t ON t.ManufacturerType_id = r.") + typeColumn
                            + " LEFT JOIN ProductsManufacturers p ON p.manufacturer_id = t.ManufacturerType_ProductManufacturer_id";
    return viaParent(kind, noun, table, key, join.constData(), "manufacturer_company_id");
}

// One entry per kind that can be looked up. The noun carries its Greek article because the
// refusals insert it in the middle of a sentence. In a viaParent entry the last argument is a
// column of p, not of the row's own table. idKindInfo returns the first entry of a kind, so a
// second entry for the same kind would have no effect there.
QList<IdKindInfo> buildKinds()
{
    return {
        direct(IdKind::User, "ο χρήστης", "Security_Users", "Security_User_id", "Security_User_Company_ID"),
        direct(IdKind::UserGroup, "η ομάδα χρηστών", "Security_UsersGroups", "Security_usergroup_id", "Security_userGroup_Company_ID"),
        viaParent(IdKind::UserParameter, "η παράμετρος χρήστη", "Security_UsersParameters", "Security_UserParameter_id",
                  "Security_Users p ON p.Security_User_id = r.Security_UserParameter_User_id", "Security_User_Company_ID"),
        direct(IdKind::Shop, "το κατάστημα", "Shops", "shop_id", "shop_company_id"),
        direct(IdKind::Storage, "η αποθήκη", "ShopsStorages", "storage_ID", "storage_Company_ID"),
        direct(IdKind::Customer, "ο συναλλασσόμενος", "Customers", "Customer_id", "Customer_Company_ID"),
        direct(IdKind::CustomerGroup, "η ομάδα πελατών", "CustomersGroups", "CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::CustomerGroupAgreement, "η συμφωνία ομάδας", "CustomersGroupsAgreements", "CustomerGroupAgreement_id",
                  "CustomersGroups p ON p.CustomerGroup_id = r.CustomerGroupAgreement_CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::CustomerGroupRestriction, "ο περιορισμός ομάδας", "CustomersGroupsRestrictions", "CustomerGroupRestriction_id",
                  "CustomersGroups p ON p.CustomerGroup_id = r.CustomerGroupRestriction_CustomerGroup_id", "CustomerGroup_company_id"),
        viaParent(IdKind::Branch, "το υποκατάστημα", "Branches", "Branch_id", "Customers p ON p.Customer_id = r.Branch_Customer_id",
                  "Customer_Company_ID"),
        viaParent(IdKind::BranchContact, "η επαφή", "BranchesContacts", "BranchContact_id",
                  "Customers p ON p.Customer_id = r.BranchContact_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPhone, "το τηλέφωνο", "CustomersPhones", "CustomerPhone_id",
                  "Customers p ON p.Customer_id = r.CustomerPhone_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerContract, "η σύμβαση", "CustomersContracts", "CustomerContract_id",
                  "Customers p ON p.Customer_id = r.CustomerContract_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerProduct, "το προϊόν πελάτη", "CustomersProducts", "CustomerProduct_id",
                  "Customers p ON p.Customer_id = r.CustomerProduct_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerWork, "η εργασία", "CustomersWorks", "CustomerWork_id",
                  "Customers p ON p.Customer_id = r.CustomerWork_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerComment, "η παρατήρηση", "CustomersComments", "CustomerComment_id",
                  "Customers p ON p.Customer_id = r.CustomerComment_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerCall, "η κλήση", "CustomersCalls", "CustomerCall_id",
                  "Customers p ON p.Customer_id = r.CustomerCall_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerFile, "το αρχείο πελάτη", "CustomersFiles", "CustomerFile_id",
                  "Customers p ON p.Customer_id = r.CustomerFile_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerAgreement, "η συμφωνία πελάτη", "CustomersAgreements", "CustomerAgreement_id",
                  "Customers p ON p.Customer_id = r.CustomerAgreement_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerRelative, "ο συγγενής", "CustomersRelatives", "CustomerRelative_id",
                  "Customers p ON p.Customer_id = r.CustomerRelative_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerCrmApp, "η επαφή CRM", "CustomersCrmApps", "CustomerCrmApp_id",
                  "Customers p ON p.Customer_id = r.CustomerCrmApp_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerCrmContact, "το πρόσωπο επαφής", "CustomersCrmContacts", "CustomerCrmContact_id",
                  "Customers p ON p.Customer_id = r.CustomerCrmContact_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerCommentDetail, "το σχόλιο", "CustomersCommentsDetails", "CustomerCommentDetail_id",
                  "CustomersComments t ON t.CustomerComment_id = r.CustomerCommentDetail_CustomerComment_id"
                  " LEFT JOIN Customers p ON p.Customer_id = t.CustomerComment_Customer_id",
                  "Customer_Company_ID"),
        viaParent(IdKind::CustomerPrescription, "η συνταγή", "CustomersPrescriptions", "CustomerPrescription_id",
                  "Customers p ON p.Customer_id = r.CustomerPrescription_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerHearing, "η ακοομετρία", "CustomersHearings", "CustomerHearing_ID",
                  "Customers p ON p.Customer_id = r.CustomerHearing_Customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerHistory, "το ιστορικό", "customershistory", "history_id",
                  "Customers p ON p.Customer_id = r.history_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerTest, "η δοκιμή", "customersTests", "customertest_id",
                  "Customers p ON p.Customer_id = r.Customertest_Customer_ID", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPointTest, "η εξέταση 21 σημείων", "CustomersPointsTests", "CustomerPointTest_id",
                  "Customers p ON p.Customer_id = r.CustomerPointTest_customer_id", "Customer_Company_ID"),
        viaParent(IdKind::CustomerMeasurement, "η μέτρηση", "CustomersMeasurements", "CustomerMeasurement_ID",
                  "Customers p ON p.Customer_id = r.CustomerMeasurement_Customer_ID", "Customer_Company_ID"),
        viaParent(IdKind::CustomerPressure, "η μέτρηση πίεσης", "CustomersPressures", "CustomerPressure_ID",
                  "Customers p ON p.Customer_id = r.CustomerPressure_Customer_ID", "Customer_Company_ID"),
        direct(IdKind::Product, "το είδος", "Products", "product_id", "product_company_id"),
        direct(IdKind::Category, "η κατηγορία", "ProductsCategories", "productcategory_id", "productCategory_Company_ID"),
        direct(IdKind::Manufacturer, "ο κατασκευαστής", "ProductsManufacturers", "manufacturer_id", "manufacturer_company_id"),
        viaParent(IdKind::ManufacturerType, "ο τύπος κατασκευαστή", "ProductsManufacturersTypes", "ManufacturerType_id",
                  "ProductsManufacturers p ON p.manufacturer_id = r.ManufacturerType_ProductManufacturer_id", "manufacturer_company_id"),
        viaParent(IdKind::GlAdd, "η πρόσθετη αξία", "GlsAdds", "GlAdd_id", "ProductsManufacturers p ON p.manufacturer_id = r.GlAdd_Manufacturer_id",
                  "manufacturer_company_id"),
        viaManufacturerType(IdKind::GlAddConnect, "η πρόσθετη αξία τύπου", "GlsAddsConnect", "GlAddConnect_id", "GlAddConnect_manufacturerType_id"),
        viaParent(IdKind::GlCategory, "η κατηγορία τιμοκαταλόγου", "GlsCategories", "GlCategory_id",
                  "ProductsManufacturers p ON p.manufacturer_id = r.GlCategory_Manufacturer_id", "manufacturer_company_id"),
        viaManufacturerType(IdKind::GlCategoryConnect, "η κατηγορία τύπου", "GlsCategoriesConnect", "GlCategoryConnect_id", "GlCategoryConnect_manufacturerType_id"),
        viaManufacturerType(IdKind::GlPrice, "η τιμή τύπου", "GlsPrices", "GlPrice_id", "GlPrice_manufacturerType_id"),
        viaParent(IdKind::CustomerPrescriptionAdd, "η πρόσθετη αξία συνταγής", "CustomersPrescriptionsAdds", "CustomerPrescriptionAdd_id",
                  "CustomersPrescriptions t ON t.CustomerPrescription_id = r.CustomerPrescriptionAdd_CustomerPrescription_id"
                  " LEFT JOIN Customers p ON p.Customer_id = t.CustomerPrescription_customer_id",
                  "Customer_Company_ID"),
        viaParent(IdKind::CustomerPrescriptionImage, "η εικόνα συνταγής", "CustomersPrescriptionsImages", "CustomerPrescriptionImage_id",
                  "CustomersPrescriptions t ON t.CustomerPrescription_id = r.CustomerPrescriptionImage_CustomerPrescription_id"
                  " LEFT JOIN Customers p ON p.Customer_id = t.CustomerPrescription_customer_id",
                  "Customer_Company_ID"),
        direct(IdKind::Voucher, "το παραστατικό", "Vouchers", "Voucher_id", "Voucher_Company_ID"),
        viaParent(IdKind::VoucherLine, "η γραμμή παραστατικού", "VouchersDetails", "VoucherDetail_id",
                  "Vouchers p ON p.Voucher_id = r.voucherdetail_voucher_id", "Voucher_Company_ID"),
        direct(IdKind::VoucherCode, "ο κωδικός παραστατικού", "VouchersCodes", "vouchercode_id", "vouchercode_company_id"),
        viaParent(IdKind::ScratchLine, "η γραμμή", "VouchersDetailsTemp", "VoucherDetail_id",
                  "Security_Users p ON p.Security_User_id = r.voucherdetail_user_id", "Security_User_Company_ID"),
        direct(IdKind::Transaction, "η κίνηση", "Transactions", "transaction_id", "Transaction_Company_ID"),
        viaParent(IdKind::TransactionAccount, "ο λογαριασμός κίνησης", "TransactionsAccounts", "TransactionAccount_id",
                  "Transactions p ON p.transaction_id = r.TransactionAccount_Transaction_id", "Transaction_Company_ID"),
        direct(IdKind::Salesman, "ο πωλητής", "Salesmen", "salesman_id", "salesman_Company_ID"),
        viaParent(IdKind::SalesmanCategoryCommission, "η προμήθεια πωλητή", "SalesmenCategoriesCommissions", "SalesmanCategoryCommission_id",
                  "Salesmen p ON p.salesman_id = r.SalesmanCategoryCommission_Salesman_id", "salesman_Company_ID"),
        viaParent(IdKind::SalesmanManufTypesCommission, "η προμήθεια πωλητή", "SalesmenManufTypesCommissions", "SalesmanManufTypesCommission_id",
                  "Salesmen p ON p.salesman_id = r.SalesmanManufTypesCommission_Salesman_id", "salesman_Company_ID"),
        direct(IdKind::VatState, "το καθεστώς ΦΠΑ", "Vatstates", "vatstate_id", "Vatstate_Company_ID"),
        direct(IdKind::Employee, "ο εργαζόμενος", "Employees", "Employee_id", "Employee_Company_id"),
        direct(IdKind::EmployeeTransaction, "η κίνηση εργαζομένου", "EmployeesTransactions", "EmployeeTransaction_id",
               "EmployeeTransaction_Company_id"),
        direct(IdKind::Bank, "η τράπεζα", "Banks", "bank_id", "bank_company_id"),
        viaParent(IdKind::BankBranch, "το κατάστημα τράπεζας", "BanksBranches", "BankBranch_id", "Banks p ON p.bank_id = r.BankBranch_bank_id",
                  "bank_company_id"),
        viaParent(IdKind::BankCreditCard, "η κάρτα τράπεζας", "BanksCreditCards", "BankCreditCard_id",
                  "Banks p ON p.bank_id = r.BankCreditCard_bank_id", "bank_company_id"),
        direct(IdKind::Bill, "το αξιόγραφο", "Bills", "bill_id", "bill_Company_ID"),
        direct(IdKind::Code, "η κωδικοποίηση", "codes", "Code_ID", "Code_Company_ID"),
        direct(IdKind::CompanyAccount, "ο λογαριασμός εταιρείας", "CompaniesAccounts", "CompanyAccount_id", "CompanyAccount_Company_id"),
        direct(IdKind::StorageTransaction, "η κίνηση αποθήκης", "StoragesTransactions", "StorageTransaction_id", "StorageTransaction_Company_id"),
        direct(IdKind::CustomerMovement, "η κίνηση συναλλασσομένου", "CustomersTransactions", "CustomerTransaction_id", "CustomerTransaction_Company_id"),
        direct(IdKind::VoucherStatic, "το παραστατικό", "Vouchers", "Voucher_StaticID", "Voucher_Company_ID"),
        direct(IdKind::BankAccount, "ο τραπεζικός λογαριασμός", "LogariasmoiBanks", "LogariasmosBank_id", "LogariasmosBank_Company_id"),
        direct(IdKind::MoneyAccount, "ο λογαριασμός", "Logariasmoi", "Logariasmos_id", "Logariasmos_Company_ID"),
        viaParent(IdKind::MoneyMovement, "η κίνηση λογαριασμού", "LogariasmoiTransactions", "LogariasmosTransaction_id",
                  "Logariasmoi p ON p.Logariasmos_id = r.LogariasmosTransaction_Logariasmos_ID", "Logariasmos_Company_ID"),
        direct(IdKind::BankMovement, "η κίνηση τραπεζικού λογαριασμού", "LogariasmoiBanksTransactions", "LogariasmosBankTransaction_id",
               "LogariasmosBankTransaction_company_id"),
        direct(IdKind::PaymentWay, "ο τρόπος πληρωμής", "PaymentWays", "paymentway_id", "paymentway_company_id"),
        viaParent(IdKind::SettlementLine, "η εξοφλητική κίνηση", "VouchersCreateTransactions", "VoucherCreateTransaction_id",
                  "Vouchers p ON p.Voucher_StaticID = r.VoucherCreateTransaction_Voucher_StaticID", "Voucher_Company_ID"),
        viaParent(IdKind::GiftCertLine, "η δωροεπιταγή του παραστατικού", "VouchersCreateGiftsCerts", "VoucherCreateGiftCert_id",
                  "Vouchers p ON p.Voucher_id = r.VoucherCreateGiftCert_Voucher_id", "Voucher_Company_ID"),
        viaParent(IdKind::Log, "η εγγραφή ημερολογίου", "Logs", "Log_id", "Security_Users p ON p.Security_User_id = r.Log_User_id",
                  "Security_User_Company_ID"),
        direct(IdKind::Parameter, "η παράμετρος", "Parameters", "parameter_id", "parameter_company_id"),
        direct(IdKind::StorageCalendar, "το ημερολόγιο αποθήκης", "CalendarsStorages", "CalendarStorage_id", "CalendarStorage_company_id"),
        viaParent(IdKind::AccountHeader, "το άρθρο λογιστικής", "AccountsHeaders", "AccountHeader_id",
                  "VouchersCodes p ON p.vouchercode_id = r.AccountHeader_VoucherCode_id", "vouchercode_company_id"),
        viaParent(IdKind::CostFolder, "ο φάκελος κοστολόγησης", "CostsFolders", "CostFolder_id",
                  "VouchersCodes p ON p.vouchercode_id = r.CostFolder_VoucherCode_id", "vouchercode_company_id"),
    };
}

// Maps a list kind to the kind of its elements. None means the kind is not a list, and the
// CompanyCheck constructor then reads the parameter as a single id.
IdKind elementOf(IdKind list)
{
    switch (list) {
    case IdKind::VoucherList:
        return IdKind::Voucher;
    case IdKind::VoucherCodeList:
        return IdKind::VoucherCode;
    case IdKind::ShopList:
        return IdKind::Shop;
    default:
        return IdKind::None;
    }
}

// The kind of a record column, from its name ("voucher_customer_branch_id" → Branch).
IdKind columnKind(const QString &column)
{
    // The first suffix that matches wins, so a longer name must stand before a shorter one it ends
    // with: "glcategory_id" also ends with "category_id" and would otherwise be looked up among
    // the product categories.
    static const QList<QPair<QString, IdKind>> suffixes{
        {QStringLiteral("customergroup_id"), IdKind::CustomerGroup},
        // The price lists' own ids, before the product kinds their names end like.
        {QStringLiteral("glcategory_id"), IdKind::GlCategory},
        {QStringLiteral("gladd_id"), IdKind::GlAdd},
        {QStringLiteral("salesman_id"), IdKind::Salesman},
        {QStringLiteral("employee_id"), IdKind::Employee},
        {QStringLiteral("storage_id"), IdKind::Storage},
        {QStringLiteral("vouchercode_id"), IdKind::VoucherCode},
        {QStringLiteral("branch_id"), IdKind::Branch},
        {QStringLiteral("vatstate_id"), IdKind::VatState},
        {QStringLiteral("category_id"), IdKind::Category},
        {QStringLiteral("manufacturertype_id"), IdKind::ManufacturerType},
        {QStringLiteral("manufacturer_id"), IdKind::Manufacturer},
        {QStringLiteral("supplier_id"), IdKind::Customer},
        {QStringLiteral("customer_id"), IdKind::Customer},
        {QStringLiteral("product_id"), IdKind::Product},
        {QStringLiteral("shop_id"), IdKind::Shop},
        {QStringLiteral("transaction_id"), IdKind::Transaction},
        {QStringLiteral("bill_bank_id"), IdKind::Bank},
        {QStringLiteral("companyaccount_id"), IdKind::CompanyAccount},
    };
    // Columns whose name ends like a kind's but name a row of a table the companies share:
    // the categories of money accounts and the optical lookups of a product.
    static const QHash<QString, IdKind> exact{
        {QStringLiteral("logariasmos_category_id"), IdKind::None},
        {QStringLiteral("product_skeletoi_category_id"), IdKind::None},
        {QStringLiteral("product_hliou_category_id"), IdKind::None},
    };
    // The names in both tables are lower case, so the column is lowered before it is compared.
    const QString c = column.toLower();
    // The exact names come before the suffixes: "logariasmos_category_id" stops here with None,
    // while the loop below would make it a Category and test it against the wrong table.
    if (const auto it = exact.constFind(c); it != exact.cend())
        return *it;
    for (const auto &[suffix, kind] : suffixes)
        if (c.endsWith(suffix))
            return kind;
    // A column that matches nothing is not checked at all. A new id column in a record needs a
    // name that ends like one of the suffixes, or an entry of its own.
    return IdKind::None;
}

// For an id whose owner was found and is another company, or whose row in the scratch slot is. The
// message says in Greek that the action was cancelled because the named row does not belong to the
// user's company, and that nothing was recorded. That last sentence holds only if the check is
// settled before the body writes.
[[noreturn]] void refuseForeign(const Procedure &proc, const QString &noun, qint64 id)
{
    throw DbError(DbError::Kind::Procedure,
                  QStringLiteral("Η ενέργεια ακυρώθηκε: %1 με α/α %2 δεν ανήκει στην εταιρεία του χρήστη (%3). Δεν καταχωρήθηκε τίποτα.")
                      .arg(noun)
                      .arg(id)
                      .arg(proc.name),
                  ForeignIdRefused);
}

// For an owner that cannot be found: a row whose parent is missing, or a scratch slot under a user
// that does not exist. It has its own code, so a caller can tell this case from an id of another
// company.
[[noreturn]] void refuseUnknownOwner(const Procedure &proc, const QString &noun, qint64 id)
{
    throw DbError(DbError::Kind::Procedure,
                  QStringLiteral("Η ενέργεια ακυρώθηκε: %1 με α/α %2 δεν βρέθηκε στην εταιρεία του χρήστη (%3). Δεν καταχωρήθηκε τίποτα.")
                      .arg(noun)
                      .arg(id)
                      .arg(proc.name),
                  OwnerNotFoundRefused);
}

using Check = CompanyCheckItem;

constexpr int PerStatement = 24; // scalar subqueries, a few dozen at most per statement

// The lookups of a call (the acting user's company first, unless known), as columns of one
// row of scalar subqueries. Their placeholders have names of their own, so that a body's
// select can carry them beside its own.
QStringList lookupColumns(qint64 user, bool userKnown, QList<Check> &checks, Binds &binds)
{
    // The names built from this prefix must not clash with each other or with the body's. With the
    // user's lookup first, a plain id then gets kvck_i1 and a scratch column after it kvck_s2u,
    // kvck_s2k and kvck_s2c, the number being the position in the column list.
    const QString prefix = QStringLiteral("kvck_");
    QStringList columns;
    // When present, the user's company is column 0, where verify() reads it, and the items start
    // at 1. When it is known already the items start at 0. Both sides go by the same m_userKnown,
    // so it must not change between building the columns and verifying them.
    if (!userKnown) {
        // 0 for a user without a company, null for none at all.
        columns << QStringLiteral("(SELECT COALESCE(Security_User_Company_ID, 0) FROM Security_Users WHERE Security_User_id = :%1u)").arg(prefix);
        binds.add(prefix + u'u', user);
    }
    for (Check &c : checks) {
        // A company parameter has no info and needs no lookup, because verify() compares it
        // directly with the acting company.
        if (!c.info)
            continue;
        if (const ScratchColumn *sc = c.scratch) {
            // The first id of the column in the caller's slot whose row is another company's.
            const QString n = QStringLiteral("%1s%2").arg(prefix).arg(columns.size());
            // The owner lookup is turned into a correlated subquery: ":id" becomes the slot row's
            // own id column, so the owner is found for each row of the slot. The alias kvs keeps
            // clear of r, p and t, which the owner statements use.
            QString owner = c.info->ownerSql;
            owner.replace(QLatin1String(":id"), QStringLiteral("kvs.") + s(sc->column));
            c.column = int(columns.size());
            // With the user in company 3 and a slot holding products 12 of company 3 and 7 of
            // company 5, this answers 7; with no foreign id it answers null. An owner of NULL
            // makes the <> comparison unknown, so shared and missing rows are not picked, while an
            // owner of -1 is. The acting company is read again inside the subquery, since the
            // statement cannot use the result of its own first column.
            columns << QStringLiteral("(SELECT MIN(kvs.%1) FROM %2 kvs WHERE kvs.%3 = :%4u AND kvs.%5 = :%4k AND kvs.%1 > 0"
                                      " AND (%6 LIMIT 1) <> COALESCE((SELECT Security_User_Company_ID FROM Security_Users"
                                      " WHERE Security_User_id = :%4c), 0))")
                           .arg(s(sc->column), s(sc->table), s(sc->user), n, s(sc->session), owner);
            binds.add(n + u'u', user);
            binds.add(n + u'k', c.key);
            binds.add(n + u'c', user);
            continue;
        }
        const QString name = QStringLiteral("%1i%2").arg(prefix).arg(columns.size());
        QString sql = c.info->ownerSql;
        sql.replace(QLatin1String(":id"), u':' + name);
        // Remembers where this item's answer will stand, so verify() can find it although the
        // items without a lookup take no column.
        c.column = int(columns.size());
        columns << u'(' + sql + QStringLiteral(" LIMIT 1)"); // a static id names every version of a document
        binds.add(name, c.id);
    }
    return columns;
}

// Every lookup in as few round trips as the limit per statement allows.
QVariantList lookUp(Database &db, const QStringList &columns, const Binds &binds)
{
    QVariantList values;
    // Fifty lookups make three statements, of 24, 24 and 2 columns. An empty list makes none and
    // returns no values.
    for (qsizetype from = 0; from < columns.size(); from += PerStatement) {
        const QStringList part = columns.mid(from, PerStatement);
        QSqlQuery &q = db.exec(QStringLiteral("SELECT ") + part.join(QStringLiteral(", ")), binds);
        const bool row = q.next();
        // A part that returned no row still adds one empty value per column. Without them the
        // answers of later parts would move forward and be read for the wrong items.
        for (int i = 0; i < part.size(); ++i)
            values << (row ? q.value(i) : QVariant());
        // The query is a reference obtained from the database object, so its result is released
        // before the next part runs.
        q.finish();
    }
    return values;
}

// Shared by all threads and not locked, so it may only be read once calls are running.
QHash<QString, bool> &waiting()
{
    static QHash<QString, bool> all; // keyed by the lower-cased procedure name, filled at start-up
    return all;
}

// columns() numbers this alias from 0 and take() recognises its columns by the same names, so the
// two must stay in step. A body's select must not use these names at its end for anything else.
const QString kCheckAlias = QStringLiteral("kv_check");

} // namespace

namespace {
QHash<QString, ProcedureScope> &scopes()
{
    static QHash<QString, ProcedureScope> all; // keyed by the lower-cased procedure name
    return all;
}
} // namespace

// Null for a procedure that was never declared. The pointer leads into the hash, where a later
// declaration can move the entries, so it should be used at once and not stored.
const ProcedureScope *procedureScope(const QString &procedure)
{
    auto it = scopes().constFind(procedure.toLower());
    return it == scopes().constEnd() ? nullptr : &*it;
}

// A second declaration under the same name, in whatever letter case, replaces the first.
void declareProcedureScope(const QString &procedure, ProcedureScope scope) { scopes().insert(procedure.toLower(), std::move(scope)); }

// Turns the written name of a kind into its value. The names come from the same macro list as the
// values, so a new kind is known here without a second list to keep. The match is exact in letter
// case, and an unknown name throws rather than becoming None, which would leave the parameter
// unchecked.
IdKind idKindNamed(const char *name)
{
    static const QHash<QString, IdKind> byName = [] {
        QHash<QString, IdKind> all;
#define KOVIRA_ID_KIND_NAME(NAME) all.insert(QStringLiteral(#NAME), IdKind::NAME);
        KOVIRA_ID_KINDS(KOVIRA_ID_KIND_NAME)
#undef KOVIRA_ID_KIND_NAME
        return all;
    }();
    const auto it = byName.constFind(QString::fromUtf8(name));
    if (it == byName.constEnd())
        throw std::logic_error(std::string("no id kind is named ") + name);
    return *it;
}

// The id columns of the scratch tables, each with the columns that hold the slot's user and
// session. A call with a scratch key checks all nine, so with the user's own lookup it uses ten of
// the 24 columns of a statement. A new id column in a scratch table must be added here to be
// checked.
const QList<ScratchColumn> &scratchColumns()
{
    static const QList<ScratchColumn> columns{
        {"VouchersDetailsTemp", "voucherdetail_user_id", "voucherdetail_session", "voucherdetail_product_id", IdKind::Product},
        {"VouchersDetailsTemp", "voucherdetail_user_id", "voucherdetail_session", "voucherdetail_vatstate_id", IdKind::VatState},
        {"VouchersDetailsTemp", "voucherdetail_user_id", "voucherdetail_session", "voucherdetail_storage_id", IdKind::Storage},
        {"VouchersDetailsTemp", "voucherdetail_user_id", "voucherdetail_session", "voucherdetail_voucher_id", IdKind::Voucher},
        {"VouchersChargesTemp", "vouchercharge_user_id", "vouchercharge_session", "vouchercharge_voucherstatic_id", IdKind::VoucherStatic},
        {"VouchersSNsTemp", "VoucherSN_user_id", "VoucherSN_session", "VoucherSN_Product_id", IdKind::Product},
        {"VouchersSNsTemp", "VoucherSN_user_id", "VoucherSN_session", "VoucherSN_Voucher_StaticID", IdKind::VoucherStatic},
        {"VouchersAddsTemp", "VoucherAdd_user_id", "VoucherAdd_session", "VoucherAdd_VoucherStatic_id", IdKind::VoucherStatic},
        {"VouchersAddsTemp", "VoucherAdd_user_id", "VoucherAdd_session", "VoucherAdd_Employee_id", IdKind::Employee},
    };
    return columns;
}

const QList<IdKindInfo> &idKinds()
{
    // Built on first use and never changed afterwards, so the pointers that idKindInfo hands out
    // and the check items keep stay valid.
    static const QList<IdKindInfo> kinds = buildKinds();
    return kinds;
}

// Null for kinds that have no table entry, such as None, Company, ActingUser, Record and the
// lists. The callers here then make no lookup.
const IdKindInfo *idKindInfo(IdKind kind)
{
    for (const IdKindInfo &k : idKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

void waitForCompanyCheck(const QString &procedure) { waiting().insert(procedure.toLower(), true); }

bool waitsForCompanyCheck(const QString &procedure)
{
    const auto &all = waiting();
    return !all.isEmpty() && all.contains(procedure.toLower());
}

namespace {
// The waiting check of each connection's running body (a connection belongs to one thread).
thread_local QHash<const Database *, CompanyCheck *> waitingChecks;
} // namespace

// The check is found by the address of its connection, on the thread that runs the body. Null
// means that nothing is waiting there.
CompanyCheck *waitingCheck(const Database &db)
{
    if (waitingChecks.isEmpty())
        return nullptr;
    return waitingChecks.value(&db);
}

// Puts `check` in place for one call and keeps what was there before. A null check hides the outer
// one, so an inner call that owes nothing cannot carry or settle its caller's check by mistake.
// The previous entry is read before the hash is changed.
WaitingCheck::WaitingCheck(const Database &db, CompanyCheck *check) : m_db(db), m_before(waitingCheck(db))
{
    if (check)
        waitingChecks.insert(&db, check);
    else
        waitingChecks.remove(&db);
}

// Puts back the outer call's check, or removes the entry if there was none, also when the body
// ends by an exception. The objects must end in the reverse order of their creation and on the
// same thread, as local variables do; otherwise an ended check's pointer could be left in the
// hash.
WaitingCheck::~WaitingCheck()
{
    if (m_before)
        waitingChecks.insert(&m_db, m_before);
    else
        waitingChecks.remove(&m_db);
}

namespace {

// What the check of a procedure's calls needs from its declaration, found once per thread
// rather than by lower-cased names on every call.
struct CheckPlan {
    QString name;
    qsizetype params = 0;
    bool declared = false;
    bool waits = false;
    // None for a parameter that needs no check, or one the declaration does not mention.
    std::vector<IdKind> kinds; // by parameter position
    // Its value stays -1 when there is no such parameter, and the slot is then not looked at.
    qsizetype scratchKey = -1; // the @Scratch_Key parameter: the call works on the caller's scratch slot
};

// The plan is found by the address of the procedure object, so the hot path lowers no names. Each
// thread builds its own and needs no lock. The reference stays valid while other plans are added,
// because unordered_map does not move its elements.
const CheckPlan &planOf(const Procedure &proc)
{
    thread_local std::unordered_map<const Procedure *, CheckPlan> plans;
    const auto it = plans.find(&proc);
    // Another procedure object may later stand at the same address, so the name and the number of
    // parameters are compared before a kept plan is used. A change that alters neither, such as a
    // new declaration of the scope, is not noticed.
    if (it != plans.end() && it->second.params == proc.params.size() && it->second.name == proc.name)
        return it->second;
    CheckPlan plan;
    plan.name = proc.name;
    plan.params = proc.params.size();
    const ProcedureScope *declared = procedureScope(proc.name);
    plan.declared = declared != nullptr;
    plan.waits = plan.declared && waitsForCompanyCheck(proc.name);
    plan.kinds.assign(size_t(plan.params), IdKind::None);
    if (declared)
        for (qsizetype i = 0; i < plan.params; ++i) {
            // The declared kinds are looked up by lower-cased parameter name, so a scope must be
            // written with lower-case keys. A key that matches no parameter leaves that parameter
            // at None, and it is not checked.
            plan.kinds[size_t(i)] = declared->kinds.value(proc.params.at(i).name.toLower(), IdKind::None);
            if (proc.params.at(i).name.compare(QLatin1String("@Scratch_Key"), Qt::CaseInsensitive) == 0)
                plan.scratchKey = i;
        }
    return plans[&proc] = std::move(plan);
}

} // namespace

// Collects what must be checked and either settles it here, throwing on a refusal, or leaves it
// owed. `values` may be changed: a company parameter left out gets the acting company. `cache`
// maps user ids to company ids and saves the user's lookup on later calls.
CompanyCheck::CompanyCheck(Database &db, const Procedure &proc, QVariantMap &values, QHash<qint64, qint64> &cache)
    : m_db(db), m_proc(proc), m_cache(cache)
{
    const CheckPlan &plan = planOf(proc);
    // A procedure without a declaration is not checked and its values stay as they are.
    if (!plan.declared)
        return;
    const qsizetype count = plan.params;
    const std::vector<IdKind> &kinds = plan.kinds;
    // The acting company comes from the acting user's record, never from the caller.
    // `values` is keyed by the declared names.
    for (qsizetype i = 0; i < count; ++i) {
        if (kinds[size_t(i)] != IdKind::ActingUser)
            continue;
        m_hasActor = true;
        // A missing or non-numeric user becomes 0. The acting company is then 0 as well, so an id
        // owned by a real company is refused.
        m_user = values.value(proc.params.at(i).name).toLongLong();
        break;
    }

    // Accepts "3, 7, 12" and a trailing comma, as in "3,7,", but no sign, no leading comma and no
    // empty element in the middle.
    static const QRegularExpression idList(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*,?\\s*$"));
    bool fills = false; // a company parameter left out, to be filled from the lookup
    for (qsizetype i = 0; i < count; ++i) {
        const ParamSpec &p = proc.params.at(i);
        const IdKind declaredKind = kinds[size_t(i)];
        // An output parameter carries nothing in from the caller, so there is no id to check.
        if (declaredKind == IdKind::None || declaredKind == IdKind::ActingUser || p.direction == ParamSpec::Out)
            continue;
        const QVariant value = values.value(p.name);
        if (declaredKind == IdKind::Company) {
            // Without an acting user there is no company to compare with, so the parameter is left
            // alone. The item has no info, which marks it as a company, and keeps the parameter's
            // name so that verify() can fill it in.
            if (m_hasActor) {
                const qint64 given = value.isNull() ? 0 : value.toLongLong();
                m_items << Check{nullptr, given, p.name};
                fills = fills || given <= 0;
            }
            continue;
        }
        if (declaredKind == IdKind::Record) {
            // A record's columns are checked by name: "voucher_customer_id" with 41 becomes a
            // Customer lookup for 41. Values that are not numbers, and ids of 0 or less, which
            // name no row, are passed over.
            const QVariantMap record = value.toMap();
            for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
                const IdKind kind = columnKind(it.key());
                bool ok = false;
                const qint64 id = it.value().toLongLong(&ok);
                if (const IdKindInfo *info = kind == IdKind::None || !ok || id <= 0 ? nullptr : idKindInfo(kind))
                    m_items << Check{info, id, {}};
            }
            continue;
        }
        QList<qint64> ids;
        IdKind kind = declaredKind;
        // A list kind is replaced by its element kind, and each id of the text becomes an item of
        // its own with its own lookup.
        if (const IdKind element = elementOf(declaredKind); element != IdKind::None) {
            kind = element;
            const QString text = value.toString();
            if (text.trimmed().isEmpty() || !idList.match(text).hasMatch())
                continue; // the body refuses what is not a list of ids
            for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
                ids << part.trimmed().toLongLong();
        } else {
            bool ok = false;
            const qint64 id = value.toLongLong(&ok);
            // Zero, negative and missing ids name no row and add no item.
            if (ok && id > 0)
                ids << id;
        }
        if (const IdKindInfo *info = idKindInfo(kind))
            for (qint64 id : ids)
                m_items << Check{info, id, {}};
    }

    // The rows of the caller's scratch slot are ids the call acts on as much as its parameters.
    if (plan.scratchKey >= 0 && m_hasActor && m_user > 0) {
        const QString key = values.value(proc.params.at(plan.scratchKey).name).toString();
        m_slot = true;
        // One item per scratch column, not per row, however many rows the slot holds. A null key
        // is replaced by a non-null string, because a comparison with NULL matches no row in SQL.
        for (const ScratchColumn &sc : scratchColumns())
            if (const IdKindInfo *info = idKindInfo(sc.kind))
                m_items << Check{info, 0, key.isNull() ? QStringLiteral("") : key, -1, &sc};
    }

    // The user's company needs no lookup when nobody acts, when the id is not a real one, or when
    // the cache has it. The value is fixed here because the column positions depend on it.
    m_userKnown = !m_hasActor || m_user <= 0 || cache.contains(m_user);
    // A wait needs nothing the body reads before its first select: no company to fill in.
    const bool waits = plan.waits && !fills;
    Binds binds;
    const QStringList columns = lookupColumns(m_user, m_userKnown, m_items, binds);
    m_lookups = columns.size();
    // The check waits only if all its lookups fit in one select, since a partly carried check
    // could not be settled by one row. With no lookups there is nothing to carry, and the company
    // parameters are compared right away below.
    if (waits && !columns.isEmpty() && columns.size() <= PerStatement) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_columns += QStringLiteral(", %1 AS %2%3").arg(columns.at(i), kCheckAlias).arg(i);
        m_binds = std::move(binds);
        m_owed = true;
        return;
    }
    verify(lookUp(db, columns, binds), &values);
}

// Only hands out the text and its binds; the check stays owed until take() sees a row. Several
// selects may therefore carry it, and one that returns no rows does no harm. The text starts with
// a comma, so it must follow at least one column of the select list.
QString CompanyCheck::columns(Binds &binds) const
{
    if (!m_owed)
        return {};
    for (const Bind &b : m_binds)
        binds.add(b.name, b.value);
    return m_columns;
}

// Removes the check's columns from a result and settles the check with the first row. Any row
// would do, because the subqueries do not depend on the body's rows. With five columns and two
// lookups, columns 3 and 4 must be kv_check0 and kv_check1; a result that does not end so did not
// carry the check and is left unchanged.
void CompanyCheck::take(ResultSet &rows)
{
    // The check's columns close the select list.
    const qsizetype n = m_lookups;
    const qsizetype first = rows.columns.size() - n;
    if (n == 0 || first < 0)
        return;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &name = rows.columns.at(first + i);
        if (name.compare(kCheckAlias + QString::number(i), Qt::CaseInsensitive) != 0)
            return;
    }
    // An empty result leaves the check owed, as no answers came with it. Once the check is
    // settled, later results that carry the columns are only trimmed.
    if (m_owed && !rows.rows.isEmpty()) {
        // Cleared before verify(), which may throw, so that run() does not repeat a check that has
        // already refused the call.
        m_owed = false;
        verify(rows.rows.first().mid(first), nullptr);
    }
    rows.columns.resize(first);
    for (QVariantList &row : rows.rows)
        row.resize(first);
}

// Settles by its own statement a check that no row has settled. It does nothing once the check is
// settled, or while m_carried is set. The lookups are built again from the same items and the same
// m_userKnown, so the positions come out as before. No company is filled in, since a waiting check
// has none to fill.
void CompanyCheck::run()
{
    if (!m_owed || m_carried)
        return;
    m_owed = false;
    Binds binds;
    const QStringList columns = lookupColumns(m_user, m_userKnown, m_items, binds);
    verify(lookUp(m_db, columns, binds), nullptr);
}

// Compares the answers with the acting company and throws at the first mismatch. `found` must hold
// the values in the order lookupColumns gave them, with the user's company first unless it was
// known.
void CompanyCheck::verify(const QVariantList &found, QVariantMap *values)
{
    qint64 company = 0;
    if (m_hasActor && m_user > 0) {
        if (!m_userKnown) {
            const QVariant own = found.value(0);
            // A scratch slot is a user's: rows under a user that does not exist are refused.
            // Elsewhere an unknown user acts for no company and finds nothing of any.
            if ((!own.isValid() || own.isNull()) && m_slot)
                refuseUnknownOwner(m_proc, QStringLiteral("ο χρήστης"), m_user);
            // An unknown user is kept with company 0, because a null converts to 0.
            m_cache.insert(m_user, own.toLongLong());
        }
        company = m_cache.value(m_user);
    }
    // Refused at the first foreign id, in declared order. `values` is null when the check
    // waited, which it does only when there is no company to fill in.
    for (const Check &c : std::as_const(m_items)) {
        if (!c.info) {
            if (c.id <= 0) { // left out: the acting company
                const ParamSpec *spec = nullptr;
                for (const ParamSpec &p : m_proc.params)
                    if (p.name == c.key)
                        spec = &p;
                // Only a pure input parameter is filled in, and only with a real company. In other
                // cases the value stays as the caller gave it.
                if (values && company > 0 && spec && spec->direction == ParamSpec::In)
                    (*values)[c.key] = company;
                continue;
            }
            // A company the caller did give must be the acting one. With acting company 3, a given
            // 3 passes and a given 5 is refused.
            if (c.id != company)
                refuseForeign(m_proc, QStringLiteral("η εταιρεία"), c.id);
            continue;
        }
        const QVariant owner = found.value(c.column);
        if (!owner.isValid() || owner.isNull())
            continue; // a row with no company is shared; a missing row is the body's to report
        // For a scratch item the answer is the offending row's id, not a company, so this case
        // must come before the comparisons below. The item's own id is 0 and would say nothing in
        // the message.
        if (c.scratch) // the first of the slot's ids of another company
            refuseForeign(m_proc, c.info->noun, owner.toLongLong());
        // -1 is tested before the general comparison, which would also refuse it but would say
        // that the row belongs to another company.
        if (owner.toLongLong() == -1)
            refuseUnknownOwner(m_proc, c.info->noun, c.id); // a row whose parent is missing
        // With acting company 3, customer 41 owned by 3 passes and the same customer owned by 5 is
        // refused. Without an acting user the company is 0, so only rows with owner 0 or no owner
        // pass.
        if (owner.toLongLong() != company)
            refuseForeign(m_proc, c.info->noun, c.id);
    }
}

} // namespace kovira
