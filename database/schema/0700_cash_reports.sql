-- The cash-desk reports read the party movements and the money-account movements of a
-- period (a day, a year) of the company, grouped by day and storage.
CREATE INDEX IF NOT EXISTS IX_CustomersTransactions_CompanyDate
    ON CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_ShopStorage_id);
CREATE INDEX IF NOT EXISTS IX_LogariasmoiTransactions_Date
    ON LogariasmoiTransactions (LogariasmosTransaction_Date, LogariasmosTransaction_ShopStorage_id);
