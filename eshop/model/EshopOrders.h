#pragma once

// The web shop's orders taken in as sales documents: the list, the take-in (the order's
// XML read from the shop, the document made on the main database, then the order's link
// written in the shop), and the document an order became resolved for view, edit and
// delete. A step that fails between the two databases is made good by running it again:
// the main database keeps which order became which document.
#include "database/Procedure.h"
#include "eshop/model/EshopShop.h"

namespace kovira::eshop {

namespace texts {
inline const QString DeleteQuestion = QStringLiteral("Το παραστατικό και οι κινήσεις του πρόκειται να διαγραφούν. Συνέχεια ;");
inline const QString CancelFailed = QStringLiteral("Παρουσιάστηκε σφάλμα στην διαγραφή του παραστατικού. [VoucherCancel]\nΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
inline const QString DeleteFailed = QStringLiteral("Παρουσιάστηκε σφάλμα στην διαγραφή του παραστατικού. [VoucherDelete]\nΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
inline const QString Deleted = QStringLiteral("Η διαγραφή του παραστατικού ολοκληρώθηκε.");
inline const QString DocumentGone = QStringLiteral("Το παραστατικό της παραγγελίας δεν υπάρχει πια.\nΝα μηδενιστεί η σύνδεση της παραγγελίας, ώστε να εισαχθεί ξανά;");
inline const QString LinkedElsewhere = QStringLiteral("Η παραγγελία έχει ήδη συνδεθεί με άλλο παραστατικό.\nΑνανεώστε τη λίστα.");
inline const QString OrderMissing = QStringLiteral("Η παραγγελία δεν βρέθηκε στο e-shop.");
QString result(int value); // "Η διαδικασία εκτελέστηκε με αποτέλεσμα: " …
QString ids(qint64 link, qint64 voucher);
} // namespace texts

// The range selector's items: the last 10, the last 100, all (no item chosen: all).
int rowsOfRange(int item);

class EshopOrders {
public:
    explicit EshopOrders(ShopAccess access) : m_access(std::move(access)) {}
    const ShopAccess &access() const { return m_access; }

    // The sales document code and storage of web orders (the user's parameters).
    qint64 voucherCode = 0;
    qint64 storage = 0;

    // The list, newest first; empty when the shop cannot be reached (said).
    ResultSet load(int rangeItem) const;
    // Takes order `orderId` in when its loaded link is not above 0 (otherwise does nothing
    // and says nothing). Returns what the take-in returned, 0 when nothing was called.
    int takeIn(qint64 orderId, qint64 link) const;
    // The document in force of the order's link (its Voucher_id), 0 when there is none.
    qint64 resolve(qint64 link) const;
    // View and edit: the document to open, after the id message; 0 to open nothing. A link
    // whose document is gone is said, with the offer to reset the order's link.
    qint64 documentToOpen(qint64 orderId, qint64 link) const;
    // Deletes the order's document after the question, then resets the link. True when the
    // document was deleted.
    bool deleteDocument(qint64 orderId, qint64 link) const;

private:
    void offerReset(Database &shop, qint64 orderId, qint64 link) const;
    ShopAccess m_access;
};

} // namespace kovira::eshop
