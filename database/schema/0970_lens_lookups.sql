-- A lens of a manufacturer type is looked for among that type's products only: the
-- prescription's choosers and the optical matrix match the catalogue by company and type.
CREATE INDEX IF NOT EXISTS IX_Products_ManufacturerType ON Products (product_company_id, product_manufacturerType_id);
-- The documents made from a prescription: its sales totals, the delete's refusal and the
-- orders board join by it.
CREATE INDEX IF NOT EXISTS IX_Vouchers_CreatedFromPrescription ON Vouchers (voucher_CreatedFromPrescription_id);
