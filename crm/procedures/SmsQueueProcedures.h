#pragma once

// The writes of the mass-SMS window on the acting user's own queue rows (Sms2Send). Every
// statement keeps to rows whose user is the acting user: another user's row id changes
// nothing.
#include "database/ProcedureDecl.h"

namespace kovira::crm {
// The rights key of the mass-SMS window and its own right to send.
inline const QString SmsFormKey = QStringLiteral("Sms2Customers_btn");
inline const QString SmsSendRight = QStringLiteral("SmsSend");
// Whether the user has been granted the send right of the mass-SMS window.
bool smsSendGranted(Database &db, qint64 userId);
} // namespace kovira::crm

// The composed text into every pending row of the user's queue, which readies them for the
// send; refused (-2, nothing written) for a user without the window's send right. Returns
// how many rows.
KOVIRA_DECLARE_PROCEDURE(Sms2SendSetText, Company,
                         (User_id, required, Int, ActingUser),
                         (Text, required, QString, None))
// A list command over the listed rows (an XML id list): @Command 0 sets them pending,
// 1 clears their message id so the next run sends them again. Returns how many rows.
KOVIRA_DECLARE_PROCEDURE(Sms2SendListCommand, Company,
                         (User_id, required, Int, ActingUser),
                         (Sms2Send_ids, required, QString, None),
                         (Command, required, Int, None))
// Removes every row of the user's queue, whatever its state. Returns how many rows.
KOVIRA_DECLARE_PROCEDURE(Sms2SendDeleteAll, Company,
                         (User_id, required, Int, ActingUser))
// What the send or check of one row left: each value given is stored, one left out keeps
// the column. Returns 1, or 0 when the row is not the user's.
KOVIRA_DECLARE_PROCEDURE(Sms2SendRecord, Company,
                         (User_id, required, Int, ActingUser),
                         (Sms2Send_id, required, Int, None),
                         (SMSID, in, QString, None, QVariant()),
                         (HttpResponse, in, QString, None, QVariant()),
                         (Type, in, QString, None, QVariant()),
                         (Status, in, QString, None, QVariant()),
                         (Phone, in, QString, None, QVariant()))
