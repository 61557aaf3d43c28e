-- Parameters: "system" rows hold the company's value, "user" rows are the templates of
-- the per-user rows in Security_UsersParameters.
CREATE TABLE Parameters (
    parameter_id {{ID}},
    parameter_company_id INTEGER NOT NULL,
    parameter_type VARCHAR(20) NOT NULL,
    parameter_program_id VARCHAR(50),
    parameter_Category VARCHAR(100),
    parameter_code VARCHAR(100) NOT NULL,
    parameter_title VARCHAR(300),
    parameter_Description VARCHAR(4000),
    parameter_Value1 VARCHAR(200),
    parameter_Value2 VARCHAR(200),
    parameter_Value3 VARCHAR(200)
);
CREATE INDEX IX_Parameters_Code ON Parameters (parameter_company_id, parameter_code);

CREATE TABLE Security_UsersParameters (
    Security_UserParameter_id {{ID}},
    Security_UserParameter_User_id INTEGER NOT NULL REFERENCES Security_Users (Security_User_id),
    Security_UserParameter_Code VARCHAR(100) NOT NULL,
    Security_UserParameter_Program_id VARCHAR(50),
    Security_UserParameter_Value1 VARCHAR(200),
    Security_UserParameter_Value2 VARCHAR(200),
    Security_UserParameter_Value3 VARCHAR(200)
);
CREATE INDEX IX_Security_UsersParameters_User ON Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code);
