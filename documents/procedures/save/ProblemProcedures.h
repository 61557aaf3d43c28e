#pragma once

// The checks behind the save's problem lists: supervisor codes are compared on the server
// (the client never reads a code), and the raw materials of a production document.
#include "database/ProcedureDecl.h"

// @Kind 1 the company administrator code, 2 the insurer's code (@Insurance_id), 3 the
// customer group's code (@CustomerGroup_id). Returns (and @Status) 1 right, 2 wrong or no
// code stored, 3 too many wrong codes lately (not compared at all). Every answer is logged.
KOVIRA_DECLARE_PROCEDURE(CheckSupervisorCode, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Kind, required, Int, None),
                         (Insurance_id, in, Int, None, 0),
                         (CustomerGroup_id, in, Int, CustomerGroup, 0),
                         (SupervisorCode, in, QString, None, QString()),
                         (Status, out, Int, None, 0))

// -1 when the raw materials of the user's lines are short in the storage (listed), 1 otherwise.
KOVIRA_DECLARE_PROCEDURE(VouchersDetailsTempCheckProduction, Company,
                         (User_id, required, Int, ActingUser),
                         (Scratch_Key, in, QString, None, QString()),
                         (ShopStorage_id, required, Int, Storage))

namespace kovira::docs {

// Wrong supervisor codes a user may type within the window below before the check stops
// comparing.
inline constexpr int SupervisorCodeAttempts = 5;
inline constexpr int SupervisorCodeWindowMinutes = 15;

} // namespace kovira::docs
