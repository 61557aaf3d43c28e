-- Payment ways and the company's banks with their branches, the cards they clear and the
-- customers' and suppliers' accounts at them.
CREATE TABLE IF NOT EXISTS PaymentWays (
    paymentway_id {{ID}},
    paymentway_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    paymentway_title VARCHAR(200),
    paymentway_discount NUMERIC(9,4),
    paymentway_days INTEGER,
    PaymentWay_ReportTamio {{BOOL}},
    PaymentWay_CustomerTransaction_id INTEGER,
    PaymentWay_SupplierTransaction_id INTEGER,
    PaymentWay_Order INTEGER,
    PaymentWay_CreateBankTransaction VARCHAR(1)
        CHECK (PaymentWay_CreateBankTransaction IS NULL OR PaymentWay_CreateBankTransaction IN ('', '+', '-')),
    PaymentWay_Type VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS Banks (
    bank_id {{ID}},
    bank_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    bank_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS BanksBranches (
    BankBranch_id {{ID}},
    BankBranch_bank_id INTEGER NOT NULL REFERENCES Banks (bank_id),
    BankBranch_Title VARCHAR(200),
    BankBranch_city VARCHAR(100),
    BankBranch_address VARCHAR(200),
    BankBranch_phone VARCHAR(50)
);

CREATE TABLE IF NOT EXISTS BanksCreditCards (
    BankCreditCard_id {{ID}},
    BankCreditCard_bank_id INTEGER NOT NULL REFERENCES Banks (bank_id),
    BankCreditCard_Title VARCHAR(200),
    BankCreditCard_Commision NUMERIC(9,4)
);

CREATE TABLE IF NOT EXISTS BanksAccounts (
    bankaccount_id {{ID}},
    BankAccount_Customer_id INTEGER NOT NULL,
    BankAccount_Bank_id INTEGER REFERENCES Banks (bank_id),
    BankAccount_Number VARCHAR(100),
    bankaccount_Title VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_BanksAccounts_Customer ON BanksAccounts (BankAccount_Customer_id);
