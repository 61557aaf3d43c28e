-- Money accounts, their shared categories, the bank accounts' card columns and the rest of
-- the bank movement's columns.
CREATE TABLE IF NOT EXISTS LogariasmoiCategories (
    LogariasmosCategory_id {{ID}},
    LogariasmosCategory_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Logariasmoi (
    Logariasmos_id {{ID}},
    Logariasmos_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Logariasmos_Shop_id INTEGER,
    Logariasmos_code VARCHAR(100),
    Logariasmos_title VARCHAR(400),
    Logariasmos_description VARCHAR(1000),
    Logariasmos_category_id INTEGER,
    Logariasmos_info VARCHAR(4000),
    Logariasmos_Sum_Xrewsh {{MONEY}} NOT NULL DEFAULT 0,
    Logariasmos_Sum_Pistwsh {{MONEY}} NOT NULL DEFAULT 0,
    Logariasmos_dateOfLastXrewsh {{DATETIME}},
    Logariasmos_dateOfLastPistwsh {{DATETIME}}
);
-- A code names one money account of the whole database: the card counts every row, and
-- two stores at once cannot both keep one.
CREATE UNIQUE INDEX IF NOT EXISTS UX_Logariasmoi_Code ON Logariasmoi (Logariasmos_code);
CREATE INDEX IF NOT EXISTS IX_Logariasmoi_Company ON Logariasmoi (Logariasmos_Company_ID, Logariasmos_code);

-- The movements of money accounts; the movement entry writes them, the card reads their
-- monthly sums and the delete refuses an account that has any.
CREATE TABLE IF NOT EXISTS LogariasmoiTransactions (
    LogariasmosTransaction_id {{ID}},
    LogariasmosTransaction_Logariasmos_ID INTEGER NOT NULL REFERENCES Logariasmoi (Logariasmos_id),
    LogariasmosTransaction_Transaction_ID INTEGER,
    LogariasmosTransaction_Date {{DATETIME}},
    LogariasmosTransaction_RealDate {{DATETIME}},
    LogariasmosTransaction_TotalValue {{MONEY}} NOT NULL DEFAULT 0,
    LogariasmosTransaction_info VARCHAR(1000),
    LogariasmosTransaction_Logariasmos_code VARCHAR(100),
    LogariasmosTransaction_Logariasmos_Title VARCHAR(400),
    LogariasmosTransaction_ShopStorage_id INTEGER,
    LogariasmosTransaction_User_id INTEGER,
    LogariasmosTransaction_LogariasmosBank_id INTEGER,
    LogariasmosTransaction_LogariasmosBankTransaction_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_LogariasmoiTransactions_Account
    ON LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_Date);

ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Code VARCHAR(100);
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Bank_id INTEGER;
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Dikaiouxos VARCHAR(300);
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Number VARCHAR(100);
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_IBAN VARCHAR(100);
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_SwiftBic VARCHAR(50);
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Account_id INTEGER;
ALTER TABLE LogariasmoiBanks ADD COLUMN LogariasmosBank_Shop_id INTEGER;
-- Unique in the table: two companies cannot use one bank account code.
CREATE UNIQUE INDEX IF NOT EXISTS UX_LogariasmoiBanks_Code ON LogariasmoiBanks (LogariasmosBank_Code);

ALTER TABLE LogariasmoiBanksTransactions ADD COLUMN LogariasmosBankTransaction_TransactionDerivedFrom INTEGER NOT NULL DEFAULT 0;
-- The balance and the last movements of one account.
CREATE INDEX IF NOT EXISTS IX_LogariasmoiBanksTransactions_Account
    ON LogariasmoiBanksTransactions (LogariasmosBankTransaction_LogariasmosBank_id, LogariasmosBankTransaction_RealDate);
