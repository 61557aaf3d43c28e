#pragma once

// The stock analysis reports: shortages, the stock trial balance and the profit margin,
// products not moved and the monthly movement. Each reads the acting user's company only,
// over the company's storages in the user's report shops; the rules and a worked example
// of each are in docs/stock.md.
#include "database/ProcedureDecl.h"

#include <QStringList>

namespace kovira::stock {

// The columns Report_ProductsLack may be sorted by (any other @SortString is refused).
const QStringList &shortageSortColumns();
// A typed serial as the LIKE pattern Report_SNs binds: "%" and "_" stay wildcards.
QString serialPattern(const QString &typed);

} // namespace kovira::stock

// The products short of a level, company-wide (no storage: the product's totals and own
// levels) or in one storage (its stock and ProductsLimits there), by stock::levels. The code
// and title are prefixes, the keys equalities (a product without one counts as 0).
KOVIRA_DECLARE_PROCEDURE(Report_ProductsLack, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Product_description, in, QString, None, QString()),
                         (Category_ID, in, Int, Category, QVariant()),
                         (Supplier_id, in, Int, Customer, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (ShopStorage_id, in, Int, Storage, QVariant()),
                         (SortString, in, QString, None, QStringLiteral("Product_ProductCategory_id")))

// One row per product moved up to the end in the storage (none: every report storage):
// the period's and the progressive incoming and outgoing quantities and the balance.
KOVIRA_DECLARE_PROCEDURE(Report_IsozygioStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Supplier_id, in, Int, Customer, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (ShopStorage_id, in, Int, Storage, QVariant()))

// One row per product with sales of the sales journal or purchases of the purchase journal
// up to the end of the sales period: quantities, average prices and the profit figures.
KOVIRA_DECLARE_PROCEDURE(Report_IsozygioStorageProfit, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Supplier_ID, in, Int, Customer, QVariant()),
                         (ShopStorage_ID, in, Int, Storage, QVariant()),
                         (Import_Start_Date, in, QDateTime, None, QVariant()),
                         (Import_End_Date, in, QDateTime, None, QVariant()),
                         (SalesCalendarStorage_ID, in, Int, StorageCalendar, 12),
                         (BuysCalendarStorage_ID, in, Int, StorageCalendar, 13),
                         (CalcImport, in, Bool, None, false))

// The products of the code range (an empty end: the start; no code: every product) and
// filters without a movement dated in the period in the listed storages (a comma list;
// empty: every report storage). No start: 1/1/2000.
KOVIRA_DECLARE_PROCEDURE(Report_NotMovedStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (End_Product_Code, in, QString, None, QString()),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Storage_id, in, QString, None, QString()),
                         (Product_Availability, in, Bool, None, QVariant()))

// Per product of the code range, the quantity leaving the report storages in each month of
// @Year (columns Jan … Dec).
KOVIRA_DECLARE_PROCEDURE(Report_MonthlyMovementStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (End_Product_Code, in, QString, None, QString()),
                         (Year, required, Int, None))

// The lines of the company's pending documents of the side (document codes with
// VoucherCode_Pending, of family @CustomerType) with a remaining quantity (quantity −
// converted quantity above 0), not cancelled. @VoucherCodes_String is a comma list of
// document code ids: codes that are not the company's pending ones are ignored; an empty
// list means every pending code of the company. @Sort 1 by document, 2 by party.
KOVIRA_DECLARE_PROCEDURE(Report_PendingVouchers, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerType, in, Int, None, 1),
                         (Customer_Code, in, QString, None, QString()),
                         (Product_Category_ID, in, Int, Category, QVariant()),
                         (Supplier_ID, in, Int, Customer, QVariant()),
                         (Manufacturer_ID, in, Int, Manufacturer, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Sort, in, Int, None, 1),
                         (VoucherCodes_String, in, QString, None, QString()))

// The serial numbers of the company's documents (their current version), with state,
// document, party, line and the user who recorded them, by serial then date. @Serial is a
// LIKE pattern: "%" and "_" are wildcards, every other character matches itself. No dates:
// 1/1/1900 to 1/1/2222; a product or party of 0 matches every one.
KOVIRA_DECLARE_PROCEDURE(Report_SNs, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Product_id, in, Int, Product, 0),
                         (Serial, in, QString, None, QString()),
                         (Date1, in, QDateTime, None, QVariant()),
                         (Date2, in, QDateTime, None, QVariant()),
                         (Customer_id, in, Int, Customer, 0))

// Per storage and lot of the company's report storages (one when given): the lot's
// imported and exported quantity and their difference `Total`, for lots whose expiry (none:
// 1/1/2000) lies in the range (none: 1/1/1900 to 1/1/2222).
KOVIRA_DECLARE_PROCEDURE(Report_Lots, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Product_id, in, Int, Product, 0),
                         (ProductCategory_id, in, Int, Category, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (ShopStorage_id, in, Int, Storage, QVariant()))
