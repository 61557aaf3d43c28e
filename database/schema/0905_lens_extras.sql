-- The extras recorded on a prescription's lenses: one row per extra, in the four columns of
-- its section and frame (the others empty). The rows are written with the prescription's
-- store and go with it when it is deleted.
CREATE TABLE IF NOT EXISTS CustomersPrescriptionsAdds (
    CustomerPrescriptionAdd_id {{ID}},
    CustomerPrescriptionAdd_CustomerPrescription_id INTEGER NOT NULL REFERENCES CustomersPrescriptions (CustomerPrescription_id),
    CustomerPrescriptionAdd_makran_GlAdd_id INTEGER,
    CustomerPrescriptionAdd_makran_GlAdd_title VARCHAR(200),
    CustomerPrescriptionAdd_makran_GlAdd_price NUMERIC(18,2),
    CustomerPrescriptionAdd_makran_GlAdd_percentage NUMERIC(18,2),
    CustomerPrescriptionAdd_makran_GlAdd_id1 INTEGER,
    CustomerPrescriptionAdd_makran_GlAdd_title1 VARCHAR(200),
    CustomerPrescriptionAdd_makran_GlAdd_price1 NUMERIC(18,2),
    CustomerPrescriptionAdd_makran_GlAdd_percentage1 NUMERIC(18,2),
    CustomerPrescriptionAdd_mesaia_GlAdd_id INTEGER,
    CustomerPrescriptionAdd_mesaia_GlAdd_title VARCHAR(200),
    CustomerPrescriptionAdd_mesaia_GlAdd_price NUMERIC(18,2),
    CustomerPrescriptionAdd_mesaia_GlAdd_percentage NUMERIC(18,2),
    CustomerPrescriptionAdd_mesaia_GlAdd_id1 INTEGER,
    CustomerPrescriptionAdd_mesaia_GlAdd_title1 VARCHAR(200),
    CustomerPrescriptionAdd_mesaia_GlAdd_price1 NUMERIC(18,2),
    CustomerPrescriptionAdd_mesaia_GlAdd_percentage1 NUMERIC(18,2),
    CustomerPrescriptionAdd_plhsion_GlAdd_id INTEGER,
    CustomerPrescriptionAdd_plhsion_GlAdd_title VARCHAR(200),
    CustomerPrescriptionAdd_plhsion_GlAdd_price NUMERIC(18,2),
    CustomerPrescriptionAdd_plhsion_GlAdd_percentage NUMERIC(18,2),
    CustomerPrescriptionAdd_plhsion_GlAdd_id1 INTEGER,
    CustomerPrescriptionAdd_plhsion_GlAdd_title1 VARCHAR(200),
    CustomerPrescriptionAdd_plhsion_GlAdd_price1 NUMERIC(18,2),
    CustomerPrescriptionAdd_plhsion_GlAdd_percentage1 NUMERIC(18,2),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_id INTEGER,
    CustomerPrescriptionAdd_polyestiaka_GlAdd_title VARCHAR(200),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_price NUMERIC(18,2),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_percentage NUMERIC(18,2),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_id1 INTEGER,
    CustomerPrescriptionAdd_polyestiaka_GlAdd_title1 VARCHAR(200),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_price1 NUMERIC(18,2),
    CustomerPrescriptionAdd_polyestiaka_GlAdd_percentage1 NUMERIC(18,2),
    CustomerPrescriptionAdd_sun_GlAdd_id INTEGER,
    CustomerPrescriptionAdd_sun_GlAdd_title VARCHAR(200),
    CustomerPrescriptionAdd_sun_GlAdd_price NUMERIC(18,2),
    CustomerPrescriptionAdd_sun_GlAdd_percentage NUMERIC(18,2),
    CustomerPrescriptionAdd_sun_GlAdd_id1 INTEGER,
    CustomerPrescriptionAdd_sun_GlAdd_title1 VARCHAR(200),
    CustomerPrescriptionAdd_sun_GlAdd_price1 NUMERIC(18,2),
    CustomerPrescriptionAdd_sun_GlAdd_percentage1 NUMERIC(18,2)
);
CREATE INDEX IF NOT EXISTS IX_CustomersPrescriptionsAdds_Prescription ON CustomersPrescriptionsAdds (CustomerPrescriptionAdd_CustomerPrescription_id);

-- The price rows of a type by sphere: the price-list lookup takes, per category and diameter
-- range, the first sphere step at or above the eye's.
CREATE INDEX IF NOT EXISTS IX_GlsPrices_TypeSphere ON GlsPrices (GlPrice_manufacturerType_id, GlPrice_Sph);
