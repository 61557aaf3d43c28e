-- Columns the document copies carry over, the owner of a working copy (the edit lock)
-- and the per-document extras copied on conversion.
ALTER TABLE Vouchers ADD COLUMN voucher_CreatedFromPrescription_id INTEGER;
ALTER TABLE Vouchers ADD COLUMN Voucher_isPrinted {{BOOL}} NOT NULL DEFAULT 0;
ALTER TABLE Vouchers ADD COLUMN voucher_order4main INTEGER;
ALTER TABLE Vouchers ADD COLUMN voucher_offlineStaticID INTEGER;
-- The user who made a working copy (Voucher_myMode 1); the unlock question names them.
ALTER TABLE Vouchers ADD COLUMN Voucher_LockUser_id INTEGER;
ALTER TABLE Vouchers ADD COLUMN Voucher_LockTime {{DATETIME}};

CREATE TABLE IF NOT EXISTS VouchersMores (
    VoucherMore_id {{ID}},
    VoucherMore_Voucher_StaticID INTEGER NOT NULL,
    VoucherMore_Memo VARCHAR(4000),
    VoucherMore_ShipmentNumber VARCHAR(100),
    VoucherMore_ShipmentCheck {{BOOL}} NOT NULL DEFAULT 0,
    VoucherMore_SMSCheck {{BOOL}} NOT NULL DEFAULT 0,
    VoucherMore_BoxNumber INTEGER,
    VoucherMore_TotalWeight {{QTY}},
    VoucherMore_ReceiverName VARCHAR(200),
    VoucherMore_ReceiverEmail VARCHAR(200),
    VoucherMore_BuyerName VARCHAR(200),
    VoucherMore_ReceiverBranding VARCHAR(200),
    VoucherMore_ReceiverAddress VARCHAR(200),
    VoucherMore_ReceiverCity VARCHAR(100),
    VoucherMore_ReceiverCountry_id INTEGER,
    VoucherMore_ReceiverZip VARCHAR(20),
    VoucherMore_ReceiverPhoneNumber VARCHAR(50)
);
CREATE INDEX IF NOT EXISTS IX_VouchersMores_Static ON VouchersMores (VoucherMore_Voucher_StaticID);
