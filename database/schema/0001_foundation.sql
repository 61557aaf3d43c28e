-- The action log every form writes through the shared log routine.
CREATE TABLE Logs (
    Log_id {{ID}},
    Log_User_id INTEGER NOT NULL,
    Log_RealDate {{DATETIME}} NOT NULL,
    Log_Description VARCHAR(4000) NOT NULL
);
CREATE INDEX IX_Logs_User_Date ON Logs (Log_User_id, Log_RealDate);
