-- The supplier catalogue files run through the import window, one row per file and run: who,
-- which file, the day and the supplier kind. The history the window shows and deletes.
CREATE TABLE ImportedFiles (
    ImportedFile_id {{ID}},
    ImportedFile_user INTEGER NOT NULL REFERENCES Security_Users (Security_User_id),
    ImportedFile_path VARCHAR(1000) NOT NULL,
    ImportedFile_dateImported {{DATE}} NOT NULL,
    ImportedFile_Identity INTEGER NOT NULL
);
CREATE INDEX IX_ImportedFiles_Identity ON ImportedFiles (ImportedFile_Identity, ImportedFile_user);
