#pragma once

#include "reference/model/ScopedTable.h"

#include <QList>
#include <QPair>

namespace kovira::reference {

// The lists of the company-setup editors, each scoped to the session's company.
TableSpec shopsSpec();            // Shops of the company
TableSpec shopGroupsSpec();       // ShopsGroups, shared by the companies
TableSpec storagesSpec();         // ShopsStorages of the company and visible shops
TableSpec companyAccountsSpec();  // CompaniesAccounts
TableSpec discountCodesSpec();    // CompaniesUnlockDiscounts
TableSpec entryCodesSpec();       // CompaniesUnlockVouchers
TableSpec codesSpec();            // codes
TableSpec codesDetailsSpec();     // codesDetails of one template (fix CodeDetail_Code_ID)
TableSpec voucherCodesSpec();     // VouchersCodes of one family (fix vouchercode_Type)
TableSpec voucherCodesShopsSpec(); // VouchersCodesShops of the visible shops
TableSpec transactionsSpec();     // Transactions of one kind (fix transaction_type)
TableSpec transactionsAccountsSpec(); // TransactionsAccounts of the company's kinds
// The refusal of a ledger account code that the chart does not hold.
QString unknownAccountMessage(const QString &code);
// The refusal for the first changed line of `lines` (transactionsAccountsSpec) whose account
// code the chart does not hold; empty when every typed code is known. Lines not changed keep
// what they hold. Throws DbError.
QString checkAccountCodes(Database &db, const ScopedTable &lines);
TableSpec transactionsShopsSpec(); // TransactionsShops of one kind (fix TransactionShop_Transaction_id)

// Id and text pairs for a drop-down, in the company where the table has one.
using LookupRows = QList<QPair<qint64, QString>>;
bool tableExists(Database &db, const QString &table);
LookupRows lookupRows(Database &db, const QString &sql, const Binds &binds = {});

// The fixed lists of the editors.
QStringList codeSegmentTypes();
QStringList defaultPriceNames(); // "Λιανικής" … "Μέση τιμή"
QStringList flagValues(int kind, int flag); // the values a flag may take on a page
// What a movement kind's flag moves on its page (1 customers, 2 suppliers, 3 storage,
// 4 money accounts); empty for a flag without meaning there.
QString flagMeaning(int kind, int flag);
// The column header of a flag: its number and its meaning.
QString flagCaption(int kind, int flag);

// The rows changed in a table of sales or purchase codes that name neither a stock nor a
// party movement kind (their descriptions, else their shortcuts).
QStringList codesWithoutMovementKinds(const ScopedTable &codes);
QString noMovementKindsQuestion(const QStringList &codes);
QString noMovementKindsDetail();

} // namespace kovira::reference
