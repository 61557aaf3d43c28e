-- Main database: each document or stand-alone movement uploaded from a local copy, keyed by
-- the copy's own id and the local static id. Two copies hand out the same local ids, so the
-- local id alone is no key. The row is written in the same transaction as the upload, so a
-- repeated upload finds it and posts nothing. Kind 1: a document, 2: a movement.
CREATE TABLE IF NOT EXISTS OfflineUploads (
    OfflineUpload_Workstation VARCHAR(64) NOT NULL,
    OfflineUpload_Kind INTEGER NOT NULL,
    OfflineUpload_LocalStaticID INTEGER NOT NULL,
    OfflineUpload_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    OfflineUpload_OnlineStaticID INTEGER NOT NULL DEFAULT 0,
    OfflineUpload_User_ID INTEGER,
    OfflineUpload_Date {{DATETIME}},
    PRIMARY KEY (OfflineUpload_Workstation, OfflineUpload_Kind, OfflineUpload_LocalStaticID)
);

-- Local database: the id of this copy, made once and renewed by each clean refresh (the
-- refresh may hand out local ids again). A text key: the refresh never copies the table.
CREATE TABLE IF NOT EXISTS OfflineWorkstation (
    OfflineWorkstation_Key VARCHAR(64) NOT NULL PRIMARY KEY
);
