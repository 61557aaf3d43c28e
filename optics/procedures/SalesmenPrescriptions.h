#pragma once

#include "database/ProcedureDecl.h"

// Prescriptions counted by their salesman, among the acting user's company's customers of the
// shops the user sees: result set 0 one row per salesman (Salesman_id, Shop_Name,
// Salesman_name, Salesman_Code, SalesMan_phone1, SalesMan_CellPhone,
// Count_SalesmanPrescriptions, and the breakdown's counts too), result set 1 its breakdown by section (Salesman_id,
// Count_SalesmanPrescriptions, Count_makran, Count_mesaia, Count_plhsion, Count_polyestiaka,
// Count_fakoi, Count_Sun; a prescription counts once in each active section). Both come from
// one statement, so they always describe the same prescriptions. A NULL date leaves that end
// open; the "to" days are included whole. Returns the number of salesmen.
KOVIRA_DECLARE_PROCEDURE(Report_SalesmenPrescriptions, Company,
                         (User_id, required, Int, ActingUser),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()),
                         (Start_DateOfEntry, in, QDateTime, None, QVariant()),
                         (End_DateOfEntry, in, QDateTime, None, QVariant()))
