-- Stored SMS texts, personalisation fields and their ending rules, shared by every
-- company of the database.
CREATE TABLE IF NOT EXISTS SmsStored (
    SmsStored_id {{ID}},
    SmsStored_text TEXT
);

CREATE TABLE IF NOT EXISTS SmsTextFields (
    SmsTextField_id {{ID}},
    SmsTextField_Title VARCHAR(100),
    SmsTextField_DataField VARCHAR(100)
);

CREATE TABLE IF NOT EXISTS SmsTextFieldsReplace (
    SmsTextFieldReplace_id {{ID}},
    SmsTextFieldReplace_SmsTextField_id INTEGER NOT NULL REFERENCES SmsTextFields (SmsTextField_id) ON DELETE CASCADE,
    SmsTextFieldReplace_Find VARCHAR(100),
    SmsTextFieldReplace_Replace VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS IX_SmsTextFieldsReplace_Field ON SmsTextFieldsReplace (SmsTextFieldReplace_SmsTextField_id);
