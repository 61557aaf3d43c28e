#include "reference/model/ReferenceLookups.h"

#include "database/Database.h"
#include "reference/model/ReferenceTables.h"

#include <QSqlQuery>

namespace kovira::reference {

namespace {

LookupItems rows(Database &db, const QString &table, const QString &sql, const Binds &binds = {})
{
    LookupItems items;
    if (!tableExists(db, table))
        return items;
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        items.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return items;
}

Binds company(qint64 id) { return {{QStringLiteral("c"), id}}; }

LookupItems texts(const QStringList &values)
{
    LookupItems items;
    for (const QString &v : values)
        if (!v.isEmpty())
            items.append({v, v});
    return items;
}

} // namespace

LookupItems shopItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("Shops"), QStringLiteral("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c ORDER BY shop_id"), company(c));
}

LookupItems storageItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("ShopsStorages"),
                QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c ORDER BY storage_ID"), company(c));
}

LookupItems shopGroupItems(Database &db)
{
    return rows(db, QStringLiteral("ShopsGroups"), QStringLiteral("SELECT ShopGroup_id, ShopGroup_Title FROM ShopsGroups ORDER BY ShopGroup_Title"));
}

LookupItems taxOfficeItems(Database &db)
{
    return rows(db, QStringLiteral("Doy"), QStringLiteral("SELECT doy_id, doy_title FROM Doy ORDER BY doy_title"));
}

LookupItems bankAccountItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("LogariasmoiBanks"),
                QStringLiteral("SELECT LogariasmosBank_id, LogariasmosBank_Description FROM LogariasmoiBanks WHERE LogariasmosBank_Company_id = :c"
                               " ORDER BY LogariasmosBank_Description"),
                company(c));
}

LookupItems bankItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("Banks"), QStringLiteral("SELECT bank_id, bank_title FROM Banks WHERE bank_company_id = :c ORDER BY bank_title"),
                company(c));
}

LookupItems transactionItems(Database &db, qint64 c, int type)
{
    return rows(db, QStringLiteral("Transactions"),
                QStringLiteral("SELECT transaction_id, COALESCE(transaction_code, '') || ' - ' || COALESCE(transaction_description, '') FROM Transactions"
                               " WHERE Transaction_Company_ID = :c AND transaction_type = :t ORDER BY transaction_order, transaction_code"),
                {{QStringLiteral("c"), c}, {QStringLiteral("t"), type}});
}

LookupItems paymentWayItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("PaymentWays"),
                QStringLiteral("SELECT paymentway_id, paymentway_title FROM PaymentWays WHERE paymentway_company_id = :c ORDER BY paymentway_title"),
                company(c));
}

LookupItems whyMoveItems(Database &db)
{
    return rows(db, QStringLiteral("WhyMoves"), QStringLiteral("SELECT Whymove_ID, Whymove_Title FROM WhyMoves ORDER BY Whymove_Title"));
}

LookupItems customerGroupItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("CustomersGroups"),
                QStringLiteral("SELECT CustomerGroup_id, CustomerGroup_title FROM CustomersGroups WHERE CustomerGroup_company_id = :c"
                               " ORDER BY CustomerGroup_title"),
                company(c));
}

LookupItems manufacturerItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("ProductsManufacturers"),
                QStringLiteral("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers WHERE manufacturer_company_id = :c"
                               " ORDER BY manufacturer_name"),
                company(c));
}

LookupItems manufacturerTypeItems(Database &db, qint64 c)
{
    return rows(db, QStringLiteral("ProductsManufacturersTypes"),
                QStringLiteral("SELECT t.ManufacturerType_id, COALESCE(m.manufacturer_name, '') || ' - ' || COALESCE(t.ManufacturerType_Title, '')"
                               " FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                               " WHERE m.manufacturer_company_id = :c ORDER BY m.manufacturer_name, t.ManufacturerType_Title"),
                company(c));
}

LookupItems kepyoItems()
{
    return {{1, QStringLiteral("Αυξάνει")}, {-1, QStringLiteral("Μειώνει")}, {0, QStringLiteral("Δεν επηρεάζει")}};
}

LookupItems flagItems(int kind, int flag) { return texts(flagValues(kind, flag)); }

LookupItems signItems() { return texts({QStringLiteral("+"), QStringLiteral("-")}); }

LookupItems amountItems()
{
    return texts({QStringLiteral("ΚΑΘΑΡΗ ΑΞΙΑ"), QStringLiteral("ΦΠΑ"), QStringLiteral("ΦΠΑ ΕΞΟΔΩΝ"), QStringLiteral("ΣΥΝΟΛΙΚΗ ΑΞΙΑ"), QStringLiteral("ΕΞΟΔΑ")});
}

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
    return {{1, QStringLiteral("Έσοδα")}, {3, QStringLiteral("Έξοδα")}, {4, QStringLiteral("Λιανικές")}, {5, QStringLiteral("Δαπάνες")}, {0, QStringLiteral("-")}};
}

LookupItems gsisSignItems() { return {{1, QStringLiteral("ΣΥΝ")}, {-1, QStringLiteral("ΜΕΙΟΝ")}, {0, QStringLiteral("ΜΗΔΕΝ")}}; }

LookupItems ledgerEntryTypeItems() { return {{0, QStringLiteral("Απογραφής")}, {1, QStringLiteral("Κανονική")}, {2, QStringLiteral("Ισολογισμού")}}; }

ColumnLookups shopsLookups(Database &db, qint64 c)
{
    return {{QStringLiteral("shop_ShopGroup_id"), shopGroupItems(db)},
            {QStringLiteral("shop_LogariasmosBank_id"), bankAccountItems(db, c)},
            {QStringLiteral("shop_doy_id"), taxOfficeItems(db)}};
}

ColumnLookups storagesLookups(Database &db, qint64 c) { return {{QStringLiteral("storage_shop_id"), shopItems(db, c)}}; }

ColumnLookups voucherCodeLookups(Database &db, qint64 c, int family)
{
    const LookupItems storageKinds = transactionItems(db, c, 3);
    ColumnLookups l{{QStringLiteral("vouchercode_storageTransaction_id"), storageKinds},
                    {QStringLiteral("vouchercode_storageTransaction2transfer_id"), storageKinds},
                    {QStringLiteral("vouchercode_storageTransaction2Production_id"), storageKinds},
                    {QStringLiteral("VoucherCode_PaymentWay_ID"), paymentWayItems(db, c)},
                    {QStringLiteral("VoucherCode_Whymove_id"), whyMoveItems(db)},
                    {QStringLiteral("VoucherCode_KepyoCount"), kepyoItems()},
                    {QStringLiteral("VoucherCode_KepyoValue"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFCount"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFValue"), kepyoItems()},
                    {QStringLiteral("VoucherCode_MHFNote"), mhfNoteItems()},
                    {QStringLiteral("VoucherCode_MHFType"), mhfTypeItems()},
                    {QStringLiteral("vouchercode_GSISToDo"), gsisSignItems()},
                    {QStringLiteral("VoucherCode_Type2"), ledgerEntryTypeItems()},
                    {QStringLiteral("VoucherCode_CostFolderVoucherCode_id"), voucherCodeItems(db, c, 2)}};
    // Sales post to customer kinds, purchases to supplier kinds.
    if (family == 1 || family == 2)
        l.append({QStringLiteral("vouchercode_customerTransaction_id"), transactionItems(db, c, family)});
    return l;
}

ColumnLookups voucherCodeShopLookups(Database &db, qint64 c)
{
    return {{QStringLiteral("VoucherCodeShop_Shop_id"), shopItems(db, c)}, {QStringLiteral("VoucherCodeShop_DefaultPrice"), defaultPriceItems()}};
}

ColumnLookups transactionLookups(int kind)
{
    ColumnLookups l;
    for (int f = 0; f < 16; ++f)
        l.append({QStringLiteral("transaction_flag%1").arg(f), flagItems(kind, f)});
    l.append({QStringLiteral("Transaction_KepyoCount"), kepyoItems()});
    l.append({QStringLiteral("Transaction_KepyoValue"), kepyoItems()});
    l.append({QStringLiteral("Transaction_AccountProshmo"), signItems()});
    return l;
}

ColumnLookups transactionAccountLookups(Database &db, qint64 c)
{
    return {{QStringLiteral("TransactionAccount_Shop_id"), shopItems(db, c)},
            {QStringLiteral("TransactionAccount_xrewshProshmo"), signItems()},
            {QStringLiteral("TransactionAccount_xrewsh"), amountItems()},
            {QStringLiteral("TransactionAccount_PistwshProshmo"), signItems()},
            {QStringLiteral("TransactionAccount_pistwsh"), amountItems()}};
}

ColumnLookups transactionShopLookups(Database &db, qint64 c) { return {{QStringLiteral("TransactionShop_Shop_id"), shopItems(db, c)}}; }

ColumnLookups groupRuleLookups(Database &db, qint64 c, const QString &p)
{
    ColumnLookups l{{p + QStringLiteral("CustomerGroup_id"), customerGroupItems(db, c)},
                    {p + QStringLiteral("ProductCategory_id"), productCategoryItems(db, c)},
                    {p + QStringLiteral("Manufacturer_id"), manufacturerItems(db, c)},
                    {p + QStringLiteral("ManufacturerType_id"), manufacturerTypeItems(db, c)}};
    if (p.startsWith(QLatin1String("CustomerGroupAgreement"))) {
        l.append({p + QStringLiteral("PriceType"), agreementPriceTypeItems()});
        l.append({p + QStringLiteral("DefaultPrice"), defaultPriceItems()});
    } else {
        l.append({p + QStringLiteral("Type"), restrictionTypeItems()});
    }
    return l;
}

} // namespace kovira::reference
