-- Customer groups (the table itself comes with the customers) and the two rule lists on
-- them. The supervisor code is kept only as a salted hash.
CREATE TABLE IF NOT EXISTS CustomersGroupsAgreements (
    CustomerGroupAgreement_id {{ID}},
    CustomerGroupAgreement_isActive {{BOOL}} NOT NULL DEFAULT 1,
    CustomerGroupAgreement_CustomerGroup_id INTEGER,
    CustomerGroupAgreement_Product_id INTEGER,
    CustomerGroupAgreement_Product_Code VARCHAR(100),
    CustomerGroupAgreement_Product_Description VARCHAR(300),
    CustomerGroupAgreement_ProductCategory_id INTEGER,
    CustomerGroupAgreement_Manufacturer_id INTEGER,
    CustomerGroupAgreement_ManufacturerType_id INTEGER,
    CustomerGroupAgreement_Product_ToBeCalled VARCHAR(200),
    CustomerGroupAgreement_PriceType INTEGER,
    CustomerGroupAgreement_DefaultPrice VARCHAR(100),
    CustomerGroupAgreement_Price {{MONEY}},
    CustomerGroupAgreement_Ratio NUMERIC(19,5),
    CustomerGroupAgreement_Discount NUMERIC(9,4),
    CustomerGroupAgreement_MinQuantity {{QTY}}
);
CREATE INDEX IF NOT EXISTS IX_CustomersGroupsAgreements_Group ON CustomersGroupsAgreements (CustomerGroupAgreement_CustomerGroup_id);

CREATE TABLE IF NOT EXISTS CustomersGroupsRestrictions (
    CustomerGroupRestriction_id {{ID}},
    CustomerGroupRestriction_isActive {{BOOL}} NOT NULL DEFAULT 1,
    CustomerGroupRestriction_Type INTEGER NOT NULL DEFAULT -1 CHECK (CustomerGroupRestriction_Type IN (1, -1, -100)),
    CustomerGroupRestriction_CustomerGroup_id INTEGER,
    CustomerGroupRestriction_Product_id INTEGER,
    CustomerGroupRestriction_Product_Code VARCHAR(100),
    CustomerGroupRestriction_Product_Description VARCHAR(300),
    CustomerGroupRestriction_ProductCategory_id INTEGER,
    CustomerGroupRestriction_Manufacturer_id INTEGER,
    CustomerGroupRestriction_ManufacturerType_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_CustomersGroupsRestrictions_Group ON CustomersGroupsRestrictions (CustomerGroupRestriction_CustomerGroup_id);
