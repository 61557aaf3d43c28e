-- The hearing tests of customers, read by the customer index ("has hearing tests") and
-- kept by the hearing-test window of the customer card. Created only when missing, so one
-- definition serves whichever of the two comes first.
CREATE TABLE IF NOT EXISTS CustomersHearings (
    CustomerHearing_ID {{ID}},
    CustomerHearing_Customer_id INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerHearing_date {{DATE}},
    CustomerHearing_Doctor_id INTEGER,
    CustomerHearing_Salesman_id INTEGER,
    customerHearing_Product_id INTEGER,
    CustomerHearing_Product_Info VARCHAR(300),
    CustomerHearing_Info TEXT
);
CREATE INDEX IF NOT EXISTS IX_CustomersHearings_Customer ON CustomersHearings (CustomerHearing_Customer_id);
