-- The month's blocking and announcing quantities beside its stock, kept by the posting
-- from the movement kind's flags 7 (blocked) and 6 (expected); free = stock - blocked.
ALTER TABLE ProductsBalances ADD COLUMN ProductBalance_BlockedQuantity {{QTY}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsBalances ADD COLUMN ProductBalance_Waiting {{QTY}} NOT NULL DEFAULT 0;

-- The quantity a year's cost was bought in and the cost per piece, so that a product's
-- cost over several years is their average weighted by quantity.
ALTER TABLE ProductsCosts ADD COLUMN ProductCost_Import {{QTY}} NOT NULL DEFAULT 0;
ALTER TABLE ProductsCosts ADD COLUMN ProductCost_YearAveragePurchase {{MONEY}} NOT NULL DEFAULT 0;
CREATE INDEX IX_ProductsCosts_Company ON ProductsCosts (ProductCost_Company_id, ProductCost_Product_id);
