-- The product catalogue's reference lists (manufacturers and their types and models,
-- product categories, characteristics, the optical lookup lists), salesmen with their
-- commissions, employees with their groups and time records. IF NOT EXISTS keeps one
-- definition should another part create one of them first.
CREATE TABLE IF NOT EXISTS ProductsManufacturers (
    manufacturer_id {{ID}},
    manufacturer_company_id INTEGER REFERENCES Companies (company_id),
    manufacturer_name VARCHAR(200),
    manufacturer_uniName VARCHAR(200),
    manufacturer_supplier_id INTEGER,
    manufacturer_isActive {{BOOL}} DEFAULT 1,
    manufacturer_eshopisActive {{BOOL}},
    manufacturer_b2bisActive {{BOOL}},
    manufacturer_sort INTEGER,
    manufacturer_Discount {{MONEY}},
    manufacturer_afm VARCHAR(30),
    manufacturer_address VARCHAR(200),
    manufacturer_city VARCHAR(100),
    manufacturer_zipcode VARCHAR(20),
    manufacturer_phone1 VARCHAR(50),
    manufacturer_phone2 VARCHAR(50),
    manufacturer_email VARCHAR(200),
    manufacturer_fax VARCHAR(50),
    manufacturer_info TEXT,
    country_title INTEGER,
    doy_title INTEGER,
    manufacturer_SRV_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_ProductsManufacturers_Company ON ProductsManufacturers (manufacturer_company_id);

CREATE TABLE IF NOT EXISTS ProductsManufacturersTypes (
    ManufacturerType_id {{ID}},
    ManufacturerType_ProductManufacturer_id INTEGER NOT NULL REFERENCES ProductsManufacturers (manufacturer_id),
    ManufacturerType_Title VARCHAR(200),
    ManufacturerType_uniTitle VARCHAR(200),
    ManufacturerType_ShortCut VARCHAR(50),
    ManufacturerType_Category VARCHAR(100) DEFAULT '-',
    ManufacturerType_diathlash NUMERIC(19,4),
    ManufacturerType_MarkupXodrikhsSole {{MONEY}},
    ManufacturerType_MarkupLiakikhsSole {{MONEY}},
    ManufacturerType_MarkupXodrikhsVista {{MONEY}},
    ManufacturerType_MarkupLiakikhsVista {{MONEY}},
    ManufacturerType_isActive {{BOOL}} DEFAULT 1,
    ManufacturerType_eshopisActive {{BOOL}},
    ManufacturerType_b2bisActive {{BOOL}},
    ManufacturerType_sort INTEGER,
    ManufacturerType_SRV_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_ProductsManufacturersTypes_Manufacturer ON ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id);

CREATE TABLE IF NOT EXISTS ProductsManufacturersTypesModels (
    ManufacturerTypeModel_ID {{ID}},
    ManufacturerTypeModel_ManufacturerType_ID INTEGER NOT NULL REFERENCES ProductsManufacturersTypes (ManufacturerType_id),
    ManufacturerTypeModel_Title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS ProductsCategories (
    productcategory_id {{ID}},
    productCategory_Company_ID INTEGER REFERENCES Companies (company_id),
    productcategory_title VARCHAR(200),
    productcategory_uniTitle VARCHAR(200),
    productcategory_commission {{MONEY}},
    productcategory_BonusPercentage NUMERIC(18,2),
    productcategory_image {{BLOB}},
    productcategory_VatstateBasicType INTEGER DEFAULT 3,
    ProductCategory_VatState_ID INTEGER,
    ProductCategory_ACCNet VARCHAR(50),
    ProductCategory_ACCVat VARCHAR(50),
    ProductCategory_magento_set_id INTEGER,
    ProductCategory_magento_set_name VARCHAR(200),
    ProductCategory_magento_category_ids VARCHAR(500)
);
CREATE INDEX IF NOT EXISTS IX_ProductsCategories_Company ON ProductsCategories (productCategory_Company_ID);

CREATE TABLE IF NOT EXISTS CharsBasics (
    CharBasic_id {{ID}},
    CharBasic_Title VARCHAR(200)
);
CREATE TABLE IF NOT EXISTS Chars (
    char_id {{ID}},
    Char_CharBasic_id INTEGER REFERENCES CharsBasics (CharBasic_id),
    Char_Company_ID INTEGER REFERENCES Companies (company_id),
    Char_Title VARCHAR(200)
);
CREATE TABLE IF NOT EXISTS CharsDetails (
    CharDetail_id {{ID}},
    CharDetail_char_id INTEGER NOT NULL REFERENCES Chars (char_id),
    CharDetail_isActive {{BOOL}} DEFAULT 1,
    CharDetail_Title VARCHAR(200)
);
-- The two basic characteristics the product card offers (product_CharDetail1_id / 2_id).
INSERT INTO CharsBasics (CharBasic_Title) SELECT 'Χαρακτηριστικό 1' WHERE NOT EXISTS (SELECT 1 FROM CharsBasics);
INSERT INTO CharsBasics (CharBasic_Title) SELECT 'Χαρακτηριστικό 2' WHERE (SELECT COUNT(*) FROM CharsBasics) = 1;

CREATE TABLE IF NOT EXISTS ProductsFakoi_Eidos (Fakoi_eidos_id {{ID}}, Fakoi_eidos_title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsFakoi_AYlh (Fakoi_Aylh_id {{ID}}, Fakoi_Aylh_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsFakoi_Color (Fakoi_Color_id {{ID}}, Fakoi_Color_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsSkeletoi_Eidos (Skeletoi_Eidos_id {{ID}}, Skeletoi_Eidos_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsSkeletoi_Aylh (Skeletoi_Aylh_id {{ID}}, Skeletoi_Aylh_title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsSkeletoi_Category (Skeletoi_Category_id {{ID}}, Skeletoi_Category_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsHliou_Eidos (Hliou_Eidos_id {{ID}}, Hliou_Eidos_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsHliou_Aylh (Hliou_Aylh_id {{ID}}, Hliou_Aylh_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsHliou_Category (Hliou_Category_id {{ID}}, Hliou_Category_Title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsfakoiEpafhs_PeriodOfUse (fakoiEpafhs_PeriodOfUse_id {{ID}}, fakoiEpafhs_PeriodOfUse_title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsFakoiEpafhs_Aylh (fakoiEpafhs_Aylh_id {{ID}}, fakoiEpafhs_Aylh_title VARCHAR(200));
CREATE TABLE IF NOT EXISTS ProductsFakoiEpafhs_Type (fakoiEpafhs_Type_id {{ID}}, fakoiEpafhs_Type_title VARCHAR(200), fakoiEpafhs_Type_AYlh_id INTEGER);
CREATE TABLE IF NOT EXISTS ProductsFakoiEpafhs_Color (fakoiEpafhs_Color_id {{ID}}, fakoiEpafhs_Color_title VARCHAR(200));

CREATE TABLE IF NOT EXISTS Salesmen (
    salesman_id {{ID}},
    salesman_Company_ID INTEGER REFERENCES Companies (company_id),
    salesman_code VARCHAR(50),
    salesman_name VARCHAR(200),
    salesman_dateofbirth {{DATETIME}},
    salesman_shop_id INTEGER REFERENCES Shops (shop_id),
    salesman_maritalstatus VARCHAR(20),
    salesman_address VARCHAR(200),
    salesman_city VARCHAR(100),
    salesman_zipcode VARCHAR(20),
    salesman_country_id INTEGER,
    salesman_afm VARCHAR(30),
    salesman_doy INTEGER,
    salesman_phone1 VARCHAR(50),
    salesman_phone2 VARCHAR(50),
    salesman_cellphone VARCHAR(50),
    salesman_fax VARCHAR(50),
    salesman_email VARCHAR(200),
    salesman_commission {{MONEY}},
    salesman_info TEXT,
    salesman_notActive {{BOOL}},
    salesman_order INTEGER
);
-- One code per company (empty codes are kept as null).
CREATE UNIQUE INDEX IF NOT EXISTS UX_Salesmen_Code ON Salesmen (salesman_Company_ID, salesman_code);

CREATE TABLE IF NOT EXISTS SalesmenCategoriesCommissions (
    SalesmanCategoryCommission_id {{ID}},
    SalesmanCategoryCommission_Salesman_id INTEGER NOT NULL REFERENCES Salesmen (salesman_id),
    SalesmanCategoryCommission_Category_id INTEGER REFERENCES ProductsCategories (productcategory_id),
    SalesmanCategoryCommision_id_CommissionPercent {{MONEY}}
);
CREATE INDEX IF NOT EXISTS IX_SalesmenCategoriesCommissions ON SalesmenCategoriesCommissions (SalesmanCategoryCommission_Salesman_id);

CREATE TABLE IF NOT EXISTS SalesmenManufTypesCommissions (
    SalesmanManufTypesCommission_id {{ID}},
    SalesmanManufTypesCommission_Salesman_id INTEGER NOT NULL REFERENCES Salesmen (salesman_id),
    SalesmanManufTypesCommission_ManufacturerType_id INTEGER REFERENCES ProductsManufacturersTypes (ManufacturerType_id),
    SalesmanManufTypesCommission_id_CommissionPercent {{MONEY}}
);
CREATE INDEX IF NOT EXISTS IX_SalesmenManufTypesCommissions ON SalesmenManufTypesCommissions (SalesmanManufTypesCommission_Salesman_id);

CREATE TABLE IF NOT EXISTS Employees (
    Employee_id {{ID}},
    Employee_isActive {{BOOL}},
    Employee_Company_id INTEGER REFERENCES Companies (company_id),
    Employee_Shop_id INTEGER REFERENCES Shops (shop_id),
    Employee_LastName VARCHAR(200),
    Employee_FirstName VARCHAR(200),
    Employee_PhoneExt VARCHAR(20),
    Employee_CellPhone VARCHAR(50),
    Employee_Phone VARCHAR(50),
    Employee_email VARCHAR(200),
    Employee_City VARCHAR(100),
    Employee_Zip VARCHAR(20),
    Employee_Address VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS EmployeesGroupsConnect (
    EmployeeGroupConnect_id {{ID}},
    EmployeeGroupConnect_Employee_id INTEGER NOT NULL REFERENCES Employees (Employee_id),
    EmployeeGroupConnect_Group_id INTEGER REFERENCES EmployeesGroups (EmployeeGroup_id)
);
CREATE INDEX IF NOT EXISTS IX_EmployeesGroupsConnect_Employee ON EmployeesGroupsConnect (EmployeeGroupConnect_Employee_id);

CREATE TABLE IF NOT EXISTS EmployeesTransactions (
    EmployeeTransaction_id {{ID}},
    EmployeeTransaction_Company_id INTEGER REFERENCES Companies (company_id),
    EmployeeTransaction_User_id INTEGER,
    EmployeeTransaction_Storage_id INTEGER REFERENCES ShopsStorages (storage_ID),
    EmployeeTransaction_Employee_id INTEGER REFERENCES Employees (Employee_id),
    EmployeeTransaction_Date {{DATETIME}},
    EmployeeTransaction_Time {{DATETIME}},
    EmployeeTransaction_Month INTEGER,
    EmployeeTransaction_Year INTEGER,
    EmployeeTransaction_Hours NUMERIC(18,2),
    EmployeeTransaction_RealDate {{DATETIME}},
    EmployeeTransaction_Comment VARCHAR(300)
);
CREATE INDEX IF NOT EXISTS IX_EmployeesTransactions_Company ON EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_Date);
