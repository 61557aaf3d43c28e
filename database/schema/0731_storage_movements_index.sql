-- The movements of a storage in date order: the balances from the movements read the
-- listed storages' rows only.
CREATE INDEX IX_StoragesTransactions_StorageDate ON StoragesTransactions (StorageTransaction_ShopStorage_ID, StorageTransaction_Date);
