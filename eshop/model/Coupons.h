#pragma once

// The coupons of the web shop as " eshop - Coupons" works on them: the four lists, a code
// no coupon holds, the store with its checks, the delete and the coupons made from a model
// coupon and a pasted list of codes.
#include "database/Procedure.h"
#include "eshop/model/EshopShop.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kovira::giftcerts {
class RandomSource;
}

namespace kovira::eshop {

namespace couponTexts {
inline const QString EndBeforeStart = QStringLiteral("Η ημερομηνία απενεργοποίησης προηγείται της ημερομηνίας ενεργοποίησης.\nΤο κουπόνι δεν αποθηκεύτηκε.");
inline const QString DiscountRange = QStringLiteral("Η έκπτωση (%) πρέπει να είναι από 0 έως 100.\nΤο κουπόνι δεν αποθηκεύτηκε.");
inline const QString CodeTaken = QStringLiteral("Ο κωδικός coupon %1 υπάρχει ήδη σε άλλο κουπόνι.\nΤο κουπόνι δεν αποθηκεύτηκε.");
inline const QString Missing = QStringLiteral("Το κουπόνι δεν υπάρχει πια.\nΠατήστε «Ανανέωση».");
inline const QString Deleted = QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");
inline const QString NotDeleted = QStringLiteral("Υπάρχουν προϊόντα συνδεδεμένα με την εγγραφή,\nη διαγραφή δεν μπορεί να ολοκληρωθεί.");
inline const QString NoCode = QStringLiteral("Δεν βρέθηκε ελεύθερος κωδικός coupon.\nΠροσπαθήστε ξανά.");
} // namespace couponTexts

// What a paste of codes gave.
struct CouponsFromList {
    int lines = 0;       // every line of the paste
    int inserted = 0;    // coupons made
    int skipped = 0;     // empty, blank or repeated lines: not sent
    QStringList refused; // codes the shop did not take (already stored, not typable)
    QString message() const;
};

class CouponBook {
public:
    explicit CouponBook(ShopAccess access) : m_access(std::move(access)) {}

    const ShopAccess &access() const { return m_access; }

    // 0 the last ten, 1 active, 2 inactive, 3 all.
    ResultSet list(int range) const;
    // A code of the NNNN-NNNN form that no coupon holds; empty with the message said when
    // none was found in `attempts` draws.
    QString uniqueCode(giftcerts::RandomSource &source, int attempts = 1000) const;
    QString uniqueCode() const;
    // Draws until `taken` says no, at most `attempts` times; empty when every draw was taken.
    static QString drawFree(giftcerts::RandomSource &source, const std::function<bool(const QString &)> &taken, int attempts);

    // Stores one coupon (couponID 0 or missing adds it): its id, or 0 with the reason said.
    qint64 store(const QVariantMap &row) const;
    // Asks nothing; true when deleted. Says the result.
    bool remove(qint64 couponId) const;
    // The coupons made from `model` under each line's code.
    CouponsFromList createFrom(qint64 model, const QStringList &lines) const;

private:
    ShopAccess m_access;
};

} // namespace kovira::eshop
