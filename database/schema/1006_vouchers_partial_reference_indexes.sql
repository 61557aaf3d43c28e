-- Most documents come from no prescription, move to no second storage and name no movement
-- reason: every query of these columns asks for one value (a prescription's documents
-- before it is deleted, the transfers in transit to a storage, a reason's documents before
-- it is deleted), so their indexes keep only the documents that have one, and a posting no
-- longer adds three empty entries per document.
DROP INDEX IF EXISTS IX_Vouchers_CreatedFromPrescription;
CREATE INDEX IX_Vouchers_CreatedFromPrescription ON Vouchers (voucher_CreatedFromPrescription_id)
    WHERE voucher_CreatedFromPrescription_id IS NOT NULL;
DROP INDEX IF EXISTS IX_Vouchers_TransferTarget;
CREATE INDEX IX_Vouchers_TransferTarget ON Vouchers (voucher_shopstorage2Transfer_id, voucher_date)
    WHERE voucher_shopstorage2Transfer_id IS NOT NULL;
DROP INDEX IF EXISTS IX_Vouchers_WhyMove;
CREATE INDEX IX_Vouchers_WhyMove ON Vouchers (voucher_whymove_id) WHERE voucher_whymove_id IS NOT NULL;
