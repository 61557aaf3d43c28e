#pragma once

#include "database/Binds.h"

#include <QString>

namespace kovira {

class ProcContext;

// A procedure whose selects carry its own company check (ProcContext::owedCheckColumns):
// the check then costs no statement of its own when a select returns rows, and runs by
// itself only when none did, before the call returns or fails. Until it is settled the
// body may only read: any other statement, and any inner call, settles it first, so
// nothing is written for another company's id.
void waitForCompanyCheck(const QString &procedure);
bool waitsForCompanyCheck(const QString &procedure);

// The company check the call running on `ctx` still owes, as columns to put at the end of a
// select list, their values added to `binds`; empty when it owes none. The first select
// that carries them and returns rows settles the check (refusing another company's id as
// the check does), and the caller never sees them. When no select returns rows, the check
// runs by itself when the body ends.
QString owedCheckColumns(ProcContext &ctx, Binds &binds);

} // namespace kovira
