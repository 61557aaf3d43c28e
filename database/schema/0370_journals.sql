-- Journals: named sets of movement kinds of one sort, owned by a company, that reports take
-- as a filter. One header and one line table per sort, all of one pattern; the lines
-- belong to the company of their journal and go with it.
CREATE TABLE CalendarsStorages (
    CalendarStorage_id {{ID}},
    CalendarStorage_title VARCHAR(200),
    CalendarStorage_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsStorages_Company ON CalendarsStorages (CalendarStorage_company_id);
CREATE TABLE CalendarsStoragesDetails (
    CalendarStorageDetail_id {{ID}},
    CalendarStorageDetail_CalendarStorage_id INTEGER NOT NULL REFERENCES CalendarsStorages (CalendarStorage_id),
    CalendarStorageDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id)
);
CREATE INDEX IX_CalendarsStoragesDetails_Journal ON CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id);
CREATE TABLE CalendarsCustomers (
    CalendarCustomer_id {{ID}},
    CalendarCustomer_title VARCHAR(200),
    CalendarCustomer_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsCustomers_Company ON CalendarsCustomers (CalendarCustomer_company_id);
CREATE TABLE CalendarsCustomersDetails (
    CalendarCustomerDetail_id {{ID}},
    CalendarCustomerDetail_CalendarCustomer_id INTEGER NOT NULL REFERENCES CalendarsCustomers (CalendarCustomer_id),
    CalendarCustomerDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id),
    CalendarCustomerDetail_proshmo VARCHAR(1)
);
CREATE INDEX IX_CalendarsCustomersDetails_Journal ON CalendarsCustomersDetails (CalendarCustomerDetail_CalendarCustomer_id, CalendarCustomerDetail_transaction_id);
CREATE TABLE CalendarsSuppliers (
    CalendarSupplier_id {{ID}},
    CalendarSupplier_title VARCHAR(200),
    CalendarSupplier_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsSuppliers_Company ON CalendarsSuppliers (CalendarSupplier_company_id);
CREATE TABLE CalendarsSuppliersDetails (
    CalendarSupplierDetail_id {{ID}},
    CalendarSupplierDetail_CalendarSupplier_id INTEGER NOT NULL REFERENCES CalendarsSuppliers (CalendarSupplier_id),
    CalendarSupplierDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id),
    CalendarSupplierDetail_proshmo VARCHAR(1)
);
CREATE INDEX IX_CalendarsSuppliersDetails_Journal ON CalendarsSuppliersDetails (CalendarSupplierDetail_CalendarSupplier_id, CalendarSupplierDetail_transaction_id);
CREATE TABLE CalendarsLogariasmoi (
    CalendarLogariasmoi_id {{ID}},
    CalendarLogariasmoi_title VARCHAR(200),
    CalendarLogariasmoi_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsLogariasmoi_Company ON CalendarsLogariasmoi (CalendarLogariasmoi_company_id);
CREATE TABLE CalendarsLogariasmoiDetails (
    CalendarLogariasmoiDetail_id {{ID}},
    CalendarLogariasmoiDetail_CalendarLogariasmoi_id INTEGER NOT NULL REFERENCES CalendarsLogariasmoi (CalendarLogariasmoi_id),
    CalendarLogariasmoiDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id)
);
CREATE INDEX IX_CalendarsLogariasmoiDetails_Journal ON CalendarsLogariasmoiDetails (CalendarLogariasmoiDetail_CalendarLogariasmoi_id, CalendarLogariasmoiDetail_transaction_id);
CREATE TABLE CalendarsSales (
    CalendarSale_id {{ID}},
    CalendarSale_title VARCHAR(200),
    CalendarSale_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsSales_Company ON CalendarsSales (CalendarSale_company_id);
CREATE TABLE CalendarsSalesDetails (
    CalendarSaleDetail_id {{ID}},
    CalendarSaleDetail_CalendarSale_id INTEGER NOT NULL REFERENCES CalendarsSales (CalendarSale_id),
    CalendarSaleDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id)
);
CREATE INDEX IX_CalendarsSalesDetails_Journal ON CalendarsSalesDetails (CalendarSaleDetail_CalendarSale_id, CalendarSaleDetail_transaction_id);
CREATE TABLE CalendarsBuys (
    CalendarBuy_id {{ID}},
    CalendarBuy_title VARCHAR(200),
    CalendarBuy_company_id INTEGER NOT NULL REFERENCES Companies (company_id)
);
CREATE INDEX IX_CalendarsBuys_Company ON CalendarsBuys (CalendarBuy_company_id);
CREATE TABLE CalendarsBuysDetails (
    CalendarBuyDetail_id {{ID}},
    CalendarBuyDetail_CalendarBuy_id INTEGER NOT NULL REFERENCES CalendarsBuys (CalendarBuy_id),
    CalendarBuyDetail_transaction_id INTEGER NOT NULL REFERENCES Transactions (transaction_id)
);
CREATE INDEX IX_CalendarsBuysDetails_Journal ON CalendarsBuysDetails (CalendarBuyDetail_CalendarBuy_id, CalendarBuyDetail_transaction_id);
