-- The fields a generated description may take, per type (1 the description, 2 the
-- alternative one). The set is fixed: the template editor only orders the rows and
-- switches them on or off. Labels equal the hints of the product card's editors.
CREATE TABLE ProductsDescriptions (
    ProductDescription_ID {{ID}},
    ProductDescription_type INTEGER NOT NULL CHECK (ProductDescription_type IN (1, 2)),
    ProductDescription_order INTEGER NOT NULL DEFAULT 0,
    ProductDescription_isActive {{BOOL}} NOT NULL DEFAULT 0,
    ProductDescription_Label VARCHAR(100) NOT NULL,
    ProductDescription_Field VARCHAR(100) NOT NULL
);
CREATE UNIQUE INDEX UX_ProductsDescriptions ON ProductsDescriptions (ProductDescription_type, ProductDescription_Label);
CREATE INDEX IX_ProductsDescriptions_Order ON ProductsDescriptions (ProductDescription_type, ProductDescription_order);
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 1, 1, 'Κατασκευαστής', 'product_manufacturer_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 2, 1, 'Τύπος Κατασκ.', 'product_manufacturerType_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 3, 1, 'Χρώμα', 'product_CharDetail1_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 4, 1, 'Μέγεθος', 'product_CharDetail2_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 5, 0, 'Κωδικός', 'product_code');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 6, 0, 'BarCode', 'Product_BarCode');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 7, 0, 'SupplierBarCode', 'Product_SupplierBarCode');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 8, 0, 'Περιγραφή', 'product_title');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 9, 0, 'Εναλλακτική Περ.', 'product_typos');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 10, 0, 'Κατηγορία Είδους', 'product_productcategory_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 11, 0, 'Μον.Μέτρησης', 'product_measures_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 12, 0, 'Θέση', 'product_position');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (1, 13, 0, 'Προμηθευτής', 'product_supplier_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 1, 1, 'Κωδικός', 'product_code');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 2, 1, 'Περιγραφή', 'product_title');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 3, 0, 'BarCode', 'Product_BarCode');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 4, 0, 'SupplierBarCode', 'Product_SupplierBarCode');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 5, 0, 'Εναλλακτική Περ.', 'product_typos');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 6, 0, 'Κατηγορία Είδους', 'product_productcategory_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 7, 0, 'Μον.Μέτρησης', 'product_measures_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 8, 0, 'Θέση', 'product_position');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 9, 0, 'Προμηθευτής', 'product_supplier_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 10, 0, 'Κατασκευαστής', 'product_manufacturer_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 11, 0, 'Τύπος Κατασκ.', 'product_manufacturerType_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 12, 0, 'Χρώμα', 'product_CharDetail1_id');
INSERT INTO ProductsDescriptions (ProductDescription_type, ProductDescription_order, ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field) VALUES (2, 13, 0, 'Μέγεθος', 'product_CharDetail2_id');
