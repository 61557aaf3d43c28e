-- The detached signature of the program file kept in Updates (the installer verifies it
-- before it writes anything), and the date order of the action log viewer.
ALTER TABLE Updates ADD COLUMN Update_EXE_Signature {{BLOB}};
CREATE INDEX IX_Logs_RealDate ON Logs (Log_RealDate, Log_id);
