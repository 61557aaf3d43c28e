-- The company card's detail tables: the company's own bank accounts and the two pools of
-- one-time approval codes (discounts, document entry).
CREATE TABLE CompaniesAccounts (
    CompanyAccount_id {{ID}},
    CompanyAccount_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    CompanyAccount_bank_id INTEGER,
    CompanyAccount_Code VARCHAR(100)
);
CREATE INDEX IX_CompaniesAccounts_Company ON CompaniesAccounts (CompanyAccount_Company_id);

-- A code is free while _User_id is empty or 0; once used it is never accepted again.
-- The generator never repeats a code in any company: the code is unique per table.
CREATE TABLE CompaniesUnlockDiscounts (
    CompanyUnlockDiscount_id {{ID}},
    CompanyUnlockDiscount_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    CompanyUnlockDiscount_Pass VARCHAR(50) NOT NULL,
    CompanyUnlockDiscount_MaxDiscount NUMERIC(18, 2) NOT NULL DEFAULT 0,
    CompanyUnlockDiscount_Date {{DATETIME}},
    CompanyUnlockDiscount_User_id INTEGER,
    CompanyUnlockDiscount_Voucher VARCHAR(200),
    CompanyUnlockDiscount_ShopStorage_id INTEGER,
    CompanyUnlockDiscount_Customer_id INTEGER
);
CREATE UNIQUE INDEX UX_CompaniesUnlockDiscounts_Pass ON CompaniesUnlockDiscounts (CompanyUnlockDiscount_Pass);
CREATE INDEX IX_CompaniesUnlockDiscounts_Company ON CompaniesUnlockDiscounts (CompanyUnlockDiscount_Company_id);

CREATE TABLE CompaniesUnlockVouchers (
    CompanyUnlockVoucher_id {{ID}},
    CompanyUnlockVoucher_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    CompanyUnlockVoucher_Pass VARCHAR(50) NOT NULL,
    CompanyUnlockVoucher_Date {{DATETIME}},
    CompanyUnlockVoucher_User_id INTEGER,
    CompanyUnlockVoucher_Voucher VARCHAR(200),
    CompanyUnlockVoucher_ShopStorage_id INTEGER,
    CompanyUnlockVoucher_Customer_id INTEGER
);
CREATE UNIQUE INDEX UX_CompaniesUnlockVouchers_Pass ON CompaniesUnlockVouchers (CompanyUnlockVoucher_Pass);
CREATE INDEX IX_CompaniesUnlockVouchers_Company ON CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id);

-- The running number of the shop's Z reports.
ALTER TABLE Shops ADD COLUMN shop_ZReport_counter INTEGER;
