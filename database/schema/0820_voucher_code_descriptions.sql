-- The rules a document code may give its lines' descriptions, by the number the line
-- pricing reads (an empty rule takes the user's default).
CREATE TABLE IF NOT EXISTS VouchersCodesProductsDescriptions (
    VoucherCodeProductDescription_id INTEGER PRIMARY KEY,
    VoucherCodeProductDescription_Title VARCHAR(100) NOT NULL
);
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (1, 'Περιγραφή');
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (2, 'Εναλλακτική περιγραφή');
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (3, 'Κατηγορία / Τύπος / Περιγραφή');
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (4, 'Τύπος / Περιγραφή');
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (5, 'Κατηγορία');
INSERT INTO VouchersCodesProductsDescriptions (VoucherCodeProductDescription_id, VoucherCodeProductDescription_Title) VALUES (6, 'Κατηγορία / Τύπος');
