-- The claims staging of the outside claims system: five tables it reads as they stand,
-- keyed by the claim id (the document's Voucher_StaticID). They carry no company column:
-- the claim's document has it, and every procedure goes through the document.
CREATE TABLE IF NOT EXISTS DHSClaim_Header (
    ProIdclaim INTEGER NOT NULL,
    ProRequestDate {{DATETIME}},
    PatientName VARCHAR(100),
    PatientNo VARCHAR(20),
    MemberID VARCHAR(50),
    PreAuthID VARCHAR(50),
    DoctorName VARCHAR(500),
    specialty VARCHAR(1000),
    ClinicalData VARCHAR(4000),
    ClaimType CHAR(1),
    ReferInd {{BOOL}},
    EmerInd {{BOOL}},
    SubmitBy CHAR(1),
    PayTo CHAR(1),
    Temperature VARCHAR(15),
    RespiratoryRate INTEGER,
    BloodPressure VARCHAR(150),
    Height VARCHAR(15),
    Weight VARCHAR(15),
    Pulse INTEGER,
    InternalNotes VARCHAR(2000),
    CompanyCode VARCHAR(50),
    PolicyHolderName VARCHAR(100),
    PolicyHolderNo VARCHAR(50),
    Class VARCHAR(20),
    InvoiceNumber VARCHAR(20),
    InvoiceDate {{DATETIME}},
    TreatmentCountryCode VARCHAR(50),
    ClaimedAmount NUMERIC(13,5),
    ClaimedAmountSAR NUMERIC(13,5),
    TotalNetAmount NUMERIC(13,5),
    TotalDiscount NUMERIC(13,5),
    TotalDeductible NUMERIC(13,5),
    BenType VARCHAR(50),
    BenHead VARCHAR(50),
    BatchNo VARCHAR(20),
    BatchStartDate {{DATETIME}},
    BatchEndDate {{DATETIME}},
    PatientID VARCHAR(20),
    DOB {{DATETIME}},
    Age INTEGER,
    Nationality VARCHAR(100),
    DurationOFIllness INTEGER,
    ChiefComplaint VARCHAR(4000),
    MaritalStatus CHAR(2),
    PatientGender CHAR(2),
    VisitType VARCHAR(50),
    Plan_Type VARCHAR(40),
    MSVRef VARCHAR(50),
    UserID INTEGER,
    IssueNo VARCHAR(10),
    UserName VARCHAR(100),
    MobileNo VARCHAR(20),
    PMAUsername VARCHAR(50),
    DoctorCode INTEGER
);
-- One claim per document, whoever stages it at the same time.
CREATE UNIQUE INDEX IF NOT EXISTS UX_DHSClaim_Header_Claim ON DHSClaim_Header (ProIdclaim);

CREATE TABLE IF NOT EXISTS DHSService_Details (
    ServiceID INTEGER NOT NULL,
    itemRefernce VARCHAR(30),
    TreatmentFromDate {{DATETIME}},
    TreatmentToDate {{DATETIME}},
    NumberOfIncidents INTEGER,
    LineClaimedAmount NUMERIC(13,5),
    CoInsurance NUMERIC(13,5),
    CoPay NUMERIC(13,5),
    LineItemDiscount NUMERIC(13,5),
    NetAmount NUMERIC(13,5),
    ServiceCode VARCHAR(200),
    ServiceDescription VARCHAR(1000),
    MediCode VARCHAR(50),
    ToothNo VARCHAR(128),
    SubmissionReasonCode INTEGER,
    TreatmentTypeIndicator INTEGER,
    ServiceGategory VARCHAR(50),
    ProIdClaim INTEGER,
    VatIndicator {{BOOL}},
    VatPercentage NUMERIC(13,5),
    PatientVatAmount NUMERIC(13,5),
    NetVatAmount NUMERIC(13,5)
);
CREATE INDEX IF NOT EXISTS IX_DHSService_Details_Claim ON DHSService_Details (ProIdClaim, ServiceID);

CREATE TABLE IF NOT EXISTS DHS_Itemdetails (
    SerialNo INTEGER NOT NULL,
    ItemNumber INTEGER,
    RegularLenseType INTEGER,
    LenseSpecification VARCHAR(50),
    ContactLenses VARCHAR(10),
    Frame_LenseIndicator VARCHAR(10),
    NumberOfPairs INTEGER,
    ItemReferenceNumber VARCHAR(50),
    SubmissionReasonCode INTEGER,
    ProIdClaim INTEGER,
    ServiceRefNo INTEGER
);
CREATE INDEX IF NOT EXISTS IX_DHS_Itemdetails_Claim ON DHS_Itemdetails (ProIdClaim, SerialNo);

CREATE TABLE IF NOT EXISTS DHSDiagnosis_Details (
    DiagnosisID INTEGER,
    DiagnosisCode VARCHAR(50),
    DiagnosisDesc VARCHAR(200),
    ProIdClaim INTEGER
);
CREATE INDEX IF NOT EXISTS IX_DHSDiagnosis_Details_Claim ON DHSDiagnosis_Details (ProIdClaim, DiagnosisID);

CREATE TABLE IF NOT EXISTS DHS_OpticalVitalSign (
    SerialNo INTEGER NOT NULL,
    RightEyeSphere_Distance VARCHAR(50),
    RightEyeSphere_Near VARCHAR(50),
    RightEyeCylinder_Distance VARCHAR(50),
    RightEyeCylinder_Near VARCHAR(50),
    RightEyeAxis_Distance VARCHAR(50),
    RightEyeAxis_Near VARCHAR(50),
    RightEyePrism_Distance VARCHAR(50),
    RightEyePrism_Near VARCHAR(50),
    RightEye_VA_Distance VARCHAR(50),
    RightEye_VA_Near VARCHAR(50),
    RightEyePD_Distance VARCHAR(50),
    RightEyePD_Near VARCHAR(50),
    RightEyeBifocal VARCHAR(50),
    LeftEyeSphere_Distance VARCHAR(50),
    LeftEyeSphere_Near VARCHAR(50),
    LeftEyeCylinder_Distance VARCHAR(50),
    LeftEyeCylinder_Near VARCHAR(50),
    LeftEyeAxis_Distance VARCHAR(50),
    LeftEyeAxis_Near VARCHAR(50),
    LeftEyePrism_Distance VARCHAR(50),
    LeftEyePrism_Near VARCHAR(50),
    LeftEye_VA_Distance VARCHAR(50),
    LeftEye_VA_Near VARCHAR(50),
    LeftEyePD_Distance VARCHAR(50),
    LeftEyePD_Near VARCHAR(50),
    LeftEyeBifocal VARCHAR(50),
    Vertex VARCHAR(50),
    ProIdClaim INTEGER
);
CREATE INDEX IF NOT EXISTS IX_DHS_OpticalVitalSign_Claim ON DHS_OpticalVitalSign (ProIdClaim, SerialNo);

-- The insured documents of the list, found from the extra data's insurer.
CREATE INDEX IF NOT EXISTS IX_VouchersAdds_Insurance ON VouchersAdds (VoucherAdd_Insurance_id, VoucherAdd_VoucherStatic_id);
