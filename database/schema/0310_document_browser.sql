-- Status codes of documents, shared by every company: 1 stored by the entry form, 3
-- closed (no convert, edit or payment delete from the browser).
CREATE TABLE VouchersStatus (
    VoucherStatus_id INTEGER PRIMARY KEY,
    VoucherStatus_Title VARCHAR(100) NOT NULL
);
INSERT INTO VouchersStatus (VoucherStatus_id, VoucherStatus_Title) VALUES (1, 'Καταχωρημένο');
INSERT INTO VouchersStatus (VoucherStatus_id, VoucherStatus_Title) VALUES (3, 'Κλειστό');

-- The browser joins a document's additional data by its static id.
CREATE INDEX IF NOT EXISTS IX_VouchersAdds_Static ON VouchersAdds (VoucherAdd_VoucherStatic_id);

-- A stored line remembers the line it was converted from, so a document's converted
-- quantities can be counted again from the documents made of it.
ALTER TABLE VouchersDetails ADD COLUMN voucherdetail_oldStaticID INTEGER;
CREATE INDEX IX_VouchersDetails_OldStatic ON VouchersDetails (voucherdetail_oldStaticID);
