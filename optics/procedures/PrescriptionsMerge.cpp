/*
 * Moves the care rows of several customers to the one with the lowest id. The list is parsed and
 * checked against the user's company as a whole before the first update, so a refusal leaves the
 * rows untouched. One loop then repoints each table's customer column, and a log entry records the
 * move.
 */
#include "optics/procedures/PrescriptionsMerge.h"

#include "core/model/grid/IdLists.h"
#include "core/procedures/LogProcedures.h"
#include "database/IdListMatch.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::optics {

// A refusal for a user without a company has code 0 and gets the default text, which shows the
// number.
QString prescriptionsMergeMessage(int code)
{
    switch (code) {
    case MergeNotIds:
        return QStringLiteral("Η λίστα των πελατών δεν είναι έγκυρη. Δεν μεταφέρθηκε καμία συνταγή.");
    case MergeTooFew:
        return QStringLiteral("Επιλέξτε τουλάχιστον δύο πελάτες για την ενοποίηση των συνταγών τους.");
    case MergeOtherCompany:
        return QStringLiteral("Κάποιος από τους επιλεγμένους πελάτες δεν ανήκει στην εταιρεία σας. Δεν μεταφέρθηκε καμία συνταγή.");
    default:
        return QStringLiteral("Η ενοποίηση των συνταγών δεν έγινε (κωδικός %1).").arg(code);
    }
}

} // namespace kovira::optics

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(CustomersPrescriptions2OneCustomer, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // Set first, so a refused call returns 0 as the main customer.
    ctx.setOutput(QStringLiteral("@MainCustomer_id"), 0);
    if (company <= 0)
        return ctx.refuse(0);
    // For example "(12,7,30)" becomes "12,7,30"; an empty result means the list was not valid.
    const QString ids = commaListFromParenthesised(ctx.text(QStringLiteral("@Customers_id")));
    if (ids.isEmpty())
        return ctx.refuse(optics::MergeNotIds);
    const QList<qint64> listed = IdList::split(ids);
    if (listed.size() < 2)
        return ctx.refuse(optics::MergeTooFew);
    const Binds binds{{QStringLiteral("ids"), ids}, {QStringLiteral("co"), company}};
    const ResultSet own = ctx.select(QStringLiteral("SELECT COUNT(*) AS n, MIN(Customer_id) AS main FROM Customers WHERE Customer_Company_ID = :co AND ")
                                         + inIdList(ctx.dialect(), QStringLiteral("Customer_id"), QStringLiteral(":ids")),
                                     binds);
    // One customer outside the company is enough to refuse: if 30 is foreign in 12,7,30, the count
    // is 2 against 3 listed.
    if (own.value(0, QStringLiteral("n")).toLongLong() != listed.size())
        return ctx.refuse(optics::MergeOtherCompany);
    const qint64 main = own.value(0, QStringLiteral("main")).toLongLong();
    const Binds moveBinds{{QStringLiteral("ids"), ids}, {QStringLiteral("main"), main}};
    // What belongs to the customer's care; a prescription's own rows follow its id.
    static const std::pair<const char *, const char *> moved[] = {
        {"CustomersPrescriptions", "CustomerPrescription_customer_id"},
        {"CustomersHearings", "CustomerHearing_Customer_id"},
        {"customershistory", "history_customer_id"},
    };
    // Table and column names come from the fixed array above, while the ids are bound. Rows
    // already under the main customer are left out of the update.
    for (const auto &[table, column] : moved)
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 = :main WHERE %2 <> :main AND ").arg(QLatin1String(table), QLatin1String(column))
                     + inIdList(ctx.dialect(), QLatin1String(column), QStringLiteral(":ids")),
                 moveBinds);
    proc::InsertLog(ctx, {.User_id = user,
                          .Log_Description = QStringLiteral("Ενοποίηση συνταγών των πελατών (%1) στον πελάτη %2").arg(ids).arg(main)});
    ctx.setOutput(QStringLiteral("@MainCustomer_id"), main);
    return 1;
});
