-- The customer searches by measurements and by tests look records up by their dates.
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_OpticiDate ON CustomersMeasurements (customeroptici_date);
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_LyxniaDate ON CustomersMeasurements (lyxnia_date);
CREATE INDEX IF NOT EXISTS IX_CustomersMeasurements_RcDate ON CustomersMeasurements (customerrc_date);
CREATE INDEX IF NOT EXISTS IX_customersTests_Date ON customersTests (customertest_date);
