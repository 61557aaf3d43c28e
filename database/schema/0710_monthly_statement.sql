-- Monthly summary statements of customers, suppliers and transactions. The statements are
-- one list the companies share (a statement carries its filer's VAT number, not a company);
-- the computation reads the acting user's company only. Section rows go with their
-- statement.

CREATE TABLE MHF (
    MHF_id {{ID}},
    MHF_afm VARCHAR(30),
    MHF_Year INTEGER,
    MHF_Month INTEGER,
    MHF_Branch VARCHAR(50),
    MHF_Locked {{BOOL}} NOT NULL DEFAULT 0,
    MHFRevenueInvoices_Action VARCHAR(20) NOT NULL DEFAULT 'replace',
    MHFGroupedRevenues_Action VARCHAR(20) NOT NULL DEFAULT 'replace',
    MHFGroupedExpenses_Action VARCHAR(20) NOT NULL DEFAULT 'replace',
    MHFGroupedCashRegisters_Action VARCHAR(20) NOT NULL DEFAULT 'replace'
);

CREATE TABLE MHFGroupedRevenues (
    MHFGroupedRevenues_id {{ID}},
    MHFGroupedRevenues_MHF_id INTEGER NOT NULL REFERENCES MHF (MHF_id),
    MHFGroupedRevenues_AFM VARCHAR(30),
    MHFGroupedRevenues_amount {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedRevenues_tax {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedRevenues_invoices INTEGER NOT NULL DEFAULT 0,
    MHFGroupedRevenues_note VARCHAR(20),
    MHFGroupedRevenues_date {{DATE}}
);
CREATE INDEX IX_MHFGroupedRevenues_MHF ON MHFGroupedRevenues (MHFGroupedRevenues_MHF_id);

CREATE TABLE MHFGroupedExpenses (
    MHFGroupedExpenses_id {{ID}},
    MHFGroupedExpenses_MHF_id INTEGER NOT NULL REFERENCES MHF (MHF_id),
    MHFGroupedExpenses_AFM VARCHAR(30),
    MHFGroupedExpenses_amount {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedExpenses_tax {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedExpenses_invoices INTEGER NOT NULL DEFAULT 0,
    MHFGroupedExpenses_note VARCHAR(20),
    MHFGroupedExpenses_nonObl VARCHAR(5),
    MHFGroupedExpenses_date {{DATE}}
);
CREATE INDEX IX_MHFGroupedExpenses_MHF ON MHFGroupedExpenses (MHFGroupedExpenses_MHF_id);

CREATE TABLE MHFGroupedCashRegisters (
    MHFGroupedCashRegisters_id {{ID}},
    MHFGroupedCashRegisters_MHF_id INTEGER NOT NULL REFERENCES MHF (MHF_id),
    MHFGroupedCashRegisters_cashreg_id VARCHAR(50),
    MHFGroupedCashRegisters_amount {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedCashRegisters_tax {{MONEY}} NOT NULL DEFAULT 0,
    MHFGroupedCashRegisters_date {{DATE}}
);
CREATE INDEX IX_MHFGroupedCashRegisters_MHF ON MHFGroupedCashRegisters (MHFGroupedCashRegisters_MHF_id);

CREATE TABLE MHFOtherExpenses (
    MHFOtherExpenses_id {{ID}},
    MHFOtherExpenses_MHF_id INTEGER NOT NULL REFERENCES MHF (MHF_id),
    MHFOtherExpenses_amount {{MONEY}} NOT NULL DEFAULT 0,
    MHFOtherExpenses_tax {{MONEY}} NOT NULL DEFAULT 0,
    MHFOtherExpenses_date {{DATE}}
);
CREATE INDEX IX_MHFOtherExpenses_MHF ON MHFOtherExpenses (MHFOtherExpenses_MHF_id);

CREATE TABLE MHFRevenueInvoices (
    MHFRevenueInvoices_id {{ID}},
    MHFRevenueInvoices_MHF_id INTEGER NOT NULL REFERENCES MHF (MHF_id),
    MHFRevenueInvoices_AFM VARCHAR(30),
    MHFRevenueInvoices_unique VARCHAR(50),
    MHFRevenueInvoices_amount {{MONEY}} NOT NULL DEFAULT 0,
    MHFRevenueInvoices_tax {{MONEY}} NOT NULL DEFAULT 0,
    MHFRevenueInvoices_note VARCHAR(20),
    MHFRevenueInvoices_date {{DATE}}
);
CREATE INDEX IX_MHFRevenueInvoices_MHF ON MHFRevenueInvoices (MHFRevenueInvoices_MHF_id);
