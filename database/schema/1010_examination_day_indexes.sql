-- The prescription form finds a customer's examinations and trials by the calendar day of
-- the prescription: each date is read as a range of that day, served by an index on
-- (customer, date), so no function runs over the customer's rows.
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_CustomerOpticiDate ON CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date);
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_CustomerRcDate ON CustomersMeasurements (CustomerMeasurement_Customer_ID, customerrc_date);
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_CustomerLyxniaDate ON CustomersMeasurements (CustomerMeasurement_Customer_ID, lyxnia_date);
CREATE INDEX IF NOT EXISTS IX_customersTests_CustomerDate ON customersTests (Customertest_Customer_ID, customertest_date);
