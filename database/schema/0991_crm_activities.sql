-- The CRM log of a customer: his activities (contacts made, the next one planned) and his
-- contact persons, belonging to the customer's company; the four category lists and the
-- ways of communication are shared by every company. The remarks' comment threads and
-- their states (colours as the platform's colour value, red in the low byte).
CREATE TABLE IF NOT EXISTS CustomersCrmAppsTypes (
    CustomerCrmAppType_id {{ID}},
    CustomerCrmAppType_Title VARCHAR(100)
);

CREATE TABLE IF NOT EXISTS CustomersCrmCat1 (
    CustomerCrmCat1_id {{ID}},
    CustomerCrmCat1_Title VARCHAR(100),
    CustomerCrmCat1_Color INTEGER
);
CREATE TABLE IF NOT EXISTS CustomersCrmCat2 (
    CustomerCrmCat2_id {{ID}},
    CustomerCrmCat2_Title VARCHAR(100),
    CustomerCrmCat2_Color INTEGER
);
CREATE TABLE IF NOT EXISTS CustomersCrmCat3 (
    CustomerCrmCat3_id {{ID}},
    CustomerCrmCat3_Title VARCHAR(100),
    CustomerCrmCat3_Color INTEGER
);
CREATE TABLE IF NOT EXISTS CustomersCrmCat4 (
    CustomerCrmCat4_id {{ID}},
    CustomerCrmCat4_Title VARCHAR(100),
    CustomerCrmCat4_Color INTEGER
);

CREATE TABLE IF NOT EXISTS CustomersCrmContacts (
    CustomerCrmContact_id {{ID}},
    CustomerCrmContact_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerCrmContact_Name VARCHAR(100),
    CustomerCrmContact_Position VARCHAR(100),
    CustomerCrmContact_phone1 VARCHAR(50),
    CustomerCrmContact_phone2 VARCHAR(50),
    CustomerCrmContact_InsidePhone VARCHAR(20)
);
CREATE INDEX IF NOT EXISTS IX_CustomersCrmContacts_Customer ON CustomersCrmContacts (CustomerCrmContact_Customer_id);

CREATE TABLE IF NOT EXISTS CustomersCrmApps (
    CustomerCrmApp_id {{ID}},
    CustomerCrmApp_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerCrmApp_Date {{DATE}} NOT NULL,
    CustomerCrmApp_CustomerCrmAppType_id INTEGER REFERENCES CustomersCrmAppsTypes (CustomerCrmAppType_id),
    CustomerCrmApp_CustomerCrmContact_id INTEGER REFERENCES CustomersCrmContacts (CustomerCrmContact_id),
    CustomerCrmApp_Salesman_id INTEGER,
    CustomerCrmApp_CustomerCrmCat1_id INTEGER REFERENCES CustomersCrmCat1 (CustomerCrmCat1_id),
    CustomerCrmApp_CustomerCrmCat2_id INTEGER REFERENCES CustomersCrmCat2 (CustomerCrmCat2_id),
    CustomerCrmApp_CustomerCrmCat3_id INTEGER REFERENCES CustomersCrmCat3 (CustomerCrmCat3_id),
    CustomerCrmApp_CustomerCrmCat4_id INTEGER REFERENCES CustomersCrmCat4 (CustomerCrmCat4_id),
    CustomerCrmApp_Info TEXT,
    CustomerCrmApp_NextAppDate {{DATE}},
    CustomerCrmApp_NextAppType_id INTEGER REFERENCES CustomersCrmAppsTypes (CustomerCrmAppType_id),
    CustomerCrmApp_NextContact_id INTEGER REFERENCES CustomersCrmContacts (CustomerCrmContact_id),
    CustomerCrmApp_NextApp_Info TEXT
);
CREATE INDEX IF NOT EXISTS IX_CustomersCrmApps_Customer_Date ON CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date);

CREATE TABLE IF NOT EXISTS CustomersCommentsTypes (
    CustomerCommentType_id {{ID}},
    CustomerCommentType_Title VARCHAR(100),
    CustomerCommentType_Color INTEGER,
    CustomerCommentType_FontColor INTEGER
);

CREATE TABLE IF NOT EXISTS CustomersCommentsDetails (
    CustomerCommentDetail_id {{ID}},
    CustomerCommentDetail_CustomerComment_id INTEGER NOT NULL REFERENCES CustomersComments (CustomerComment_id),
    CustomerCommentDetail_User_id INTEGER NOT NULL,
    CustomerCommentDetail_Text TEXT,
    CustomerCommentDetail_CustomersTypes_id INTEGER REFERENCES CustomersCommentsTypes (CustomerCommentType_id),
    CustomerCommentDetail_DateTime {{DATETIME}} NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_CustomersCommentsDetails_Comment_Time
    ON CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_DateTime);
