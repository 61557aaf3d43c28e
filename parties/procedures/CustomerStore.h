#pragma once

#include "database/Procedure.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kovira::parties {

// Outcomes of StoreCustomer, in the order the checks run.
enum StoreOutcome {
    StoreOk = 1,
    StoreNoRight = -7,         // the user lacks "Store" (or "New" for a new record)
    StoreNotFound = -8,        // no such party of the company
    StoreAfmInShopGroup = -1,  // tax number already held in the record's shop group
    StoreAfmTaken = -2,        // tax number already held
    StoreCodeEmpty = -3,
    StoreLastnameEmpty = -4,
    StoreRequiredField = -5,   // @Refusal_Field names the column
    StoreCodeTaken = -6,
    StoreAfmEmpty = -9,        // the kind requires a tax number
    StoreChildRefused = -10,   // a branch or contact row was refused; nothing was written
};

// One pending row of a party's branches or contacts as the store takes it: "Id" (0 for a
// new row), "Key" (a new branch's provisional key, below 0, that a new contact's
// BranchContact_Brach_id may name) and "Values" (column -> value).
QVariantMap childRow(qint64 id, qint64 key, const QVariantMap &values);

// The columns of Customers the card writes (its own columns; never the ledger totals, the
// key, the company or the kind). Compared without regard to case.
const QStringList &customerEditableColumns();
// Every column of Customers, for the required-fields parameter.
const QStringList &customerColumns();
// The canonical spelling of a Customers column, or empty.
QString customerColumn(const QString &name);

// The party's portal passwords: stored as salted hashes (the portals only check them),
// written only. Reads show secretMask() for a stored one, nothing for none; the mask sent
// back by a card keeps the stored hash.
const QStringList &customerSecretColumns();
QString secretMask();
void maskCustomerSecrets(ResultSet &rows);

// The form key of the rights of a party kind's card.
QString partyFormName(int customerType);
// Whether the user holds the type-2 right `component` of `form` (same company only).
bool holdsFormRight(ProcContext &ctx, qint64 user, const QString &form, const QString &component);

// What a store is asked to do; the procedure's parameters as one value.
struct CustomerStoreRequest {
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 customerId = 0; // 0: a new record
    int customerType = 1;
    QVariantMap values;    // column -> value
    QString oldCode;
    QString oldAfm;
    bool takeCode = false; // new record, or the code button was used
    QString temporaryCode;
    qint64 codeForNewCustomer = 0;
    bool uniqueAfm = false;
    bool uniqueAfmPerShopGroup = false;
    QString requiredFields;
    bool storeRecord = true; // false: only the child rows (the record is unchanged)
    QVariantList branches, contacts;
};

// The store checks in their fixed order, then the write. Runs inside the caller's
// transaction; a refusal is returned, the caller undoes what ran before it.
class CustomerStoreChecks {
public:
    CustomerStoreChecks(ProcContext &ctx, CustomerStoreRequest request) : m_ctx(ctx), m_req(std::move(request)) {}

    int run();

    QString code() const { return m_req.values.value(QStringLiteral("Customer_Code")).toString(); }
    qint64 customerId() const { return m_req.customerId; }
    QString refusalField() const { return m_field; }

private:
    QVariant value(const QString &column) const;
    int checkAfm();
    void takeCode();
    int checkRequired();
    int checkCode();
    void write();
    int writeChildren();

    ProcContext &m_ctx;
    CustomerStoreRequest m_req;
    QString m_field;
};

} // namespace kovira::parties
