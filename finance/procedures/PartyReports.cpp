/*
 * Builds the customer and supplier ledger reports: analytic ledger, statistics, monthly and ageing
 * balances, turnover, current balances and parties without movements. Each procedure settles the
 * user's company and the side first, and most also the storages, through scopeOf(). Small helpers
 * then append a piece of SQL condition and its bound values to the same pair of variables, which
 * must travel together into the query. The analytic ledger and the statistics share
 * returnMovements(), the two month reports share partyMonthRows(), and the ageing reports share
 * balanceParts(). The queries are read-only; figures that SQL does not give are added to the rows
 * before they are returned.
 */
#include "finance/procedures/PartyReports.h"

#include "database/GreekFold.h"
#include "database/IdListMatch.h"
#include "parties/procedures/CustomerCrm.h"
#include "reference/procedures/Journals.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace kovira {

namespace {
// The party's columns every report row carries.
const char *kPartyColumns =
    "c.Customer_id AS Customer_ID, c.Customer_Code AS customer_code, c.Customer_Lastname AS customer_lastname,"
    " c.Customer_Firstname AS customer_firstname, c.Customer_CustomerType AS Customer_CustomerType,"
    " c.Customer_Address AS customer_address, c.Customer_AddressNumber AS customer_addressnumber,"
    " c.Customer_District AS customer_district, c.Customer_City AS customer_city, c.Customer_Zipcode AS customer_zipcode,"
    " c.Customer_contact AS customer_contact, c.Customer_Phone1 AS customer_phone1, c.Customer_Phone2 AS customer_phone2,"
    " c.Customer_CellPhone AS customer_cellphone, c.Customer_email AS customer_email, c.Customer_Fax AS customer_fax,"
    " c.Customer_AFM AS customer_afm, c.Customer_creditlimit AS customer_creditlimit, c.Customer_discount AS customer_discount,"
    " c.Customer_balance AS customer_balance, c.Customer_sumTziros AS customer_sumtziros,"
    " c.Customer_xrewsh_dateoflast AS customer_xrewsh_dateoflast, c.Customer_pistwsh_dateoflast AS customer_pistwsh_dateoflast,"
    " c.Customer_salesman_id AS customer_salesman_id, c.Customer_CustomerGroup_id AS customer_customergroup_id,"
    " c.Customer_ExistsInArchive AS customer_existsinarchive, c.Customer_info AS customer_info,"
    " c.Customer_freefield1 AS customer_freefield1, c.Customer_freefield2 AS customer_freefield2,"
    " c.Customer_freefield3 AS customer_freefield3";
} // namespace

namespace finance {

// The column list names its table by the alias c, so a query that uses it must join Customers
// under that alias.
QString partyColumnsSql() { return QLatin1String(kPartyColumns); }

// Splits a sum into three parts that do not overlap: years before the end year, earlier months of
// the end year, and the end month itself. For 2024 and 3, a row of November 2023 falls in the
// first, February 2024 in the second and March 2024 in the third, while April 2024 counts in none.
// The three added together are the balance up to the end month. The query must bind :end_year and
// :end_month.
BalanceParts balanceParts(const QString &yearExpr, const QString &monthExpr, const QString &value)
{
    return {QStringLiteral("SUM(CASE WHEN %1 < :end_year THEN %2 ELSE 0 END)").arg(yearExpr, value),
            QStringLiteral("SUM(CASE WHEN %1 = :end_year AND %2 < :end_month THEN %3 ELSE 0 END)").arg(yearExpr, monthExpr, value),
            QStringLiteral("SUM(CASE WHEN %1 = :end_year AND %2 = :end_month THEN %3 ELSE 0 END)").arg(yearExpr, monthExpr, value)};
}

} // namespace finance

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// What every report of the ledgers starts from: the acting user's company, the side and
// the storages of the company in the user's report shops (limited to a requested list).
struct Scope {
    qint64 user = 0, company = 0;
    int side = 1;
    QString storages; // validated comma list; empty: none
};

// The company comes from the user's record, not from a parameter of the report. A side other than
// 2 is read as customers.
Scope scopeOf(ProcContext &ctx, const QString &sideParam, const QString &requested = QString())
{
    Scope sc;
    sc.user = ctx.integer(QStringLiteral("@User_id"));
    sc.company = reference::userCompany(ctx, sc.user);
    sc.side = ctx.integer(sideParam) == 2 ? 2 : 1;
    sc.storages = reference::reportStorages(ctx, sc.user, sc.company, requested);
    return sc;
}

// A balance as the side reads it: debit minus credit for customers, credit minus debit for
// suppliers.
Money sided(int side, const Money &debit, const Money &credit) { return side == 2 ? credit - debit : debit - credit; }

// A null parameter becomes an invalid date, which the callers read as "no limit on this side".
QDate dateParam(ProcContext &ctx, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return ctx.isNull(n) ? QDate() : ctx.date(n);
}

// A date can arrive from the database as text with a time after it, which does not convert
// directly. The first ten characters are then read as the ISO date: "2024-03-05 10:20:00" gives 5
// March 2024.
QDate dateOf(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The party code filter: an empty start keeps every party; an empty end reads the start as
// a prefix; both given, the range from one to the other.
QString codeCondition(const QString &start, const QString &end, Binds &binds)
{
    // The end code is looked at only when a start is given, so an end alone does not filter.
    if (start.isEmpty())
        return QString();
    if (end.isEmpty()) {
        binds.add(QStringLiteral("code_pat"), likePrefix(start));
        return QStringLiteral(" AND c.Customer_Code LIKE :code_pat ESCAPE '\\'");
    }
    // Codes are compared as text and both ends are included. A range from A to B therefore keeps
    // the code B itself but not B1, which sorts after it.
    binds.add(QStringLiteral("code1"), start);
    binds.add(QStringLiteral("code2"), end);
    return QStringLiteral(" AND c.Customer_Code >= :code1 AND c.Customer_Code <= :code2");
}

// The movements of the journal of the side: NULL keeps every movement; a journal that is
// not one of the company's keeps none.
QString journalCondition(ProcContext &ctx, const Scope &sc, const QVariant &journal, Binds &binds)
{
    if (journal.isNull())
        return QString();
    const journals::KindInfo &k = journals::kindInfo(sc.side == 2 ? journals::Kind::Suppliers : journals::Kind::Customers);
    // The journal must belong to the scope's company and to the table of the scope's side, so a
    // supplier journal id asked for on the customer side is not found unless the customer table
    // has that id too.
    const bool own = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :j AND %3 = :c").arg(k.headerTable, k.key(), k.companyColumn()),
                                {{QStringLiteral("j"), journal}, {QStringLiteral("c"), sc.company}})
                         .toLongLong()
                     > 0;
    // An impossible condition instead of an error: the query still runs and the report comes back
    // with its columns and no rows.
    if (!own)
        return QStringLiteral(" AND 1 = 0");
    binds.add(QStringLiteral("journal"), journal.toLongLong());
    return QStringLiteral(" AND ") + journals::memberSql(k.kind, QStringLiteral("ct.CustomerTransaction_Transaction_ID"), QStringLiteral(":journal"));
}



// The movement rows of the analytic ledger and the statistics, with the running figures
// per party added in date then id order.
void returnMovements(ProcContext &ctx, const Scope &sc, const QString &conditions, Binds binds)
{
    // The binds are taken by value, so the scope's own values are added to a copy and the caller's
    // set is not changed.
    binds.add(QStringLiteral("co"), sc.company);
    binds.add(QStringLiteral("side"), sc.side);
    binds.add(QStringLiteral("storages"), sc.storages);
    // The order is part of the calculation: a party's rows must stand together, oldest first, for
    // the running figures below. The customer id after the surname keeps two parties of the same
    // name from mixing, and the movement id settles movements of one date. The outer joins keep
    // movements that have no document, kind or storage row.
    ResultSet rows = ctx.select(
        QStringLiteral("SELECT %1, ct.CustomerTransaction_id, ct.CustomerTransaction_Date, ct.CustomerTransaction_Transaction_ID,"
                       " ct.CustomerTransaction_ShopStorage_id, ct.CustomerTransaction_Voucher_ID, ct.CustomerTransaction_VoucherNumber,"
                       " ct.CustomerTransaction_NetValue, ct.CustomerTransaction_VatValue, ct.CustomerTransaction_TotalValue,"
                       " ct.CustomerTransaction_XrewshValue, ct.CustomerTransaction_PistwshValue, ct.CustomerTransaction_TzirosValue,"
                       " ct.CustomerTransaction_Info, ct.CustomerTransaction_Salesman_id, t.transaction_code, t.transaction_description,"
                       " v.voucher_number, v.voucher_date, vc.vouchercode_shortcut, vc.vouchercode_description, ss.storage_title"
                       " FROM CustomersTransactions ct"
                       " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                       " LEFT JOIN Transactions t ON t.transaction_id = ct.CustomerTransaction_Transaction_ID"
                       " LEFT JOIN Vouchers v ON ct.CustomerTransaction_Voucher_ID <> 0 AND v.Voucher_id = ct.CustomerTransaction_Voucher_ID"
                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                       " LEFT JOIN ShopsStorages ss ON ss.storage_id = ct.CustomerTransaction_ShopStorage_id"
                       " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                       " AND %2%3"
                       " ORDER BY c.Customer_Lastname, c.Customer_id, ct.CustomerTransaction_Date, ct.CustomerTransaction_id")
            .arg(QLatin1String(kPartyColumns), inIdList(ctx.dialect(), QStringLiteral("ct.CustomerTransaction_ShopStorage_id"), QStringLiteral(":storages")),
                 conditions),
        binds);
    // Positions are looked up by name once, before the loop, so the select list can change without
    // breaking the loop as long as these names stay.
    const int party = rows.column(QStringLiteral("Customer_ID")), date = rows.column(QStringLiteral("CustomerTransaction_Date")),
              voucher = rows.column(QStringLiteral("CustomerTransaction_Voucher_ID")),
              debit = rows.column(QStringLiteral("CustomerTransaction_XrewshValue")),
              credit = rows.column(QStringLiteral("CustomerTransaction_PistwshValue")), info = rows.column(QStringLiteral("CustomerTransaction_Info")),
              kind = rows.column(QStringLiteral("transaction_description")), number = rows.column(QStringLiteral("voucher_number")),
              shortcut = rows.column(QStringLiteral("vouchercode_shortcut"));
    // These six headings must stay in the order in which the loop appends its values to each row.
    rows.columns << QStringLiteral("Parastatiko") << QStringLiteral("Aitiologia") << QStringLiteral("Proodeftika_Xrewsh")
                 << QStringLiteral("Proodeftika_Pistwsh") << QStringLiteral("Remaining_Xrewsh") << QStringLiteral("Remaining_Pistwsh");
    qint64 current = -1;
    Money runDebit, runCredit;
    for (QVariantList &r : rows.rows) {
        // A new party starts again from zero. Only rows the query returned are added, so with a
        // start date the running figures cover the period and carry nothing in from before it.
        if (r.at(party).toLongLong() != current) {
            current = r.at(party).toLongLong();
            runDebit = runCredit = Money();
        }
        r[date] = dateOf(r.at(date));
        const Money d = Money::fromVariant(r.at(debit)), c = Money::fromVariant(r.at(credit));
        runDebit += d;
        runCredit += c;
        // A voucher id alone is not enough: the document must also have been found by the outer
        // join. Otherwise the row is treated as one without a document and its Parastatiko stays
        // empty.
        const bool document = r.at(voucher).toLongLong() != 0 && !r.at(number).isNull();
        // The movement's own text is shown only for a row without a document and with text that is
        // not blank; in the other cases the description of the movement's kind stands in.
        const QString reason = document || r.at(info).toString().trimmed().isEmpty() ? r.at(kind).toString() : r.at(info).toString();
        // The difference goes to one of two columns, and the other gets zero. Running debit 100
        // and credit 130 give Remaining_Xrewsh 0 and Remaining_Pistwsh 30. This split does not
        // depend on the side, unlike the balances made with sided().
        const Money remaining = runDebit - runCredit;
        r << (document ? QString(r.at(shortcut).toString() + u'-' + r.at(number).toString()) : QString()) << reason << runDebit.toVariant()
          << runCredit.toVariant() << (remaining > Money() ? remaining : Money()).toVariant()
          << (remaining < Money() ? Money() - remaining : Money()).toVariant();
    }
    ctx.returnRows(std::move(rows));
}

void addPeriod(const QDate &start, const QDate &end, QString &conditions, Binds &binds)
{
    if (start.isValid()) {
        conditions += QStringLiteral(" AND ct.CustomerTransaction_Date >= :d1");
        binds.add(QStringLiteral("d1"), start);
    }
    // The end is tested as "before the next day", not "up to the day", so a movement stored with a
    // time is kept: an end of 31 March keeps one of 31 March 17:00.
    if (end.isValid()) {
        conditions += QStringLiteral(" AND ct.CustomerTransaction_Date < :d2_next");
        binds.add(QStringLiteral("d2_next"), end.addDays(1));
    }
}

// An id typed as text: empty, "0" or "%" is none.
qint64 optionalId(ProcContext &ctx, const QString &name)
{
    if (ctx.isNull(name))
        return 0;
    // " 12 " gives 12 and "00" gives 0, while "abc" and "-3" stop the report with a message. A
    // caller can thus take 0 as "not asked for" without mistaking a typing error for it.
    const QString t = ctx.text(name).trimmed();
    bool ok = false;
    const qint64 id = t.toLongLong(&ok);
    if (t.isEmpty() || t == QLatin1String("%") || (ok && id == 0))
        return 0;
    if (!ok || id < 0)
        ctx.fail(s("Μη έγκυρος κωδικός: %1").arg(t));
    return id;
}

// The first day of the month the report asks for.
QDate monthStart(const QDate &d) { return QDate(d.year(), d.month(), 1); }

} // namespace

// The analytic ledger of a side over a code range, a journal and a period. Each step adds its
// condition and its values to the same two variables, and returnMovements() runs them together.
KOVIRA_DEFINE_PROCEDURE(Report_AnalytikoCustomer, false, [](ProcContext &ctx) {
    const Scope sc = scopeOf(ctx, QStringLiteral("@CustomerType"));
    Binds binds;
    QString conditions = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), ctx.text(QStringLiteral("@End_Customer_Code")), binds);
    conditions += journalCondition(ctx, sc, ctx.param(QStringLiteral("@CalendarCustomer_id")), binds);
    addPeriod(dateParam(ctx, "@Start_Date"), dateParam(ctx, "@End_Date"), conditions, binds);
    returnMovements(ctx, sc, conditions, binds);
    return 0;
});

KOVIRA_DEFINE_PROCEDURE(Report_Statistika_Customer, false, [](ProcContext &ctx) {
    // One storage, which must be one of the report's; none: all of them.
    const QString storage = QString::number(optionalId(ctx, QStringLiteral("@ShopStorage_ID")));
    // The id is checked before the scope is built, and the scope is narrowed to that one storage.
    // An empty text asks for the whole set of report storages.
    const Scope sc = scopeOf(ctx, QStringLiteral("@CustomerType"), storage == QLatin1String("0") ? QString() : storage);
    Binds binds;
    QString conditions = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), ctx.text(QStringLiteral("@End_Customer_Code")), binds);
    conditions += journalCondition(ctx, sc, ctx.param(QStringLiteral("@CalendarCustomer_id")), binds);
    addPeriod(dateParam(ctx, "@Start_Date"), dateParam(ctx, "@End_Date"), conditions, binds);
    // Names begin with the typed text, folded as every search folds.
    auto name = [&](const char *param, const char *column, const char *key) {
        const QString typed = ctx.text(QString::fromLatin1(param)).trimmed();
        if (typed.isEmpty())
            return;
        // Column and typed text must be folded alike, the column by the database expression and
        // the text by greekFold(), or a name typed without accents would miss its accented row.
        // The key names the bound value, so the two calls below need different keys.
        conditions += QStringLiteral(" AND %1 LIKE :%2 ESCAPE '\\'").arg(ctx.dialect().fold(QString::fromLatin1(column)), QLatin1String(key));
        binds.add(QString::fromLatin1(key), likePrefix(greekFold(typed)));
    };
    name("@Customer_LastName", "c.Customer_Lastname", "last_pat");
    name("@Customer_FirstName", "c.Customer_Firstname", "first_pat");
    // Fund and doctor are tests on the party, not on the movement: once a party passes, its
    // movements of the period are all listed.
    if (const qint64 fund = optionalId(ctx, QStringLiteral("@Customer_Tameio_id"))) {
        conditions += QStringLiteral(" AND c.Customer_tameio_id = :fund");
        binds.add(QStringLiteral("fund"), fund);
    }
    if (const qint64 doctor = optionalId(ctx, QStringLiteral("@Customer_doctor_id"))) {
        conditions += QStringLiteral(" AND c.Customer_doctor_id = :doctor");
        binds.add(QStringLiteral("doctor"), doctor);
    }
    returnMovements(ctx, sc, conditions, binds);
    return 0;
});

namespace {

// One row per party of the side with movements up to the end of the month: the sums of
// the parts the report shows, and the party's columns.
ResultSet partyMonthRows(ProcContext &ctx, const Scope &sc, const QString &sums, const QString &conditions, Binds binds, const QDate &month)
{
    // The rows come back as five party columns followed by the caller's sums, which the callers
    // read by position from 5 on. A column added to the party part would shift those sums. A party
    // without movements before the end of the month gives no row.
    binds.add(QStringLiteral("co"), sc.company);
    binds.add(QStringLiteral("side"), sc.side);
    binds.add(QStringLiteral("storages"), sc.storages);
    // The first day of the following month, used as an open end: for March 2024 movements before 1
    // April are read, whatever their time of day.
    binds.add(QStringLiteral("month_end"), month.addMonths(1));
    return ctx.select(QStringLiteral("SELECT c.Customer_id AS Customer_ID, c.Customer_Code AS customer_code, c.Customer_Lastname AS customer_lastname,"
                                     " c.Customer_Firstname AS customer_firstname, c.Customer_CustomerType AS Customer_CustomerType, %1"
                                     " FROM CustomersTransactions ct"
                                     " JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                                     " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                                     " AND %2"
                                     " AND ct.CustomerTransaction_Date < :month_end%3"
                                     " GROUP BY c.Customer_id, c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, c.Customer_CustomerType"
                                     " ORDER BY c.Customer_Lastname, c.Customer_id")
                          .arg(sums, inIdList(ctx.dialect(), QStringLiteral("ct.CustomerTransaction_ShopStorage_id"), QStringLiteral(":storages")), conditions),
                      binds);
}

} // namespace

// One row per party with the totals before the month, the month's own totals and a balance for
// each. The end code is passed empty, so the start code works as a prefix.
KOVIRA_DEFINE_PROCEDURE(Report_GenikoCustomer, false, [](ProcContext &ctx) {
    const Scope sc = scopeOf(ctx, QStringLiteral("@CustomerType"));
    // The day does not matter: 17 March 2024 asks for the whole of March.
    const QDate month = monthStart(ctx.date(QStringLiteral("@Start_Date")));
    Binds binds{{QStringLiteral("month_start"), month}};
    QString conditions = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), QString(), binds);
    conditions += journalCondition(ctx, sc, ctx.param(QStringLiteral("@CalendarCustomer_id")), binds);
    // One test splits the movements in two. The query already stops at the end of the month, so
    // whatever is not before its first day belongs to the month, and the ELSE branches need no
    // second date.
    const QString before = QStringLiteral("ct.CustomerTransaction_Date < :month_start");
    ResultSet rows = partyMonthRows(
        ctx, sc,
        QStringLiteral("SUM(CASE WHEN %1 THEN ct.CustomerTransaction_XrewshValue ELSE 0 END) AS Proodeftika_Xrewsh,"
                       " SUM(CASE WHEN %1 THEN ct.CustomerTransaction_PistwshValue ELSE 0 END) AS Proodeftika_Pistwsh,"
                       " SUM(CASE WHEN %1 THEN 0 ELSE ct.CustomerTransaction_XrewshValue END) AS month_XrewshValue,"
                       " SUM(CASE WHEN %1 THEN 0 ELSE ct.CustomerTransaction_PistwshValue END) AS month_PistwshValue")
            .arg(before),
        conditions, binds, month);
    ResultSet out;
    // The query returns nine columns and the report shows eleven: a balance is put in after each
    // pair of sums. The names here must follow the order in which the loop below builds its rows.
    out.columns = rows.columns.mid(0, 5)
        + QStringList{QStringLiteral("Proodeftika_Xrewsh"), QStringLiteral("Proodeftika_Pistwsh"), QStringLiteral("Remaining"),
                      QStringLiteral("month_XrewshValue"), QStringLiteral("month_PistwshValue"), QStringLiteral("month_Remaining")};
    for (const QVariantList &r : std::as_const(rows.rows)) {
        const Money pd = Money::fromVariant(r.at(5)), pc = Money::fromVariant(r.at(6)), md = Money::fromVariant(r.at(7)),
                    mc = Money::fromVariant(r.at(8));
        // sided() turns each balance to the reading of the side: debit 40 and credit 100 give 60
        // for a supplier and -60 for a customer.
        out.rows << (r.mid(0, 5) + QVariantList{pd.toVariant(), pc.toVariant(), sided(sc.side, pd, pc).toVariant(), md.toVariant(),
                                                 mc.toVariant(), sided(sc.side, md, mc).toVariant()});
    }
    ctx.returnRows(std::move(out));
    return 0;
});

namespace {

// Headings of the ten figures, in the order in which ageingRow() returns its values; the two must
// change together.
const QStringList &ageingFigures()
{
    static const QStringList f{QStringLiteral("APOGRAFH_XrewshValue"), QStringLiteral("APOGRAFH_PistwshValue"),
                               QStringLiteral("THISYEAR_XrewshValue"), QStringLiteral("THISYEAR_PistwshValue"),
                               QStringLiteral("MHNA_XrewshValue"),     QStringLiteral("MHNA_PistwshValue"),
                               QStringLiteral("MHNA_Ypoloipo"),        QStringLiteral("Proodeftika_Xrewsh"),
                               QStringLiteral("Proodeftika_Pistwsh"),  QStringLiteral("Proodeftika_Ypoloipo")};
    return f;
}

// The six sums of balanceParts over a debit and a credit column.
QString ageingSums(const QString &year, const QString &month, const QString &debit, const QString &credit)
{
    // Debit and credit alternate through opening, earlier months and month.
    // Report_IsozygioCustomer reads the six by position through ageingRow(), Report_BalanceToDate
    // by their short names, so neither order nor names can change alone.
    const finance::BalanceParts d = finance::balanceParts(year, month, debit), c = finance::balanceParts(year, month, credit);
    return QStringLiteral("%1 AS ad, %2 AS ac, %3 AS ed, %4 AS ec, %5 AS md, %6 AS mc").arg(d.opening, c.opening, d.earlier, c.earlier, d.month, c.month);
}

// The ten figures of a row from its six sums at `at`; the cumulative balance through *total.
QVariantList ageingRow(int side, const QVariantList &r, int at, Money *total)
{
    // Even places hold debits and odd places credits, as ageingSums() lays them out.
    Money v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = Money::fromVariant(r.at(at + i));
    // The cumulative figures are the three parts added up. For a customer with 100, 20, 50, 10, 30
    // and 5, debit is 180, credit 35, the month's balance 25 and the cumulative balance 145.
    const Money debit = v[0] + v[2] + v[4], credit = v[1] + v[3] + v[5];
    *total = sided(side, debit, credit);
    return {v[0].toVariant(), v[1].toVariant(), v[2].toVariant(),         v[3].toVariant(),  v[4].toVariant(),
            v[5].toVariant(), sided(side, v[4], v[5]).toVariant(), debit.toVariant(), credit.toVariant(), total->toVariant()};
}

} // namespace

// The ageing balance worked out from the movements themselves: one query gives six sums per party,
// and ageingRow() turns them into ten figures.
KOVIRA_DEFINE_PROCEDURE(Report_IsozygioCustomer, false, [](ProcContext &ctx) {
    const Scope sc = scopeOf(ctx, QStringLiteral("@CustomerType"));
    const QDate month = monthStart(ctx.date(QStringLiteral("@Start_Date")));
    // The parts are chosen by the year and month numbers stored with the movement, while
    // partyMonthRows() limits the rows by the movement's date. Both come from the same first day
    // of the month, so they must be derived together.
    Binds binds{{QStringLiteral("end_year"), month.year()}, {QStringLiteral("end_month"), month.month()}};
    const QString conditions = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), QString(), binds);
    const ResultSet rows = partyMonthRows(ctx, sc,
                                          ageingSums(QStringLiteral("ct.CustomerTransaction_Year"), QStringLiteral("ct.CustomerTransaction_Month"),
                                                     QStringLiteral("ct.CustomerTransaction_XrewshValue"),
                                                     QStringLiteral("ct.CustomerTransaction_PistwshValue")),
                                          conditions, binds, month);
    ResultSet out;
    out.columns = rows.columns.mid(0, 5) + ageingFigures();
    for (const QVariantList &r : rows.rows) {
        Money total;
        out.rows << (r.mid(0, 5) + ageingRow(sc.side, r, 5, &total));
    }
    ctx.returnRows(std::move(out));
    return 0;
});

// The same ageing figures as the trial balance above, but read from the stored monthly balances
// and worked out in SQL, per party and storage or, when grouped, per party.
KOVIRA_DEFINE_PROCEDURE(Report_BalanceToDate, false, [](ProcContext &ctx) {
    const Scope sc = scopeOf(ctx, QStringLiteral("@CustomerType"), ctx.text(QStringLiteral("@Storage_id")));
    // A missing or non-positive month means December, and a missing year means 2222. With that
    // year, balances of earlier years all fall in the opening part: a row of 2024 is counted there
    // and the year and month columns show zero.
    const int month = ctx.isNull(QStringLiteral("@End_Month")) || ctx.integer(QStringLiteral("@End_Month")) <= 0
                          ? 12 : int(ctx.integer(QStringLiteral("@End_Month")));
    const int year = ctx.isNull(QStringLiteral("@End_Year")) || ctx.integer(QStringLiteral("@End_Year")) <= 0
                         ? 2222 : int(ctx.integer(QStringLiteral("@End_Year")));
    const int kind = int(ctx.integer(QStringLiteral("@BalanceType")));
    const bool grouped = ctx.integer(QStringLiteral("@Grouped")) == 1;
    Binds binds{{QStringLiteral("end_year"), year}, {QStringLiteral("end_month"), month}, {QStringLiteral("co"), sc.company},
                {QStringLiteral("side"), sc.side}, {QStringLiteral("storages"), sc.storages}};
    const QString code = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), QString(), binds);
    // One grouped pass over the monthly balances: every pair with rows in any year, its
    // figures summed by the part of the balance each month falls in; the outer select
    // adds the balances and keeps the rows of the kind (rounded as money is).
    binds.add(QStringLiteral("sign"), sc.side == 2 ? -1 : 1);
    // Grouped, the storage leaves the grouping key and the inner select gives a constant 0 in its
    // place, because the outer select still joins on g.sid. Storage title and id are then returned
    // as NULL.
    const QString storageKey = grouped ? QString() : QStringLiteral(", b.CustomerBalance_ShopStorage_id");
    const QString debit = QStringLiteral("(g.ad + g.ed + g.md)"), credit = QStringLiteral("(g.ac + g.ec + g.mc)");
    // Rounded to four decimals before it is compared with zero, so a tiny remainder of the
    // additions does not make a settled party look open. The sign turns the difference round for
    // suppliers, as sided() does.
    const QString total = QStringLiteral("ROUND(:sign * (%1 - %2), 4)").arg(debit, credit);
    // Kind 1 keeps settled parties too, 2 keeps balances above zero, 3 those below, and any other
    // value those different from zero. The test is made on the cumulative balance, not on the
    // month's.
    const QString kept = kind == 1 ? QString()
                         : QStringLiteral(" WHERE %1 %2 0").arg(total, kind == 2 ? QStringLiteral(">") : kind == 3 ? QStringLiteral("<") : QStringLiteral("<>"));
    // The balances are added up in the inner select before the party's columns are joined, so the
    // wide column list stays out of the grouping. A party can have several bank accounts; the one
    // with the smallest id is joined, since joining them all would repeat the row. The text is
    // filled in two steps, the second taking %10 to %13, so nothing put in by the first may
    // contain a numbered place marker.
    ctx.returnRows(
        QStringLiteral("SELECT %1, %2 AS storage_title, bk.bank_title AS Bank_title, ba.BankAccount_Number, %3 AS CustomerBalance_ShopStorage_id,"
                       " g.ad AS APOGRAFH_XrewshValue, g.ac AS APOGRAFH_PistwshValue, g.ed AS THISYEAR_XrewshValue, g.ec AS THISYEAR_PistwshValue,"
                       " g.md AS MHNA_XrewshValue, g.mc AS MHNA_PistwshValue, :sign * (g.md - g.mc) AS MHNA_Ypoloipo,"
                       " %4 AS Proodeftika_Xrewsh, %5 AS Proodeftika_Pistwsh, %6 AS Proodeftika_Ypoloipo"
                       " FROM (SELECT b.CustomerBalance_Customer_id AS pid%7 AS sid, %8"
                       " FROM CustomersBalances b JOIN Customers c ON c.Customer_id = b.CustomerBalance_Customer_id"
                       " WHERE b.CustomerBalance_company_id = :co AND %13 AND %9%10"
                       " GROUP BY b.CustomerBalance_Customer_id%11) g"
                       " JOIN Customers c ON c.Customer_id = g.pid"
                       " LEFT JOIN ShopsStorages ss ON ss.storage_id = g.sid"
                       " LEFT JOIN BanksAccounts ba ON ba.bankaccount_id = (SELECT MIN(x.bankaccount_id) FROM BanksAccounts x WHERE x.BankAccount_Customer_id = c.Customer_id)"
                       " LEFT JOIN Banks bk ON bk.bank_id = ba.BankAccount_Bank_id%12"
                       " ORDER BY c.Customer_Lastname, c.Customer_id, ss.storage_title")
            .arg(QLatin1String(kPartyColumns), grouped ? QStringLiteral("NULL") : QStringLiteral("ss.storage_title"),
                 grouped ? QStringLiteral("NULL") : QStringLiteral("g.sid"), debit, credit, QStringLiteral(":sign * (%1 - %2)").arg(debit, credit),
                 grouped ? QStringLiteral(", 0") : storageKey,
                 ageingSums(QStringLiteral("b.CustomerBalance_Year"), QStringLiteral("b.CustomerBalance_Month"), QStringLiteral("b.CustomerBalance_Xrewsh"),
                            QStringLiteral("b.CustomerBalance_Pistwsh")),
                 inIdList(ctx.dialect(), QStringLiteral("b.CustomerBalance_ShopStorage_id"), QStringLiteral(":storages")))
            .arg(code, storageKey, kept,
                 // SQLite would start from the side's parties and sort their balances for the
                 // grouping; kept off that index, it reads the balances in their key order.
                 ctx.dialect().engine() == Engine::SQLite ? QStringLiteral("+c.Customer_Company_ID = :co AND +c.Customer_CustomerType = :side")
                                                          : QStringLiteral("c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side")),
        binds);
    return 0;
});

namespace {

// Salesmen by a text id: empty, "0" and "%" match every movement.
QString salesmanCondition(ProcContext &ctx, const QString &param, const QString &column, Binds &binds)
{
    // The caller chooses the column, and with it the meaning: the salesman of the movement in the
    // turnover report, the party's own salesman in the balances.
    const qint64 id = optionalId(ctx, param);
    if (!id)
        return QString();
    binds.add(QStringLiteral("salesman"), id);
    return QStringLiteral(" AND %1 = :salesman").arg(column);
}

} // namespace

// Turnover per party in three layouts: type 0 ranks party and storage by the period's turnover,
// type 1 spreads it over twelve months, and any other type over eleven years. The pieces prepared
// before the branches are shared, and each branch puts its own grouping between them.
KOVIRA_DEFINE_PROCEDURE(Report_TopTzirosCustomer, false, [](ProcContext &ctx) {
    const QString requested = ctx.text(QStringLiteral("@ShopStorage_ID")).trimmed();
    // "%" asks for all the storages of the scope. An empty text also widens the scope here, but
    // the test below then returns an empty report.
    Scope sc = scopeOf(ctx, QStringLiteral("@Customer_Type"), requested == QLatin1String("%") ? QString() : requested);
    const int type = int(ctx.integer(QStringLiteral("@Type")));
    QDate start = dateParam(ctx, "@Start_Date"), end = dateParam(ctx, "@End_Date");
    // Open ends become far dates, so the queries can use both limits without a case for a missing
    // one.
    if (!start.isValid())
        start = QDate(1900, 1, 1);
    if (!end.isValid())
        end = QDate(2222, 1, 1);
    ResultSet out;
    // The window never sends an empty list; asked so, the report has nothing to count.
    if (requested.isEmpty() || sc.storages.isEmpty()) {
        ctx.returnRows(std::move(out));
        return 0;
    }
    Binds binds{{QStringLiteral("co"), sc.company}, {QStringLiteral("side"), sc.side}, {QStringLiteral("storages"), sc.storages},
                {QStringLiteral("d1"), start}, {QStringLiteral("d2_next"), end.addDays(1)}};
    const QString code = codeCondition(ctx.text(QStringLiteral("@Customer_Code")), QString(), binds);
    const QString salesman = salesmanCondition(ctx, QStringLiteral("@Salesman_ID"), QStringLiteral("ct.CustomerTransaction_Salesman_id"), binds);
    // The same storage list is needed under two aliases: ct for the movements that choose the
    // parties, m for those whose turnover is added in the month and year layouts.
    const QString list = inIdList(ctx.dialect(), QStringLiteral("ct.CustomerTransaction_ShopStorage_id"), QStringLiteral(":storages"));
    const QString listM = inIdList(ctx.dialect(), QStringLiteral("m.CustomerTransaction_ShopStorage_id"), QStringLiteral(":storages"));
    const QString party = QStringLiteral("%1, sm.salesman_name AS Salesman_name, cg.CustomerGroup_title AS CustomerGroup_Title").arg(QLatin1String(kPartyColumns));
    // These joins expect a derived table g with the party's id in pid, which each of the three
    // layouts supplies.
    const QString partyJoins = QStringLiteral(" JOIN Customers c ON c.Customer_id = g.pid"
                                              " LEFT JOIN Salesmen sm ON sm.salesman_id = c.Customer_salesman_id"
                                              " LEFT JOIN CustomersGroups cg ON cg.CustomerGroup_id = c.Customer_CustomerGroup_id");
    // Ends inside an open WHERE clause, so what follows it in a query must begin with AND. It
    // carries company, side and code but no date or storage limit; each layout adds the ones it
    // needs.
    const QString base = QStringLiteral(" FROM CustomersTransactions ct JOIN Customers c ON c.Customer_id = ct.CustomerTransaction_Customer_ID"
                                        " WHERE ct.CustomerTransaction_Company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side%1")
                             .arg(code);
    if (type == 0) {
        // A party has one row per storage it moved in, and the ranking is by that row's turnover,
        // not by the party's total over the storages.
        out = ctx.select(QStringLiteral("SELECT %1, g.sid AS CustomerTransaction_ShopStorage_id, ss.storage_title, sh.shop_ShopGroup_id AS Shop_ShopGroup_id,"
                                        " sg.ShopGroup_Title, g.tziros AS PeriodTziros"
                                        " FROM (SELECT ct.CustomerTransaction_Customer_ID AS pid, ct.CustomerTransaction_ShopStorage_id AS sid,"
                                        " SUM(ct.CustomerTransaction_TzirosValue) AS tziros%2"
                                        " AND %3"
                                        " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date < :d2_next%4"
                                        " GROUP BY ct.CustomerTransaction_Customer_ID, ct.CustomerTransaction_ShopStorage_id) g%5"
                                        " LEFT JOIN ShopsStorages ss ON ss.storage_id = g.sid"
                                        " LEFT JOIN Shops sh ON sh.shop_id = ss.storage_shop_id"
                                        " LEFT JOIN ShopsGroups sg ON sg.ShopGroup_id = sh.shop_ShopGroup_id"
                                        " ORDER BY g.tziros DESC, c.Customer_Lastname, c.Customer_id")
                             .arg(party, base, list, salesman, partyJoins),
                         binds);
        // The address with its number after a blank; the row's turnover is the period's.
        const int address = out.column(QStringLiteral("customer_address")), number = out.column(QStringLiteral("customer_addressnumber")),
                  tziros = out.column(QStringLiteral("customer_sumtziros")), period = out.column(QStringLiteral("PeriodTziros"));
        for (QVariantList &r : out.rows) {
            if (!r.at(number).toString().trimmed().isEmpty())
                r[address] = QString(r.at(address).toString() + u' ' + r.at(number).toString().trimmed());
            // The party's stored lifetime column is overwritten in the result, so a print that
            // reads customer_sumtziros shows the same figure as PeriodTziros.
            r[tziros] = r.at(period);
        }
    } else if (type == 1) {
        // Parties that moved in the period for the salesman; their whole calendar months
        // of the period's years, over the listed storages, whatever the day and salesman.
        binds.add(QStringLiteral("y1"), start.year());
        // Years, not dates, limit the amounts: a period of 15 to 20 March 2024 still fills the
        // months of the whole of 2024. If the period touches two years, January holds the
        // Januaries of both.
        binds.add(QStringLiteral("y2"), end.year());
        QStringList months;
        static const char *names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (int m = 1; m <= 12; ++m)
            months << QStringLiteral("SUM(CASE WHEN m.CustomerTransaction_Month = %1 THEN m.CustomerTransaction_TzirosValue ELSE 0 END) AS %2")
                          .arg(m)
                          .arg(QLatin1String(names[m - 1]));
        // The inner IN select only decides which parties appear, by date and salesman. The amounts
        // come from the outer read of the same table, limited by years and storages, so a party
        // chosen for one salesman shows its turnover with the others as well.
        out = ctx.select(QStringLiteral("SELECT %1, g.* FROM (SELECT m.CustomerTransaction_Customer_ID AS pid, %2,"
                                        " SUM(m.CustomerTransaction_TzirosValue) AS SumTziros"
                                        " FROM CustomersTransactions m"
                                        " WHERE m.CustomerTransaction_Company_id = :co AND m.CustomerTransaction_Year >= :y1 AND m.CustomerTransaction_Year <= :y2"
                                        " AND %3"
                                        " AND m.CustomerTransaction_Customer_ID IN (SELECT ct.CustomerTransaction_Customer_ID%4"
                                        " AND ct.CustomerTransaction_Date >= :d1 AND ct.CustomerTransaction_Date < :d2_next%5)"
                                        " GROUP BY m.CustomerTransaction_Customer_ID) g%6"
                                        " ORDER BY g.SumTziros DESC, c.Customer_Lastname, c.Customer_id")
                             .arg(party, months.join(QStringLiteral(", ")), listM, base, salesman, partyJoins),
                         binds);
    } else {
        // Eleven years ending with the start's year, named by the year.
        const int last = start.year();
        // Both years are included, which makes eleven columns: a start in 2024 gives 2014 to 2024.
        binds.add(QStringLiteral("y1"), last - 10);
        binds.add(QStringLiteral("y2"), last);
        QStringList years;
        // The alias has a letter in front because a plain SQL name cannot begin with a digit; the
        // loop after the query takes it off again.
        for (int y = last - 10; y <= last; ++y)
            years << QStringLiteral("SUM(CASE WHEN m.CustomerTransaction_Year = %1 THEN m.CustomerTransaction_TzirosValue ELSE 0 END) AS y%1").arg(y);
        // Parties are listed if they have a movement at any date for the salesman. The limits on
        // years and storages stand in the ON clause, so a party with nothing in those years stays
        // with zeros; in a WHERE clause they would remove it.
        out = ctx.select(QStringLiteral("SELECT %1, g.* FROM (SELECT p.pid, %2"
                                        " FROM (SELECT DISTINCT ct.CustomerTransaction_Customer_ID AS pid%3%4) p"
                                        " LEFT JOIN CustomersTransactions m ON m.CustomerTransaction_Customer_ID = p.pid"
                                        " AND m.CustomerTransaction_Year >= :y1 AND m.CustomerTransaction_Year <= :y2"
                                        " AND %5"
                                        " GROUP BY p.pid) g%6 ORDER BY c.Customer_Lastname, c.Customer_id")
                             .arg(party, years.join(QStringLiteral(", ")), base, salesman, listM, partyJoins),
                         binds);
        // Turns y2024 into the heading 2024. The length is tested together with the letter so that
        // other columns of the result keep their names.
        for (QString &c : out.columns)
            if (c.size() == 5 && c.startsWith(u'y'))
                c = c.mid(1);
    }
    ctx.returnRows(std::move(out));
    return 0;
});

namespace {

// The three orders of the balances; the window and the prints choose one by its text.
QString balanceOrder(ProcContext &ctx)
{
    // The asked text is only compared, after its blanks are evened out and without regard to case;
    // what goes into the query is one of the fixed orders below. A new order needs a branch here
    // as well as the text in its caller.
    const QString asked = ctx.text(QStringLiteral("@OrderField")).simplified();
    if (asked.isEmpty() || asked.compare(QLatin1String("Customer_Balance DESC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("COALESCE(c.Customer_balance, 0) DESC, c.Customer_Lastname, c.Customer_id, ss.storage_title");
    if (asked.compare(QLatin1String("Customer_salesman_id,Customer_LastName ASC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("COALESCE(c.Customer_salesman_id, 0), c.Customer_Lastname, c.Customer_id, ss.storage_title");
    if (asked.compare(QLatin1String("Customer_LastName ASC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("c.Customer_Lastname, c.Customer_id, ss.storage_title");
    // Nothing is returned after this call, so the function relies on fail() not coming back.
    ctx.fail(s("Άγνωστη σειρά ταξινόμησης: %1").arg(asked));
}

Money boundOf(ProcContext &ctx, const QString &param, const Money &empty)
{
    // A comma is accepted as the decimal sign: "12,50" is read as 12.50. The replacement is made
    // on a copy, so the message shows the text as it was typed.
    const QString t = ctx.text(param).trimmed();
    if (t.isEmpty())
        return empty;
    bool ok = false;
    const Money m = Money::fromString(QString(t).replace(u',', u'.'), &ok);
    if (!ok)
        ctx.fail(s("Μη έγκυρο όριο υπολοίπου: %1").arg(t));
    return m;
}

} // namespace

// Lists the current balances, one row per party and storage. The sign and the limits are tested on
// the party's whole balance, with the storage's own balance shown beside it. A party holding 50 in
// one storage and -50 in another has a whole balance of 0 and is therefore left out by the default
// kind.
KOVIRA_DEFINE_PROCEDURE(Report_BalanceCustomer, false, [](ProcContext &ctx) {
    const QString requested = ctx.text(QStringLiteral("@ShopStorage_ID")).trimmed();
    // Here "0" stands for all storages, while the turnover report uses "%".
    const Scope sc = scopeOf(ctx, QStringLiteral("@Customer_Type"), requested == QLatin1String("0") ? QString() : requested);
    const int kind = ctx.isNull(QStringLiteral("@BalanceType")) ? 0 : int(ctx.integer(QStringLiteral("@BalanceType")));
    const qint64 max = ctx.integer(QStringLiteral("@MaxRecords"));
    const QString order = balanceOrder(ctx);
    // Empty limits become very wide ones, so the query keeps a single form with both comparisons.
    // Both limits are included.
    Binds binds{{QStringLiteral("co"), sc.company}, {QStringLiteral("side"), sc.side}, {QStringLiteral("storages"), sc.storages},
                {QStringLiteral("lo"), boundOf(ctx, QStringLiteral("@Start_Balance"), Money::fromString(u"-100000000000")).toVariant()},
                {QStringLiteral("hi"), boundOf(ctx, QStringLiteral("@End_Balance"), Money::fromString(u"10000000000000")).toVariant()}};
    QString conditions = codeCondition(ctx.text(QStringLiteral("@Customer_Code")), QString(), binds);
    conditions += salesmanCondition(ctx, QStringLiteral("@Salesman_ID"), QStringLiteral("c.Customer_salesman_id"), binds);
    // A party without a stored balance counts as 0 in the limits and in the sign tests; without
    // this a NULL would fail every comparison and drop the party even for kind 1.
    const QString balance = QStringLiteral("COALESCE(c.Customer_balance, 0)");
    switch (kind) {
    case 1: break;
    case 2: conditions += QStringLiteral(" AND %1 > 0").arg(balance); break;
    case 3: conditions += QStringLiteral(" AND %1 < 0").arg(balance); break;
    default: conditions += QStringLiteral(" AND %1 <> 0").arg(balance); break;
    }
    // The customer's latest CRM contact and its way.
    const QString crmColumns =
        QStringLiteral("crm.CustomerCrmApp_id, crm.CustomerCrmApp_Date AS CustomerCrmApp_date, crm_ty.CustomerCrmAppType_Title AS CustomerCrmApp_Type");
    // The column list above reads from the aliases crm and crm_ty, so the join text made here has
    // to bring in both. It is given :co, the same company value the rest of the query is bound to.
    const QString crmJoin = parties::crmLatestOneJoin(QStringLiteral("c"), QStringLiteral(":co"), QStringLiteral("crm"));
    // Whole months of 30 days since the last debit and credit.
    binds.add(QStringLiteral("today"), QDate::currentDate());
    // Both counts are taken against the one :today value, so the columns of a run agree with each
    // other. The text is added to the query by a second arg() call as %9, and the parts filled in
    // before it must not contain a numbered marker.
    const QString months = QStringLiteral("%1 / 30 AS MonthsFromLastXrewsh, %2 / 30 AS MonthsFromLastPistwsh")
                               .arg(ctx.dialect().daysBetween(QStringLiteral("c.Customer_xrewsh_dateoflast"), QStringLiteral(":today")),
                                    ctx.dialect().daysBetween(QStringLiteral("c.Customer_pistwsh_dateoflast"), QStringLiteral(":today")));
    ctx.returnRows(
        QStringLiteral("SELECT %1, sm.salesman_name, cs.CustomerStorage_Customer_Balance, cs.CustomerStorage_ShopStorage_id, ss.storage_title,"
                       " sh.shop_ShopGroup_id AS Shop_ShopGroup_id, sg.ShopGroup_Title, %2, %9"
                       " FROM CustomersStorages cs JOIN Customers c ON c.Customer_id = cs.CustomerStorage_customer_id"
                       " JOIN ShopsStorages ss ON ss.storage_id = cs.CustomerStorage_ShopStorage_id"
                       " LEFT JOIN Shops sh ON sh.shop_id = ss.storage_shop_id"
                       " LEFT JOIN ShopsGroups sg ON sg.ShopGroup_id = sh.shop_ShopGroup_id"
                       " LEFT JOIN Salesmen sm ON sm.salesman_id = c.Customer_salesman_id%3"
                       " WHERE cs.CustomerStorage_company_id = :co AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                       " AND %4"
                       " AND %5 >= :lo AND %5 <= :hi%6"
                       " ORDER BY %7%8")
            .arg(QLatin1String(kPartyColumns), crmColumns, crmJoin,
                 inIdList(ctx.dialect(), QStringLiteral("cs.CustomerStorage_ShopStorage_id"), QStringLiteral(":storages")),
                 balance, conditions, order, max > 0 ? ctx.dialect().limit(max) : QString())
            .arg(months),
        binds);
    return 0;
});

// Parties with no movement in a period and, if asked, with at least one in another. Storages play
// no part: the scope is only the user's company and the side, and a movement in any storage counts
// as one.
KOVIRA_DEFINE_PROCEDURE(Report_NotMovedCustomer, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const int side = ctx.integer(QStringLiteral("@Customer_Type")) == 2 ? 2 : 1;
    // 1 January 1900 is read as an empty date as well as a null, so a caller can send it for "not
    // given".
    auto given = [&ctx](const char *name) {
        const QDate d = dateParam(ctx, name);
        return d == QDate(1900, 1, 1) ? QDate() : d;
    };
    // With both ends empty the period runs from 1900 to 2222, and the report lists the parties
    // without any movement between those years.
    const QDate start = given("@Start_Date").isValid() ? given("@Start_Date") : QDate(1900, 1, 1);
    const QDate end = given("@End_Date").isValid() ? given("@End_Date") : QDate(2222, 1, 1);
    const QDate moved1 = given("@Moved_Date1"), moved2 = given("@Moved_Date2");
    Binds binds{{QStringLiteral("co"), company}, {QStringLiteral("side"), side}, {QStringLiteral("d1"), start}, {QStringLiteral("d2_next"), end.addDays(1)}};
    QString conditions = codeCondition(ctx.text(QStringLiteral("@Start_Customer_Code")), QString(), binds);
    if (const qint64 salesman = optionalId(ctx, QStringLiteral("@Salesman_id"))) {
        conditions += QStringLiteral(" AND c.Customer_salesman_id = :salesman");
        binds.add(QStringLiteral("salesman"), salesman);
    }
    if (const qint64 group = optionalId(ctx, QStringLiteral("@CustomerGroup_id"))) {
        conditions += QStringLiteral(" AND c.Customer_CustomerGroup_id = :cgroup");
        binds.add(QStringLiteral("cgroup"), group);
    }
    // The second period needs both of its dates. One without the other matches nothing, so the
    // report comes back with no rows instead of ignoring the half-given period.
    if (moved1.isValid() != moved2.isValid()) {
        conditions += QStringLiteral(" AND 1 = 0");
    } else if (moved1.isValid()) {
        // Works together with the NOT EXISTS in the query below: 2024 as the quiet period and 2023
        // as the moved one give the parties that moved in 2023 and stopped. EXISTS asks only
        // whether there is a movement, so a party with many is still listed once.
        conditions += QStringLiteral(" AND EXISTS (SELECT 1 FROM CustomersTransactions mv WHERE mv.CustomerTransaction_Customer_ID = c.Customer_id"
                                     " AND mv.CustomerTransaction_Date >= :m1 AND mv.CustomerTransaction_Date < :m2_next)");
        binds.add(QStringLiteral("m1"), moved1);
        // The end day is included by testing against the day after it, as for the first period
        // above.
        binds.add(QStringLiteral("m2_next"), moved2.addDays(1));
    }
    // The anti-join walks the party's movements by (party, date).
    ctx.returnRows(QStringLiteral("SELECT %1, sm.salesman_name AS Salesman_Name FROM Customers c"
                                  " LEFT JOIN Salesmen sm ON sm.salesman_id = c.Customer_salesman_id"
                                  " WHERE c.Customer_Company_ID = :co AND c.Customer_CustomerType = :side"
                                  " AND NOT EXISTS (SELECT 1 FROM CustomersTransactions nm WHERE nm.CustomerTransaction_Customer_ID = c.Customer_id"
                                  " AND nm.CustomerTransaction_Date >= :d1 AND nm.CustomerTransaction_Date < :d2_next)%2"
                                  " ORDER BY c.Customer_Lastname, c.Customer_id")
                       .arg(QLatin1String(kPartyColumns), conditions),
                   binds);
    return 0;
});

} // namespace kovira
