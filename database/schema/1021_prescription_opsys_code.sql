-- The Opsys import looks each job code up among the prescriptions before it files it.
CREATE INDEX IF NOT EXISTS IX_CustomersPrescriptions_OpsysCode ON CustomersPrescriptions (customerprescription_opsysCode);
