-- The valuation's progress per company, year and month (0 the opening, 1-12, 13 the
-- closing): the month's quantities computed, the year's prices computed. A company's run
-- marks only its own months.
CREATE TABLE FiscalPeriodsMonths (
    FiscalPeriodMonth_id {{ID}},
    FiscalPeriodMonth_Company_id INTEGER NOT NULL,
    FiscalPeriodMonth_Year INTEGER NOT NULL,
    FiscalPeriodMonth_Month INTEGER NOT NULL,
    FiscalPeriodMonth_Valuation {{BOOL}} NOT NULL DEFAULT 0,
    FiscalPeriodMonth_ValuationValues {{BOOL}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_FiscalPeriodsMonths ON FiscalPeriodsMonths (FiscalPeriodMonth_Company_id, FiscalPeriodMonth_Year, FiscalPeriodMonth_Month);

-- A company's movements of a month, as the valuation reads them.
CREATE INDEX IX_StoragesTransactions_CompanyMonth ON StoragesTransactions
    (StorageTransaction_Company_id, StorageTransaction_Year, StorageTransaction_Month, StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID);

-- When a scratch line was written: the clean-up removes a workstation slot's lines only
-- when its newest line is old, so lines another user is typing stay.
ALTER TABLE VouchersDetailsTemp ADD COLUMN voucherdetail_WrittenAt {{DATETIME}};
--@postgres ALTER TABLE VouchersDetailsTemp ALTER COLUMN voucherdetail_WrittenAt SET DEFAULT LOCALTIMESTAMP;
--@sqlite CREATE TRIGGER TR_VouchersDetailsTemp_WrittenAt AFTER INSERT ON VouchersDetailsTemp WHEN new.voucherdetail_WrittenAt IS NULL BEGIN UPDATE VouchersDetailsTemp SET voucherdetail_WrittenAt = strftime('%Y-%m-%d %H:%M:%f','now','localtime') WHERE VoucherDetail_id = new.VoucherDetail_id; END;
--@sqlite UPDATE VouchersDetailsTemp SET voucherdetail_WrittenAt = strftime('%Y-%m-%d %H:%M:%f','now','localtime');
--@postgres UPDATE VouchersDetailsTemp SET voucherdetail_WrittenAt = LOCALTIMESTAMP;
