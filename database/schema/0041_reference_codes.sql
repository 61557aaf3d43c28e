-- Numbering code templates: a named counter (the last number used) and its segments.
CREATE TABLE codes (
    Code_ID {{ID}},
    Code_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Code_Title VARCHAR(200),
    Code_Type INTEGER,
    Code_LastUsed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_codes_Company ON codes (Code_Company_ID);

CREATE TABLE codesDetails (
    CodeDetail_ID {{ID}},
    CodeDetail_Code_ID INTEGER NOT NULL REFERENCES codes (Code_ID),
    CodeDetail_FieldOrder INTEGER,
    CodeDetail_FieldName VARCHAR(100),
    CodeDetail_FieldLength INTEGER,
    CodeDetail_FieldType VARCHAR(100),
    CodeDetail_FieldChar VARCHAR(100)
);
CREATE INDEX IX_codesDetails_Code ON codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder);

-- Prefix mode: one counter (the last number used) per company and prefix.
CREATE TABLE codesPrefixes (
    CodePrefix_id {{ID}},
    CodePrefix_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    CodePrefix_BeginWith VARCHAR(100) NOT NULL,
    CodePrefix_LastUsed INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_codesPrefixes ON codesPrefixes (CodePrefix_Company_ID, CodePrefix_BeginWith);
