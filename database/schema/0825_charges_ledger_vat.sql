-- The ledger's VAT references of a charge kind, which the charges index shows beside the
-- typed account texts; the card does not edit them.
ALTER TABLE Charges ADD COLUMN Charge_BuyGL_Vat_id INTEGER;
ALTER TABLE Charges ADD COLUMN Charge_SellGL_Vat_id INTEGER;
