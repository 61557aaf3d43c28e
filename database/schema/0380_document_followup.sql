-- What follows the store of a document: the total in words, the take-over link, the
-- workflow-state log, the extra data's free fields, the SMS queue and the stored e-mails
-- with their send log.
ALTER TABLE Vouchers ADD COLUMN Voucher_TotalInWords VARCHAR(500);
-- The document a new one took over (its static id). Kept apart from Voucher_Canceled,
-- where 1 means cancelled and a static id of 1 would read as a cancellation.
ALTER TABLE Vouchers ADD COLUMN Voucher_TakeOverStaticID INTEGER;
ALTER TABLE VouchersMores ADD COLUMN VoucherMore_FreeField1 VARCHAR(200);
ALTER TABLE VouchersMores ADD COLUMN VoucherMore_FreeField2 VARCHAR(200);

CREATE TABLE IF NOT EXISTS VouchersStatesChanges (
    VoucherStateChange_id {{ID}},
    VoucherStateChange_Voucher_StaticID INTEGER NOT NULL,
    VoucherStateChange_VoucherState_id INTEGER NOT NULL,
    VoucherStateChange_User_id INTEGER,
    VoucherStateChange_ReadDate {{DATETIME}}
);
CREATE INDEX IF NOT EXISTS IX_VouchersStatesChanges_Static ON VouchersStatesChanges (VoucherStateChange_Voucher_StaticID);

-- The user's pending SMS, one row per party.
CREATE TABLE IF NOT EXISTS Sms2Send (
    Sms2Send_id {{ID}},
    Sms2Send_user_id INTEGER NOT NULL,
    Sms2Send_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    Sms2Send_Customer_id INTEGER NOT NULL,
    Sms2Send_Date {{DATETIME}}
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_Sms2Send_User_Customer ON Sms2Send (Sms2Send_user_id, Sms2Send_Customer_id);

CREATE TABLE IF NOT EXISTS EmailStored (
    EmailStored_id {{ID}},
    EmailStored_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    EmailStored_Subject VARCHAR(300),
    EmailStored_Body TEXT
);
CREATE INDEX IF NOT EXISTS IX_EmailStored_Company ON EmailStored (EmailStored_Company_id);

CREATE TABLE IF NOT EXISTS EmailSendTo (
    EmailSendTo_id {{ID}},
    EmailSendTo_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    EmailSendTo_Date {{DATETIME}},
    EmailSendTo_User_id INTEGER,
    EmailSendTo_Customer_id INTEGER,
    EmailSendTo_Voucher_StaticID INTEGER,
    EmailSendTo_EmailStored_id INTEGER,
    EmailSendTo_Subject VARCHAR(300),
    EmailSendTo_Recipient VARCHAR(300)
);
CREATE INDEX IF NOT EXISTS IX_EmailSendTo_Voucher ON EmailSendTo (EmailSendTo_Voucher_StaticID, EmailSendTo_EmailStored_id);
