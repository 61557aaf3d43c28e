#pragma once

#include "core/model/rights/DateLock.h"

class QWidget;

namespace kovira {

// The change-lock's dialogs: the system's message box for the refusal and a masked prompt
// for the administrator code.
DateLockDialogs standardDateLockDialogs(QWidget *parent = nullptr);

} // namespace kovira
