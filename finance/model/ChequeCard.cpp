/*
 * Holds the rules of the cheque card apart from its window: the texts, the state of each party's
 * edits, the values to store and the hand-over to a party movement. For a hand-over, billRow turns
 * a query result into a map of columns, partyTypeFor gives a type for the issuer and for the
 * taker, and chequeHandOver decides from these whether a movement opens and with what. Column
 * names are matched without regard to case, because the engines return them differently. Only
 * partyTypeFor queries the database.
 */
#include "finance/model/ChequeCard.h"

#include "database/Database.h"
#include "finance/procedures/Cheques.h"

namespace kovira::finance {

namespace cheque {
// The position of each item is its PartyItem value, 0 to 3, so the order must follow that enum.
QStringList partyItems() { return {us(), QStringLiteral("Πελάτη"), QStringLiteral("Προμηθευτή"), third()}; }
QString reminderText(const QString &bank, const QDate &expiry, const QString &issuer, const QString &receiver, const QString &amount)
{
    // The five texts are replaced in a single call, so a "%2" typed in a bank or party name is not
    // taken for a placeholder. An invalid expiry leaves its brackets empty.
    return QStringLiteral("Τράπεζα: [%1] Ημερ.Λήξης: [%2]\r\nΕκδόθηκε από : [%3] Ελήφθη από : [%4]\r\nΠοσό : [%5]")
        .arg(bank, expiry.isValid() ? expiry.toString(QStringLiteral("dd/MM/yyyy")) : QString(), issuer, receiver, amount);
}

QString noChequeText() { return QStringLiteral("Δεν έχετε επιλέξει Αξιόγραφο."); }
QString deleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή του Αξιογράφου ;"); }
QString deletedText() { return QStringLiteral("Η διαγραφή του αξιογράφου ολοκληρώθηκε με επιτυχία."); }
QString deleteRefusedText(int code)
{
    if (code == 0)
        return QStringLiteral("Δεν έχετε δικαίωμα διαγραφής αξιογράφων.");
    return QStringLiteral("Το αξιόγραφο δεν βρέθηκε· ίσως διαγράφηκε από άλλο σταθμό.");
}
QString noIssuerText() { return QStringLiteral("Δεν έχετε συμπληρώσει πελ/προμ που εξέδοσε το αξιόγραφο"); }
QString noRecipientText() { return QStringLiteral("Δεν έχετε συμπληρώσει πελ/προμ που παρέλαβε το αξιόγραφο"); }
} // namespace cheque

int sideKind(PartyItem item)
{
    if (item == PartyItem::Customer)
        return 1;
    if (item == PartyItem::Supplier)
        return 2;
    return 0;
}

// "Εμάς" and "Τρίτο" are no picked parties, so both edits show the fixed word and are locked.
// Changing to a customer, a supplier or no item unlocks the edits and clears them, which also
// removes that fixed word.
PartyEdits partyEdits(PartyItem item, bool card)
{
    PartyEdits e;
    switch (item) {
    case PartyItem::Us:
        e = {true, !card, true, cheque::us()};
        break;
    case PartyItem::Third:
        e = {true, true, true, cheque::third()};
        break;
    case PartyItem::Customer:
    case PartyItem::Supplier:
    case PartyItem::None:
        e = {false, true, false, QString()};
        break;
    }
    return e;
}

Money chequeTotal(const QVariant &value, const QVariant &interestPercent)
{
    // A null interest is replaced by zero before the sum is made. With value 200 and interest 5
    // the total is 210; with no interest it stays 200.
    return chequeSum(Money::fromVariant(value), interestPercent.isNull() ? Money() : Money::fromVariant(interestPercent));
}

QVariantMap storeValues(QVariantMap row, const PartySide &issuer, const PartySide &taker)
{
    // With no kind chosen the id already in `row` is kept. With any of the four kinds the
    // remembered id overwrites it, even when that is 0. Codes and names are written in both cases,
    // empty ones included.
    if (issuer.item != PartyItem::None)
        row.insert(QStringLiteral("bill_issuedByCustomer_id"), issuer.rememberedId);
    if (taker.item != PartyItem::None)
        row.insert(QStringLiteral("bill_TakenByCustomer_id"), taker.rememberedId);
    row.insert(QStringLiteral("bill_issuedByCustomer_Code"), issuer.code);
    row.insert(QStringLiteral("bill_issuedByCustomer_Lastname"), issuer.name);
    row.insert(QStringLiteral("bill_TakenByCustomer_Code"), taker.code);
    row.insert(QStringLiteral("bill_TakenByCustomer_LastName"), taker.name);
    return row;
}

QStringList lastValuesColumns()
{
    return {QStringLiteral("bill_number"),
            QStringLiteral("bill_billstate_id"),
            QStringLiteral("bill_billtype_id"),
            QStringLiteral("bill_issuedByCustomer_id"),
            QStringLiteral("bill_issuedByCustomer_Code"),
            QStringLiteral("bill_issuedByCustomer_Lastname"),
            QStringLiteral("bill_TakenByCustomer_id"),
            QStringLiteral("bill_TakenByCustomer_Code"),
            QStringLiteral("bill_TakenByCustomer_LastName"),
            QStringLiteral("bill_billwhereis_id"),
            QStringLiteral("bill_dateofIssue"),
            QStringLiteral("bill_dateOfExpiry"),
            QStringLiteral("bill_dateofPayment"),
            QStringLiteral("bill_bank_id"),
            QStringLiteral("bill_info"),
            QStringLiteral("bill_value"),
            QStringLiteral("bill_interest"),
            QStringLiteral("bill_sum"),
            QStringLiteral("bill_CompanyAccount_id")};
}

// The result uses the spelling of lastValuesColumns whatever the case in `latest`. Nulls are
// dropped, so a field that was empty on the latest cheque does not appear in the map at all.
QVariantMap lastValuesCopy(const QVariantMap &latest)
{
    QVariantMap out;
    for (const QString &c : lastValuesColumns())
        for (auto it = latest.constBegin(); it != latest.constEnd(); ++it)
            if (it.key().compare(c, Qt::CaseInsensitive) == 0 && !it.value().isNull())
                out.insert(c, it.value());
    return out;
}

int partyTypeFor(Database &db, qint64 company, qint64 rememberedId, const QString &code)
{
    // "Εμάς" is recognised by its text alone and wins over a remembered id, so no party is looked
    // up for it.
    if (code == cheque::us())
        return 3;
    QVariant t;
    if (rememberedId > 0)
        t = db.scalar(QStringLiteral("SELECT Customer_CustomerType FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                      {{QStringLiteral("id"), rememberedId}, {QStringLiteral("c"), company}});
    // Reached when no party was remembered or its lookup gave no valid value. Several parties may
    // share a code; ordering by id makes the lowest one answer each time.
    if (!t.isValid() && !code.trimmed().isEmpty())
        t = db.scalar(QStringLiteral("SELECT Customer_CustomerType FROM Customers WHERE Customer_Company_ID = :c AND Customer_code = :code"
                                     " ORDER BY Customer_id") + db.dialect().limit(1),
                      {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}});
    return t.isValid() ? t.toInt() : 0;
}

// Finds the one party the movement belongs to. A cheque issued by a customer or supplier goes to
// its issuer; one issued by us (type 3) goes to its taker. For example, issuer 3 and taker 2 open
// a supplier movement searched by the taker's code. The result leaves early in two ways: with a
// message to show, or with partyType 0 and no message, when nothing should happen.
HandOver chequeHandOver(const QVariantMap &bill, int issuerType, int takerType, const QString &issuerCodeText,
                        const QString &issuerNameText, const QString &takerNameText, const QString &bankTitle)
{
    HandOver h;
    auto v = [&bill](const char *column) {
        for (auto it = bill.constBegin(); it != bill.constEnd(); ++it)
            if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    if (issuerCodeText.trimmed().isEmpty() || issuerNameText.trimmed().isEmpty()) {
        h.message = cheque::noIssuerText();
        return h;
    }
    if (issuerType == 1 || issuerType == 2) {
        h.partyType = issuerType;
        h.searchText = v("bill_issuedByCustomer_Code").toString();
    } else if (issuerType == 3) {
        // Our own cheque to somebody who is neither customer nor supplier, or with no taker name,
        // has no movement to open; the caller gets no message either.
        if (takerType != 1 && takerType != 2)
            return h;
        if (takerNameText.trimmed().isEmpty())
            return h;
        h.partyType = takerType;
        h.searchText = v("bill_TakenByCustomer_Code").toString();
    } else {
        h.message = cheque::noRecipientText();
        return h;
    }
    h.net = Money::fromVariant(v("bill_value"));
    h.vat = Money();
    h.sum = Money::fromVariant(v("bill_sum"));
    h.number = v("bill_number").toString();
    const QVariant due = v("bill_dateOfExpiry");
    // A date that arrives as text may carry a time: of "2024-03-15T00:00:00" only the first ten
    // characters are read.
    const QDate day = due.toDate().isValid() ? due.toDate() : QDate::fromString(due.toString().left(10), Qt::ISODate);
    h.info = QStringLiteral("Τράπεζα: ") + bankTitle + QStringLiteral(" Ημερ.Λήξης: ") + (day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QString())
        + QStringLiteral(" Aριθμός : ") + h.number;
    return h;
}

} // namespace kovira::finance

#include "database/Procedure.h"
#include "finance/procedures/Cheques.h"

namespace kovira::finance {

QVariantMap billRow(const ResultSet &rows, int row)
{
    QVariantMap out;
    if (row < 0 || row >= rows.rowCount())
        return out;
    // The four names added here are not among the columns taken from chequeTable, yet the card's
    // row needs them as well. A name the result lacks is skipped, so callers must expect missing
    // keys.
    QStringList names = chequeTable().columns;
    names << QStringLiteral("bill_id") << QStringLiteral("Bill_Shop_id") << QStringLiteral("bill_User_ID") << QStringLiteral("bill_Company_ID");
    for (const QString &n : names) {
        const int c = rows.column(n);
        if (c < 0)
            continue;
        QVariant v = rows.rows.at(row).at(c);
        // The prefix covers the issue, expiry and payment dates. They may come as a date-time, a
        // date or ISO text, and are brought to a plain QDate; text that is no date becomes null.
        if (n.startsWith(QLatin1String("bill_date"), Qt::CaseInsensitive) && !v.isNull()) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                            : v.typeId() == QMetaType::QDate   ? v.toDate()
                                                               : QDate::fromString(v.toString().left(10), Qt::ISODate);
            v = d.isValid() ? QVariant(d) : QVariant();
        }
        out.insert(n, v);
    }
    return out;
}

} // namespace kovira::finance
