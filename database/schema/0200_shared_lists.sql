-- Lists the documents pick from that no card of their own has created yet: reasons of
-- movement, VAT-exemption reasons (the 23 articles of the Greek VAT code) and insurers
-- (their card adds its columns later).
CREATE TABLE IF NOT EXISTS WhyMoves (
    Whymove_ID {{ID}},
    Whymove_Title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS VatExcludes (
    VatExclude_id {{ID}},
    VatExclude_code VARCHAR(20) NOT NULL,
    Vatexclude_title VARCHAR(200) NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_VatExcludes_Code ON VatExcludes (VatExclude_code);
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('1', 'Χωρίς ΦΠΑ - άρθρο 3 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('2', 'Χωρίς ΦΠΑ - άρθρο 5 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('3', 'Χωρίς ΦΠΑ - άρθρο 13 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('4', 'Χωρίς ΦΠΑ - άρθρο 14 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('5', 'Χωρίς ΦΠΑ - άρθρο 16 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('6', 'Χωρίς ΦΠΑ - άρθρο 19 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('7', 'Χωρίς ΦΠΑ - άρθρο 22 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('8', 'Χωρίς ΦΠΑ - άρθρο 24 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('9', 'Χωρίς ΦΠΑ - άρθρο 25 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('10', 'Χωρίς ΦΠΑ - άρθρο 26 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('11', 'Χωρίς ΦΠΑ - άρθρο 27 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('12', 'Χωρίς ΦΠΑ - άρθρο 27 - Πλοία');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('13', 'Χωρίς ΦΠΑ - άρθρο 27.1.γ - Πλοία');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('14', 'Χωρίς ΦΠΑ - άρθρο 28 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('15', 'Χωρίς ΦΠΑ - άρθρο 39 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('16', 'Χωρίς ΦΠΑ - άρθρο 39α του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('17', 'Χωρίς ΦΠΑ - άρθρο 40 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('18', 'Χωρίς ΦΠΑ - άρθρο 41 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('19', 'Χωρίς ΦΠΑ - άρθρο 47 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('20', 'ΦΠΑ εμπεριεχόμενος - άρθρο 43 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('21', 'ΦΠΑ εμπεριεχόμενος - άρθρο 44 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('22', 'ΦΠΑ εμπεριεχόμενος - άρθρο 45 του Κώδικα ΦΠΑ');
INSERT INTO VatExcludes (VatExclude_code, Vatexclude_title) VALUES ('23', 'ΦΠΑ εμπεριεχόμενος - άρθρο 46 του Κώδικα ΦΠΑ');

CREATE TABLE IF NOT EXISTS Insurances (
    Insurance_id {{ID}},
    Insurance_Title VARCHAR(200) NOT NULL,
    Insurance_CustomerGroup_id INTEGER,
    Insurance_Enabled {{BOOL}} NOT NULL DEFAULT 1
);
