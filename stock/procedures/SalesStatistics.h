#pragma once

// The sales and purchase statistics over the stock movements of one journal: the movement
// lines signed by their kind's flags (or summed per party), the statements in six layouts,
// the yearly statements by month and the salesmen's turnover and commissions. Each reads
// the acting user's company only, over its storages in the user's report shops; the rules
// and the worked examples are in docs/stock.md.
#include "database/ProcedureDecl.h"

#include <QChar>
#include <QString>

namespace kovira::stock {

// The signing of one movement line by its kind's flags, rules applied in their order (a
// later rule overwrites an earlier one). Values are plain doubles of 4-decimal money.
struct StatisticsFlags {
    QChar qtyIn, qtyOut, valueIn, valueOut, valueCarriesQty; // flags 2, 3, 4, 5, 13
};
struct StatisticsLine {
    double quantity = 0, netValue = 0, finalPrice = 0, vat = 0;
    double importQty = 0, exportQty = 0, importValue = 0, exportValue = 0;
    bool hasCost = false;
    double cost = 0, profit = 0, profitWithVat = 0, profitPct = 0, profitWithVatPct = 0;
};
// side 1 sales, 2 purchases; costMethod 1 last purchase, 2 average purchase, other none.
StatisticsLine signStatisticsLine(int side, const StatisticsFlags &flags, double quantity, double netValue, double finalPrice, double vat,
                                  int costMethod, double lastBuy, double averageBuy);

} // namespace kovira::stock

// One row per movement line of the journal (@Type 0) or one per party group (@Type 1), as
// sales (@Pwlhseis_Agores 1) or purchases (2). Texts are prefixes; empty keys match all; an
// empty or "0" storage list is every report storage; journal 0 or none is journal 1.
KOVIRA_DECLARE_PROCEDURE(Report_Statistika_Storage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Pwlhseis_Agores, in, Int, None, 1),
                         (CalendarStorage_id, in, Int, StorageCalendar, QVariant()),
                         (Type, in, Int, None, 0),
                         (Product_Title, in, QString, None, QString()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Start_Product_Code, in, QString, None, QString()),
                         (End_Product_Code, in, QString, None, QString()),
                         (ShopStorage_id, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Customer_Code, in, QString, None, QString()),
                         (Salesman_id, in, Int, Salesman, QVariant()))

// The statements: the movements of parties of @CustomerType summed in layout @Type 0…5
// (per product, category, supplier, manufacturer, supplier and category, manufacturer type
// and category), each figure signed by the first matching flag rule.
KOVIRA_DECLARE_PROCEDURE(Report_Statistics_StorageFinancial, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarStorage_id, in, Int, StorageCalendar, QVariant()),
                         (Product_ID, in, Int, Product, QVariant()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Supplier_ID, in, Int, Customer, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (CustomerType, in, Int, None, 1),
                         (Customer_Code, in, QString, None, QString()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Salesman_ID, in, Int, Salesman, QVariant()),
                         (Type, in, Int, None, 0),
                         (Ignore_Salesman, in, Bool, None, false))

// The statements spread over the twelve months of the years @Year1…@Year2 (the same month
// of every year in one column), layouts 0…4.
KOVIRA_DECLARE_PROCEDURE(Report_Statistics_YearlyStorageFinancial, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarStorage_id, in, Int, StorageCalendar, QVariant()),
                         (Product_ID, in, Int, Product, QVariant()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Supplier_ID, in, Int, Customer, QVariant()),
                         (Year1, required, Int, None),
                         (Year2, required, Int, None),
                         (CustomerType, in, Int, None, 1),
                         (Customer_Code, in, QString, None, QString()),
                         (ShopStorage_ID, in, QString, None, QString()),
                         (Type, in, Int, None, 0))

// The salesmen's turnover and commissions of a period of document dates: @Type 0 per
// salesman, 1 per salesman and category, 2 per salesman, category, manufacturer type and
// manufacturer. The category filter leaves level 0 alone.
KOVIRA_DECLARE_PROCEDURE(Report_SalesmenTzirosCommisions, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Type, in, Int, None, 0),
                         (Salesman_id, in, Int, Salesman, QVariant()),
                         (ProductCategory_id, in, Int, Category, QVariant()))
