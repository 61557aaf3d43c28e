-- Rules attached to document codes: which code cancels, converts or returns which other
-- (type 1 "Ακύρωση με", 2 "Μετατροπή σε", 3 "Επιστροφή με"), and the column layouts of
-- the EDI exports. The code-to-category VAT links live in the pricing script.
CREATE TABLE IF NOT EXISTS VouchersCodesConnect (
    VoucherCodeConnect_id {{ID}},
    VoucherCodeConnect_VoucherCode_id INTEGER NOT NULL,
    VoucherCodeConnect_Type INTEGER NOT NULL,
    VoucherCodeConnect_VoucherCode_idConnected INTEGER NOT NULL
);
-- The three columns identify a link.
CREATE UNIQUE INDEX IF NOT EXISTS UX_VouchersCodesConnect ON VouchersCodesConnect
    (VoucherCodeConnect_VoucherCode_id, VoucherCodeConnect_Type, VoucherCodeConnect_VoucherCode_idConnected);

-- One exported column of an EDI type. EDIVoucher_Select holds the key of a field of the
-- program's fixed EDI vocabulary (never SQL); EDIVoucher_SelectAs the column's name.
CREATE TABLE IF NOT EXISTS EDIVouchers (
    EDIVoucher_id {{ID}},
    EDIVoucher_EDIVoucherType_id INTEGER NOT NULL,
    EDIVoucher_Order INTEGER NOT NULL DEFAULT 0,
    EDIVoucher_Select VARCHAR(100),
    EDIVoucher_SelectAs VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_EDIVouchers_Type ON EDIVouchers (EDIVoucher_EDIVoucherType_id, EDIVoucher_Order);
