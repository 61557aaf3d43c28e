-- Customers and suppliers (Customer_CustomerType 1 / 2) and the reference lists the
-- card joins. The lists may also be created by the reference-data scripts; IF NOT EXISTS
-- keeps one definition whichever script runs first.
CREATE TABLE IF NOT EXISTS Doy (
    doy_id {{ID}},
    doy_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Jobs (
    job_id {{ID}},
    job_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Doctors (
    doctor_id {{ID}},
    doctor_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    doctor_name VARCHAR(200),
    doctor_address VARCHAR(200),
    doctor_phone VARCHAR(50),
    doctor_cellphone VARCHAR(50),
    doctor_email VARCHAR(200),
    doctor_info TEXT
);

CREATE TABLE IF NOT EXISTS CustomersGroups (
    CustomerGroup_id {{ID}},
    CustomerGroup_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    CustomerGroup_title VARCHAR(200),
    CustomerGroup_color INTEGER,
    CustomerGroup_SupervisorCode VARCHAR(300),
    CustomerGroup_BonusPercentage NUMERIC(9,4),
    CustomerGroup_BonusIsActive {{BOOL}},
    CustomerGroup_Site_id INTEGER,
    CustomerGroup_Entity_id INTEGER,
    CustomerGroup_Vat_Percent NUMERIC(9,4),
    CustomerGroup_Price_Percent NUMERIC(9,4),
    CustomerGroup_Price_Field VARCHAR(100),
    CustomerGroup_SQL_Field VARCHAR(200),
    CustomerGroup_SQL_Condition VARCHAR(50),
    CustomerGroup_SQL_Value VARCHAR(200)
);

CREATE TABLE Customers (
    Customer_id {{ID}},
    Customer_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Customer_CustomerType INTEGER NOT NULL CHECK (Customer_CustomerType IN (1, 2)),
    Customer_Shop_id INTEGER REFERENCES Shops (shop_id),
    Customer_User_ID INTEGER,
    Customer_Code VARCHAR(100),
    Customer_Lastname VARCHAR(300),
    Customer_Firstname VARCHAR(300),
    Customer_FatherName VARCHAR(100),
    Customer_MotherName VARCHAR(100),
    Customer_BarCode VARCHAR(100),
    Customer_AFM VARCHAR(30),
    Customer_doy_id INTEGER,
    Customer_job_id INTEGER,
    Customer_sex VARCHAR(20),
    Customer_dateofBirth {{DATETIME}},
    Customer_placeOfBirth VARCHAR(100),
    Customer_identityNumber VARCHAR(50),
    Customer_CustomerGroup_id INTEGER,
    Customer_systhse VARCHAR(200),
    Customer_dateofEntry {{DATETIME}},
    Customer_NotActive {{BOOL}},
    Customer_Active {{BOOL}},
    Customer_ExistsInArchive {{BOOL}},
    Customer_Address VARCHAR(200),
    Customer_AddressNumber VARCHAR(30),
    Customer_City VARCHAR(100),
    Customer_Zipcode VARCHAR(20),
    Customer_District VARCHAR(100),
    Customer_geocode_id INTEGER,
    Customer_country_id INTEGER,
    Customer_Phone1 VARCHAR(50),
    Customer_Phone2 VARCHAR(50),
    Customer_CellPhone VARCHAR(50),
    Customer_Fax VARCHAR(50),
    Customer_email VARCHAR(200),
    Customer_web VARCHAR(200),
    Customer_facebook VARCHAR(200),
    Customer_contact VARCHAR(200),
    Customer_smsDisable {{BOOL}},
    Customer_emailDisable {{BOOL}},
    Customer_discount NUMERIC(9,4),
    Customer_creditlimit {{MONEY}},
    Customer_GLcode VARCHAR(50),
    Customer_paymentway_id INTEGER,
    Customer_shipmentway_id INTEGER,
    Customer_pricelist_id INTEGER,
    Customer_bank_id INTEGER,
    Customer_vatstate_id INTEGER,
    Customer_VoucherDefaultPrices VARCHAR(30),
    Customer_AfterDiscountVoucherDefaultPrices VARCHAR(30),
    Customer_DestinationPlace VARCHAR(200),
    Customer_ReceiptCard VARCHAR(100),
    Customer_kepyo INTEGER,
    Customer_MHF INTEGER,
    Customer_VatRegistration VARCHAR(100),
    Customer_noVatDiscount {{BOOL}},
    Customer_vatexclude_id INTEGER,
    Customer_category VARCHAR(50),
    Customer_RegularProductCategory_id INTEGER,
    Customer_RegularProductManufacturer_id INTEGER,
    Customer_RegularProductManufacturerType_id INTEGER,
    Customer_reminder VARCHAR(1000),
    Customer_Storage2Transfer {{BOOL}},
    Customer_freefield1 VARCHAR(200),
    Customer_freefield2 VARCHAR(200),
    Customer_freefield3 VARCHAR(200),
    Customer_tameio_id INTEGER,
    Customer_doctor_id INTEGER,
    Customer_ssn VARCHAR(50),
    Customer_amka VARCHAR(50),
    Customer_salesman_id INTEGER,
    Customer_GDPRdate {{DATETIME}},
    Customer_info TEXT,
    Customer_b2bUsername VARCHAR(200),
    Customer_b2bPassword VARCHAR(300),
    Customer_b2bisActive {{BOOL}},
    Customer_LinkID VARCHAR(100),
    Customer_LinkSync INTEGER,
    Customer_eshopUsername VARCHAR(200),
    Customer_eshopPassword VARCHAR(300),
    Customer_eshopisActive {{BOOL}},
    Customer_Recalc INTEGER,
    Customer_balance {{MONEY}},
    Customer_openbalance {{MONEY}},
    Customer_plafon {{MONEY}},
    Customer_sumTziros {{MONEY}},
    Customer_miktoKerdos {{MONEY}},
    Customer_dateofPay {{DATETIME}},
    Customer_VouchersCounter INTEGER,
    Customer_VouchersSum {{MONEY}},
    Customer_pistwtikaCounter INTEGER,
    Customer_pistwtikaSum {{MONEY}},
    Customer_xrewsh_dateoflast {{DATETIME}},
    Customer_xrewsh_proodeftika {{MONEY}},
    Customer_pistwsh_dateoflast {{DATETIME}},
    Customer_pistwsh_proodeftika {{MONEY}},
    Customer_ekkremhBills {{MONEY}},
    Customer_expiredBills {{MONEY}},
    Customer_Bonus {{MONEY}},
    Customer_BonusPaid {{MONEY}}
);
CREATE INDEX IX_Customers_Scope ON Customers (Customer_Company_ID, Customer_CustomerType, Customer_id);
CREATE INDEX IX_Customers_Afm ON Customers (Customer_AFM);
CREATE INDEX IX_Customers_Code ON Customers (Customer_Code);
-- The lookup's prefix searches: one folded index per searched column. PostgreSQL keeps
-- them in byte order (COLLATE "C") so a range on the folded prefix can use them under
-- any database collation.
--@sqlite CREATE INDEX IX_Customers_F_Lastname ON Customers (kfold(Customer_Lastname));
--@postgres CREATE INDEX IX_Customers_F_Lastname ON Customers ((kfold(Customer_Lastname)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_Firstname ON Customers (kfold(Customer_Firstname));
--@postgres CREATE INDEX IX_Customers_F_Firstname ON Customers ((kfold(Customer_Firstname)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_Code ON Customers (kfold(Customer_Code));
--@postgres CREATE INDEX IX_Customers_F_Code ON Customers ((kfold(Customer_Code)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_BarCode ON Customers (kfold(Customer_BarCode));
--@postgres CREATE INDEX IX_Customers_F_BarCode ON Customers ((kfold(Customer_BarCode)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_Phone1 ON Customers (kfold(Customer_Phone1));
--@postgres CREATE INDEX IX_Customers_F_Phone1 ON Customers ((kfold(Customer_Phone1)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_Phone2 ON Customers (kfold(Customer_Phone2));
--@postgres CREATE INDEX IX_Customers_F_Phone2 ON Customers ((kfold(Customer_Phone2)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_CellPhone ON Customers (kfold(Customer_CellPhone));
--@postgres CREATE INDEX IX_Customers_F_CellPhone ON Customers ((kfold(Customer_CellPhone)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_AFM ON Customers (kfold(Customer_AFM));
--@postgres CREATE INDEX IX_Customers_F_AFM ON Customers ((kfold(Customer_AFM)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_eshopUsername ON Customers (kfold(Customer_eshopUsername));
--@postgres CREATE INDEX IX_Customers_F_eshopUsername ON Customers ((kfold(Customer_eshopUsername)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_b2bUsername ON Customers (kfold(Customer_b2bUsername));
--@postgres CREATE INDEX IX_Customers_F_b2bUsername ON Customers ((kfold(Customer_b2bUsername)) COLLATE "C");
--@sqlite CREATE INDEX IX_Customers_F_email ON Customers (kfold(Customer_email));
--@postgres CREATE INDEX IX_Customers_F_email ON Customers ((kfold(Customer_email)) COLLATE "C");
