#pragma once

class QWidget;

namespace kovira::docs {

// Opens the settlement window of a stored document, modal: 1 after a settlement call (the
// caller rereads its lists), 2 when closed without one, 0 when no database is open.
int ShowVoucherTransactions(int voucherId, int staticId, QWidget *parent = nullptr);

} // namespace kovira::docs
