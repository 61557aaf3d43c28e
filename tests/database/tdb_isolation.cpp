// Two companies in one database, a user each. Every registered procedure is called as
// company A's user with company B's ids in every id parameter: nothing of B may come back
// and none of B's rows may change. A procedure registered without a scope fails here.
#include "database/CompanyCheckWait.h"
#include "database/CompanyScope.h"
#include "database/ProcedureDecl.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "documents/procedures/settlement/Settlement.h"
#include "database/Procedure.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// A reader whose select carries its company check (@Mode 1: a select without it, 2: a
// refusal after the select, 3: a failure before it, 4: a nested call that selects).
KOVIRA_DECLARE_PROCEDURE(TestWaitingCheck, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Product_id, in, Int, Product, 0),
                         (Mode, in, Int, None, 0))
KOVIRA_DEFINE_PROCEDURE(TestWaitingCheck, false, [](ProcContext &ctx) {
    const qint64 mode = ctx.integer(QStringLiteral("@Mode"));
    // Leaves before owedCheckColumns is reached, so no select has carried the check by then. The
    // table in checkCarriedBySelect_data wants -5 for the user's own company, but ForeignIdRefused
    // when the company or the product is B's: the body's failure must not hide that the ids were
    // foreign.
    if (mode == 3)
        ctx.fail(QStringLiteral("Αποτυχία πριν από την ανάγνωση"), -5);
    // The inner call is made with Mode 1, so the nesting ends after one level. Its rows are handed
    // on as this call's own result, which lets the test read them as it reads the other modes. For
    // B's company the test expects one statement, so the inner select must not have been sent.
    if (mode == 4) {
        const ProcResult inner = proc::TestWaitingCheck(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id")),
                                                              .Company_id = ctx.integer(QStringLiteral("@Company_id")),
                                                              .Product_id = ctx.integer(QStringLiteral("@Product_id")),
                                                              .Mode = 1});
        ctx.returnRows(inner.resultSet(0));
        return 1;
    }
    // Product_id defaults to 0, which means no product filter. The bind p is supplied even then,
    // although the statement has no :p in that case.
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    Binds binds{{QStringLiteral("c"), ctx.integer(QStringLiteral("@Company_id"))}, {QStringLiteral("p"), product}};
    // The text goes straight after product_code with no comma in the format string, so a non-empty
    // check has to bring its own separator. In mode 1 it is empty and the select goes out with its
    // two plain columns.
    const QString check = mode == 1 ? QString() : owedCheckColumns(ctx, binds);
    // Both texts go in through one arg call with two arguments, which replaces %1 and %2 in a
    // single pass; chained calls would also replace a marker that happened to stand inside the
    // check text. The caller must still see two columns only, which checkCarriedBySelect compares
    // by name.
    ctx.returnRows(QStringLiteral("SELECT product_id, product_code%1 FROM Products WHERE product_company_id = :c%2 ORDER BY product_id")
                       .arg(check, product > 0 ? QStringLiteral(" AND product_id = :p") : QString()),
                   binds);
    // The rows are returned before the refusal, so mode 2 shows what happens when a body has
    // already selected and then says no. For the user's own company the result is -3; for B's
    // company the foreign refusal has to win over it.
    return mode == 2 ? ctx.refuse(-3) : 1;
});
// A writer whose first select carries its company check, then renames the product by its
// id alone, so only the check keeps another company's product unchanged (@Mode 0: select
// then write, 1: the write first, 2: a select without the check, then the write, 3: a nested
// call first, 4: a write whose WHERE keeps it to the user's company carries the check).
KOVIRA_DECLARE_PROCEDURE(TestWaitingWriter, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product),
                         (Mode, in, Int, None, 0))
KOVIRA_DEFINE_PROCEDURE(TestWaitingWriter, true, [](ProcContext &ctx) {
    const qint64 mode = ctx.integer(QStringLiteral("@Mode"));
    const qint64 product = ctx.integer(QStringLiteral("@Product_id"));
    // The UPDATE looks up the acting user's company itself, so another company's product matches
    // no row and RETURNING has none to carry the check on. That is why the table counts four
    // statements for B's product and three for A's own. The row count is the return value, which
    // makes it 1 for the own product, the same as the other modes.
    if (mode == 4) {
        Binds binds{{QStringLiteral("p"), product}, {QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}};
        const QString check = owedCheckColumns(ctx, binds);
        return ctx.writeCarryingCheck(QStringLiteral("UPDATE Products SET product_title = 'renamed' WHERE product_id = :p AND product_company_id ="
                                                     " (SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u)"
                                                     " RETURNING product_id%1")
                                          .arg(check),
                                      binds)
            .rowCount();
    }
    // Company 0 and product 0 name nobody's rows and the result is dropped: what matters is that a
    // nested call comes before the outer select. For B's product the table expects three
    // statements, BEGIN and ROLLBACK included, so the outer check has to be settled before the
    // inner select is sent.
    if (mode == 3)
        proc::TestWaitingCheck(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id")), .Company_id = 0, .Product_id = 0, .Mode = 1});
    // Mode 1 skips the select, so the UPDATE below is the first statement the body asks for and
    // nothing has carried the check before it.
    if (mode != 1) {
        // The title is not used; the select is there to carry the check. It filters by product id
        // alone, so B's product is found as well and its row brings the check's answer back, and
        // the refusal needs no further statement.
        Binds binds{{QStringLiteral("p"), product}};
        const QString check = mode == 2 ? QString() : owedCheckColumns(ctx, binds);
        ctx.select(QStringLiteral("SELECT product_title%1 FROM Products WHERE product_id = :p").arg(check), binds);
    }
    // No company condition here, on purpose of the test: if a foreign product got this far it
    // would be renamed, and the title comparison in writerCarriesItsCheckAndWritesNothingForeign
    // would show it.
    ctx.exec(QStringLiteral("UPDATE Products SET product_title = 'renamed' WHERE product_id = :p"), {{QStringLiteral("p"), product}});
    return 1;
});

namespace {
// The comma expression turns the call into an initialiser for a bool, so the procedure's name is
// given to waitForCompanyCheck during static initialisation, before any test calls it. The
// constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kTestCheckWaits = (waitForCompanyCheck(QStringLiteral("TestWaitingCheck")), true);
[[maybe_unused]] const bool kTestWriterWaits = (waitForCompanyCheck(QStringLiteral("TestWaitingWriter")), true);
}

namespace {

// The narrow literals are decoded as UTF-8, which the SQL texts with Greek titles in them depend
// on.
QString s(const char *text) { return QString::fromUtf8(text); }

// Every text of B's rows carries it, so a returned cell that holds it came from B.
const QString kMark = QStringLiteral("ΒΗΤΑ");

// One company's fixture together with the id of one row for each kind. The tests take A's and B's
// ids from here by kind, so a parameter's declared kind is enough to find a value for it.
struct CompanyRows {
    CompanyFixture f;
    // A lookup of a kind that was not inserted gives 0, not an error. So makeRows has to insert a
    // parent before the children that read its id from here, and everyKindHasARowOfB checks that
    // the layer's kinds are filled.
    QHash<IdKind, qint64> ids;
};

// B's rows, one of each kind the layer checks.
CompanyRows makeRows(Database &db, const QString &name, const QString &code)
{
    CompanyRows c;
    c.f = makeCompany(db, name, code);
    const qint64 co = c.f.company;
    // For B the name is kMark, so the texts built from it begin with the mark that everyProcedure
    // looks for in returned cells.
    const QString mark = name + u' ';
    // Adds :co and :t to whatever the caller binds, also for statements that name neither, and
    // stores the returned id under its kind. The text is the mark and the kind's number: kind 7 of
    // B gets "ΒΗΤΑ 7". The binds come by value, so a set shared by several calls is not changed by
    // these additions.
    auto add = [&](IdKind kind, const char *sql, Binds binds) {
        binds.add(QStringLiteral("co"), co);
        binds.add(QStringLiteral("t"), mark + QString::number(int(kind)));
        c.ids.insert(kind, insertId(db, s(sql), binds));
    };
    // makeCompany has already created these three, so their ids are only registered, not inserted
    // a second time.
    c.ids.insert(IdKind::User, c.f.user);
    c.ids.insert(IdKind::Shop, c.f.shop1);
    c.ids.insert(IdKind::Storage, c.f.storage1);
    add(IdKind::UserGroup, "INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID, Security_usergroup_title) VALUES (:co, :t)"
                           " RETURNING Security_usergroup_id", {});
    // No company column is filled here: the row belongs to the company through its user.
    add(IdKind::UserParameter, "INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code)"
                               " VALUES (:u, :t) RETURNING Security_UserParameter_id", {{QStringLiteral("u"), c.f.user}});
    add(IdKind::CustomerGroup, "INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:co, :t)"
                               " RETURNING CustomerGroup_id", {});
    add(IdKind::Customer, "INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_Shop_id)"
                          " VALUES (:co, 1, :t, :s) RETURNING Customer_id", {{QStringLiteral("s"), c.f.shop1}});
    // Can only be read once the customer above is inserted. The rows that follow with :c belong to
    // the company through this customer and carry no company id of their own.
    const qint64 customer = c.ids.value(IdKind::Customer);
    // Owned by way of the customer group, so that group has to be inserted first.
    add(IdKind::CustomerGroupAgreement, "INSERT INTO CustomersGroupsAgreements (CustomerGroupAgreement_CustomerGroup_id) VALUES (:g)"
                                        " RETURNING CustomerGroupAgreement_id", {{QStringLiteral("g"), c.ids.value(IdKind::CustomerGroup)}});
    add(IdKind::CustomerGroupRestriction, "INSERT INTO CustomersGroupsRestrictions (CustomerGroupRestriction_CustomerGroup_id) VALUES (:g)"
                                          " RETURNING CustomerGroupRestriction_id", {{QStringLiteral("g"), c.ids.value(IdKind::CustomerGroup)}});
    add(IdKind::Branch, "INSERT INTO Branches (Branch_Customer_id) VALUES (:c) RETURNING Branch_id", {{QStringLiteral("c"), customer}});
    add(IdKind::BranchContact, "INSERT INTO BranchesContacts (BranchContact_Customer_id, BranchContact_name) VALUES (:c, :t)"
                               " RETURNING BranchContact_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerPhone, "INSERT INTO CustomersPhones (CustomerPhone_Customer_id, CustomerPhone_Phone) VALUES (:c, :t)"
                               " RETURNING CustomerPhone_id", {{QStringLiteral("c"), customer}});
    // The customer card's lists (a call names its employee).
    add(IdKind::CustomerContract, "INSERT INTO CustomersContracts (CustomerContract_Customer_id, CustomerContract_CompanyRepresentative) VALUES (:c, :t)"
                     " RETURNING CustomerContract_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerProduct, "INSERT INTO CustomersProducts (CustomerProduct_Customer_id, CustomerProduct_Product_Description) VALUES (:c, :t)"
                     " RETURNING CustomerProduct_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerWork, "INSERT INTO CustomersWorks (CustomerWork_Customer_id, CustomerWork_text) VALUES (:c, :t)"
                     " RETURNING CustomerWork_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerComment, "INSERT INTO CustomersComments (CustomerComment_Customer_id, CustomerComment_Text) VALUES (:c, :t)"
                     " RETURNING CustomerComment_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerCall, "INSERT INTO CustomersCalls (CustomerCall_Customer_id, CustomerCall_Info, CustomerCall_Employee_id) VALUES (:c, :t, :e)"
                     " RETURNING CustomerCall_id", {{QStringLiteral("c"), customer}, {QStringLiteral("e"), 1}});
    add(IdKind::CustomerFile, "INSERT INTO CustomersFiles (CustomerFile_Customer_id, CustomerFile_info) VALUES (:c, :t)"
                     " RETURNING CustomerFile_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerAgreement, "INSERT INTO CustomersAgreements (CustomerAgreement_Customer_id, CustomerAgreement_Product_Description) VALUES (:c, :t)"
                     " RETURNING CustomerAgreement_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerRelative, "INSERT INTO CustomersRelatives (CustomerRelative_Customer_id, CustomerRelative_info) VALUES (:c, :t)"
                     " RETURNING CustomerRelative_id", {{QStringLiteral("c"), customer}});
    // The CRM log and a remark's comment.
    add(IdKind::CustomerCrmContact, "INSERT INTO CustomersCrmContacts (CustomerCrmContact_Customer_id, CustomerCrmContact_Name) VALUES (:c, :t)"
                     " RETURNING CustomerCrmContact_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerCrmApp, "INSERT INTO CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date, CustomerCrmApp_Info) VALUES (:c, :d, :t)"
                     " RETURNING CustomerCrmApp_id", {{QStringLiteral("c"), customer}, {QStringLiteral("d"), QDate(2025, 1, 2)}});
    // Two steps away from the company: the detail hangs on the remark, and the remark on the
    // customer. It therefore has to come after the CustomerComment row, or :r would be 0.
    add(IdKind::CustomerCommentDetail, "INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                     " CustomerCommentDetail_Text, CustomerCommentDetail_DateTime) VALUES (:r, :u, :t, :d) RETURNING CustomerCommentDetail_id",
        {{QStringLiteral("r"), c.ids.value(IdKind::CustomerComment)}, {QStringLiteral("u"), c.f.user}, {QStringLiteral("d"), QDateTime(QDate(2025, 1, 2), QTime(9, 0))}});
    // The optical and hearing care records.
    add(IdKind::CustomerPrescription, "INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id) VALUES (:c) RETURNING CustomerPrescription_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerHearing, "INSERT INTO CustomersHearings (CustomerHearing_Customer_id) VALUES (:c) RETURNING CustomerHearing_ID", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerHistory, "INSERT INTO customershistory (history_customer_id) VALUES (:c) RETURNING history_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerTest, "INSERT INTO customersTests (Customertest_Customer_ID) VALUES (:c) RETURNING customertest_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerPointTest, "INSERT INTO CustomersPointsTests (CustomerPointTest_customer_id) VALUES (:c) RETURNING CustomerPointTest_id", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerMeasurement, "INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID) VALUES (:c) RETURNING CustomerMeasurement_ID", {{QStringLiteral("c"), customer}});
    add(IdKind::CustomerPressure, "INSERT INTO CustomersPressures (CustomerPressure_Customer_ID) VALUES (:c) RETURNING CustomerPressure_ID", {{QStringLiteral("c"), customer}});
    add(IdKind::Category, "INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:co, :t)"
                          " RETURNING productcategory_id", {});
    add(IdKind::Manufacturer, "INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:co, :t)"
                              " RETURNING manufacturer_id", {});
    // The type is the company's only through its manufacturer. The lens rows in the block below in
    // turn need both ids.
    add(IdKind::ManufacturerType, "INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id) VALUES (:m)"
                                  " RETURNING ManufacturerType_id", {{QStringLiteral("m"), c.ids.value(IdKind::Manufacturer)}});
    {
        // The lens price lists hang on the manufacturer and its type.
        const Binds man{{QStringLiteral("m"), c.ids.value(IdKind::Manufacturer)}};
        // man and type serve several inserts. They can be const and shared because add works on
        // its own copy when it puts in :co and :t.
        const Binds type{{QStringLiteral("ty"), c.ids.value(IdKind::ManufacturerType)}};
        add(IdKind::GlAdd, "INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title) VALUES (:m, :t) RETURNING GlAdd_id", man);
        add(IdKind::GlCategory, "INSERT INTO GlsCategories (GlCategory_Manufacturer_id, GlCategory_Title) VALUES (:m, :t) RETURNING GlCategory_id", man);
        // A connecting row: both its ends, the add and the manufacturer's type, are taken from the
        // same company, so its owner comes out the same whichever end is followed.
        add(IdKind::GlAddConnect, "INSERT INTO GlsAddsConnect (GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id) VALUES (:a, :ty)"
                                  " RETURNING GlAddConnect_id",
            {{QStringLiteral("a"), c.ids.value(IdKind::GlAdd)}, {QStringLiteral("ty"), c.ids.value(IdKind::ManufacturerType)}});
        add(IdKind::GlCategoryConnect, "INSERT INTO GlsCategoriesConnect (GlCategoryConnect_GlCategory_id, GlCategoryConnect_manufacturerType_id)"
                                       " VALUES (:g, :ty) RETURNING GlCategoryConnect_id",
            {{QStringLiteral("g"), c.ids.value(IdKind::GlCategory)}, {QStringLiteral("ty"), c.ids.value(IdKind::ManufacturerType)}});
        add(IdKind::GlPrice, "INSERT INTO GlsPrices (GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_Sph) VALUES (:ty, 60, 2)"
                             " RETURNING GlPrice_id", type);
        // Needs the prescription from the care records above and the GlAdd of this block, so it
        // cannot move up to the other prescription rows.
        add(IdKind::CustomerPrescriptionAdd, "INSERT INTO CustomersPrescriptionsAdds (CustomerPrescriptionAdd_CustomerPrescription_id,"
                                             " CustomerPrescriptionAdd_makran_GlAdd_id, CustomerPrescriptionAdd_makran_GlAdd_title) VALUES (:p, :a, :t)"
                                             " RETURNING CustomerPrescriptionAdd_id",
            {{QStringLiteral("p"), c.ids.value(IdKind::CustomerPrescription)}, {QStringLiteral("a"), c.ids.value(IdKind::GlAdd)}});
        add(IdKind::CustomerPrescriptionImage, "INSERT INTO CustomersPrescriptionsImages (CustomerPrescriptionImage_CustomerPrescription_id,"
                                               " CustomerPrescriptionImage_Location) VALUES (:p, :t) RETURNING CustomerPrescriptionImage_id",
            {{QStringLiteral("p"), c.ids.value(IdKind::CustomerPrescription)}});
    }
    // The mark goes into the code as well as the title, so a result that shows only one of the two
    // still gives B's product away.
    add(IdKind::Product, "INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:co, :t, :t) RETURNING product_id", {});
    add(IdKind::VoucherCode, "INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_description) VALUES (:co, 1, :t)"
                             " RETURNING vouchercode_id", {});
    add(IdKind::Transaction, "INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_description) VALUES (:co, 1, :t)"
                             " RETURNING transaction_id", {});
    add(IdKind::TransactionAccount, "INSERT INTO TransactionsAccounts (TransactionAccount_Transaction_id, TransactionAccount_Account_code)"
                                    " VALUES (:x, :t) RETURNING TransactionAccount_id", {{QStringLiteral("x"), c.ids.value(IdKind::Transaction)}});
    // Code, customer and storage are all this company's own. A voucher that mixed companies would
    // make the foreign refusals below ambiguous, as it would be unclear which id was refused.
    add(IdKind::Voucher, "INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_customer_id, voucher_shopstorage_id,"
                         " voucher_customer_name) VALUES (:co, :vc, :c, :st, :t) RETURNING Voucher_id",
        {{QStringLiteral("vc"), c.ids.value(IdKind::VoucherCode)}, {QStringLiteral("c"), customer}, {QStringLiteral("st"), c.f.storage1}});
    add(IdKind::VoucherLine, "INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productDescription)"
                             " VALUES (:v, :p, :t) RETURNING VoucherDetail_id",
        {{QStringLiteral("v"), c.ids.value(IdKind::Voucher)}, {QStringLiteral("p"), c.ids.value(IdKind::Product)}});
    // Belongs to the company through the user who types it, as a scratch line has no company
    // column here. It names no session, whereas the slot tests work under session keys of their
    // own.
    add(IdKind::ScratchLine, "INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_product_id, voucherdetail_productDescription)"
                             " VALUES (:u, :p, :t) RETURNING VoucherDetail_id",
        {{QStringLiteral("u"), c.f.user}, {QStringLiteral("p"), c.ids.value(IdKind::Product)}});
    add(IdKind::Salesman, "INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:co, :t) RETURNING salesman_id", {});
    add(IdKind::SalesmanCategoryCommission, "INSERT INTO SalesmenCategoriesCommissions (SalesmanCategoryCommission_Salesman_id) VALUES (:x)"
                                            " RETURNING SalesmanCategoryCommission_id", {{QStringLiteral("x"), c.ids.value(IdKind::Salesman)}});
    add(IdKind::SalesmanManufTypesCommission, "INSERT INTO SalesmenManufTypesCommissions (SalesmanManufTypesCommission_Salesman_id) VALUES (:x)"
                                              " RETURNING SalesmanManufTypesCommission_id", {{QStringLiteral("x"), c.ids.value(IdKind::Salesman)}});
    add(IdKind::VatState, "INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_title, vatstate_percentage) VALUES (:co, :t, 24)"
                          " RETURNING vatstate_id", {});
    add(IdKind::Employee, "INSERT INTO Employees (Employee_Company_id, Employee_LastName) VALUES (:co, :t) RETURNING Employee_id", {});
    add(IdKind::EmployeeTransaction, "INSERT INTO EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_Employee_id)"
                                     " VALUES (:co, :e) RETURNING EmployeeTransaction_id", {{QStringLiteral("e"), c.ids.value(IdKind::Employee)}});
    add(IdKind::Bank, "INSERT INTO Banks (bank_company_id, bank_title) VALUES (:co, :t) RETURNING bank_id", {});
    add(IdKind::BankBranch, "INSERT INTO BanksBranches (BankBranch_bank_id, BankBranch_Title) VALUES (:b, :t) RETURNING BankBranch_id",
        {{QStringLiteral("b"), c.ids.value(IdKind::Bank)}});
    add(IdKind::BankCreditCard, "INSERT INTO BanksCreditCards (BankCreditCard_bank_id) VALUES (:b) RETURNING BankCreditCard_id",
        {{QStringLiteral("b"), c.ids.value(IdKind::Bank)}});
    add(IdKind::Bill, "INSERT INTO Bills (bill_Company_ID, bill_issuedByCustomer_Lastname) VALUES (:co, :t) RETURNING bill_id", {});
    add(IdKind::Code, "INSERT INTO codes (Code_Company_ID, Code_Title) VALUES (:co, :t) RETURNING Code_ID", {});
    add(IdKind::CompanyAccount, "INSERT INTO CompaniesAccounts (CompanyAccount_Company_id, CompanyAccount_Code) VALUES (:co, :t)"
                                " RETURNING CompanyAccount_id", {});
    // Ties a transaction, a product and a storage of one company together, so it has to follow all
    // three.
    add(IdKind::StorageTransaction, "INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Transaction_ID,"
                                    " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID) VALUES (:co, :x, :p, :st)"
                                    " RETURNING StorageTransaction_id",
        {{QStringLiteral("x"), c.ids.value(IdKind::Transaction)}, {QStringLiteral("p"), c.ids.value(IdKind::Product)},
         {QStringLiteral("st"), c.f.storage1}});
    // The voucher's static id can only be set once its own id is known, hence an update after the
    // insert. Both kinds then hold the same number: a voucher with id 12 has static id 12. It must
    // come before the settlement line, which finds its voucher by the static id.
    db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), c.ids.value(IdKind::Voucher)}});
    c.ids.insert(IdKind::VoucherStatic, c.ids.value(IdKind::Voucher));
    add(IdKind::CustomerMovement, "INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                                  " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Info)"
                                  " VALUES (:co, :c, :x, :st, :t) RETURNING CustomerTransaction_id",
        {{QStringLiteral("c"), customer}, {QStringLiteral("x"), c.ids.value(IdKind::Transaction)}, {QStringLiteral("st"), c.f.storage1}});
    add(IdKind::BankAccount, "INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Description) VALUES (:co, :t)"
                             " RETURNING LogariasmosBank_id", {});
    add(IdKind::MoneyAccount, "INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_code) VALUES (:co, :t)"
                              " RETURNING Logariasmos_id", {});
    add(IdKind::MoneyMovement, "INSERT INTO LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_info)"
                               " VALUES (:a, :t) RETURNING LogariasmosTransaction_id", {{QStringLiteral("a"), c.ids.value(IdKind::MoneyAccount)}});
    add(IdKind::BankMovement, "INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_LogariasmosBank_id,"
                              " LogariasmosBankTransaction_Comment) VALUES (:co, :b, :t) RETURNING LogariasmosBankTransaction_id",
        {{QStringLiteral("b"), c.ids.value(IdKind::BankAccount)}});
    add(IdKind::Log, "INSERT INTO Logs (Log_User_id, Log_RealDate, Log_Description) VALUES (:u, :d, :t) RETURNING Log_id",
        {{QStringLiteral("u"), c.f.user}, {QStringLiteral("d"), QDateTime::currentDateTime()}});
    add(IdKind::Parameter, "INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:co, 1, :t)"
                           " RETURNING parameter_id", {});
    add(IdKind::PaymentWay, "INSERT INTO PaymentWays (paymentway_company_id, paymentway_title) VALUES (:co, :t) RETURNING paymentway_id", {});
    // Belongs to the company through the voucher's static id, so it relies on the update above.
    // anIdWithoutItsOwnerIsRefused inserts the opposite case, a line whose static id is 0.
    add(IdKind::SettlementLine, "INSERT INTO VouchersCreateTransactions (VoucherCreateTransaction_Voucher_StaticID, VoucherCreateTransaction_PaymentWay_ID,"
                                " VoucherCreateTransaction_Info) VALUES (:v, :p, :t) RETURNING VoucherCreateTransaction_id",
        {{QStringLiteral("v"), c.ids.value(IdKind::VoucherStatic)}, {QStringLiteral("p"), c.ids.value(IdKind::PaymentWay)}});
    // Inserted with insertId directly because the certificate is not recorded as one of the kinds;
    // only the line that ties it to a voucher is. Its code still carries the company's mark, so a
    // procedure that returned B's certificate would be caught by the text.
    const qint64 gift = insertId(db, s("INSERT INTO GiftsCerts (GiftCert_Code, GiftCert_Value) VALUES (:t, 10) RETURNING GiftCert_id"),
                                 {{QStringLiteral("t"), mark + QStringLiteral("gift")}});
    add(IdKind::GiftCertLine, "INSERT INTO VouchersCreateGiftsCerts (VoucherCreateGiftCert_Voucher_id, VoucherCreateGiftCert_GiftCert_id)"
                              " VALUES (:v, :g) RETURNING VoucherCreateGiftCert_id",
        {{QStringLiteral("v"), c.ids.value(IdKind::Voucher)}, {QStringLiteral("g"), gift}});
    add(IdKind::StorageCalendar, "INSERT INTO CalendarsStorages (CalendarStorage_company_id, CalendarStorage_title) VALUES (:co, :t)"
                                 " RETURNING CalendarStorage_id", {});
    // No company column is filled: the voucher code and the storage are what lead to the company.
    // Number and date are fixed values, which A and B can share because code and storage differ.
    add(IdKind::AccountHeader, "INSERT INTO AccountsHeaders (AccountHeader_VoucherCode_id, AccountHeader_ShopStorage_id, AccountHeader_Number,"
                               " AccountHeader_Date, AccountHeader_Title) VALUES (:vc, :st, 1, '2026-01-05', :t) RETURNING AccountHeader_id",
        {{QStringLiteral("vc"), c.ids.value(IdKind::VoucherCode)}, {QStringLiteral("st"), c.f.storage1}});
    // A cost folder needs an account of the shared chart.
    const qint64 folderAccount = insertId(db, s("INSERT INTO Accounts (Account_code) VALUES (:t) RETURNING Account_id"),
                                          {{QStringLiteral("t"), mark + QStringLiteral("costfolder")}});
    add(IdKind::CostFolder, "INSERT INTO CostsFolders (CostFolder_VoucherCode_id, CostFolder_ShopStorage_id, CostFolder_number, CostFolder_Date,"
                            " CostFolder_Title, CostFolder_Account_id) VALUES (:vc, :st, 1, '2026-01-05', :t, :a) RETURNING CostFolder_id",
        {{QStringLiteral("vc"), c.ids.value(IdKind::VoucherCode)}, {QStringLiteral("st"), c.f.storage1}, {QStringLiteral("a"), folderAccount}});
    return c;
}

// A value of the declared type for a parameter the caller must pass.
QVariant plainValue(QMetaType::Type type)
{
    // Used only for required parameters that name no row, so the value just has to have the right
    // type. The default gives 0, which covers the integer types; a type added to the declarations
    // that 0 cannot stand for needs a case of its own.
    switch (type) {
    case QMetaType::QString:
        return QString();
    case QMetaType::QDate:
        return QDate::currentDate();
    case QMetaType::QDateTime:
        return QDateTime::currentDateTime();
    case QMetaType::QVariantMap:
        return QVariantMap();
    case QMetaType::Bool:
        return false;
    case QMetaType::Double:
        return 0.0;
    default:
        return 0;
    }
}

// The kinds are keyed by lower-case parameter names, with the @ included, so the spec's name is
// lowered first. A parameter without an entry counts as None and is treated as an ordinary value.
IdKind kindOf(const ProcedureScope &declared, const ParamSpec &spec) { return declared.kinds.value(spec.name.toLower(), IdKind::None); }

bool namesForeignRows(const Procedure &p, const ProcedureScope &declared)
{
    // True when the procedure takes an acting user and at least one other id. TestWaitingCheck has
    // both and so must refuse B's ids; a procedure with only a user parameter, or with ids but no
    // user to measure them against, is not required to.
    bool actor = false, ids = false;
    for (const ParamSpec &spec : p.params) {
        // Output parameters are not sent by the caller, so they cannot bring in a foreign id.
        if (spec.direction == ParamSpec::Out)
            continue;
        const IdKind kind = kindOf(declared, spec);
        actor = actor || kind == IdKind::ActingUser;
        ids = ids || (kind != IdKind::None && kind != IdKind::ActingUser);
    }
    return actor && ids;
}

} // namespace

// The test slots share one database and the same two companies, and Qt Test runs them in the order
// they are declared, with initTestCase first and cleanupTestCase last. A slot that changes A's
// rows therefore affects those after it. Each slot named with _data supplies the rows for the slot
// of the same name.
class TestIsolation : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // A's user is the caller in the procedure calls of this class; B is the company whose rows
    // must stay hidden and unchanged.
    CompanyRows m_a, m_b;

    Database &db() { return m_tdb->db(); }

    // Every row of B in the tables the layer knows, and B's books.
    QByteArray checksumOfB()
    {
        // One SHA-256 over the text of the cells, taken before and after a call and compared. A
        // single hash shows that something of B changed but not what; to find the table, hash the
        // statements one by one.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const Binds co{{QStringLiteral("company"), m_b.f.company}};
        // Each cell is closed with 0x1f and each statement with 0x1e. Without them the cells "ab"
        // and "c" would hash like "a" and "bc", and a value that moved to the next column or table
        // could go unnoticed.
        auto add = [&](const QString &sql) {
            QSqlQuery &q = db().exec(sql, co);
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    hash.addData(q.value(i).toString().toUtf8() + '\x1f');
            // Releases the result once it is read through, so no open read is left behind when the
            // tested procedure starts to write.
            q.finish();
            hash.addData(QByteArrayView("\x1e"));
        };
        // Takes the tables from the layer's own list, so a kind added there is covered here
        // without a change.
        for (const IdKindInfo &k : idKinds())
            add(k.rowsSql);
        // The hash depends on the order of the rows, so the tables that can give several are
        // sorted by their first column; otherwise the same rows in another order would look like a
        // change.
        for (const char *sql : {"SELECT * FROM Companies WHERE company_id = :company",
                                "SELECT * FROM ProductsStorages WHERE prodStorage_Company_id = :company ORDER BY 1",
                                "SELECT * FROM CustomersTransactions WHERE CustomerTransaction_Company_id = :company ORDER BY 1",
                                "SELECT * FROM CustomersStorages WHERE CustomerStorage_company_id = :company ORDER BY 1",
                                "SELECT * FROM CustomersBalances WHERE CustomerBalance_company_id = :company ORDER BY 1"})
            add(s(sql));
        return hash.result();
    }

private slots:
    void initTestCase()
    {
        // Both companies go into the same database, so their rows sit side by side in the same
        // tables and only the company check keeps them apart. B is named kMark, which puts the
        // mark into its texts.
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeRows(db(), QStringLiteral("ΑΛΦΑ"), QStringLiteral("A"));
        m_b = makeRows(db(), kMark, QStringLiteral("B"));
    }

    void everyKindHasARowOfB()
    {
        // Keeps the tests below meaningful. If a kind were added to the layer but not to makeRows,
        // ids.value would give 0 and everyProcedure would pass 0 where it should pass B's id. The
        // layer's own sample query must find a row of B and it must be the one makeRows recorded.
        for (const IdKindInfo &k : idKinds()) {
            const QVariant id = db().scalar(k.sampleSql, {{QStringLiteral("company"), m_b.f.company}});
            QVERIFY2(id.toLongLong() > 0, qPrintable(k.noun));
            QCOMPARE(id.toLongLong(), m_b.ids.value(k.kind));
        }
    }

    void everyProcedure_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from the registry, so a newly registered procedure is tested without being
        // listed here.
        for (const QString &name : ProcedureRegistry::global().names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyProcedure()
    {
        QFETCH(QString, name);
        // Checked before use, since the parameter list is read through this pointer further down.
        const Procedure *p = ProcedureRegistry::global().find(name);
        QVERIFY(p);
        const ProcedureScope *declared = procedureScope(name);
        QVERIFY2(declared && declared->scope != ProcScope::Undeclared, qPrintable(name + QStringLiteral(" declares no scope")));

        Params params;
        // Builds the call from the declaration: A's user as the actor, B's ids everywhere else.
        // For a procedure with a user and a customer that means A's user id with B's customer id.
        // Optional parameters that name no row are left out, so their defaults apply.
        for (const ParamSpec &spec : p->params) {
            if (spec.direction == ParamSpec::Out)
                continue;
            // The order of the branches matters. Lists take their id as text and a record takes a
            // map, so those kinds must be handled before the general branch, which passes a bare
            // number for whatever kind is left.
            const IdKind kind = kindOf(*declared, spec);
            if (kind == IdKind::ActingUser)
                params.insert(spec.name, m_a.f.user);
            else if (kind == IdKind::Company)
                params.insert(spec.name, m_b.f.company);
            else if (kind == IdKind::VoucherList)
                params.insert(spec.name, QString::number(m_b.ids.value(IdKind::Voucher)));
            else if (kind == IdKind::VoucherCodeList)
                params.insert(spec.name, QString::number(m_b.ids.value(IdKind::VoucherCode)));
            else if (kind == IdKind::ShopList)
                params.insert(spec.name, QString::number(m_b.f.shop1));
            else if (kind == IdKind::Record)
                params.insert(spec.name, QVariantMap{{QStringLiteral("x_salesman_id"), m_b.ids.value(IdKind::Salesman)},
                                                     {QStringLiteral("x_customer_id"), m_b.ids.value(IdKind::Customer)},
                                                     {QStringLiteral("x_productcategory_id"), m_b.ids.value(IdKind::Category)}});
            else if (kind != IdKind::None)
                params.insert(spec.name, m_b.ids.value(kind));
            else if (spec.required)
                params.insert(spec.name, plainValue(spec.type));
        }

        // Taken after the parameters are built and directly before the call, so that only the
        // procedure's own work lies between the two checksums.
        const QByteArray before = checksumOfB();
        ProcResult r;
        bool foreign = false;
        try {
            r = db().call(name, params);
        } catch (const DbError &e) {
            // Other database errors are accepted at this point, since a procedure may turn the
            // call down by a rule of its own. Whether that was enough is decided below: where
            // namesForeignRows holds, only ForeignIdRefused will do.
            foreign = e.code() == ForeignIdRefused;
            if (foreign)
                QVERIFY2(e.message().contains(QString::fromUtf8("δεν ανήκει στην εταιρεία")), qPrintable(e.message()));
        }
        // Compared whether the call returned or threw, so a procedure that writes to B and then
        // fails is caught too.
        QCOMPARE(checksumOfB(), before);
        // Procedures without both an actor and a row id have nothing that must be refused; for
        // them the unchanged checksum and the search for the mark are the whole test.
        if (namesForeignRows(*p, *declared))
            QVERIFY2(foreign, qPrintable(name + QStringLiteral(" took another company's ids")));
        // After an exception r is still empty and these loops do nothing. They matter for calls
        // that went through, where a cell with B's mark means that a row of B leaked out.
        for (const ResultSet &rs : r.resultSets)
            for (const QVariantList &row : rs.rows)
                for (const QVariant &v : row)
                    QVERIFY2(!v.toString().contains(kMark), qPrintable(name + QStringLiteral(" returned ") + v.toString()));
        for (const QVariant &v : r.outputs)
            QVERIFY2(!v.toString().contains(kMark), qPrintable(name + QStringLiteral(" returned ") + v.toString()));
    }

    // The caller's @Company_id never widens the scope: left out it is the user's own.
    void ownIdsStillWork()
    {
        // The counterpart of everyProcedure, which a layer refusing every call would also pass.
        // Exactly one row must come back: the customer that was asked for.
        const ProcResult r = proc::SelectCustomer(db(), {.User_ID = m_a.f.user, .Customer_ID = m_a.ids.value(IdKind::Customer)});
        QVERIFY(!r.resultSets.isEmpty());
        QCOMPARE(r.resultSet(0).rowCount(), 1);
    }

    // A reader whose select carries its company check: one statement when the select finds
    // rows, the check by itself when none does, and another company's ids refused as before
    // whatever the body does.
    void checkCarriedBySelect_data()
    {
        // The table fixes the number of statements besides the outcome, so a check that is correct
        // but costs an extra round trip fails as well.
        QTest::addColumn<QString>("company");   // "a" the user's own, "b" another's
        QTest::addColumn<QString>("product");   // "", "a", "b", or "missing"
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");      // rows; -900 refused as foreign; -3 the body's refusal; -5 its failure
        QTest::addColumn<int>("statements");    // on PostgreSQL
        QTest::newRow("carried, found") << "a" << "" << 0 << 1 << 1;
        QTest::newRow("carried, own product") << "a" << "a" << 0 << 1 << 1;
        // The select finds no row, so nothing carries the check back and it has to be sent alone:
        // two statements instead of one. The refusal with the missing product below costs two for
        // the same reason.
        QTest::newRow("carried, nothing found") << "a" << "missing" << 0 << 0 << 2;
        QTest::newRow("not carried") << "a" << "" << 1 << 1 << 2;
        QTest::newRow("refusal after the rows") << "a" << "" << 2 << -3 << 1;
        QTest::newRow("refusal, nothing found") << "a" << "missing" << 2 << -3 << 2;
        // One statement although the body never selects: the check is still owed and is sent by
        // itself, so that a foreign id would be noticed even when the body fails.
        QTest::newRow("failure first") << "a" << "" << 3 << -5 << 1;
        // Two statements: the outer call's check and the inner select. With B's company the same
        // mode stops at one, which puts the check before the nested call.
        QTest::newRow("nested call") << "a" << "" << 4 << 1 << 2;
        // The select filters by the company it was given, so it does find B's row, and that row
        // carries the check that refuses it. One statement is enough and the rows must not reach
        // the caller.
        QTest::newRow("other company, carried") << "b" << "" << 0 << ForeignIdRefused << 1;
        QTest::newRow("other company, not carried") << "b" << "" << 1 << ForeignIdRefused << 2;
        QTest::newRow("other company, refusal") << "b" << "" << 2 << ForeignIdRefused << 1;
        QTest::newRow("other company, failure") << "b" << "" << 3 << ForeignIdRefused << 1;
        QTest::newRow("other company, nested call") << "b" << "" << 4 << ForeignIdRefused << 1;
        // Here the company is A's and the product B's, so the filters exclude each other and the
        // select finds nothing. The check then goes by itself and refuses the product: two
        // statements.
        QTest::newRow("other company's product") << "a" << "b" << 0 << ForeignIdRefused << 2;
        QTest::newRow("other company's product, failure") << "a" << "b" << 3 << ForeignIdRefused << 1;
    }

    void checkCarriedBySelect()
    {
        QFETCH(QString, company);
        QFETCH(QString, product);
        QFETCH(int, mode);
        QFETCH(int, expected);
        QFETCH(int, statements);
        // An empty text gives 0, which the procedure takes as no filter. "missing" gives an id far
        // above those the test creates, so the select runs with a filter and finds nothing.
        const qint64 productId = product == QLatin1String("a")         ? m_a.ids.value(IdKind::Product)
                                 : product == QLatin1String("b")       ? m_b.ids.value(IdKind::Product)
                                 : product == QLatin1String("missing") ? 999999999
                                                                       : 0;
        // Counting is switched on only around the call, and the count before it is subtracted, so
        // statements of earlier rows do not enter the result.
        db().countStatements = true;
        const qint64 before = db().statementCount();
        int got = 0;
        ResultSet rows;
        try {
            const ProcResult r = proc::TestWaitingCheck(db(), {.User_id = m_a.f.user,
                                                               .Company_id = company == QLatin1String("a") ? m_a.f.company : m_b.f.company,
                                                               .Product_id = productId,
                                                               .Mode = mode});
            rows = r.resultSet(0);
            // The outcome is folded into one number to compare with the table: the row count on
            // success, the return value when the body refused and the work was rolled back, and
            // the error's code when the call threw. Row counts are never negative, so they cannot
            // be mistaken for a refusal.
            got = r.rolledBack ? r.returnValue : rows.rowCount();
        } catch (const DbError &e) {
            got = e.code();
        }
        const qint64 sent = db().statementCount() - before;
        db().countStatements = false;
        QCOMPARE(got, expected);
        // Only successful rows have columns to compare. This also proves that the columns the
        // check added to the select are taken off again before the caller sees the result.
        if (expected >= 0)
            QCOMPARE(rows.columns, QStringList({QStringLiteral("product_id"), QStringLiteral("product_code")}));
        // Holds for the refused and failed cases too: an error must not leave a transaction open
        // for the next call.
        QVERIFY(!db().inTransaction());
        // SQLite's reader has its BEGIN and its COMMIT or ROLLBACK.
        QCOMPARE(sent, qint64(statements + (engineUnderTest() == Engine::SQLite ? 2 : 0)));
    }

    // A writer that lets its select carry the check: one statement fewer when the select
    // finds the row; another company's product refused with the same message and left as
    // it was, whether the write, a select without the check or a nested call comes first.
    void writerCarriesItsCheckAndWritesNothingForeign_data()
    {
        QTest::addColumn<QString>("product"); // "a" the user's own, "b" another company's
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("statements"); // BEGIN and COMMIT or ROLLBACK included
        // BEGIN, the select with the check, the UPDATE and COMMIT make four. Without the check in
        // the select, two rows below, it needs a statement of its own and the count is five.
        QTest::newRow("carried") << "a" << 0 << 4;
        QTest::newRow("write first") << "a" << 1 << 4;
        QTest::newRow("not carried") << "a" << 2 << 5;
        // Six: BEGIN, the check, the nested select, the outer select, the UPDATE and COMMIT. For
        // B's product the same mode ends after BEGIN, the check and ROLLBACK.
        QTest::newRow("nested call first") << "a" << 3 << 6;
        // Three: BEGIN, the select whose row brings the refusal, and ROLLBACK. The UPDATE is not
        // among them, and the unchanged title confirms it.
        QTest::newRow("other company, carried") << "b" << 0 << 3;
        QTest::newRow("other company, write first") << "b" << 1 << 3;
        QTest::newRow("other company, not carried") << "b" << 2 << 4;
        QTest::newRow("other company, nested call first") << "b" << 3 << 3;
        QTest::newRow("write carrying it") << "a" << 4 << 3;
        // One more than for the own product: the UPDATE matches no row, so the check must follow
        // by itself before ROLLBACK.
        QTest::newRow("other company, write carrying it") << "b" << 4 << 4;
    }

    void writerCarriesItsCheckAndWritesNothingForeign()
    {
        QFETCH(QString, product);
        QFETCH(int, mode);
        QFETCH(int, statements);
        const bool foreign = product == QLatin1String("b");
        const qint64 id = (foreign ? m_b : m_a).ids.value(IdKind::Product);
        // Read before counting starts, since this query would otherwise be counted as one of the
        // procedure's. The title is read again only after counting is switched off.
        const QString titleBefore = db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), id}}).toString();
        db().countStatements = true;
        const qint64 before = db().statementCount();
        int code = 0;
        QString message;
        try {
            // A refusal is thrown and lands in code through the handler, while a normal return
            // gives 1; the two cannot be confused as the refusal code differs from 1.
            code = proc::TestWaitingWriter(db(), {.User_id = m_a.f.user, .Product_id = id, .Mode = mode}).returnValue;
        } catch (const DbError &e) {
            code = e.code();
            message = e.message();
        }
        const qint64 sent = db().statementCount() - before;
        db().countStatements = false;
        const QString title = db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), id}}).toString();
        if (foreign) {
            QCOMPARE(code, ForeignIdRefused);
            QVERIFY2(message.contains(QString::fromUtf8("δεν ανήκει στην εταιρεία")), qPrintable(message));
            // The title is compared with what it was, not just with the refusal code: a write that
            // was sent and not rolled back would show here.
            QCOMPARE(title, titleBefore);
        } else {
            QCOMPARE(code, 1);
            QCOMPARE(title, QStringLiteral("renamed"));
            // Puts the title back for the next row of the table. If it stayed "renamed", the
            // following cases would find the expected title even when their write never happened.
            db().exec(QStringLiteral("UPDATE Products SET product_title = :t WHERE product_id = :p"), {{QStringLiteral("t"), titleBefore}, {QStringLiteral("p"), id}});
        }
        QVERIFY(!db().inTransaction());
        // The table already includes BEGIN and COMMIT or ROLLBACK, so unlike the reader's test no
        // allowance for the engine is added.
        QCOMPARE(sent, qint64(statements));
    }

    // B's ids in the rows of A's own scratch slot: the lines of a document being typed, its
    // charges, serials and additional data. Every procedure that works on a slot refuses
    // them before its body runs, as it refuses them as parameters, and nothing of B changes.
    void fillSlotWithForeignRows(const QString &key, const CompanyRows &of, bool line = true, bool others = true)
    {
        // The slot is always A's; only the ids inside the rows come from the company given in of.
        // The same function thus prepares the foreign case with m_b and the permitted case with
        // m_a.
        const qint64 user = m_a.f.user;
        // Adds the user and the session key to the binds of each insert, so the rows of the four
        // tables land in the same slot.
        auto exec = [&](const char *sql, Binds b) {
            b.add(QStringLiteral("u"), user);
            b.add(QStringLiteral("k"), key);
            db().exec(s(sql), b);
        };
        // The line names three rows at once: a product, a VAT state and a storage. Any one of them
        // being foreign is enough for a refusal; aimedScratchWritesAreRefused tries the first two
        // separately.
        if (line)
            exec("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id, voucherdetail_vatstate_id,"
                 " voucherdetail_storage_id, voucherdetail_quantity) VALUES (:u, :k, :p, :v, :st, 1)",
                 {{QStringLiteral("p"), of.ids.value(IdKind::Product)}, {QStringLiteral("v"), of.ids.value(IdKind::VatState)},
                  {QStringLiteral("st"), of.f.storage1}});
        if (!others)
            return;
        // The serials, charges and additional data name a product, a voucher by its static id and
        // an employee, so the other scratch tables hold foreign ids besides the lines.
        exec("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_Product_id) VALUES (:u, :k, :p)",
             {{QStringLiteral("p"), of.ids.value(IdKind::Product)}});
        exec("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session, vouchercharge_voucherstatic_id) VALUES (:u, :k, :v)",
             {{QStringLiteral("v"), of.ids.value(IdKind::VoucherStatic)}});
        exec("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session, VoucherAdd_Employee_id) VALUES (:u, :k, :e)",
             {{QStringLiteral("e"), of.ids.value(IdKind::Employee)}});
    }

    void clearSlot(const QString &key)
    {
        // Deletes by user and session together, so lines under other keys stay. Needed after each
        // use of a key, as the same key serves every row of a test's table and old rows would
        // still be in the slot on the next one.
        const Binds b{{QStringLiteral("u"), m_a.f.user}, {QStringLiteral("k"), key}};
        db().exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), b);
        db().exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), b);
        db().exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), b);
        db().exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), b);
    }

    int slotRows(const QString &key)
    {
        // Counts the lines and the serials of the slot. After a full fillSlotWithForeignRows that
        // is 1 + 1 = 2, and the number must be the same after a refused call.
        return db().scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k)"
                                          " + (SELECT COUNT(*) FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k)"),
                           {{QStringLiteral("u"), m_a.f.user}, {QStringLiteral("k"), key}})
            .toInt();
    }

    void everyScratchProcedureRefusesForeignSlotRows_data()
    {
        QTest::addColumn<QString>("name");
        // Counts the procedures that were picked so that the check at the end can tell an empty
        // selection from a good one.
        int n = 0;
        for (const QString &name : ProcedureRegistry::global().names()) {
            const Procedure *p = ProcedureRegistry::global().find(name);
            for (const ParamSpec &spec : p->params)
                if (spec.name.compare(QLatin1String("@Scratch_Key"), Qt::CaseInsensitive) == 0) {
                    QTest::newRow(qPrintable(name)) << name;
                    ++n;
                }
        }
        // If the parameter were renamed, the loop would find nothing and the test would pass
        // without having called a procedure. The lower bound makes that fail.
        QVERIFY(n > 20);
    }

    void everyScratchProcedureRefusesForeignSlotRows()
    {
        QFETCH(QString, name);
        const QString key = QStringLiteral("kv-slot");
        const Procedure *p = ProcedureRegistry::global().find(name);
        const ProcedureScope *declared = procedureScope(name);
        QVERIFY(p && declared);
        // Every parameter names A's own rows: only the slot holds B's.
        Params params;
        // The reverse of everyProcedure: each id is A's own, so a foreign refusal can only come
        // from the rows in the slot. The key is matched by name before its kind is looked at, and
        // a record is sent empty so that it adds no ids.
        for (const ParamSpec &spec : p->params) {
            if (spec.direction == ParamSpec::Out)
                continue;
            const IdKind kind = kindOf(*declared, spec);
            if (spec.name.compare(QLatin1String("@Scratch_Key"), Qt::CaseInsensitive) == 0)
                params.insert(spec.name, key);
            else if (kind == IdKind::ActingUser)
                params.insert(spec.name, m_a.f.user);
            else if (kind == IdKind::Company)
                params.insert(spec.name, m_a.f.company);
            else if (kind == IdKind::Record)
                params.insert(spec.name, QVariantMap{});
            else if (kind == IdKind::VoucherList)
                params.insert(spec.name, QString::number(m_a.ids.value(IdKind::Voucher)));
            else if (kind == IdKind::VoucherCodeList)
                params.insert(spec.name, QString::number(m_a.ids.value(IdKind::VoucherCode)));
            else if (kind == IdKind::ShopList)
                params.insert(spec.name, QString::number(m_a.f.shop1));
            else if (kind != IdKind::None && m_a.ids.contains(kind))
                params.insert(spec.name, m_a.ids.value(kind));
            else if (spec.required)
                params.insert(spec.name, plainValue(spec.type));
        }
        // The slot's rows are measured against the acting user's company, so a procedure with a
        // scratch key but no @user_id declared as the actor would have nothing to compare them
        // with.
        QVERIFY2(declared->kinds.contains(QStringLiteral("@user_id")) && declared->kinds.value(QStringLiteral("@user_id")) == IdKind::ActingUser,
                 qPrintable(name + QStringLiteral(": a scratch procedure acts for its user")));
        fillSlotWithForeignRows(key, m_b);
        // Counted after filling and before the call, to compare with the count afterwards.
        const int rows = slotRows(key);
        const QByteArray before = checksumOfB();
        // Stays 0 if the call goes through, and the comparison with ForeignIdRefused below then
        // fails. Procedures are thus not allowed to pass quietly.
        int code = 0;
        QString message;
        try {
            db().call(name, params);
        } catch (const DbError &e) {
            code = e.code();
            message = e.message();
        }
        QCOMPARE(checksumOfB(), before);
        QCOMPARE(slotRows(key), rows); // refused before the body: nothing of the slot changed either
        clearSlot(key);
        QCOMPARE(code, ForeignIdRefused);
        QVERIFY2(message.contains(QString::fromUtf8("δεν ανήκει στην εταιρεία")), qPrintable(message));
    }

    // The aimed writes: A's sale stored from a slot whose line names B's product, or B's VAT
    // state, and A's document edited with its lines moved to B's product. All refused,
    // naming the row; nothing of B changes.
    void aimedScratchWritesAreRefused_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("foreign"); // "product" or "vat"
        QTest::newRow("new document, B's product") << "VoucherStoreNew" << "product";
        QTest::newRow("new document, B's VAT state") << "VoucherStoreNew" << "vat";
        QTest::newRow("edit, lines moved to B's product") << "VoucherStoreEdit" << "product";
        QTest::newRow("edit, B's VAT state") << "VoucherStoreEdit" << "vat";
    }

    void aimedScratchWritesAreRefused()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, foreign);
        const QString key = QStringLiteral("kv-aimed");
        const qint64 voucher = m_a.ids.value(IdKind::Voucher);
        const bool product = foreign == QLatin1String("product");
        // Just one id of the line is foreign: with "product" the VAT state is A's, with "vat" the
        // product is. The refusal can then be traced to a single row. A new document's line has -1
        // as its voucher, an edited one has A's own voucher.
        db().exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_voucher_id,"
                                 " voucherdetail_product_id, voucherdetail_vatstate_id, voucherdetail_storage_id, voucherdetail_quantity,"
                                 " voucherdetail_productprice) VALUES (:u, :k, :v, :p, :vat, :st, 5, 10)"),
                  {{QStringLiteral("u"), m_a.f.user},
                   {QStringLiteral("k"), key},
                   {QStringLiteral("v"), procedure == QLatin1String("VoucherStoreEdit") ? voucher : -1},
                   {QStringLiteral("p"), (product ? m_b : m_a).ids.value(IdKind::Product)},
                   {QStringLiteral("vat"), (product ? m_a : m_b).ids.value(IdKind::VatState)},
                   {QStringLiteral("st"), m_a.f.storage1}});
        // The header names only A's rows, so it gives no reason for a refusal of its own.
        const QVariantMap values{{QStringLiteral("voucher_vouchercode_id"), m_a.ids.value(IdKind::VoucherCode)},
                                 {QStringLiteral("voucher_customer_id"), m_a.ids.value(IdKind::Customer)},
                                 {QStringLiteral("voucher_shopstorage_id"), m_a.f.storage1}};
        Params params{{QStringLiteral("@User_ID"), m_a.f.user}, {QStringLiteral("@Scratch_Key"), key}, {QStringLiteral("@Values"), values}};
        // An edit names the document twice, as the voucher and as the old one, and both are A's.
        if (procedure == QLatin1String("VoucherStoreEdit")) {
            params.insert(QStringLiteral("@Voucher_id"), voucher);
            params.insert(QStringLiteral("@VoucherOldID"), voucher);
        }
        const QByteArray before = checksumOfB();
        QString message;
        int code = 0;
        try {
            db().call(procedure, params);
        } catch (const DbError &e) {
            code = e.code();
            message = e.message();
        }
        // Comes before the comparisons, because a failed QCOMPARE leaves the function at once and
        // the line would stay in the slot for the next row of the table.
        clearSlot(key);
        QCOMPARE(checksumOfB(), before);
        QCOMPARE(code, ForeignIdRefused);
        // The message must name the very row that was refused. For a product with id 57 the text
        // looked for is the product's noun followed by "με α/α 57 δεν ανήκει", so a refusal for
        // some other reason or row does not pass.
        const qint64 id = product ? m_b.ids.value(IdKind::Product) : m_b.ids.value(IdKind::VatState);
        const QString noun = idKindInfo(product ? IdKind::Product : IdKind::VatState)->noun;
        QVERIFY2(message.contains(QStringLiteral("%1 με α/α %2 δεν ανήκει").arg(noun).arg(id)), qPrintable(message));
    }

    // A slot of the user's own rows goes through.
    void ownSlotRowsPass()
    {
        const QString key = QStringLiteral("kv-own");
        // The same four rows as in the refused case, but with A's ids. Without this test a layer
        // that refused any filled slot would look correct.
        fillSlotWithForeignRows(key, m_a);
        int code = 0;
        try {
            db().call(QStringLiteral("VoucherClearToZeroDetailsTemp"), {{QStringLiteral("@User_ID"), m_a.f.user}, {QStringLiteral("@Scratch_Key"), key}});
        } catch (const DbError &e) {
            code = e.code();
        }
        clearSlot(key);
        QCOMPARE(code, 0);
    }

    // Columns that end like a kind's name but name a row of a table the companies share are
    // not taken for that kind: a money account's category and a product's optical categories
    // whose id happens to be B's product category's were refused as B's.
    void sharedCategoriesAreNotTakenForProductCategories_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("frame category") << "product_skeletoi_category_id";
        QTest::newRow("sunglasses category") << "product_hliou_category_id";
        QTest::newRow("money account category") << "Logariasmos_category_id";
    }

    void sharedCategoriesAreNotTakenForProductCategories()
    {
        QFETCH(QString, column);
        // B's category id is used on purpose as the id of a shared category. A layer that went by
        // the ending of the column name would look it up among the product categories, find B's
        // row and refuse.
        const qint64 id = m_b.ids.value(IdKind::Category);
        // Gives each shared table a row with that same id, so the value is a real one there. NOT
        // EXISTS lets the loop run again for every row of the table, and leaves a row that is
        // already there as it is.
        for (const char *sql : {"INSERT INTO ProductsSkeletoi_Category (Skeletoi_Category_id, Skeletoi_Category_Title) SELECT :id, 'Σκελετοί'"
                                " WHERE NOT EXISTS (SELECT 1 FROM ProductsSkeletoi_Category WHERE Skeletoi_Category_id = :id)",
                                "INSERT INTO ProductsHliou_Category (Hliou_Category_id, Hliou_Category_Title) SELECT :id, 'Ηλίου'"
                                " WHERE NOT EXISTS (SELECT 1 FROM ProductsHliou_Category WHERE Hliou_Category_id = :id)",
                                "INSERT INTO LogariasmoiCategories (LogariasmosCategory_id, LogariasmosCategory_title) SELECT :id, 'Ταμεία'"
                                " WHERE NOT EXISTS (SELECT 1 FROM LogariasmoiCategories WHERE LogariasmosCategory_id = :id)"})
            db().exec(s(sql), {{QStringLiteral("id"), id}});
        // The layer lets the call through to its body, which answers by its own rules.
        try {
            if (column.startsWith(QLatin1String("product_"))) {
                const qint64 product = m_a.ids.value(IdKind::Product);
                // Read from the row now instead of being assumed, as earlier tests have worked on
                // the same product.
                const int version = db().scalar(QStringLiteral("SELECT product_RowVersion FROM Products WHERE product_id = :p"),
                                                {{QStringLiteral("p"), product}})
                                        .toInt();
                const ProcResult r = db().call(QStringLiteral("PostProduct"), {{QStringLiteral("@User_id"), m_a.f.user},
                                                                               {QStringLiteral("@Company_id"), m_a.f.company},
                                                                               {QStringLiteral("@Product_id"), product},
                                                                               {QStringLiteral("@RowVersion"), version},
                                                                               {QStringLiteral("@Values"), QVariantMap{{column, id}}}});
                QCOMPARE(r.returnValue, -7); // PostResult::Incomplete: the body's own answer to a one-column record
            } else {
                // The return value is not looked at: it is enough that the call does not throw.
                db().call(QStringLiteral("StoreLogariasmo"), {{QStringLiteral("@User_id"), m_a.f.user},
                                                              {QStringLiteral("@Logariasmos_id"), m_a.ids.value(IdKind::MoneyAccount)},
                                                              {QStringLiteral("@Values"), QVariantMap{{column, id}}}});
            }
        } catch (const DbError &e) {
            // Any database error fails the test, not only the foreign refusal, since both calls
            // are expected to reach their body and return.
            QFAIL(qPrintable(e.message()));
        }
    }

    // An id whose owner cannot be found is refused: a payment line whose document is gone
    // (static id 0) was deleted by anyone. 0 as "no line" stays the body's to answer.
    void anIdWithoutItsOwnerIsRefused()
    {
        // The line is real but its static id 0 leads to no voucher, so there is no company to
        // compare the user's with. It names no payment way either, which leaves nothing else to
        // find an owner by.
        const qint64 orphan = insertId(db(), QStringLiteral("INSERT INTO VouchersCreateTransactions (VoucherCreateTransaction_Voucher_StaticID,"
                                                            " VoucherCreateTransaction_Info) VALUES (0, 'ορφανή') RETURNING VoucherCreateTransaction_id"),
                                       {});
        // Folds a returned value and a thrown code into one number, so the three calls below can
        // be compared in the same way.
        auto remove = [&](qint64 line) {
            try {
                return proc::VoucherCreateTransactionDelete(db(), {.User_id = m_a.f.user, .VoucherCreateTransaction_id = line}).returnValue;
            } catch (const DbError &e) {
                return e.code();
            }
        };
        QCOMPARE(remove(orphan), OwnerNotFoundRefused);
        // The refusal code alone would not show whether the line was deleted first, so the row is
        // counted as well.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_id = :id"),
                             {{QStringLiteral("id"), orphan}})
                     .toInt(),
                 1);
        // Only this one refusal is ruled out; what the body answers to 0 is left open. The line
        // below does the same for an id that has no row, which is a different case from a row
        // whose owner is gone.
        QVERIFY(remove(0) != OwnerNotFoundRefused);
        QVERIFY(remove(987654321) != OwnerNotFoundRefused); // no such line: the body's answer
        // Removed with plain SQL, because the procedure has just been shown to refuse this line.
        db().exec(QStringLiteral("DELETE FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_id = :id"), {{QStringLiteral("id"), orphan}});
    }

    // Destroys the database at the end of the run instead of leaving it to the destructor of the
    // test object.
    void cleanupTestCase() { m_tdb.reset(); }
};

// The .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the generated meta-object code would not be compiled in.
KOVIRA_DB_TEST_MAIN(TestIsolation)
#include "tdb_isolation.moc"
