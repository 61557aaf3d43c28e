#pragma once

#include "database/Procedure.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace kovira {

// Where a procedure's rows live: in the acting user's company, in a table the companies
// of the database share, or in the administration of users, rights and companies.
enum class ProcScope { Undeclared, Company, Shared, Administration };

// What a parameter's id names. The call layer checks every such id against the acting
// user's company before the body runs; None is a value that names no company's row.
enum class IdKind {
    None,
    ActingUser, // the user the procedure acts for: its company is the acting company
    Company,    // must be the acting company (0 or null means the acting company)
    User,
    UserGroup,
    UserParameter,
    Shop,
    Storage,
    Customer,
    CustomerGroup,
    CustomerGroupAgreement,
    CustomerGroupRestriction,
    Branch,
    BranchContact,
    CustomerPhone,
    // rows of the customer card's lists
    CustomerContract,
    CustomerProduct,
    CustomerWork,
    CustomerComment,
    CustomerCall,
    CustomerFile,
    CustomerAgreement,
    CustomerRelative,
    Product,
    Category,
    Manufacturer,
    ManufacturerType,
    Voucher,
    VoucherLine, // a stored document line
    VoucherList, // digits and commas
    VoucherCode,
    VoucherCodeList, // digits and commas
    ScratchLine, // a line being typed, of a user's scratch rows
    Transaction,
    TransactionAccount,
    Salesman,
    SalesmanCategoryCommission,
    SalesmanManufTypesCommission,
    VatState,
    Employee,
    EmployeeTransaction,
    Bank,
    BankBranch,
    BankCreditCard,
    Charge,
    Bill,
    Code,
    CompanyAccount,
    StorageTransaction,
    CustomerMovement, // a row of the party ledger (CustomersTransactions)
    VoucherStatic,    // a document by its Voucher_StaticID, the id that stays across edits
    BankAccount,      // a company bank account (LogariasmoiBanks)
    MoneyAccount,     // a money account (Logariasmoi)
    MoneyMovement,    // a money account's movement (LogariasmoiTransactions), of its account's company
    BankMovement,     // a bank account's movement (LogariasmoiBanksTransactions)
    PaymentWay,
    SettlementLine,   // a payment line of a document's settlement (VouchersCreateTransactions)
    GiftCertLine,     // a gift certificate entered against a document (VouchersCreateGiftsCerts)
    Log,
    Parameter,
    StorageCalendar, // a stock journal (CalendarsStorages)
    AccountHeader,   // a general-ledger entry (AccountsHeaders), of its document code's company
    CostFolder,      // an import cost folder (CostsFolders), of its document code's company
    ShopList, // digits and commas
    Record,   // a record's values by column name: each id column is checked by its name
};

// What a declared procedure's declaration says about company scope.
struct ProcedureScope {
    ProcScope scope = ProcScope::Undeclared;
    QHash<QString, IdKind> kinds; // keyed by the lower-cased parameter name ("@customer_id")
};
// The declaration of a registered procedure (null for one registered without).
const ProcedureScope *procedureScope(const QString &procedure);
void declareProcedureScope(const QString &procedure, ProcedureScope scope);

// The table behind an id kind: how to find the company a row belongs to, and (for tests
// and tools) a row of a given company.
struct IdKindInfo {
    IdKind kind = IdKind::None;
    QString noun;      // shown in the refusal ("ο πελάτης")
    QString ownerSql;  // the row's company, bound :id
    QString sampleSql; // one row id of company :company
    QString rowsSql;   // every row of company :company, in key order
};

// Every kind that names a company's row (ActingUser, Company and the lists excluded).
const QList<IdKindInfo> &idKinds();
const IdKindInfo *idKindInfo(IdKind kind);

// The code of the DbError (Kind::Procedure) that refuses another company's id.
constexpr int ForeignIdRefused = -900;

// Checks, before a procedure's body runs, that every id it receives belongs to the acting
// user's company, and fills a missing @Company_id with that company. Throws
// DbError (code ForeignIdRefused) with a Greek message when one does not. `cache` keeps the acting
// user's company for the rest of the transaction.
void checkCompanyScope(Database &db, const Procedure &proc, QVariantMap &values, QHash<qint64, qint64> &cache);

} // namespace kovira
