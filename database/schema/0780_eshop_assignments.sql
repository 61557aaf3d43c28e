-- What the product index assigns to many products at once on the web-shop side: the type
-- links carry an optional linked product or category and the text shown for it; the
-- specification tables are those of the web shop's own database (a database built from
-- these scripts serves as one), mirrored in the main one for the product card.
ALTER TABLE ProductsTypesConnect_Ecom ADD COLUMN prtp_conn_prID INTEGER;
ALTER TABLE ProductsTypesConnect_Ecom ADD COLUMN prtp_conn_ctID INTEGER;
ALTER TABLE ProductsTypesConnect_Ecom ADD COLUMN prtp_Text VARCHAR(300);
ALTER TABLE ProductsTypes_Ecom ADD COLUMN tpCode VARCHAR(100);
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avCode VARCHAR(100);
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avB2E {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avB2B {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avForBuy {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avSmallDescription VARCHAR(500);
ALTER TABLE ProductsAvailabilities_Ecom ADD COLUMN avLargeDescription VARCHAR(2000);
ALTER TABLE ProductsManufacturers_ecom ADD COLUMN mnfB2E {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsManufacturers_ecom ADD COLUMN mnfB2B {{BOOL}} NOT NULL DEFAULT 0;

-- The web shop's copy of a product, by the product's id here (pr_linkID), with the
-- category it was last synchronised under. The main database keeps the same rows as its
-- record of what was synchronised.
CREATE TABLE IF NOT EXISTS ECOM_Products (
    prID {{ID}},
    pr_linkID INTEGER NOT NULL,
    pr_ctID INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ECOM_Products_Link ON ECOM_Products (pr_linkID);

CREATE TABLE IF NOT EXISTS Ecom_Languages (
    lngID INTEGER PRIMARY KEY,
    lngCode VARCHAR(10) NOT NULL,
    lngTitle VARCHAR(100)
);

-- The web shop's category tree: ctTreeIDs is the category's path as a comma list.
CREATE TABLE IF NOT EXISTS ECOM_Categories (
    "ctID" INTEGER PRIMARY KEY,
    ctTitle VARCHAR(200),
    ctTreeIDs VARCHAR(1000)
);

CREATE TABLE IF NOT EXISTS ECOM_Specs (
    spID INTEGER PRIMARY KEY,
    sp_ctID INTEGER,
    spCode VARCHAR(200),
    spCustom {{BOOL}} NOT NULL DEFAULT 0,
    spB2E {{BOOL}} NOT NULL DEFAULT 0,
    spB2B {{BOOL}} NOT NULL DEFAULT 0,
    spSort INTEGER
);
CREATE INDEX IF NOT EXISTS IX_ECOM_Specs_Category ON ECOM_Specs (sp_ctID);

-- A specification of a web-shop product, and its value per language.
CREATE TABLE IF NOT EXISTS ECOM_ProductsSpecs (
    prspID {{ID}},
    prsp_prID INTEGER NOT NULL,
    prsp_spID INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ECOM_ProductsSpecs ON ECOM_ProductsSpecs (prsp_prID, prsp_spID);
CREATE TABLE IF NOT EXISTS ECOM_ProductsSpecsCaptions (
    prspcp_prspID INTEGER NOT NULL,
    prspcp_lngID INTEGER NOT NULL,
    prspcpValue VARCHAR(1000),
    PRIMARY KEY (prspcp_prspID, prspcp_lngID)
);

-- "Ενημέρωση Προϊόντος" on the card marks the product's stock row as changed, for those who
-- pick up changed stock (the web shop's feed).
ALTER TABLE ProductsStorages ADD COLUMN prodStorage_dateofchange {{DATETIME}};
