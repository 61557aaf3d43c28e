-- The small code tables the rest of the system picks values from. Other scripts may
-- create some of them first (customers join Doy, Jobs, Doctors): IF NOT EXISTS keeps one
-- definition whichever runs first.
CREATE TABLE IF NOT EXISTS ShipmentWays (
    shipmentway_id {{ID}},
    shipmentway_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    shipmentways_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Measures (
    measure_id {{ID}},
    measure_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    measure_title VARCHAR(100),
    measure_scale INTEGER
);

CREATE TABLE IF NOT EXISTS Vatstates (
    vatstate_id {{ID}},
    Vatstate_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    vatstate_percentage NUMERIC(9,4),
    vatstate_title VARCHAR(100),
    vatstate_type INTEGER,
    vatstate_basictype INTEGER,
    vatstate_BuyGL VARCHAR(50),
    vatstate_SellGL VARCHAR(50),
    vatstate_ADHMEid VARCHAR(20),
    vatstate_attribute INTEGER CHECK (vatstate_attribute IS NULL OR vatstate_attribute BETWEEN 1 AND 5)
);
CREATE INDEX IF NOT EXISTS IX_Vatstates_Link ON Vatstates (Vatstate_Company_ID, vatstate_type, vatstate_basictype);

CREATE TABLE IF NOT EXISTS Pricelists (
    pricelist_id {{ID}},
    Pricelist_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    pricelist_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Currencies (
    Currency_id {{ID}},
    Currency_Shortcut VARCHAR(10),
    Currency_Title VARCHAR(100),
    Currency_isotimia NUMERIC(19,6)
);

CREATE TABLE IF NOT EXISTS CustomersTameia (
    tameio_id {{ID}},
    tameio_title VARCHAR(200),
    tameio_address VARCHAR(200),
    tameio_city VARCHAR(100),
    tameio_phone1 VARCHAR(50),
    tameio_fax VARCHAR(50),
    tameio_contact VARCHAR(200),
    tameio_email VARCHAR(200),
    tameio_info TEXT
);

CREATE TABLE IF NOT EXISTS Jobs (
    job_id {{ID}},
    job_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS Doctors (
    doctor_id {{ID}},
    doctor_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    doctor_name VARCHAR(200),
    doctor_address VARCHAR(200),
    doctor_phone VARCHAR(50),
    doctor_cellphone VARCHAR(50),
    doctor_email VARCHAR(200),
    doctor_info TEXT
);

-- country_code goes before every mobile number sent to a customer of the country; the
-- three Sms columns are the number rule applied first (drop a leading text once, then
-- replace every occurrence of a text).
CREATE TABLE IF NOT EXISTS Countries (
    country_id {{ID}},
    country_sort INTEGER,
    country_title VARCHAR(100),
    country_shortcut VARCHAR(10),
    country_code VARCHAR(20),
    country_eshopisActive {{BOOL}},
    country_b2bisActive {{BOOL}},
    country_DeliveryCost {{MONEY}},
    country_PaymentCost {{MONEY}},
    country_SmsStrip VARCHAR(20),
    country_SmsReplace VARCHAR(20),
    country_SmsReplaceWith VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS Doy (
    doy_id {{ID}},
    doy_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS CustomersWorksTypes (
    CustomerWorkType_id {{ID}},
    CustomerWorkType_Title VARCHAR(200),
    CustomerWorkType_ValuePerHour {{MONEY}}
);

CREATE TABLE IF NOT EXISTS CustomersContractsTypes (
    CustomerContractType_id {{ID}},
    CustomerContractType_Title VARCHAR(200),
    CustomerContractType_Template VARCHAR(500)
);

CREATE TABLE IF NOT EXISTS relationships (
    Relationship_id {{ID}},
    Relationship_title VARCHAR(100),
    Relationship_RelativeRelationship_id INTEGER
);

CREATE TABLE IF NOT EXISTS BillsWhereIs (
    billwhereis_id {{ID}},
    billwhereis_title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS geocodes (
    geocode_Id {{ID}},
    geocode_titile VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS VouchersStates (
    VoucherState_id {{ID}},
    VoucherState_order INTEGER,
    VoucherState_Title VARCHAR(100),
    VoucherState_color INTEGER,
    VoucherState_fontcolor INTEGER,
    VoucherState_MeansAuthorised {{BOOL}}
);

CREATE TABLE IF NOT EXISTS VouchersDetailsStates (
    VoucherdetailState_id {{ID}},
    VoucherdetailState_order INTEGER,
    VoucherdetailState_Title VARCHAR(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS VouchersInfos (
    VoucherInfo_id {{ID}},
    VoucherInfo_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    VoucherInfo_Title VARCHAR(300)
);

CREATE TABLE IF NOT EXISTS EDIVouchersTypes (
    EDIVoucherType_id {{ID}},
    EDIVoucherType_Title VARCHAR(200)
);

-- Ranges are inclusive at both ends.
CREATE TABLE IF NOT EXISTS BonusLevelsPerReceipt (
    BonusLevelPerReceipt_id {{ID}},
    BonusLevelPerReceipt_From {{MONEY}},
    BonusLevelPerReceipt_To {{MONEY}},
    BonusLevelPerReceipt_BonusValue {{MONEY}}
);

CREATE TABLE IF NOT EXISTS BonusLevelsPerTziros (
    BonusLevelPerTziros_id {{ID}},
    BonusLevelPerTziros_From {{MONEY}},
    BonusLevelPerTziros_To {{MONEY}},
    BonusLevelPerTziros_BonusValue {{MONEY}},
    BonusLevelPerTziros_BonusPercentage {{MONEY}}
);

CREATE TABLE IF NOT EXISTS EmployeesGroups (
    EmployeeGroup_id {{ID}},
    EmployeeGroup_Title VARCHAR(200)
);
