-- Companies of the database, their shops (branches), shop groups and storages.
CREATE TABLE Companies (
    company_id {{ID}},
    company_name VARCHAR(200) NOT NULL,
    company_title VARCHAR(200),
    company_afm VARCHAR(20),
    company_doy_id INTEGER,
    company_Job VARCHAR(200),
    company_city VARCHAR(100),
    company_address VARCHAR(200),
    company_zipcode VARCHAR(20),
    company_phone1 VARCHAR(50),
    company_phone2 VARCHAR(50),
    company_fax VARCHAR(50),
    company_email VARCHAR(200),
    company_website VARCHAR(200),
    company_SMS_Code VARCHAR(50),
    company_SMS_Name VARCHAR(50),
    company_Up2ChangeDateActive {{BOOL}},
    company_Up2ChangeDate {{DATE}},
    company_adminPass VARCHAR(200),
    company_manager VARCHAR(200),
    company_manager_phone VARCHAR(50),
    company_manager_email VARCHAR(200),
    company_sales VARCHAR(200),
    company_sales_phone VARCHAR(50),
    company_sales_email VARCHAR(200),
    company_public VARCHAR(200),
    company_public_phone VARCHAR(50),
    company_public_email VARCHAR(200),
    company_info TEXT,
    company_LogoSmall {{BLOB}},
    company_LogoBig {{BLOB}},
    company_BonusIsActive {{BOOL}},
    company_BonusPercentage NUMERIC(9, 2),
    Company_bonusIsActiveCalcOnValue INTEGER DEFAULT 1,
    company_BonusLevelsIsActive {{BOOL}},
    company_BonusLevelsUsePercentageOrValue INTEGER,
    company_BonusLevelsPerReceiptIsActive {{BOOL}},
    company_BonusPerCategoriesIsActive {{BOOL}},
    company_BonusPerCategoriesCalcOnValue INTEGER
);

CREATE TABLE ShopsGroups (
    ShopGroup_id {{ID}},
    ShopGroup_Title VARCHAR(200) NOT NULL,
    ShopGroup_AFM VARCHAR(20)
);

CREATE TABLE Shops (
    shop_id {{ID}},
    shop_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    shop_isCentral {{BOOL}} NOT NULL DEFAULT 0,
    shop_code VARCHAR(50),
    shop_name VARCHAR(200) NOT NULL,
    shop_ShopGroup_id INTEGER REFERENCES ShopsGroups (ShopGroup_id),
    shop_LogariasmosBank_id INTEGER,
    shop_address VARCHAR(200),
    shop_city VARCHAR(100),
    shop_zipcode VARCHAR(20),
    shop_doy_id INTEGER,
    shop_phone1 VARCHAR(50),
    shop_phone2 VARCHAR(50),
    shop_email VARCHAR(200),
    shop_fax VARCHAR(50),
    shop_contact VARCHAR(200),
    shop_info TEXT,
    shop_country_id INTEGER
);
CREATE INDEX IX_Shops_Company ON Shops (shop_company_id);

CREATE TABLE ShopsStorages (
    storage_ID {{ID}},
    storage_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    storage_shop_id INTEGER NOT NULL REFERENCES Shops (shop_id),
    storage_title VARCHAR(200) NOT NULL,
    storage_info TEXT
);
CREATE INDEX IX_ShopsStorages_Company ON ShopsStorages (storage_Company_ID, storage_shop_id);
