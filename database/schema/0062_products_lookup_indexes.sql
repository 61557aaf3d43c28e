-- The product lookup by a typed or scanned text: every barcode column and the folded
-- code each answer from an index, so a search on a large catalogue reads one page of
-- rows instead of the whole table. The unique barcode index is partial (empty barcodes
-- are allowed twice) and cannot serve an equality on a bound value.
CREATE INDEX IX_Products_BarCodeLookup ON Products (product_company_id, Product_BarCode);
CREATE INDEX IX_Products_SupplierBarCode1 ON Products (product_company_id, Product_SupplierBarCode1);
CREATE INDEX IX_Products_SupplierBarCode2 ON Products (product_company_id, Product_SupplierBarCode2);
CREATE INDEX IX_Products_SupplierBarCode3 ON Products (product_company_id, Product_SupplierBarCode3);
CREATE INDEX IX_Products_SupplierBarCode4 ON Products (product_company_id, Product_SupplierBarCode4);
--@sqlite CREATE INDEX IX_Products_CodeFold ON Products (product_company_id, kfold(product_code));
--@postgres CREATE INDEX IX_Products_CodeFold ON Products (product_company_id, (kfold(product_code)) COLLATE "C");
