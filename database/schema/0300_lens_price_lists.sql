-- The lens price lists of the manufacturers: surcharges and price categories of a
-- manufacturer, those offered on each lens type, and a type's price rows by category,
-- diameter, sphere and cylinder band. Keys take explicit values when the rows are copies of
-- the central catalogue's.
CREATE TABLE IF NOT EXISTS GlsAdds (
    GlAdd_id {{ID}},
    GlAdd_Manufacturer_id INTEGER REFERENCES ProductsManufacturers (manufacturer_id),
    GlAdd_Title VARCHAR(200),
    GlAdd_SRV_Date {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_GlsAdds_Manufacturer ON GlsAdds (GlAdd_Manufacturer_id);

CREATE TABLE IF NOT EXISTS GlsAddsConnect (
    GlAddConnect_id {{ID}},
    GlAddConnect_GlAdd_id INTEGER NOT NULL,
    GlAddConnect_manufacturerType_id INTEGER NOT NULL,
    GlAddConnect_price NUMERIC(18,2),
    GlAddConnect_percentage NUMERIC(18,2),
    GlAddConnect_SRV_Date {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_GlsAddsConnect_Type ON GlsAddsConnect (GlAddConnect_manufacturerType_id);

CREATE TABLE IF NOT EXISTS GlsCategories (
    GlCategory_id {{ID}},
    GlCategory_Manufacturer_id INTEGER REFERENCES ProductsManufacturers (manufacturer_id),
    GlCategory_Title VARCHAR(500),
    GlCategory_SRV_Date {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_GlsCategories_Manufacturer ON GlsCategories (GlCategory_Manufacturer_id);

CREATE TABLE IF NOT EXISTS GlsCategoriesConnect (
    GlCategoryConnect_id {{ID}},
    GlCategoryConnect_GlCategory_id INTEGER NOT NULL,
    GlCategoryConnect_manufacturerType_id INTEGER NOT NULL,
    GlCategoryConnect_SRV_Date {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_GlsCategoriesConnect_Type ON GlsCategoriesConnect (GlCategoryConnect_manufacturerType_id);

CREATE TABLE IF NOT EXISTS GlsPrices (
    GlPrice_id {{ID}},
    GlPrice_GlCategory_id INTEGER,
    GlPrice_manufacturerType_id INTEGER NOT NULL,
    GlPrice_DiametrosFrom INTEGER NOT NULL,
    GlPrice_DiametrosTo INTEGER,
    GlPrice_Sph NUMERIC(18,2) NOT NULL,
    GlPrice_Cyl00_lianikhs NUMERIC(18,2),
    GlPrice_Cyl02_lianikhs NUMERIC(18,2),
    GlPrice_Cyl24_lianikhs NUMERIC(18,2),
    GlPrice_Cyl46_lianikhs NUMERIC(18,2),
    GlPrice_Cyl68_lianikhs NUMERIC(18,2),
    GlPrice_Cyl00_xodrikhs NUMERIC(18,2),
    GlPrice_Cyl02_xodrikhs NUMERIC(18,2),
    GlPrice_Cyl24_xodrikhs NUMERIC(18,2),
    GlPrice_Cyl46_xodrikhs NUMERIC(18,2),
    GlPrice_Cyl68_xodrikhs NUMERIC(18,2),
    GlPrice_SRV_Date {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_GlsPrices_Type ON GlsPrices (GlPrice_manufacturerType_id, GlPrice_GlCategory_id);
