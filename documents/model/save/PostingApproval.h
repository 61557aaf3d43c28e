#pragma once

// The posting approval code a save asks for when the document code requires one in the
// user's shop: a one-time code of the company, used up (with who, when and on which
// document) by CompaniesUnlockVouchers_Check.

#include <QString>

#include <functional>
#include <optional>

namespace kovira::docs {

class DocumentSession;

struct ApprovalDialogs {
    // The masked prompt ("Εισάγετε αναγνωριστικό" / "Κωδικός Καταχώρησης"); nullopt when cancelled.
    std::function<std::optional<QString>()> askCode;
    std::function<void(const QString &)> tell;
};

class PostingApproval {
public:
    // True lets the save go on. A cancelled or empty prompt refuses without a message; a
    // wrong or used code, and a document without date, code, storage or party, say so.
    static bool CheckUnlockVoucher(DocumentSession &session, const ApprovalDialogs &dialogs);
};

} // namespace kovira::docs
