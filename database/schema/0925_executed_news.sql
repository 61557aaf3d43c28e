-- The news items whose script ran on this database: one row per item, written in the
-- script's own transaction, so a second run (another user, the same moment) finds it.
CREATE TABLE ExecutedNews (
    ExecutedNew_id {{ID}},
    ExecutedNew_new_id INTEGER NOT NULL,
    ExecutedNew_user_id INTEGER NOT NULL,
    ExecutedNew_Date {{DATE}} NOT NULL,
    CONSTRAINT UQ_ExecutedNews_new UNIQUE (ExecutedNew_new_id)
);
