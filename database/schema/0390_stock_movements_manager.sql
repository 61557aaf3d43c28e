-- The stock movements manager searches a company's movements by date: the company first, the
-- day next, the id last (the grid's tie-breaker).
CREATE INDEX IX_StoragesTransactions_CompanyDate ON StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_id);
