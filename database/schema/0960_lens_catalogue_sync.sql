-- What each company last took of each central price-list table: the highest central key
-- and the newest central stamp, kept as text at the central engine's full precision, so the
-- next run reads only rows added or changed since.
CREATE TABLE IF NOT EXISTS GlsSyncState (
    GlSyncState_Company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    GlSyncState_Table VARCHAR(50) NOT NULL,
    GlSyncState_Key BIGINT NOT NULL DEFAULT 0,
    GlSyncState_Stamp VARCHAR(40),
    PRIMARY KEY (GlSyncState_Company_id, GlSyncState_Table)
);
