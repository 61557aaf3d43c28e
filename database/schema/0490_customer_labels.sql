-- The customer address-label queue, one row per customer to print, per shop. The searches
-- queue the customers a user selected; the queue window prints and empties it.
CREATE TABLE IF NOT EXISTS CustomersLabels (
    CustomerLabel_ID {{ID}},
    CustomerLabel_Customer_ID INTEGER NOT NULL REFERENCES Customers (Customer_id),
    CustomerLabel_Quantity INTEGER NOT NULL DEFAULT 1,
    CustomerLabel_Shop_ID INTEGER REFERENCES Shops (shop_id)
);
CREATE INDEX IF NOT EXISTS IX_CustomersLabels_Shop ON CustomersLabels (CustomerLabel_Shop_ID, CustomerLabel_Customer_ID);
