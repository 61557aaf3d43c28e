#pragma once

// The ordered checks of a save, over the document session: the first that fails refuses
// with its message; nothing is written before all have passed.

#include "core/model/rights/DateLock.h"
#include "documents/model/save/ProblemLists.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira::docs {

class DocumentSession;

enum class SaveStep {
    MaxDiscountPerLine = 2,
    FullQuantity = 3,
    Insurance = 4,
    CustomerGroup = 5,
    NegativeTotals = 6,
    RequiredData = 7,
    DeliveryDate = 8,
    LockedYear = 9,
    DateLock = 10,
    ApprovalCode = 11,
    ZeroVoucher = 12,
    ZeroLines = 13,
    Lots = 14,
    RequiredHeaderField = 15,
    StorageViolation = 16,
    Serials = 17,
    VatExcludes = 18,
    NoParty = 19,
    Afm = 20,
    Production = 21,
    TransferStorage = 22,
};

// What the checks ask the user. Unset members answer as a refusal / "no".
struct SaveDialogs {
    // The problem-list dialog: true when a valid supervisor code was given.
    std::function<bool(const ProblemList &list)> problemList;
    // The posting approval code dialog: true accepts.
    std::function<bool()> approvalCode;
    // " Χρήση αποθηκευτικού χώρου": true = yes.
    std::function<bool()> storageViolation;
    // The production shortage list (informational; the save is refused after it).
    std::function<void(qint64 storage)> productionShortage;
    // A message that lets the save go on (override texts, configuration warnings).
    std::function<void(const QString &)> tell;
    DateLockDialogs dateLock;
};

// Values of the form that the checks read besides the session.
struct SaveInputs {
    QString voucherCodeText;       // the code edit's text
    int UnlockDiscountF9 = 0;      // a discount code was accepted
    bool CheckSerials = false;     // "Έλεγχος ορθότητας σειριακών"
};

struct SaveRefusal {
    SaveStep step;
    QString message; // shown by the caller; empty only when a dialog the check opened told the user (or was cancelled)
};

class DocumentValidator {
public:
    // Recalculates the document first (every line and the totals), then runs the checks.
    static std::optional<SaveRefusal> validate(DocumentSession &session, const SaveInputs &inputs, const SaveDialogs &dialogs);
};

} // namespace kovira::docs
