-- The images of a prescription: scanned pages and copies of files, kept under the
-- workstation's PrescriptionImages/<customer code>/. The location is relative to that folder
-- (never a full path or one that leaves it); the remark is the user's.
CREATE TABLE IF NOT EXISTS CustomersPrescriptionsImages (
    CustomerPrescriptionImage_id {{ID}},
    CustomerPrescriptionImage_CustomerPrescription_id INTEGER NOT NULL REFERENCES CustomersPrescriptions (CustomerPrescription_id),
    CustomerPrescriptionImage_Location VARCHAR(400) NOT NULL,
    CustomerPrescriptionImage_Info TEXT
);
CREATE INDEX IF NOT EXISTS IX_CustomersPrescriptionsImages_Prescription ON CustomersPrescriptionsImages (CustomerPrescriptionImage_CustomerPrescription_id);
