/*
 * Stores, deletes and lists general ledger entries, each a header in AccountsHeaders with its
 * lines in AccountsTransactions, and keeps AccountsMonthTotals in step with them. Store and Delete
 * both go through AccountHeaderInsert, which reads the saved header and lines back from the tables
 * and adds or subtracts their sums. That makes the order of calls matter: subtract while the old
 * lines and date are still stored, and add only after the new ones are written. Store makes its
 * refusals before its first write. Which entries a user may change or see follows from the company
 * of the user.
 */
#include "finance/procedures/LedgerEntries.h"

#include "database/Database.h"
#include "reference/model/ReferenceTables.h"
#include "database/Procedure.h"
#include "core/model/criteria/Conditions.h"
#include "finance/procedures/LedgerEntryRules.h"
#include "finance/procedures/Refusal.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/ReferenceScope.h"

#include <QSqlQuery>

using namespace kovira;
using namespace kovira::finance;

namespace {

// The messages below are Greek literals, so they are decoded explicitly as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

// The entry's company through its document code; 0 when there is no such entry.
qint64 entryCompany(ProcContext &ctx, qint64 header)
{
    // A missing header or document code yields no row, and the empty result converts to 0. Callers
    // therefore compare the result with the user's company and need no separate existence query.
    return ctx.scalar(QStringLiteral("SELECT c.vouchercode_company_id FROM AccountsHeaders h JOIN VouchersCodes c ON c.vouchercode_id = h.AccountHeader_VoucherCode_id"
                                     " WHERE h.AccountHeader_id = :h"),
                      {{QStringLiteral("h"), header}})
        .toLongLong();
}

// The header row must exist first, since its id goes into the lines. The lines are expected with
// accountId, code and title already resolved, because nothing is looked up here.
void insertLines(ProcContext &ctx, qint64 header, const QList<EntryLine> &lines)
{
    // A side left empty is stored as zero, not null, so the SUMs in AccountHeaderInsert and the
    // additions to the month totals never meet a null. Amounts are bound as text with four
    // decimals, the same form Store uses for the header totals.
    for (const EntryLine &l : lines)
        ctx.exec(QStringLiteral("INSERT INTO AccountsTransactions (AccountTransaction_AccountHeader_id, AccountTransaction_Account_id,"
                                " AccountTransaction_Account_Code, AccountTransaction_Title, AccountTransaction_Xrewsh, AccountTransaction_Pistwsh)"
                                " VALUES (:h, :a, :c, :t, :x, :p)"),
                 {{QStringLiteral("h"), header},
                  {QStringLiteral("a"), l.accountId},
                  {QStringLiteral("c"), l.accountCode},
                  {QStringLiteral("t"), l.title},
                  {QStringLiteral("x"), l.debit.value_or(Money()).toString(4)},
                  {QStringLiteral("p"), l.credit.value_or(Money()).toString(4)}});
}

} // namespace

// The entry's lines summed per account into the month of its date, under its code and
// storage, as final once it has its journal number; -1 subtracts the same sums.
KOVIRA_DEFINE_PROCEDURE(AccountHeaderInsert, true,
                 [](ProcContext &ctx) {
                     // Works only from what is stored, not from values passed in, so the caller
                     // decides by its timing which state of the entry is counted.
                     const qint64 header = ctx.integer(QStringLiteral("@AccountHeader_id"));
                     // Any negative @Type subtracts; zero and positive values both add.
                     const int sign = ctx.integer(QStringLiteral("@Type")) < 0 ? -1 : 1;
                     QSqlQuery &h = ctx.exec(QStringLiteral("SELECT AccountHeader_Date, AccountHeader_NumberForCalendar FROM AccountsHeaders"
                                                            " WHERE AccountHeader_id = :h"),
                                             {{QStringLiteral("h"), header}});
                     // Without a header there is no date to pick the month from, so the result is
                     // 0 and the totals stay untouched.
                     if (!h.next())
                         return ctx.refuse(0);
                     const QDate date = h.value(0).toDate();
                     // An empty journal number converts to 0 and counts as not final. The flag is
                     // part of the totals key, so final and non-final sums of the same account and
                     // month sit in separate rows.
                     const int final = h.value(1).toLongLong() > 0 ? 1 : 0;
                     // Lines are summed per account before the upsert, so an entry touches one
                     // totals row per account. Two debit lines of 30 and 20 on one account give
                     // 50; with no row yet, 50 is inserted, otherwise it is added to the stored
                     // figure. With sign -1 the same entry adds -50, which brings a 50 back to 0
                     // and leaves the row in place. A null storage is kept as 0 so that it can
                     // match the conflict key.
                     ctx.exec(QStringLiteral("INSERT INTO AccountsMonthTotals (AccountMonth_Account_id, AccountMonth_VoucherCode_id,"
                                             " AccountMonth_ShopStorage_id, AccountMonth_Year, AccountMonth_Month, AccountMonth_Final,"
                                             " AccountMonth_Xrewsh, AccountMonth_Pistwsh)"
                                             " SELECT t.AccountTransaction_Account_id, h.AccountHeader_VoucherCode_id, COALESCE(h.AccountHeader_ShopStorage_id, 0),"
                                             " :y, :m, :f, :sign * SUM(t.AccountTransaction_Xrewsh), :sign * SUM(t.AccountTransaction_Pistwsh)"
                                             " FROM AccountsTransactions t JOIN AccountsHeaders h ON h.AccountHeader_id = t.AccountTransaction_AccountHeader_id"
                                             " WHERE h.AccountHeader_id = :h"
                                             " GROUP BY t.AccountTransaction_Account_id, h.AccountHeader_VoucherCode_id, h.AccountHeader_ShopStorage_id"
                                             " ON CONFLICT (AccountMonth_Year, AccountMonth_Month, AccountMonth_Account_id, AccountMonth_VoucherCode_id,"
                                             " AccountMonth_ShopStorage_id, AccountMonth_Final) DO UPDATE SET"
                                             " AccountMonth_Xrewsh = AccountsMonthTotals.AccountMonth_Xrewsh + excluded.AccountMonth_Xrewsh,"
                                             " AccountMonth_Pistwsh = AccountsMonthTotals.AccountMonth_Pistwsh + excluded.AccountMonth_Pistwsh"),
                              {{QStringLiteral("h"), header},
                               {QStringLiteral("y"), date.year()},
                               {QStringLiteral("m"), date.month()},
                               {QStringLiteral("f"), final},
                               {QStringLiteral("sign"), sign}});
                     // An entry without lines forms no groups, so no totals row changes, yet the
                     // result is still 1.
                     return 1;
                 });

// Handles both a new entry (@AccountHeader_id 0 or less) and a change to a stored one. Both paths
// share the line resolving and the checks, split for the header write, and meet again to insert
// the lines and add the month totals.
KOVIRA_DEFINE_PROCEDURE(AccountHeader_Store, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     qint64 header = ctx.integer(QStringLiteral("@AccountHeader_id"));
                     qint64 code = ctx.integer(QStringLiteral("@VoucherCode_id"));
                     qint64 storage = ctx.integer(QStringLiteral("@ShopStorage_id"));
                     QDate date = ctx.date(QStringLiteral("@AccountHeader_Date"));
                     if (header > 0) {
                         // A stored entry keeps its code and storage; they decide the checks.
                         QSqlQuery &q = ctx.exec(QStringLiteral("SELECT AccountHeader_VoucherCode_id, AccountHeader_ShopStorage_id FROM AccountsHeaders"
                                                                " WHERE AccountHeader_id = :h"),
                                                 {{QStringLiteral("h"), header}});
                         // An entry of another company gets the same answer as one that does not
                         // exist. After this test the code and storage sent by the caller are
                         // replaced by the stored ones.
                         if (!q.next() || entryCompany(ctx, header) != company)
                             return refuseWith(ctx, -5, s("Το άρθρο δεν βρέθηκε."));
                         code = q.value(0).toLongLong();
                         storage = q.value(1).toLongLong();
                     } else if (code > 0 && ctx.scalar(QStringLiteral("SELECT vouchercode_Type FROM VouchersCodes WHERE vouchercode_id = :c"),
                                                       {{QStringLiteral("c"), code}})
                                                .toInt() != reference::GeneralLedger) {
                         // Only a new entry with a code above 0 is tested for its type here; a
                         // code of 0 or less goes on to checkEntry as it is.
                         return refuseWith(ctx, -1, s("Ο κωδικός παραστατικού δεν είναι κωδικός άρθρων λογιστικής."));
                     }

                     bool amountsOk = false;
                     QList<EntryLine> lines = linesFromVariant(ctx.param(QStringLiteral("@Lines")).toList(), &amountsOk);
                     // An unreadable amount stops the whole entry before any account is looked up.
                     // The code -4 is shared with the unknown account below, so only the message
                     // tells the two apart.
                     if (!amountsOk)
                         return refuseWith(ctx, -4, s("Ένα ποσό του άρθρου δεν είναι αριθμός."));
                     // Each typed code names its account by the code alone (bound).
                     for (EntryLine &l : lines) {
                         l.accountCode = l.accountCode.trimmed();
                         if (l.accountCode.isEmpty()) {
                             // A line with a blank code keeps its place in the list with account
                             // 0, whatever id the caller sent, and is left for checkEntry to
                             // judge.
                             l.accountId = 0;
                             continue;
                         }
                         QSqlQuery &a = ctx.exec(QStringLiteral("SELECT Account_id, Account_code, Account_Description FROM Accounts WHERE Account_code = :c"),
                                                 {{QStringLiteral("c"), l.accountCode}});
                         // One unknown code refuses the whole entry, and the message carries the
                         // code as typed, without its outer spaces.
                         if (!a.next())
                             return refuseWith(ctx, -4, reference::unknownAccountMessage(l.accountCode));
                         l.accountId = a.value(0).toLongLong();
                         // The line takes the code as the Accounts table spells it, so that form
                         // is what gets stored.
                         l.accountCode = a.value(1).toString();
                         // A title of spaces counts as blank and is replaced by the account's
                         // description; any other title is kept as typed.
                         if (l.title.trimmed().isEmpty())
                             l.title = a.value(2).toString();
                     }
                     const EntryTotals totals = calcDetails(lines);
                     // Runs after the accounts are resolved, since it is given the lines with
                     // their final ids. The enum value itself is returned as the result code, so
                     // renumbering EntryRefusal changes what callers receive.
                     if (const EntryRefusal r = checkEntry(storage, code, date, lines, totals); r != EntryRefusal::None)
                         return refuseWith(ctx, int(r), refusalText(r));

                     // The :x and :p binds are common to the UPDATE and the INSERT; each branch
                     // copies them and adds its own.
                     const Binds totalsBinds{{QStringLiteral("x"), totals.debit.toString(4)}, {QStringLiteral("p"), totals.credit.toString(4)}};
                     if (header > 0) {
                         // Must come before the UPDATE and DELETE, because it reads the old date
                         // and lines. An entry moved from 31 March to 2 April is subtracted from
                         // month 3 here and added to month 4 at the end. The journal number is not
                         // changed in between, so both calls use the same final flag.
                         proc::AccountHeaderInsert(ctx, {.User_ID = user, .AccountHeader_id = header, .Type = -1});
                         Binds b = totalsBinds;
                         b.add(QStringLiteral("h"), header);
                         b.add(QStringLiteral("u"), user);
                         b.add(QStringLiteral("t"), ctx.text(QStringLiteral("@AccountHeader_Title")));
                         b.add(QStringLiteral("d"), date);
                         // The date is stored with the rest: the totals were taken back under the old month.
                         ctx.exec(QStringLiteral("UPDATE AccountsHeaders SET AccountHeader_Title = :t, AccountHeader_User_id = :u, AccountHeader_isCalculated = 0,"
                                                 " AccountHeader_Xrewsh = :x, AccountHeader_Pistwsh = :p, AccountHeader_Date = :d WHERE AccountHeader_id = :h"),
                                  b);
                         // The old lines are dropped as a whole and written anew, so there is no
                         // matching of changed, added or removed lines.
                         ctx.exec(QStringLiteral("DELETE FROM AccountsTransactions WHERE AccountTransaction_AccountHeader_id = :h"), {{QStringLiteral("h"), header}});
                         // A change keeps the entry's number, so the stored one is reported back
                         // and none is drawn.
                         ctx.setOutput(QStringLiteral("@AccountHeader_Number"),
                                       ctx.scalar(QStringLiteral("SELECT AccountHeader_Number FROM AccountsHeaders WHERE AccountHeader_id = :h"),
                                                  {{QStringLiteral("h"), header}}));
                     } else {
                         // Numbering is asked for by shop, while the entry only knows its storage.
                         // A storage without a shop gives 0.
                         const qint64 shop = ctx.scalar(QStringLiteral("SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :s"),
                                                        {{QStringLiteral("s"), storage}})
                                                 .toLongLong();
                         // Drawn only after the checks have passed, so a refused entry does not
                         // use up a number.
                         const std::optional<qint64> number = reference::takeVoucherNumber(ctx, company, user, code, shop);
                         // The code below reads *number without another test, so it relies on
                         // ctx.fail not returning.
                         if (!number)
                             ctx.fail(s("Ο κωδικός παραστατικού δεν δίνει αριθμό."));
                         Binds b = totalsBinds;
                         b.add(QStringLiteral("st"), storage);
                         b.add(QStringLiteral("vc"), code);
                         b.add(QStringLiteral("n"), *number);
                         b.add(QStringLiteral("t"), ctx.text(QStringLiteral("@AccountHeader_Title")));
                         b.add(QStringLiteral("d"), date);
                         // The moment of entry is kept apart from the accounting date chosen by
                         // the user, and a later change leaves it alone.
                         b.add(QStringLiteral("rd"), QDateTime::currentDateTime());
                         b.add(QStringLiteral("u"), user);
                         // RETURNING hands back the new id in the same statement; the lines, the
                         // totals and the output all need it.
                         header = ctx.scalar(QStringLiteral("INSERT INTO AccountsHeaders (AccountHeader_ShopStorage_id, AccountHeader_VoucherCode_id, AccountHeader_Number,"
                                                            " AccountHeader_Title, AccountHeader_Date, AccountHeader_RealDate, AccountHeader_User_id,"
                                                            " AccountHeader_isCalculated, AccountHeader_Xrewsh, AccountHeader_Pistwsh)"
                                                            " VALUES (:st, :vc, :n, :t, :d, :rd, :u, 0, :x, :p) RETURNING AccountHeader_id"),
                                             b)
                                      .toLongLong();
                         ctx.setOutput(QStringLiteral("@AccountHeader_Number"), *number);
                     }
                     insertLines(ctx, header, lines);
                     // The lines have to be in the table by now, since the sums are read from
                     // there.
                     proc::AccountHeaderInsert(ctx, {.User_ID = user, .AccountHeader_id = header, .Type = 1});
                     // Set on both paths: for a change it is the id that was passed in.
                     ctx.setOutput(QStringLiteral("@NewAccountHeader_id"), header);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(AccountHeader_Delete, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 header = ctx.integer(QStringLiteral("@AccountHeader_id"));
                     // The comparison with 0 is needed as well: a missing entry gives 0, which
                     // would match a user whose company also came back as 0.
                     if (entryCompany(ctx, header) != reference::userCompany(ctx, user) || entryCompany(ctx, header) == 0)
                         return refuseWith(ctx, -1, s("Το άρθρο δεν βρέθηκε."));
                     // A null journal number reads as 0, so the entry can still be deleted.
                     // Because numbered entries stop here, the subtraction below always falls on
                     // the non-final totals.
                     if (ctx.scalar(QStringLiteral("SELECT AccountHeader_NumberForCalendar FROM AccountsHeaders WHERE AccountHeader_id = :h"),
                                    {{QStringLiteral("h"), header}})
                             .toLongLong() > 0)
                         return refuseWith(ctx, -2, s("Το άρθρο έχει πάρει αριθμό ημερολογίου και δεν μπορείτε να τον διαγράψετε."));
                     // The sums are read from the lines, so they are taken back before the lines
                     // are deleted.
                     proc::AccountHeaderInsert(ctx, {.User_ID = user, .AccountHeader_id = header, .Type = -1});
                     const Binds byId{{QStringLiteral("h"), header}};
                     // Lines go before their header, so no line is left pointing to a header that
                     // is gone.
                     ctx.exec(QStringLiteral("DELETE FROM AccountsTransactions WHERE AccountTransaction_AccountHeader_id = :h"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM AccountsHeaders WHERE AccountHeader_id = :h"), byId);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(AccountsHeaders_List, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     // The builder is given this map and the query is run with it, so the SQL text
                     // and its values must come from the same builder.
                     QVariantMap binds;
                     criteria::ConditionBuilder where(ctx.dialect(), binds, QStringLiteral("ah"));
                     where.equals(QStringLiteral("c.vouchercode_company_id"), reference::userCompany(ctx, user));
                     where.visibleShops(QStringLiteral("s.storage_shop_id"),
                                        ctx.scalar(QStringLiteral("SELECT Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"),
                                                   {{QStringLiteral("u"), user}})
                                            .toString());
                     // Zero or less becomes a null QVariant before it reaches the builder, so the
                     // column is never compared with a literal 0. The storage below is treated the
                     // same way.
                     const qint64 code = ctx.integer(QStringLiteral("@VoucherCode_id"));
                     where.equals(QStringLiteral("h.AccountHeader_VoucherCode_id"), code > 0 ? QVariant(code) : QVariant());
                     where.days(QStringLiteral("h.AccountHeader_Date"), ctx.date(QStringLiteral("@Date1")), ctx.date(QStringLiteral("@Date2")));
                     const qint64 storage = ctx.integer(QStringLiteral("@ShopStorage_id"));
                     where.equals(QStringLiteral("h.AccountHeader_ShopStorage_id"), storage > 0 ? QVariant(storage) : QVariant());
                     // The document label joins shortcut and number, so GL and 15 give GL-15; a
                     // null shortcut falls back to the code, then to an empty text. The code and
                     // storage joins are inner, so an entry lacking either is not listed, while
                     // one whose user row is gone stays, with an empty username. Ordering by id
                     // after date keeps entries of the same date in a fixed order.
                     ctx.returnRows(QStringLiteral("SELECT h.AccountHeader_id, h.AccountHeader_Date, COALESCE(c.vouchercode_shortcut, c.vouchercode_code, '') || '-' ||"
                                                   " CAST(h.AccountHeader_Number AS VARCHAR(10)) AS Parastatiko, c.vouchercode_description, h.AccountHeader_Xrewsh,"
                                                   " h.AccountHeader_Pistwsh, h.AccountHeader_Number, h.AccountHeader_isCalculated, h.AccountHeader_Title,"
                                                   " h.AccountHeader_RealDate, s.storage_title, u.Security_User_username, h.AccountHeader_NumberForCalendar"
                                                   " FROM AccountsHeaders h JOIN VouchersCodes c ON c.vouchercode_id = h.AccountHeader_VoucherCode_id"
                                                   " JOIN ShopsStorages s ON s.storage_ID = h.AccountHeader_ShopStorage_id"
                                                   " LEFT JOIN Security_Users u ON u.Security_User_id = h.AccountHeader_User_id WHERE ")
                                        + where.sql() + QStringLiteral(" ORDER BY h.AccountHeader_Date, h.AccountHeader_id"),
                                    binds);
                     return 1;
                 });
