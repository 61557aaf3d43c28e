#pragma once

// The choices of the lookup columns of the company-setup grids: the stored id as the value
// and the name the user reads. The lists from the database come from core/model/lists
// (the logged-in company's rows only); the fixed lists are here.
#include "core/model/lists/CompanyLists.h"
#include "reference/model/links/LinkTables.h"

namespace kovira {
class Database;
}

namespace kovira::reference {

// The fixed lists.
LookupItems kepyoItems();             // 1 "Αυξάνει", -1 "Μειώνει", 0 "Δεν επηρεάζει"
LookupItems flagItems(int kind, int flag);
LookupItems signItems();              // "+", "-"
LookupItems amountItems();            // "ΚΑΘΑΡΗ ΑΞΙΑ", "ΦΠΑ", "ΦΠΑ ΕΞΟΔΩΝ", "ΣΥΝΟΛΙΚΗ ΑΞΙΑ", "ΕΞΟΔΑ"
LookupItems defaultPriceItems();      // the product price names
LookupItems agreementPriceTypeItems(); // 0 "Χρήση μόνο Έκπτωσης", 1 "Προεπιλ. Τιμή", 2 "Νέα Τιμή"
LookupItems restrictionTypeItems();   // 1 "Allow", -1 "Deny", -100 "Deny ALL"
LookupItems bonusBaseItems();         // 1 "Καθαρή Αξία", 2 "Συνολική Αξία"
LookupItems mhfNoteItems();           // "normal", "credit"
LookupItems mhfTypeItems();           // 1 "Έσοδα", 3 "Έξοδα", 4 "Λιανικές", 5 "Δαπάνες", 0 "-"
LookupItems gsisSignItems();          // 1 "ΣΥΝ", -1 "ΜΕΙΟΝ", 0 "ΜΗΔΕΝ"
LookupItems ledgerEntryTypeItems();   // 0 "Απογραφής", 1 "Κανονική", 2 "Ισολογισμού"

// The lookup columns of each list: field -> choices.
using ColumnLookups = QList<QPair<QString, LookupItems>>;
ColumnLookups shopsLookups(Database &db, qint64 company);
ColumnLookups storagesLookups(Database &db, qint64 company);
// The document codes of a family (1 sales, 2 purchases, 1089, 1282).
ColumnLookups voucherCodeLookups(Database &db, qint64 company, int family);
ColumnLookups voucherCodeShopLookups(Database &db, qint64 company);
// The movement kinds of one sort (1 customers, 2 suppliers, 3 storage, 4 accounts).
ColumnLookups transactionLookups(int kind);
ColumnLookups transactionAccountLookups(Database &db, qint64 company);
ColumnLookups transactionShopLookups(Database &db, qint64 company);
// The rule lists of the customer groups ("CustomerGroupAgreement_" or "CustomerGroupRestriction_").
ColumnLookups groupRuleLookups(Database &db, qint64 company, const QString &prefix);

} // namespace kovira::reference
