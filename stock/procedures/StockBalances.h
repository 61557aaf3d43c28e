#pragma once

// The stock balances at a point in time: from the monthly balance table over a range of
// month keys (Report_ProductsYpolipa_UseBalances), from the movements over a date range
// (Report_ProductsYpolipa), and the inventory's 10 % price bands
// (Report_ProductsYpolipa10percent). All read the acting user's company only, over the
// listed storages of the user's report shops; an empty storage list reads no storage. The
// rules and the bands' worked example are in docs/stock.md.
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kovira::stock {

// @SortString as SQL: a comma list of names from the known orders (any other name is
// refused); empty: by manufacturer, manufacturer type, then category.
QString balanceOrder(const QString &sortString, bool *ok);
// The sort the windows always send.
QString defaultBalanceSort();

// One product entering the price bands: its key within the band (category, materials,
// unit), its last purchase price (already to two decimals) and quantity.
struct BandItem {
    QString group;
    Money price, quantity;
};
struct PriceBand {
    QString group;
    int number = 0; // 1, 2 … within the group
    Money priceFrom, priceTo, quantity, value, averagePrice;
};
// The 10 % rule: within a group, by rising price, a band opens at the lowest price not yet
// banded and takes every price up to that price plus 10 %. Value = Σ price × quantity,
// average = value / quantity (to two decimals; 0 without quantity).
QList<PriceBand> priceBands(QList<BandItem> items);

// The month key range of the balance procedure from the four boxes (0 or null: defaults
// 2000, January, 2222, December).
struct MonthRange {
    int from = 0, to = 0;
};
MonthRange monthRange(int startYear, int startMonth, int endYear, int endMonth);

} // namespace kovira::stock

KOVIRA_DECLARE_PROCEDURE(Report_ProductsYpolipa_UseBalances, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Product_description, in, QString, None, QString()),
                         (Category_ID, in, Int, Category, QVariant()),
                         (Storage_ID, in, QString, None, QString()),
                         (Supplier_id, in, Int, Customer, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (SortString, in, QString, None, QString()),
                         (StartYear, in, Int, None, 0),
                         (StartMonth, in, Int, None, 0),
                         (EndYear, in, Int, None, 0),
                         (EndMonth, in, Int, None, 0),
                         (Type, in, Int, None, 0),
                         (GroupQuantities, in, Int, None, 0),
                         (UseProductsCosts, in, Int, None, 0),
                         (UseValuations, in, Int, None, 0),
                         (ValuationYear, in, Int, None, 0),
                         (ValuationMonth, in, Int, None, 0),
                         (ValuationValue, in, Int, None, 0))

KOVIRA_DECLARE_PROCEDURE(Report_ProductsYpolipa, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Product_description, in, QString, None, QString()),
                         (Category_ID, in, Int, Category, QVariant()),
                         (Storage_ID, in, QString, None, QString()),
                         (Supplier_id, in, Int, Customer, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (SortString, in, QString, None, QString()),
                         (StartDate, in, QDateTime, None, QVariant()),
                         (EndDate, in, QDateTime, None, QVariant()),
                         (NewStartDate, in, QDateTime, None, QVariant()),
                         (NewEndDate, in, QDateTime, None, QVariant()),
                         (Type, in, Int, None, 0),
                         (GroupQuantities, in, Int, None, 0),
                         (UseProductsCosts, in, Int, None, 0))

// One row per price band of the products held (total above 0, over the listed storages
// together) in the period.
KOVIRA_DECLARE_PROCEDURE(Report_ProductsYpolipa10percent, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Start_Product_Code, in, QString, None, QString()),
                         (Start_Product_description, in, QString, None, QString()),
                         (Category_ID, in, Int, Category, QVariant()),
                         (Storage_ID, in, QString, None, QString()),
                         (Supplier_id, in, Int, Customer, QVariant()),
                         (Manufacturer_id, in, Int, Manufacturer, QVariant()),
                         (ManufacturerType_id, in, Int, ManufacturerType, QVariant()),
                         (StartDate, in, QDateTime, None, QVariant()),
                         (EndDate, in, QDateTime, None, QVariant()))
