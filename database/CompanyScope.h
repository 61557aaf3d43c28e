#pragma once

#include "database/ProcScope.h"
#include "database/Procedure.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace kovira {

// What a parameter's id names. The call layer checks every such id against the acting
// user's company before the body runs; None is a value that names no company's row.
// Declarations name kinds as text (see ProcScope.h), so a new kind here rebuilds only the
// checker and its tests, not every procedure.
#define KOVIRA_ID_KINDS(X) \
    X(None) \
    X(ActingUser) /* the user the procedure acts for: its company is the acting company */ \
    X(Company) /* must be the acting company (0 or null means the acting company) */ \
    X(User) \
    X(UserGroup) \
    X(UserParameter) \
    X(Shop) \
    X(Storage) \
    X(Customer) \
    X(CustomerGroup) \
    X(CustomerGroupAgreement) \
    X(CustomerGroupRestriction) \
    X(Branch) \
    X(BranchContact) \
    X(CustomerPhone) \
    /* rows of the customer card's lists */ \
    X(CustomerContract) \
    X(CustomerProduct) \
    X(CustomerWork) \
    X(CustomerComment) \
    X(CustomerCall) \
    X(CustomerFile) \
    X(CustomerAgreement) \
    X(CustomerRelative) \
    /* the CRM log of a customer and a remark's comments */ \
    X(CustomerCrmApp) \
    X(CustomerCrmContact) \
    X(CustomerCommentDetail) \
    /* a customer's optical and hearing care records */ \
    X(CustomerPrescription) \
    X(CustomerHearing) \
    X(CustomerHistory) \
    X(CustomerTest) \
    X(CustomerPointTest) \
    X(CustomerMeasurement) \
    X(CustomerPressure) \
    X(Product) \
    X(Category) \
    X(Manufacturer) \
    X(ManufacturerType) \
    /* the lens price lists, of their manufacturer's company (through the type for offers and prices) */ \
    X(GlAdd) \
    X(GlAddConnect) \
    X(GlCategory) \
    X(GlCategoryConnect) \
    X(GlPrice) \
    X(CustomerPrescriptionAdd) /* an extra recorded on a prescription */ \
    X(CustomerPrescriptionImage) /* a scanned page or file of a prescription */ \
    X(Voucher) \
    X(VoucherLine) /* a stored document line */ \
    X(VoucherList) /* digits and commas */ \
    X(VoucherCode) \
    X(VoucherCodeList) /* digits and commas */ \
    X(ScratchLine) /* a line being typed, of a user's scratch rows */ \
    X(Transaction) \
    X(TransactionAccount) \
    X(Salesman) \
    X(SalesmanCategoryCommission) \
    X(SalesmanManufTypesCommission) \
    X(VatState) \
    X(Employee) \
    X(EmployeeTransaction) \
    X(Bank) \
    X(BankBranch) \
    X(BankCreditCard) \
    X(Bill) \
    X(Code) \
    X(CompanyAccount) \
    X(StorageTransaction) \
    X(CustomerMovement) /* a row of the party ledger (CustomersTransactions) */ \
    X(VoucherStatic) /* a document by its Voucher_StaticID, the id that stays across edits */ \
    X(BankAccount) /* a company bank account (LogariasmoiBanks) */ \
    X(MoneyAccount) /* a money account (Logariasmoi) */ \
    X(MoneyMovement) /* a money account's movement (LogariasmoiTransactions), of its account's company */ \
    X(BankMovement) /* a bank account's movement (LogariasmoiBanksTransactions) */ \
    X(PaymentWay) \
    X(SettlementLine) /* a payment line of a document's settlement (VouchersCreateTransactions) */ \
    X(GiftCertLine) /* a gift certificate entered against a document (VouchersCreateGiftsCerts) */ \
    X(Log) \
    X(Parameter) \
    X(StorageCalendar) /* a stock journal (CalendarsStorages) */ \
    X(AccountHeader) /* a general-ledger entry (AccountsHeaders), of its document code's company */ \
    X(CostFolder) /* an import cost folder (CostsFolders), of its document code's company */ \
    X(ShopList) /* digits and commas */ \
    X(Record) /* a record's values by column name: each id column is checked by its name */

enum class IdKind {
#define KOVIRA_ID_KIND_ENUM(NAME) NAME,
    KOVIRA_ID_KINDS(KOVIRA_ID_KIND_ENUM)
#undef KOVIRA_ID_KIND_ENUM
};

// The kind of that name; throws std::logic_error for a name no kind has.
IdKind idKindNamed(const char *name);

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

// One id a call's company check looks up, or (info null) its company parameter `key`,
// compared with the acting company once that is known. With `scratch` set the lookup is
// the first id of that column of the caller's scratch slot (`key`) whose row is another
// company's, null when there is none.
struct ScratchColumn;
struct CompanyCheckItem {
    const IdKindInfo *info = nullptr;
    qint64 id = 0;
    QString key;
    int column = -1; // of the lookup's values
    const ScratchColumn *scratch = nullptr;
};

// A column of the scratch tables (the lines of a document being typed and their charges,
// serials and additional data) that names a company's row, with the slot it is kept under.
struct ScratchColumn {
    const char *table;
    const char *user;    // the slot's user column
    const char *session; // the slot's key column
    const char *column;
    IdKind kind;
};
const QList<ScratchColumn> &scratchColumns();

// The check, before a procedure's body may trust them, that every id the call receives
// belongs to the acting user's company; it also fills a missing @Company_id with that
// company. A foreign id throws DbError (code ForeignIdRefused) with a Greek message. The
// acting user's company is kept in `cache` for the rest of the transaction.
class CompanyCheck {
public:
    // Plans the check of a call and runs it, unless the procedure lets its own statements
    // carry it (waitForCompanyCheck): it is then owed until settled.
    CompanyCheck(Database &db, const Procedure &proc, QVariantMap &values, QHash<qint64, qint64> &cache);

    bool owed() const { return m_owed; }
    // The owed lookups as select-list columns (", (…) AS kv_check0, …"), their values added
    // to `binds`; empty when nothing is owed.
    QString columns(Binds &binds) const;
    // Settles with the values of the first row of a select that carries the columns, and
    // takes them out of its rows (a select without them is left as it is).
    void take(ResultSet &rows);
    // Settles with a statement of its own.
    void run();
    // While it lives, run() waits: the statement being sent carries the check itself.
    class Carried {
    public:
        explicit Carried(CompanyCheck &check) : m_check(check) { m_check.m_carried = true; }
        ~Carried() { m_check.m_carried = false; }
        Carried(const Carried &) = delete;
        Carried &operator=(const Carried &) = delete;

    private:
        CompanyCheck &m_check;
    };

private:
    void verify(const QVariantList &found, QVariantMap *values);

    Database &m_db;
    const Procedure &m_proc;
    QHash<qint64, qint64> &m_cache;
    QList<CompanyCheckItem> m_items;
    qint64 m_user = 0;
    bool m_hasActor = false;
    bool m_userKnown = true;
    bool m_slot = false; // the call works on the acting user's scratch slot
    qsizetype m_lookups = 0;
    bool m_owed = false;
    bool m_carried = false;
    QString m_columns; // while it waits: the select-list columns and their values
    Binds m_binds;
};

// The check of the call whose body runs on `db` now, while it waits (null otherwise).
CompanyCheck *waitingCheck(const Database &db);
// Makes `check` the waiting check of `db` for a body's run; the one before comes back after.
class WaitingCheck {
public:
    WaitingCheck(const Database &db, CompanyCheck *check);
    ~WaitingCheck();
    WaitingCheck(const WaitingCheck &) = delete;
    WaitingCheck &operator=(const WaitingCheck &) = delete;

private:
    const Database &m_db;
    CompanyCheck *m_before;
};

} // namespace kovira
