#pragma once

// The one-time approval codes of the entry form, each a code of the company used up (with
// who, when and on which document) by its procedure: the posting code a save asks for when
// the document code requires one in the user's shop, and the discount code of F9 that
// grants a document discount or opens the price and discount editors. Wrong and used codes
// are written to the log (never the typed text).

#include "core/types/Money.h"

#include <QString>

#include <functional>
#include <optional>

namespace kovira::docs {

class DocumentSession;

struct ApprovalDialogs {
    // The masked prompt ("Εισάγετε αναγνωριστικό" / "Κωδικός Καταχώρησης" or "Κωδικός
    // Εκπτώσεων"); nullopt when cancelled.
    std::function<std::optional<QString>()> askCode;
    std::function<void(const QString &)> tell;
};

class PostingApproval {
public:
    // True lets the save go on. A cancelled or empty prompt refuses without a message; a
    // wrong or used code, and a document without date, code, storage or party, say so.
    static bool CheckUnlockVoucher(DocumentSession &session, const ApprovalDialogs &dialogs);
};

// What a discount code did.
struct DiscountUnlock {
    enum Outcome {
        NotAsked,  // a purchase, the header incomplete, or the prompt cancelled or empty
        Wrong,     // no such code in the company
        Used,      // the code was used before
        Granted,   // the code's maximum became the document discount
        Unlocked,  // the price and discount editors open for this document
        Other,     // any other answer of the procedure: nothing changes
    };
    Outcome outcome = NotAsked;
    Money maxDiscount; // Granted: the percentage applied
};

class DiscountApproval {
public:
    // F9 in a sales document with date, code, storage and party. A code with a maximum
    // discount applies it as the document discount (setDocumentDiscount) and leaves the
    // editors as the rights set them; a code without one unlocks them (the caller opens the
    // editors and sets UnlockDiscountF9). Tells "Οι εκπτώσεις ενεργοποιήθηκαν.", "Λάθος
    // κωδικός Εκπτώσεων." or "Χρησιμοποιημένος κωδικός εκπτώσεων.".
    static DiscountUnlock CheckPassToEnableDiscounts(DocumentSession &session, const ApprovalDialogs &dialogs);
};

} // namespace kovira::docs
