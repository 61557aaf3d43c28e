-- Charge kinds are one list shared by all companies of the database: the company column an
-- earlier script added suggested a scope that does not exist. The ledger accounts of a
-- kind stay typed text.
ALTER TABLE Charges DROP COLUMN Charge_Company_id;
-- Deleting a kind asks whether any document charge names it.
CREATE INDEX IF NOT EXISTS IX_VouchersCharges_Charge ON VouchersCharges (vouchercharge_charge_id);
CREATE INDEX IF NOT EXISTS IX_VouchersChargesTemp_Charge ON VouchersChargesTemp (vouchercharge_charge_id);
-- Deleting a movement reason asks whether a document names it.
CREATE INDEX IF NOT EXISTS IX_Vouchers_WhyMove ON Vouchers (voucher_whymove_id);

-- The least the cheque lists need when the cheque tables came from an older script.
CREATE TABLE IF NOT EXISTS BillsStates (
    billstate_id INTEGER PRIMARY KEY,
    billstate_title VARCHAR(200)
);

-- The copies of a cheque a user prepares, one row per new cheque; they stay until the
-- user deletes them.
CREATE TABLE IF NOT EXISTS BillsCopy (
    bill_id {{ID}},
    bill_user_id INTEGER NOT NULL,
    bill_number VARCHAR(100),
    bill_billstate_id INTEGER,
    bill_billwhereis_id INTEGER,
    bill_dateofIssue {{DATETIME}},
    bill_dateofexpiry {{DATETIME}},
    bill_dateofPayment {{DATETIME}},
    bill_value {{MONEY}},
    bill_info VARCHAR(4000)
);
CREATE INDEX IF NOT EXISTS IX_BillsCopy_User ON BillsCopy (bill_user_id, bill_id);
