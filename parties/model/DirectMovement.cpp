/*
 * Takes one movement from typed text to a stored ledger entry. The form asks proposeNumber for a
 * number, runs check, and calls store only when check returns None, because store repeats none of
 * the refusals on rights, period or party. Amounts pass through parseAmount in both, so they read
 * the same text the same way. After a successful store the outcome also says whether printing or
 * settling follows. The remaining queries load what the form shows, limited to the session's
 * company where they read by id.
 */
#include "parties/model/DirectMovement.h"

#include "core/model/rights/PostingDate.h"
#include "core/model/session/OfflineMark.h"
#include "core/model/session/Session.h"
#include "core/model/util/Numbers.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/ledger/DirectMovements.h"

#include <QSqlRecord>

namespace kovira::parties {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Both references are kept, not copied, so the database and the session must outlive this object.
DirectMovement::DirectMovement(Database &db, const Session &session) : m_db(db), m_session(session) {}

QString DirectMovement::noSalesmanMessage() { return u8("Δεν έχει επιλεγεί πωλητής."); }
QString DirectMovement::noAmountMessage() { return u8("Δεν έχετε επιλέξει αξία κίνησης."); }
QString DirectMovement::lockedYearMessage() { return u8("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί."); }
QString DirectMovement::noPartyMessage(int type) { return type == 2 ? u8("Δεν έχετε επιλέξει προμηθευτή.") : u8("Δεν έχετε επιλέξει πελάτη."); }
QString DirectMovement::noKindMessage() { return u8("Δεν έχει επιλεγεί κωδικός κίνησης."); }
QString DirectMovement::badRelatedMessage() { return u8("Το σχετικό παραστατικό πρέπει να είναι ο αριθμός ενός παραστατικού."); }
QString DirectMovement::noStorageMessage() { return u8("Παρακαλώ επιλέξτε αποθηκευτικό χώρο."); }
QString DirectMovement::noRowMessage() { return u8("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία."); }

// Turns typed text into an exact amount by first bringing it to point notation: "1.234,56" loses
// its point and becomes "1234.56". Without a comma the point is left alone, so "1.234" is read as
// one and a fraction, not as a thousand.
std::optional<Money> DirectMovement::parseAmount(const QString &text)
{
    QString t = text.trimmed();
    t.remove(u' ');
    // Blank text gives the same nullopt as unreadable text. A caller that must tell them apart has
    // to test the text itself, as store does.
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

QString DirectMovement::amountText(Money value) { return moneyEditText(value); }

// Each part falls back to 0 on its own, so "10" with "abc" gives 10. The result alone therefore
// does not prove that both texts were numbers.
Money DirectMovement::sum(const QString &net, const QString &vat) { return parseAmount(net).value_or(Money()) + parseAmount(vat).value_or(Money()); }

// Only reads the last number used, so two forms open at once can propose the same one; store tells
// the procedure whether the number was a proposal.
QString DirectMovement::proposeNumber(qint64 kindId, qint64 storageId) const
{
    if (kindId <= 0 || storageId <= 0)
        return {};
    QVariant last;
    if (m_session.OneNumberingForCustomersTransactions == 1) {
        last = m_db.scalar(QStringLiteral("SELECT transaction_number FROM Transactions WHERE transaction_id = :k AND Transaction_Company_ID = :c"),
                           {{QStringLiteral("k"), kindId}, {QStringLiteral("c"), m_session.Company_ID}});
    } else {
        last = m_db.scalar(QStringLiteral("SELECT t.TransactionShop_number FROM TransactionsShops t"
                                          " JOIN ShopsStorages s ON s.storage_shop_id = t.TransactionShop_Shop_id"
                                          " WHERE t.TransactionShop_Transaction_id = :k AND s.storage_ID = :s AND t.TransactionShop_Company_ID = :c"),
                           {{QStringLiteral("k"), kindId}, {QStringLiteral("s"), storageId}, {QStringLiteral("c"), m_session.Company_ID}});
    }
    // A missing or null counter converts to 0 and so proposes 1; a last number of 41 proposes 42.
    return QString::number(last.toLongLong() + 1);
}

// Stops at the first failure, so the user sees one message at a time and the caller can use the
// returned step to tell which entry is at fault. Nothing is written here. The tell callback may be
// unset; the step is returned all the same.
MovementStep DirectMovement::check(const MovementInput &in, const MovementDialogs &d) const
{
    auto fail = [&](MovementStep step, const QString &text) {
        if (!text.isEmpty() && d.tell)
            d.tell(text);
        return step;
    };
    if (m_session.Salesman_enable == 1 && in.salesmanId <= 0)
        return fail(MovementStep::Salesman, noSalesmanMessage());
    // The test is on the sum, so 10 with -10 is refused as well as two blanks. Unreadable text
    // counts as 0 here: "abc" with a blank vat stops, while "abc" with 5 goes on and is left to
    // store.
    if (sum(in.net, in.vat).isZero())
        return fail(MovementStep::Amount, noAmountMessage());
    // An invalid date means today. store makes the same replacement, and the two must agree, or
    // the year checked would not be the year written.
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    const bool periodOpen = CustomersPeriodOpen(m_db, date.year());
    if (!periodOpen)
        return fail(MovementStep::LockedYear, lockedYearMessage());
    // No text is passed to fail, so tell stays silent for this step; the lock check is given
    // dialogs of its own.
    if (!CheckPostingDate(m_db, m_session, QDateTime(date, QTime(0, 0)), false, PostingAction::Store, d.dateLock))
        return fail(MovementStep::DateLock, QString());
    if (in.partyId <= 0)
        return fail(MovementStep::Party, noPartyMessage(in.customerType));
    // Both are required: text in the box without a chosen id is not a kind, and neither is an id
    // left behind under an emptied box.
    if (in.kindCode.trimmed().isEmpty() || in.kindId <= 0)
        return fail(MovementStep::Kind, noKindMessage());
    // The related document is typed into; it must be a whole number before anything is written.
    const QString related = in.relatedText.trimmed();
    // Blank is allowed and passes at once. Otherwise the conversion on the left sets ok before the
    // right side reads it: "12a" fails on ok, "-5" on the sign. With the operands swapped, ok
    // would still be false and every number would be refused.
    bool ok = related.isEmpty();
    if (!ok)
        ok = related.toLongLong(&ok) >= 0 && ok;
    if (!ok)
        return fail(MovementStep::RelatedDocument, badRelatedMessage());
    return MovementStep::None;
}

// Writes the movement through the stored procedure and turns each way it can fail into
// out.message. Both a return code other than 1 and a DbError from the procedure end in the same
// failure branch, which also takes back the offline mark.
MovementOutcome DirectMovement::store(const MovementInput &in) const
{
    MovementOutcome out;
    // The mark is set before the write and undone if the write fails. When it cannot be set, the
    // method leaves before the database is touched.
    OfflineMark mark(m_session.Offline, QStringLiteral("CustomersTransactions"));
    if (!mark.set()) {
        out.message = u8("Δεν ήταν δυνατή η εγγραφή του αρχείου Offline.ini.");
        return out;
    }
    // An amount that is not a number reaches the procedure as typed, which refuses it.
    auto exact = [](const QString &text) {
        const std::optional<Money> m = parseAmount(text);
        return m ? m->toString(4) : text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed();
    };
    const QString net = exact(in.net);
    const QString vat = exact(in.vat);
    // With 100 and 24 the total is their sum, 124. If either text is unreadable, sum would quietly
    // count it as 0, so the net string is sent as the total instead, and the unreadable text still
    // goes out in its own field.
    const bool numbers = (in.net.trimmed().isEmpty() || parseAmount(in.net)) && (in.vat.trimmed().isEmpty() || parseAmount(in.vat));
    const QString total = numbers ? sum(in.net, in.vat).toString(4) : net;
    // A number counts as proposed when it is blank or still equals the proposal shown, even if the
    // user typed it again. An edited movement is never treated as proposed.
    const bool proposed = in.editedId == 0 && (in.number.trimmed().isEmpty() || in.number.trimmed() == in.proposedNumber);
    int code = 0;
    QString why;
    try {
        const ProcResult r = proc::CustomerTransactionStore(
            m_db, {.User_id = m_session.User_ID,
                   .Tran2Delete_ID = in.editedId,
                   .Voucher_Number = in.number.trimmed(),
                   .NumberProposed = proposed,
                   .OneNumbering = m_session.OneNumberingForCustomersTransactions,
                   .SxetikoVoucher_ID = in.relatedText.trimmed().toLongLong(),
                   .CustomerTransaction_ID = in.kindId,
                   .CustomerTransaction_ShopStorage_id = in.storageId,
                   .Customer_ID = in.partyId,
                   .Voucher_TotalValue = total,
                   .Voucher_Date = QDateTime(in.date.isValid() ? in.date : QDate::currentDate(), QTime(0, 0)),
                   .Voucher_NetValue = net,
                   .Voucher_VatValue = vat,
                   .Voucher_Info = in.info,
                   .Bank_id = in.bankId,
                   .BankCreditCard_id = in.cardId,
                   .BankCreditCardNumber = in.cardNumber,
                   .Salesman_id = in.salesmanId,
                   .LogariasmosBank_id = in.bankAccountId,
                   .Offline = m_session.Offline});
        code = r.returnValue;
        why = r.output(QStringLiteral("@ErrorMessage")).toString();
        if (code == 1) {
            out.ok = true;
            out.id = r.output(QStringLiteral("@NewCustomerTransaction_id")).toLongLong();
            out.number = r.output(QStringLiteral("@Number")).toString();
        }
    } catch (const DbError &e) {
        // An error without a code becomes -1, so the message never shows a 0.
        code = e.code() ? e.code() : -1;
        why = e.message();
    }
    if (!out.ok) {
        mark.undo();
        // The -43 text applies only while editing and has its number written in. The arg call
        // belongs to the second text alone: -7 is shown as (#-7), and a -43 on a new movement as
        // (#-43).
        out.message = (in.editedId != 0 && code == -43 ? u8("Παρουσιάστηκε σφάλμα στην διαγραφή της κίνησης. \rΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος. (#43)")
                                                       : u8("Παρουσιάστηκε σφάλμα κατα την καταχώρηση της κίνησης. \rΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος. (#%1)")
                                                             .arg(code));
        if (!why.isEmpty())
            out.message += u'\r' + why;
        return out;
    }
    // A successful store may return no id. Then print and settles stay false, whatever the kind's
    // flags say.
    if (out.id > 0) {
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT transaction_CanPrint, transaction_flag8 FROM Transactions WHERE transaction_id = :k"),
                                 {{QStringLiteral("k"), in.kindId}});
        if (q.next()) {
            out.print = q.value(0).toInt() != 0;
            const QString f8 = q.value(1).toString().trimmed();
            out.settles = f8 == QLatin1String("+") || f8 == QLatin1String("-");
        }
        q.finish();
    }
    return out;
}

// Column names become lower-case keys, so callers must look values up in lower case, whatever the
// procedure's own spelling.
QVariantMap DirectMovement::party(qint64 id, int customerType) const
{
    QVariantMap out;
    if (id <= 0)
        return out;
    const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = id,
                                                     .Customer_Type = customerType, .Customer_SearchString = QString(), .Search_Type = 0});
    // Anything but exactly one row counts as not found, so an ambiguous answer never fills the
    // form.
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() != 1)
        return out;
    const ResultSet &rs = r.resultSet();
    for (int i = 0; i < rs.columns.size(); ++i)
        out.insert(rs.columns.at(i).toLower(), rs.rows.at(0).at(i));
    // The type is compared again on the row itself, and a party of the other side is returned as
    // empty.
    if (out.value(QStringLiteral("customer_customertype")).toInt() != customerType)
        return {};
    return out;
}

QVariantMap DirectMovement::kind(qint64 id, int customerType) const
{
    QVariantMap out;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT transaction_code, transaction_description FROM Transactions WHERE transaction_id = :k"
                                            " AND Transaction_Company_ID = :c AND transaction_type = :t"),
                             {{QStringLiteral("k"), id}, {QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("t"), customerType}});
    if (q.next()) {
        out.insert(QStringLiteral("transaction_code"), q.value(0));
        out.insert(QStringLiteral("transaction_description"), q.value(1));
    }
    q.finish();
    return out;
}

// Takes the first row of the static id in the query's order: lowest Voucher_myMode, then highest
// Voucher_id. A null counts as 0, so 100 with nothing paid gives 100, and 100 with 30 paid gives
// 70.
Money DirectMovement::unpaid(qint64 staticId) const
{
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT COALESCE(voucher_totalvalue, 0) - COALESCE(Voucher_TotalValuePaid, 0) FROM Vouchers"
                                            " WHERE Voucher_StaticID = :s AND Voucher_Company_ID = :c ORDER BY Voucher_myMode, Voucher_id DESC"),
                             {{QStringLiteral("s"), staticId}, {QStringLiteral("c"), m_session.Company_ID}});
    const Money m = q.next() ? Money::fromVariant(q.value(0)) : Money();
    q.finish();
    return m;
}

bool DirectMovement::stayOpen(int customerType) const
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.User_ID,
                                                      .Parameter_Code = customerType == 2 ? QStringLiteral("SupplierTransactionStayOpen")
                                                                                          : QStringLiteral("CustomerTransactionStayOpen"),
                                                      .Company_id = m_session.Company_ID});
    // Only the text "1" turns this on; a missing, null or other value means no.
    return r.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1");
}

} // namespace kovira::parties
