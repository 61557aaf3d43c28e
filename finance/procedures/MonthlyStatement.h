#pragma once

#include "database/ProcedureDecl.h"

#include <QDate>

#include <utility>

// The monthly summary statement. The statements (MHF) are one list the companies share; the
// computation reads only the documents of the acting user's company (@Company_id is filled
// and checked from the user's record) and of one storage bound as an id (0: every storage).

namespace kovira::finance {
// The period of a statement given no dates: the first and last day of its month; invalid
// dates when the year or month is not one.
std::pair<QDate, QDate> statementMonth(int year, int month);
} // namespace kovira::finance

// Computes one section of a statement from the period's documents, replacing its rows:
// @Type 1 grouped revenues, 3 grouped expenses, 4 retail, 5 other expenses; @Grouped merges
// the parties of one VAT number. An empty @Date1 or @Date2 is the first or last day of the
// statement's month (a statement without a valid month is refused with a message, never run
// over every date). Edit copies never count. Returns 1; -1 the statement is locked, -2 no
// such statement, -3 an unknown type.
KOVIRA_DECLARE_PROCEDURE(Report_MHF, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Date1, in, QDate, None, QDate()),
                         (Date2, in, QDate, None, QDate()),
                         (Storage_ID, in, Int, Storage, 0),
                         (MHF_id, required, Int, None),
                         (Type, required, Int, None),
                         (Grouped, in, Bool, None, false))

// Deletes a statement with its section rows. Returns 1; 0 no such statement.
KOVIRA_DECLARE_PROCEDURE(Delete_MHF, Shared,
                         (User_id, required, Int, ActingUser),
                         (MHF_id, required, Int, None))
