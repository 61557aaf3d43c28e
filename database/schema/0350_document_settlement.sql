-- Settlement of a stored document: the payment lines and gift-certificate lines typed in the
-- settlement window until the posting procedures turn them into ledger movements.
CREATE TABLE VouchersCreateTransactions (
    VoucherCreateTransaction_id {{ID}},
    VoucherCreateTransaction_Voucher_StaticID INTEGER NOT NULL,
    VoucherCreateTransaction_date {{DATE}},
    VoucherCreateTransaction_PaymentWay_ID INTEGER,
    VoucherCreateTransaction_Bank_ID INTEGER,
    VoucherCreateTransaction_BankCreditCard_ID INTEGER,
    -- Only the last four digits of a card number are ever stored.
    VoucherCreateTransaction_BankCreditCardNumber VARCHAR(200),
    VoucherCreateTransaction_dose INTEGER NOT NULL DEFAULT 1,
    VoucherCreateTransaction_DoseValue {{MONEY}} NOT NULL DEFAULT 0,
    VoucherCreateTransaction_SumValue {{MONEY}} NOT NULL DEFAULT 0,
    VoucherCreateTransaction_Info VARCHAR(1000),
    VoucherCreateTransaction_PaymentAPIExecuted {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_VouchersCreateTransactions_Static ON VouchersCreateTransactions (VoucherCreateTransaction_Voucher_StaticID);

CREATE TABLE VouchersCreateGiftsCerts (
    VoucherCreateGiftCert_id {{ID}},
    VoucherCreateGiftCert_Voucher_id INTEGER NOT NULL,
    VoucherCreateGiftCert_GiftCert_id INTEGER NOT NULL,
    VoucherCreateGiftCert_Date {{DATE}}
);
CREATE UNIQUE INDEX UX_VouchersCreateGiftsCerts ON VouchersCreateGiftsCerts (VoucherCreateGiftCert_Voucher_id, VoucherCreateGiftCert_GiftCert_id);

-- The certificate tables are shared by the companies.
CREATE TABLE IF NOT EXISTS GiftsCertsStatus (
    GiftCertStatus_id {{ID}},
    GiftCertStatus_Title VARCHAR(100)
);
CREATE TABLE IF NOT EXISTS GiftsCertsPublishers (
    GiftCertPublisher_id {{ID}},
    GiftCertPublisher_Title VARCHAR(200)
);
ALTER TABLE GiftsCerts ADD COLUMN GiftCert_Title VARCHAR(200);
ALTER TABLE GiftsCerts ADD COLUMN GiftCert_GiftCertPublisher_id INTEGER;

-- A transfer between two company bank accounts books a pair of rows linked by this column.
ALTER TABLE LogariasmoiBanksTransactions ADD COLUMN LogariasmosBankTransaction_Logariasmo2Transfer INTEGER NOT NULL DEFAULT 0;
