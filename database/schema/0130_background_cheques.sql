-- Own cheques as the monthly due notice reads them, and the months already checked.
-- The finance tables grow more columns later; these are the ones the notice needs.
CREATE TABLE IF NOT EXISTS Bills (
    bill_id {{ID}},
    bill_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    bill_dateOfExpiry {{DATETIME}},
    bill_issuedByCustomer_Lastname VARCHAR(300),
    bill_billstate_id INTEGER
);
-- Serves the notice: one company, one state, a range of expiry dates.
CREATE INDEX IF NOT EXISTS IX_Bills_Due ON Bills (bill_Company_ID, bill_billstate_id, bill_dateOfExpiry);

CREATE TABLE IF NOT EXISTS BillsCheck (
    BillCheck_id {{ID}},
    BillCheck_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    BillCheck_Month INTEGER NOT NULL,
    BillCheck_Year INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_BillsCheck_Month ON BillsCheck (BillCheck_Company_ID, BillCheck_Year, BillCheck_Month);
