-- Import cost folders: the purchase documents of one import, the expense documents that go
-- with them and the factor that values the purchases' lines at closing. Folders belong to a
-- company through their document code and storage, as the ledger entries do.
CREATE TABLE CostsFoldersExpensesCategoriesWays2Cost (
    CostFolderExpenseCategoryWay2Cost_id INTEGER PRIMARY KEY,
    CostFolderExpenseCategoryWay2Cost_Title VARCHAR(100) NOT NULL
);
-- The folder's factor spreads the expenses over the purchases' values.
INSERT INTO CostsFoldersExpensesCategoriesWays2Cost (CostFolderExpenseCategoryWay2Cost_id, CostFolderExpenseCategoryWay2Cost_Title)
    VALUES (1, 'Αναλογικά στην αξία');

CREATE TABLE CostsFoldersExpensesCategories (
    CostFolderExpenseCategory_id {{ID}},
    CostFolderExpenseCategory_Title VARCHAR(100),
    CostFolderExpenseCategory_VatState_id INTEGER,
    CostFolderExpenseCategory_Account_id INTEGER REFERENCES Accounts (Account_id),
    CostFolderExpenseCategory_Way2Cost INTEGER REFERENCES CostsFoldersExpensesCategoriesWays2Cost (CostFolderExpenseCategoryWay2Cost_id)
);

CREATE TABLE CostsFolders (
    CostFolder_id {{ID}},
    CostFolder_VoucherCode_id INTEGER NOT NULL REFERENCES VouchersCodes (VoucherCode_id),
    CostFolder_number INTEGER NOT NULL,
    CostFolder_ShopStorage_id INTEGER NOT NULL REFERENCES ShopsStorages (storage_ID),
    CostFolder_Date {{DATE}} NOT NULL,
    CostFolder_RealDate {{DATETIME}},
    CostFolder_User_id INTEGER,
    CostFolder_Title VARCHAR(200),
    CostFolder_Account_id INTEGER NOT NULL REFERENCES Accounts (Account_id),
    CostFolder_CloseAccount_id INTEGER REFERENCES Accounts (Account_id),
    CostFolder_CloseDate {{DATE}},
    CostFolder_isClosed INTEGER NOT NULL DEFAULT 0,
    CostFolder_Voucher_StaticID INTEGER NOT NULL DEFAULT 0
);
-- Two folders stored at once on one code never share a number.
CREATE UNIQUE INDEX UX_CostsFolders_Number ON CostsFolders (CostFolder_VoucherCode_id, CostFolder_number);
CREATE INDEX IX_CostsFolders_Date ON CostsFolders (CostFolder_Date);

CREATE TABLE CostsFolders2Cost (
    CostFolder2Cost_id {{ID}},
    CostFolder2Cost_CostFolder_id INTEGER NOT NULL REFERENCES CostsFolders (CostFolder_id),
    CostFolder2Cost_Voucher_StaticID INTEGER NOT NULL,
    CostFolder2Cost_Voucher_Date {{DATE}},
    CostFolder2Cost_Parastatiko VARCHAR(60),
    CostFolder2Cost_Supplier VARCHAR(200),
    CostFolder2Cost_NetValue {{MONEY}} NOT NULL DEFAULT 0,
    CostFolder2Cost_CurrencyNetValue {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_CostsFolders2Cost_Folder ON CostsFolders2Cost (CostFolder2Cost_CostFolder_id);

CREATE TABLE CostsFoldersExpenses (
    CostFolderExpense_id {{ID}},
    CostFolderExpense_CostFolder_id INTEGER NOT NULL REFERENCES CostsFolders (CostFolder_id),
    CostFolderExpense_Title VARCHAR(200),
    CostFolderExpense_Date {{DATE}},
    CostFolderExpense_CostFolderExpenseCategory_id INTEGER REFERENCES CostsFoldersExpensesCategories (CostFolderExpenseCategory_id),
    CostFolderExpense_NetValue {{MONEY}} NOT NULL DEFAULT 0,
    CostFolderExpense_VatValue {{MONEY}}
);
CREATE INDEX IX_CostsFoldersExpenses_Folder ON CostsFoldersExpenses (CostFolderExpense_CostFolder_id);
