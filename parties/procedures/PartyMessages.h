#pragma once

// The communication queues the document and party screens fill: internal messages to a
// user and the user's pending SMS to parties.
#include "database/ProcedureDecl.h"

// An internal message from the acting user to `User2Remind` (a user of the same company).
KOVIRA_DECLARE_PROCEDURE(CreateMessage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Shop_id, in, Int, Shop, 0),
                         (User2Remind, required, Int, User),
                         (Title, in, QString, None, QString()),
                         (info, in, QString, None, QString()))
// Queues one pending SMS per listed party (an XML id list) for the acting user; a party
// already in the user's queue, or listed twice, is queued once. Parties of another company
// and parties that refuse SMS (Customer_smsDisable) are not queued. Returns how many rows
// were added; @Skipped how many of the distinct listed ids were not.
KOVIRA_DECLARE_PROCEDURE(Sms2SendInsert, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Customer_id, required, QString, None),
                         (Skipped, out, Int, None))
