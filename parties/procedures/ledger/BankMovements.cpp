/*
 * Books bank account movements: amount, date and time are normalised first, then one insert lambda
 * writes a single row, or two for a transfer between accounts. In a transfer the receiving row
 * goes first, because the paying row stores its key.
 */
#include "parties/procedures/ledger/BankMovements.h"
#include "parties/procedures/ledger/LedgerPosting.h"

#include <QTime>

namespace kovira {

KOVIRA_DEFINE_PROCEDURE(InsertLogariasmosBankTransaction, true, [](ProcContext &ctx) {
    bool ok = true;
    const QString text = ctx.text(QStringLiteral("@Total_Value")).trimmed();
    // Blank text never reaches the parser: it counts as zero and leaves ok at its initial true, so
    // only non-blank text can fail.
    Money value = text.isEmpty() ? Money() : Money::fromString(text, &ok);
    if (!ok)
        ctx.fail(QStringLiteral("Η αξία της κίνησης τραπεζικού λογαριασμού δεν είναι αριθμός."));
    QDate date = ledger::toDate(ctx.param(QStringLiteral("@CreationDate")));
    // A missing or invalid date falls back to the application's clock, as a blank time does below;
    // the RealDate column takes the database's now() instead.
    if (!date.isValid())
        date = QDate::currentDate();
    QString time = ctx.text(QStringLiteral("@CreationTime")).trimmed();
    if (time.isEmpty())
        time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const qint64 company = ctx.integer(QStringLiteral("@Company_id"));
    const qint64 transfer = ctx.integer(QStringLiteral("@Logariasmo2Transfer"));
    // The %1 is an SQL expression of the dialect, so it is put into the statement as text, while
    // the values are bound. Time is cut to 20 characters and the comment to 300.
    auto insert = [&](qint64 account, Money v, qint64 linked) {
        return ctx.scalar(QStringLiteral("INSERT INTO LogariasmoiBanksTransactions (LogariasmosBankTransaction_user_id,"
                                         " LogariasmosBankTransaction_company_id, LogariasmosBankTransaction_Storage_id,"
                                         " LogariasmosBankTransaction_LogariasmosBank_id, LogariasmosBankTransaction_value,"
                                         " LogariasmosBankTransaction_Date, LogariasmosBankTransaction_Time, LogariasmosBankTransaction_RealDate,"
                                         " LogariasmosBankTransaction_Comment, LogariasmosBankTransaction_CreatedFromCustomerTransaction_id,"
                                         " LogariasmosBankTransaction_Logariasmo2Transfer)"
                                         " VALUES (:u, :c, :s, :a, :v, :d, :t, %1, :i, :f, :l) RETURNING LogariasmosBankTransaction_id")
                              .arg(ctx.dialect().now()),
                          {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))},
                           {QStringLiteral("c"), company},
                           {QStringLiteral("s"), ctx.integer(QStringLiteral("@Storage_id"))},
                           {QStringLiteral("a"), account},
                           {QStringLiteral("v"), v.toVariant()},
                           {QStringLiteral("d"), date},
                           {QStringLiteral("t"), time.left(20)},
                           {QStringLiteral("i"), ctx.text(QStringLiteral("@Comment")).left(300)},
                           {QStringLiteral("f"), ctx.integer(QStringLiteral("@CreatedFromCustomerTransaction_id"))},
                           {QStringLiteral("l"), linked}})
            .toLongLong();
    };
    qint64 linked = 0;
    // The sign given does not matter for a transfer: 50 and -50 both book +50 into the receiving
    // account and -50 into @LogariasmosBank_id. Without a transfer the value keeps its sign and
    // the link stays 0.
    if (transfer > 0) {
        linked = insert(transfer, value.abs(), 0);
        value = -value.abs();
    }
    ctx.setOutput(QStringLiteral("@LogariasmosBankTransaction_id"), insert(ctx.integer(QStringLiteral("@LogariasmosBank_id")), value, linked));
    return 1;
});

} // namespace kovira
