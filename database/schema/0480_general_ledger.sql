-- The general ledger: one chart of accounts for the whole database (no company column),
-- the account kinds it is classified by, the ledger journals and the entries with their
-- lines. Entries belong to a company through their document code and storage.
CREATE TABLE AccountsTypes (
    AccountType_id INTEGER PRIMARY KEY,
    AccountType_Title VARCHAR(100) NOT NULL,
    AccountType_Parent_id INTEGER REFERENCES AccountsTypes (AccountType_id)
);
CREATE INDEX IX_AccountsTypes_Parent ON AccountsTypes (AccountType_Parent_id);

-- The kinds are kept on the database side; the windows only choose among the leaves.
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (1, 'Ενεργητικό', NULL);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (2, 'Παθητικό', NULL);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (3, 'Αποτελέσματα', NULL);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (4, 'Τάξεις Τάξεως', NULL);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (11, 'Πάγιο', 1);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (12, 'Αποθέματα', 1);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (13, 'Απαιτήσεις', 1);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (14, 'Διαθέσιμα', 1);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (21, 'Ίδια Κεφάλαια', 2);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (22, 'Προβλέψεις', 2);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (23, 'Υποχρεώσεις', 2);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (31, 'Έσοδα', 3);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (32, 'Έξοδα', 3);
INSERT INTO AccountsTypes (AccountType_id, AccountType_Title, AccountType_Parent_id) VALUES (41, 'Λογαριασμοί Τάξεως', 4);

CREATE TABLE Accounts (
    Account_id {{ID}},
    Account_code VARCHAR(50) NOT NULL,
    Account_Description VARCHAR(200),
    Account_Info VARCHAR(1000),
    Account_AccountType_id INTEGER REFERENCES AccountsTypes (AccountType_id),
    Account_CanMove {{BOOL}} NOT NULL DEFAULT 1
);
-- Lines find their account by the typed code: one account per code.
CREATE UNIQUE INDEX UX_Accounts_Code ON Accounts (Account_code);

CREATE TABLE CalendarsAccounts (
    CalendarAccount_id {{ID}},
    CalendarAccount_Title VARCHAR(200)
);

CREATE TABLE AccountsHeaders (
    AccountHeader_id {{ID}},
    AccountHeader_ShopStorage_id INTEGER REFERENCES ShopsStorages (storage_ID),
    AccountHeader_VoucherCode_id INTEGER NOT NULL REFERENCES VouchersCodes (VoucherCode_id),
    AccountHeader_Number INTEGER NOT NULL,
    AccountHeader_Title VARCHAR(200),
    AccountHeader_Date {{DATE}} NOT NULL,
    AccountHeader_RealDate {{DATETIME}},
    AccountHeader_User_id INTEGER,
    AccountHeader_isCalculated INTEGER NOT NULL DEFAULT 0,
    AccountHeader_Xrewsh {{MONEY}} NOT NULL DEFAULT 0,
    AccountHeader_Pistwsh {{MONEY}} NOT NULL DEFAULT 0,
    AccountHeader_NumberForCalendar INTEGER
);
CREATE UNIQUE INDEX UX_AccountsHeaders_Number ON AccountsHeaders (AccountHeader_VoucherCode_id, AccountHeader_Number);
CREATE INDEX IX_AccountsHeaders_Date ON AccountsHeaders (AccountHeader_Date);

CREATE TABLE AccountsTransactions (
    AccountTransaction_id {{ID}},
    AccountTransaction_AccountHeader_id INTEGER NOT NULL REFERENCES AccountsHeaders (AccountHeader_id),
    AccountTransaction_Account_id INTEGER NOT NULL REFERENCES Accounts (Account_id),
    AccountTransaction_Account_Code VARCHAR(50),
    AccountTransaction_Title VARCHAR(200),
    AccountTransaction_Xrewsh {{MONEY}} NOT NULL DEFAULT 0,
    AccountTransaction_Pistwsh {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_AccountsTransactions_Header ON AccountsTransactions (AccountTransaction_AccountHeader_id);
CREATE INDEX IX_AccountsTransactions_Account ON AccountsTransactions (AccountTransaction_Account_id);

-- Per-account, per-month debit and credit of the stored entries, kept by AccountHeaderInsert
-- (1 adds an entry's lines, -1 takes them back). The code and storage carry the company
-- and the storage filter; Final marks entries that have their journal number.
CREATE TABLE AccountsMonthTotals (
    AccountMonth_id {{ID}},
    AccountMonth_Account_id INTEGER NOT NULL REFERENCES Accounts (Account_id),
    AccountMonth_VoucherCode_id INTEGER NOT NULL REFERENCES VouchersCodes (VoucherCode_id),
    AccountMonth_ShopStorage_id INTEGER NOT NULL DEFAULT 0,
    AccountMonth_Year INTEGER NOT NULL,
    AccountMonth_Month INTEGER NOT NULL,
    AccountMonth_Final {{BOOL}} NOT NULL DEFAULT 0,
    AccountMonth_Xrewsh {{MONEY}} NOT NULL DEFAULT 0,
    AccountMonth_Pistwsh {{MONEY}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_AccountsMonthTotals ON AccountsMonthTotals (AccountMonth_Year, AccountMonth_Month, AccountMonth_Account_id,
    AccountMonth_VoucherCode_id, AccountMonth_ShopStorage_id, AccountMonth_Final);
