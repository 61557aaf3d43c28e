-- Document files uploaded to the company's cloud drive: the document (its static id, so
-- every stored version of it), the name the file has on the drive and the drive's link.
CREATE TABLE VouchersUploads (
    VoucherUpload_id {{ID}},
    VoucherUpload_StaticID INTEGER NOT NULL,
    VoucherUpload_Filename VARCHAR(300) NOT NULL,
    VoucherUpload_SharedURL VARCHAR(2000)
);
CREATE INDEX IX_VouchersUploads_Static ON VouchersUploads (VoucherUpload_StaticID);
