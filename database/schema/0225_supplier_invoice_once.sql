-- A purchase code may refuse the same supplier invoice (supplier, number, date) stored a
-- second time; 0 leaves the question to the entry form.
ALTER TABLE VouchersCodes ADD COLUMN VoucherCode_RefuseSameSupplierVoucher {{BOOL}} NOT NULL DEFAULT 0;
