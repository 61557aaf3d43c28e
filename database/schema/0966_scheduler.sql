-- The appointments of the calendar: one row per appointment, per recurring series (its
-- pattern) and per changed or deleted occurrence of a series (ParentID, RecurrenceIndex).
-- EventType: 0 single, 1 series pattern, 2 changed occurrence, 3 deleted occurrence.
-- RecurrenceInfo is the series' rule as text (docs/communication.md). The shop and user are
-- the last saver's; Scheduler_Version counts the saves, so a save over a newer row is refused.
CREATE TABLE IF NOT EXISTS Scheduler (
    ID {{ID}},
    ParentID INTEGER,
    EventType INTEGER NOT NULL DEFAULT 0,
    Start {{DATETIME}} NOT NULL,
    Finish {{DATETIME}} NOT NULL,
    Caption VARCHAR(255),
    Location VARCHAR(255),
    Message TEXT,
    LabelColor INTEGER,
    State INTEGER NOT NULL DEFAULT 0,
    Options INTEGER NOT NULL DEFAULT 0,
    RecurrenceIndex INTEGER,
    RecurrenceInfo VARCHAR(255),
    ReminderDate {{DATETIME}},
    ReminderMinutesBeforeStart INTEGER,
    ReminderResourcesData {{BLOB}},
    ResourceID INTEGER,
    ActualStart {{DATETIME}},
    ActualFinish {{DATETIME}},
    TaskCompleteField INTEGER,
    TaskIndexField INTEGER,
    TaskLinksField {{BLOB}},
    TaskStatusField INTEGER,
    Scheduler_Customer_id INTEGER,
    Scheduler_Salesman_id INTEGER,
    Scheduler_Shop_id INTEGER NOT NULL REFERENCES Shops (shop_id),
    Scheduler_User_id INTEGER NOT NULL,
    Scheduler_Version INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS IX_Scheduler_Shop_Start ON Scheduler (Scheduler_Shop_id, Start);
CREATE INDEX IF NOT EXISTS IX_Scheduler_User_Start ON Scheduler (Scheduler_User_id, Start);
CREATE INDEX IF NOT EXISTS IX_Scheduler_Parent ON Scheduler (ParentID);
