-- Line pricing: pricing categories (BPs) and their policy lines per customer group
-- (BpsDiscounts), the customers' own agreements and the document-code to product-category
-- VAT links. Tables another part may create first are IF NOT EXISTS, so one definition
-- stands whichever runs first.

-- A pricing category groups products by category, manufacturer and manufacturer type
-- (missing parts are 0 or null); a product may name its category in product_BP_id.
CREATE TABLE IF NOT EXISTS BPs (
    BP_id {{ID}},
    BP_title VARCHAR(200),
    BP_ProductCategory_id INTEGER,
    BP_Manufacturer_id INTEGER,
    BP_ManufacturerType_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_BPs_Category ON BPs (BP_ProductCategory_id, BP_Manufacturer_id, BP_ManufacturerType_id);

-- One policy line: for a customer group and a pricing category, a discount and a price
-- source (0/null discount only, 1 a price level of the product, 2 a fixed price), a ratio
-- (null counts as 1) and a minimum quantity (null or 0: no tier).
CREATE TABLE IF NOT EXISTS BpsDiscounts (
    BPDiscount_id {{ID}},
    BPDiscount_title VARCHAR(200),
    BPDiscount_CustomerGroup_id INTEGER,
    BPDiscount_BP_id INTEGER,
    BPDiscount_PriceType INTEGER,
    BPDiscount_DefaultPrice VARCHAR(100),
    BPDiscount_Price NUMERIC(18,2),
    BPDiscount_Ratio NUMERIC(18,5),
    BPDiscount_discount NUMERIC(18,2),
    BPDiscount_MinQuantity NUMERIC(18,2)
);
CREATE INDEX IF NOT EXISTS IX_BpsDiscounts_BP_Group ON BpsDiscounts (BPDiscount_BP_id, BPDiscount_CustomerGroup_id);

-- A customer's own price or discount for one product, or for a product category, a
-- manufacturer or a manufacturer type (kept on the customer card).
CREATE TABLE IF NOT EXISTS CustomersAgreements (
    CustomerAgreement_id {{ID}},
    CustomerAgreement_Customer_id INTEGER NOT NULL,
    CustomerAgreement_Product_id INTEGER,
    CustomerAgreement_Product_Code VARCHAR(100),
    CustomerAgreement_Product_Description VARCHAR(300),
    CustomerAgreement_ProductCategory_id INTEGER,
    CustomerAgreement_Manufacturer_id INTEGER,
    CustomerAgreement_ManufacturerType_id INTEGER,
    CustomerAgreement_Price {{MONEY}},
    CustomerAgreement_Discount NUMERIC(9,4)
);
CREATE INDEX IF NOT EXISTS IX_CustomersAgreements_Customer ON CustomersAgreements (CustomerAgreement_Customer_id);

-- Per document code and product category: the VAT category (1, 2, 3, 10) and exemption
-- article that the code's lines of that category take.
CREATE TABLE IF NOT EXISTS VouchersCodesConnectProductCategories (
    VoucherCodesConnectProductCategories_id {{ID}},
    VoucherCodesConnectProductCategories_VoucherCode_id INTEGER NOT NULL,
    VoucherCodesConnectProductCategories_ProductCategory_id INTEGER NOT NULL,
    VoucherCodesConnectProductCategories_VatstateBasicType INTEGER,
    VoucherCodesConnectProductCategories_VatExclude_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_VouchersCodesConnectProductCategories ON VouchersCodesConnectProductCategories
    (VoucherCodesConnectProductCategories_VoucherCode_id, VoucherCodesConnectProductCategories_ProductCategory_id);
