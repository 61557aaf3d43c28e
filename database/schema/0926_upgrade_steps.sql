-- The follow-up steps of an upgrade, one row per step and version it was done for: a
-- second run of the same upgrade finds them and changes nothing.
CREATE TABLE UpgradeSteps (
    UpgradeStep_id {{ID}},
    UpgradeStep_name VARCHAR(100) NOT NULL,
    UpgradeStep_version VARCHAR(10) NOT NULL,
    UpgradeStep_done {{DATETIME}} NOT NULL,
    CONSTRAINT UQ_UpgradeSteps UNIQUE (UpgradeStep_name, UpgradeStep_version)
);
