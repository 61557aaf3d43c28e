#pragma once

#include "database/Procedure.h"

namespace kovira {

// The declared parameter `name` ("@x" or "x", any case) of `procedure`; null when none.
const ParamSpec *declaredParam(const Procedure &procedure, const QString &name);

} // namespace kovira
