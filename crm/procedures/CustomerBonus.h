#pragma once

// The bonus setting of a list of customers: one call, one transaction for the whole list.
#include "database/ProcedureDecl.h"

// @ToDo 0 sets the bonus balance to @newBonus, 1 the redeemed bonus to @newBonusPaid, 2 the
// bonus balance to what the customer's movements dated @Start_Date to @End_Date (both days
// included) earn by the company's bonus policy. @Customer_ids is a comma list of customers of
// the acting company; another company's or an unknown id refuses the whole call. The amounts
// are texts ("12,50"): a malformed or negative one refuses with the Greek message. Every
// change is kept in CustomersBonusAdjustments. Returns the count of customers changed.
KOVIRA_DECLARE_PROCEDURE(SetCustomersBonus, Company,
                         (User_id, required, Int, ActingUser),
                         (Customer_ids, required, QString, None),
                         (newBonus, in, QString, None, QString()),
                         (newBonusPaid, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (ToDo, required, Int, None))

namespace kovira::crm {
// The Greek messages the call refuses with (the form shows them as they stand).
QString bonusAmountMessage();
QString bonusRangeMessage();
QString bonusCustomersMessage();
QString bonusActionMessage();
} // namespace kovira::crm
