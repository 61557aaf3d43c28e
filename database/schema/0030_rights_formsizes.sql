-- Rights catalogue (a tree rooted at -1), the grants per user, the document codes and
-- transaction kinds barred to a user, and the remembered form sizes.
CREATE TABLE Security_Rights (
    Security_Right_id {{ID}},
    Security_Right_Parent_id INTEGER NOT NULL DEFAULT -1,
    Security_Right_title VARCHAR(200) NOT NULL,
    Security_Right_component VARCHAR(500),
    Security_Right_Program_id VARCHAR(50),
    Security_Right_Type INTEGER NOT NULL CHECK (Security_Right_Type IN (1, 2, 3))
);
CREATE INDEX IX_Security_Rights_Parent ON Security_Rights (Security_Right_Parent_id);

CREATE TABLE Security_usersRights (
    Security_UserRight_id {{ID}},
    Security_UserRight_User_id INTEGER NOT NULL REFERENCES Security_Users (Security_User_id),
    Security_UserRight_Right_id INTEGER NOT NULL REFERENCES Security_Rights (Security_Right_id),
    Security_UserRight_value {{BOOL}} NOT NULL DEFAULT 0
);
-- One grant row per user and item.
CREATE UNIQUE INDEX UX_Security_usersRights ON Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id);

CREATE TABLE Security_VouchersCodes (
    Security_VoucherCode_id {{ID}},
    Security_VoucherCode_User_id INTEGER NOT NULL REFERENCES Security_Users (Security_User_id),
    Security_VoucherCode_VoucherCode_id INTEGER NOT NULL
);
CREATE UNIQUE INDEX UX_Security_VouchersCodes ON Security_VouchersCodes (Security_VoucherCode_User_id, Security_VoucherCode_VoucherCode_id);

CREATE TABLE SecurityTransactions (
    SecurityTransaction_id {{ID}},
    SecurityTransaction_User_id INTEGER NOT NULL REFERENCES Security_Users (Security_User_id),
    SecurityTransaction_Transaction_id INTEGER NOT NULL
);
CREATE UNIQUE INDEX UX_SecurityTransactions ON SecurityTransactions (SecurityTransaction_User_id, SecurityTransaction_Transaction_id);

CREATE TABLE FormsSizes (
    formsize_id {{ID}},
    formsize_user_id INTEGER NOT NULL,
    formsize_form VARCHAR(200) NOT NULL,
    formsize_height INTEGER NOT NULL,
    formsize_width INTEGER NOT NULL
);
CREATE UNIQUE INDEX UX_FormsSizes ON FormsSizes (formsize_user_id, formsize_form);

-- The company's administrator code, kept only as a salted slow hash
-- ("pbkdf2-sha256$iterations$salt$hash"); checked inside CheckCompanyAdminPass.
ALTER TABLE Companies ADD COLUMN company_adminPassHash VARCHAR(300);
