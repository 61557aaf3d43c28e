// The rights the SMS procedures need (the call layer checks them, database/ProcedureRight.h).
#include "database/ProcedureRight.h"

// A text set on the queue is what goes out, and a central record follows a send.
KOVIRA_PROCEDURE_RIGHT_REFUSING(Sms2SendSetText, -2, "Sms2Customers_btn/SmsSend");
KOVIRA_PROCEDURE_RIGHT(Sms2SendRecord, "Sms2Customers_btn/SmsSend");

KOVIRA_PROCEDURE_ANY_USER(Sms2SendListCommand, "the acting user's own queue rows (state, SMS id); sends nothing");
KOVIRA_PROCEDURE_ANY_USER(Sms2SendDeleteAll, "the acting user's own queue rows; sends nothing");
