-- The link tests of a bank movement (is it a money movement's, a party movement's, the
-- receiving side of a transfer?) and the movements of a money account read by key.
CREATE INDEX IF NOT EXISTS IX_LogariasmoiBanksTransactions_Transfer
    ON LogariasmoiBanksTransactions (LogariasmosBankTransaction_Logariasmo2Transfer);
CREATE INDEX IF NOT EXISTS IX_LogariasmoiTransactions_BankMovement
    ON LogariasmoiTransactions (LogariasmosTransaction_LogariasmosBankTransaction_id);
CREATE INDEX IF NOT EXISTS IX_CustomersTransactions_BankMovement
    ON CustomersTransactions (CustomerTransaction_LogariasmosBankTransaction_id);
CREATE INDEX IF NOT EXISTS IX_LogariasmoiBanksTransactions_Company
    ON LogariasmoiBanksTransactions (LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_Date);
