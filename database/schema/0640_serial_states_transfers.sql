-- The receptions of transfer documents: one row per transfer document, kept unique so that
-- two preparations at once still make one. (The serial-number states come with 0544.)

CREATE TABLE IF NOT EXISTS VouchersTransfers (
    VoucherTransfer_id {{ID}},
    VoucherTransfer_Company_ID INTEGER NOT NULL,
    VoucherTransfer_Voucher_StaticID INTEGER NOT NULL,
    VoucherTransfer_Confirmed {{BOOL}} NOT NULL DEFAULT 0,
    VoucherTransfer_User_ID INTEGER,
    VoucherTransfer_Date {{DATETIME}},
    VoucherTransfer_Comments VARCHAR(1000),
    VoucherTransfer_UserCheckedSignature VARCHAR(200)
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_VouchersTransfers_Voucher ON VouchersTransfers (VoucherTransfer_Voucher_StaticID);
CREATE INDEX IF NOT EXISTS IX_Vouchers_TransferTarget ON Vouchers (voucher_shopstorage2Transfer_id, voucher_date);
