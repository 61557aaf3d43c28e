-- The users' scanned-barcode lists: one row per piece, in scanning order. A row still at
-- Barcode_Used 0 has not been added to a stock count.
CREATE TABLE IF NOT EXISTS Barcodes (
    Barcode_id {{ID}},
    Barcode_User_id INTEGER NOT NULL,
    Barcode_Product_id INTEGER NOT NULL,
    Barcode_Used {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Barcodes_User ON Barcodes (Barcode_User_id, Barcode_Used, Barcode_Product_id);

-- A user's stock count of one storage: one row per product, the system's quantity when it
-- was prepared, the counted one, and the outcome of the check and of the correction.
CREATE TABLE IF NOT EXISTS TempRealApografh (
    TempRealApografh_user_id INTEGER NOT NULL,
    TempRealApografh_product_id INTEGER NOT NULL,
    TempRealApografh_storage_id INTEGER NOT NULL,
    TempRealApografh_KoviraQuantity {{QTY}} NOT NULL DEFAULT 0,
    TempRealApografh_Realquantity {{QTY}} NOT NULL DEFAULT 0,
    TempRealApografh_diafora {{QTY}} NOT NULL DEFAULT 0,
    TempRealApografh_Check INTEGER NOT NULL DEFAULT 0,
    TempRealApografh_CheckTxt VARCHAR(100) NOT NULL DEFAULT '',
    TempRealApografh_TransactionStatus INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (TempRealApografh_user_id, TempRealApografh_storage_id, TempRealApografh_product_id)
);
