#pragma once

// The synchronisation of the main database to the web shop: the window's buttons as data,
// a run of one action (opened and closed on the main database, its writes in one shop
// transaction), the unlock of the run lock, the rebuild of the optimised specification
// tables, and the question the master-data editors ask when they close.
#include "eshop/model/EshopShop.h"

#include <QList>
#include <QString>

namespace kovira::eshop {

namespace texts {
inline const QString UnlockQuestion = QStringLiteral("Βεβαιωθείτε πως η διαδικασία συγχρονισμού δεν εκτελείτε από άλλο τερματικό.\nΝα προχωρήσει το ξεκλείδωμα;");
inline const QString RunOpen = QStringLiteral("Εκτελείται ήδη συγχρονισμός με το e-shop ή ο προηγούμενος δεν ολοκληρώθηκε.\n"
                                              "Περιμένετε να ολοκληρωθεί, ή ξεκλειδώστε τη διαδικασία αν δεν εκτελείται από άλλο τερματικό.");
QString queued(int count); // "Παρακαλώ περιμένετε ... " …
inline const QString SyncCaption = QStringLiteral(" Ενήμερωση eshop");
inline const QString SyncBig = QStringLiteral("Συνέχεια ;");
inline const QString SyncSmall = QStringLiteral("θα εκτελεστεί συγχρονισμός με το eshop σας.");
} // namespace texts

struct SyncButton {
    enum class Kind { Procedure, Unlock, Optimise, Archive };
    QString name;
    QString caption; // empty: an icon button
    QString box;
    Kind kind = Kind::Procedure;
    QString procedure;
};

// The synchronisation window's buttons in the order of the window, by box.
const QList<SyncButton> &syncButtons();
const SyncButton *syncButton(const QString &name);

class EshopSync {
public:
    explicit EshopSync(ShopAccess access) : m_access(std::move(access)) {}
    const ShopAccess &access() const { return m_access; }

    enum class Outcome { Done, Refused, Failed };
    struct Run {
        Outcome outcome = Outcome::Refused;
        int rows = 0;   // rows sent
        QString error;  // of a failed run, whose lock stays until the unlock
    };
    // One action by its procedure's name. Refusals (no connection, another company's shop,
    // another run open, the connector's queue) are said; a failure leaves the shop as it was.
    Run run(const QString &procedure) const;
    // After the question: ends every open run of the company. -1 when answered No.
    int unlock() const;
    // The optimised tables rebuilt once per shop language, in the shop's order; -1 when the
    // shop cannot be reached (said).
    int optimise() const;

private:
    ShopAccess m_access;
};

// The master-data editors' close: asks, and on Yes stores the editor's edits and runs the
// named synchronisation. True when it ran.
bool syncOnClose(const std::function<void()> &store, const std::function<void()> &run);

} // namespace kovira::eshop
