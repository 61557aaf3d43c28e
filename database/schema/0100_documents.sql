-- Sales and purchase documents: headers (one row per stored version), lines, charges,
-- additional (insurance) data and serial numbers, each with its per-user scratch twin.
-- Scratch rows carry the owner and a workstation slot (`…_session`), so two program
-- windows of one user, or two users, never touch each other's lines; a program that
-- ends abruptly leaves its rows for the next start on the same slot.

CREATE TABLE Vouchers (
    Voucher_id {{ID}},
    Voucher_StaticID INTEGER,
    Voucher_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    voucher_vouchercode_id INTEGER NOT NULL DEFAULT 0,
    voucher_number INTEGER,
    voucher_date {{DATE}},
    voucher_dateofdelivery {{DATE}},
    voucher_time {{DATETIME}},
    voucher_shopstorage_id INTEGER,
    voucher_shopstorage2Transfer_id INTEGER,
    voucher_Customer_ID INTEGER,
    voucher_customer_code VARCHAR(50),
    voucher_customer_name VARCHAR(200),
    voucher_customer_address VARCHAR(200),
    voucher_customer_district VARCHAR(100),
    voucher_customer_city VARCHAR(100),
    voucher_customer_zipcode VARCHAR(20),
    voucher_customer_branch_id INTEGER,
    voucher_vatstate_id INTEGER,
    voucher_salesman_id INTEGER,
    voucher_paymentway_id INTEGER,
    voucher_shipmentway_id INTEGER,
    voucher_payman_id INTEGER,
    voucher_whymove_id INTEGER,
    voucher_loadingPlace VARCHAR(200),
    voucher_DestinationPlace VARCHAR(200),
    voucher_info VARCHAR(1000),
    voucher_discount {{MONEY}} NOT NULL DEFAULT 0,
    voucher_netdiscountvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_expenses {{MONEY}} NOT NULL DEFAULT 0,
    voucher_expensesVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_ProductsNetValue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_ProductsVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_netvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_vatvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_totalvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucher_SumDetails {{QTY}} NOT NULL DEFAULT 0,
    Voucher_TotalValuePaid {{MONEY}} NOT NULL DEFAULT 0,
    Voucher_Currency_id INTEGER,
    Voucher_Isotimia NUMERIC(19,6),
    voucher_CurrencyNetvalue {{MONEY}},
    voucher_CurrencyVatvalue {{MONEY}},
    voucher_CurrencyTotalvalue {{MONEY}},
    voucher_manualUse {{BOOL}} NOT NULL DEFAULT 0,
    voucher_manualNetValue {{MONEY}},
    voucher_manualVatValue {{MONEY}},
    voucher_manualTotalValue {{MONEY}},
    voucher_EnvelopeNumber VARCHAR(50),
    voucher_FHM_Code VARCHAR(200),
    Voucher_sxetiko_id INTEGER,
    voucher_sxetika_id VARCHAR(1000),
    voucher_syndeomeno VARCHAR(200),
    voucher_User_ID INTEGER,
    voucher_VoucherStatus_id INTEGER,
    voucher_voucherstate_id INTEGER,
    voucher_offline {{BOOL}} NOT NULL DEFAULT 0,
    voucher_offLineID INTEGER,
    Voucher_myMode INTEGER NOT NULL DEFAULT 0,
    Voucher_Canceled INTEGER,
    Voucher_old_Customer_Balance {{MONEY}},
    Voucher_new_Customer_Balance {{MONEY}},
    Voucher_NetCost {{MONEY}},
    Voucher_MyData_Mark VARCHAR(100),
    Voucher_MyData_InvoiceUid VARCHAR(100),
    Voucher_MyData_ResponseCode VARCHAR(100),
    Voucher_MyData_SendDate {{DATE}},
    Voucher_MyData_CancelInvoice {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_Vouchers_Company_Date ON Vouchers (Voucher_Company_ID, voucher_date);
CREATE INDEX IX_Vouchers_Static ON Vouchers (Voucher_StaticID, Voucher_myMode);
CREATE INDEX IX_Vouchers_Customer ON Vouchers (voucher_Customer_ID);
CREATE INDEX IX_Vouchers_Code_Number ON Vouchers (voucher_vouchercode_id, voucher_shopstorage_id, voucher_number);

-- Lots of a product (the line's lot; serial numbers and lots have their own forms).
CREATE TABLE productsLots (
    ProductLot_id {{ID}},
    ProductLot_Product_id INTEGER NOT NULL,
    ProductLot_Code VARCHAR(100) NOT NULL,
    ProductLot_ExpireDate {{DATE}}
);
CREATE INDEX IX_productsLots_Product ON productsLots (ProductLot_Product_id, ProductLot_Code);

-- Stored lines. The unrounded VAT columns keep six decimals.
CREATE TABLE VouchersDetails (
    VoucherDetail_id {{ID}},
    voucherdetail_voucher_id INTEGER NOT NULL REFERENCES Vouchers (Voucher_id),
    voucherdetail_user_id INTEGER,
    voucherdetail_storage_id INTEGER,
    voucherdetail_product_id INTEGER NOT NULL DEFAULT 0,
    voucherdetail_productcode VARCHAR(100),
    voucherdetail_productdescription VARCHAR(400),
    voucherdetail_measures_id INTEGER,
    voucherdetail_quantity {{QTY}} NOT NULL DEFAULT 0,
    voucherdetail_productprice {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountpercentage {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountpercentage1 {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_netvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_vatstate_id INTEGER,
    voucherdetail_vatstate_percentage {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_VatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ProductVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ProductVatValueFloat NUMERIC(19,6) NOT NULL DEFAULT 0,
    voucherdetail_expenses {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ExpensesVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ExpensesVatValueFloat NUMERIC(19,6) NOT NULL DEFAULT 0,
    voucherdetail_finalPrice {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_calcFrom VARCHAR(20),
    voucherdetail_IsExpense {{BOOL}} NOT NULL DEFAULT 0,
    voucherdetail_convertedQ {{QTY}} NOT NULL DEFAULT 0,
    voucherdetail_productLot_id INTEGER,
    voucherdetail_BPused {{BOOL}} NOT NULL DEFAULT 0,
    voucherdetail_vatexclude_id INTEGER,
    voucherdetail_comments VARCHAR(1000),
    VoucherDetail_StaticID INTEGER,
    voucherdetail_offlineID INTEGER,
    voucherdetail_offlineStaticID INTEGER
);
CREATE INDEX IX_VouchersDetails_Voucher ON VouchersDetails (voucherdetail_voucher_id, VoucherDetail_id);
CREATE INDEX IX_VouchersDetails_Product ON VouchersDetails (voucherdetail_product_id);
CREATE INDEX IX_VouchersDetails_Static ON VouchersDetails (VoucherDetail_StaticID);

-- Scratch lines: the stored line's columns plus the owner, the workstation slot and the
-- source line of a copy. Blank lines (product 0) give the grid room for typing.
CREATE TABLE VouchersDetailsTemp (
    VoucherDetail_id {{ID}},
    voucherdetail_voucher_id INTEGER NOT NULL DEFAULT -1,
    voucherdetail_user_id INTEGER NOT NULL,
    voucherdetail_session VARCHAR(100) NOT NULL DEFAULT '',
    voucherdetail_storage_id INTEGER,
    voucherdetail_product_id INTEGER NOT NULL DEFAULT 0,
    voucherdetail_productcode VARCHAR(100),
    voucherdetail_productdescription VARCHAR(400),
    voucherdetail_measures_id INTEGER,
    voucherdetail_quantity {{QTY}} NOT NULL DEFAULT 0,
    voucherdetail_productprice {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountpercentage {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountpercentage1 {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_discountvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_netvalue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_vatstate_id INTEGER,
    voucherdetail_vatstate_percentage {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_VatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ProductVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ProductVatValueFloat NUMERIC(19,6) NOT NULL DEFAULT 0,
    voucherdetail_expenses {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ExpensesVatValue {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_ExpensesVatValueFloat NUMERIC(19,6) NOT NULL DEFAULT 0,
    voucherdetail_finalPrice {{MONEY}} NOT NULL DEFAULT 0,
    voucherdetail_calcFrom VARCHAR(20),
    voucherdetail_IsExpense {{BOOL}} NOT NULL DEFAULT 0,
    voucherdetail_convertedQ {{QTY}} NOT NULL DEFAULT 0,
    voucherdetail_productLot_id INTEGER,
    voucherdetail_BPused {{BOOL}} NOT NULL DEFAULT 0,
    voucherdetail_vatexclude_id INTEGER,
    voucherdetail_comments VARCHAR(1000),
    VoucherDetail_StaticID INTEGER,
    voucherdetail_oldStaticID INTEGER,
    voucherdetail_offlineID INTEGER,
    voucherdetail_offlineStaticID INTEGER
);
CREATE INDEX IX_VouchersDetailsTemp_Owner ON VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_voucher_id, VoucherDetail_id);

-- The VAT analysis of a stored document, one row per VAT state.
CREATE TABLE VouchersVats (
    VoucherVat_id {{ID}},
    VoucherVat_Voucher_id INTEGER NOT NULL,
    VoucherVat_NetValue {{MONEY}} NOT NULL DEFAULT 0,
    VoucherVat_Vatstate_Percentage {{MONEY}} NOT NULL DEFAULT 0,
    VoucherVat_VatValue {{MONEY}} NOT NULL DEFAULT 0,
    VoucherVat_VatState_id INTEGER,
    VoucherVat_VatState_BasicType INTEGER
);
CREATE INDEX IX_VouchersVats_Voucher ON VouchersVats (VoucherVat_Voucher_id);

CREATE TABLE VouchersCharges (
    vouchercharge_id {{ID}},
    vouchercharge_user_id INTEGER,
    vouchercharge_voucherstatic_id INTEGER NOT NULL,
    vouchercharge_charge_id INTEGER,
    vouchercharge_netvalue {{MONEY}} NOT NULL DEFAULT 0,
    vouchercharge_vatvalue {{MONEY}} NOT NULL DEFAULT 0,
    vouchercharge_finalprice {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_VouchersCharges_Static ON VouchersCharges (vouchercharge_voucherstatic_id);

CREATE TABLE VouchersChargesTemp (
    vouchercharge_id {{ID}},
    vouchercharge_user_id INTEGER NOT NULL,
    vouchercharge_session VARCHAR(100) NOT NULL DEFAULT '',
    vouchercharge_voucherstatic_id INTEGER,
    vouchercharge_charge_id INTEGER,
    vouchercharge_netvalue {{MONEY}} NOT NULL DEFAULT 0,
    vouchercharge_vatvalue {{MONEY}} NOT NULL DEFAULT 0,
    vouchercharge_finalprice {{MONEY}} NOT NULL DEFAULT 0
);
CREATE INDEX IX_VouchersChargesTemp_Owner ON VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session);

CREATE TABLE VouchersAdds (
    VoucherAdd_id {{ID}},
    VoucherAdd_user_id INTEGER,
    VoucherAdd_VoucherStatic_id INTEGER NOT NULL,
    VoucherAdd_Insurance_id INTEGER,
    VoucherAdd_MemberShipNo VARCHAR(100),
    VoucherAdd_InsurancePolicy_id INTEGER,
    VoucherAdd_InsurancePolicyClass_id INTEGER,
    VoucherAdd_Doctor_id INTEGER,
    VoucherAdd_PONumber VARCHAR(100),
    VoucherAdd_GRN VARCHAR(100),
    VoucherAdd_Employee_id INTEGER,
    VoucherAdd_DeliveryNote VARCHAR(100),
    VoucherAdd_Insurance_SupervisorCode VARCHAR(100),
    VoucherAdd_ApprovalAmount {{MONEY}},
    VoucherAdd_DeductableAmount {{MONEY}},
    VoucherAdd_DeductablePercentage {{MONEY}},
    VoucherAdd_DeductableLimit {{MONEY}},
    VoucherAdd_CustomerPayable {{MONEY}},
    VoucherAdd_Info VARCHAR(1000),
    VoucherAdd_ApprovalCode VARCHAR(100),
    VoucherAdd_InsurancePolicy VARCHAR(100),
    VoucherAdd_InsurancePolicyClass VARCHAR(100),
    VoucherAdd_InsurancePolicyCompany VARCHAR(100),
    VoucherAdd_InsurancePolicyNetwork VARCHAR(100)
);
CREATE UNIQUE INDEX UX_VouchersAdds_Static ON VouchersAdds (VoucherAdd_VoucherStatic_id);

CREATE TABLE VouchersAddsTemp (
    VoucherAdd_id {{ID}},
    VoucherAdd_user_id INTEGER NOT NULL,
    VoucherAdd_session VARCHAR(100) NOT NULL DEFAULT '',
    VoucherAdd_VoucherStatic_id INTEGER,
    VoucherAdd_Insurance_id INTEGER,
    VoucherAdd_MemberShipNo VARCHAR(100),
    VoucherAdd_InsurancePolicy_id INTEGER,
    VoucherAdd_InsurancePolicyClass_id INTEGER,
    VoucherAdd_Doctor_id INTEGER,
    VoucherAdd_PONumber VARCHAR(100),
    VoucherAdd_GRN VARCHAR(100),
    VoucherAdd_Employee_id INTEGER,
    VoucherAdd_DeliveryNote VARCHAR(100),
    VoucherAdd_Insurance_SupervisorCode VARCHAR(100),
    VoucherAdd_ApprovalAmount {{MONEY}},
    VoucherAdd_DeductableAmount {{MONEY}},
    VoucherAdd_DeductablePercentage {{MONEY}},
    VoucherAdd_DeductableLimit {{MONEY}},
    VoucherAdd_CustomerPayable {{MONEY}},
    VoucherAdd_Info VARCHAR(1000),
    VoucherAdd_ApprovalCode VARCHAR(100),
    VoucherAdd_InsurancePolicy VARCHAR(100),
    VoucherAdd_InsurancePolicyClass VARCHAR(100),
    VoucherAdd_InsurancePolicyCompany VARCHAR(100),
    VoucherAdd_InsurancePolicyNetwork VARCHAR(100)
);
CREATE UNIQUE INDEX UX_VouchersAddsTemp_Owner ON VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session);

CREATE TABLE VouchersSNs (
    VoucherSN_id {{ID}},
    VoucherSN_user_id INTEGER,
    VoucherSN_VoucherDetail_StaticID INTEGER,
    VoucherSN_Voucher_StaticID INTEGER NOT NULL,
    VoucherSN_Product_id INTEGER,
    VoucherSN_SerialNumber VARCHAR(200),
    VoucherSN_SNStatus_id INTEGER,
    VoucherSN_Date {{DATE}}
);
CREATE INDEX IX_VouchersSNs_Static ON VouchersSNs (VoucherSN_Voucher_StaticID);
CREATE INDEX IX_VouchersSNs_Serial ON VouchersSNs (VoucherSN_Product_id, VoucherSN_SerialNumber);

CREATE TABLE VouchersSNsTemp (
    VoucherSN_id {{ID}},
    VoucherSN_user_id INTEGER NOT NULL,
    VoucherSN_session VARCHAR(100) NOT NULL DEFAULT '',
    VoucherSN_VoucherDetail_StaticID INTEGER,
    VoucherSN_Voucher_StaticID INTEGER,
    VoucherSN_Product_id INTEGER,
    VoucherSN_SerialNumber VARCHAR(200),
    VoucherSN_SNStatus_id INTEGER,
    VoucherSN_Date {{DATE}}
);
CREATE INDEX IX_VouchersSNsTemp_Owner ON VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session);
