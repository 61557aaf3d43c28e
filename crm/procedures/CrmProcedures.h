#pragma once

// The writes of the CRM log (a customer's activities and contact persons) and of the
// remarks' comment threads: each one procedure, its ids checked against the acting company.
#include "database/ProcedureDecl.h"

namespace kovira::crm {
// The refusals of the CRM writes, as the return value (nothing written).
enum CrmRefusal {
    CrmNextBeforeDate = -1, // the next contact is dated before the contact itself
    CrmForeignContact = -2, // a contact person of another customer
    CrmNotFound = -3,       // the row is gone or belongs to another customer
    CrmNoDate = -4,         // an activity without its date
    CrmInUse = -5,          // a contact person that activities name
    CrmNotAuthor = -6,      // a comment of another user
    CrmEmptyComment = -7,   // a comment without text
};
} // namespace kovira::crm

// Stores one activity of a customer. @CustomerCrmApp_id 0 inserts and returns the new id;
// another id rewrites that activity of the customer. When the acting user has a default
// salesman and UnlockCRMSalesman is 0, a new activity takes the default salesman whatever
// was given and an edit keeps the salesman it has.
KOVIRA_DECLARE_PROCEDURE(CustomerCrmAppStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerCrmApp_id, in, Int, CustomerCrmApp, 0),
                         (Customer_id, required, Int, Customer),
                         (Date, in, QDate, None, QVariant()),
                         (AppType_id, in, Int, None, QVariant()),
                         (Contact_id, in, Int, CustomerCrmContact, QVariant()),
                         (Salesman_id, in, Int, Salesman, QVariant()),
                         (Cat1_id, in, Int, None, QVariant()),
                         (Cat2_id, in, Int, None, QVariant()),
                         (Cat3_id, in, Int, None, QVariant()),
                         (Cat4_id, in, Int, None, QVariant()),
                         (Info, in, QString, None, QString()),
                         (NextAppDate, in, QDate, None, QVariant()),
                         (NextAppType_id, in, Int, None, QVariant()),
                         (NextContact_id, in, Int, CustomerCrmContact, QVariant()),
                         (NextApp_Info, in, QString, None, QString()))
// Deletes one activity of the company. Returns 1, or 0 when there is none.
KOVIRA_DECLARE_PROCEDURE(Delete_CustomerCrmApp, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerCrmApp_id, required, Int, CustomerCrmApp))
// Stores one contact person of a customer (0 inserts and returns the new id).
KOVIRA_DECLARE_PROCEDURE(CustomerCrmContactStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerCrmContact_id, in, Int, CustomerCrmContact, 0),
                         (Customer_id, required, Int, Customer),
                         (Name, in, QString, None, QString()),
                         (Position, in, QString, None, QString()),
                         (Phone1, in, QString, None, QString()),
                         (Phone2, in, QString, None, QString()),
                         (InsidePhone, in, QString, None, QString()))
// Deletes one contact person; refused (CrmInUse) while activities name him. Returns 1 or 0.
KOVIRA_DECLARE_PROCEDURE(CustomerCrmContactDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerCrmContact_id, required, Int, CustomerCrmContact))
// Adds a comment to a remark (@CustomerCommentDetail_id 0, returns the new id), its author
// the acting user and its time now; another id rewrites the text and state of the acting
// user's own comment of that remark.
KOVIRA_DECLARE_PROCEDURE(CustomerCommentDetailStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CustomerCommentDetail_id, in, Int, CustomerCommentDetail, 0),
                         (CustomerComment_id, required, Int, CustomerComment),
                         (Text, in, QString, None, QString()),
                         (Type_id, in, Int, None, QVariant()))
// Deletes one comment of the acting user. Returns 1, 0 when there is none, CrmNotAuthor
// for another user's comment.
KOVIRA_DECLARE_PROCEDURE(CustomerCommentDetailDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerCommentDetail_id, required, Int, CustomerCommentDetail))
