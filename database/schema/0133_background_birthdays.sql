-- Month and day of birth as one number (month * 100 + day), kept by the engine, so that
-- the daily birthday count is an index look-up and not a function over every customer.
--@sqlite ALTER TABLE Customers ADD COLUMN Customer_BirthMonthDay INTEGER GENERATED ALWAYS AS (CAST(substr(Customer_dateofBirth, 6, 2) AS INTEGER) * 100 + CAST(substr(Customer_dateofBirth, 9, 2) AS INTEGER)) VIRTUAL;
--@postgres ALTER TABLE Customers ADD COLUMN Customer_BirthMonthDay INTEGER GENERATED ALWAYS AS (CAST(EXTRACT(MONTH FROM Customer_dateofBirth) AS INTEGER) * 100 + CAST(EXTRACT(DAY FROM Customer_dateofBirth) AS INTEGER)) STORED;
CREATE INDEX IX_Customers_BirthMonthDay ON Customers (Customer_Company_ID, Customer_BirthMonthDay);
