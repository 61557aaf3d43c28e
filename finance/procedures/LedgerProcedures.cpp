#include "finance/procedures/LedgerProcedures.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"
#include "reference/procedures/tables/TableRules.h"

using namespace kovira;

namespace {

// 1 deleted; 0 no such row, not a user of the system, or a row of `uses` names it.
int deleteUnlessNamed(ProcContext &ctx, const QString &table, const QString &key, const QString &keyParam, const QList<tables::UsageRef> &uses)
{
    if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
        return ctx.refuse(0);
    const qint64 id = ctx.integer(keyParam);
    const Binds byId{{QStringLiteral("id"), id}};
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(table, key), byId).toInt() == 0)
        return ctx.refuse(0);
    if (tables::rowInUse(ctx.db(), uses, id))
        return ctx.refuse(0);
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(table, key), byId);
    return 1;
}

} // namespace

// An account stays while ledger lines, bank accounts, cost folders or expense categories
// name it (the tables of parts not installed name nothing).
KOVIRA_DEFINE_PROCEDURE(Delete_Account, true,
                 [](ProcContext &ctx) {
                     return deleteUnlessNamed(ctx, QStringLiteral("Accounts"), QStringLiteral("Account_id"), QStringLiteral("@Account_id"),
                                              {{QStringLiteral("AccountsTransactions"), QStringLiteral("AccountTransaction_Account_id")},
                                               {QStringLiteral("LogariasmoiBanks"), QStringLiteral("LogariasmosBank_Account_id")},
                                               {QStringLiteral("CostsFolders"), QStringLiteral("CostFolder_Account_id")},
                                               {QStringLiteral("CostsFolders"), QStringLiteral("CostFolder_CloseAccount_id")},
                                               {QStringLiteral("CostsFoldersExpensesCategories"),
                                                QStringLiteral("CostFolderExpenseCategory_Account_id")}});
                 });

// A journal stays while a document code of any company points to it: its entries would
// lose the book they were numbered in.
KOVIRA_DEFINE_PROCEDURE(Delete_CalendarAccount, true,
                 [](ProcContext &ctx) {
                     return deleteUnlessNamed(ctx, QStringLiteral("CalendarsAccounts"), QStringLiteral("CalendarAccount_id"),
                                              QStringLiteral("@CalendarAccount_id"),
                                              {{QStringLiteral("VouchersCodes"), QStringLiteral("VoucherCode_CalendarAccount_id")}});
                 });
