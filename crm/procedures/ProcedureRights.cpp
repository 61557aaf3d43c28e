// The rights the SMS procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// A text set on the queue is what goes out, and a central record follows a send.
KOVIRA_PROCEDURE_RIGHT_REFUSING(Sms2SendSetText, -2, "Sms2Customers_btn/SmsSend");
KOVIRA_PROCEDURE_RIGHT(Sms2SendRecord, "Sms2Customers_btn/SmsSend");

KOVIRA_PROCEDURE_ANY_USER(Sms2SendListCommand, "the acting user's own queue rows (state, SMS id); sends nothing");
KOVIRA_PROCEDURE_ANY_USER(Sms2SendDeleteAll, "the acting user's own queue rows; sends nothing");

// Contact reminders and internal messages: the windows' own actions.
KOVIRA_PROCEDURE_RIGHT(ReminderStore, "RemindersAppointments_form/New", "RemindersAppointments_form/Store");
KOVIRA_PROCEDURE_RIGHT(ReminderDelete, "RemindersAppointments_form/Delete");
KOVIRA_PROCEDURE_ANY_USER(ReminderAcknowledge, "the acting user's own mark on a reminder he is assigned; the repetition ends when all have marked it");
KOVIRA_PROCEDURE_RIGHT(MessageStore, "Messages_form/New", "Messages_form/Store");
KOVIRA_PROCEDURE_RIGHT(MessageDelete, "Messages_form/Delete");
KOVIRA_PROCEDURE_RIGHT(SchedulerStore, "Schedule_form/New", "Schedule_form/Store");
KOVIRA_PROCEDURE_RIGHT(SchedulerDelete, "Schedule_form/Delete");

// The CRM log, the remarks' comments.
KOVIRA_PROCEDURE_RIGHT(CustomerCrmAppStore, "crm_form/New", "crm_form/Store");
KOVIRA_PROCEDURE_RIGHT(Delete_CustomerCrmApp, "crm_form/Delete");
KOVIRA_PROCEDURE_RIGHT(CustomerCrmContactStore, "crm_form/New", "crm_form/Store");
KOVIRA_PROCEDURE_RIGHT(CustomerCrmContactDelete, "crm_form/Delete");
KOVIRA_PROCEDURE_RIGHT(CustomerCommentDetailStore, "CustomerComments_Form/New", "CustomerComments_Form/Store");
KOVIRA_PROCEDURE_ANY_USER(CustomerCommentDetailDelete, "only the acting user's own comment");

// The bonus setting of the customers' list.
KOVIRA_PROCEDURE_RIGHT(SetCustomersBonus, "SetCustomersBonus_form/Store");
