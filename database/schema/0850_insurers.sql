-- The insurer card in full, its child lists, and the customer group each company gives a
-- shared insurer. Insurers stay shared by every company of the database; the rows that
-- name a shop or a product belong to that shop's or product's company through it.
ALTER TABLE Insurances ADD COLUMN Insurance_ProviderCode VARCHAR(100);
ALTER TABLE Insurances ADD COLUMN Insurance_Website VARCHAR(300);
ALTER TABLE Insurances ADD COLUMN Insurance_ApprovalWebsite VARCHAR(300);
ALTER TABLE Insurances ADD COLUMN Insurance_ApprovalFax1 VARCHAR(50);
ALTER TABLE Insurances ADD COLUMN Insurance_ApprovalFax2 VARCHAR(50);
ALTER TABLE Insurances ADD COLUMN Insurance_TollFreeNumber VARCHAR(50);
ALTER TABLE Insurances ADD COLUMN Insurance_username VARCHAR(100);
-- Only ever the sealed form (authenticated encryption under the installation's key file).
ALTER TABLE Insurances ADD COLUMN Insurance_password VARCHAR(1000);
ALTER TABLE Insurances ADD COLUMN Insurance_BillingAddress VARCHAR(300);
ALTER TABLE Insurances ADD COLUMN Insurance_Logo {{BLOB}};
ALTER TABLE Insurances ADD COLUMN Insurance_AgreementFilePath VARCHAR(1000);
-- Grows by one on every store: a store over another user's change writes nothing.
ALTER TABLE Insurances ADD COLUMN Insurance_RowVersion INTEGER NOT NULL DEFAULT 0;

ALTER TABLE InsurancesPolicies ADD COLUMN InsurancePolicy_InsuranceSub_id INTEGER;
ALTER TABLE InsurancesPolicies ADD COLUMN InsurancePolicy_Manual {{BOOL}};
-- An empty number is kept as null, so only typed numbers must differ within an insurer.
CREATE UNIQUE INDEX IF NOT EXISTS UX_InsurancesPolicies_Number ON InsurancesPolicies (InsurancePolicy_Insurance_id, InsurancePolicy_Number);

-- The customer group of a shared insurer, one per company.
CREATE TABLE IF NOT EXISTS InsurancesCompaniesGroups (
    InsuranceCompanyGroup_Insurance_id INTEGER NOT NULL,
    InsuranceCompanyGroup_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    InsuranceCompanyGroup_CustomerGroup_id INTEGER NOT NULL,
    PRIMARY KEY (InsuranceCompanyGroup_Insurance_id, InsuranceCompanyGroup_Company_id)
);
-- A group named on the insurer row so far is the group of the company that owns it.
INSERT INTO InsurancesCompaniesGroups (InsuranceCompanyGroup_Insurance_id, InsuranceCompanyGroup_Company_id, InsuranceCompanyGroup_CustomerGroup_id)
    SELECT i.Insurance_id, g.CustomerGroup_company_id, g.CustomerGroup_id
    FROM Insurances i JOIN CustomersGroups g ON g.CustomerGroup_id = i.Insurance_CustomerGroup_id;

CREATE TABLE IF NOT EXISTS InsurancesContacts (
    InsuranceContact_id {{ID}},
    InsuranceContact_Insurance_id INTEGER NOT NULL,
    InsuranceContact_Order INTEGER,
    InsuranceContact_Type VARCHAR(100),
    InsuranceContact_Name VARCHAR(200),
    InsuranceContact_email VARCHAR(200),
    InsuranceContact_phone1 VARCHAR(50),
    InsuranceContact_phone2 VARCHAR(50),
    InsuranceContact_cell VARCHAR(50),
    InsuranceContact_fax1 VARCHAR(50),
    InsuranceContact_fax2 VARCHAR(50),
    InsuranceContact_tel1ext VARCHAR(20),
    InsuranceContact_tel2ext VARCHAR(20),
    InsuranceContact_location VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_InsurancesContacts_Insurance ON InsurancesContacts (InsuranceContact_Insurance_id);

CREATE TABLE IF NOT EXISTS InsurancesSubs (
    InsuranceSub_id {{ID}},
    InsuranceSub_Insurance_id INTEGER NOT NULL,
    InsuranceSub_Title VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_InsurancesSubs_Insurance ON InsurancesSubs (InsuranceSub_Insurance_id);

CREATE TABLE IF NOT EXISTS InsurancesContracts (
    InsuranceContract_id {{ID}},
    InsuranceContract_Insurance_id INTEGER NOT NULL,
    InsuranceContract_Product_Code VARCHAR(100),
    InsuranceContract_Product_ID INTEGER,
    InsuranceContract_Product_Title VARCHAR(300),
    InsuranceContract_Amount {{MONEY}},
    InsuranceContract_Product_ToBeCalled VARCHAR(300)
);
CREATE INDEX IF NOT EXISTS IX_InsurancesContracts_Insurance ON InsurancesContracts (InsuranceContract_Insurance_id);

CREATE TABLE IF NOT EXISTS InsurancesBranchesCodes (
    InsuranceBranchCode_id {{ID}},
    InsuranceBranchCode_Insurance_id INTEGER NOT NULL,
    InsuranceBranchCode_Shop_id INTEGER,
    InsuranceBranchCode_Code VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_InsurancesBranchesCodes_Insurance ON InsurancesBranchesCodes (InsuranceBranchCode_Insurance_id, InsuranceBranchCode_Shop_id);

CREATE TABLE IF NOT EXISTS InsurancesDispatchedDocuments (
    InsuranceDispatchedDocument_id {{ID}},
    InsuranceDispatchedDocument_Insurance_id INTEGER NOT NULL,
    InsuranceDispatchedDocument_Date {{DATETIME}},
    InsuranceDispatchedDocument_InvoiceNumber VARCHAR(100),
    InsuranceDispatchedDocument_InvoiceNumberTotal {{MONEY}},
    InsuranceDispatchedDocument_TrackingNumber VARCHAR(100),
    InsuranceDispatchedDocument_Responsible VARCHAR(200)
);
CREATE INDEX IF NOT EXISTS IX_InsurancesDispatched_Insurance ON InsurancesDispatchedDocuments (InsuranceDispatchedDocument_Insurance_id);
