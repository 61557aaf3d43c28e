/*
 * Records, replaces and deletes the movements of money accounts, and changes or deletes bank
 * movements that stand on their own. A money movement may carry one bank movement, whose id is
 * stored in its row, and a transfer is a paying bank row that stores the id of its receiving row;
 * the deletes here follow these links. Each stored change to a money movement ends in
 * refreshTotals, which recomputes the account's sums and last dates from its rows. The two bank
 * procedures check the right, then that the row exists in the user's company, then
 * bankMovementOwner, before they write anything.
 */
#include "finance/procedures/MoneyMovements.h"

#include "database/Dialect.h"
#include "finance/procedures/MoneyAccounts.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

#include <optional>

namespace kovira::finance {

// One key covers money and bank movements alike; the procedures below ask for it with "Store" or
// "Delete".
QString movementsRightsForm() { return QStringLiteral("LogariasmoiTransactions_edit_btn"); }

// Tells which other record a bank movement belongs to, or 0 when it stands alone and may be
// changed directly. The first match wins, in the order money movement, party movement, receiving
// side of a transfer. Callers look the row up first: an id of 0 would match the rows whose
// transfer link is 0.
int bankMovementOwner(Database &db, qint64 id)
{
    const Binds one{{QStringLiteral("id"), id}};
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiTransactions WHERE LogariasmosTransaction_LogariasmosBankTransaction_id = :id"), one)
            .toLongLong()
        > 0)
        return BankMovementOfMoneyMovement;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_LogariasmosBankTransaction_id = :id"), one)
            .toLongLong()
        > 0)
        return BankMovementOfPartyMovement;
    // The paying row holds the receiving row's id, so only the receiving side is found here. The
    // paying side gives 0 and stays editable, and its changes carry over to the other row.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_Logariasmo2Transfer = :id"), one)
            .toLongLong()
        > 0)
        return BankMovementReceivingSide;
    return 0;
}

} // namespace kovira::finance

using namespace kovira;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// A typed amount: nullopt when it is not a number.
std::optional<Money> amount(const QString &typed)
{
    const QString t = typed.trimmed();
    // A blank text counts as a number and gives a default Money, not nullopt, which is why callers
    // test isZero() as well.
    if (t.isEmpty())
        return Money();
    bool ok = true;
    const Money m = Money::fromString(t, &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}

// The account's totals and last dates from its movements, so they never drift from them
// whatever was changed or deleted before.
void refreshTotals(ProcContext &ctx, qint64 account)
{
    const QString debit = finance::debitCondition(QStringLiteral("k"));
    // Builds one subquery over the account's movements for one side. Credit is the negation of the
    // debit condition, so both sides rest on the single rule in debitCondition. The condition
    // reads alias k, which the join to the kinds must therefore keep.
    auto over = [&](const char *what, bool debitSide, const QString &bind) {
        return QStringLiteral("(SELECT %1 FROM LogariasmoiTransactions t LEFT JOIN Transactions k ON k.transaction_id = t.LogariasmosTransaction_Transaction_ID"
                              " WHERE t.LogariasmosTransaction_Logariasmos_ID = :%2 AND %3(%4))")
            .arg(QLatin1String(what), bind, debitSide ? QString() : QStringLiteral("NOT "), debit);
    };
    // SUM over no rows is NULL, so the sums fall back to 0, while the last dates stay NULL when a
    // side has no movement. With 100 in and 30 out, Xrewsh becomes 30 and Pistwsh 100. The account
    // is bound five times because each placeholder has its own name.
    ctx.exec(QStringLiteral("UPDATE Logariasmoi SET Logariasmos_Sum_Xrewsh = COALESCE(%1, 0), Logariasmos_Sum_Pistwsh = COALESCE(%2, 0),"
                            " Logariasmos_dateOfLastXrewsh = %3, Logariasmos_dateOfLastPistwsh = %4 WHERE Logariasmos_id = :a5")
                 .arg(over("SUM(t.LogariasmosTransaction_TotalValue)", true, QStringLiteral("a1")),
                      over("SUM(t.LogariasmosTransaction_TotalValue)", false, QStringLiteral("a2")),
                      over("MAX(t.LogariasmosTransaction_Date)", true, QStringLiteral("a3")),
                      over("MAX(t.LogariasmosTransaction_Date)", false, QStringLiteral("a4"))),
             {{QStringLiteral("a1"), account},
              {QStringLiteral("a2"), account},
              {QStringLiteral("a3"), account},
              {QStringLiteral("a4"), account},
              {QStringLiteral("a5"), account}});
}

// A bank movement and, for the paying side of a transfer, its receiving side.
void deleteBankPair(ProcContext &ctx, qint64 id, qint64 company)
{
    // The link must be read before the deletes, since it is lost with the paying row. No row or a
    // NULL link reads as 0, and the loop then skips the second delete.
    const qint64 receiving = ctx.scalar(s("SELECT LogariasmosBankTransaction_Logariasmo2Transfer FROM LogariasmoiBanksTransactions"
                                          " WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                                        {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}})
                                  .toLongLong();
    for (const qint64 row : {id, receiving})
        if (row > 0)
            ctx.exec(s("DELETE FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                     {{QStringLiteral("id"), row}, {QStringLiteral("c"), company}});
}

// Removes a money movement of the company with its bank movement and refreshes the
// account; false when it is not there (deleted meanwhile by another station).
bool removeMoneyMovement(ProcContext &ctx, qint64 id, qint64 company)
{
    // The company is checked through the account the movement belongs to, so an id from another
    // company is treated as not found.
    QSqlQuery &q = ctx.exec(s("SELECT t.LogariasmosTransaction_Logariasmos_ID, t.LogariasmosTransaction_LogariasmosBankTransaction_id"
                              " FROM LogariasmoiTransactions t JOIN Logariasmoi l ON l.Logariasmos_id = t.LogariasmosTransaction_Logariasmos_ID"
                              " WHERE t.LogariasmosTransaction_id = :id AND l.Logariasmos_Company_ID = :c"),
                            {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
    if (!q.next()) {
        q.finish();
        return false;
    }
    // Both values are copied before finish(), after which the query's row can no longer be read;
    // they are needed once the movement is gone.
    const qint64 account = q.value(0).toLongLong(), bank = q.value(1).toLongLong();
    q.finish();
    // Of two stations deleting at once only one finds the row.
    if (ctx.exec(s("DELETE FROM LogariasmoiTransactions WHERE LogariasmosTransaction_id = :id"), {{QStringLiteral("id"), id}}).numRowsAffected() != 1)
        return false;
    if (bank > 0)
        deleteBankPair(ctx, bank, company);
    // Runs after the delete so that the removed movement no longer counts in the sums and dates.
    refreshTotals(ctx, account);
    return true;
}

// A missing or unreadable date becomes today.
QDate dayOf(const QVariant &v)
{
    const QDate d = ledger::toDate(v);
    return d.isValid() ? d : QDate::currentDate();
}

// A blank time becomes the current time; a typed one is kept as text, cut to 20 characters,
// without a check of its format.
QString timeOf(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) : t.left(20);
}

} // namespace

// Stores a money movement. A change is a removal of @Tran2Delete_ID followed by a fresh insert, so
// the changed movement gets a new id, returned in @LogariasmosTransaction_New_id. Both the
// movement and its bank movement are built anew from the parameters.
KOVIRA_DEFINE_PROCEDURE(LogariasmosUpdate, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 replaced = ctx.integer(QStringLiteral("@Tran2Delete_ID"));
    // Puts the same code in @ReturnValue and in the procedure's own result, so a caller may read
    // either.
    auto refuse = [&](int code) {
        ctx.setOutput(QStringLiteral("@ReturnValue"), code);
        return ctx.refuse(code);
    };
    if (replaced > 0) {
        if (!parties::holdsFormRight(ctx, user, finance::movementsRightsForm(), QStringLiteral("Store")))
            return refuse(finance::MoneyMovementNoRight);
        // Takes the old bank movement along and refreshes the old account, which matters when the
        // new movement goes to a different account: the refresh at the end covers only the new
        // one. It runs before the amount, kind and account are checked.
        if (!removeMoneyMovement(ctx, replaced, company))
            return refuse(finance::MoneyMovementMissing);
    }
    const std::optional<Money> value = amount(ctx.text(QStringLiteral("@LogariasmosTransaction_TotalValue")));
    if (!value || value->isZero())
        return refuse(finance::MoneyMovementBadValue);
    // The kind must be of the user's company and of type 4. Its flag 5 alone gives the direction,
    // by the same "-" rule that the totals use.
    QSqlQuery &k = ctx.exec(s("SELECT transaction_flag5 FROM Transactions WHERE transaction_id = :k AND Transaction_Company_ID = :c AND transaction_type = 4"),
                            {{QStringLiteral("k"), ctx.integer(QStringLiteral("@LogariasmosTransaction_ID"))}, {QStringLiteral("c"), company}});
    if (!k.next()) {
        k.finish();
        return refuse(finance::MoneyMovementBadKind);
    }
    const bool moneyOut = k.value(0).toString().trimmed() == QLatin1String("-");
    k.finish();
    const qint64 account = ctx.integer(QStringLiteral("@Logariasmos_id"));
    // Confirms that the account is the company's and fetches its code and title, which are copied
    // into the movement row. An unknown account gives the same code as a missing replaced
    // movement.
    QSqlQuery &a = ctx.exec(s("SELECT Logariasmos_code, Logariasmos_title FROM Logariasmoi WHERE Logariasmos_id = :a AND Logariasmos_Company_ID = :c"),
                            {{QStringLiteral("a"), account}, {QStringLiteral("c"), company}});
    if (!a.next()) {
        a.finish();
        return refuse(finance::MoneyMovementMissing);
    }
    const QString code = a.value(0).toString(), title = a.value(1).toString();
    a.finish();

    const QDate day = dayOf(ctx.param(QStringLiteral("@LogariasmosTransaction_Date")));
    const qint64 storage = ctx.integer(QStringLiteral("@LogariasmosTransaction_ShopStorage_id"));
    const QString info = ctx.text(QStringLiteral("@LogariasmosTransaction_info")).left(1000);
    // With @DoNotWriteTransaction set, the bank is dropped altogether: no bank movement is written
    // and the movement's bank column stays NULL too.
    const qint64 bank = ctx.flag(QStringLiteral("@DoNotWriteTransaction")) ? 0 : ctx.integer(QStringLiteral("@LogariasmosBank_id"));
    qint64 bankMovement = 0;
    // The bank movement comes first because the money movement stores its id; without that id a
    // later delete would leave it behind. Bank rows carry their direction in the sign, money rows
    // in their kind: 50 with a "-" kind is stored as 50 in the money row and passed to the bank as
    // -50.
    if (bank > 0) {
        // The one writer of bank movements; money out of the account is money out of the bank.
        const ProcResult b = proc::InsertLogariasmosBankTransaction(ctx, {.Company_id = company,
                                                                          .User_id = user,
                                                                          .Storage_id = storage,
                                                                          .Total_Value = (moneyOut ? -*value : *value).toString(4),
                                                                          .LogariasmosBank_id = bank,
                                                                          .CreationDate = QDateTime(day, QTime(0, 0)),
                                                                          .CreationTime = timeOf(QString()),
                                                                          .Comment = info.left(300)});
        bankMovement = b.output(QStringLiteral("@LogariasmosBankTransaction_id")).toLongLong();
    }
    // RETURNING hands back the new id in the same statement. The movement's date is the chosen day
    // at midnight, while RealDate takes the database's own clock, so a backdated entry still shows
    // when it was recorded.
    const qint64 id = ctx.scalar(s("INSERT INTO LogariasmoiTransactions (LogariasmosTransaction_Logariasmos_ID, LogariasmosTransaction_Transaction_ID,"
                                   " LogariasmosTransaction_Date, LogariasmosTransaction_RealDate, LogariasmosTransaction_TotalValue,"
                                   " LogariasmosTransaction_info, LogariasmosTransaction_Logariasmos_code, LogariasmosTransaction_Logariasmos_Title,"
                                   " LogariasmosTransaction_ShopStorage_id, LogariasmosTransaction_User_id, LogariasmosTransaction_LogariasmosBank_id,"
                                   " LogariasmosTransaction_LogariasmosBankTransaction_id)"
                                   " VALUES (:a, :k, :d, %1, :v, :i, :code, :t, :st, :u, :b, :bt) RETURNING LogariasmosTransaction_id")
                                     .arg(ctx.dialect().now()),
                                 {{QStringLiteral("a"), account},
                                  {QStringLiteral("k"), ctx.integer(QStringLiteral("@LogariasmosTransaction_ID"))},
                                  {QStringLiteral("d"), QDateTime(day, QTime(0, 0))},
                                  {QStringLiteral("v"), value->toVariant()},
                                  {QStringLiteral("i"), info},
                                  {QStringLiteral("code"), code},
                                  {QStringLiteral("t"), title.left(400)},
                                  {QStringLiteral("st"), storage},
                                  {QStringLiteral("u"), user},
                                  {QStringLiteral("b"), bank > 0 ? QVariant(bank) : QVariant()},
                                  {QStringLiteral("bt"), bankMovement > 0 ? QVariant(bankMovement) : QVariant()}})
                       .toLongLong();
    refreshTotals(ctx, account);
    ctx.setOutput(QStringLiteral("@LogariasmosTransaction_New_id"), id);
    ctx.setOutput(QStringLiteral("@ReturnValue"), 1);
    return 1;
});

// Gives 1 when deleted, 0 without the "Delete" right and MoneyMovementMissing when the movement is
// not found in the user's company. removeMoneyMovement also deletes the linked bank movement and
// refreshes the totals.
KOVIRA_DEFINE_PROCEDURE(DeleteLogariasmoTransaction, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    if (!parties::holdsFormRight(ctx, user, finance::movementsRightsForm(), QStringLiteral("Delete")))
        return ctx.refuse(0);
    if (!removeMoneyMovement(ctx, ctx.integer(QStringLiteral("@LogariasmosTransaction_id")), reference::userCompany(ctx, user)))
        return ctx.refuse(finance::MoneyMovementMissing);
    return 1;
});

// Changes a standalone bank movement in place, keeping its id, and can turn it into a transfer,
// redirect the transfer or end it. The rows to write depend on whether a receiving account is now
// given and whether a receiving row already exists.
KOVIRA_DEFINE_PROCEDURE(UpdateLogariasmosBankTransaction, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 id = ctx.integer(QStringLiteral("@LogariasmosBankTransaction_id"));
    if (!parties::holdsFormRight(ctx, user, finance::movementsRightsForm(), QStringLiteral("Store")))
        return ctx.refuse(finance::BankMovementNoRight);
    const QVariant current = ctx.scalar(s("SELECT LogariasmosBankTransaction_Logariasmo2Transfer FROM LogariasmoiBanksTransactions"
                                          " WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                                        {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
    // An invalid value means that no row was found; a row without a transfer still passes and its
    // link reads as 0.
    if (!current.isValid())
        return ctx.refuse(finance::BankMovementMissing);
    // A movement written for another record is refused, since changing it here would leave that
    // record with a different amount or date. The receiving side of a transfer is changed through
    // its paying side.
    if (const int owner = finance::bankMovementOwner(ctx.db(), id); owner != 0)
        return ctx.refuse(owner);
    std::optional<Money> value = amount(ctx.text(QStringLiteral("@Total_Value")));
    if (!value || value->isZero())
        return ctx.refuse(finance::BankMovementBadValue);
    const QDate day = dayOf(ctx.param(QStringLiteral("@CreationDate")));
    const QString time = timeOf(ctx.text(QStringLiteral("@CreationTime")));
    const QString comment = ctx.text(QStringLiteral("@Comment")).left(300);
    const qint64 storage = ctx.integer(QStringLiteral("@Storage_id"));
    // Despite the shared name, the parameter holds the receiving bank account's id, while the
    // column read above holds the receiving movement's id. The two must not be mixed: `transfer`
    // is an account, `receiving` a row.
    const qint64 transfer = ctx.integer(QStringLiteral("@Logariasmo2Transfer"));
    qint64 receiving = current.toLongLong();
    // Both sides of a transfer share day, time, comment, storage and user; only the row, account,
    // value and link differ, so they are passed in.
    auto write = [&](qint64 row, qint64 account, Money v, qint64 linked) {
        ctx.exec(s("UPDATE LogariasmoiBanksTransactions SET LogariasmosBankTransaction_LogariasmosBank_id = :a, LogariasmosBankTransaction_value = :v,"
                   " LogariasmosBankTransaction_Date = :d, LogariasmosBankTransaction_Time = :t, LogariasmosBankTransaction_Comment = :i,"
                   " LogariasmosBankTransaction_Storage_id = :st, LogariasmosBankTransaction_user_id = :u, LogariasmosBankTransaction_Logariasmo2Transfer = :l"
                   " WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                 {{QStringLiteral("a"), account},
                  {QStringLiteral("v"), v.toVariant()},
                  {QStringLiteral("d"), day},
                  {QStringLiteral("t"), time},
                  {QStringLiteral("i"), comment},
                  {QStringLiteral("st"), storage},
                  {QStringLiteral("u"), user},
                  {QStringLiteral("l"), linked},
                  {QStringLiteral("id"), row},
                  {QStringLiteral("c"), company}});
    };
    if (transfer > 0) {
        if (receiving > 0) {
            // The existing receiving row is reused, even when the account changes. Its own link is
            // 0, because only the paying row points to the other.
            write(receiving, transfer, value->abs(), 0);
        } else {
            // The movement was not a transfer until now, so a receiving row is created and its id
            // kept for the paying row's link.
            const ProcResult r = proc::InsertLogariasmosBankTransaction(ctx, {.Company_id = company,
                                                                              .User_id = user,
                                                                              .Storage_id = storage,
                                                                              .Total_Value = value->abs().toString(4),
                                                                              .LogariasmosBank_id = transfer,
                                                                              .CreationDate = QDateTime(day, QTime(0, 0)),
                                                                              .CreationTime = time,
                                                                              .Comment = comment});
            receiving = r.output(QStringLiteral("@LogariasmosBankTransaction_id")).toLongLong();
        }
        // The sign typed does not matter for a transfer: 200 and -200 both store +200 on the
        // receiving account and -200 on the paying one.
        value = -value->abs();
    } else if (receiving > 0) {
        // No receiving account is given any more, so its row goes and the link is cleared. The
        // remaining row becomes an ordinary movement with the sign as typed.
        ctx.exec(s("DELETE FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                 {{QStringLiteral("id"), receiving}, {QStringLiteral("c"), company}});
        receiving = 0;
    }
    // Written last because the link needs the receiving row's final id, which may have come from
    // the insert above.
    write(id, ctx.integer(QStringLiteral("@LogariasmosBank_id")), *value, receiving);
    return 1;
});

// Deletes a standalone bank movement or a whole transfer. Given the paying side, deleteBankPair
// removes both rows; the receiving side alone is refused, as otherwise the paying row would point
// to a deleted one.
KOVIRA_DEFINE_PROCEDURE(Delete_LogariasmoiBanksTransactions, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 id = ctx.integer(QStringLiteral("@LogariasmosBankTransaction_id"));
    if (!parties::holdsFormRight(ctx, user, finance::movementsRightsForm(), QStringLiteral("Delete")))
        return ctx.refuse(finance::BankMovementNoRight);
    // Existence is settled before ownership, so an id of another company is reported as missing
    // and its links are not looked at.
    if (!ctx.scalar(s("SELECT 1 FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}})
             .isValid())
        return ctx.refuse(finance::BankMovementMissing);
    if (const int owner = finance::bankMovementOwner(ctx.db(), id); owner != 0)
        return ctx.refuse(owner);
    deleteBankPair(ctx, id, company);
    return 1;
});
