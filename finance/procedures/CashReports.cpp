/*
 * Computes the cash desk reports: the day analysis by section, the day-by-day table per storage,
 * and the cash flow with its balances. Each procedure first turns its parameters into a scope
 * (company of the user, storages, period, kinds), and the helpers then assemble SQL text from
 * shared fragments plus a matching set of binds. A fragment names its placeholders, such as
 * :storages or :d1, so whoever uses it must also bind them. Signs come from the flags of the
 * movement's kind: flag 10 for cash, flag 11 for movements on credit, flag 5 for money accounts
 * and stock. cashFigures feeds both the summary of the day analysis and the table per storage, so
 * a change there shows in both.
 */
#include "finance/procedures/CashReports.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/ReferenceScope.h"

#include <QSet>

#include <algorithm>

namespace kovira {

namespace {

// For Greek text, which needs UTF-8 decoding; l below reads Latin-1 and suits only plain SQL
// fragments and codes.
QString s(const char *t) { return QString::fromUtf8(t); }
QString l(const char *t) { return QLatin1String(t); }

// The money-account journal whose kinds count in the cash summary, whatever the user's own.
constexpr qint64 kCashAccountsJournal = 2;

// Accepts a real date as well as text, because the day column arrives as text from SQLite and as a
// date elsewhere. Text with a time is cut to its first ten characters, so "2024-03-05 14:20:00"
// still gives 5 March 2024. Map keys rely on this: both engines must yield the same QDate for the
// same day.
QDate dateOf(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A null parameter becomes an invalid QDate, which the callers test with isValid; the cash flow
// reads it as an open limit, the other reports as a missing period.
QDate dateParam(ProcContext &ctx, const QString &name) { return ctx.isNull(name) ? QDate() : ctx.date(name); }

// The day of a date or date-time column, alike on both engines.
QString dayOf(const Dialect &d, const QString &column)
{
    // The SQLite branch expects text that starts with year, month and day in ten characters. The
    // expression is used both in the select list and in GROUP BY, so movements at 09:10 and 17:30
    // of one day fall into the same row.
    return d.engine() == Engine::SQLite ? QStringLiteral("substr(%1, 1, 10)").arg(column) : QStringLiteral("CAST(%1 AS DATE)").arg(column);
}

// "+" counts the value, "-" its negation, anything else nothing.
QString signedBy(const QString &flag, const QString &value, bool reversed = false)
{
    // With value v the plain form gives v for '+' and -v for '-', and the reversed form swaps the
    // two. A null flag falls to ELSE and counts 0. The minus is put directly before the value's
    // text, so a value made of several terms must come in its own brackets.
    return QStringLiteral("(CASE %1 WHEN '+' THEN %2%3 WHEN '-' THEN %4%3 ELSE 0 END)")
        .arg(flag, reversed ? l("-") : QString(), value, reversed ? QString() : l("-"));
}

// The customer filter: code or last name beginning with the text, case and accents aside.
QString customerCondition(const Dialect &d, const QString &prefix, Binds &binds, const QString &alias = QStringLiteral("c"))
{
    // A blank filter gives a condition that is true for every row and binds nothing, so callers
    // can put the result after AND without testing it first.
    if (prefix.trimmed().isEmpty())
        return QStringLiteral("1 = 1");
    // The typed text travels as a bind and only the placeholder enters the SQL. The name :cust_pat
    // is fixed, so this belongs once in a statement's binds, and it must be called before those
    // binds are handed to select.
    binds.add(QStringLiteral("cust_pat"), likePrefix(prefix.trimmed()));
    return QStringLiteral("(%1 LIKE %3 ESCAPE '\\' OR %2 LIKE %3 ESCAPE '\\')")
        .arg(d.fold(alias + l(".Customer_Code")), d.fold(alias + l(".Customer_Lastname")), d.fold(QStringLiteral(":cust_pat")));
}

// Leaves the placeholder :storages in the text; the statement's binds must carry the
// comma-separated list under that name.
QString storageIn(const Dialect &d, const QString &column) { return inIdList(d, column, QStringLiteral(":storages")); }

// Sets the limits that inPeriod reads, as a half-open range: the end is stored as the following
// day and compared with "<". For an end of 31 March the limit is 1 April, so a movement on 31
// March at 18:45 is still counted. Comparing with "<=" against the end date itself would lose
// everything after midnight of the last day. Both dates must be valid.
void bindPeriod(Binds &binds, const QDate &start, const QDate &end)
{
    binds.add(QStringLiteral("d1"), start);
    binds.add(QStringLiteral("d2_next"), end.addDays(1));
}
QString inPeriod(const QString &column) { return QStringLiteral("%1 >= :d1 AND %1 < :d2_next").arg(column); }

// Adds to the set and does not clear it, so the codes of several parameters can be gathered in one
// and a repeated code counts once. Blank pieces are dropped: "A1, ,B2" adds A1 and B2.
QString splitCodes(const QString &list, QSet<QString> &into)
{
    for (const QString &c : list.split(u',', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            into.insert(c.trimmed());
    return list;
}

// The order document codes of the user's parameter, as the company's code ids.
QString orderCodeIds(ProcContext &ctx, qint64 user, qint64 company)
{
    // The parameter holds codes as the user typed them, while the queries filter by id. The
    // company's sales codes are read whole and compared here after trimming both sides, so padding
    // does not matter but upper and lower case do. A code the company does not have is dropped
    // without notice. The ids are joined with commas, the form inIdList's placeholder is bound
    // with; no match gives an empty string.
    QSet<QString> codes;
    splitCodes(finance::userParameter(ctx, user, QStringLiteral("DefaultSalesOrderVoucherCode_code")), codes);
    if (codes.isEmpty())
        return QString();
    const ResultSet rows = ctx.select(QStringLiteral("SELECT vouchercode_id, vouchercode_code FROM VouchersCodes WHERE vouchercode_company_id = :c"
                                                     " AND vouchercode_Type = 1"),
                                      {{QStringLiteral("c"), company}});
    QStringList ids;
    for (const QVariantList &r : rows.rows)
        if (codes.contains(r.at(1).toString().trimmed()))
            ids << QString::number(r.at(0).toLongLong());
    return ids.join(u',');
}

// Returns SQL text, not a value: an expression over alias p, the Products join of salesLinesFrom.
// The parameter only chooses among fixed expressions and is never copied into the query. A line
// without a product has null columns there, which COALESCE turns into cost 0. With any setting
// other than 1 or 2 the cost is 0 throughout, so the reported profit equals the net sales.
QString costColumn(ProcContext &ctx, qint64 user)
{
    const QString how = finance::userParameter(ctx, user, QStringLiteral("HowToCalcCosts")).trimmed();
    if (how == l("1"))
        return QStringLiteral("COALESCE(p.product_priceLastBuy, 0)");
    if (how == l("2"))
        return QStringLiteral("COALESCE(p.product_ProodeftikhImport, 0)");
    return QStringLiteral("0");
}

// The names of three user parameters, not the codes themselves; userKindIds reads each one and
// merges their codes into a single list of kinds. The summary, the payment orders section and the
// table per storage share this list, so a name added here reaches all three.
const QStringList &orderParameters()
{
    static const QStringList p{QStringLiteral("KrystallaDiatactisTransaction_code"), QStringLiteral("SkeletoiDiatactisTransaction_code"),
                               QStringLiteral("FakoiDiatactisTransaction_code")};
    return p;
}

// The stock lines of sales that the sales figures read: sales document codes, no transfers
// between storages, kinds with a value out, order codes left out.
QString salesLinesFrom(const Dialect &d, bool withOrders)
{
    // Callers append to this text, so it ends inside the WHERE clause and more conditions can
    // follow with AND. It needs :co, :storages, :d1 and :d2_next bound. With withOrders set, the
    // order codes are excluded and :orders must be bound as well. The exclusion goes through CASE
    // so that a line is dropped only when the list test is true; a plain NOT would also drop lines
    // for which the test gives null.
    return QStringLiteral(" FROM StoragesTransactions st"
                          " JOIN Vouchers v ON v.Voucher_id = st.StorageTransaction_Voucher_ID"
                          " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                          " JOIN Transactions t ON t.transaction_id = st.StorageTransaction_Transaction_ID"
                          " LEFT JOIN Products p ON p.product_id = st.StorageTransaction_Product_ID"
                          " WHERE st.StorageTransaction_Company_id = :co AND vc.vouchercode_Type = 1"
                          " AND COALESCE(v.voucher_shopstorage2Transfer_id, 0) = 0 AND t.transaction_flag5 IN ('+', '-')"
                          " AND %1 AND %2%3")
        .arg(storageIn(d, QStringLiteral("st.StorageTransaction_ShopStorage_ID")), inPeriod(QStringLiteral("st.StorageTransaction_Date")),
             withOrders ? QStringLiteral(" AND (CASE WHEN %1 THEN 1 ELSE 0 END) = 0").arg(inIdList(d, QStringLiteral("vc.vouchercode_id"), QStringLiteral(":orders")))
                        : QString());
}

} // namespace

namespace finance {

// Adds field by field, and cashSummary builds its total through this operator alone. A figure
// added to the struct needs its own line here, otherwise the summary would show it as zero while
// the table per storage, which reads the figures directly, shows its value.
CashFigures &CashFigures::operator+=(const CashFigures &o)
{
    cashIn += o.cashIn;
    supplierCashOut += o.supplierCashOut;
    accountsIn += o.accountsIn;
    accountsOut += o.accountsOut;
    customerCredit += o.customerCredit;
    supplierCredit += o.supplierCredit;
    creditCards += o.creditCards;
    diatactics += o.diatactics;
    banksDeposit += o.banksDeposit;
    return *this;
}

// Reads one parameter through the stored-procedure layer, giving only the user and the code and
// leaving the rest empty. A missing output turns into an empty string, which the callers take as
// "not set".
QString userParameter(ProcContext &ctx, qint64 user, const QString &code)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = code, .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}}).output(QStringLiteral("@Value1")).toString();
}

// Works like orderCodeIds but over movement kinds, and merges the codes of all the given
// parameters before matching. The kind type is part of the match because the same code could stand
// under another type of the company. Without any code set it returns early and spares the query.
QString userKindIds(ProcContext &ctx, qint64 user, qint64 company, int type, const QStringList &parameters)
{
    QSet<QString> codes;
    for (const QString &p : parameters)
        splitCodes(userParameter(ctx, user, p), codes);
    if (codes.isEmpty())
        return QString();
    const ResultSet rows = ctx.select(QStringLiteral("SELECT transaction_id, transaction_code FROM Transactions"
                                                     " WHERE Transaction_Company_ID = :c AND transaction_type = :t"),
                                      {{QStringLiteral("c"), company}, {QStringLiteral("t"), type}});
    QStringList ids;
    for (const QVariantList &r : rows.rows)
        if (codes.contains(r.at(1).toString().trimmed()))
            ids << QString::number(r.at(0).toLongLong());
    return ids.join(u',');
}

// Turns a request of "0" into an empty one, so both reach reportStorages in the same form. The
// user and company go along, and the result is the list that :storages is bound to.
QString cashStorages(ProcContext &ctx, qint64 user, qint64 company, const QString &requested)
{
    const QString t = requested.trimmed();
    return reference::reportStorages(ctx, user, company, t == l("0") ? QString() : t);
}

// Fills one map keyed by day and storage from three queries: party movements, money accounts and
// bank deposits. Each query adds its own fields to the entry and creates it if no earlier one did,
// so their order does not matter. A day without any movement has no entry, and callers must treat
// an absent key as all zero. The customer filter narrows only the customer figures.
QMap<QPair<QDate, qint64>, CashFigures> cashFigures(ProcContext &ctx, const CashScope &sc)
{
    QMap<QPair<QDate, qint64>, CashFigures> out;
    // An unusable scope ends here with an empty map. The queries below rely on it, because
    // bindPeriod sets both limits without checking them.
    if (sc.storages.isEmpty() || !sc.start.isValid() || !sc.end.isValid() || sc.end < sc.start)
        return out;
    const Dialect &d = ctx.dialect();
    // Shared by the three result sets, so each select must keep the day as its first column and
    // the storage as its second.
    const auto key = [](const QVariantList &r) { return qMakePair(dateOf(r.at(0)), r.at(1).toLongLong()); };

    // Party movements: customers (with the customer filter) and suppliers in one pass.
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages},
            {QStringLiteral("cards"), sc.cardKinds}, {QStringLiteral("orders"), sc.orderKinds}};
    bindPeriod(b, sc.start, sc.end);
    // The filter sits inside the CASE expressions and not in the WHERE clause. In WHERE it would
    // also remove the supplier rows, whose sums come from the same pass. As it stands, a typed
    // customer prefix changes the customer sums and leaves the supplier sums whole.
    const QString customer = QStringLiteral("c.Customer_CustomerType = 1 AND ") + customerCondition(d, sc.customerPrefix, b);
    const QString v = QStringLiteral("ct.CustomerTransaction_TotalValue");
    const QString day = dayOf(d, QStringLiteral("ct.CustomerTransaction_Date"));
    // Supplier cash uses the reversed sign so that money paid out is positive: a payment of 50
    // with '-' and a refund of 20 with '+' give 50 - 20 = 30. Credit card amounts sum the
    // PistwshValue column, the others the total value. The first arg call fills markers %1 to %9
    // and the second the one left, %10; a further argument has to go into the second call.
    const ResultSet party = ctx.select(
        QStringLiteral("SELECT %1 AS day, ct.CustomerTransaction_ShopStorage_id,"
                       " SUM(CASE WHEN %2 THEN %3 ELSE 0 END),"
                       " SUM(CASE WHEN c.Customer_CustomerType = 2 THEN %4 ELSE 0 END),"
                       " SUM(CASE WHEN %2 THEN %5 ELSE 0 END),"
                       " SUM(CASE WHEN c.Customer_CustomerType = 2 AND t.transaction_flag11 = '-' THEN %6 ELSE 0 END),"
                       " SUM(CASE WHEN %2 AND %7 THEN ct.CustomerTransaction_PistwshValue ELSE 0 END),"
                       " SUM(CASE WHEN %2 AND %8 THEN %6 ELSE 0 END)"
                       " FROM CustomersTransactions ct"
                       " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                       " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                       " WHERE ct.CustomerTransaction_Company_id = :co AND %9 AND %10"
                       " GROUP BY %1, ct.CustomerTransaction_ShopStorage_id")
            .arg(day, customer, signedBy(QStringLiteral("t.transaction_flag10"), v), signedBy(QStringLiteral("t.transaction_flag10"), v, true),
                 signedBy(QStringLiteral("t.transaction_flag11"), v), v,
                 inIdList(d, QStringLiteral("ct.CustomerTransaction_Transaction_ID"), QStringLiteral(":cards")),
                 inIdList(d, QStringLiteral("ct.CustomerTransaction_Transaction_ID"), QStringLiteral(":orders")),
                 storageIn(d, QStringLiteral("ct.CustomerTransaction_ShopStorage_id")))
            .arg(inPeriod(QStringLiteral("ct.CustomerTransaction_Date"))),
        b);
    for (const QVariantList &r : party.rows) {
        // Indexing creates the entry with default figures when the day and storage are new. The
        // positions 2 to 7 follow the order of the six SUM columns above, so the two lists must
        // change together.
        CashFigures &f = out[key(r)];
        f.cashIn += Money::fromVariant(r.at(2));
        f.supplierCashOut += Money::fromVariant(r.at(3));
        f.customerCredit += Money::fromVariant(r.at(4));
        f.supplierCredit += Money::fromVariant(r.at(5));
        f.creditCards += Money::fromVariant(r.at(6));
        f.diatactics += Money::fromVariant(r.at(7));
    }

    // Money-account movements of the cash journal.
    Binds ab{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}, {QStringLiteral("journal"), kCashAccountsJournal}};
    bindPeriod(ab, sc.start, sc.end);
    const QString aday = dayOf(d, QStringLiteral("lt.LogariasmosTransaction_Date"));
    // Income and expense are kept in two positive sums, and their sign is applied only when a
    // balance is formed. Both the account and the kind must belong to the company. The journal is
    // the fixed cash journal, so a user's choice of another journal does not alter the cash
    // figures.
    const ResultSet accounts = ctx.select(
        QStringLiteral("SELECT %1 AS day, lt.LogariasmosTransaction_ShopStorage_id,"
                       " SUM(CASE WHEN t.transaction_flag5 = '+' THEN lt.LogariasmosTransaction_TotalValue ELSE 0 END),"
                       " SUM(CASE WHEN t.transaction_flag5 = '-' THEN lt.LogariasmosTransaction_TotalValue ELSE 0 END)"
                       " FROM LogariasmoiTransactions lt"
                       " JOIN Logariasmoi a ON a.Logariasmos_id = lt.LogariasmosTransaction_Logariasmos_ID"
                       " JOIN Transactions t ON t.transaction_id = lt.LogariasmosTransaction_Transaction_ID"
                       " WHERE a.Logariasmos_Company_ID = :co AND t.Transaction_Company_ID = :co AND %2 AND %3 AND %4"
                       " GROUP BY %1, lt.LogariasmosTransaction_ShopStorage_id")
            .arg(aday, storageIn(d, QStringLiteral("lt.LogariasmosTransaction_ShopStorage_id")), inPeriod(QStringLiteral("lt.LogariasmosTransaction_Date")),
                 journals::memberSql(journals::Kind::Accounts, QStringLiteral("t.transaction_id"), QStringLiteral(":journal"))),
        ab);
    for (const QVariantList &r : accounts.rows) {
        CashFigures &f = out[key(r)];
        f.accountsIn += Money::fromVariant(r.at(2));
        f.accountsOut += Money::fromVariant(r.at(3));
    }

    // Bank deposits: neither transfers between accounts nor derived from another movement.
    Binds bb{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}};
    bindPeriod(bb, sc.start, sc.end);
    const QString bday = dayOf(d, QStringLiteral("bt.LogariasmosBankTransaction_Date"));
    // No kind is joined here, so the stored values are summed with whatever sign they carry.
    // COALESCE makes a null link count as 0, so a movement with no transfer or source recorded is
    // included.
    const ResultSet banks = ctx.select(
        QStringLiteral("SELECT %1 AS day, bt.LogariasmosBankTransaction_Storage_id, SUM(bt.LogariasmosBankTransaction_value)"
                       " FROM LogariasmoiBanksTransactions bt"
                       " WHERE bt.LogariasmosBankTransaction_company_id = :co AND %2 AND %3"
                       " AND COALESCE(bt.LogariasmosBankTransaction_Logariasmo2Transfer, 0) = 0"
                       " AND COALESCE(bt.LogariasmosBankTransaction_TransactionDerivedFrom, 0) = 0"
                       " GROUP BY %1, bt.LogariasmosBankTransaction_Storage_id")
            .arg(bday, storageIn(d, QStringLiteral("bt.LogariasmosBankTransaction_Storage_id")), inPeriod(QStringLiteral("bt.LogariasmosBankTransaction_Date"))),
        bb);
    for (const QVariantList &r : banks.rows)
        out[key(r)].banksDeposit += Money::fromVariant(r.at(2));
    return out;
}

} // namespace finance

namespace {

using finance::CashFigures;

// The filters every section of the day analysis receives. The customer text applies to the
// customer sections and the sales lines; the supplier, account, bank and employee sections ignore
// it. Employee hours ignore the storages too.
struct DayScope {
    qint64 user = 0, company = 0;
    QString storages;
    QDate start, end;
    QString customer;
};

// The party movements a section lists, with the party, the kind, the movement's document
// and its related document.
QString movementsFrom()
{
    // Alias v is the movement's own document, found by id; sv is the related one, found by its
    // static id. The conditions on 0 and on myMode stand in the ON clauses so that a movement
    // without a document keeps its row with nulls; in WHERE they would remove it. The text ends
    // before WHERE, which lets flowRows add more joins after it.
    return QStringLiteral(" FROM CustomersTransactions ct"
                          " JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                          " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                          " LEFT JOIN Vouchers v ON ct.CustomerTransaction_Voucher_ID <> 0 AND v.Voucher_id = ct.CustomerTransaction_Voucher_ID"
                          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                          " LEFT JOIN Vouchers sv ON ct.CustomerTransaction_SxetikoVoucher_id <> 0 AND sv.Voucher_StaticID = ct.CustomerTransaction_SxetikoVoucher_id"
                          " AND sv.Voucher_myMode = 0"
                          " LEFT JOIN VouchersCodes svc ON svc.vouchercode_id = sv.voucher_vouchercode_id");
}

// Takes the aliases of a document code and a document, and gives for example "INV-125" for
// shortcut INV and number 125. A missing shortcut leaves "-125". When the join found no document
// the result is null and not "-", and cashReceipts depends on that null to fall back on another
// text.
QString documentText(const Dialect &d, const QString &code, const QString &voucher)
{
    return QStringLiteral("CASE WHEN %2.Voucher_id IS NULL THEN NULL ELSE %1 END")
        .arg(d.concat({QStringLiteral("COALESCE(%1.vouchercode_shortcut, '')").arg(code), QStringLiteral("'-'"),
                       d.castText(QStringLiteral("%1.voucher_number").arg(voucher))}),
             voucher);
}

// Prefers the name written on the document over the one in the party's record. NULLIF turns an
// empty name into null, and a document that was not joined is null already, so both cases fall
// through to last name and first name.
QString partyName(const Dialect &d, const QString &voucher)
{
    return QStringLiteral("COALESCE(NULLIF(%1.voucher_customer_name, ''), %2)")
        .arg(voucher, d.concat({QStringLiteral("COALESCE(c.Customer_Lastname, '')"), QStringLiteral("' '"), QStringLiteral("COALESCE(c.Customer_Firstname, '')")}));
}

// The conditions every movement section starts from: the company, storages, period, side.
QString movementWhere(const Dialect &d, const DayScope &sc, int side, bool customerFilter, Binds &b)
{
    // Builds the WHERE clause and adds its binds together, so the caller must use both. Side is 1
    // for customers and 2 for suppliers. Callers add their own binds to the same set and append
    // further conditions with AND. With customerFilter off the last condition is the constant 1 =
    // 1 and :cust_pat stays unbound.
    b.add(QStringLiteral("co"), sc.company);
    b.add(QStringLiteral("storages"), sc.storages);
    b.add(QStringLiteral("side"), side);
    bindPeriod(b, sc.start, sc.end);
    return QStringLiteral(" WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_CustomerType = :side AND %1 AND %2 AND %3")
        .arg(storageIn(d, QStringLiteral("ct.CustomerTransaction_ShopStorage_id")), inPeriod(QStringLiteral("ct.CustomerTransaction_Date")),
             customerFilter ? customerCondition(d, sc.customer, b) : QStringLiteral("1 = 1"));
}

// Sales per product category, with returns subtracted. The rows are first summed in SQL by line
// sign, then corrected here by the category's net quantity, and the difference between net value
// and cost is added as a last column.
ResultSet section1(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}, {QStringLiteral("orders"), orderCodeIds(ctx, sc.user, sc.company)}};
    bindPeriod(b, sc.start, sc.end);
    const QString net = QStringLiteral("(st.StorageTransaction_ProductExportQuantity - st.StorageTransaction_ProductImportQuantity)");
    const QString cost = costColumn(ctx, sc.user);
    // The shared source has no join to the customers, so the filter is an EXISTS test. It checks
    // each line without multiplying it, and is left out when no text was given, which also keeps
    // lines that have no customer.
    const QString filter = sc.customer.trimmed().isEmpty()
        ? QString()
        : QStringLiteral(" AND EXISTS (SELECT 1 FROM Customers c WHERE c.Customer_id = st.StorageTransaction_Customer_ID AND c.Customer_CustomerType = 1 AND %1)")
              .arg(customerCondition(d, sc.customer, b));
    // The category join must come before the WHERE of the shared lines' source.
    QString from = salesLinesFrom(d, true);
    from.replace(QStringLiteral(" WHERE "), QStringLiteral(" LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id WHERE "));
    // The net quantity of a line is what went out minus what came in, and it decides the sign of
    // the stored prices. A sale of 3 pieces for 90 and a return of 1 for 30 give quantity 2 and
    // value 60. The cost needs no CASE, because the unit cost is multiplied by a quantity that
    // already carries the sign.
    ResultSet rows = ctx.select(QStringLiteral("SELECT COALESCE(pc.productcategory_title, '') AS Category_Title, SUM(%1) AS Quantity,"
                                     " SUM(CASE WHEN %1 < 0 THEN -st.StorageTransaction_FinalPrice ELSE st.StorageTransaction_FinalPrice END) AS FinalValue,"
                                     " SUM(CASE WHEN %1 < 0 THEN -st.StorageTransaction_NetValue ELSE st.StorageTransaction_NetValue END) AS NetValue,"
                                     " SUM(%2 * %1) AS CostPrice%3%4"
                                     " GROUP BY COALESCE(pc.productcategory_title, '') ORDER BY 1")
                          .arg(net, cost, from, filter),
                      b);
    // The heading is added for the value appended to each row below. Both must stay last,
    // otherwise headings and values no longer line up.
    rows.columns << QStringLiteral("Diafora");
    for (QVariantList &r : rows.rows) {
        const Money q = Money::fromVariant(r.at(1));
        // A category whose quantities cancel out shows no final or net value, even if the pieces
        // went out and came back at different prices: 3 sold for 90 and 3 returned for 80 give 0,
        // not 10.
        if (q == Money()) {
            r[2] = Money().toVariant();
            r[3] = Money().toVariant();
        }
        if (q < Money())
            r[4] = Money().toVariant();
        // Comes after the corrections because it reads the changed cells. With quantity -2, net
        // value -40 and cost -24, the cost has just been set to 0 and the difference is -40, not
        // -16.
        r << (Money::fromVariant(r.at(3)) - Money::fromVariant(r.at(4))).toVariant();
    }
    return rows;
}

// Lists each cash movement of the customers on its own row, with no grouping, under the same flag
// and sign that cashFigures uses for cashIn. A movement without a document shows the description
// of its kind and its own number in the document column. Sorting by description first keeps the
// movements of one kind together.
ResultSet cashReceipts(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b;
    const QString where = movementWhere(d, sc, 1, true, b);
    return ctx.select(
        QStringLiteral("SELECT c.Customer_Code, %1 AS Voucher_Customer_name, ct.CustomerTransaction_VoucherNumber, t.transaction_description AS Transaction_Description,"
                       " ct.CustomerTransaction_time, ct.CustomerTransaction_Date,"
                       " COALESCE(%2, %3) AS Parastatiko, %4 AS SxetikoParastatiko, %5 AS Amount"
                       "%6%7 AND t.transaction_flag10 IN ('+', '-')"
                       " ORDER BY t.transaction_description, ct.CustomerTransaction_Date, ct.CustomerTransaction_time, ct.CustomerTransaction_id")
            .arg(partyName(d, QStringLiteral("v")), documentText(d, QStringLiteral("vc"), QStringLiteral("v")),
                 d.concat({QStringLiteral("COALESCE(t.transaction_description, '')"), QStringLiteral("' '"),
                           QStringLiteral("COALESCE(ct.CustomerTransaction_VoucherNumber, '')")}),
                 documentText(d, QStringLiteral("svc"), QStringLiteral("sv")),
                 signedBy(QStringLiteral("t.transaction_flag10"), QStringLiteral("ct.CustomerTransaction_TotalValue")), movementsFrom(), where),
        b);
}

// The user's money-account journal of sections 3 and 7. A user who names none of the
// company's journals gets the cash journal the summary counts, so that these sections list
// the income and expenses the summary adds up.
qint64 accountsJournal(ProcContext &ctx, const DayScope &sc)
{
    bool ok = false;
    // Blank or non-numeric text leaves ok false and leads to the cash journal, as does an id that
    // is not among the company's journals.
    const qint64 journal = finance::userParameter(ctx, sc.user, QStringLiteral("DefaultLogariasmoiCalendar")).trimmed().toLongLong(&ok);
    if (ok && journal > 0
        && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CalendarsLogariasmoi WHERE CalendarLogariasmoi_id = :j AND CalendarLogariasmoi_company_id = :c"),
                      {{QStringLiteral("j"), journal}, {QStringLiteral("c"), sc.company}})
                   .toLongLong()
            > 0)
        return journal;
    return kCashAccountsJournal;
}

// Serves two sections that differ only in the sign: '-' lists the expenses and '+' the income. The
// amounts are returned as stored, since the sign is known from the section. As lt.* is selected,
// the columns follow the table, and the kind's description comes after them.
ResultSet accountMovements(ProcContext &ctx, const DayScope &sc, QChar sign)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}, {QStringLiteral("journal"), accountsJournal(ctx, sc)},
            {QStringLiteral("sign"), QString(sign)}};
    bindPeriod(b, sc.start, sc.end);
    return ctx.select(QStringLiteral("SELECT lt.*, t.transaction_description AS Transaction_Description FROM LogariasmoiTransactions lt"
                                     " JOIN Logariasmoi a ON a.Logariasmos_id = lt.LogariasmosTransaction_Logariasmos_ID"
                                     " JOIN Transactions t ON t.transaction_id = lt.LogariasmosTransaction_Transaction_ID"
                                     " WHERE a.Logariasmos_Company_ID = :co AND t.Transaction_Company_ID = :co AND t.transaction_flag5 = :sign"
                                     " AND %1 AND %2 AND %3 ORDER BY lt.LogariasmosTransaction_Date, lt.LogariasmosTransaction_id")
                          .arg(storageIn(d, QStringLiteral("lt.LogariasmosTransaction_ShopStorage_id")), inPeriod(QStringLiteral("lt.LogariasmosTransaction_Date")),
                               journals::memberSql(journals::Kind::Accounts, QStringLiteral("t.transaction_id"), QStringLiteral(":journal"))),
                      b);
}

// Starts from the documents and not from the movements, so the period and the storage are those of
// the document. The codes come from the user's parameter, and only documents with myMode 0 are
// listed. Ypolipo is the total less what has been paid: 200 with 50 paid leaves 150.
ResultSet orders(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}, {QStringLiteral("orders"), orderCodeIds(ctx, sc.user, sc.company)}};
    bindPeriod(b, sc.start, sc.end);
    const QString filter = customerCondition(d, sc.customer, b);
    return ctx.select(
        QStringLiteral("SELECT c.Customer_Code, %1 AS Voucher_Customer_name, vc.vouchercode_shortcut AS VoucherCode_Shortcut, v.voucher_number AS Voucher_Number,"
                       " v.voucher_totalvalue AS Voucher_TotalValue, v.voucher_totalvalue - v.Voucher_TotalValuePaid AS Ypolipo, vs.VoucherStatus_Title AS Voucher_Status"
                       " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                       " LEFT JOIN VouchersStatus vs ON vs.VoucherStatus_id = v.voucher_VoucherStatus_id"
                       " WHERE v.Voucher_Company_ID = :co AND v.Voucher_myMode = 0 AND %2 AND %3 AND %4 AND %5"
                       " ORDER BY v.voucher_date, v.voucher_number")
            .arg(partyName(d, QStringLiteral("v")), inIdList(d, QStringLiteral("vc.vouchercode_id"), QStringLiteral(":orders")),
                 inPeriod(QStringLiteral("v.voucher_date")), storageIn(d, QStringLiteral("v.voucher_shopstorage_id")), filter),
        b);
}

// One row per customer, kind and related document, with the movements' total values added without
// a sign. The kinds are bound first and movementWhere adds the rest to the same set. The document
// text appears in both the select list and GROUP BY through the same marker, because the engine
// requires the two expressions to match. Grouping also by customer id keeps two customers with
// equal codes apart.
ResultSet paymentOrders(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("kinds"), finance::userKindIds(ctx, sc.user, sc.company, 1, orderParameters())}};
    const QString where = movementWhere(d, sc, 1, true, b);
    const QString related = documentText(d, QStringLiteral("svc"), QStringLiteral("sv"));
    return ctx.select(QStringLiteral("SELECT c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, t.transaction_description AS Transaction_Description,"
                                     " %1 AS SxetikoParastatiko, SUM(ct.CustomerTransaction_TotalValue) AS Amount%2%3 AND %4"
                                     " GROUP BY c.Customer_id, c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, t.transaction_id,"
                                     " t.transaction_description, %1 ORDER BY c.Customer_Code, t.transaction_description")
                          .arg(related, movementsFrom(), where, inIdList(d, QStringLiteral("ct.CustomerTransaction_Transaction_ID"), QStringLiteral(":kinds"))),
                      b);
}

// Card payments grouped by customer, kind and related document. The name is read from the related
// document, alias sv, because that is the one shown beside the amount. The amount is the total
// value signed by flag 11, so a '-' movement reduces its group: 100 and 20 give 80.
ResultSet cardReceipts(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("kinds"), finance::userKindIds(ctx, sc.user, sc.company, 1, {QStringLiteral("CreditCardPaymentTransaction_code")})}};
    const QString where = movementWhere(d, sc, 1, true, b);
    const QString related = documentText(d, QStringLiteral("svc"), QStringLiteral("sv"));
    const QString name = partyName(d, QStringLiteral("sv"));
    return ctx.select(QStringLiteral("SELECT c.Customer_Code, %1 AS Voucher_Customer_name, t.transaction_description AS Transaction_Description,"
                                     " %2 AS SxetikoParastatiko, SUM(%3) AS Amount%4%5 AND %6"
                                     " GROUP BY c.Customer_id, c.Customer_Code, %1, t.transaction_id, t.transaction_description, %2"
                                     " ORDER BY c.Customer_Code, t.transaction_description")
                          .arg(name, related, signedBy(QStringLiteral("t.transaction_flag11"), QStringLiteral("ct.CustomerTransaction_TotalValue")),
                               movementsFrom(), where, inIdList(d, QStringLiteral("ct.CustomerTransaction_Transaction_ID"), QStringLiteral(":kinds"))),
                      b);
}

// Charges to customers, one row per document. Only kinds with a sign in flag 1 and nothing in flag
// 2 take part, where null and empty count alike, and a movement without a document is left out.
// Several movements of one document are netted: 100 with '+' and 30 with '-' give 70.
ResultSet creditSales(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b;
    const QString where = movementWhere(d, sc, 1, true, b);
    const QString doc = documentText(d, QStringLiteral("vc"), QStringLiteral("v"));
    return ctx.select(QStringLiteral("SELECT v.voucher_time AS Voucher_Time, c.Customer_Code, %1 AS Voucher_Customer_name, %2 AS Parastatiko,"
                                     " SUM(%3) AS Amount%4%5 AND v.Voucher_id IS NOT NULL AND t.transaction_flag1 IN ('+', '-')"
                                     " AND COALESCE(t.transaction_flag2, '') = ''"
                                     " GROUP BY c.Customer_id, c.Customer_Code, %1, v.Voucher_id, %2, v.voucher_time ORDER BY v.voucher_time, %2")
                          .arg(partyName(d, QStringLiteral("v")), doc, signedBy(QStringLiteral("t.transaction_flag1"), QStringLiteral("ct.CustomerTransaction_TotalValue")),
                               movementsFrom(), where),
                      b);
}

// Serves both supplier sections. The cash one takes kinds with a sign in flag 10 and reverses it,
// so a payment of 80 with '-' shows as 80. The other takes kinds with '-' in flag 11 and adds the
// stored values. These are the rules cashFigures applies to supplierCashOut and supplierCredit, so
// a change belongs in both places. No customer filter is applied.
ResultSet supplierPayments(ProcContext &ctx, const DayScope &sc, bool cash)
{
    const Dialect &d = ctx.dialect();
    Binds b;
    const QString where = movementWhere(d, sc, 2, false, b);
    const QString amount = cash ? signedBy(QStringLiteral("t.transaction_flag10"), QStringLiteral("ct.CustomerTransaction_TotalValue"), true)
                                : QStringLiteral("ct.CustomerTransaction_TotalValue");
    const QString kinds = cash ? QStringLiteral("t.transaction_flag10 IN ('+', '-')") : QStringLiteral("t.transaction_flag11 = '-'");
    const QString related = documentText(d, QStringLiteral("svc"), QStringLiteral("sv"));
    return ctx.select(QStringLiteral("SELECT c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, t.transaction_description AS Transaction_Description,"
                                     " %1 AS SxetikoParastatiko, SUM(%2) AS Amount%3%4 AND %5"
                                     " GROUP BY c.Customer_id, c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, t.transaction_id,"
                                     " t.transaction_description, %1 ORDER BY c.Customer_Code, t.transaction_description")
                          .arg(related, amount, movementsFrom(), where, kinds),
                      b);
}

// Lists every bank movement of the period, including transfers between accounts and movements
// derived from others, which cashFigures leaves out of the deposits. The sum of this list can
// therefore differ from the deposits in the summary. The left joins keep a movement whose account
// or bank record is absent.
ResultSet bankMovements(ProcContext &ctx, const DayScope &sc)
{
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}};
    bindPeriod(b, sc.start, sc.end);
    return ctx.select(QStringLiteral("SELECT lb.LogariasmosBank_Code, bk.bank_title AS Bank_title, lb.LogariasmosBank_Dikaiouxos,"
                                     " bt.LogariasmosBankTransaction_Comment, bt.LogariasmosBankTransaction_value, bt.LogariasmosBankTransaction_Date"
                                     " FROM LogariasmoiBanksTransactions bt"
                                     " LEFT JOIN LogariasmoiBanks lb ON lb.LogariasmosBank_id = bt.LogariasmosBankTransaction_LogariasmosBank_id"
                                     " LEFT JOIN Banks bk ON bk.bank_id = lb.LogariasmosBank_Bank_id"
                                     " WHERE bt.LogariasmosBankTransaction_company_id = :co AND %1 AND %2"
                                     " ORDER BY bt.LogariasmosBankTransaction_Date, bt.LogariasmosBankTransaction_id")
                          .arg(storageIn(d, QStringLiteral("bt.LogariasmosBankTransaction_Storage_id")), inPeriod(QStringLiteral("bt.LogariasmosBankTransaction_Date"))),
                      b);
}

// Filters by company and period only; the company is checked on both the employee and the entry.
// An employee without a group is kept with an empty group title, and one who belongs to two groups
// gets a row for each of them.
ResultSet employeeHours(ProcContext &ctx, const DayScope &sc)
{
    Binds b{{QStringLiteral("co"), sc.company}};
    bindPeriod(b, sc.start, sc.end);
    return ctx.select(QStringLiteral("SELECT e.Employee_LastName AS Employee_Lastname, e.Employee_FirstName AS Employee_Firstname, g.EmployeeGroup_Title,"
                                     " et.EmployeeTransaction_Date, et.EmployeeTransaction_Hours, et.EmployeeTransaction_Comment"
                                     " FROM Employees e"
                                     " JOIN EmployeesTransactions et ON et.EmployeeTransaction_Employee_id = e.Employee_id"
                                     " LEFT JOIN EmployeesGroupsConnect gc ON gc.EmployeeGroupConnect_Employee_id = e.Employee_id"
                                     " LEFT JOIN EmployeesGroups g ON g.EmployeeGroup_id = gc.EmployeeGroupConnect_Group_id"
                                     " WHERE e.Employee_Company_id = :co AND et.EmployeeTransaction_Company_id = :co AND %1"
                                     " ORDER BY e.Employee_LastName, e.Employee_FirstName, et.EmployeeTransaction_Date")
                          .arg(inPeriod(QStringLiteral("et.EmployeeTransaction_Date"))),
                      b);
}

// Adds up the figures of all days and storages and returns a single row, also when nothing moved.
// The real and projected cash are worked out from the total.
ResultSet cashSummary(ProcContext &ctx, const DayScope &sc)
{
    // The struct is filled by position, so the two lists of kinds must stay in this order, cards
    // before payment orders. Swapped, they would still compile, as both are strings, and exchange
    // the two figures.
    finance::CashScope cs{sc.user, sc.company, sc.storages, sc.start, sc.end, sc.customer,
                          finance::userKindIds(ctx, sc.user, sc.company, 1, {QStringLiteral("CreditCardPaymentTransaction_code")}),
                          finance::userKindIds(ctx, sc.user, sc.company, 1, orderParameters())};
    CashFigures total;
    for (const CashFigures &f : finance::cashFigures(ctx, cs))
        total += f;
    ResultSet rs;
    rs.columns = {QStringLiteral("RealCash"),          QStringLiteral("ProjectedCash"),   QStringLiteral("CashIn"),
                  QStringLiteral("CreditCards"),       QStringLiteral("Diatactics"),      QStringLiteral("LogariasmoiCashIn"),
                  QStringLiteral("SupplierCashOut"),   QStringLiteral("LogariasmoiCashOut"), QStringLiteral("BanksDeposit")};
    // The values are matched to the headings above by position only; both lists must be changed
    // together.
    rs.rows << QVariantList{total.realCash().toVariant(),    total.projectedCash().toVariant(), total.cashIn.toVariant(),
                            total.creditCards.toVariant(),   total.diatactics.toVariant(),     total.accountsIn.toVariant(),
                            total.supplierCashOut.toVariant(), total.accountsOut.toVariant(), total.banksDeposit.toVariant()};
    return rs;
}

} // namespace

// Prepares one scope and hands it to the section that @Type names, so each call returns a single
// result set. Type 0 is the summary and 1 to 12 the detail lists. The company is taken from the
// user and is not a parameter.
KOVIRA_DEFINE_PROCEDURE(Report_AnalysisDay, false, [](ProcContext &ctx) {
    DayScope sc;
    sc.user = ctx.integer(QStringLiteral("@User_ID"));
    sc.company = reference::userCompany(ctx, sc.user);
    sc.start = dateParam(ctx, QStringLiteral("@StartDate"));
    sc.end = dateParam(ctx, QStringLiteral("@EndDate"));
    // Both ends are required because the sections set both limits of the period, unlike the cash
    // flow, which accepts an open one.
    if (!sc.start.isValid() || !sc.end.isValid())
        ctx.fail(s("Δεν έχετε επιλέξει εύρος ημερομηνιών."));
    sc.storages = finance::cashStorages(ctx, sc.user, sc.company, ctx.text(QStringLiteral("@ShopStorage_ID")));
    sc.customer = ctx.text(QStringLiteral("@CustomerString"));
    // Sections 3 and 7 share a function and differ by sign, expenses first; 9 and 10 share another
    // and differ by cash or credit. An unknown number is reported with its value.
    switch (ctx.integer(QStringLiteral("@Type"))) {
    case 0: ctx.returnRows(cashSummary(ctx, sc)); break;
    case 1: ctx.returnRows(section1(ctx, sc)); break;
    case 2: ctx.returnRows(cashReceipts(ctx, sc)); break;
    case 3: ctx.returnRows(accountMovements(ctx, sc, u'-')); break;
    case 4: ctx.returnRows(orders(ctx, sc)); break;
    case 5: ctx.returnRows(paymentOrders(ctx, sc)); break;
    case 6: ctx.returnRows(cardReceipts(ctx, sc)); break;
    case 7: ctx.returnRows(accountMovements(ctx, sc, u'+')); break;
    case 8: ctx.returnRows(creditSales(ctx, sc)); break;
    case 9: ctx.returnRows(supplierPayments(ctx, sc, true)); break;
    case 10: ctx.returnRows(supplierPayments(ctx, sc, false)); break;
    case 11: ctx.returnRows(bankMovements(ctx, sc)); break;
    case 12: ctx.returnRows(employeeHours(ctx, sc)); break;
    default: ctx.fail(s("Άγνωστη ενότητα ανάλυσης ημέρας: %1").arg(ctx.integer(QStringLiteral("@Type"))));
    }
    return 0;
});

// Returns one row for each storage and day of the period, whether or not anything happened on it.
// The cash figures and the sales are each read for the whole period at once and kept in maps with
// the same key, then the loop at the end joins them, which avoids a query per day.
KOVIRA_DEFINE_PROCEDURE(Report_AllTameioAnalysis, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 company = reference::userCompany(ctx, user);
    const QDate start = dateParam(ctx, QStringLiteral("@StartDate")), end = dateParam(ctx, QStringLiteral("@EndDate"));
    static const QStringList columns{
        QStringLiteral("myDate"),          QStringLiteral("Storage_id"),          QStringLiteral("Storage_Title"),
        QStringLiteral("Esoda_Sales"),     QStringLiteral("Esoda_Tameiou"),       QStringLiteral("Esoda_Total"),
        QStringLiteral("Exoda_Suppliers"), QStringLiteral("SuppliersPayments"),   QStringLiteral("Exoda_Total"),
        QStringLiteral("EsodaParastatikwn_Sales"), QStringLiteral("Diatactics"), QStringLiteral("CreditCards"),
        QStringLiteral("RealCash"),        QStringLiteral("ProjectedCash"),       QStringLiteral("BanksDeposit"),
        QStringLiteral("RealCashMinusDeposits"), QStringLiteral("Cash_CreditCards"), QStringLiteral("CostPrice"),
        QStringLiteral("NetValueSales"),   QStringLiteral("Kerdos")};
    ResultSet out;
    // Set before the early return, so a caller with nothing to show still receives the headings.
    out.columns = columns;
    // An empty list is nothing ticked: no rows (not every storage).
    const QString requested = ctx.text(QStringLiteral("@ShopStorage_ID")).trimmed();
    const QString storages = requested.isEmpty() ? QString() : reference::reportStorages(ctx, user, company, requested);
    // A missing or reversed period is no error here, unlike in the day analysis: the result is
    // simply empty.
    if (!start.isValid() || !end.isValid() || end < start || storages.isEmpty()) {
        ctx.returnRows(std::move(out));
        return 0;
    }
    // The customer text is empty, so the customer figures cover all customers.
    finance::CashScope cs{user, company, storages, start, end, QString(),
                          finance::userKindIds(ctx, user, company, 1, {QStringLiteral("CreditCardPaymentTransaction_code")}),
                          finance::userKindIds(ctx, user, company, 1, orderParameters())};
    const auto cash = finance::cashFigures(ctx, cs);

    // The day's sales per storage, one grouped query: values as stored, the day's net
    // quantity deciding whether they count.
    const Dialect &d = ctx.dialect();
    Binds b{{QStringLiteral("co"), company}, {QStringLiteral("storages"), storages}, {QStringLiteral("orders"), orderCodeIds(ctx, user, company)}};
    bindPeriod(b, start, end);
    const QString net = QStringLiteral("(st.StorageTransaction_ProductExportQuantity - st.StorageTransaction_ProductImportQuantity)");
    const QString day = dayOf(d, QStringLiteral("st.StorageTransaction_Date"));
    // Groups the stock lines by day and storage, the same pair that keys the cash figures. The
    // third column is the net quantity of the whole group, and the code below uses it to decide
    // whether value and cost count; in section1 that decision is made per category.
    const ResultSet sales = ctx.select(QStringLiteral("SELECT %1, st.StorageTransaction_ShopStorage_ID, SUM(%2), SUM(st.StorageTransaction_NetValue), SUM(%3 * %2)%4"
                                                      " GROUP BY %1, st.StorageTransaction_ShopStorage_ID")
                                           .arg(day, net, costColumn(ctx, user), salesLinesFrom(d, true)),
                                       b);
    QMap<QPair<QDate, qint64>, QPair<Money, Money>> salesOf; // net value, cost
    for (const QVariantList &r : sales.rows) {
        const Money q = Money::fromVariant(r.at(2));
        // A net quantity of exactly 0 sets the net value to zero, and a negative one sets the cost
        // to zero. The pair holds net value first and cost second, an order the rows below depend
        // on.
        salesOf.insert(qMakePair(dateOf(r.at(0)), r.at(1).toLongLong()),
                       qMakePair(q == Money() ? Money() : Money::fromVariant(r.at(3)), q < Money() ? Money() : Money::fromVariant(r.at(4))));
    }
    QList<QPair<qint64, QString>> list;
    // Gives the titles and also the list of storages to print, in order of id. An id that has no
    // record in ShopsStorages yields no rows, even if movements refer to it.
    const ResultSet titles = ctx.select(QStringLiteral("SELECT storage_id, storage_title FROM ShopsStorages WHERE %1 ORDER BY storage_id")
                                            .arg(inIdList(d, QStringLiteral("storage_id"), QStringLiteral(":storages"))),
                                        {{QStringLiteral("storages"), storages}});
    for (const QVariantList &r : titles.rows)
        list << qMakePair(r.at(0).toLongLong(), r.at(1).toString());
    // The storage is the outer loop, so all days of one storage stand together. Both end dates are
    // included: two storages over three days give six rows.
    for (const auto &st : std::as_const(list))
        for (QDate dd = start; dd <= end; dd = dd.addDays(1)) {
            // value() returns default figures for an absent key, which is how a day without
            // movements becomes a row of zeros.
            const CashFigures f = cash.value(qMakePair(dd, st.first));
            const auto sv = salesOf.value(qMakePair(dd, st.first));
            const Money esodaTotal = f.cashIn + f.accountsIn;
            const Money real = f.realCash();
            // The twenty values follow the headings declared above by position. Total income is
            // the customers' cash plus the accounts' income, so 300 and 50 give 350. The profit is
            // net value less cost: 500 and 320 give 180.
            out.rows << QVariantList{dd,
                                     st.first,
                                     st.second,
                                     f.cashIn.toVariant(),
                                     f.accountsIn.toVariant(),
                                     esodaTotal.toVariant(),
                                     f.supplierCashOut.toVariant(),
                                     f.supplierCredit.toVariant(),
                                     f.accountsOut.toVariant(),
                                     f.customerCredit.toVariant(),
                                     f.diatactics.toVariant(),
                                     f.creditCards.toVariant(),
                                     real.toVariant(),
                                     f.projectedCash().toVariant(),
                                     f.banksDeposit.toVariant(),
                                     (real - f.banksDeposit).toVariant(),
                                     (f.cashIn + f.creditCards).toVariant(),
                                     sv.second.toVariant(),
                                     sv.first.toVariant(),
                                     (sv.first - sv.second).toVariant()};
        }
    ctx.returnRows(std::move(out));
    return 0;
});

// ---- cash flow ----

namespace {

// Zero has a meaning in the id fields: a journal of 0 leaves that kind of movement out, and a
// party of 0 means no filter by party. The two booleans choose which flag of the kind decides
// whether a movement belongs and on which side.
struct FlowScope {
    qint64 user = 0, company = 0;
    qint64 customerJournal = 0, supplierJournal = 0, accountJournal = 0;
    qint64 party = 0;
    bool cash = false, noCash = false;
    QString storages;
};

// A journal id of the company's journals of `kind`, else 0 (that kind left out).
qint64 ownJournal(ProcContext &ctx, journals::Kind kind, qint64 id, qint64 company)
{
    if (id <= 0)
        return 0;
    // Table and column names come from the description of the journal kind, while the id and the
    // company are bound. The company test keeps a journal of another company from being used
    // through its id.
    const journals::KindInfo &k = journals::kindInfo(kind);
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :j AND %3 = :c").arg(k.headerTable, k.key(), k.companyColumn()),
                      {{QStringLiteral("j"), id}, {QStringLiteral("c"), company}})
                   .toLongLong()
               > 0
        ? id
        : 0;
}

// The cash flow's movements from `start` to `end` (inclusive) and their balance.
ResultSet flowRows(ProcContext &ctx, const FlowScope &sc, const QDate &start, const QDate &end, Money *balance)
{
    // Builds up to two selects, one for customers and suppliers and one for money accounts, joins
    // them with UNION ALL and sums the result here. Each select is added only if its journals were
    // chosen, and so are its binds. The balance is reset at the start, so every early return
    // leaves it at zero.
    const Dialect &d = ctx.dialect();
    // Both selects below must produce these sixteen columns in this order, since a union matches
    // by position and the headings replace the SQL aliases at the end.
    static const QStringList columns{QStringLiteral("CustomerTransaction_ID"),  QStringLiteral("CustomerTransaction_Date"),
                                     QStringLiteral("Type"),                    QStringLiteral("Transaction_Description"),
                                     QStringLiteral("Parastatiko"),             QStringLiteral("SxetikoParastatiko"),
                                     QStringLiteral("CustomerTransaction_XrewshValue"), QStringLiteral("CustomerTransaction_PistwshValue"),
                                     QStringLiteral("PaymentWay_Title"),        QStringLiteral("Customer_Code"),
                                     QStringLiteral("Customer_Lastname"),       QStringLiteral("Customer_Firstname"),
                                     QStringLiteral("CustomerTransaction_info"), QStringLiteral("Storage_Title"),
                                     QStringLiteral("Bank_Title"),              QStringLiteral("BankCreditCard_Title")};
    ResultSet out;
    out.columns = columns;
    *balance = Money();
    // Only two valid dates can be in the wrong order; an invalid one leaves that end of the period
    // open.
    if (sc.storages.isEmpty() || (start.isValid() && end.isValid() && end < start))
        return out;
    Binds b{{QStringLiteral("co"), sc.company}, {QStringLiteral("storages"), sc.storages}};
    QString period;
    // The period text keeps %1 where the date column goes, because the two selects read their
    // dates from different tables. Each fills in its own column later, in both conditions at once.
    if (start.isValid()) {
        period += QStringLiteral(" AND %1 >= :d1");
        b.add(QStringLiteral("d1"), start);
    }
    if (end.isValid()) {
        period += QStringLiteral(" AND %1 < :d2_next");
        b.add(QStringLiteral("d2_next"), end.addDays(1));
    }
    // The flag that puts a kind in this report, and its sign: cash kinds by flag 10, the
    // others by flag 11 (a kind with both counts as cash when both variants are asked).
    QString flag;
    // Flag 10 is looked at first and flag 11 only when it has no sign. A kind with '+' in flag 10
    // and '-' in flag 11 thus appears once, as a debit, and is not counted on both sides.
    if (sc.cash && sc.noCash)
        flag = QStringLiteral("(CASE WHEN t.transaction_flag10 IN ('+', '-') THEN t.transaction_flag10 ELSE t.transaction_flag11 END)");
    else
        flag = sc.cash ? QStringLiteral("t.transaction_flag10") : QStringLiteral("t.transaction_flag11");
    // One condition for each chosen journal, joined with OR. Each pairs the party type with
    // membership of its journal, so a kind listed in the customers' journal does not bring in
    // supplier movements. If neither is chosen, the whole select is left out, as an empty bracket
    // would not be valid SQL.
    QStringList sides;
    if (sc.customerJournal) {
        b.add(QStringLiteral("jc"), sc.customerJournal);
        sides << QStringLiteral("(c.Customer_CustomerType = 1 AND %1)")
                     .arg(journals::memberSql(journals::Kind::Customers, QStringLiteral("t.transaction_id"), QStringLiteral(":jc")));
    }
    if (sc.supplierJournal) {
        b.add(QStringLiteral("js"), sc.supplierJournal);
        sides << QStringLiteral("(c.Customer_CustomerType = 2 AND %1)")
                     .arg(journals::memberSql(journals::Kind::Suppliers, QStringLiteral("t.transaction_id"), QStringLiteral(":js")));
    }
    QString partyCond;
    if (sc.party) {
        partyCond = QStringLiteral(" AND ct.CustomerTransaction_Customer_ID = :party");
        b.add(QStringLiteral("party"), sc.party);
    }
    QStringList parts;
    if (!sides.isEmpty())
        parts << QStringLiteral("SELECT ct.CustomerTransaction_id AS id, ct.CustomerTransaction_Date AS dt,"
                                " CASE c.Customer_CustomerType WHEN 2 THEN '%1' ELSE '%2' END AS kind_type, t.transaction_description AS descr,"
                                " %3 AS doc, %4 AS rel,"
                                " CASE WHEN %5 = '+' THEN ct.CustomerTransaction_TotalValue ELSE 0 END AS debit,"
                                " CASE WHEN %5 = '-' THEN ct.CustomerTransaction_TotalValue ELSE 0 END AS credit,"
                                " pw.paymentway_title AS payway, c.Customer_Code AS pcode, c.Customer_Lastname AS plast, c.Customer_Firstname AS pfirst,"
                                " ct.CustomerTransaction_Info AS info, ss.storage_title AS stitle, bk.bank_title AS btitle, cc.BankCreditCard_Title AS ctitle"
                                "%6 LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
                                " LEFT JOIN ShopsStorages ss ON ss.storage_id = ct.CustomerTransaction_ShopStorage_id"
                                " LEFT JOIN Banks bk ON bk.bank_id = ct.CustomerTransaction_Bank_id"
                                " LEFT JOIN BanksCreditCards cc ON cc.BankCreditCard_id = ct.CustomerTransaction_BankCreditCard_id"
                                " WHERE ct.CustomerTransaction_Company_id = :co AND %7 AND %5 IN ('+', '-') AND (%8)%9%10")
                     .arg(s("Προμηθευτής"), s("Πελάτης"), documentText(d, QStringLiteral("vc"), QStringLiteral("v")),
                          documentText(d, QStringLiteral("svc"), QStringLiteral("sv")), flag, movementsFrom(),
                          storageIn(d, QStringLiteral("ct.CustomerTransaction_ShopStorage_id")), sides.join(QStringLiteral(" OR ")), partyCond)
                     .arg(period.arg(QStringLiteral("ct.CustomerTransaction_Date")));
    // Money-account movements move the cash desk: they belong to the cash variant, and
    // have no party.
    if (sc.accountJournal && sc.cash && !sc.party) {
        b.add(QStringLiteral("ja"), sc.accountJournal);
        // The id is negated so that it cannot coincide with the id of a party movement in the same
        // list. It also puts account rows before party rows of the same date and time in the final
        // sort. The account's code and title take the places of the party's code and last name,
        // and the NULL columns keep the count equal to the first select.
        parts << QStringLiteral("SELECT -lt.LogariasmosTransaction_id AS id, lt.LogariasmosTransaction_Date AS dt, '%1' AS kind_type,"
                                " t.transaction_description AS descr, NULL AS doc, NULL AS rel,"
                                " CASE WHEN t.transaction_flag5 = '+' THEN lt.LogariasmosTransaction_TotalValue ELSE 0 END AS debit,"
                                " CASE WHEN t.transaction_flag5 = '-' THEN lt.LogariasmosTransaction_TotalValue ELSE 0 END AS credit,"
                                " NULL AS payway, a.Logariasmos_code AS pcode, a.Logariasmos_title AS plast, NULL AS pfirst,"
                                " lt.LogariasmosTransaction_info AS info, ss.storage_title AS stitle, NULL AS btitle, NULL AS ctitle"
                                " FROM LogariasmoiTransactions lt"
                                " JOIN Logariasmoi a ON a.Logariasmos_id = lt.LogariasmosTransaction_Logariasmos_ID"
                                " JOIN Transactions t ON t.transaction_id = lt.LogariasmosTransaction_Transaction_ID"
                                " LEFT JOIN ShopsStorages ss ON ss.storage_id = lt.LogariasmosTransaction_ShopStorage_id"
                                " WHERE a.Logariasmos_Company_ID = :co AND t.transaction_flag5 IN ('+', '-') AND %2 AND %3%4")
                     .arg(s("Λογαριασμός"), storageIn(d, QStringLiteral("lt.LogariasmosTransaction_ShopStorage_id")),
                          journals::memberSql(journals::Kind::Accounts, QStringLiteral("t.transaction_id"), QStringLiteral(":ja")),
                          period.arg(QStringLiteral("lt.LogariasmosTransaction_Date")));
    }
    // No journal chosen, or only the accounts' one in a variant that excludes it: the headings
    // return with no rows and a zero balance.
    if (parts.isEmpty())
        return out;
    // UNION ALL keeps rows that look alike, which a plain UNION would merge and so change the
    // sums. Sorting by id after the date gives a fixed order to movements of the same moment.
    ResultSet rows = ctx.select(QStringLiteral("SELECT * FROM (%1) x ORDER BY dt, id").arg(parts.join(QStringLiteral(" UNION ALL "))), b);
    Money debit, credit;
    // Positions 1, 6 and 7 are the date, the debit and the credit. The date is converted so that
    // the caller gets a QDate on either engine. Debits of 500 and credits of 180 leave a balance
    // of 320.
    for (QVariantList &r : rows.rows) {
        r[1] = dateOf(r.at(1));
        debit += Money::fromVariant(r.at(6));
        credit += Money::fromVariant(r.at(7));
    }
    *balance = debit - credit;
    out.rows = std::move(rows.rows);
    return out;
}

// Reads the parameters that the two cash flow procedures share. Each journal id is checked against
// the company, and one that fails becomes 0, which drops that kind of movement without an error.
// The party stays 0; Report_Tameio sets it afterwards.
FlowScope flowScope(ProcContext &ctx, bool cash, bool noCash)
{
    FlowScope sc;
    sc.user = ctx.integer(QStringLiteral("@User_id"));
    sc.company = reference::userCompany(ctx, sc.user);
    sc.customerJournal = ownJournal(ctx, journals::Kind::Customers, ctx.integer(QStringLiteral("@CustomersCalendar")), sc.company);
    sc.supplierJournal = ownJournal(ctx, journals::Kind::Suppliers, ctx.integer(QStringLiteral("@SuppliersCalendar")), sc.company);
    sc.accountJournal = ownJournal(ctx, journals::Kind::Accounts, ctx.integer(QStringLiteral("@LogariasmoiCalendar")), sc.company);
    sc.cash = cash;
    sc.noCash = noCash;
    sc.storages = finance::cashStorages(ctx, sc.user, sc.company, ctx.isNull(QStringLiteral("@ShopStorage_ID")) ? QString() : ctx.text(QStringLiteral("@ShopStorage_ID")));
    return sc;
}

// The rows of the period into the result and the two balances into the outputs: the
// period's, and the year's from 31 December of the year before up to the day before the start.
void returnFlow(ProcContext &ctx, const FlowScope &sc)
{
    const QDate start = dateParam(ctx, QStringLiteral("@Start_Date")), end = dateParam(ctx, QStringLiteral("@End_Date"));
    Money period, year;
    // The first run supplies the rows and the period's balance, while the second is made only for
    // its balance and its rows are dropped. For a start of 10 March 2024 it covers 31 December
    // 2023 to 9 March 2024, so the two ranges never overlap. Without a start date there is no
    // earlier range and the year's balance stays zero.
    ResultSet rows = flowRows(ctx, sc, start, end, &period);
    if (start.isValid())
        flowRows(ctx, sc, QDate(start.year() - 1, 12, 31), start.addDays(-1), &year);
    ctx.setOutput(QStringLiteral("@Ypolipo_Output"), period.toString(2));
    ctx.setOutput(QStringLiteral("@YpolipoXronias_Output"), year.toString(2));
    ctx.returnRows(std::move(rows));
}

} // namespace

// The cash flow in one variant: exactly one of the two check boxes must be set. Choosing the cash
// variant also brings in the money-account movements, unless a party is given, since those have
// none.
KOVIRA_DEFINE_PROCEDURE(Report_Tameio, false, [](ProcContext &ctx) {
    const bool cash = ctx.flag(QStringLiteral("@Cash")), noCash = ctx.flag(QStringLiteral("@NoCash"));
    if (!cash && !noCash)
        ctx.fail(s("Επιλέξτε ποιές κινήσεις θα συμπεριληφθούν."));
    if (cash && noCash)
        ctx.fail(s("Επιλέξτε μία από τις δύο επιλογές (κινήσεις μετρητών),(κινήσεις χωρίς μετρητά)"));
    FlowScope sc = flowScope(ctx, cash, noCash);
    // A null, blank or non-numeric value ends as 0, which flowRows takes as no filter by party.
    if (!ctx.isNull(QStringLiteral("@Customer_ID"))) {
        const QString t = ctx.text(QStringLiteral("@Customer_ID")).trimmed();
        sc.party = t.toLongLong();
    }
    returnFlow(ctx, sc);
    return 0;
});

// The cash flow with both variants together, for all parties and with the money accounts. It needs
// no check of the options because it sets both itself, which makes flowRows choose the flag
// movement by movement.
KOVIRA_DEFINE_PROCEDURE(Report_TameioAll, false, [](ProcContext &ctx) {
    returnFlow(ctx, flowScope(ctx, true, true));
    return 0;
});

} // namespace kovira
