-- Branches of a party and their contact persons, and a customer's further phones.
CREATE TABLE Branches (
    Branch_id {{ID}},
    Branch_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    Branch_Name VARCHAR(300),
    Branch_Address VARCHAR(200),
    Branch_District VARCHAR(100),
    Branch_City VARCHAR(100),
    Branch_zipcode VARCHAR(20),
    Branch_email VARCHAR(200),
    Branch_phone1 VARCHAR(50),
    Branch_phone2 VARCHAR(50),
    Branch_fax VARCHAR(50),
    Branch_doy_id INTEGER,
    Branch_vatstate_id INTEGER
);
CREATE INDEX IX_Branches_Customer ON Branches (Branch_Customer_id);

CREATE TABLE BranchesContacts (
    BranchContact_id {{ID}},
    BranchContact_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    BranchContact_Brach_id INTEGER REFERENCES Branches (Branch_id),
    BranchContact_name VARCHAR(200),
    BranchContact_Position VARCHAR(100),
    BranchContact_Address VARCHAR(200),
    BranchContact_District VARCHAR(100),
    BranchContact_City VARCHAR(100),
    BranchContact_phone1 VARCHAR(50),
    BranchContact_phone2 VARCHAR(50),
    BranchContact_InsidePhone VARCHAR(30)
);
CREATE INDEX IX_BranchesContacts_Customer ON BranchesContacts (BranchContact_Customer_id);
CREATE INDEX IX_BranchesContacts_Branch ON BranchesContacts (BranchContact_Brach_id);

CREATE TABLE CustomersPhones (
    CustomerPhone_id {{ID}},
    CustomerPhone_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerPhone_Title VARCHAR(200),
    CustomerPhone_Phone VARCHAR(50)
);
CREATE INDEX IX_CustomersPhones_Customer ON CustomersPhones (CustomerPhone_Customer_id);

-- Folded indexes of the branch columns the customer lookup searches.
--@sqlite CREATE INDEX IX_Branches_F_phone1 ON Branches (kfold(Branch_phone1));
--@postgres CREATE INDEX IX_Branches_F_phone1 ON Branches ((kfold(Branch_phone1)) COLLATE "C");
--@sqlite CREATE INDEX IX_Branches_F_phone2 ON Branches (kfold(Branch_phone2));
--@postgres CREATE INDEX IX_Branches_F_phone2 ON Branches ((kfold(Branch_phone2)) COLLATE "C");
--@sqlite CREATE INDEX IX_Branches_F_zipcode ON Branches (kfold(Branch_zipcode));
--@postgres CREATE INDEX IX_Branches_F_zipcode ON Branches ((kfold(Branch_zipcode)) COLLATE "C");
--@sqlite CREATE INDEX IX_Branches_F_Address ON Branches (kfold(Branch_Address));
--@postgres CREATE INDEX IX_Branches_F_Address ON Branches ((kfold(Branch_Address)) COLLATE "C");
