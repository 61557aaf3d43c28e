-- Most stock movements have no batch and most document lines come from no earlier line:
-- every query of these two columns asks for one value, so their indexes keep only the
-- rows that have one, and a posting no longer adds an empty entry per line to each.
DROP INDEX IX_StoragesTransactions_Lot;
CREATE INDEX IX_StoragesTransactions_Lot ON StoragesTransactions (StorageTransaction_ProductLot_id, StorageTransaction_ShopStorage_ID)
    WHERE StorageTransaction_ProductLot_id IS NOT NULL;
DROP INDEX IX_VouchersDetails_OldStatic;
CREATE INDEX IX_VouchersDetails_OldStatic ON VouchersDetails (voucherdetail_oldStaticID)
    WHERE voucherdetail_oldStaticID IS NOT NULL;
