#pragma once

// What the header controls of the entry form do beyond choosing a code or a party: the
// numbering prompt of offline work, the party's branch as billing address and the question
// about a purchase number the supplier has already used. The form asks through callbacks.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kovira::docs {

class DocumentSession;

struct NumberingDialogs {
    // "Αρίθμηση Παραστατικού" with the current number as default; nullopt when cancelled.
    std::function<std::optional<QString>(const QString &current)> askNumber;
    std::function<void(const QString &)> tell;
};

class HeaderControls {
public:
    // The document code's counter in the user's shop, as the chosen code row carries it
    // (0 without a code).
    static qint64 codeCounter(const DocumentSession &s);

    // Offline work, after a code was picked: the number to print next. The shown number
    // keeps everything; a higher one moves the shop's counter there (never back) and
    // becomes the header's number; a lower one is refused and asked again; a text that is
    // not a whole number is told and ends the prompt. Returns the number in force.
    static qint64 offlineNumbering(DocumentSession &s, const NumberingDialogs &dialogs);

    // The party's branch `branchId` becomes the billing address of the header (and the
    // destination of a sale, the loading place of a purchase). When the branch has another
    // VAT regime than the header, `askVatChange` decides whether it is taken. False when
    // the branch is not the chosen party's.
    static bool applyBranch(DocumentSession &s, qint64 branchId, const std::function<bool()> &askVatChange);

    // The parties of the document's side whose name, code or other searched text matches
    // `text` (the party search by text), by id.
    static QList<qint64> partiesByText(const DocumentSession &s, const QString &text);

    // Stored documents of the chosen supplier with this code and this number.
    static int samePurchaseNumberCount(const DocumentSession &s);

    // The insurer chosen in the document's additional data (the user's scratch row) and that
    // insurer's customer group; 0 for each when missing.
    struct ScratchInsurance {
        qint64 insuranceId = 0;
        qint64 customerGroupId = 0;
    };
    static ScratchInsurance GetInsurance_id(const DocumentSession &s);
};

} // namespace kovira::docs
