-- The lists a customer card keeps beside the customer row: contracts, products with serial
-- numbers, works, comments, calls, files and relatives (the agreements have their own
-- script), and the versions the comments name. Each row points to its customer; the
-- company is the customer's.
CREATE TABLE IF NOT EXISTS CustomersCommentsVersions (
    CustomerCommentVersion_id {{ID}},
    CustomerCommentVersion_Title VARCHAR(200)
);

CREATE TABLE IF NOT EXISTS CustomersContracts (
    CustomerContract_id {{ID}},
    CustomerContract_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerContract_Product_id INTEGER,
    CustomerContract_Copy {{BOOL}},
    CustomerContract_Type_id INTEGER,
    CustomerContract_Number VARCHAR(50),
    CustomerContract_Product_Code VARCHAR(100),
    CustomerContract_Product_Description VARCHAR(300),
    CustomerContract_StartDate {{DATE}},
    CustomerContract_EndDate {{DATE}},
    CustomerContract_Value {{MONEY}},
    CustomerContract_CompanyRepresentative VARCHAR(200),
    CustomerContract_CustomerRepresentative VARCHAR(200),
    CustomerContract_Hours NUMERIC(18,2),
    CustomerContract_HoursCompleted NUMERIC(18,2),
    CustomerContract_PriceForExtraHour {{MONEY}},
    CustomerContract_CreationDate {{DATETIME}}
);
CREATE INDEX IX_CustomersContracts_Customer ON CustomersContracts (CustomerContract_Customer_id);
-- A number is given once per kind; the next one is taken at post under this index.
CREATE UNIQUE INDEX UX_CustomersContracts_Number ON CustomersContracts (CustomerContract_Type_id, CustomerContract_Number);

CREATE TABLE IF NOT EXISTS CustomersProducts (
    CustomerProduct_id {{ID}},
    CustomerProduct_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerProduct_Registered {{BOOL}},
    CustomerProduct_Contract_Number VARCHAR(50),
    CustomerProduct_Product_id INTEGER,
    CustomerProduct_Product_Code VARCHAR(100),
    CustomerProduct_Product_Description VARCHAR(300),
    CustomerProduct_serialNo VARCHAR(50),
    CustomerProduct_Location VARCHAR(200),
    CustomerProduct_serial1 VARCHAR(10),
    CustomerProduct_serial2 VARCHAR(10),
    CustomerProduct_serial3 VARCHAR(10),
    CustomerProduct_serial4 VARCHAR(10),
    CustomerProduct_Branch_id INTEGER
);
CREATE INDEX IX_CustomersProducts_Customer ON CustomersProducts (CustomerProduct_Customer_id);
CREATE UNIQUE INDEX UX_CustomersProducts_Serial ON CustomersProducts (CustomerProduct_serialNo) WHERE CustomerProduct_serialNo <> '';

CREATE TABLE IF NOT EXISTS CustomersWorks (
    CustomerWork_id {{ID}},
    CustomerWork_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerWork_isPayed {{BOOL}},
    CustomerWork_Employee_id INTEGER,
    CustomerWork_Type_id INTEGER,
    CustomerWork_Date {{DATE}},
    CustomerWork_TimeStart VARCHAR(5),
    CustomerWork_TimeEnd VARCHAR(5),
    CustomerWork_hours VARCHAR(5),
    CustomerWork_Value {{MONEY}},
    CustomerWork_text TEXT,
    CustomerWork_Progress INTEGER
);
CREATE INDEX IX_CustomersWorks_Customer ON CustomersWorks (CustomerWork_Customer_id, CustomerWork_Date);

CREATE TABLE IF NOT EXISTS CustomersComments (
    CustomerComment_id {{ID}},
    CustomerComment_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerComment_dateofEntry {{DATE}},
    CustomerComment_dateCompleted {{DATE}},
    CustomerComment_Version_id INTEGER,
    CustomerComment_Product_id INTEGER,
    CustomerComment_Product_Code VARCHAR(100),
    CustomerComment_Product_Description VARCHAR(300),
    CustomerComment_Progress INTEGER,
    CustomerComment_Menu VARCHAR(200),
    CustomerComment_Form VARCHAR(200),
    CustomerComment_Text TEXT,
    CustomerComment_User_id INTEGER,
    CustomerComment_RealEntryDate {{DATETIME}}
);
CREATE INDEX IX_CustomersComments_Customer ON CustomersComments (CustomerComment_Customer_id, CustomerComment_dateofEntry);

CREATE TABLE IF NOT EXISTS CustomersCalls (
    CustomerCall_id {{ID}},
    CustomerCall_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerCall_Employee_id INTEGER NOT NULL,
    CustomerCall_TimeStart {{DATETIME}},
    CustomerCall_TimeEnd {{DATETIME}},
    CustomerCall_Info VARCHAR(500),
    CustomerCall_User_id INTEGER
);
CREATE INDEX IX_CustomersCalls_Customer ON CustomersCalls (CustomerCall_Customer_id, CustomerCall_TimeStart);

CREATE TABLE IF NOT EXISTS CustomersFiles (
    CustomerFile_id {{ID}},
    CustomerFile_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerFile_Location VARCHAR(1000),
    CustomerFile_info TEXT
);
CREATE INDEX IX_CustomersFiles_Customer ON CustomersFiles (CustomerFile_Customer_id);

CREATE TABLE IF NOT EXISTS CustomersRelatives (
    CustomerRelative_id {{ID}},
    CustomerRelative_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerRelative_RelativeCustomer_id INTEGER REFERENCES Customers (Customer_id),
    CustomerRelative_RelativeCustomer_Code VARCHAR(100),
    CustomerRelative_RelativeCustomer_Name VARCHAR(400),
    CustomerRelative_Relationship_id INTEGER,
    CustomerRelative_info TEXT
);
CREATE INDEX IX_CustomersRelatives_Customer ON CustomersRelatives (CustomerRelative_Customer_id);
CREATE INDEX IX_CustomersRelatives_Relative ON CustomersRelatives (CustomerRelative_RelativeCustomer_id);
