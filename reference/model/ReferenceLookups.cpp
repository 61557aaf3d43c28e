/*
 * Builds the choices for lookup columns, as pairs of a stored value and the text shown for it. The
 * fixed lists are written out here; the others are fetched through the lists functions at the time
 * of the call, so a result has to be built again to show later changes. The functions that return
 * ColumnLookups pair field names with choices, and those names must match the columns of the specs
 * in ReferenceTables.cpp.
 */
#include "reference/model/ReferenceLookups.h"

#include "reference/model/ReferenceTables.h"

namespace kovira::reference {

namespace {

// Uses one string as both value and text, so the column stores the words themselves; rewording an
// entry would leave rows that hold the old text without a match. Empty strings are dropped, such
// as the one that starts every flagValues() list.
LookupItems texts(const QStringList &values)
{
    LookupItems items;
    for (const QString &v : values)
        if (!v.isEmpty())
            items.append({v, v});
    return items;
}

} // namespace

LookupItems kepyoItems()
{
    return {{1, QStringLiteral("Αυξάνει")}, {-1, QStringLiteral("Μειώνει")}, {0, QStringLiteral("Δεν επηρεάζει")}};
}

// For flag 0 flagValues() gives an empty string and "+", so "+" is the one choice left; for kind
// 3, flag 8 the choices are "1" and "2".
LookupItems flagItems(int kind, int flag) { return texts(flagValues(kind, flag)); }

LookupItems signItems() { return texts({QStringLiteral("+"), QStringLiteral("-")}); }

LookupItems amountItems()
{
    return texts({QStringLiteral("ΚΑΘΑΡΗ ΑΞΙΑ"), QStringLiteral("ΦΠΑ"), QStringLiteral("ΦΠΑ ΕΞΟΔΩΝ"), QStringLiteral("ΣΥΝΟΛΙΚΗ ΑΞΙΑ"), QStringLiteral("ΕΞΟΔΑ")});
}

// The 25 names of defaultPriceNames(), stored as text and not as a number.
LookupItems defaultPriceItems() { return texts(defaultPriceNames()); }

LookupItems agreementPriceTypeItems()
{
    return {{0, QStringLiteral("Χρήση μόνο Έκπτωσης")}, {1, QStringLiteral("Προεπιλ. Τιμή")}, {2, QStringLiteral("Νέα Τιμή")}};
}

LookupItems restrictionTypeItems() { return {{1, QStringLiteral("Allow")}, {-1, QStringLiteral("Deny")}, {-100, QStringLiteral("Deny ALL")}}; }

LookupItems bonusBaseItems() { return {{1, QStringLiteral("Καθαρή Αξία")}, {2, QStringLiteral("Συνολική Αξία")}}; }

LookupItems mhfNoteItems() { return texts({QStringLiteral("normal"), QStringLiteral("credit")}); }

LookupItems mhfTypeItems()
{
    // The values are not a full run: 2 has no entry, and 0, shown as a dash, comes last.
    return {{1, QStringLiteral("Έσοδα")}, {3, QStringLiteral("Έξοδα")}, {4, QStringLiteral("Λιανικές")}, {5, QStringLiteral("Δαπάνες")}, {0, QStringLiteral("-")}};
}

LookupItems gsisSignItems() { return {{1, QStringLiteral("ΣΥΝ")}, {-1, QStringLiteral("ΜΕΙΟΝ")}, {0, QStringLiteral("ΜΗΔΕΝ")}}; }

LookupItems ledgerEntryTypeItems() { return {{0, QStringLiteral("Απογραφής")}, {1, QStringLiteral("Κανονική")}, {2, QStringLiteral("Ισολογισμού")}}; }

ColumnLookups shopsLookups(Database &db, qint64 c)
{
    // Shop groups and tax offices are read without a company, the bank accounts for company c.
    return {{QStringLiteral("shop_ShopGroup_id"), lists::shopGroups(db)},
            {QStringLiteral("shop_LogariasmosBank_id"), lists::bankAccounts(db, c)},
            {QStringLiteral("shop_doy_id"), lists::taxOffices(db)}};
}

ColumnLookups storagesLookups(Database &db, qint64 c) { return {{QStringLiteral("storage_shop_id"), lists::shops(db, c, lists::By::Id)}}; }

ColumnLookups voucherCodeLookups(Database &db, qint64 c, int family)
{
    // Read once and shared by the three storage columns; 3 is the storage sort of movement kinds.
    const LookupItems storageKinds = lists::transactions(db, c, 3);
    ColumnLookups l{{QStringLiteral("vouchercode_storageTransaction_id"), storageKinds},
                    {QStringLiteral("vouchercode_storageTransaction2transfer_id"), storageKinds},
                    {QStringLiteral("vouchercode_storageTransaction2Production_id"), storageKinds},
                    {QStringLiteral("VoucherCode_PaymentWay_ID"), lists::paymentWays(db, c, lists::By::Title)},
                    {QStringLiteral("VoucherCode_Whymove_id"), lists::whyMoves(db)},
                    {QStringLiteral("VoucherCode_KepyoCount"), kepyoItems()},
                    {QStringLiteral("VoucherCode_KepyoValue"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFCount"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFValue"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFNote"), mhfNoteItems()},
                    {QStringLiteral("VoucherCode_MHFType"), mhfTypeItems()},
                    {QStringLiteral("vouchercode_GSISToDo"), gsisSignItems()},
                    {QStringLiteral("VoucherCode_Type2"), ledgerEntryTypeItems()},
                    {QStringLiteral("VoucherCode_CostFolderVoucherCode_id"), lists::voucherCodes(db, c, 2)},
                    {QStringLiteral("VoucherCode_ProductDescription_id"), lists::lineDescriptionRules(db)},
                    {QStringLiteral("VoucherCode_SNStatus_id"), lists::serialStates(db)},
                    {QStringLiteral("VoucherCode_CalendarAccount_id"), lists::ledgerJournals(db)},
                    {QStringLiteral("vouchercode_Template_id"), lists::printTemplates(db)}};
    // Sales post to customer kinds, purchases to supplier kinds.
    if (family == 1 || family == 2)
        l.append({QStringLiteral("vouchercode_customerTransaction_id"), lists::transactions(db, c, family)});
    // Other families, such as 1089, leave vouchercode_customerTransaction_id without a choice
    // list.
    return l;
}

ColumnLookups voucherCodeShopLookups(Database &db, qint64 c)
{
    return {{QStringLiteral("VoucherCodeShop_Shop_id"), lists::shops(db, c, lists::By::Id)}, {QStringLiteral("VoucherCodeShop_DefaultPrice"), defaultPriceItems()}};
}

ColumnLookups transactionLookups(int kind)
{
    ColumnLookups l;
    // Flags 0 to 15, under the same field names that transactionsSpec() builds in its own loop;
    // the two ranges must stay equal for each flag column to have its choices.
    for (int f = 0; f < 16; ++f)
        l.append({QStringLiteral("transaction_flag%1").arg(f), flagItems(kind, f)});
    l.append({QStringLiteral("Transaction_KepyoCount"), kepyoItems()});
    l.append({QStringLiteral("Transaction_KepyoValue"), kepyoItems()});
    l.append({QStringLiteral("Transaction_AccountProshmo"), signItems()});
    return l;
}

ColumnLookups transactionAccountLookups(Database &db, qint64 c)
{
    // The debit and credit sides use the same sign and amount lists, both stored as text; the shop
    // is stored as an id.
    return {{QStringLiteral("TransactionAccount_Shop_id"), lists::shops(db, c, lists::By::Id)},
            {QStringLiteral("TransactionAccount_xrewshProshmo"), signItems()},
            {QStringLiteral("TransactionAccount_xrewsh"), amountItems()},
            {QStringLiteral("TransactionAccount_PistwshProshmo"), signItems()},
            {QStringLiteral("TransactionAccount_pistwsh"), amountItems()},
            {QStringLiteral("TransactionAccount_Account_code"), lists::ledgerAccounts(db)}};
}

ColumnLookups transactionShopLookups(Database &db, qint64 c) { return {{QStringLiteral("TransactionShop_Shop_id"), lists::shops(db, c, lists::By::Id)}}; }

// The prefix p brings its own trailing underscore, so with "CustomerGroupAgreement_" the first
// field is CustomerGroupAgreement_CustomerGroup_id. Agreements get the two price columns; any
// other prefix is treated as a restriction and gets the Type column.
ColumnLookups groupRuleLookups(Database &db, qint64 c, const QString &p)
{
    ColumnLookups l{{p + QStringLiteral("CustomerGroup_id"), lists::customerGroups(db, c)},
                    {p + QStringLiteral("ProductCategory_id"), lists::productCategories(db, c, lists::By::Title)},
                    {p + QStringLiteral("Manufacturer_id"), lists::manufacturers(db, c)},
                    {p + QStringLiteral("ManufacturerType_id"), lists::manufacturerTypes(db, c)}};
    if (p.startsWith(QLatin1String("CustomerGroupAgreement"))) {
        l.append({p + QStringLiteral("PriceType"), agreementPriceTypeItems()});
        l.append({p + QStringLiteral("DefaultPrice"), defaultPriceItems()});
    } else {
        l.append({p + QStringLiteral("Type"), restrictionTypeItems()});
    }
    return l;
}

} // namespace kovira::reference
