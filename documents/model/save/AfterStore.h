#pragma once

// What follows a successful store on the print side: the print dialogs the document's
// code (and its shop settings) ask for, in the order they are opened.
#include <QList>
#include <QVariantMap>

namespace kovira::docs {

struct PrintRequest {
    int voucherType = 1;           // 1 the document, 2 the envelope, 3 the tax-device export
    bool isNew = false;            // the document has just been stored
    bool usesFhmSignature = false; // the fiscal signature runs before the print
    bool operator==(const PrintRequest &) const = default;
};

// `code` is the document code's row as SelectVoucherCodes gives it (code and shop
// columns); `edited` for a re-posted edit, which is offered the document print only by
// the code's own print flag, never as new and never signed.
QList<PrintRequest> printRequests(const QVariantMap &code, bool edited);

// The command that opens the next document after a new one was stored with the stay-open
// parameter on; empty when none opens (an edit or a view, or the parameter off).
// Sales of the retail customer reopen the quick retail document.
QString stayOpenCommand(int voucherStayOpen, int formState, int customerType, const QString &partyCode, const QString &retailCustomerCode);

} // namespace kovira::docs
