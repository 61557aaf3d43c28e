#pragma once

// The insurer master's writes. Insurers and their contacts, policies, classes, sub-companies
// and dispatched documents are shared by every company of the database; the customer group
// is the acting company's own (tables::insurerCustomerGroup), and contracts and branch codes
// name a product or a shop, so a company lists and writes only those of its own.
#include "database/ProcedureDecl.h"

#include <QStringList>

namespace kovira::optics {

// The form key of the insurer master's rights.
inline QString insurersFormName() { return QStringLiteral("Insurances_edit_form"); }
// The type-2 right that shows the stored approval-site password on the card.
inline QString insurerShowPasswordRight() { return QStringLiteral("ShowPassword"); }

// The child lists of the card, in the form's order.
enum class InsurerList { Contacts = 1, Policies, Classes, Subs, Contracts, BranchCodes, Dispatched };

struct InsurerListSpec {
    InsurerList list;
    QString table;
    QString key;
    QString parent;         // the insurer column, or for classes the policy column
    QStringList columns;    // the columns a row writes, besides key and parent
    QString deleteProcedure;
    QString deleteKeyParam; // "@InsuranceContact_id"
};
const QList<InsurerListSpec> &insurerLists();
const InsurerListSpec &insurerList(InsurerList list);

// The card's columns the store writes (never the id, the credentials or the row version).
const QStringList &insurerCardColumns();

// Return values of Store_Insurance.
enum InsurerStoreResult {
    InsurerStored = 1,
    InsurerNoTitle = 2,
    InsurerNoGroup = 3,
    InsurerDuplicateTitle = 4,
    InsurerChanged = 5,   // another user stored the insurer since it was read
    InsurerNoRight = 6,
    InsurerNotFound = 7,
    InsurerDuplicatePolicy = 8,
    InsurerBadLogo = 9,
};

} // namespace kovira::optics

// @Values: the card's columns (insurerCardColumns). @Password: the sealed password with
// @Password_Action 1, cleared with 2, kept with 0; @SupervisorCode the typed code with
// @SupervisorCode_Action 1 (stored as its salted hash), cleared with 2. @Children: a JSON
// array of {"list": n, "id": key or 0, "values": {column: value}}, written after the card in
// the same transaction through Store_InsuranceChild. @Store_Card 0 writes the children only.
KOVIRA_DECLARE_PROCEDURE(Store_Insurance, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Insurance_id, in, Int, None, 0),
                         (Insurance_RowVersion, in, Int, None, 0),
                         (Store_Card, in, Int, None, 1),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (Password, in, QString, None, QString()),
                         (Password_Action, in, Int, None, 0),
                         (SupervisorCode, in, QString, None, QString()),
                         (SupervisorCode_Action, in, Int, None, 0),
                         (Children, in, QString, None, QString()),
                         (New_Insurance_id, out, Int, None),
                         (New_RowVersion, out, Int, None))
// One row of a child list of an insurer (@Parent_id: the insurer, or the policy of a class).
// 1 written; 0 the row is not of that insurer or names another company's shop or product;
// 8 a policy number the insurer already has.
KOVIRA_DECLARE_PROCEDURE(Store_InsuranceChild, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (List, required, Int, None),
                         (Parent_id, required, Int, None),
                         (Row_id, in, Int, None, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (New_Row_id, out, Int, None))
// The rows of one child list of an insurer (@Parent_id: the insurer, or the policy of the
// classes), with the shown titles of their shop, product or sub-company. Contracts and
// branch codes: only those of the acting company's products and shops.
KOVIRA_DECLARE_PROCEDURE(SelectInsuranceList, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (List, required, Int, None),
                         (Parent_id, required, Int, None))
// The stored sealed password, for a user who holds the right to see it (else returns 0).
KOVIRA_DECLARE_PROCEDURE(Select_InsurancePassword, Company,
                         (User_id, required, Int, ActingUser),
                         (Insurance_id, required, Int, None),
                         (Password, out, QString, None))
// A branch-code row, with the shop's name as its code, for every shop of the acting company
// that has none for the insurer. @Added: how many.
KOVIRA_DECLARE_PROCEDURE(Import_InsuranceShops, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Insurance_id, required, Int, None),
                         (Added, out, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_Insurance, Company,
                         (User_id, required, Int, ActingUser),
                         (Insurance_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsuranceContact, Company,
                         (User_id, required, Int, ActingUser),
                         (InsuranceContact_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsurancePolicies, Company,
                         (User_id, required, Int, ActingUser),
                         (InsurancePolicy_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsurancePoliciesClass, Company,
                         (User_id, required, Int, ActingUser),
                         (InsurancePolicyClass_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsuranceSub, Company,
                         (User_id, required, Int, ActingUser),
                         (InsuranceSub_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsuranceContract, Company,
                         (User_id, required, Int, ActingUser),
                         (InsuranceContract_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsuranceBranchCode, Company,
                         (User_id, required, Int, ActingUser),
                         (InsuranceBranchCode_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_InsuranceDispatchedDocument, Company,
                         (User_id, required, Int, ActingUser),
                         (InsuranceDispatchedDocument_id, required, Int, None))
