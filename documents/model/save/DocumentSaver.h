#pragma once

// Stores the checked document: one procedure call (header and document insert together),
// so a refusal or an error leaves nothing behind and the scratch lines as they were.
#include <QString>

namespace kovira::docs {

class DocumentSession;

struct StoreOutcome {
    int returnValue = 0;  // 1 stored; the insert's refusal code otherwise
    qint64 voucherId = 0;
    qint64 number = 0;
    QString message;      // what to tell the user when not stored
    bool ok() const { return returnValue == 1; }
};

class DocumentSaver {
public:
    // States 1, 4, 5, 6: a new document (VoucherStoreNew). Offline, with Offline.ini in the
    // workstation folder, the document is marked there for the upload ([Sync] Vouchers=1).
    static StoreOutcome storeNew(DocumentSession &session);
    // State 3: the edit copy replaces the stored version `voucherOldId` (VoucherStoreEdit,
    // which re-posts through VoucherRepost); the number stays the stored version's.
    static StoreOutcome storeEdit(DocumentSession &session, qint64 voucherOldId);
    // The re-post's answer when the stored version is cancelled; its text is shown as it is.
    static constexpr int CancelledRefusal = -5;
    static QString failureText(const QString &kind, const QString &text);
};

} // namespace kovira::docs
