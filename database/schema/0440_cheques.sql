-- Cheques complete: the card's columns, the kinds and the states. The columns the monthly
-- notice reads and its index stay as they were.
ALTER TABLE Bills ADD COLUMN bill_code VARCHAR(100);
ALTER TABLE Bills ADD COLUMN bill_number VARCHAR(100);
ALTER TABLE Bills ADD COLUMN bill_billtype_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_billwhereis_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_bank_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_CompanyAccount_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_ShopGroup_id INTEGER;
ALTER TABLE Bills ADD COLUMN Bill_Shop_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_User_ID INTEGER;
ALTER TABLE Bills ADD COLUMN bill_issuedByCustomer_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_issuedByCustomer_Code VARCHAR(100);
ALTER TABLE Bills ADD COLUMN bill_TakenByCustomer_id INTEGER;
ALTER TABLE Bills ADD COLUMN bill_TakenByCustomer_Code VARCHAR(100);
ALTER TABLE Bills ADD COLUMN bill_TakenByCustomer_LastName VARCHAR(300);
ALTER TABLE Bills ADD COLUMN bill_dateofIssue {{DATETIME}};
ALTER TABLE Bills ADD COLUMN bill_dateofPayment {{DATETIME}};
ALTER TABLE Bills ADD COLUMN bill_value {{MONEY}};
ALTER TABLE Bills ADD COLUMN bill_interest {{MONEY}};
ALTER TABLE Bills ADD COLUMN bill_sum {{MONEY}};
ALTER TABLE Bills ADD COLUMN bill_info VARCHAR(4000);

-- One code per cheque of a company: two cards storing at once cannot share one.
CREATE UNIQUE INDEX IF NOT EXISTS UX_Bills_Code ON Bills (bill_Company_ID, bill_code);
-- The register's first page: the company's cheques in the grid's order of numbers (the
-- folded text, then the key); and the latest cheque of a user.
--@sqlite CREATE INDEX IF NOT EXISTS IX_Bills_Number ON Bills (bill_Company_ID, kfold(bill_number), bill_id);
--@postgres CREATE INDEX IF NOT EXISTS IX_Bills_Number ON Bills (bill_Company_ID, (kfold(bill_number)), bill_id);
-- The count of the company's cheques in the user's shops, from the index alone.
CREATE INDEX IF NOT EXISTS IX_Bills_Shop ON Bills (bill_Company_ID, Bill_Shop_id, bill_id);
CREATE INDEX IF NOT EXISTS IX_Bills_User ON Bills (bill_User_ID, bill_Company_ID, bill_id);
-- The party reports: a party's cheques by due date.
CREATE INDEX IF NOT EXISTS IX_Bills_Issuer ON Bills (bill_Company_ID, bill_issuedByCustomer_id, bill_dateOfExpiry);
CREATE INDEX IF NOT EXISTS IX_Bills_Taker ON Bills (bill_Company_ID, bill_TakenByCustomer_id, bill_dateOfExpiry);

CREATE TABLE IF NOT EXISTS BillsTypes (
    billtype_id {{ID}},
    billtype_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS BillsStates (
    billstate_id INTEGER PRIMARY KEY,
    billstate_title VARCHAR(200)
);
INSERT INTO BillsStates (billstate_id, billstate_title) SELECT 1, 'Ανεξόφλητο' WHERE NOT EXISTS (SELECT 1 FROM BillsStates WHERE billstate_id = 1);
INSERT INTO BillsStates (billstate_id, billstate_title) SELECT 2, 'Εξοφλημένο' WHERE NOT EXISTS (SELECT 1 FROM BillsStates WHERE billstate_id = 2);
