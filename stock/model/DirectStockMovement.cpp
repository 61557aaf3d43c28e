/*
 * Checks and stores a single stock movement entered without a document, and supplies the lookups
 * and number conversions its entry form needs. The texts typed by the user go through parseNumber,
 * both for the net value and for the figures sent to the database. check() goes through the
 * conditions in a fixed order and stops at the first that fails; store() does not repeat them, so
 * check() has to come first. store() then either adds a movement or replaces an edited one, and
 * tells through its outcome whether the form may close.
 */
#include "stock/model/DirectStockMovement.h"

#include "core/model/rights/PostingDate.h"
#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "stock/procedures/DirectMovements.h"
#include "stock/procedures/StockProcedures.h"

#include <QSqlRecord>

namespace kovira::stock {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Turns the first row into a map keyed by column name in lower case, so lookups must use
// lower-case keys whatever case the database returns. No row gives an empty map, which the callers
// treat as not found.
QVariantMap firstRow(const ResultSet &rs)
{
    QVariantMap out;
    if (rs.rowCount() < 1)
        return out;
    for (int i = 0; i < rs.columns.size(); ++i)
        out.insert(rs.columns.at(i).toLower(), rs.rows.at(0).at(i));
    return out;
}
} // namespace

DirectStockMovement::DirectStockMovement(Database &db, const Session &session) : m_db(db), m_session(session) {}

QString DirectStockMovement::noProductMessage() { return u8("Δεν έχετε επιλέξει είδος."); }
QString DirectStockMovement::noKindMessage() { return u8("Δεν έχει επιλεγεί κωδικός κίνησης."); }
QString DirectStockMovement::noPartyMessage() { return u8("Δεν έχετε επιλέξει πελάτη/προμηθευτή."); }
QString DirectStockMovement::lotsMessage()
{
    return u8("Το προϊόν έχει ενεγοποιημένη την διαχείριση σε παρτίδες.\nΧρησιμοποιείστε παραστατικά για την εισαγωγή/εξαγωγή ποσοτήτων.");
}
QString DirectStockMovement::noStorageMessage() { return u8("Δεν έχετε επιλέξει Αποθηκευτικό χώρο."); }
QString DirectStockMovement::noQuantityMessage() { return u8("Παρακαλώ επιλέξτε ποσότητα!"); }
QString DirectStockMovement::storeFailedMessage()
{
    return u8("Παρουσιάστηκε σφάλμα στην καταχώρηση της κίνησης. Παρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος. (#45)");
}
QString DirectStockMovement::deleteFailedMessage()
{
    return u8("Παρουσιάστηκε σφάλμα στην διαγραφή της κίνησης. \nΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
}
QString DirectStockMovement::storedMessage() { return u8("Η δημιουργία της κίνησης ολοκληρώθηκε με επιτυχία."); }

// Reads a number as typed, ignoring spaces and percent signs. "1.234,50" loses its point and
// becomes 1234.50, while "1.234" has no comma and is read as 1.234, not as a thousand. Empty or
// unreadable text gives no value, which is different from zero.
std::optional<Money> DirectStockMovement::parseNumber(const QString &text)
{
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(u'%');
    if (t.isEmpty())
        return std::nullopt;
    // With a comma the comma is the decimal mark and points group thousands.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}

// Quantity times price, less the discount in percent: "3", "10,00" and "15%" give 30 - 15 * 30 /
// 100 = 25.5. Without a readable quantity or price there is no result; a discount that is empty or
// unreadable counts as none. The result is not rounded here; numberText and store do that.
std::optional<Money> DirectStockMovement::netValue(const QString &quantity, const QString &price, const QString &discount)
{
    const std::optional<Money> q = parseNumber(quantity);
    const std::optional<Money> p = parseNumber(price);
    if (!q || !p)
        return std::nullopt;
    const Money gross = *q * *p;
    const std::optional<Money> d = parseNumber(discount);
    if (!d)
        return gross;
    return gross - *d * gross / Money(100);
}

// Writes two decimals with a comma and no grouping, so 1234.5 becomes "1234,50" and parseNumber
// reads it back to the same amount. No value gives an empty text.
QString DirectStockMovement::numberText(std::optional<Money> value)
{
    return value ? value->round(2).toString(2).replace(u'.', u',') : QString();
}

QVariantMap DirectStockMovement::product(qint64 id) const
{
    if (id <= 0)
        return {};
    try {
        const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .Product_ID = id,
                                                        .Product_SearchString = QString(), .Search_Type = 0});
        return r.resultSets.isEmpty() ? QVariantMap() : firstRow(r.resultSet());
    } catch (const DbError &e) {
        // Only the refusal of a foreign id is turned into an empty map. Other database errors go
        // on to the caller, through check() as well, which does not catch them.
        if (e.code() != ForeignIdRefused)
            throw;
        return {}; // another company's product is no product here
    }
}

QVariantMap DirectStockMovement::party(qint64 id, int customerType) const
{
    if (id <= 0)
        return {};
    ProcResult r;
    try {
        r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = id,
                                        .Customer_Type = customerType, .Customer_SearchString = QString(), .Search_Type = 0});
    } catch (const DbError &e) {
        if (e.code() != ForeignIdRefused)
            throw;
        return {};
    }
    if (r.resultSets.isEmpty())
        return {};
    QVariantMap row = firstRow(r.resultSet());
    // The type is compared again on the returned row, so a party of another type is treated as not
    // found even when its id exists.
    if (row.value(QStringLiteral("customer_customertype")).toInt() != customerType)
        return {};
    return row;
}

QVariantMap DirectStockMovement::kind(qint64 id) const
{
    // The company and the type are part of the condition, so an id from another company or of
    // another type gives an empty map just like an unknown one.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT transaction_id, transaction_code, transaction_description FROM Transactions"
                                            " WHERE transaction_id = :k AND Transaction_Company_ID = :c AND transaction_type = 3"),
                             {{QStringLiteral("k"), id}, {QStringLiteral("c"), m_session.Company_ID}});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < 3; ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    // The query is a reference to one that exec() returned, not a local object, so its result is
    // released here and not by leaving the method.
    q.finish();
    return out;
}

// Picks the product's price column by the user's parameter; a value of "2", for example, reads
// product_pricexodrikhs. Values other than "1", "2" and "4", an empty one included, give no
// default price. The row must have lower-case keys, as product() returns it.
std::optional<Money> DirectStockMovement::defaultPrice(const QVariantMap &row) const
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("VoucherSalePriceDefault"),
                                                      .Company_id = m_session.Company_ID});
    const QString v = r.output(QStringLiteral("@Value1")).toString().trimmed();
    const char *column = v == QLatin1String("1") ? "product_pricelianikhs"
                         : v == QLatin1String("2") ? "product_pricexodrikhs"
                         : v == QLatin1String("4") ? "product_proodeftikhexport"
                                                   : nullptr;
    if (!column)
        return std::nullopt;
    return Money::fromVariant(row.value(QString::fromLatin1(column)));
}

bool DirectStockMovement::stayOpen() const
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("StorageTransactionStayOpen"),
                                                      .Company_id = m_session.Company_ID});
    return r.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1");
}

// Returns the first condition that fails, or None when the movement may be stored. The date comes
// first, so a locked period is refused before any product is read. The product row is loaded next
// because the lot test further down needs it.
StockStep DirectStockMovement::check(const StockMovementInput &in, const StockMovementDialogs &d) const
{
    auto fail = [&](StockStep step, const QString &text) {
        if (!text.isEmpty() && d.tell)
            d.tell(text);
        return step;
    };
    // The date check tells the user itself, through its own dialogs or else through the same tell
    // function. That is why its failure returns directly and not through fail(), which would show
    // a second message.
    DateLockDialogs lock = d.dateLock;
    if (!lock.tell)
        lock.tell = d.tell;
    // An invalid date means today, and store() follows the same rule; the two must agree, or a
    // date other than the checked one would be stored.
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    if (!CheckPostingDate(m_db, m_session, QDateTime(date, QTime(0, 0)), true, PostingAction::Store, lock))
        return StockStep::DateGuard;
    const QVariantMap productRow = product(in.productId);
    if (productRow.isEmpty())
        return fail(StockStep::Product, noProductMessage());
    if (in.kindCode.trimmed().isEmpty() || in.kindId <= 0)
        return fail(StockStep::Kind, noKindMessage());
    if (in.partyId <= 0)
        return fail(StockStep::Party, noPartyMessage());
    const QVariant lots = productRow.value(QStringLiteral("product_lotisactive"));
    // The flag may arrive as a number, a boolean or a text. The text "true" converts to the
    // integer 0, so it needs the second comparison.
    if (lots.toInt() != 0 || lots.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return fail(StockStep::Lots, lotsMessage());
    if (in.storageId <= 0)
        return fail(StockStep::Storage, noStorageMessage());
    // Only an empty text stops here; "0" passes.
    if (in.quantity.trimmed().isEmpty())
        return fail(StockStep::Quantity, noQuantityMessage());
    return StockStep::None;
}

StockStoreOutcome DirectStockMovement::store(const StockMovementInput &in) const
{
    StockStoreOutcome out;
    // Only an empty quantity is refused before: anything else reaches the procedure as a number.
    auto number = [](const QString &text) { return parseNumber(text).value_or(Money()).toDouble(); };
    const std::optional<Money> net = netValue(in.quantity, in.price, in.discount);
    // Stays 0 when quantity or price cannot be read. From here on the name hides the method
    // netValue, so the method has to be called before this line.
    const double netValue = net ? net->round(2).toDouble() : 0.0;
    const QDateTime date(in.date.isValid() ? in.date : QDate::currentDate(), QTime(0, 0));
    try {
        // An id above zero means an existing movement is edited: one procedure call deletes the
        // old movement and stores the new one. Otherwise the ids of document and line go in as 0.
        // Both calls cut the texts to the same lengths, 50, 1000 and 400 characters, and pass the
        // same figure as net value and final price, so a change to one belongs in the other.
        if (in.editedId > 0) {
            const ProcResult r = proc::StorageTransactionReplace(
                m_db, {.ReturnValue = 0,
                       .User_id = m_session.User_ID,
                       .Tran2Delete_ID = in.editedId,
                       .Customer_id = in.partyId,
                       .StorageTransaction_ID = in.kindId,
                       .Voucher_Number = in.number.left(50),
                       .Voucher_Date = date,
                       .Voucher_info = in.info.left(1000),
                       .VoucherDetail_Storage_ID = in.storageId,
                       .VoucherDetail_Product_ID = in.productId,
                       .VoucherDetail_ProductDescription = in.productDescription.left(400),
                       .VoucherDetail_Quantity = number(in.quantity),
                       .VoucherDetail_Discount = number(in.discount),
                       .VoucherDetail_NetValue = netValue,
                       .VoucherDetail_ProductPrice = number(in.price),
                       .Voucherdetail_finalPrice = netValue,
                       .ErrorMessage = {}});
            // A negative result means the old movement could not be deleted. It is tested before
            // the return value so that the user gets the message about the deletion and not the
            // one about storing.
            if (r.output(QStringLiteral("@DeleteResult")).toInt() < 0) {
                out.message = deleteFailedMessage();
                return out;
            }
            out.returnValue = r.output(QStringLiteral("@ReturnValue")).toInt();
        } else {
            const ProcResult r = proc::VoucherStorageUpdate(
                m_db, {.ReturnValue = 0,
                       .User_id = m_session.User_ID,
                       .Cancel = false,
                       .Customer_id = in.partyId,
                       .StorageTransaction_ID = in.kindId,
                       .Voucher_ID = 0,
                       .Voucher_Number = in.number.left(50),
                       .Voucher_Date = date,
                       .Voucher_info = in.info.left(1000),
                       .VoucherDetail_ID = 0,
                       .VoucherDetail_Storage_ID = in.storageId,
                       .VoucherDetail_Product_ID = in.productId,
                       .VoucherDetail_ProductDescription = in.productDescription.left(400),
                       .VoucherDetail_Quantity = number(in.quantity),
                       .VoucherDetail_Discount = number(in.discount),
                       .VoucherDetail_NetValue = netValue,
                       .VoucherDetail_ProductPrice = number(in.price),
                       .Voucherdetail_vatstate_percentage = 0.0,
                       .Voucherdetail_finalPrice = netValue,
                       .DoNotWriteTransaction = false,
                       .voucherdetail_ConvertedQ = 0.0,
                       .VoucherDetail_ProductLot_id = 0,
                       .ErrorMessage = {}});
            out.returnValue = r.output(QStringLiteral("@ReturnValue")).toInt();
        }
    } catch (const DbError &e) {
        out.returnValue = 0;
        // The database's own text goes on a second line, below the general message.
        out.message = storeFailedMessage() + u'\n' + e.message();
        return out;
    }
    if (out.returnValue <= 0) {
        out.message = storeFailedMessage();
        return out;
    }
    // Only a return value of exactly 1 brings the success message; a greater one also counts as
    // stored but closes the form without a text.
    if (out.returnValue == 1)
        out.message = storedMessage();
    // Reached only after a successful store. The failure paths above return before it, so they
    // never ask the form to close.
    out.close = true;
    return out;
}

} // namespace kovira::stock
