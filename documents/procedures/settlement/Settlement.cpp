/*
 * Queues the payments and gift certificates of a stored document and turns them into ledger
 * movements. The store and insert calls fill two queue tables, the delete calls take single
 * entries out, and the two posting calls read the document, draw a number for each movement, post
 * it through the ledger and remove what was posted. Payment lines are queued under the document's
 * static id, gift certificates under its Voucher_id. Posted movements refer to the static id,
 * which the history call uses to find them.
 */
#include "documents/procedures/settlement/Settlement.h"

#include "core/procedures/SessionProcedures.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/DocumentNumbering.h"

#include <QTime>

namespace kovira::settlement {

// Reduces a card number to its last four digits, both when a line is stored and again when it is
// posted, so the queue and the ledger get no more than that.
QString cardTail(const QString &typed)
{
    // Non-digits go first so that separators do not take up places: "12-34 56" gives "3456". Fewer
    // than four digits come back whole.
    QString digits;
    for (QChar c : typed)
        if (c.isDigit())
            digits += c;
    return digits.right(4);
}

} // namespace kovira::settlement

namespace kovira {

namespace {

using ledger::LedgerMovement;

// SQLite has no FOR UPDATE, so nothing is added there. Naming v limits the lock to the Vouchers
// row; PostgreSQL refuses to lock the nullable side of an outer join. The alias must stay the one
// used in readDocument.
QString lockRow(ProcContext &ctx) { return ctx.engine() == Engine::SQLite ? QString() : QStringLiteral(" FOR UPDATE OF v"); }

// Reads one setting for the user and company, trimmed so that padding does not spoil comparisons
// such as the one with "1".
QString userParameter(ProcContext &ctx, qint64 user, qint64 company, const QString &code)
{
    const ProcResult p = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = company});
    return p.output(QStringLiteral("@Value1")).toString().trimmed();
}

// The stored document a settlement posts against, its row locked for the call.
struct Settled {
    // 0 stands for "none" in these fields, since a NULL from the outer joins converts to 0.
    qint64 staticId = 0, party = 0, storage = 0, shop = 0, company = 0, bankAccount = 0;
    int partyType = 0;
    bool offline = false;
    QString text; // code shortcut "-" number
};

// Fills *d when exactly one row is found; otherwise returns false and leaves it untouched.
bool readDocument(ProcContext &ctx, qint64 voucher, Settled *d)
{
    // Outer joins let a document without a party, storage or shop still be read. The shop and its
    // bank account are reached through the storage, so without a storage both are 0. The column
    // order is what the numbered reads below depend on.
    const ResultSet r = ctx.select(
        QStringLiteral("SELECT v.Voucher_StaticID, v.voucher_Customer_ID, v.voucher_shopstorage_id, s.storage_shop_id, v.Voucher_Company_ID,"
                       " sh.shop_LogariasmosBank_id, c.Customer_CustomerType, v.voucher_offline, vc.vouchercode_shortcut, v.voucher_number"
                       " FROM Vouchers v LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                       " LEFT JOIN ShopsStorages s ON s.storage_ID = v.voucher_shopstorage_id"
                       " LEFT JOIN Shops sh ON sh.shop_id = s.storage_shop_id WHERE v.Voucher_id = :v")
            + lockRow(ctx),
        {{QStringLiteral("v"), voucher}});
    if (r.rowCount() != 1)
        return false;
    const QVariantList &x = r.rows.at(0);
    d->staticId = x.at(0).toLongLong();
    d->party = x.at(1).toLongLong();
    d->storage = x.at(2).toLongLong();
    d->shop = x.at(3).toLongLong();
    d->company = x.at(4).toLongLong();
    d->bankAccount = x.at(5).toLongLong();
    d->partyType = x.at(6).toInt();
    d->offline = x.at(7).toInt() != 0;
    // Shortcut "AB" and number 12 give "AB-12", later used as the comment of the bank movement.
    d->text = x.at(8).toString().trimmed() + u'-' + x.at(9).toString().trimmed();
    return true;
}

// Total less paid amount, NULL counting as 0: a total of 100 with nothing paid yet gives 100.
// Should several rows share the static id, the highest Voucher_id comes first.
Money openBalance(ProcContext &ctx, qint64 staticId)
{
    return Money::fromVariant(ctx.scalar(QStringLiteral("SELECT COALESCE(voucher_totalvalue, 0) - COALESCE(Voucher_TotalValuePaid, 0) FROM Vouchers"
                                                        " WHERE Voucher_StaticID = :s ORDER BY Voucher_id DESC"),
                                         {{QStringLiteral("s"), staticId}}));
}

// Uses the same ordering as openBalance, so both look at the same row of the document.
Money paidValue(ProcContext &ctx, qint64 staticId)
{
    return Money::fromVariant(ctx.scalar(QStringLiteral("SELECT COALESCE(Voucher_TotalValuePaid, 0) FROM Vouchers WHERE Voucher_StaticID = :s"
                                                        " ORDER BY Voucher_id DESC"),
                                         {{QStringLiteral("s"), staticId}}));
}

// The number of a new movement of `kind`: both counters advance; a shop without a counter
// of the kind gets one, as a missing counter counts as 0.
qint64 nextNumber(ProcContext &ctx, const Settled &d, qint64 kind, bool oneNumbering)
{
    // Must run before the number is taken. An existing counter is left as it is, so repeating this
    // for every movement does no harm.
    ctx.exec(QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                            " TransactionShop_number) VALUES (:k, :s, :c, 0)"
                            " ON CONFLICT (TransactionShop_Transaction_id, TransactionShop_Shop_id) DO NOTHING"),
             {{QStringLiteral("k"), kind}, {QStringLiteral("s"), d.shop}, {QStringLiteral("c"), d.company}});
    return reference::takeTransactionNumber(ctx, d.company, kind, d.shop, oneNumbering);
}

// One queued line joined with its payment way. Both movement kinds are kept, and the party type
// decides later which one applies. dose is the number of instalments and doseValue the amount of
// each; sumValue goes into @Resta and is not posted itself.
struct PostedLine {
    qint64 id = 0;
    QDate date;
    qint64 paymentWay = 0, customerKind = 0, supplierKind = 0, bank = 0, card = 0;
    QString cardNumber, info, bankSign;
    int dose = 0;
    Money doseValue, sumValue;
};

// Sets the message before refusing and passes the code on, so a caller can leave with a single
// return.
int refuseWith(ProcContext &ctx, int code, const QString &message)
{
    ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
    return ctx.refuse(code);
}

} // namespace

// Posts the queued payment lines in id order, each as up to `dose` instalments, until the document
// has no open balance. Returns 1 when done, -1 when a line has no payment way of the document's
// company, and -2 with a message when the document is not found, the payment way has no movement
// kind or the ledger rejects a movement.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateTransactions, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // Set before the first possible exit, so the output already holds a zero amount if the call is
    // refused.
    ctx.setOutput(QStringLiteral("@Resta"), Money().toString(2));
    Settled d;
    if (!readDocument(ctx, ctx.integer(QStringLiteral("@Voucher_id")), &d))
        return refuseWith(ctx, -2, QStringLiteral("Το παραστατικό δεν βρέθηκε."));

    // The outer join matters: a line whose payment way is missing or belongs to another company
    // still comes through, with id 0, and is refused below. An inner join would drop it unnoticed.
    // Lines with neither amount above zero are skipped.
    const ResultSet rows = ctx.select(
        QStringLiteral("SELECT l.VoucherCreateTransaction_id, l.VoucherCreateTransaction_date, p.paymentway_id, p.PaymentWay_CustomerTransaction_id,"
                       " p.PaymentWay_SupplierTransaction_id, p.PaymentWay_CreateBankTransaction, l.VoucherCreateTransaction_Bank_ID,"
                       " l.VoucherCreateTransaction_BankCreditCard_ID, l.VoucherCreateTransaction_BankCreditCardNumber, l.VoucherCreateTransaction_Info,"
                       " l.VoucherCreateTransaction_dose, l.VoucherCreateTransaction_DoseValue, l.VoucherCreateTransaction_SumValue"
                       " FROM VouchersCreateTransactions l LEFT JOIN PaymentWays p ON p.paymentway_id = l.VoucherCreateTransaction_PaymentWay_ID"
                       "  AND p.paymentway_company_id = :c"
                       " WHERE l.VoucherCreateTransaction_Voucher_StaticID = :s"
                       " AND (COALESCE(l.VoucherCreateTransaction_DoseValue, 0) > 0 OR COALESCE(l.VoucherCreateTransaction_SumValue, 0) > 0)"
                       " ORDER BY l.VoucherCreateTransaction_id"),
        {{QStringLiteral("c"), d.company}, {QStringLiteral("s"), d.staticId}});
    QList<PostedLine> lines;
    for (const QVariantList &r : rows.rows) {
        PostedLine l;
        l.id = r.at(0).toLongLong();
        l.date = ledger::toDate(r.at(1));
        l.paymentWay = r.at(2).toLongLong();
        l.customerKind = r.at(3).toLongLong();
        l.supplierKind = r.at(4).toLongLong();
        l.bankSign = r.at(5).toString().trimmed();
        l.bank = r.at(6).toLongLong();
        l.card = r.at(7).toLongLong();
        l.cardNumber = settlement::cardTail(r.at(8).toString());
        l.info = r.at(9).toString();
        l.dose = r.at(10).toInt();
        l.doseValue = Money::fromVariant(r.at(11));
        l.sumValue = Money::fromVariant(r.at(12));
        // Checked before anything is written, so a refusal keeps every line as typed.
        if (l.paymentWay <= 0)
            return ctx.refuse(-1);
        lines << l;
    }

    // Region affects the remarks text and nothing else; values other than 1 and 2 leave the typed
    // info as it is.
    const QString region = userParameter(ctx, user, d.company, QStringLiteral("Region"));
    const bool oneNumbering = userParameter(ctx, user, d.company, QStringLiteral("OneNumberingForCustomersTransactions")) == QLatin1String("1");
    // Any type other than 1 is handled as a supplier, including the 0 of a document without a
    // party.
    const bool customer = d.partyType == 1;
    Money sum;
    for (const PostedLine &l : lines) {
        // Added for every line, even one whose instalments are not posted because the balance is
        // already covered.
        sum += l.sumValue;
        QString remarks = l.info;
        if (region == QLatin1String("1"))
            remarks = QStringLiteral("Εξοφλητική Κίνηση\r\n") + l.info;
        else if (region == QLatin1String("2"))
            remarks = QStringLiteral("Payment\r\n") + l.info;
        const qint64 kind = customer ? l.customerKind : l.supplierKind;
        // A line without a valid date starts today; the date then moves on per instalment, while
        // the next line begins from its own date.
        QDate date = l.date.isValid() ? l.date : QDate::currentDate();
        // A dose of 0 posts nothing for the line.
        for (int i = 0; i < l.dose; ++i) {
            // Read afresh on each pass because the previous posting may have changed the paid
            // amount. With 100 open and three instalments of 40, provided each posting raises that
            // amount, the passes find 100, 60 and 20 open and post 40, 40 and 20.
            const Money open = openBalance(ctx, d.staticId);
            if (!open.isPositive())
                break;
            // False when the instalment exceeds what is open; the value is then cut down to the
            // open balance, so a payment here never exceeds it.
            const bool whole = l.doseValue <= open;
            const Money value = whole ? l.doseValue : open;
            // Reached with zero by a line that was selected for its SumValue alone.
            if (!value.isPositive())
                break;
            // Tested after the balance checks, so a payment way without a movement kind matters
            // only when there is something to post.
            if (kind <= 0)
                return refuseWith(ctx, -2, QStringLiteral("Ο τρόπος πληρωμής %1 δεν έχει κίνηση %2.")
                                               .arg(l.paymentWay)
                                               .arg(customer ? QStringLiteral("πελάτη") : QStringLiteral("προμηθευτή")));
            LedgerMovement m;
            m.userId = user;
            // Each instalment takes its own number: three instalments use up three.
            m.voucherNumber = QString::number(nextNumber(ctx, d, kind, oneNumbering));
            // Takes the static id, not Voucher_id; VoucherCreateTransactions_History is given the
            // same kind of id.
            m.sxetikoVoucherId = d.staticId;
            m.kindId = kind;
            m.storageId = d.storage;
            m.customerId = d.party;
            // Total and net get the same amount, so the movement carries no VAT part.
            m.total = value;
            m.net = value;
            m.date = date;
            m.info = remarks;
            m.bankId = l.bank;
            m.creditCardId = l.card;
            m.creditCardNumber = l.cardNumber;
            m.offline = d.offline;
            QString message;
            qint64 movement = 0;
            const qint64 rv = ledger::postMovement(ctx, m, &message, &movement);
            // Zero counts as failure too; the ledger's own message is passed to the caller.
            if (rv <= 0)
                return refuseWith(ctx, -2, message);
            // The bank movement is made for customers whose shop has a bank account, and when the
            // payment way's sign is exactly + or -. Any other sign, or an empty one, means a
            // ledger movement alone.
            if (customer && movement > 0 && d.bankAccount > 0 && (l.bankSign == QLatin1String("+") || l.bankSign == QLatin1String("-"))) {
                // The sign sets the direction: a payment of 40 goes in as 40 for "+" and as -40
                // for "-". It carries the instalment's date, but the current time of day.
                const ProcResult b = proc::InsertLogariasmosBankTransaction(
                    ctx, {.Company_id = d.company,
                          .User_id = user,
                          .Storage_id = d.storage,
                          .Total_Value = (l.bankSign == QLatin1String("-") ? -value : value).toString(4),
                          .LogariasmosBank_id = d.bankAccount,
                          .CreationDate = QDateTime(date, QTime(0, 0)),
                          .CreationTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                          .Comment = d.text,
                          .CreatedFromCustomerTransaction_id = movement});
                // Linked both ways, so taking the movement back removes its bank movement too.
                ctx.exec(QStringLiteral("UPDATE CustomersTransactions SET CustomerTransaction_LogariasmosBankTransaction_id = :b,"
                                        " CustomerTransaction_LogariasmosBank_id = :a WHERE CustomerTransaction_id = :t"),
                         {{QStringLiteral("b"), b.output(QStringLiteral("@LogariasmosBankTransaction_id"))},
                          {QStringLiteral("a"), d.bankAccount},
                          {QStringLiteral("t"), movement}});
            }
            // A reduced instalment has used up the balance, so the remaining ones of this line
            // have nothing to pay.
            if (!whole)
                break;
            // Moved on after a full instalment, so the first one keeps the typed date.
            date = date.addDays(settlement::kDaysBetweenInstalments);
        }
    }
    // Read after the posting, so the new payments are included. The paid value covers the whole
    // document, earlier payments too: lines summing to 120 against 100 paid give "20.00", and the
    // result can be negative.
    ctx.setOutput(QStringLiteral("@Resta"), (sum - paidValue(ctx, d.staticId)).toString(2));
    // Clears the document's whole queue, including lines skipped for lack of an amount, so a
    // second call finds nothing to post again.
    ctx.exec(QStringLiteral("DELETE FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_Voucher_StaticID = :s"),
             {{QStringLiteral("s"), d.staticId}});
    return 1;
});

// Posts each gift certificate queued for the document as one customer movement. Problems are
// raised through ctx.fail instead of a return code, and the code relies on that call not
// returning: kinds.rows.at(0), for one, is read straight after such a check.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateTransactionsGiftsCerts, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 voucher = ctx.integer(QStringLiteral("@Voucher_id"));
    Settled d;
    if (!readDocument(ctx, voucher, &d))
        ctx.fail(QStringLiteral("Το παραστατικό δεν βρέθηκε."));
    const QString code = userParameter(ctx, user, d.company, QStringLiteral("GiftCertCustometransaction_code"));
    // The setting holds a code, not an id, so it is looked up among the company's transactions of
    // type 1.
    const ResultSet kinds = ctx.select(QStringLiteral("SELECT transaction_id FROM Transactions WHERE Transaction_Company_ID = :c AND transaction_type = 1"
                                                      " AND transaction_code = :k"),
                                       {{QStringLiteral("c"), d.company}, {QStringLiteral("k"), code}});
    // The code must be set and match exactly one transaction; with two matches the choice of kind
    // would be arbitrary.
    if (code.isEmpty() || kinds.rowCount() != 1)
        ctx.fail(QStringLiteral("Parameter GiftCertCustometransaction_code has not been set."));
    const qint64 kind = kinds.rows.at(0).at(0).toLongLong();
    const bool oneNumbering = userParameter(ctx, user, d.company, QStringLiteral("OneNumberingForCustomersTransactions")) == QLatin1String("1");

    // The inner join leaves out an entry whose certificate no longer exists; that entry stays in
    // the queue.
    const ResultSet lines = ctx.select(QStringLiteral("SELECT l.VoucherCreateGiftCert_id, l.VoucherCreateGiftCert_Date, g.GiftCert_id, g.GiftCert_Code, g.GiftCert_Value"
                                                      " FROM VouchersCreateGiftsCerts l JOIN GiftsCerts g ON g.GiftCert_id = l.VoucherCreateGiftCert_GiftCert_id"
                                                      " WHERE l.VoucherCreateGiftCert_Voucher_id = :v ORDER BY l.VoucherCreateGiftCert_id"),
                                       {{QStringLiteral("v"), voucher}});
    for (const QVariantList &r : lines.rows) {
        const QString giftCode = r.at(3).toString();
        const Money value = Money::fromVariant(r.at(4));
        if (!value.isPositive())
            ctx.fail(QStringLiteral("Gift Vouchers with code: %1\r\nis incorrect and therefore the gift vouchers cannot execute.").arg(giftCode));
        LedgerMovement m;
        m.userId = user;
        m.voucherNumber = QString::number(nextNumber(ctx, d, kind, oneNumbering));
        m.sxetikoVoucherId = d.staticId;
        m.kindId = kind;
        m.storageId = d.storage;
        m.customerId = d.party;
        // The certificate's full value is posted, with no comparison to the open balance such as
        // VoucherCreateTransactions makes.
        m.total = value;
        m.net = value;
        const QDate date = ledger::toDate(r.at(1));
        m.date = date.isValid() ? date : QDate::currentDate();
        m.info = QStringLiteral("Payment - Gift Voucher");
        // Ties the movement to the certificate that paid for it.
        m.giftCertId = r.at(2).toLongLong();
        m.offline = d.offline;
        QString message;
        const qint64 rv = ledger::postMovement(ctx, m, &message);
        // This one result keeps the ledger's message and adds the certificate code; other failures
        // get a general text.
        if (rv == -48)
            ctx.fail(QStringLiteral("%1\r\nΚωδικός: %2").arg(message, giftCode));
        if (rv <= 0)
            ctx.fail(QStringLiteral("Customer transaction with gift voucher code: %1\r\ndid not execute. Contact system admin.").arg(giftCode));
        // Removed one by one after posting, by entry id, unlike the payment lines, which are
        // cleared together at the end.
        ctx.exec(QStringLiteral("DELETE FROM VouchersCreateGiftsCerts WHERE VoucherCreateGiftCert_id = :l"), {{QStringLiteral("l"), r.at(0)}});
    }
    return 1;
});

// Takes one certificate out of the queue; the certificate itself is not touched. An id that is not
// there still returns 1.
KOVIRA_DEFINE_PROCEDURE(Delete_VoucherCreateGiftCert, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersCreateGiftsCerts WHERE VoucherCreateGiftCert_id = :l"),
             {{QStringLiteral("l"), ctx.integer(QStringLiteral("@VoucherCreateGiftCert_id"))}});
    return 1;
});

// Lists the movements that refer to the document, leaving out those that carry a voucher id of
// their own.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateTransactions_History, false, [](ProcContext &ctx) {
    // The join on the user is a filter: movements of a company other than the user's do not
    // appear, and an unknown user gets no rows. The outer joins keep movements that have no bank
    // or card.
    ctx.returnRows(QStringLiteral("SELECT ct.CustomerTransaction_id AS CustomerTransaction_ID, ct.CustomerTransaction_Date,"
                                  " t.transaction_description AS Transaction_Description, b.bank_title AS Bank_Title,"
                                  " bc.BankCreditCard_Title, ct.CustomerTransaction_TotalValue, ct.CustomerTransaction_Info"
                                  " FROM CustomersTransactions ct"
                                  " JOIN Security_Users u ON u.Security_User_id = :u AND u.Security_User_Company_ID = ct.CustomerTransaction_Company_id"
                                  " LEFT JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                                  " LEFT JOIN Banks b ON b.bank_id = ct.CustomerTransaction_Bank_id"
                                  " LEFT JOIN BanksCreditCards bc ON bc.BankCreditCard_id = ct.CustomerTransaction_BankCreditCard_id"
                                  " WHERE ct.CustomerTransaction_SxetikoVoucher_id = :s AND COALESCE(ct.CustomerTransaction_Voucher_ID, 0) = 0"
                                  " ORDER BY ct.CustomerTransaction_Date, ct.CustomerTransaction_id"),
                   {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))},
                    {QStringLiteral("s"), ctx.integer(QStringLiteral("@CustomerTransaction_sxetikoVoucher_ID"))}});
    return 1;
});

// Adds a payment line to the queue, or rewrites the one whose id is given, and returns its id in
// both cases. Nothing is posted until VoucherCreateTransactions runs.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateTransactionStore, true, [](ProcContext &ctx) {
    // Start as true because an empty amount skips the parsing and counts as zero.
    bool okDose = true, okSum = true;
    const QString doseText = ctx.text(QStringLiteral("@DoseValue")).trimmed();
    const QString sumText = ctx.text(QStringLiteral("@SumValue")).trimmed();
    const Money dose = doseText.isEmpty() ? Money() : Money::fromString(doseText, &okDose);
    const Money sum = sumText.isEmpty() ? Money() : Money::fromString(sumText, &okSum);
    const qint64 count = ctx.integer(QStringLiteral("@Dose"));
    // Text that is not a number is turned away with the same message as a negative amount. Zero
    // passes.
    if (!okDose || !okSum || dose.isNegative() || sum.isNegative() || count < 0)
        ctx.fail(QStringLiteral("Δεν επιτρέπεται η εισαγωγή αρνητικών τιμών."));
    QDate date = ledger::toDate(ctx.param(QStringLiteral("@Date")));
    if (!date.isValid())
        date = QDate::currentDate();
    // Turns an id of 0 or less into a NULL typed as LongLong. A line stored without a payment way
    // is accepted here, but makes the posting return -1 once it has an amount.
    auto nullable = [&](const char *name) {
        const qint64 v = ctx.integer(QString::fromLatin1(name));
        return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
    };
    // Shared by the UPDATE and the INSERT, so both store the same eleven values: amounts rounded
    // to two decimals, info cut to 1000 characters and the card number cut to its tail.
    const Binds values{{QStringLiteral("s"), ctx.integer(QStringLiteral("@Voucher_StaticID"))},
                       {QStringLiteral("d"), date},
                       {QStringLiteral("p"), nullable("@PaymentWay_ID")},
                       {QStringLiteral("b"), nullable("@Bank_ID")},
                       {QStringLiteral("c"), nullable("@BankCreditCard_ID")},
                       {QStringLiteral("n"), settlement::cardTail(ctx.text(QStringLiteral("@BankCreditCardNumber")))},
                       {QStringLiteral("k"), count},
                       {QStringLiteral("dv"), dose.round(2).toVariant()},
                       {QStringLiteral("sv"), sum.round(2).toVariant()},
                       {QStringLiteral("i"), ctx.text(QStringLiteral("@Info")).left(1000)},
                       {QStringLiteral("x"), ctx.flag(QStringLiteral("@PaymentAPIExecuted")) ? 1 : 0}};
    qint64 id = ctx.integer(QStringLiteral("@VoucherCreateTransaction_id"));
    if (id > 0) {
        // The UPDATE overwrites all eleven columns, so a caller changing one field has to send the
        // others as well. The copy is needed because :id is not part of the INSERT.
        Binds b = values;
        b.add(QStringLiteral("id"), id);
        ctx.exec(QStringLiteral("UPDATE VouchersCreateTransactions SET VoucherCreateTransaction_Voucher_StaticID = :s, VoucherCreateTransaction_date = :d,"
                                " VoucherCreateTransaction_PaymentWay_ID = :p, VoucherCreateTransaction_Bank_ID = :b,"
                                " VoucherCreateTransaction_BankCreditCard_ID = :c, VoucherCreateTransaction_BankCreditCardNumber = :n,"
                                " VoucherCreateTransaction_dose = :k, VoucherCreateTransaction_DoseValue = :dv, VoucherCreateTransaction_SumValue = :sv,"
                                " VoucherCreateTransaction_Info = :i, VoucherCreateTransaction_PaymentAPIExecuted = :x"
                                " WHERE VoucherCreateTransaction_id = :id"),
                 b);
    } else {
        id = ctx.scalar(QStringLiteral("INSERT INTO VouchersCreateTransactions (VoucherCreateTransaction_Voucher_StaticID, VoucherCreateTransaction_date,"
                                       " VoucherCreateTransaction_PaymentWay_ID, VoucherCreateTransaction_Bank_ID, VoucherCreateTransaction_BankCreditCard_ID,"
                                       " VoucherCreateTransaction_BankCreditCardNumber, VoucherCreateTransaction_dose, VoucherCreateTransaction_DoseValue,"
                                       " VoucherCreateTransaction_SumValue, VoucherCreateTransaction_Info, VoucherCreateTransaction_PaymentAPIExecuted)"
                                       " VALUES (:s, :d, :p, :b, :c, :n, :k, :dv, :sv, :i, :x) RETURNING VoucherCreateTransaction_id"),
                        values)
                 .toLongLong();
    }
    ctx.setOutput(QStringLiteral("@NewVoucherCreateTransaction_id"), id);
    return 1;
});

// Drops one queued payment line before it is posted; movements already in the ledger are not
// affected.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateTransactionDelete, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_id = :l"),
             {{QStringLiteral("l"), ctx.integer(QStringLiteral("@VoucherCreateTransaction_id"))}});
    return 1;
});

// Queues a certificate, found by its code, for a document. Refusals: -1 when the code does not
// match exactly one certificate, -2 when it is already queued for this document, -3 when its
// status is not 1.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateGiftCertInsert, true, [](ProcContext &ctx) {
    const qint64 voucher = ctx.integer(QStringLiteral("@Voucher_id"));
    const ResultSet found = ctx.select(QStringLiteral("SELECT GiftCert_id, GiftCert_GiftCertStatus_id FROM GiftsCerts WHERE GiftCert_Code = :c"),
                                       {{QStringLiteral("c"), ctx.text(QStringLiteral("@GiftCert_Code"))}});
    if (found.rowCount() != 1)
        return ctx.refuse(-1);
    const qint64 gift = found.rows.at(0).at(0).toLongLong();
    const qint64 already = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateGiftsCerts WHERE VoucherCreateGiftCert_Voucher_id = :v"
                                                     " AND VoucherCreateGiftCert_GiftCert_id = :g"),
                                      {{QStringLiteral("v"), voucher}, {QStringLiteral("g"), gift}})
                               .toLongLong();
    // Comes before the status test, so a certificate entered twice is reported as a duplicate
    // whatever its status.
    if (already > 0)
        return ctx.refuse(-2);
    if (found.rows.at(0).at(1).toInt() != 1)
        return ctx.refuse(-3);
    // The amount is not stored here; posting reads it from the certificate, so the value at that
    // time counts.
    ctx.exec(QStringLiteral("INSERT INTO VouchersCreateGiftsCerts (VoucherCreateGiftCert_Voucher_id, VoucherCreateGiftCert_GiftCert_id,"
                            " VoucherCreateGiftCert_Date) VALUES (:v, :g, :d)"),
             {{QStringLiteral("v"), voucher}, {QStringLiteral("g"), gift}, {QStringLiteral("d"), QDate::currentDate()}});
    return 1;
});

} // namespace kovira
