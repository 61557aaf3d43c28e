-- The stored valuation of a product per storage key and month, written by the stock
-- recalculation and only read by the windows. Storage key: a storage id, 0 for the
-- company-wide rows, minus a shop group's id for the group's rows. Month 1-12, 13 the year
-- total, 0 the year's opening, 14 a shop group's year total.
CREATE TABLE ProductsValuations (
    ProductValuation_id {{ID}},
    ProductValuation_Company_id INTEGER,
    ProductValuation_Product_id INTEGER NOT NULL,
    ProductValuation_ShopStorage_id INTEGER NOT NULL,
    ProductValuation_Year INTEGER NOT NULL,
    ProductValuation_Month INTEGER NOT NULL,
    ProductValuation_TotalQTY {{QTY}},
    ProductValuation_ImportQTY {{QTY}},
    ProductValuation_ExportQTY {{QTY}},
    ProductValuation_ImportTimolQTY {{QTY}},
    ProductValuation_ExportTimolQTY {{QTY}},
    ProductValuation_ImportVALUE {{MONEY}},
    ProductValuation_ExportVALUE {{MONEY}},
    ProductValuation_StandardCost {{MONEY}},
    ProductValuation_ImportLast {{MONEY}},
    ProductValuation_ImportYearAverage {{MONEY}},
    ProductValuation_LIFO {{MONEY}},
    ProductValuation_FIFO {{MONEY}},
    ProductValuation_CalcDate {{DATETIME}},
    ProductValuation_ExportLast {{MONEY}},
    ProductValuation_ExportYearAVerage {{MONEY}}
);
CREATE UNIQUE INDEX UX_ProductsValuations_Key ON ProductsValuations
    (ProductValuation_Product_id, ProductValuation_ShopStorage_id, ProductValuation_Year, ProductValuation_Month);

-- Monthly stock per product and storage (key year × 100 + month), kept by every stock
-- movement in the movement's own transaction; the recalculation rebuilds it from the
-- movements.
CREATE TABLE ProductsBalances (
    ProductBalance_id {{ID}},
    ProductBalance_Company_id INTEGER,
    ProductBalance_Product_id INTEGER NOT NULL,
    ProductBalance_Storage_id INTEGER NOT NULL,
    ProductBalance_YearMonth INTEGER NOT NULL,
    ProductBalance_Quantity {{QTY}} NOT NULL DEFAULT 0,
    ProductBalance_ImportQuantity {{QTY}} NOT NULL DEFAULT 0,
    ProductBalance_ExportQuantity {{QTY}} NOT NULL DEFAULT 0,
    ProductBalance_ImportValue {{MONEY}} NOT NULL DEFAULT 0,
    ProductBalance_ExportValue {{MONEY}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_ProductsBalances_Key ON ProductsBalances (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth);
