-- Record layouts of the ledger-link files, as data: one row per field of a line, in order.
-- A field is a column of the export's rows (a fixed list the code knows; no SQL); Width 0
-- writes the value as it is, a width cuts or pads it (Align 'L' or 'R', with Pad); Format is
-- a date pattern for dates and the decimal separator for amounts; Separator follows the
-- field, except after the last. A general-ledger software without rows of its own uses the
-- rows of software 0, the shipped default of each file.

CREATE TABLE GLExportLayouts (
    GLExportLayout_id {{ID}},
    GLExportLayout_File VARCHAR(40) NOT NULL,
    GLExportLayout_Software INTEGER NOT NULL DEFAULT 0,
    GLExportLayout_Position INTEGER NOT NULL,
    GLExportLayout_Field VARCHAR(40) NOT NULL,
    GLExportLayout_Width INTEGER NOT NULL DEFAULT 0,
    GLExportLayout_Align VARCHAR(1) NOT NULL DEFAULT 'L',
    GLExportLayout_Pad VARCHAR(1) NOT NULL DEFAULT ' ',
    GLExportLayout_Format VARCHAR(20),
    GLExportLayout_Separator VARCHAR(5) NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX UX_GLExportLayouts ON GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position);

-- General-ledger documents: fields separated by ';', amounts with a comma.
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 1, 'date', 'dd/MM/yyyy', ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 2, 'VoucherNumber', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 3, 'GLCode', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 4, 'Transaction_accCode', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 5, 'Name', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 6, 'Xrewsh', ',', ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExport', 0, 7, 'Pistwsh', ',', '');

-- Accounts: fixed widths (ledger code 20, code 15, name 40, VAT number 12).
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Width) VALUES ('GLExportCustomers', 0, 1, 'Customer_GLCode', 20);
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Width) VALUES ('GLExportCustomers', 0, 2, 'Customer_Code', 15);
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Width) VALUES ('GLExportCustomers', 0, 3, 'Name', 40);
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Width) VALUES ('GLExportCustomers', 0, 4, 'AFM', 12);

-- Revenue-and-expense books: fields separated by ';', the net value with a comma.
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 1, 'date', 'dd/MM/yyyy', ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 2, 'VoucherNumber', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 3, 'GLCode', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 4, 'Customer_GLCode', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 5, 'Transaction_accCode', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 6, 'Name', NULL, ';');
INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field, GLExportLayout_Format, GLExportLayout_Separator) VALUES ('GLExportEsodaEksoda', 0, 7, 'CustomerTransaction_NetValue', ',', '');
