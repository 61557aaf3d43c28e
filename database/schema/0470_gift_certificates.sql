-- Gift certificates: every column of a certificate, one code per certificate, the fixed
-- states. The certificate tables are shared by all companies of the database; the company
-- column an earlier script added was never read and suggested a scope that does not exist.
ALTER TABLE GiftsCerts DROP COLUMN GiftCert_Company_id;
ALTER TABLE GiftsCerts ADD COLUMN GiftCert_CreateDate {{DATE}};

-- A certificate is bearer value: its code is what the customer presents, so it is unique.
CREATE UNIQUE INDEX UX_GiftsCerts_Code ON GiftsCerts (GiftCert_Code);
--@sqlite CREATE INDEX IX_GiftsCerts_CodeFold ON GiftsCerts (kfold(GiftCert_Code));
--@postgres CREATE INDEX IX_GiftsCerts_CodeFold ON GiftsCerts ((kfold(GiftCert_Code)) COLLATE "C");
--@sqlite CREATE INDEX IX_GiftsCerts_TitleFold ON GiftsCerts (kfold(GiftCert_Title));
--@postgres CREATE INDEX IX_GiftsCerts_TitleFold ON GiftsCerts ((kfold(GiftCert_Title)) COLLATE "C");
CREATE INDEX IX_GiftsCerts_CreateDate ON GiftsCerts (GiftCert_CreateDate);
CREATE INDEX IX_GiftsCerts_Status ON GiftsCerts (GiftCert_GiftCertStatus_id);
CREATE INDEX IX_GiftsCerts_Publisher ON GiftsCerts (GiftCert_GiftCertPublisher_id);

-- The delete of certificates passes over those a movement or a document's payment names.
CREATE INDEX IX_CustomersTransactions_GiftCert ON CustomersTransactions (CustomerTransaction_GiftCert_id);
CREATE INDEX IX_VouchersCreateGiftsCerts_GiftCert ON VouchersCreateGiftsCerts (VoucherCreateGiftCert_GiftCert_id);

-- States 1 to 3 are fixed: open for redemption, redeemed, cancelled.
INSERT INTO GiftsCertsStatus (GiftCertStatus_id, GiftCertStatus_Title)
    SELECT 1, 'Προς εξόφληση' WHERE NOT EXISTS (SELECT 1 FROM GiftsCertsStatus WHERE GiftCertStatus_id = 1);
INSERT INTO GiftsCertsStatus (GiftCertStatus_id, GiftCertStatus_Title)
    SELECT 2, 'Εξοφλημένη' WHERE NOT EXISTS (SELECT 1 FROM GiftsCertsStatus WHERE GiftCertStatus_id = 2);
INSERT INTO GiftsCertsStatus (GiftCertStatus_id, GiftCertStatus_Title)
    SELECT 3, 'Ακυρωμένη' WHERE NOT EXISTS (SELECT 1 FROM GiftsCertsStatus WHERE GiftCertStatus_id = 3);
--@postgres SELECT setval(pg_get_serial_sequence('giftscertsstatus', 'giftcertstatus_id'), (SELECT MAX(GiftCertStatus_id) FROM GiftsCertsStatus));

