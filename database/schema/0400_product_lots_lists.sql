-- Batches keep an expiry date and remarks; a stock movement may only name a batch that
-- exists, and a batch with movements cannot be deleted (SQLite cannot add a foreign key to
-- an existing table: its triggers refuse the same rows).
ALTER TABLE productsLots RENAME COLUMN ProductLot_ExpireDate TO ProductLot_DateOfExpiry;
ALTER TABLE productsLots ADD COLUMN ProductLot_info VARCHAR(1000);
CREATE INDEX IX_StoragesTransactions_Lot ON StoragesTransactions (StorageTransaction_ProductLot_id, StorageTransaction_ShopStorage_ID);
--@postgres ALTER TABLE StoragesTransactions ADD CONSTRAINT FK_StoragesTransactions_Lot FOREIGN KEY (StorageTransaction_ProductLot_id) REFERENCES productsLots (ProductLot_id);
--@sqlite CREATE TRIGGER TR_StoragesTransactions_Lot_Insert BEFORE INSERT ON StoragesTransactions WHEN new.StorageTransaction_ProductLot_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM productsLots WHERE ProductLot_id = new.StorageTransaction_ProductLot_id) BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
--@sqlite CREATE TRIGGER TR_StoragesTransactions_Lot_Update BEFORE UPDATE OF StorageTransaction_ProductLot_id ON StoragesTransactions WHEN new.StorageTransaction_ProductLot_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM productsLots WHERE ProductLot_id = new.StorageTransaction_ProductLot_id) BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
--@sqlite CREATE TRIGGER TR_productsLots_Delete BEFORE DELETE ON productsLots WHEN EXISTS (SELECT 1 FROM StoragesTransactions WHERE StorageTransaction_ProductLot_id = old.ProductLot_id) BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;

-- Stock limits of a product per storage: one row per product and storage.
CREATE TABLE IF NOT EXISTS ProductsLimits (
    ProductLimit_id {{ID}},
    ProductLimit_Product_ID INTEGER NOT NULL,
    ProductLimit_Storage_id INTEGER NOT NULL,
    ProductLimit_SecurityLimit NUMERIC(19,2) NOT NULL DEFAULT 0,
    ProductLimit_OrderLimit NUMERIC(19,2) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_ProductsLimits ON ProductsLimits (ProductLimit_Product_ID, ProductLimit_Storage_id);

-- Related products: the first side declared the relation; either side lists it.
CREATE TABLE IF NOT EXISTS ProductsSimilars (
    ProductSimilar_id {{ID}},
    ProductSimilar_Product1_id INTEGER NOT NULL,
    ProductSimilar_Product2_id INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_ProductsSimilars_Product1 ON ProductsSimilars (ProductSimilar_Product1_id);
CREATE INDEX IF NOT EXISTS IX_ProductsSimilars_Product2 ON ProductsSimilars (ProductSimilar_Product2_id);
