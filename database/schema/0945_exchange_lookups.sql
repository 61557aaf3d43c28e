-- The sheet imports' lookup columns: a cell of Foreign_Field may hold a text that stands for
-- a row of Foreign_Table (compared with Foreign_Match, replaced by Foreign_Identity). The
-- import builds its statements from these names, after checking them against the schema, and
-- binds every value. Foreign_Company names the lookup table's company column (none for a
-- list the companies share); Foreign_Parent the column that ties a row to a parent row, whose
-- id the sheet column Foreign_ParentField holds (a manufacturer's types).
CREATE TABLE Foreigns (
    Foreign_id {{ID}},
    Foreign_MasterTable VARCHAR(50) NOT NULL,
    Foreign_Field VARCHAR(100) NOT NULL,
    Foreign_Table VARCHAR(100) NOT NULL,
    Foreign_Match VARCHAR(100) NOT NULL,
    Foreign_Identity VARCHAR(100) NOT NULL,
    Foreign_Company VARCHAR(100),
    Foreign_Parent VARCHAR(100),
    Foreign_ParentField VARCHAR(100)
);
CREATE UNIQUE INDEX UX_Foreigns_Field ON Foreigns (Foreign_MasterTable, Foreign_Field);

INSERT INTO Foreigns (Foreign_MasterTable, Foreign_Field, Foreign_Table, Foreign_Match, Foreign_Identity, Foreign_Company) VALUES
    ('Customers', 'Customer_Shop_id', 'Shops', 'shop_name', 'shop_id', 'shop_company_id'),
    ('Customers', 'Customer_bank_id', 'Banks', 'bank_title', 'bank_id', 'bank_company_id'),
    ('Customers', 'Customer_doctor_id', 'Doctors', 'doctor_name', 'doctor_id', 'doctor_company_id'),
    ('Customers', 'Customer_customergroup_id', 'CustomersGroups', 'CustomerGroup_title', 'CustomerGroup_id', 'CustomerGroup_company_id'),
    ('Customers', 'Customer_shipmentway_id', 'ShipmentWays', 'shipmentways_title', 'shipmentway_id', 'shipmentway_Company_ID'),
    ('Products', 'Product_measures_id', 'Measures', 'measure_title', 'measure_id', 'measure_Company_ID'),
    ('Products', 'Product_productcategory_id', 'ProductsCategories', 'productcategory_title', 'productcategory_id', 'productCategory_Company_ID'),
    ('Products', 'Product_manufacturer_id', 'ProductsManufacturers', 'manufacturer_name', 'manufacturer_id', 'manufacturer_company_id');
INSERT INTO Foreigns (Foreign_MasterTable, Foreign_Field, Foreign_Table, Foreign_Match, Foreign_Identity) VALUES
    ('Customers', 'Customer_job_id', 'Jobs', 'job_title', 'job_id'),
    ('Customers', 'Customer_doy_id', 'Doy', 'doy_title', 'doy_id'),
    ('Customers', 'Customer_country_id', 'Countries', 'country_title', 'country_id');
INSERT INTO Foreigns (Foreign_MasterTable, Foreign_Field, Foreign_Table, Foreign_Match, Foreign_Identity, Foreign_Parent, Foreign_ParentField) VALUES
    ('Products', 'Product_manufacturertype_id', 'ProductsManufacturersTypes', 'ManufacturerType_Title', 'ManufacturerType_id',
     'ManufacturerType_ProductManufacturer_id', 'Product_manufacturer_id');
