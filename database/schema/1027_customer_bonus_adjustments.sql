-- Every hand change of a customer's bonus figures, with who made it and when. The
-- customers' recalculation adds their differences to what the ledger gives, so a later
-- recalculation keeps them.
CREATE TABLE IF NOT EXISTS CustomersBonusAdjustments (
    CustomerBonusAdjustment_id {{ID}},
    CustomerBonusAdjustment_Company_id INTEGER NOT NULL,
    CustomerBonusAdjustment_Customer_id INTEGER NOT NULL,
    CustomerBonusAdjustment_User_id INTEGER NOT NULL,
    CustomerBonusAdjustment_Time {{DATETIME}} NOT NULL,
    CustomerBonusAdjustment_ToDo INTEGER NOT NULL,
    CustomerBonusAdjustment_OldBonus {{MONEY}} NOT NULL,
    CustomerBonusAdjustment_NewBonus {{MONEY}} NOT NULL,
    CustomerBonusAdjustment_OldBonusPaid {{MONEY}} NOT NULL,
    CustomerBonusAdjustment_NewBonusPaid {{MONEY}} NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_CustomersBonusAdjustments_Customer ON CustomersBonusAdjustments (CustomerBonusAdjustment_Customer_id);
