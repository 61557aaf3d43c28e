#pragma once

// The history of the supplier catalogue files the import window ran: one row per file and run.
#include "database/ProcedureDecl.h"

// A row for a file whose lines have all been through (the acting user, today).
KOVIRA_DECLARE_PROCEDURE(Insert_ImportedFiles, Company,
                         (User_id, required, Int, ActingUser),
                         (ImportedFile_path, required, QString, None),
                         (ImportedFile_Identity, required, Int, None),
                         (ImportedFile_id, out, Int, None))
// Removes one history row of the acting user's company; the file itself is not touched.
KOVIRA_DECLARE_PROCEDURE(Delete_ImportedFiles, Company,
                         (User_id, required, Int, ActingUser),
                         (ImportedFile_id, required, Int, None))

namespace kovira::exchange {
inline constexpr int ImportedFileUnknown = -1; // no such row in the user's company
} // namespace kovira::exchange
