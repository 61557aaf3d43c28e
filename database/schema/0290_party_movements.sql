-- The company's bank accounts. The bank-account cards add their columns to this one
-- definition; movements and lists read these three.
CREATE TABLE IF NOT EXISTS LogariasmoiBanks (
    LogariasmosBank_id {{ID}},
    LogariasmosBank_Description VARCHAR(200),
    LogariasmosBank_Company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IF NOT EXISTS IX_LogariasmoiBanks_Company ON LogariasmoiBanks (LogariasmosBank_Company_id);

-- What a settlement movement pays of each open document. Voucher2Pay_Paid is the part of
-- the amount already added to the document's paid value, so a second store adds only the
-- difference and a removed link takes back exactly what it gave.
CREATE TABLE IF NOT EXISTS CustomersTransactions_Vouchers2Pay (
    Voucher2Pay_id {{ID}},
    Voucher2Pay_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    Voucher2Pay_CustomerTransaction_id INTEGER NOT NULL,
    Voucher2Pay_Voucher_StaticID INTEGER NOT NULL,
    Voucher2Pay_Value2Pay {{MONEY}} NOT NULL DEFAULT 0,
    Voucher2Pay_Paid {{MONEY}} NOT NULL DEFAULT 0,
    Voucher2Pay_Executed {{BOOL}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_Vouchers2Pay ON CustomersTransactions_Vouchers2Pay (Voucher2Pay_CustomerTransaction_id, Voucher2Pay_Voucher_StaticID);
CREATE INDEX IF NOT EXISTS IX_Vouchers2Pay_Voucher ON CustomersTransactions_Vouchers2Pay (Voucher2Pay_Voucher_StaticID);
