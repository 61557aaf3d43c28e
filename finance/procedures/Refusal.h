#pragma once

#include "database/Procedure.h"

namespace kovira::finance {

// Ends a procedure with `code` and the Greek reason in @ErrorMessage, nothing written.
inline int refuseWith(ProcContext &ctx, int code, const QString &message)
{
    ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
    return ctx.refuse(code);
}

} // namespace kovira::finance
