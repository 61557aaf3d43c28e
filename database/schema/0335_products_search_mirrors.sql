-- The e-shop and Magento mirror tables the product index reads. The e-shop issues add
-- their own columns to these same definitions, so each is created only when missing.
-- They carry no company column: a row names a product (or an e-shop code) whose company
-- is the product's.
-- "ctID" is quoted: unquoted, PostgreSQL reads it as its system column ctid. Statements
-- name it quoted too.
CREATE TABLE IF NOT EXISTS ProductsCategories_ECOM (
    "ctID" INTEGER PRIMARY KEY,
    ctTitle VARCHAR(200),
    ctB2E {{BOOL}} NOT NULL DEFAULT 0,
    ctB2B {{BOOL}} NOT NULL DEFAULT 0,
    ctParentID INTEGER,
    ctFirstOption INTEGER,
    ctLastOption INTEGER,
    ctLevel INTEGER,
    ctTreeIDs VARCHAR(1000),
    ctTreePath VARCHAR(2000),
    ctSort INTEGER,
    ct_vatstateCategoryLevel INTEGER
);

CREATE TABLE IF NOT EXISTS ProductsTypes_Ecom (
    tpID INTEGER PRIMARY KEY,
    tpTitle VARCHAR(200),
    tpMultipleProducts {{BOOL}} NOT NULL DEFAULT 0,
    tpMultipleCategories {{BOOL}} NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS ProductsAvailabilities_Ecom (
    avID INTEGER PRIMARY KEY,
    avTitle VARCHAR(200),
    avSort INTEGER
);

CREATE TABLE IF NOT EXISTS ProductsManufacturers_ecom (
    mnfID INTEGER PRIMARY KEY,
    mnfCode VARCHAR(100),
    mnfTitle VARCHAR(200),
    mnfSort INTEGER
);

-- The e-shop types of a product, each current from its start to its expiry day.
CREATE TABLE IF NOT EXISTS ProductsTypesConnect_Ecom (
    prtp_prID INTEGER NOT NULL,
    prtp_tpID INTEGER NOT NULL,
    prtpStartDate {{DATETIME}},
    prtpExpiryDate {{DATETIME}},
    PRIMARY KEY (prtp_prID, prtp_tpID)
);
CREATE INDEX IF NOT EXISTS IX_ProductsTypesConnect_Type ON ProductsTypesConnect_Ecom (prtp_tpID, prtp_prID);

-- One row per product and Magento site.
CREATE TABLE IF NOT EXISTS Mage_productsDetails (
    detail_product_id INTEGER NOT NULL,
    detail_site_id INTEGER NOT NULL,
    detail_sync {{BOOL}},
    detail_entity_id INTEGER,
    detail_status_id INTEGER,
    detail_stocksenario_id INTEGER,
    detail_news_from_date {{DATETIME}},
    detail_special_from_date {{DATETIME}},
    detail_visible {{BOOL}},
    detail_categories_entities_ids VARCHAR(2000),
    PRIMARY KEY (detail_product_id, detail_site_id)
);

CREATE TABLE IF NOT EXISTS M2_productsDetails (
    detail_product_id INTEGER PRIMARY KEY
);

-- The gifts that come with a product.
CREATE TABLE IF NOT EXISTS productsgifts (
    ProductGift_id {{ID}},
    ProductGift_product_id INTEGER NOT NULL,
    ProductGift_gift_product_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_productsgifts_Product ON productsgifts (ProductGift_product_id);

-- The index's "begins with" filters on the type text compare the folded text.
--@sqlite CREATE INDEX IF NOT EXISTS IX_Products_TyposFold ON Products (product_company_id, kfold(product_typos));
--@postgres CREATE INDEX IF NOT EXISTS IX_Products_TyposFold ON Products (product_company_id, (kfold(product_typos)) COLLATE "C");
