-- The eye-history questionnaire completed in place: every answer of the form as a column of
-- its own (the rows there keep theirs, the new answers start empty), and the default texts of
-- a new entry's remarks, shared by all companies. At most one text is the default: a unique
-- index over the rows that have it set. The columns follow optics/procedures/HistoryColumns.

ALTER TABLE customershistory ADD COLUMN history_fysicalcondition VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_xrhshfarmakwn VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_WearingLast VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_sports VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_skoposEksetashs VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_Epaggelma VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_lastExaminationDate VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_XrhshPC {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics1 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics2 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics3 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics4 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics5 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics6 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics7 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics8 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics9 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics10 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics11 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics12 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics13 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics14 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics15 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics16 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics17 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics18 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics19 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics20 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics21 {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_statistics22 VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_statistics23 VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_epipefykitides_r {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_epipefykitides_l {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_insomnia {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Drives {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_SakxaroCheck {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Sakxaro VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_XolisteriniCheck {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Xolisterini VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_ThiroeidhsCheck {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Thiroeidhs VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_ArtiriakiPieshCheck {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_ArtiriakiPiesh VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_PieshMatiouCheck {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_PieshMatiou VARCHAR(200);
ALTER TABLE customershistory ADD COLUMN history_EwkIgras_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_EwkIgras_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_EwkKsiras_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_EwkKsiras_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_DiavitikiAmf_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_DiavitikiAmf_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_MelaxrwstAmf_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_MelaxrwstAmf_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_NososStargardt_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_NososStargardt_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Nustagmos {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Katarraktis_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Katarraktis_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Glafkoma_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Glafkoma_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Apokollisi_R {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_Apokollisi_L {{BOOL}};
ALTER TABLE customershistory ADD COLUMN history_info TEXT;

CREATE TABLE IF NOT EXISTS CustomersHistoryTextDefaults (
    CustomerHistoryTextDefault_id {{ID}},
    CustomerHistoryTextDefault_Memo TEXT,
    CustomerHistoryTextDefault_Default {{BOOL}} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_CustomersHistoryTextDefaults_Default ON CustomersHistoryTextDefaults (CustomerHistoryTextDefault_Default)
    WHERE CustomerHistoryTextDefault_Default = 1;
