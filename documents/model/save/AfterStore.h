#pragma once

// What follows a successful store: the fixed sequence of follow-up steps, each with its
// condition, and on the print side the print dialogs the document's code (and its shop
// settings) ask for, in the order they are opened.
#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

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

// The follow-up steps in the order they run. Marks stands for the server's part (the
// source documents as used, the take-over, the state log and the total in words, one
// procedure); the print steps come from printRequests.
enum class FollowUpStep {
    Marks,
    PurchaseReminder,
    UserSwitch,
    Settlement,
    ChangeDue,
    ExtraData,
    Print,
    Envelope,
    PaymentPrints,
    Email,
    Bonus,
    SmsReminder,
    CostFolder,
};
QString stepName(FollowUpStep step);

// What the conditions read: the code's row, the stored header and how the form was opened.
struct FollowUpFacts {
    QVariantMap code;   // SelectVoucherCodes row of the document's code
    QVariantMap header; // the stored header (Vouchers columns)
    bool edited = false;
    int customerType = 1; // 1 sales, 2 purchases
    int formState = 1;
    bool hasCustomer = false;
    QString customerEmail;
    bool userFromPass = false;   // the user's VoucherUserFromPass parameter is 1
    QString reminderInfo;        // what line imports collected for the purchase reminder
    QString user2Remind;         // the User2Remind_id parameter
    bool fromCostFolder = false; // opened by the purchase cost-folder form
};

// The amount the change-due dialog works on: total minus paid, when positive (else 0).
Money amountDue(const QVariantMap &header);
// Whether the step runs for these facts. Edited documents run Marks, Settlement and the
// two prints only.
bool followUpApplies(FollowUpStep step, const FollowUpFacts &facts);
// The steps that run, in order.
QList<FollowUpStep> followUpPlan(const FollowUpFacts &facts);

// Case-insensitive reads of a code or header row.
QVariant rowValue(const QVariantMap &row, const char *name);
bool rowFlag(const QVariantMap &row, const char *name);

// How the entry form was opened, as the take-over and the cost folder need it.
struct FollowUpOpening {
    qint64 takeOverStaticId = 0; // opened to take over that document (connection type 1)
    bool fromCostFolder = false;
};

// What each step does; DocumentSession::runFollowUp calls them in order, each returning
// before the next starts. Unset: the step does nothing (Marks: the server procedure).
struct FollowUpActions {
    std::function<void(qint64 voucherId, qint64 oldStaticId, bool edited)> marks;
    std::function<void(const QString &title, const QString &info, qint64 user2Remind)> purchaseReminder;
    std::function<void()> userSwitch; // filled by the approval codes' user switch
    std::function<void(qint64 staticId, qint64 voucherId)> settlement;
    std::function<void(Money due)> changeDue;
    std::function<void(qint64 staticId)> extraData;
    std::function<void(const PrintRequest &request)> print;
    std::function<void(qint64 movementId)> transactionPrint;
    std::function<void(qint64 emailStoredId, qint64 customerId, qint64 voucherId, qint64 staticId)> email;
    std::function<void(qint64 staticId)> bonus;
    std::function<void()> smsReminder; // filled by the key map's SMS reminder
    std::function<void(qint64 staticId)> costFolder;
};

} // namespace kovira::docs
