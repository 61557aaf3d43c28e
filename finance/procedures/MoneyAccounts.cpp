/*
 * Lists, stores and deletes the money accounts and the bank accounts of a company. Two constant
 * MasterTable descriptions say how each kind is written; storeAccount checks the linked rows and
 * hands the request to storeMasterRecord, which does the writing. SelectLogariasmo spreads a
 * year's movements over monthly debit and credit columns, whose names come from the two month
 * functions. The deletes run their checks in a fixed order and answer with a number that
 * accountDeleteText puts into words.
 */
#include "finance/procedures/MoneyAccounts.h"

#include "core/pick/procedures/PickPaging.h"
#include "database/Dialect.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QDateTime>

namespace kovira::finance {

namespace {
// The order is that of the calendar: SelectLogariasmo uses the position in this list, 0 to 11, as
// the month.
const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

// One rights key covers both kinds of account, for storing through the table descriptions and for
// deleting.
QString accountsRightsForm() { return QStringLiteral("Logariasmoi_Edit_Form"); }

// Gives JanX, FebX and so on in calendar order, with Sepx as the one name in small x.
// SelectLogariasmo returns its columns under these names, so changing one changes the result set
// its callers read.
QStringList monthDebitColumns()
{
    QStringList out;
    for (const char *m : Months)
        out << QLatin1String(m) + (QLatin1String(m) == QLatin1String("Sep") ? QStringLiteral("x") : QStringLiteral("X"));
    return out;
}

// The credit partners of the debit names, in the same order so that one index serves both lists:
// Janp, Febp and so on, with DecP as the exception.
QStringList monthCreditColumns()
{
    QStringList out;
    for (const char *m : Months)
        out << QLatin1String(m) + (QLatin1String(m) == QLatin1String("Dec") ? QStringLiteral("P") : QStringLiteral("p"));
    return out;
}

// NULL-safe, so a kind without a flag (or none found) counts as a credit on every side.
QString debitCondition(const QString &kind) { return QStringLiteral("COALESCE(") + kind + QStringLiteral(".transaction_flag5, '') = '-'"); }

// Turns the results of the two delete procedures into messages, so the numbers here and the
// refusals there have to change together. The bank flag only alters the wording of -2, and -3
// comes from the bank delete alone. A number not listed gets the general text at the end.
QString accountDeleteText(int outcome, bool bank)
{
    switch (outcome) {
    case 1:
        return {};
    case 0:
        return QStringLiteral("Δεν έχετε δικαίωμα διαγραφής λογαριασμών.");
    case -1:
        return QStringLiteral("Ο λογαριασμός δεν βρέθηκε· ίσως διαγράφηκε από άλλο σταθμό.");
    case -2:
        return bank ? QStringLiteral("Ο τραπεζικός λογαριασμός έχει κινήσεις και δεν μπορεί να διαγραφεί.")
                    : QStringLiteral("Ο λογαριασμός έχει κινήσεις και δεν μπορεί να διαγραφεί.");
    case -3:
        return QStringLiteral("Ο τραπεζικός λογαριασμός είναι ο προεπιλεγμένος καταστήματος και δεν μπορεί να διαγραφεί.");
    }
    return QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε.");
}

// The description is built on the first call and lives until the program ends, so the reference
// may be kept. The company and shop columns are left out of the writable columns:
// storeMasterRecord fills them itself, the shop at creation only, and a card that sends one of
// them is refused.
const MasterTable &moneyAccountTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.table = QStringLiteral("Logariasmoi");
        m.key = QStringLiteral("Logariasmos_id");
        m.codeColumn = QStringLiteral("Logariasmos_code");
        m.companyColumn = QStringLiteral("Logariasmos_Company_ID");
        m.shopColumn = QStringLiteral("Logariasmos_Shop_id");
        m.columns = {QStringLiteral("Logariasmos_code"), QStringLiteral("Logariasmos_title"), QStringLiteral("Logariasmos_description"),
                     QStringLiteral("Logariasmos_category_id")};
        m.rightsForm = accountsRightsForm();
        // Widens the duplicate test to the whole table, so a code used by another company is
        // refused as well.
        m.codeAcrossCompanies = true;
        m.codeTakenText = QStringLiteral("Υπάρχει Λογαριασμός με ίδιο κωδικό.");
        m.notFoundText = QStringLiteral("Ο λογαριασμός δεν βρέθηκε.");
        return m;
    }();
    return t;
}

// Built once like moneyAccountTable. No shop column is set, so a bank account is tied to a company
// but to no shop, and SelectLogariasmoBank accordingly filters by company alone.
const MasterTable &bankAccountTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.table = QStringLiteral("LogariasmoiBanks");
        m.key = QStringLiteral("LogariasmosBank_id");
        m.codeColumn = QStringLiteral("LogariasmosBank_Code");
        m.companyColumn = QStringLiteral("LogariasmosBank_Company_id");
        m.columns = {QStringLiteral("LogariasmosBank_Code"),     QStringLiteral("LogariasmosBank_Bank_id"),
                     QStringLiteral("LogariasmosBank_Description"), QStringLiteral("LogariasmosBank_Dikaiouxos"),
                     QStringLiteral("LogariasmosBank_Number"),   QStringLiteral("LogariasmosBank_IBAN"),
                     QStringLiteral("LogariasmosBank_SwiftBic"), QStringLiteral("LogariasmosBank_Account_id")};
        m.rightsForm = accountsRightsForm();
        m.codeAcrossCompanies = true;
        m.codeTakenText = QStringLiteral("Βρέθηκε Τραπεζικός Λογαριασμός με ίδιο κωδικό. Παρακαλώ εισάγετε νέα στοιχεία.");
        m.notFoundText = QStringLiteral("Ο τραπεζικός λογαριασμός δεν βρέθηκε.");
        return m;
    }();
    return t;
}

} // namespace kovira::finance

using namespace kovira;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// "(fold(a) LIKE fold(:s) ESCAPE '\' OR ...)": the typed text anywhere, its % and _ literal.
QString holdsText(const Dialect &d, const QStringList &columns)
{
    // The same placeholder :s is repeated for each column, so a caller adds just one bind named s,
    // made with likeContains. The brackets around the result keep the OR parts together when a
    // caller puts AND in front. A column that is null simply does not match, while the others
    // still can.
    QStringList parts;
    for (const QString &c : columns)
        parts << d.fold(c) + QStringLiteral(" LIKE ") + d.fold(QStringLiteral(":s")) + QStringLiteral(" ESCAPE '\\'");
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

QString visibleShops(ProcContext &ctx, qint64 user)
{
    // No shop has id 0: a user who may see no shop finds nothing.
    const QString shops = reference::userVisibleShops(ctx, user);
    return shops.isEmpty() ? QStringLiteral("0") : shops;
}

// One store of a card, in the caller's transaction; a bank or category of another company
// (or none that exists) is refused before anything is written.
int storeAccount(ProcContext &ctx, const finance::MasterTable &table, const QString &idParam)
{
    // Collects the parameters into the request; an id of 0 asks for a new row.
    finance::MasterStoreRequest r;
    r.userId = ctx.integer(QStringLiteral("@User_id"));
    r.id = ctx.integer(idParam);
    r.values = ctx.param(QStringLiteral("@Values")).toMap();
    // Trimmed because storeMasterRecord compares it with the trimmed code of the card; a stray
    // space would make an untouched proposal look like a code typed by hand.
    r.proposedCode = ctx.text(QStringLiteral("@Proposed_Code")).trimmed();
    r.codeId = ctx.integer(QStringLiteral("@Code_id"));
    const qint64 company = reference::userCompany(ctx, r.userId);
    for (auto it = r.values.constBegin(); it != r.values.constEnd(); ++it) {
        // The loop meets every value of the card, not just links. Ordinary text such as a title
        // reads as 0 and is passed over, and so is a link left empty or set to 0, which means no
        // link.
        if (it.value().isNull() || it.value().toLongLong() == 0)
            continue;
        const Binds b{{QStringLiteral("id"), it.value().toLongLong()}, {QStringLiteral("c"), company}};
        // Keys are compared without regard to case because storeMasterRecord accepts them that
        // way; an exact comparison would let a link in another spelling go unchecked.
        if (it.key().compare(QLatin1String("LogariasmosBank_Bank_id"), Qt::CaseInsensitive) == 0
            && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Banks WHERE bank_id = :id AND bank_company_id = :c"), b).toLongLong() == 0)
            return ctx.refuse(finance::AccountLinkRefused);
        // A category is looked up by its id alone, while a bank must also belong to the user's
        // company.
        if (it.key().compare(QLatin1String("Logariasmos_category_id"), Qt::CaseInsensitive) == 0
            && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiCategories WHERE LogariasmosCategory_id = :id"),
                          {{QStringLiteral("id"), it.value().toLongLong()}})
                       .toLongLong()
                   == 0)
            return ctx.refuse(finance::AccountLinkRefused);
    }
    const finance::MasterStoreResult out = finance::storeMasterRecord(ctx, table, r);
    // The outcome is passed on unchanged, so the caller can give it to masterOutcomeText. The
    // refusal also has to cover a code number already taken on the way.
    if (out.outcome != finance::MasterStored)
        return ctx.refuse(out.outcome);
    // The stored code can differ from the one the card showed, since a proposal is exchanged for a
    // freshly taken number; the card needs both outputs to show the row as it was stored.
    ctx.setOutput(QStringLiteral("@New_id"), out.id);
    ctx.setOutput(QStringLiteral("@Stored_Code"), out.code);
    return 1;
}

} // namespace

// Returns accounts with 24 monthly sums and two yearly sums. The sums are formed in a subquery
// with one row per account and then joined to the accounts, so the movements do not multiply the
// account rows and accounts without movements stay in the list.
KOVIRA_DEFINE_PROCEDURE(SelectLogariasmo, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     // The parameter @Date carries a year and not a day; a value outside 1 to 9999
                     // means the current year.
                     int year = int(ctx.integer(QStringLiteral("@Date")));
                     if (year < 1 || year > 9999)
                         year = QDate::currentDate().year();
                     Binds binds;
                     QStringList sums;
                     const QStringList debit = finance::monthDebitColumns(), credit = finance::monthCreditColumns();
                     const QString value = QStringLiteral("t.LogariasmosTransaction_TotalValue");
                     const QString when = QStringLiteral("t.LogariasmosTransaction_Date");
                     for (int m = 0; m < 12; ++m) {
                         // The range includes its start and excludes its end. For 2024, month 0
                         // runs from 1 January to 1 February at midnight, so a movement late on 31
                         // January still counts for January; month 11 ends at 1 January 2025.
                         const QDateTime from(QDate(year, m + 1, 1), QTime(0, 0)), to(QDate(year, m + 1, 1).addMonths(1), QTime(0, 0));
                         for (int side = 0; side < 2; ++side) {
                             // Each sum has its own pair of placeholders, such as m0s0a and m0s0b
                             // for the January debit and m0s1a and m0s1b for the January credit,
                             // which makes 48 binds in all.
                             const QString a = QStringLiteral("m%1s%2a").arg(m).arg(side), b = QStringLiteral("m%1s%2b").arg(m).arg(side);
                             binds.add(a, from);
                             binds.add(b, to);
                             // Side 0 sums the movements that meet debitCondition, side 1 those
                             // that do not. The condition cannot be null, so NOT is its exact
                             // opposite and a movement lands on one side only. January credit
                             // becomes a SUM over NOT (condition) within :m0s1a and :m0s1b, named
                             // Janp.
                             sums << QStringLiteral("SUM(CASE WHEN %1%2 AND %3 >= :%4 AND %3 < :%5 THEN %6 ELSE 0 END) AS %7")
                                         .arg(side == 0 ? QString() : QStringLiteral("NOT "), u'(' + finance::debitCondition(QStringLiteral("k")) + u')', when,
                                              a, b, value, side == 0 ? debit.at(m) : credit.at(m));
                         }
                     }
                     // The yearly sums need no date test of their own, because the subquery
                     // already keeps only movements from :y0 up to but not including :y1. They
                     // therefore equal the sums of their twelve months.
                     sums << QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END) AS Logariasmos_Sum_X").arg(finance::debitCondition(QStringLiteral("k")), value)
                          << QStringLiteral("SUM(CASE WHEN NOT (%1) THEN %2 ELSE 0 END) AS Logariasmos_Sum_P").arg(finance::debitCondition(QStringLiteral("k")), value);
                     binds.add(QStringLiteral("y0"), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
                     binds.add(QStringLiteral("y1"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
                     QString storage;
                     const QString st = ctx.text(QStringLiteral("@ShopStorage_ID")).trimmed();
                     // Empty text, 0 and % all stand for every storage. The filter goes into the
                     // subquery, so choosing a storage changes the sums but does not remove
                     // accounts from the list.
                     if (!st.isEmpty() && st != QLatin1String("0") && st != QLatin1String("%")) {
                         storage = QStringLiteral(" AND t.LogariasmosTransaction_ShopStorage_id = :st");
                         binds.add(QStringLiteral("st"), st.toLongLong());
                     }
                     binds.add(QStringLiteral("c"), reference::userCompany(ctx, user));
                     QString filter;
                     // Type 0 fetches a single account by id within the company, with no test of
                     // the shop. The other types list the accounts of the shops the user may see,
                     // narrowed by the search text.
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
                         filter = QStringLiteral(" AND l.Logariasmos_id = :id");
                         binds.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@Logariasmos_ID")));
                     } else {
                         filter = QStringLiteral(" AND l.Logariasmos_Shop_id IN (SELECT id FROM ") + d.idListSource(QStringLiteral(":shops")) + u')';
                         binds.add(QStringLiteral("shops"), visibleShops(ctx, user));
                         // The text is cut to 500 characters before it becomes a pattern.
                         const QString text = ctx.text(QStringLiteral("@Logariasmos_SearchString")).trimmed().left(500);
                         // "*" (the pickers' ellipsis) lists every account, as in the other lookups.
                         if (!text.isEmpty() && text != QLatin1String("*")) {
                             filter += QStringLiteral(" AND ")
                                       + holdsText(d, {QStringLiteral("l.Logariasmos_code"), QStringLiteral("l.Logariasmos_title"),
                                                       QStringLiteral("l.Logariasmos_description")});
                             binds.add(QStringLiteral("s"), likeContains(text));
                         }
                     }
                     // An account without movements finds no partner in the left join and would
                     // show null in its sums; COALESCE makes them 0.
                     QStringList outer;
                     for (const QString &c : debit + credit + QStringList{QStringLiteral("Logariasmos_Sum_X"), QStringLiteral("Logariasmos_Sum_P")})
                         outer << QStringLiteral("COALESCE(m.%1, 0) AS %1").arg(c);
                     // Movements are joined to their kind with a left join, so one without a kind
                     // is still summed, on the credit side. The order ends with the id, which
                     // keeps pages stable even if two accounts compare equal by code.
                     ctx.returnRows(s("SELECT l.*, c.LogariasmosCategory_title, ") + outer.join(QStringLiteral(", "))
                                        + s(" FROM Logariasmoi l LEFT JOIN LogariasmoiCategories c ON c.LogariasmosCategory_id = l.Logariasmos_category_id"
                                            " LEFT JOIN (SELECT t.LogariasmosTransaction_Logariasmos_ID AS aid, ")
                                        + sums.join(QStringLiteral(", "))
                                        + s(" FROM LogariasmoiTransactions t LEFT JOIN Transactions k ON k.transaction_id = t.LogariasmosTransaction_Transaction_ID"
                                            " WHERE t.LogariasmosTransaction_Date >= :y0 AND t.LogariasmosTransaction_Date < :y1")
                                        + storage + s(" GROUP BY t.LogariasmosTransaction_Logariasmos_ID) m ON m.aid = l.Logariasmos_id"
                                                      " WHERE l.Logariasmos_Company_ID = :c")
                                        + filter + s(" ORDER BY l.Logariasmos_code, l.Logariasmos_id") + PickPaging::limitClause(ctx),
                                    binds);
                     return 1;
                 });

// Finds one bank account by id with type 0, otherwise searches the company's bank accounts. Empty
// text or * sets no filter and lists them all, within the page limit.
KOVIRA_DEFINE_PROCEDURE(SelectLogariasmoBank, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     Binds binds{{QStringLiteral("c"), reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")))}};
                     QString filter;
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 0) {
                         filter = QStringLiteral(" AND b.LogariasmosBank_id = :id");
                         binds.add(QStringLiteral("id"), ctx.integer(QStringLiteral("@LogariasmosBank_ID")));
                     } else if (const QString text = ctx.text(QStringLiteral("@LogariasmosBank_SearchString")).trimmed().left(500);
                                !text.isEmpty() && text != QLatin1String("*")) {
                         // The bank's title is searched too, which is why the alias k has to be
                         // joined in the query below. That is a left join, so an account without a
                         // bank is listed with a null title.
                         filter = QStringLiteral(" AND ")
                                  + holdsText(d, {QStringLiteral("b.LogariasmosBank_Code"), QStringLiteral("b.LogariasmosBank_Description"),
                                                  QStringLiteral("b.LogariasmosBank_Dikaiouxos"), QStringLiteral("b.LogariasmosBank_IBAN"),
                                                  QStringLiteral("b.LogariasmosBank_Number"), QStringLiteral("k.bank_title")});
                         binds.add(QStringLiteral("s"), likeContains(text));
                     }
                     ctx.returnRows(s("SELECT b.*, k.bank_title FROM LogariasmoiBanks b LEFT JOIN Banks k ON k.bank_id = b.LogariasmosBank_Bank_id"
                                      " WHERE b.LogariasmosBank_Company_id = :c")
                                        + filter + s(" ORDER BY b.LogariasmosBank_Code, b.LogariasmosBank_id") + PickPaging::limitClause(ctx),
                                    binds);
                     return 1;
                 });

// Gives the balance of a bank account as an output and its ten latest movements as rows.
KOVIRA_DEFINE_PROCEDURE(SelectLogariasmoBankLast, false,
                 [](ProcContext &ctx) {
                     const Dialect &d = ctx.dialect();
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 account = ctx.integer(QStringLiteral("@LogariasmosBank_ID"));
                     // The balance covers all movements of the account, while the rows below are
                     // limited to visible shops and to ten, so the two need not add up. COALESCE
                     // gives 0 for an account without movements.
                     ctx.setOutput(QStringLiteral("@Balance"),
                                   ctx.scalar(s("SELECT COALESCE(SUM(LogariasmosBankTransaction_value), 0) FROM LogariasmoiBanksTransactions"
                                                " WHERE LogariasmosBankTransaction_LogariasmosBank_id = :a"),
                                              {{QStringLiteral("a"), account}})
                                       .toDouble());
                     // The shop is reached through the movement's storage, so a movement without a
                     // matching storage is not listed although it counts in the balance. Among
                     // movements with the same real date, the higher id comes first.
                     ctx.returnRows(s("SELECT t.*, st.storage_title FROM LogariasmoiBanksTransactions t"
                                      " JOIN ShopsStorages st ON st.storage_ID = t.LogariasmosBankTransaction_Storage_id"
                                      " WHERE t.LogariasmosBankTransaction_LogariasmosBank_id = :a AND st.storage_shop_id IN (SELECT id FROM ")
                                        + d.idListSource(QStringLiteral(":shops"))
                                        + s(") ORDER BY t.LogariasmosBankTransaction_RealDate DESC, t.LogariasmosBankTransaction_id DESC") + d.limit(10),
                                    {{QStringLiteral("a"), account}, {QStringLiteral("shops"), visibleShops(ctx, user)}});
                     return 1;
                 });

// One transaction each: a refused store keeps nothing, not the code taken either.
KOVIRA_DEFINE_PROCEDURE(StoreLogariasmo, true,
                 [](ProcContext &ctx) { return storeAccount(ctx, finance::moneyAccountTable(), QStringLiteral("@Logariasmos_id")); });

// Takes the same path as the money account store with another table and id parameter. The test
// against Banks in storeAccount concerns this table, as the bank column is writable only here.
KOVIRA_DEFINE_PROCEDURE(StoreLogariasmoBank, true,
                 [](ProcContext &ctx) { return storeAccount(ctx, finance::bankAccountTable(), QStringLiteral("@LogariasmosBank_id")); });

// Deletes a money account after three tests: the right first (0), then the row within the user's
// company (-1), then its movements (-2). The first that fails decides the answer, so a user
// without the right does not learn whether the account exists.
KOVIRA_DEFINE_PROCEDURE(Delete_Logariasmo, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@Logariasmos_id"));
                     const Binds b{{QStringLiteral("id"), id}, {QStringLiteral("c"), reference::userCompany(ctx, user)}};
                     if (!parties::holdsFormRight(ctx, user, finance::accountsRightsForm(), QStringLiteral("Delete")))
                         return ctx.refuse(0);
                     if (ctx.scalar(s("SELECT COUNT(*) FROM Logariasmoi WHERE Logariasmos_id = :id AND Logariasmos_Company_ID = :c"), b).toLongLong() == 0)
                         return ctx.refuse(-1);
                     // The id alone is enough here, since the test before has already tied the
                     // account to the user's company.
                     if (ctx.scalar(s("SELECT COUNT(*) FROM LogariasmoiTransactions WHERE LogariasmosTransaction_Logariasmos_ID = :id"),
                                    {{QStringLiteral("id"), id}})
                             .toLongLong()
                         > 0)
                         return ctx.refuse(-2);
                     // The company is repeated in the delete, so the statement itself stays within
                     // it.
                     ctx.exec(s("DELETE FROM Logariasmoi WHERE Logariasmos_id = :id AND Logariasmos_Company_ID = :c"), b);
                     return 1;
                 });

// Follows the order of Delete_Logariasmo and adds a last test for shops. An account that has
// movements and is also a shop's default answers -2, because the movements are tested first.
KOVIRA_DEFINE_PROCEDURE(Delete_LogariasmoBank, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@LogariasmosBank_id"));
                     // Two sets of binds are kept, since the statements that look for uses have no
                     // :c placeholder and the ones on the account itself do.
                     const Binds one{{QStringLiteral("id"), id}};
                     if (!parties::holdsFormRight(ctx, user, finance::accountsRightsForm(), QStringLiteral("Delete")))
                         return ctx.refuse(0);
                     const Binds b{{QStringLiteral("id"), id}, {QStringLiteral("c"), reference::userCompany(ctx, user)}};
                     if (ctx.scalar(s("SELECT COUNT(*) FROM LogariasmoiBanks WHERE LogariasmosBank_id = :id AND LogariasmosBank_Company_id = :c"), b)
                             .toLongLong()
                         == 0)
                         return ctx.refuse(-1);
                     // Movements of its own, money movements and party movements that name it.
                     if (ctx.scalar(s("SELECT COUNT(*) FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_LogariasmosBank_id = :id"), one)
                                 .toLongLong()
                             > 0
                         || ctx.scalar(s("SELECT COUNT(*) FROM LogariasmoiTransactions WHERE LogariasmosTransaction_LogariasmosBank_id = :id"), one)
                                    .toLongLong()
                                > 0
                         || ctx.scalar(s("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_LogariasmosBank_id = :id"), one)
                                    .toLongLong()
                                > 0)
                         return ctx.refuse(-2);
                     // A shop that names this account as its own would be left pointing to a
                     // missing row. Shops are searched without a company filter.
                     if (ctx.scalar(s("SELECT COUNT(*) FROM Shops WHERE shop_LogariasmosBank_id = :id"), one).toLongLong() > 0)
                         return ctx.refuse(-3);
                     ctx.exec(s("DELETE FROM LogariasmoiBanks WHERE LogariasmosBank_id = :id AND LogariasmosBank_Company_id = :c"), b);
                     return 1;
                 });
