-- A series child is one product per parent, colour value and size value: two runs at once
-- create each child once.
CREATE UNIQUE INDEX UX_Products_Variant ON Products (Product_Parent_id, product_CharDetail1_id, product_CharDetail2_id)
    WHERE Product_Parent_id IS NOT NULL AND product_CharDetail1_id IS NOT NULL AND product_CharDetail2_id IS NOT NULL;

-- The names under which a product's per-unit expense is shown (product_expense_id).
CREATE TABLE Expenses (
    Expense_id {{ID}},
    Expense_Company_id INTEGER REFERENCES Companies (company_id),
    Expense_Title VARCHAR(200)
);
CREATE INDEX IX_Expenses_Company ON Expenses (Expense_Company_id);

-- Quick-sale buttons of a point-of-sale screen, one tree per user (parent -1: top level).
CREATE TABLE ProductsPos (
    ProductPos_id {{ID}},
    ProductPos_Parent_id INTEGER NOT NULL DEFAULT -1,
    ProductPos_User_id INTEGER NOT NULL,
    ProductPos_Title VARCHAR(200),
    ProductPos_Glyph {{BLOB}},
    ProductPos_visible {{BOOL}} NOT NULL DEFAULT 1,
    ProductPos_order INTEGER NOT NULL DEFAULT 0,
    ProductPos_ImageIndex INTEGER,
    ProductPos_KoviraProduct_id INTEGER,
    ProductPos_KoviraProduct_Title VARCHAR(500)
);
CREATE INDEX IX_ProductsPos_User ON ProductsPos (ProductPos_User_id, ProductPos_order);

-- Credit discount rules of suppliers, one shared list.
CREATE TABLE ProductsCostsDiscounts (
    ProductCostDiscount_id {{ID}},
    ProductCostDiscount_isActive {{BOOL}} NOT NULL DEFAULT 1,
    ProductCostDiscount_isUsed {{BOOL}} NOT NULL DEFAULT 0,
    ProductCostDiscount_Voucher VARCHAR(100),
    ProductCostDiscount_VoucherDate {{DATE}},
    ProductCostDiscount_Supplier VARCHAR(200),
    ProductCostDiscount_Year VARCHAR(4),
    ProductCostDiscount_ProductCategory_id INTEGER,
    ProductCostDiscount_Manufacturer_id INTEGER,
    ProductCostDiscount_ManufacturerType_id INTEGER,
    ProductCostDiscount_DiscountPercentage NUMERIC(18,2) NOT NULL DEFAULT 0,
    ProductCostDiscount_DiscountValue {{MONEY}} NOT NULL DEFAULT 0
);

-- The acquisition cost of a product for a year, written by the cost recalculation: the
-- weighted average purchase price, the credit discount taken off it, and the cost.
CREATE TABLE ProductsCosts (
    ProductCost_id {{ID}},
    ProductCost_Company_id INTEGER NOT NULL,
    ProductCost_Product_id INTEGER NOT NULL,
    ProductCost_Year INTEGER NOT NULL,
    ProductCost_AveragePrice {{MONEY}} NOT NULL DEFAULT 0,
    ProductCost_Discount {{MONEY}} NOT NULL DEFAULT 0,
    ProductCost_Cost {{MONEY}} NOT NULL DEFAULT 0,
    ProductCost_CalcDate {{DATETIME}}
);
CREATE UNIQUE INDEX UX_ProductsCosts ON ProductsCosts (ProductCost_Product_id, ProductCost_Year);
