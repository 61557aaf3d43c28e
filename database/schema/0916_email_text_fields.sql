-- The e-mail personalisations: a placeholder as written in a template (#name#), the record
-- it reads from (CUSTOMER, VOUCHER, ECOM_WISHLIST) and that record's column. Shared by
-- every company, as the SMS fields are.
CREATE TABLE IF NOT EXISTS EmailTextFields (
    EmailTextField_id {{ID}},
    EmailTextField_Title VARCHAR(100),
    EmailTextField_Type VARCHAR(20),
    EmailTextField_DataField VARCHAR(100)
);
