-- Where prescriptions come from, shared by every company. A prescription points to one
-- origin (customerprescription_customerprescriptionfrom_id); the editor refuses the delete
-- of an origin that a prescription still names.
CREATE TABLE IF NOT EXISTS CustomersPrescriptionsFroms (
    CustomerPrescriptionFrom_id {{ID}},
    CustomerPrescriptionFrom_Title VARCHAR(200)
);

CREATE INDEX IF NOT EXISTS IX_CustomersPrescriptions_From ON CustomersPrescriptions (customerprescription_customerprescriptionfrom_id);
