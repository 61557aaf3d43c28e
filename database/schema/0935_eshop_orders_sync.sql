-- The web shop's orders and customers, its log of synchronisation runs and the tables the
-- synchronisation fills. The web shop's database is built from these scripts too; in the
-- main database the same tables stay empty or keep what was last sent.

-- The shop's one settings row: the main database's company the shop belongs to. Every
-- take-in and synchronisation run compares it with the acting user's company.
CREATE TABLE IF NOT EXISTS ECOM_Settings (
    setID INTEGER PRIMARY KEY CHECK (setID = 1),
    set_Company_linkID INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS Ecom_Customers (
    custID {{ID}},
    cust_linkID INTEGER,
    cust_linkCode VARCHAR(100),
    custFirstName VARCHAR(300),
    custLastName VARCHAR(300),
    custEmail VARCHAR(200),
    custUsername VARCHAR(200),
    custPassword VARCHAR(300),
    custB2BUsername VARCHAR(200),
    custB2BPassword VARCHAR(300),
    custB2E {{BOOL}} NOT NULL DEFAULT 0,
    custB2B {{BOOL}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_Ecom_Customers_Link ON Ecom_Customers (cust_linkID);

-- One web order; order_voucherID is the static id of the sales document it became
-- (null, 0 or a negative code: not taken in). orderAmount is in cents.
CREATE TABLE IF NOT EXISTS ECOM_Orders (
    orderID {{ID}},
    order_custID INTEGER,
    orderRef VARCHAR(100),
    order_voucherID INTEGER,
    orderAmount INTEGER NOT NULL DEFAULT 0,
    orderRunning INTEGER,
    orderValid INTEGER,
    orderResults VARCHAR(1000),
    orderCreatedDate {{DATETIME}},
    orderModifiedDate {{DATETIME}},
    orderShop VARCHAR(100),
    orderCurrency VARCHAR(10),
    orderXMLData TEXT
);

CREATE TABLE IF NOT EXISTS ECOM_KOVIRA_TO_ZONVEX (
    ID {{ID}},
    StoredProcedure VARCHAR(200),
    StartDatetime {{DATETIME}},
    FinishDatetime {{DATETIME}}
);

-- What the synchronisation writes, each row by the id of its source here.
CREATE TABLE IF NOT EXISTS ECOM_Countries (
    cn_linkID INTEGER PRIMARY KEY,
    cnTitle VARCHAR(100),
    cnCode VARCHAR(20),
    cnSort INTEGER,
    cnB2E {{BOOL}} NOT NULL DEFAULT 0,
    cnB2B {{BOOL}} NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS ECOM_Measures (
    ms_linkID INTEGER PRIMARY KEY,
    msTitle VARCHAR(100)
);
CREATE TABLE IF NOT EXISTS ECOM_Manufacturers (
    mnfID INTEGER PRIMARY KEY,
    mnfCode VARCHAR(100),
    mnfTitle VARCHAR(200),
    mnfSort INTEGER,
    mnfB2E {{BOOL}} NOT NULL DEFAULT 0,
    mnfB2B {{BOOL}} NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS ECOM_Availabilities (
    avID INTEGER PRIMARY KEY,
    avTitle VARCHAR(200),
    avCode VARCHAR(100),
    avSort INTEGER,
    avB2E {{BOOL}} NOT NULL DEFAULT 0,
    avB2B {{BOOL}} NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS ECOM_ProductsTypes (
    tpID INTEGER PRIMARY KEY,
    tpTitle VARCHAR(200),
    tpCode VARCHAR(100)
);
CREATE TABLE IF NOT EXISTS ECOM_ProductsTypesConnect (
    prtp_pr_linkID INTEGER NOT NULL,
    prtp_tpID INTEGER NOT NULL,
    prtpStartDate {{DATETIME}},
    prtpExpiryDate {{DATETIME}},
    PRIMARY KEY (prtp_pr_linkID, prtp_tpID)
);
ALTER TABLE ECOM_Categories ADD COLUMN ctParentID INTEGER;
ALTER TABLE ECOM_Categories ADD COLUMN ctSort INTEGER;
ALTER TABLE ECOM_Categories ADD COLUMN ctB2E {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ECOM_Categories ADD COLUMN ctB2B {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ECOM_Products ADD COLUMN prCode VARCHAR(200);
ALTER TABLE ECOM_Products ADD COLUMN prTitle VARCHAR(500);
ALTER TABLE ECOM_Products ADD COLUMN prPrice {{MONEY}};
ALTER TABLE ECOM_Products ADD COLUMN pr_msID INTEGER;
ALTER TABLE ECOM_Products ADD COLUMN pr_mnfID INTEGER;
ALTER TABLE ECOM_Products ADD COLUMN pr_avID INTEGER;
ALTER TABLE ECOM_Products ADD COLUMN prB2E {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ECOM_Products ADD COLUMN prB2B {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE ECOM_Products ADD COLUMN prActive {{BOOL}} NOT NULL DEFAULT 1;

-- The specification values of a product in one language, one text per product, rebuilt
-- per language for the shop's filters.
CREATE TABLE IF NOT EXISTS ECOM_ProductsSpecsOptimized (
    pso_prID INTEGER NOT NULL,
    pso_lngID INTEGER NOT NULL,
    psoValues VARCHAR(4000),
    PRIMARY KEY (pso_prID, pso_lngID)
);

-- Main database: each web order taken in, once per company. The key row is written in the
-- same transaction as the document, so a second take-in finds the first one's document.
CREATE TABLE IF NOT EXISTS EcomOrdersTaken (
    EcomOrderTaken_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    EcomOrderTaken_OrderID INTEGER NOT NULL,
    EcomOrderTaken_StaticID INTEGER NOT NULL,
    EcomOrderTaken_User_ID INTEGER,
    EcomOrderTaken_Date {{DATETIME}},
    PRIMARY KEY (EcomOrderTaken_Company_ID, EcomOrderTaken_OrderID)
);

-- Main database: the synchronisation runs. A row without an end is a run in progress and
-- the lock of the company's runs: the partial unique index lets one in at a time.
CREATE TABLE IF NOT EXISTS KoviraToEcom (
    KoviraToEcom_id {{ID}},
    KoviraToEcom_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    KoviraToEcom_Procedure VARCHAR(200) NOT NULL,
    KoviraToEcom_User_ID INTEGER,
    KoviraToEcom_Start {{DATETIME}} NOT NULL,
    KoviraToEcom_End {{DATETIME}}
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_KoviraToEcom_Open ON KoviraToEcom (KoviraToEcom_Company_ID) WHERE KoviraToEcom_End IS NULL;

-- Main database: what the outside e-commerce connector has executed (it owns the table and
-- its queue Quillmart_Import_Actions; the archive is created here so it can be viewed).
CREATE TABLE IF NOT EXISTS Quillmart_Import_Actions_Archives (
    ID {{ID}},
    actionID INTEGER,
    actionType VARCHAR(100),
    action_erpID INTEGER,
    action_erpCode VARCHAR(200),
    action_eshopID INTEGER,
    actionData TEXT,
    actionExecutionDate {{DATETIME}},
    actionResult VARCHAR(2000),
    actionHasErrors {{BOOL}} NOT NULL DEFAULT 0,
    actionXML TEXT
);
