-- Fixed-width text templates for character printers: a header, a detail line and a
-- footer, each a block of text lines with "@code" fields, and the fields each code
-- stands for. Shared by the companies (a document code names its template by id).
CREATE TABLE IF NOT EXISTS Print_Templates (
    Template_ID {{ID}},
    Template_Title VARCHAR(100),
    Template_Description TEXT,
    Template_Header TEXT,
    Template_Details TEXT,
    Template_Footer TEXT,
    Template_HeaderRows INTEGER NOT NULL DEFAULT 0,
    Template_DetailsRows INTEGER NOT NULL DEFAULT 0,
    Template_FooterRows INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS Print_Templates_Details (
    TemplateDetail_ID {{ID}},
    TemplateDetail_Template_ID INTEGER NOT NULL,
    TemplateDetail_FieldCode VARCHAR(50),
    TemplateDetail_FieldName VARCHAR(100),
    TemplateDetail_Description VARCHAR(300),
    TemplateDetail_Alignment VARCHAR(20) DEFAULT 'Αριστερή',
    TemplateDetail_Length INTEGER NOT NULL DEFAULT 0,
    TemplateDetail_isNumber {{BOOL}} NOT NULL DEFAULT 0,
    TemplateDetail_Decimals {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_Print_Templates_Details_Template ON Print_Templates_Details (TemplateDetail_Template_ID);
