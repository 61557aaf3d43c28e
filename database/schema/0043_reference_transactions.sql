-- Transaction kinds (1 customers, 2 suppliers, 3 storage, 4 money accounts) with their
-- sixteen effect flags; both counters hold the last number given.
CREATE TABLE Transactions (
    transaction_id {{ID}},
    Transaction_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    transaction_type INTEGER NOT NULL CHECK (transaction_type IN (1, 2, 3, 4)),
    transaction_order INTEGER,
    transaction_code VARCHAR(50),
    transaction_description VARCHAR(200),
    transaction_accOutput {{BOOL}} NOT NULL DEFAULT 0,
    transaction_accOutputFromVoucher {{BOOL}} NOT NULL DEFAULT 0,
    transaction_accCode VARCHAR(50),
    transaction_flag0 VARCHAR(1),
    transaction_flag1 VARCHAR(1),
    transaction_flag2 VARCHAR(1),
    transaction_flag3 VARCHAR(1),
    transaction_flag4 VARCHAR(1),
    transaction_flag5 VARCHAR(1),
    transaction_flag6 VARCHAR(1),
    transaction_flag7 VARCHAR(1),
    transaction_flag8 VARCHAR(1),
    transaction_flag9 VARCHAR(1),
    transaction_flag10 VARCHAR(1),
    transaction_flag11 VARCHAR(1),
    transaction_flag12 VARCHAR(1),
    transaction_flag13 VARCHAR(1),
    transaction_flag14 VARCHAR(1),
    transaction_flag15 VARCHAR(1),
    transaction_number INTEGER NOT NULL DEFAULT 0,
    transaction_CanPrint {{BOOL}} NOT NULL DEFAULT 0,
    Transaction_KepyoCount INTEGER NOT NULL DEFAULT 0,
    Transaction_KepyoValue INTEGER NOT NULL DEFAULT 0,
    Transaction_Account_Code VARCHAR(50),
    Transaction_AccountProshmo VARCHAR(1)
);
CREATE INDEX IX_Transactions_Company ON Transactions (Transaction_Company_ID, transaction_type, transaction_order);

CREATE TABLE TransactionsAccounts (
    TransactionAccount_id {{ID}},
    TransactionAccount_Transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id),
    TransactionAccount_Shop_id INTEGER,
    TransactionAccount_accCode VARCHAR(50),
    TransactionAccount_Account_code VARCHAR(50),
    TransactionAccount_xrewshProshmo VARCHAR(1),
    TransactionAccount_xrewsh VARCHAR(50),
    TransactionAccount_PistwshProshmo VARCHAR(1),
    TransactionAccount_pistwsh VARCHAR(50),
    TransactionAccount_AccountHeader_id INTEGER
);
CREATE INDEX IX_TransactionsAccounts_Transaction ON TransactionsAccounts (TransactionAccount_Transaction_id);

CREATE TABLE TransactionsShops (
    TransactionShop_id {{ID}},
    TransactionShop_Transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id),
    TransactionShop_Shop_id INTEGER NOT NULL REFERENCES Shops (shop_id),
    TransactionShop_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    TransactionShop_number INTEGER NOT NULL DEFAULT 0,
    TransactionShop_RTM VARCHAR(300)
);
-- One numbering row per kind and shop.
CREATE UNIQUE INDEX UX_TransactionsShops ON TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id);
