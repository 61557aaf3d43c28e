#pragma once

// The writes of the contact reminders and the internal messages: each one procedure in one
// transaction, kept to the acting company by its own conditions.
#include "database/ProcedureDecl.h"

namespace kovira::crm {
// The refusals of a store, as the return value.
enum ReminderRefusal { NoAssignees = -1, BadRepetition = -2, BothWays = -3, NotFound = -4 };
// What an acknowledgement did (ReminderAcknowledge's return value).
enum AcknowledgeResult { AckNothing = 0, AckMarked = 1, AckRepetitionDone = 2, AckSpent = 3 };
} // namespace kovira::crm

// Stores one reminder and its assignees (a comma list of user ids of the acting company)
// at once. @ReminderAppointment_id 0 inserts (the shop is the acting user's @Shop_id) and
// returns the new id; another id rewrites that reminder of the company and its assignee
// list (a kept assignee keeps his mark). Refused with nothing written: no assignee (-1),
// fewer than one repetition (-2), a one-time date together with repetitions (-3), a
// reminder that is not the company's (-4). An assignee of another company fails the call.
KOVIRA_DECLARE_PROCEDURE(ReminderStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Shop_id, in, Int, Shop, QVariant()),
                         (ReminderAppointment_id, in, Int, None, 0),
                         (Customer_id, in, Int, Customer, QVariant()),
                         (DateStart, in, QDateTime, None, QVariant()),
                         (RemindDate, in, QDateTime, None, QVariant()),
                         (times, in, Int, None, 1),
                         (DaysSnooze, in, Int, None, 0),
                         (remindme, in, Bool, None, true),
                         (info, in, QString, None, QString()),
                         (Users, required, QString, None))
// Deletes one reminder of the company with its assignees. Returns 1, or 0 when none.
KOVIRA_DECLARE_PROCEDURE(ReminderDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (ReminderAppointment_id, required, Int, None))
// The acting user's acknowledgement of the current repetition, with the reminder's row
// locked: his mark; when every assignee is marked, one repetition fewer, one more done and
// the marks cleared; at none left the reminder deleted. Returns an AcknowledgeResult.
KOVIRA_DECLARE_PROCEDURE(ReminderAcknowledge, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (ReminderAppointment_id, required, Int, None))
// Stores one internal message and its recipients (a comma list of user ids of the company,
// each "id" or "id:1" for one already notified). The saver becomes the author. 0 inserts
// (dated @Message_Date, in the acting user's @Shop_id) and returns the new id. Refused
// (-1, nothing written) without recipients; -4 for a message not of the company.
KOVIRA_DECLARE_PROCEDURE(MessageStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Shop_id, in, Int, Shop, QVariant()),
                         (Message_id, in, Int, None, 0),
                         (Message_Date, in, QDateTime, None, QVariant()),
                         (Message_Title, in, QString, None, QString()),
                         (Message_info, in, QString, None, QString()),
                         (Users, required, QString, None))
// Deletes one message of the company with its recipients. Returns 1, or 0 when none.
KOVIRA_DECLARE_PROCEDURE(MessageDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Message_id, required, Int, None))
