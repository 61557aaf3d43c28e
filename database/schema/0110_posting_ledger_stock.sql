-- Postings of stored documents: the party ledger (movements, per-storage and per-month
-- figures), stock movements and stock per product and storage. The small lists the
-- postings read (charges, product components, gift certificates, money-account
-- movements) may also be created by their own areas; IF NOT EXISTS keeps one definition.

CREATE TABLE IF NOT EXISTS Charges (
    Charge_id {{ID}},
    Charge_Company_id INTEGER,
    Charge_Title VARCHAR(200),
    Charge_SearchString VARCHAR(200),
    Charge_VatState_id INTEGER,
    Charge_CalculationWay_id INTEGER,
    Charge_Tziros {{BOOL}},
    Charge_SellGL VARCHAR(50),
    Charge_SellGL_Vat VARCHAR(50),
    Charge_BuyGL VARCHAR(50),
    Charge_BuyGL_Vat VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS ProductsElements (
    ProductElement_id {{ID}},
    ProductElement_Product_id INTEGER NOT NULL,
    ProductElement_RealProduct_id INTEGER NOT NULL,
    ProductElement_Product_code VARCHAR(100),
    ProductElement_Product_Description VARCHAR(400),
    ProductElement_Quantity {{QTY}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_ProductsElements_Product ON ProductsElements (ProductElement_Product_id);

CREATE TABLE IF NOT EXISTS GiftsCerts (
    GiftCert_id {{ID}},
    GiftCert_Company_id INTEGER,
    GiftCert_Code VARCHAR(100),
    GiftCert_Value {{MONEY}},
    GiftCert_StartDate {{DATE}},
    GiftCert_EndDate {{DATE}},
    GiftCert_GiftCertStatus_id INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS LogariasmoiBanksTransactions (
    LogariasmosBankTransaction_id {{ID}},
    LogariasmosBankTransaction_user_id INTEGER,
    LogariasmosBankTransaction_company_id INTEGER,
    LogariasmosBankTransaction_Storage_id INTEGER,
    LogariasmosBankTransaction_LogariasmosBank_id INTEGER,
    LogariasmosBankTransaction_value {{MONEY}} NOT NULL DEFAULT 0,
    LogariasmosBankTransaction_Date {{DATE}},
    LogariasmosBankTransaction_Time VARCHAR(20),
    LogariasmosBankTransaction_RealDate {{DATETIME}},
    LogariasmosBankTransaction_Comment VARCHAR(300),
    LogariasmosBankTransaction_CreatedFromCustomerTransaction_id INTEGER
);

-- Party ledger movements.
CREATE TABLE CustomersTransactions (
    CustomerTransaction_id {{ID}},
    CustomerTransaction_Company_id INTEGER NOT NULL,
    CustomerTransaction_Date {{DATE}},
    CustomerTransaction_Year INTEGER,
    CustomerTransaction_Month INTEGER,
    CustomerTransaction_Customer_ID INTEGER NOT NULL,
    CustomerTransaction_CustomerType INTEGER,
    CustomerTransaction_Transaction_ID INTEGER NOT NULL,
    CustomerTransaction_ShopStorage_id INTEGER,
    CustomerTransaction_Voucher_ID INTEGER NOT NULL DEFAULT 0,
    CustomerTransaction_VoucherNumber VARCHAR(50),
    CustomerTransaction_NetValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_VatValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_TotalValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_XrewshValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_PistwshValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_Info VARCHAR(1000),
    CustomerTransaction_SxetikoVoucher_id INTEGER,
    CustomerTransaction_Bank_id INTEGER,
    CustomerTransaction_BankCreditCard_id INTEGER,
    CustomerTransaction_BankCreditCardNumber VARCHAR(200),
    CustomerTransaction_Salesman_id INTEGER,
    CustomerTransaction_time VARCHAR(20),
    CustomerTransaction_GiftCert_id INTEGER,
    CustomerTransaction_RealDate {{DATETIME}},
    CustomerTransaction_User_id INTEGER,
    CustomerTransaction_LogariasmosBankTransaction_id INTEGER,
    CustomerTransaction_LogariasmosBank_id INTEGER,
    CustomerTransaction_Offline {{BOOL}} NOT NULL DEFAULT 0,
    CustomerTransaction_TzirosValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_BonusValue {{MONEY}} NOT NULL DEFAULT 0,
    CustomerTransaction_BonusPaid {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_CustomersTransactions_Customer ON CustomersTransactions (CustomerTransaction_Customer_ID, CustomerTransaction_Date);
CREATE INDEX IX_CustomersTransactions_Voucher ON CustomersTransactions (CustomerTransaction_Voucher_ID, CustomerTransaction_Transaction_ID);
CREATE INDEX IX_CustomersTransactions_Sxetiko ON CustomersTransactions (CustomerTransaction_SxetikoVoucher_id);

-- The party's figures per storage.
CREATE TABLE CustomersStorages (
    CustomerStorage_id {{ID}},
    CustomerStorage_company_id INTEGER NOT NULL,
    CustomerStorage_customer_id INTEGER NOT NULL,
    CustomerStorage_ShopStorage_id INTEGER NOT NULL,
    CustomerStorage_Customer_Balance {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_Xrewsh_DateofLast {{DATE}},
    CustomerStorage_Customer_Xrewsh_Proodeftika {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_Pistwsh_DateofLast {{DATE}},
    CustomerStorage_Customer_Pistwsh_Proodeftika {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_VouchersCounter INTEGER NOT NULL DEFAULT 0,
    CustomerStorage_Customer_VouchersSum {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_PistwtikaCounter INTEGER NOT NULL DEFAULT 0,
    CustomerStorage_Customer_PistwtikaSum {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_SumTziros {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_EkkremhBills {{MONEY}} NOT NULL DEFAULT 0,
    CustomerStorage_Customer_ExpiredBills {{MONEY}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_CustomersStorages ON CustomersStorages (CustomerStorage_customer_id, CustomerStorage_ShopStorage_id);

-- The party's debit, credit and turnover per storage and month.
CREATE TABLE CustomersBalances (
    CustomerBalance_id {{ID}},
    CustomerBalance_company_id INTEGER NOT NULL,
    CustomerBalance_Customer_id INTEGER NOT NULL,
    CustomerBalance_ShopStorage_id INTEGER NOT NULL,
    CustomerBalance_Year INTEGER NOT NULL,
    CustomerBalance_Month INTEGER NOT NULL,
    CustomerBalance_Xrewsh {{MONEY}} NOT NULL DEFAULT 0,
    CustomerBalance_Pistwsh {{MONEY}} NOT NULL DEFAULT 0,
    CustomerBalance_Tziros {{MONEY}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_CustomersBalances ON CustomersBalances (CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month);

-- Stock movements: one row per document line and movement kind, or a direct movement.
CREATE TABLE StoragesTransactions (
    StorageTransaction_id {{ID}},
    StorageTransaction_Company_id INTEGER NOT NULL,
    StorageTransaction_Date {{DATE}},
    StorageTransaction_Year INTEGER,
    StorageTransaction_Month INTEGER,
    StorageTransaction_WeekDay INTEGER,
    StorageTransaction_Transaction_ID INTEGER NOT NULL,
    StorageTransaction_Product_ID INTEGER NOT NULL,
    StorageTransaction_ProductDescription VARCHAR(400),
    StorageTransaction_ProductQuantity {{QTY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductPrice {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductDiscount {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_NetValue {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_FinalPrice {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_Vatstate_Percentage {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_ShopStorage_ID INTEGER NOT NULL,
    StorageTransaction_Customer_ID INTEGER,
    StorageTransaction_Voucher_ID INTEGER NOT NULL DEFAULT 0,
    StorageTransaction_VoucherDetail_ID INTEGER,
    StorageTransaction_VoucherNumber VARCHAR(50),
    StorageTransaction_info VARCHAR(1000),
    StorageTransaction_ProductImportQuantity {{QTY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductExportQuantity {{QTY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductImportValue {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductExportValue {{MONEY}} NOT NULL DEFAULT 0,
    StorageTransaction_ProductLot_id INTEGER,
    StorageTransaction_ConvertedQ {{QTY}} NOT NULL DEFAULT 0,
    StorageTransaction_RealDate {{DATETIME}},
    StorageTransaction_User_id INTEGER
);
CREATE INDEX IX_StoragesTransactions_Product ON StoragesTransactions (StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_Date);
CREATE INDEX IX_StoragesTransactions_Voucher ON StoragesTransactions (StorageTransaction_Voucher_ID, StorageTransaction_VoucherDetail_ID);

-- Stock per product and storage: total = imports - exports, free = total - blocked.
CREATE TABLE ProductsStorages (
    prodStorage_id {{ID}},
    prodStorage_Company_id INTEGER,
    prodStorage_product_id INTEGER NOT NULL,
    prodStorage_storage_id INTEGER NOT NULL,
    prodStorage_totalquantity {{QTY}} NOT NULL DEFAULT 0,
    prodStorage_FreeQuantity {{QTY}} NOT NULL DEFAULT 0,
    prodstorage_waiting {{QTY}} NOT NULL DEFAULT 0,
    prodstorage_blockedquantity {{QTY}} NOT NULL DEFAULT 0,
    prodStorage_ImportQuantity {{QTY}} NOT NULL DEFAULT 0,
    prodStorage_ExportQuantity {{QTY}} NOT NULL DEFAULT 0,
    prodStorage_ImportValue {{MONEY}} NOT NULL DEFAULT 0,
    prodStorage_ExportValue {{MONEY}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_ProductsStorages ON ProductsStorages (prodStorage_product_id, prodStorage_storage_id);

-- A document number taken from the counter is one stored document's: headers being
-- typed, working copies of an edit (Voucher_myMode 1) and typed purchase numbers are not
-- covered. The posting marks the numbered rows.
ALTER TABLE Vouchers ADD COLUMN voucher_autoNumbered INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX UX_Vouchers_Number ON Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_shopstorage_id, voucher_number)
    WHERE voucher_autoNumbered = 1 AND Voucher_myMode = 0;
