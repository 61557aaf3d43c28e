/*
 * Declares the procedures that store and return the active update's program file and signature.
 */
#pragma once

#include "database/ProcedureDecl.h"

KOVIRA_DECLARE_PROCEDURE(StoreUpdateExe, Administration,
                         (Exe, required, QByteArray, None),
                         (Signature, in, QByteArray, None))
KOVIRA_DECLARE_PROCEDURE(SelectUpdateExe, Shared)
