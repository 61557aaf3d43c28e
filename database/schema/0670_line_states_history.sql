-- The history of document-line states: one row per change and line, the latest row (highest
-- id) being the line's current state; -1 records a removal. Rows are only ever added.
CREATE TABLE IF NOT EXISTS VouchersDetailsStatesChanges (
    VoucherdetailStateChange_id {{ID}},
    VoucherdetailStateChange_User_id INTEGER NOT NULL,
    VoucherdetailStateChange_VoucherDetailState_id INTEGER NOT NULL,
    VoucherdetailStateChange_VoucherDetail_StaticID INTEGER NOT NULL,
    VoucherdetailStateChange_Description VARCHAR(100),
    VoucherdetailStateChange_RealDate {{DATETIME}} NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_VouchersDetailsStatesChanges_Static
    ON VouchersDetailsStatesChanges (VoucherdetailStateChange_VoucherDetail_StaticID, VoucherdetailStateChange_id);
CREATE INDEX IF NOT EXISTS IX_VouchersDetailsStatesChanges_State
    ON VouchersDetailsStatesChanges (VoucherdetailStateChange_VoucherDetailState_id);
CREATE INDEX IF NOT EXISTS IX_VouchersDetailsStatesChanges_Date
    ON VouchersDetailsStatesChanges (VoucherdetailStateChange_RealDate);
-- A document state is refused for deletion while its history names it.
CREATE INDEX IF NOT EXISTS IX_VouchersStatesChanges_State ON VouchersStatesChanges (VoucherStateChange_VoucherState_id);
