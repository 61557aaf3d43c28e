/*
 * Lists, stores, deletes and bulk-creates shop coupons, and draws unused coupon codes. Each
 * database operation first asks m_access for the shop connection and returns an empty, zero or
 * false result when there is none. Rows arrive as loosely typed maps, which the small helpers at
 * the top turn into typed values or nulls before store() passes them to the procedure. Expected
 * refusals are said to the user or collected in the result, while other database errors go on to
 * the caller.
 */
#include "eshop/model/Coupons.h"

#include "database/DbError.h"
#include "eshop/procedures/Coupons.h"
#include "finance/procedures/GiftCertCodes.h"

#include <QDate>
#include <QSet>

namespace kovira::eshop {

namespace {

// Folds a missing key, a null and a blank string into one invalid QVariant, so the helpers below
// need a single isValid() test to tell "not given" from a real 0.
QVariant cell(const QVariantMap &row, const char *name)
{
    const QVariant v = row.value(QString::fromLatin1(name));
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return {};
    return v;
}

QVariant integer(const QVariantMap &row, const char *name)
{
    const QVariant v = cell(row, name);
    return v.isValid() ? QVariant(v.toLongLong()) : QVariant();
}

QVariant flag(const QVariantMap &row, const char *name)
{
    // An absent flag stays null instead of turning into 0, so the procedure can tell "not given"
    // from "off".
    const QVariant v = cell(row, name);
    return v.isValid() ? QVariant(v.toBool() ? 1 : 0) : QVariant();
}

QVariant number(const QVariantMap &row, const char *name)
{
    const QVariant v = cell(row, name);
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString)
        return QVariant(QString(v.toString()).replace(u',', u'.').toDouble());
    return QVariant(v.toDouble());
}

QVariant date(const QVariantMap &row, const char *name)
{
    const QVariant v = cell(row, name);
    if (!v.isValid())
        return {};
    // Drops the time of day, so the comparison in store() works on whole days. A value that
    // doesn't convert to a valid date counts as not given.
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? QVariant(d) : QVariant();
}

// The shop refused a second coupon of one code through its unique index.
bool isUniqueViolation(const DbError &e)
{
    // 23505 is PostgreSQL's SQLSTATE for a unique violation; the message text is the one SQLite
    // gives. Both are needed to recognise a duplicate on either database.
    return e.sqlState() == u"23505" || e.message().contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
}

} // namespace

QString CouponsFromList::message() const
{
    QString m = QStringLiteral("Coupons Codes = %1\rInserted = %2").arg(lines).arg(inserted);
    if (skipped > 0)
        m += QStringLiteral("\nΠαραλείφθηκαν κενές ή επαναλαμβανόμενες γραμμές: %1").arg(skipped);
    if (!refused.isEmpty())
        m += QStringLiteral("\nΔεν δημιουργήθηκαν (υπάρχουν ήδη ή δεν είναι έγκυροι): %1").arg(refused.join(QStringLiteral(", ")));
    return m;
}

ResultSet CouponBook::list(int range) const
{
    Database *shop = m_access.connect();
    if (!shop)
        return {};
    return proc::Ecom_CouponsList(*shop, {.Range = range}).resultSet();
}

QString CouponBook::drawFree(giftcerts::RandomSource &source, const std::function<bool(const QString &)> &taken, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        // The first code that `taken` doesn't report is returned. After `attempts` taken ones the
        // result is empty, which keeps a crowded code space from looping forever.
        const QString code = giftcerts::drawCode(source);
        if (!taken(code))
            return code;
    }
    return {};
}

QString CouponBook::uniqueCode(giftcerts::RandomSource &source, int attempts) const
{
    Database *shop = m_access.connect();
    if (!shop)
        return {};
    // The code is only looked up, not reserved. Another user can store the same one before this
    // coupon is saved, and store() then reports it as taken.
    const QString code = drawFree(source, [shop](const QString &c) { return proc::Ecom_CouponCodeCount(*shop, {.CouponCode = c}).returnValue > 0; }, attempts);
    if (code.isEmpty())
        m_access.say(couponTexts::NoCode);
    return code;
}

QString CouponBook::uniqueCode() const { return uniqueCode(*giftcerts::randomSource()); }

qint64 CouponBook::store(const QVariantMap &row) const
{
    // Checked here too, so a bad row is said before the shop is reached.
    const QVariant start = date(row, "couponStartDate"), end = date(row, "couponEndDate");
    const QDate today = QDate::currentDate();
    // A missing date counts as today on either side: an end date of yesterday without a start is
    // refused, and so is a start of tomorrow without an end. Equal dates pass, giving a coupon of
    // one day.
    if ((end.isValid() ? end.toDate() : today) < (start.isValid() ? start.toDate() : today)) {
        m_access.say(couponTexts::EndBeforeStart);
        return 0;
    }
    const QVariant discount = number(row, "couponDiscount");
    // Both limits are allowed, so 0 and 100 pass and 100.5 is refused. A discount that isn't given
    // skips the test.
    if (discount.isValid() && (discount.toDouble() < 0 || discount.toDouble() > 100)) {
        m_access.say(couponTexts::DiscountRange);
        return 0;
    }
    Database *shop = m_access.connect();
    if (!shop)
        return 0;
    const QString code = cell(row, "couponCode").toString().trimmed();
    int result = 0;
    try {
        // A row without couponID passes 0 here, while the other absent numbers go as null. The
        // security code bypasses cell(), so its spaces and an empty text are kept as entered; only
        // null stays null.
        result = proc::Ecom_StoreCoupon(*shop, {.couponID = integer(row, "couponID").toLongLong(),
                                                .coupon_custID = integer(row, "coupon_custID"),
                                                .coupon_ctID = integer(row, "coupon_ctID"),
                                                .coupon_mnfID = integer(row, "coupon_mnfID"),
                                                .coupon_tpID = integer(row, "coupon_tpID"),
                                                .coupon_prID = integer(row, "coupon_prID"),
                                                .coupon_prPieces = number(row, "coupon_prPieces"),
                                                .couponMinimumAmount = number(row, "couponMinimumAmount"),
                                                .couponQuantity = integer(row, "couponQuantity"),
                                                .couponRemainQuantity = integer(row, "couponRemainQuantity"),
                                                .couponCode = code.isEmpty() ? QVariant() : QVariant(code),
                                                .couponSecurityCode = row.value(QStringLiteral("couponSecurityCode")).isNull()
                                                                          ? QVariant()
                                                                          : QVariant(row.value(QStringLiteral("couponSecurityCode")).toString()),
                                                .couponRequiredSecurityCode = flag(row, "couponRequiredSecurityCode"),
                                                .couponStartDate = start,
                                                .couponEndDate = end,
                                                .couponDiscount = discount,
                                                .couponDiscountValue = number(row, "couponDiscountValue"),
                                                .couponDiscountExtraValue = number(row, "couponDiscountExtraValue"),
                                                .couponVoucherID = integer(row, "couponVoucherID"),
                                                .couponPerProduct = flag(row, "couponPerProduct"),
                                                .couponPerProductQuantity = integer(row, "couponPerProductQuantity")})
                     .returnValue;
    } catch (const DbError &e) {
        // Only a duplicate is turned into a result, -3, so it shares the message of the
        // procedure's own -3 below. Other errors reach the caller as exceptions.
        if (!isUniqueViolation(e))
            throw;
        result = -3;
    }
    switch (result) {
    case -1:
        m_access.say(couponTexts::EndBeforeStart);
        return 0;
    case -2:
        m_access.say(couponTexts::DiscountRange);
        return 0;
    case -3:
        m_access.say(couponTexts::CodeTaken.arg(code));
        return 0;
    case -4:
        m_access.say(couponTexts::Missing);
        return 0;
    default:
        // A positive result is returned as the coupon's id; 0 and unlisted negative values become
        // 0, the value callers get for "not stored", here without a message.
        return result > 0 ? result : 0;
    }
}

bool CouponBook::remove(qint64 couponId) const
{
    Database *shop = m_access.connect();
    if (!shop)
        return false;
    // Only a return value of 1 counts as deleted. The outcome is said either way, so a caller
    // needn't add a message.
    const bool done = proc::sp_KOVIRA_DeleteCoupons(*shop, {.CouponID = couponId}).returnValue == 1;
    m_access.say(done ? couponTexts::Deleted : couponTexts::NotDeleted);
    return done;
}

CouponsFromList CouponBook::createFrom(qint64 model, const QStringList &lines) const
{
    CouponsFromList r;
    r.lines = int(lines.size());
    Database *shop = m_access.connect();
    if (!shop)
        return r;
    QSet<QString> seen;
    for (const QString &line : lines) {
        const QString code = line.trimmed();
        // Codes are compared after trimming and with case, so " A1 " repeats "A1" but "a1"
        // doesn't. For the lines "A1", " A1 ", "" and "B2", with B2 already in the shop, the
        // result is 4 lines, 1 inserted, 2 skipped and B2 refused.
        if (code.isEmpty() || seen.contains(code)) {
            ++r.skipped;
            continue;
        }
        seen.insert(code);
        int result = 0;
        try {
            result = proc::sp_KOVIRA_InsertCouponsFromSelected(*shop, {.CouponID = model, .NewCouponCode = code}).returnValue;
        } catch (const DbError &e) {
            // A duplicate leaves result at 0, so the code lands in `refused` and the loop goes on.
            // Another error ends the loop, and the counts so far are lost with it; no transaction
            // is opened here around the lines.
            if (!isUniqueViolation(e))
                throw;
        }
        if (result == 1)
            ++r.inserted;
        else
            r.refused << code;
    }
    return r;
}

} // namespace kovira::eshop
