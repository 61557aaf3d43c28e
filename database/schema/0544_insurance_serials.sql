-- Insurers' policies and their classes (the columns the additional document data reads),
-- the insurer's supervisor code kept only as a salted hash, the serial-number statuses and
-- an index for the latest row of every serial.
ALTER TABLE Insurances ADD COLUMN Insurance_SupervisorCode VARCHAR(300);

CREATE TABLE IF NOT EXISTS InsurancesPolicies (
    InsurancePolicy_id {{ID}},
    InsurancePolicy_Insurance_id INTEGER NOT NULL,
    InsurancePolicy_Number VARCHAR(100),
    InsurancePolicy_Company VARCHAR(200),
    InsurancePolicy_expirationDate {{DATETIME}},
    InsurancePolicy_Inactive {{BOOL}}
);
CREATE INDEX IF NOT EXISTS IX_InsurancesPolicies_Insurance ON InsurancesPolicies (InsurancePolicy_Insurance_id);

CREATE TABLE IF NOT EXISTS InsurancesPoliciesClasses (
    InsurancePolicyClass_id {{ID}},
    InsurancePolicyClass_InsurancePolicy_id INTEGER NOT NULL,
    InsurancePolicyClass_Title VARCHAR(200),
    InsurancePolicyClass_MaxOfInvoicePaidByCustomer {{MONEY}},
    InsurancePolicyClass_PercentageOfInvoicePaidByCustomer {{MONEY}}
);
CREATE INDEX IF NOT EXISTS IX_InsurancesPoliciesClasses_Policy ON InsurancesPoliciesClasses (InsurancePolicyClass_InsurancePolicy_id);

-- Serial-number states, shared by every company; more can be added in their editor.
CREATE TABLE IF NOT EXISTS SNsStatus (
    SNStatus_id {{ID}},
    SNStatus_Title VARCHAR(200),
    SNStatus_info VARCHAR(1000)
);

CREATE INDEX IF NOT EXISTS IX_VouchersSNs_Latest ON VouchersSNs (VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_Date);
CREATE INDEX IF NOT EXISTS IX_VouchersSNsTemp_Line ON VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session, VoucherSN_VoucherDetail_StaticID);

-- The statuses a document code gives its serials. Stock keeps a serial whose latest row is
-- 2, 4, 5, 6, 9 or 12; a code of 3, 5, 7, 8, 9, 10 or 11 offers only serials in stock.
INSERT INTO SNsStatus (SNStatus_id, SNStatus_Title) VALUES (1, 'Καταχώρηση'), (2, 'Αγορά'), (3, 'Πώληση'), (4, 'Επιστροφή από πελάτη'),
    (5, 'Ενδοδιακίνηση'), (6, 'Απογραφή'), (7, 'Επιστροφή σε προμηθευτή'), (8, 'Καταστροφή'), (9, 'Αποστολή για επισκευή'),
    (10, 'Δανεισμός'), (11, 'Εξαγωγή'), (12, 'Επιστροφή από επισκευή');
--@postgres SELECT setval(pg_get_serial_sequence('snsstatus', 'snstatus_id'), (SELECT MAX(SNStatus_id) FROM SNsStatus));
