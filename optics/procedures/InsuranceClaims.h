#pragma once

// The insurance documents list and the claims staging of the outside claims system. The
// claim id is the document's static id; every procedure reaches a claim through its
// document, so a company lists, stages, corrects and deletes only its own claims. The rules
// are in docs/optics.md.
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kovira::optics {

// The form key of the list's rights: staging and corrections are its Store, a claim's
// delete its Delete.
inline QString insuranceDocumentsFormName() { return QStringLiteral("Vouchers_ViewInsurances_Form"); }

// The installation's fixed values of every claim (kovira.ini, [Claims]).
struct ClaimsProfile {
    QString companyCode, countryCode, benType, benHead, diagnosisCode, diagnosisText;
    // Empty when every value is there, else the Greek message naming the missing ones.
    QString missing() const;
};

// An amount spread over n lines, each rounded to cents and the remainder on the last, so
// the lines add up to the amount (100.00 over 3: 33.33, 33.33, 33.34). Empty for n < 1.
QList<Money> spreadToCents(Money amount, int n);

// The claims system's sex code: "M", "F" or empty, from any spelling the card keeps.
QString claimGender(const QVariant &sex);

// "SELECT <the list's columns> FROM VouchersAdds va JOIN Vouchers v …", the statement
// Vouchers_ViewInsurances completes with its conditions (the bench compares against it).
QString insuranceListSelect();

// The five staging tables in the order staging writes and deletes them.
const QStringList &claimTables();

// The detail lists of a claim (DHS_SelectClaimDetails @List, DHS_CorrectClaim @List; 0 is
// the header), with the key of a row and the columns a correction may not change.
struct ClaimList {
    int list;
    QString table, key;
    QStringList readOnly;
};
const QList<ClaimList> &claimLists();
// The list of that number; null for none.
const ClaimList *claimList(int list);

// Results of a batch's rows (DHS_StageBatch).
enum ClaimStageResult { ClaimStaged = 1, ClaimNoApproval = -1, ClaimOtherCompany = -2 };

} // namespace kovira::optics

// The insured sales documents of the acting company in its visible shops. A null id or date
// is any; @VoucherCodes_String the checked types (digits and commas), empty for all; the
// insurer null lists every insured document.
KOVIRA_DECLARE_PROCEDURE(Vouchers_ViewInsurances, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (VoucherCode_id, in, Int, VoucherCode),
                         (VoucherCodes_String, in, QString, VoucherCodeList, QString()),
                         (Date1, in, QDateTime, None),
                         (Date2, in, QDateTime, None),
                         (Shop_ID, in, Int, Shop),
                         (Insurance_ID, in, Int, None),
                         (VoucherState_ID, in, Int, None))
// The claim of one document, written again from the document. 1 staged; -1 no approval
// amount (nothing changed). The profile's values are the installation's fixed values.
KOVIRA_DECLARE_PROCEDURE(DHS_FillTablesWithOneVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (BatchNo, required, QString, None),
                         (BatchStartDate, required, QDateTime, None),
                         (BatchEndDate, required, QDateTime, None),
                         (CompanyCode, in, QString, None, QString()),
                         (CountryCode, in, QString, None, QString()),
                         (BenType, in, QString, None, QString()),
                         (BenHead, in, QString, None, QString()),
                         (DiagnosisCode, in, QString, None, QString()),
                         (DiagnosisDesc, in, QString, None, QString()))
KOVIRA_DECLARE_PROCEDURE(DHS_DeleteOneVoucher, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic))
// A batch of documents (@Voucher_StaticIDs, digits and commas), one transaction: every
// document's lengths are checked first, and one that does not fit stages nothing. A row per
// document: Voucher_StaticID, Parastatiko, Result (ClaimStageResult).
KOVIRA_DECLARE_PROCEDURE(DHS_StageBatch, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticIDs, required, QString, None),
                         (BatchNo, required, QString, None),
                         (BatchStartDate, required, QDateTime, None),
                         (BatchEndDate, required, QDateTime, None),
                         (CompanyCode, in, QString, None, QString()),
                         (CountryCode, in, QString, None, QString()),
                         (BenType, in, QString, None, QString()),
                         (BenHead, in, QString, None, QString()),
                         (DiagnosisCode, in, QString, None, QString()),
                         (DiagnosisDesc, in, QString, None, QString()))
// The claims of the acting company's documents dated in the range; with @Voucher_StaticIDs
// given, those of the listed documents whatever their date.
KOVIRA_DECLARE_PROCEDURE(DHS_SelectClaims, Company,
                         (User_id, required, Int, ActingUser),
                         (Date1, in, QDateTime, None),
                         (Date2, in, QDateTime, None),
                         (Voucher_StaticIDs, in, QString, None, QString()))
// One detail list (claimLists, 1 to 4) of a claim.
KOVIRA_DECLARE_PROCEDURE(DHS_SelectClaimDetails, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (List, required, Int, None))
// A correction of one row of a claim (@List 0 the header, else its key @Row_id): the values
// by column. The claim id, the request date and a row's key stay. 1 written; 0 no such row.
KOVIRA_DECLARE_PROCEDURE(DHS_CorrectClaim, Company,
                         (User_id, required, Int, ActingUser),
                         (Voucher_StaticID, required, Int, VoucherStatic),
                         (List, required, Int, None),
                         (Row_id, in, Int, None, 0),
                         (Values, required, QVariantMap, Record))
