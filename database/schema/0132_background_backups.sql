-- The program's own record of database backups: the backup writes a row when it ends,
-- and the age check reads the newest one.
CREATE TABLE IF NOT EXISTS BackupHistory (
    BackupHistory_id {{ID}},
    BackupHistory_FinishDate {{DATETIME}} NOT NULL,
    BackupHistory_File VARCHAR(1000),
    BackupHistory_User_id INTEGER
);
CREATE INDEX IF NOT EXISTS IX_BackupHistory_Finish ON BackupHistory (BackupHistory_FinishDate);
