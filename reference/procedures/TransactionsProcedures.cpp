// Transaction kinds: deletion, general-ledger lines and per-shop numbering rows.
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace reference;

namespace {

// Column patterns that count as naming a movement kind. The first finds names ending in
// _transaction_id; the other four are spelled out because they lack an underscore right before
// "transaction". For example, vouchercode_storagetransaction_id escapes the first pattern and is
// found by the second. A new column of that sort needs its own entry, or DeleteTransaction would
// not see it.
const QStringList transactionColumns = {
    QStringLiteral("%\\_transaction\\_id"),
    QStringLiteral("vouchercode\\_storagetransaction\\_id"),
    QStringLiteral("vouchercode\\_customertransaction\\_id"),
    QStringLiteral("vouchercode\\_storagetransaction2transfer\\_id"),
    QStringLiteral("vouchercode\\_storagetransaction2production\\_id"),
};

} // namespace

// 1 deleted (with its ledger lines, shop rows and user bars); 0 not the company's kind or
// still named by movements, document codes or payment ways.
KOVIRA_PROCEDURE(DeleteTransaction, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Transaction_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@Transaction_id"));
                     const QVariant owner = ctx.scalar(QStringLiteral("SELECT Transaction_Company_ID FROM Transactions WHERE transaction_id = :id"),
                                                       {{QStringLiteral("id"), id}});
                     // An unknown id leaves owner invalid and an unknown user gives company 0;
                     // both are refused just like a kind of another company.
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     // Skipped are the kind's own table and the three tables whose rows are
                     // deleted below. The two lists belong together: a table skipped here without
                     // a DELETE below would keep rows of a kind that is gone.
                     const QList<Reference> refs = referencesTo(ctx, id, transactionColumns,
                                                                {QStringLiteral("transactions"), QStringLiteral("transactionsaccounts"),
                                                                 QStringLiteral("transactionsshops"), QStringLiteral("securitytransactions")});
                     if (!refs.isEmpty())
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // The dependent rows go first and the kind last, an order that also holds
                     // under foreign keys.
                     ctx.exec(QStringLiteral("DELETE FROM TransactionsAccounts WHERE TransactionAccount_Transaction_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM TransactionsShops WHERE TransactionShop_Transaction_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM SecurityTransactions WHERE SecurityTransaction_Transaction_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM Transactions WHERE transaction_id = :id"), byId);
                     return 1;
                 });

// 1 deleted; 0 the line is not of a kind of the user's company.
KOVIRA_PROCEDURE(DeleteTransactionAccount, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@TransactionAccount_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@TransactionAccount_id"));
                     // Ownership is read through the line's kind. The inner join also refuses a
                     // line whose kind does not exist, because it then yields no row.
                     const QVariant owner = ctx.scalar(
                         QStringLiteral("SELECT t.Transaction_Company_ID FROM TransactionsAccounts a"
                                        " JOIN Transactions t ON t.transaction_id = a.TransactionAccount_Transaction_id"
                                        " WHERE a.TransactionAccount_id = :id"),
                         {{QStringLiteral("id"), id}});
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     // Deletes by key alone, which relies on the ownership test just above.
                     ctx.exec(QStringLiteral("DELETE FROM TransactionsAccounts WHERE TransactionAccount_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

// Creates the per-shop numbering rows of customer kinds that lack them (starting at 0:
// the counters hold the last number given).
KOVIRA_PROCEDURE(TransactionsShops_Update, true, (QList<ParamSpec>{in(QStringLiteral("@User_ID"), QMetaType::Int, 0)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // Company 0 means every company to completeTransactionsShops. An unknown user
                     // also resolves to 0, so without the refusal below a wrong user id would
                     // complete the rows of all companies.
                     const qint64 company = user > 0 ? userCompany(ctx, user) : 0;
                     if (user > 0 && company == 0)
                         return ctx.refuse(0);
                     // Only missing pairs are inserted, so a repeated call changes nothing and
                     // still returns 1.
                     completeTransactionsShops(ctx, company);
                     return 1;
                 });

// The number of a new customer or supplier movement (posting procedures call
// takeTransactionNumber directly).
KOVIRA_PROCEDURE(TransactionsShops_TakeNumber, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Transaction_id"), QMetaType::Int),
                                   required(QStringLiteral("@Shop_id"), QMetaType::Int),
                                   in(QStringLiteral("@OneNumbering"), QMetaType::Int, 0),
                                   out(QStringLiteral("@Number"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     // Only a user without a company gets -1. A kind outside the company, or a
                     // shop without a counter when the shop's number is wanted, fails inside
                     // takeTransactionNumber instead of giving a result code.
                     if (company == 0)
                         return ctx.refuse(-1);
                     // With @OneNumbering at 1 the output is the kind's number for the whole
                     // company, otherwise the shop's. Both counters advance either way: with the
                     // kind at 40 and the shop at 7, the output is 41 for 1 and 8 for 0.
                     ctx.setOutput(QStringLiteral("@Number"),
                                   takeTransactionNumber(ctx, company, ctx.integer(QStringLiteral("@Transaction_id")),
                                                         ctx.integer(QStringLiteral("@Shop_id")),
                                                         ctx.integer(QStringLiteral("@OneNumbering")) == 1));
                     return 1;
                 });

} // namespace kovira
