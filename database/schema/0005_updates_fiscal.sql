-- Versions of the database (exactly one active row: the current one) and the fiscal years.
CREATE TABLE Updates (
    Update_id {{ID}},
    Update_SerialNo INTEGER,
    Update_date {{DATETIME}},
    Update_Version VARCHAR(50) NOT NULL,
    Update_status INTEGER,
    Update_isActive {{BOOL}} NOT NULL DEFAULT 0,
    Update_info VARCHAR(4000),
    Update_EXE {{BLOB}}
);

CREATE TABLE FiscalPeriods (
    FiscalPeriod_id {{ID}},
    FiscalPeriod_Year INTEGER NOT NULL,
    FiscalPeriod_ProductsLocked {{BOOL}} NOT NULL DEFAULT 0,
    FiscalPeriod_CustomersLocked {{BOOL}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_FiscalPeriods_Year ON FiscalPeriods (FiscalPeriod_Year);
