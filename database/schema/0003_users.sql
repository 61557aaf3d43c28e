-- Users of a company and their groups. Passwords and secret codes are kept only as
-- salted slow hashes ("pbkdf2-sha256$iterations$salt$hash").
CREATE TABLE Security_UsersGroups (
    Security_usergroup_id {{ID}},
    Security_userGroup_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Security_usergroup_title VARCHAR(200) NOT NULL
);

CREATE TABLE Security_Users (
    Security_User_id {{ID}},
    Security_User_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Security_User_lastname VARCHAR(100),
    Security_User_firstname VARCHAR(100),
    Security_User_address VARCHAR(200),
    Security_User_city VARCHAR(100),
    Security_User_zipcode VARCHAR(20),
    Security_User_district VARCHAR(100),
    Security_User_phone1 VARCHAR(50),
    Security_User_cellphone VARCHAR(50),
    Security_User_fax VARCHAR(50),
    Security_User_email VARCHAR(200),
    Security_User_username VARCHAR(200) NOT NULL,
    Security_User_password VARCHAR(300) NOT NULL,
    Security_User_usergroup_id INTEGER REFERENCES Security_UsersGroups (Security_usergroup_id),
    Security_User_shop_id INTEGER REFERENCES Shops (shop_id),
    Security_User_active {{BOOL}} NOT NULL DEFAULT 1,
    Security_User_LastNew_id INTEGER,
    Security_User_secretpass VARCHAR(300),
    Security_User_info TEXT,
    Security_User_image {{BLOB}},
    Security_User_Shops2See_Ids VARCHAR(1000),
    Security_User_Shops2SeeReports_Ids VARCHAR(1000),
    Security_User_HiddenDataFields VARCHAR(4000)
);
CREATE UNIQUE INDEX UX_Security_Users_Name ON Security_Users (Security_User_Company_ID, Security_User_username);
