-- The audiogram completed: each point carries its frequency label, and a point is one row
-- per test, ear and index, which a unique key now holds. Existing tests keep their points;
-- a repeated point keeps its first row, and a test missing points gets them at level 0, so
-- every test has its 24.
ALTER TABLE CustomersHearingsGrid ADD COLUMN CustomerHearingGrid_XLabels VARCHAR(20);

DELETE FROM CustomersHearingsGrid WHERE CustomerHearingGrid_id > (
    SELECT MIN(g.CustomerHearingGrid_id) FROM CustomersHearingsGrid g
    WHERE g.CustomerHearingGrid_CustomerHearing_id = CustomersHearingsGrid.CustomerHearingGrid_CustomerHearing_id
      AND g.CustomerHearingGrid_RL = CustomersHearingsGrid.CustomerHearingGrid_RL
      AND g.CustomerHearingGrid_X = CustomersHearingsGrid.CustomerHearingGrid_X);

CREATE TABLE HearingPointLabelsUpgrade (X INTEGER NOT NULL, XLabel VARCHAR(20) NOT NULL);
INSERT INTO HearingPointLabelsUpgrade (X, XLabel) VALUES
    (0, '0'), (1, '125'), (2, '250'), (3, '500'), (4, '1KHz'), (5, '2KHz'),
    (6, '3KHZ'), (7, '4KHz'), (8, '8KHz'), (9, '750'), (10, '1.5KHz'), (11, '6KHz');

UPDATE CustomersHearingsGrid SET CustomerHearingGrid_XLabels =
    (SELECT l.XLabel FROM HearingPointLabelsUpgrade l WHERE l.X = CustomersHearingsGrid.CustomerHearingGrid_X);

INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X,
                                   CustomerHearingGrid_XLabels, CustomerHearingGrid_Y)
    SELECT h.CustomerHearing_ID, e.RL, l.X, l.XLabel, 0
    FROM CustomersHearings h
    CROSS JOIN (SELECT 1 AS RL UNION ALL SELECT 2) e
    CROSS JOIN HearingPointLabelsUpgrade l
    WHERE NOT EXISTS (SELECT 1 FROM CustomersHearingsGrid g
                      WHERE g.CustomerHearingGrid_CustomerHearing_id = h.CustomerHearing_ID
                        AND g.CustomerHearingGrid_RL = e.RL AND g.CustomerHearingGrid_X = l.X)
    ORDER BY h.CustomerHearing_ID, e.RL, l.X;

DROP TABLE HearingPointLabelsUpgrade;

CREATE UNIQUE INDEX UX_CustomersHearingsGrid_Point
    ON CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X);
