-- The contact-lens wearing history of a prescription: one row per prescription, deleted
-- with it. The hours of daily use are a track-bar position 0 to 4 and the vision and comfort
-- marks positions 0 to 5; the store refuses others with a message, the checks keep any
-- other writer to the same ranges.
CREATE TABLE IF NOT EXISTS CustomersPrescriptionsCLHistories (
    CustomerPrescriptionCLHistory_id {{ID}},
    CustomerPrescriptionCLHistory_CustomerPrescription_id INTEGER NOT NULL REFERENCES CustomersPrescriptions (CustomerPrescription_id) ON DELETE CASCADE,
    CustomerPrescriptionCLHistory_yearsOfUse VARCHAR(100),
    CustomerPrescriptionCLHistory_age VARCHAR(100),
    CustomerPrescriptionCLHistory_DaysPerWeek VARCHAR(100),
    CustomerPrescriptionCLHistory_hoursDailyUse INTEGER CHECK (CustomerPrescriptionCLHistory_hoursDailyUse BETWEEN 0 AND 4),
    CustomerPrescriptionCLHistory_GlassesHoursDaily VARCHAR(100),
    CustomerPrescriptionCLHistory_StickyLenses INTEGER,
    CustomerPrescriptionCLHistory_HoursTillIrritation VARCHAR(100),
    CustomerPrescriptionCLHistory_Allergies VARCHAR(255),
    CustomerPrescriptionCLHistory_Medication VARCHAR(255),
    CustomerPrescriptionCLHistory_Job VARCHAR(255),
    CustomerPrescriptionCLHistory_Hoby VARCHAR(255),
    CustomerPrescriptionCLHistory_tearQuantity VARCHAR(100),
    CustomerPrescriptionCLHistory_typesOfLenses VARCHAR(255),
    CustomerPrescriptionCLHistory_Vision INTEGER CHECK (CustomerPrescriptionCLHistory_Vision BETWEEN 0 AND 5),
    CustomerPrescriptionCLHistory_Comfort INTEGER CHECK (CustomerPrescriptionCLHistory_Comfort BETWEEN 0 AND 5),
    CustomerPrescriptionCLHistory_Problems VARCHAR(1000),
    CustomerPrescriptionCLHistory_Liquid VARCHAR(255),
    CustomerPrescriptionCLHistory_RecommendedLens VARCHAR(255)
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_CustomersPrescriptionsCLHistories_Prescription ON CustomersPrescriptionsCLHistories (CustomerPrescriptionCLHistory_CustomerPrescription_id);
