/*
 * Stores, edits and deletes account movements that have no document, and sets which documents a
 * movement pays. Balances change through ledger::postMovement, which also does the reversal when
 * an old movement is taken back; an edit is a reversal followed by a new posting. The link rows in
 * CustomersTransactions_Vouchers2Pay and each document's Voucher_TotalValuePaid are shared state:
 * whoever changes a link's paid amount must change the document's total by the same difference.
 * Checks come before writes where they can, and later refusals rely on the procedure's transaction
 * to undo what was written.
 */
#include "parties/procedures/ledger/DirectMovements.h"
#include "parties/procedures/ledger/LedgerPosting.h"

#include "database/Isolation.h"
#include "reference/procedures/DocumentNumbering.h"

namespace kovira {

namespace {

using ledger::LedgerMovement;

// SQLite has no FOR UPDATE clause, so the suffix is empty there. On other engines the selected row
// stays locked until the transaction ends.
QString forUpdate(ProcContext &ctx) { return ctx.engine() == Engine::SQLite ? QString() : QStringLiteral(" FOR UPDATE"); }

// The company is read from the user's own row. The procedures here take no company parameter, so
// their company filters all rest on this value.
qint64 actingCompany(ProcContext &ctx, qint64 user)
{
    return ctx.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), user}})
        .toLongLong();
}

// A kind settles documents when its transaction_flag8, trimmed, is exactly "+" or "-"; another
// value or an empty one means it does not. An edit uses this to decide whether the old movement's
// links survive.
bool settles(ProcContext &ctx, qint64 kind)
{
    const QString flag = ctx.scalar(QStringLiteral("SELECT transaction_flag8 FROM Transactions WHERE transaction_id = :k"), {{QStringLiteral("k"), kind}})
                             .toString()
                             .trimmed();
    return flag == QLatin1String("+") || flag == QLatin1String("-");
}

// Takes back what the movement's links added to their documents and removes the links.
void dropLinks(ProcContext &ctx, qint64 movement)
{
    // The paid amounts live only in the link rows, so they are read and subtracted before the rows
    // are deleted. A document with 120 paid and a link of 50 goes back to 70. The ORDER BY makes
    // runs that share documents update them in the same order.
    const ResultSet links = ctx.select(QStringLiteral("SELECT Voucher2Pay_Voucher_StaticID, Voucher2Pay_Paid FROM CustomersTransactions_Vouchers2Pay"
                                                      " WHERE Voucher2Pay_CustomerTransaction_id = :t ORDER BY Voucher2Pay_Voucher_StaticID"),
                                       {{QStringLiteral("t"), movement}});
    for (const QVariantList &l : links.rows)
        ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_TotalValuePaid = COALESCE(Voucher_TotalValuePaid, 0) - :p WHERE Voucher_StaticID = :s"),
                 {{QStringLiteral("p"), Money::fromVariant(l.at(1)).toVariant()}, {QStringLiteral("s"), l.at(0)}});
    ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions_Vouchers2Pay WHERE Voucher2Pay_CustomerTransaction_id = :t"), {{QStringLiteral("t"), movement}});
}

// Takes a stored movement without document back through its kind's flags, inverted, and
// removes its row. 0 when done; -1 no such movement of the company, -2 a document's.
int reverseMovement(ProcContext &ctx, qint64 company, qint64 user, qint64 id, bool keepLinks, QString *message)
{
    // The row is locked, so a second edit or delete of the same movement waits for this one to
    // end. The company in the WHERE clause makes another company's movement look like a missing
    // one.
    const ResultSet row = ctx.select(
        QStringLiteral("SELECT CustomerTransaction_Voucher_ID, CustomerTransaction_VoucherNumber, CustomerTransaction_SxetikoVoucher_id,"
                       " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Customer_ID,"
                       " CustomerTransaction_TotalValue, CustomerTransaction_NetValue, CustomerTransaction_VatValue, CustomerTransaction_Date,"
                       " CustomerTransaction_Info, CustomerTransaction_Salesman_id, CustomerTransaction_LogariasmosBank_id,"
                       " CustomerTransaction_LogariasmosBankTransaction_id, CustomerTransaction_GiftCert_id"
                       " FROM CustomersTransactions WHERE CustomerTransaction_id = :t AND CustomerTransaction_Company_id = :c")
            + forUpdate(ctx),
        {{QStringLiteral("t"), id}, {QStringLiteral("c"), company}});
    if (row.rowCount() != 1) {
        *message = QStringLiteral("Η κίνηση %1 δεν βρέθηκε.").arg(id);
        return -1;
    }
    const QVariantList &r = row.rows.at(0);
    // A non-zero document id means the document posted this movement; reversing it here alone
    // would leave the document without its ledger entry.
    if (r.at(0).toLongLong() != 0) {
        *message = QStringLiteral("Η κίνηση %1 ανήκει σε παραστατικό· ακυρώνεται με το παραστατικό.").arg(id);
        return -2;
    }
    LedgerMovement m;
    m.userId = user;
    // The stored amounts are copied below with their signs unchanged: cancel is what makes the
    // posting invert them. Negating them here as well would book the movement a second time
    // instead of removing it.
    m.cancel = true;
    m.reversedTransactionId = id;
    m.voucherNumber = r.at(1).toString();
    m.sxetikoVoucherId = r.at(2).toLongLong();
    m.kindId = r.at(3).toLongLong();
    m.storageId = r.at(4).toLongLong();
    m.customerId = r.at(5).toLongLong();
    m.total = Money::fromVariant(r.at(6));
    m.net = Money::fromVariant(r.at(7));
    m.vat = Money::fromVariant(r.at(8));
    m.date = ledger::toDate(r.at(9));
    m.info = r.at(10).toString();
    m.salesmanId = r.at(11).toLongLong();
    m.bankAccountId = r.at(12).toLongLong();
    // The reversal is given the bank movement that the original posting recorded, along with the
    // account it belongs to.
    m.bankAccountTransactionId = r.at(13).toLongLong();
    m.giftCertId = r.at(14).toLongLong();
    const qint64 rv = ledger::postMovement(ctx, m, message);
    // A refused reversal returns before the links and the row are touched; the posting's own code
    // and message go on to the caller.
    if (rv < 0)
        return int(rv);
    // With keepLinks the link rows go on naming a movement that is deleted just below. The caller
    // must then move them to a new movement or drop them, or the documents would keep amounts paid
    // by a movement that is gone.
    if (!keepLinks)
        dropLinks(ctx, id);
    ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE CustomerTransaction_id = :t"), {{QStringLiteral("t"), id}});
    return 0;
}

// Puts the code in @ReturnValue as well as in the refusal. Only CustomerTransactionStore declares
// that parameter, so the other two procedures refuse without this helper.
int refuseWith(ProcContext &ctx, int code, const QString &message)
{
    ctx.setOutput(QStringLiteral("@ReturnValue"), code);
    ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
    return ctx.refuse(code);
}

// Reads an amount sent as text. Blank counts as zero and succeeds; false means non-blank text that
// does not parse, so a caller must not use the output then.
bool amount(ProcContext &ctx, const char *name, Money *out)
{
    const QString text = ctx.text(QString::fromLatin1(name)).trimmed();
    if (text.isEmpty()) {
        *out = Money();
        return true;
    }
    bool ok = false;
    *out = Money::fromString(text, &ok);
    return ok;
}

} // namespace

// The order matters: validate everything, draw a number if the movement is new, reverse the old
// movement if it is an edit, post the new one, and only then settle the links, which need the new
// row's key.
KOVIRA_DEFINE_PROCEDURE(CustomerTransactionStore, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = actingCompany(ctx, user);
    const qint64 old = ctx.integer(QStringLiteral("@Tran2Delete_ID"));
    const qint64 kind = ctx.integer(QStringLiteral("@CustomerTransaction_ID"));
    const qint64 storage = ctx.integer(QStringLiteral("@CustomerTransaction_ShopStorage_id"));
    const qint64 party = ctx.integer(QStringLiteral("@Customer_ID"));
    const qint64 related = ctx.integer(QStringLiteral("@SxetikoVoucher_ID"));
    // Set before the first check, so each refusal below leaves 0 as the new key.
    ctx.setOutput(QStringLiteral("@NewCustomerTransaction_id"), 0);

    LedgerMovement m;
    if (!amount(ctx, "@Voucher_TotalValue", &m.total) || !amount(ctx, "@Voucher_NetValue", &m.net) || !amount(ctx, "@Voucher_VatValue", &m.vat))
        return refuseWith(ctx, -45, QStringLiteral("Η αξία της κίνησης δεν είναι αριθμός."));

    // The storage's shop, the sides of party and kind, and whether the shop counts the kind.
    const ResultSet p = ctx.select(QStringLiteral("SELECT s.storage_shop_id, c.Customer_CustomerType, t.transaction_type,"
                                                  " (SELECT COUNT(*) FROM TransactionsShops x WHERE x.TransactionShop_Transaction_id = t.transaction_id"
                                                  "  AND x.TransactionShop_Shop_id = s.storage_shop_id)"
                                                  " FROM Customers c JOIN ShopsStorages s ON s.storage_ID = :s AND s.storage_Company_ID = c.Customer_Company_ID"
                                                  " LEFT JOIN Transactions t ON t.transaction_id = :k AND t.Transaction_Company_ID = c.Customer_Company_ID"
                                                  " WHERE c.Customer_id = :p AND c.Customer_Company_ID = :c"),
                                   {{QStringLiteral("s"), storage}, {QStringLiteral("k"), kind}, {QStringLiteral("p"), party}, {QStringLiteral("c"), company}});
    // Party and storage must both be of the user's company, or the inner join gives no row. The
    // kind is joined with LEFT JOIN, so a kind that is missing or of another company still gives a
    // row, with a null type, and gets its own message below.
    if (p.rowCount() != 1)
        return refuseWith(ctx, -1, QStringLiteral("Ο συναλλασσόμενος %1 ή ο αποθηκευτικός χώρος %2 δεν βρέθηκε.").arg(party).arg(storage));
    const QVariantList &pr = p.rows.at(0);
    // The kind's type must equal the party's type, so a supplier's kind cannot be posted to a
    // customer.
    if (pr.at(2).isNull() || pr.at(2).toInt() != pr.at(1).toInt())
        return refuseWith(ctx, -1, QStringLiteral("Η κίνηση %1 δεν είναι κίνηση αυτού του είδους συναλλασσομένων.").arg(kind));
    // 0 means no related document. Otherwise it must belong to this same party and company, not
    // merely exist.
    if (related != 0) {
        const qint64 found = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s AND voucher_Customer_ID = :p"
                                                       " AND Voucher_Company_ID = :c"),
                                        {{QStringLiteral("s"), related}, {QStringLiteral("p"), party}, {QStringLiteral("c"), company}})
                                 .toLongLong();
        if (found == 0)
            return refuseWith(ctx, -47, QStringLiteral("Το σχετικό παραστατικό %1 δεν είναι παραστατικό του συναλλασσομένου.").arg(related));
    }

    QString number = ctx.text(QStringLiteral("@Voucher_Number")).trimmed();
    // Only a new movement touches the counters; an edit keeps the number passed in. The counter
    // insert tolerates a conflict because another run may have added the same row after the count
    // above was read.
    if (old == 0) {
        const qint64 shop = pr.at(0).toLongLong();
        // A kind without a counter of the shop starts one, as its proposal "1" promised.
        if (pr.at(3).toLongLong() == 0)
            ctx.exec(QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                                    " TransactionShop_number) VALUES (:k, :s, :c, 0)"
                                    " ON CONFLICT (TransactionShop_Transaction_id, TransactionShop_Shop_id) DO NOTHING"),
                     {{QStringLiteral("k"), kind}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), company}});
        // The draw happens even when a typed number wins, so the counter advances for each new
        // movement. With "A12" typed and NumberProposed false, "A12" is stored and the drawn
        // number goes unused; with a blank field the drawn one is stored.
        const qint64 drawn = reference::takeTransactionNumber(ctx, company, kind, shop, ctx.integer(QStringLiteral("@OneNumbering")) == 1);
        if (ctx.flag(QStringLiteral("@NumberProposed")) || number.isEmpty())
            number = QString::number(drawn);
    }

    QString message;
    if (old != 0) {
        // Links are kept here because their new owner has no key yet. Codes -1 and -2 both become
        // -43 for the caller, while other negative codes pass through unchanged.
        const int rv = reverseMovement(ctx, company, user, old, true, &message);
        if (rv < 0)
            return refuseWith(ctx, rv == -1 || rv == -2 ? -43 : rv, message);
    }

    m.userId = user;
    m.voucherNumber = number;
    m.sxetikoVoucherId = related;
    m.kindId = kind;
    m.storageId = storage;
    m.customerId = party;
    m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
    m.info = ctx.text(QStringLiteral("@Voucher_Info"));
    m.bankId = ctx.integer(QStringLiteral("@Bank_id"));
    m.creditCardId = ctx.integer(QStringLiteral("@BankCreditCard_id"));
    m.creditCardNumber = ctx.text(QStringLiteral("@BankCreditCardNumber"));
    m.salesmanId = ctx.integer(QStringLiteral("@Salesman_id"));
    m.bankAccountId = ctx.integer(QStringLiteral("@LogariasmosBank_id"));
    m.offline = ctx.flag(QStringLiteral("@Offline"));
    qint64 id = 0; // postMovement also gives 1 when the kind writes no row
    const qint64 rv = ledger::postMovement(ctx, m, &message, &id);
    // On an edit the old movement is already reversed and deleted at this point, so keeping it
    // after a failed posting depends on the refusal rolling the transaction back.
    if (rv <= 0)
        return refuseWith(ctx, int(rv), message);
    // If movement 10 had paid 30 of a document and the edit is stored as 11, the link now names 11
    // and the document's paid total does not move. If the new kind does not settle, or wrote no
    // row, dropLinks takes the 30 back.
    if (old != 0) {
        // The edited settlement keeps what it paid; anything else gives it back.
        if (id != 0 && settles(ctx, kind))
            ctx.exec(QStringLiteral("UPDATE CustomersTransactions_Vouchers2Pay SET Voucher2Pay_CustomerTransaction_id = :n"
                                    " WHERE Voucher2Pay_CustomerTransaction_id = :o"),
                     {{QStringLiteral("n"), id}, {QStringLiteral("o"), old}});
        else
            dropLinks(ctx, old);
    }
    ctx.setOutput(QStringLiteral("@NewCustomerTransaction_id"), id);
    ctx.setOutput(QStringLiteral("@Number"), number);
    ctx.setOutput(QStringLiteral("@ReturnValue"), 1);
    return 1;
});
// Every row it reads it locks first: the counters (UPDATE … RETURNING), the edited movement
// (FOR UPDATE), the party's rows by their updates.
KOVIRA_PROCEDURE_ISOLATION(CustomerTransactionStore, ReadCommitted);

// Drops the links along with the movement. The message is discarded since the procedure declares
// no output for it; the caller gets only the code, which may also be one from the posting.
KOVIRA_DEFINE_PROCEDURE(DeleteCustomerTransaction, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    QString message;
    const int rv = reverseMovement(ctx, actingCompany(ctx, user), user, ctx.integer(QStringLiteral("@CustomerTransactions_identity")), false, &message);
    return rv < 0 ? ctx.refuse(rv) : 1;
});

// Compares the wanted links with the stored ones and writes only the differences to the documents,
// so sending the same Links twice leaves the paid totals as they were after the first call.
KOVIRA_DEFINE_PROCEDURE(Vouchers2Pay, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = actingCompany(ctx, user);
    const qint64 movement = ctx.integer(QStringLiteral("@Voucher2Pay_CustomerTransaction_id"));
    auto refuse = [&](int code, const QString &message) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
        return ctx.refuse(code);
    };
    // Locking the movement makes two calls for the same movement take turns on engines with row
    // locks, so the stored links read below are not changed by another call in between.
    const ResultSet row = ctx.select(QStringLiteral("SELECT CustomerTransaction_Customer_ID, CustomerTransaction_TotalValue FROM CustomersTransactions"
                                                    " WHERE CustomerTransaction_id = :t AND CustomerTransaction_Company_id = :c")
                                         + forUpdate(ctx),
                                     {{QStringLiteral("t"), movement}, {QStringLiteral("c"), company}});
    if (row.rowCount() != 1)
        return refuse(-1, QStringLiteral("Η κίνηση %1 δεν βρέθηκε.").arg(movement));
    const qint64 party = row.rows.at(0).at(0).toLongLong();
    const Money value = Money::fromVariant(row.rows.at(0).at(1));

    // The wanted links, checked before anything is written.
    QMap<qint64, Money> wanted;
    Money total;
    const QVariantMap links = ctx.param(QStringLiteral("@Links")).toMap();
    // Each key must be a whole number above 0 and each amount a number not below 0. An amount of 0
    // is accepted and keeps a link row that adds nothing to the document.
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        bool idOk = false, amountOk = false;
        const qint64 doc = it.key().toLongLong(&idOk);
        const Money a = Money::fromString(it.value().toString().trimmed(), &amountOk);
        if (!idOk || doc <= 0 || !amountOk || a.isNegative())
            return refuse(-3, QStringLiteral("Το ποσό εξόφλησης του παραστατικού %1 δεν είναι αποδεκτό.").arg(it.key()));
        const qint64 ofParty = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s AND voucher_Customer_ID = :p"
                                                         " AND Voucher_Company_ID = :c"),
                                          {{QStringLiteral("s"), doc}, {QStringLiteral("p"), party}, {QStringLiteral("c"), company}})
                                   .toLongLong();
        if (ofParty == 0)
            return refuse(-4, QStringLiteral("Το παραστατικό %1 δεν είναι παραστατικό του συναλλασσομένου.").arg(doc));
        wanted.insert(doc, a);
        total += a;
    }
    // Using up the whole value is allowed: a movement of 100 can pay 60 and 40, but 60 and 41 is
    // refused. This is the last check; writing starts after it.
    if (total > value)
        return refuse(-2, QStringLiteral("Το σύνολο προς εξόφληση είναι λάθος."));

    const ResultSet stored = ctx.select(QStringLiteral("SELECT Voucher2Pay_id, Voucher2Pay_Voucher_StaticID, Voucher2Pay_Paid FROM CustomersTransactions_Vouchers2Pay"
                                                       " WHERE Voucher2Pay_CustomerTransaction_id = :t ORDER BY Voucher2Pay_Voucher_StaticID"),
                                        {{QStringLiteral("t"), movement}});
    QMap<qint64, QPair<qint64, Money>> have; // document → (link id, paid so far)
    for (const QVariantList &l : stored.rows)
        have.insert(l.at(1).toLongLong(), qMakePair(l.at(0).toLongLong(), Money::fromVariant(l.at(2))));
    // Moves a document's paid total by a difference, not to an absolute amount, because other
    // movements may have paid part of the same document. A null total counts as 0.
    auto pay = [&](qint64 doc, Money delta) {
        if (!delta.isZero())
            ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_TotalValuePaid = COALESCE(Voucher_TotalValuePaid, 0) + :d WHERE Voucher_StaticID = :s"),
                     {{QStringLiteral("d"), delta.toVariant()}, {QStringLiteral("s"), doc}});
    };
    // Stored links that are no longer wanted give back their full paid amount before they are
    // deleted. An empty Links map that passes the check above therefore removes every link of the
    // movement.
    for (auto it = have.constBegin(); it != have.constEnd(); ++it) {
        if (wanted.contains(it.key()))
            continue;
        pay(it.key(), -it.value().second);
        ctx.exec(QStringLiteral("DELETE FROM CustomersTransactions_Vouchers2Pay WHERE Voucher2Pay_id = :l"), {{QStringLiteral("l"), it.value().first}});
    }
    // QMap iterates in key order, so the documents are handled by ascending StaticID.
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const auto h = have.constFind(it.key());
        if (h == have.constEnd()) {
            ctx.exec(QStringLiteral("INSERT INTO CustomersTransactions_Vouchers2Pay (Voucher2Pay_Company_id, Voucher2Pay_CustomerTransaction_id,"
                                    " Voucher2Pay_Voucher_StaticID, Voucher2Pay_Value2Pay, Voucher2Pay_Paid, Voucher2Pay_Executed)"
                                    " VALUES (:c, :t, :s, :v, :p, 1)"),
                     {{QStringLiteral("c"), company},
                      {QStringLiteral("t"), movement},
                      {QStringLiteral("s"), it.key()},
                      {QStringLiteral("v"), it.value().toVariant()},
                      {QStringLiteral("p"), it.value().toVariant()}});
            // A new link has paid nothing before, so the document gets the whole amount.
            pay(it.key(), it.value());
        } else {
            ctx.exec(QStringLiteral("UPDATE CustomersTransactions_Vouchers2Pay SET Voucher2Pay_Value2Pay = :v, Voucher2Pay_Paid = :p,"
                                    " Voucher2Pay_Executed = 1 WHERE Voucher2Pay_id = :l"),
                     {{QStringLiteral("v"), it.value().toVariant()}, {QStringLiteral("p"), it.value().toVariant()}, {QStringLiteral("l"), h->first}});
            // Only the change reaches the document: a link that goes from 30 to 50 adds 20, one
            // from 30 to 10 takes back 20, and an unchanged one skips the update. Adding the full
            // 50 would count the first 30 twice.
            pay(it.key(), it.value() - h->second);
        }
    }
    return 1;
});

} // namespace kovira
