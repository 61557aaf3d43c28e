-- The mirror of the Magento sites: per site its reference tables, keyed by the site and
-- Magento's own id together (Magento's ids are unique only within a site). The rows come
-- from the outside connector; the client edits flags, mappings and price settings only.

CREATE TABLE IF NOT EXISTS Mage_Sites (
    site_id INTEGER PRIMARY KEY,
    site_title VARCHAR(200),
    site_parameters TEXT,
    Site_sync_type VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS Mage_AttributesSets (
    attributeset_site_id INTEGER NOT NULL,
    attributeset_entity_id INTEGER NOT NULL,
    attributeset_title VARCHAR(255),
    attributeset_is_default {{BOOL}},
    master_attributeset_entity_id INTEGER,
    PRIMARY KEY (attributeset_site_id, attributeset_entity_id)
);

CREATE TABLE IF NOT EXISTS Mage_Categories (
    category_site_id INTEGER NOT NULL,
    category_entity_id INTEGER NOT NULL,
    category_parent_id INTEGER,
    category_title VARCHAR(255),
    category_order INTEGER,
    category_is_default {{BOOL}},
    PRIMARY KEY (category_site_id, category_entity_id)
);

CREATE TABLE IF NOT EXISTS Mage_CustomersGroups (
    customergroup_site_id INTEGER NOT NULL,
    customergroup_entity_id INTEGER NOT NULL,
    customergroup_title VARCHAR(255),
    customergroup_vat_percent {{MONEY}},
    customergroup_price_field VARCHAR(50),
    customergroup_price_percent NUMERIC(18, 5),
    PRIMARY KEY (customergroup_site_id, customergroup_entity_id)
);

CREATE TABLE IF NOT EXISTS Mage_CustomersGroupsPricesByCategories (
    customergroupprice_customergroup_entity_id INTEGER NOT NULL,
    customergroupprice_customergroup_site_id INTEGER NOT NULL,
    customergroupprice_productcategory_id INTEGER NOT NULL,
    customergroupprice_active {{BOOL}},
    customergroupprice_price_field VARCHAR(50),
    customergroupprice_vat_percent {{MONEY}},
    customergroupprice_price_percent NUMERIC(18, 5),
    PRIMARY KEY (customergroupprice_customergroup_entity_id, customergroupprice_customergroup_site_id, customergroupprice_productcategory_id)
);

CREATE TABLE IF NOT EXISTS Mage_Availabilities (
    availability_site_id INTEGER NOT NULL,
    availability_option_id INTEGER NOT NULL,
    availability_title VARCHAR(255),
    availability_is_instock {{BOOL}},
    availability_is_outofstock {{BOOL}},
    PRIMARY KEY (availability_site_id, availability_option_id)
);

CREATE TABLE IF NOT EXISTS Mage_TaxClasses (
    taxclass_site_id INTEGER NOT NULL,
    taxclass_entity_id INTEGER NOT NULL,
    taxclass_title VARCHAR(255),
    taxclass_is_default {{BOOL}},
    PRIMARY KEY (taxclass_site_id, taxclass_entity_id)
);

CREATE TABLE IF NOT EXISTS Mage_Attributes (
    attribute_site_id INTEGER NOT NULL,
    attribute_entity_id INTEGER NOT NULL,
    attribute_code VARCHAR(255),
    attribute_type VARCHAR(100),
    attribute_required {{BOOL}},
    attribute_scope VARCHAR(100),
    attribute_sync {{BOOL}},
    master_attribute_entity_id INTEGER,
    PRIMARY KEY (attribute_site_id, attribute_entity_id)
);

-- The queue between the mirror and Magento: the client writes actions, the connector
-- starts, finishes and removes them.
CREATE TABLE IF NOT EXISTS Mage_Import_Actions (
    actionID {{ID}},
    actionType VARCHAR(50),
    action_erpID INTEGER,
    action_erpCode VARCHAR(100),
    action_eshopID INTEGER,
    actionData TEXT,
    action_site_id INTEGER,
    actionCreated {{DATETIME}},
    actionStarted {{DATETIME}},
    actionFinished {{DATETIME}}
);

CREATE TABLE IF NOT EXISTS Mage_GroupsPrices (
    groupprice_product_id INTEGER NOT NULL,
    groupprice_site_id INTEGER NOT NULL,
    groupprice_customergroup_entity_id INTEGER NOT NULL,
    groupprice_isactive {{BOOL}},
    groupprice_ismanual {{BOOL}},
    groupprice_price {{MONEY}},
    PRIMARY KEY (groupprice_product_id, groupprice_site_id, groupprice_customergroup_entity_id)
);

CREATE TABLE IF NOT EXISTS Mage_TierPrices (
    tierprice_id {{ID}},
    tierprice_product_id INTEGER NOT NULL,
    tierprice_site_id INTEGER NOT NULL,
    tierprice_customergroup_entity_id INTEGER,
    tierprice_isactive {{BOOL}},
    tierprice_ismanual {{BOOL}},
    tierprice_price {{MONEY}},
    tierprice_qtyabove {{QTY}},
    tierprice_from_customergroup_entity_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_Mage_TierPrices_Product ON Mage_TierPrices (tierprice_product_id, tierprice_site_id);

-- The per-product details, completed.
ALTER TABLE Mage_productsDetails ADD COLUMN detail_attributeset_entity_id INTEGER;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_type VARCHAR(50);
ALTER TABLE Mage_productsDetails ADD COLUMN detail_taxclass_entity_id INTEGER;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_availability_option_id INTEGER;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_price_field VARCHAR(50);
ALTER TABLE Mage_productsDetails ADD COLUMN detail_special_price_field VARCHAR(50);
ALTER TABLE Mage_productsDetails ADD COLUMN detail_store_price_field VARCHAR(50);
ALTER TABLE Mage_productsDetails ADD COLUMN detail_msrp_price_field VARCHAR(50);
ALTER TABLE Mage_productsDetails ADD COLUMN detail_news_to_date {{DATETIME}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_special_to_date {{DATETIME}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_sync_group_prices {{BOOL}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_sync_tier_prices {{BOOL}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_product_detail_action_data TEXT;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_product_detail_datetime {{DATETIME}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_product_detail_has_error {{BOOL}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_group_prices_action_data TEXT;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_group_prices_datetime {{DATETIME}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_group_prices_has_error {{BOOL}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_tier_prices_action_data TEXT;
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_tier_prices_datetime {{DATETIME}};
ALTER TABLE Mage_productsDetails ADD COLUMN detail_last_sync_tier_prices_has_error {{BOOL}};
