// The customer index's server-mode grid on 200,000 customers of one company, each beside the
// bare statement that reads the same rows and their lookup titles with LIMIT (target: within 1.5 times):
//  - the first page (count and 200 rows);
//  - page 1,000 (a jump: OFFSET 199,800);
//  - the first page sorted by last name;
//  - a birth-month search (one customer in twelve), first page.
// And the background print dataset of the whole company read to the end.
//   bench_customer_index                                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_customer_index      also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=50000 bench_customer_index          fewer customers
#include "bench/BenchSupport.h"
#include "database/GreekFold.h"
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "parties/model/CustomerIndex.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::parties;

namespace {

// The variable counts only when it parses to a number above zero. Unset or non-numeric text reads
// as 0 and so falls back to 200,000.
const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS")
                                                                                    : 200000;
// Both the model's window size and the LIMIT of the bare statement, so the two sides fetch pages
// of equal length. Page 1,000 starts at 999 * 200 = 199,800, so it holds rows only when there are
// more customers than that.
constexpr int kPage = 200;
// Marks this bench's own company, so that a database kept between runs can be recognised and
// reused by populate().
const QString kCompanyName = QStringLiteral("bench_customer_index");
// Filled by main() before a benchmark runs; opened() looks names up with at(), which throws for
// one that is missing.
std::map<std::string, ConnectionSettings> engines;
// The ids found or created by populate(), kept per engine so that the check and the fill happen
// once per process.
std::map<std::string, qint64> company;
std::map<std::string, qint64> shopOf;

// populate() appends the series number to the picked name, so eight names still give a different
// last name to each customer for the sort.
const QStringList kNames{QStringLiteral("Παπαδόπουλος"), QStringLiteral("Νικολάου"), QStringLiteral("Γεωργίου"), QStringLiteral("Ιωάννου"),
                         QStringLiteral("Δημητρίου"),   QStringLiteral("Κωνσταντίνου"), QStringLiteral("Αθανασίου"), QStringLiteral("Βασιλείου")};

using bench::arrayPick;

// Returns the company's id and sets `shop`. Existing rows are reused when their count is right;
// otherwise they are deleted and written again in one transaction, so a fill that breaks off does
// not leave half a table behind.
qint64 populate(Database &db, qint64 &shop)
{
    Schema::upgrade(db);
    // MIN over no rows gives one NULL, which toLongLong() turns into 0; the tests on `c` below
    // read that as "no such company yet".
    qint64 c = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                   .toLongLong();
    auto count = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), c}}).toLongLong();
    };
    // The count must be equal, not just large enough: a run with another KOVIRA_BENCH_CUSTOMERS
    // fills again, so the timings belong to the number that is printed.
    if (c > 0 && count() == kCustomers) {
        shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), c}}).toLongLong();
        return c;
    }
    std::fprintf(stderr, "bench_customer_index: filling %d customers on %s\n", kCustomers, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        // Company and shop are created together and only once; a refill keeps their ids and
        // replaces just the customers.
        if (c <= 0) {
            c = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                    .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench')"), {{QStringLiteral("c"), c}});
        }
        shop = db.scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), c}}).toLongLong();
        // Rows left from a run of another size would add to the new ones and make the next count()
        // test fail.
        db.exec(QStringLiteral("DELETE FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), c}});
        const bool sqlite = db.engine() == Engine::SQLite;
        // The series number padded to six digits, used in both the code and the phone: 42 gives
        // C000042 and 210000042. The two engines agree up to 999,999; above that lpad cuts the
        // text to six characters while printf lets it grow.
        const QString six = sqlite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
        // Born on day 1 + i % 28 of month 1 + i % 12, in 1940 + i % 60.
        const QString born = sqlite ? QStringLiteral("printf('%04d-%02d-%02d 00:00:00', 1940 + i % 60, 1 + i % 12, 1 + i % 28)")
                                    : QStringLiteral("make_date(1940 + i % 60, 1 + i % 12, 1 + i % 28)::timestamp");
        // The last four texts go in through one arg() call because they contain percent signs
        // themselves, as in '%04d'; chained calls would search the inserted text again and could
        // take those for place markers. For i = 16 the customer is born on 17 May 1956, since 16 %
        // 12 = 4 gives month 5.
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                               " Customer_Firstname, Customer_Address, Customer_Phone1, Customer_dateofBirth, Customer_balance, Customer_doy_id, Customer_job_id)"
                               " SELECT %1, %2, 1, 'C' || %3, %4 || ' ' || i, 'Όνομα ' || (i % 97), 'Οδός ' || (i % 500), '210' || %3, %5, i % 1000,"
                               " 1 + i % 20, 1 + i % 30 FROM (%6) AS src")
                    .arg(c)
                    .arg(shop)
                    .arg(six, arrayPick(kNames, QStringLiteral("i")), born, bench::numberSeries(db, kCustomers)));
    });
    // Gives the planner statistics that match the new rows; it is reached only after a fill, as
    // the reuse path has already returned.
    db.exec(QStringLiteral("ANALYZE"));
    return c;
}

// Opens a new connection for the calling benchmark. Callers do this before their timing loop, so
// neither the connection nor the first fill is measured.
std::unique_ptr<Database> opened(const std::string &engine)
{
    auto db = Database::open(engines.at(engine));
    // Tested with count() because operator[] would add an entry of 0 and make the engine look
    // filled.
    if (!company.count(engine))
        company[engine] = populate(*db, shopOf[engine]);
    return db;
}

using bench::key;

// Returns the WHERE text and passes back its values in `binds`; the two belong together and go to
// the same statement. opened() must have run for the engine first, or the maps would supply 0 as
// company and shop.
QString condition(Database &db, const std::string &engine, const CustomerCriteria &c, QVariantMap &binds)
{
    return c.condition(db.dialect(), company[engine], QString::number(shopOf[engine]), CustomerGridMode::Server, binds);
}

using bench::readAll;

// Each value is interpreted separately by serverPage() and barePage(); a change to one side needs
// the same change on the other, or the ratio compares different rows.
enum class Case { First, Page1000, SortedByName, BirthMonth };

// Only the birth month narrows the rows. The jump and the sort leave the criteria at their
// defaults and are applied to the model in serverPage().
CustomerCriteria criteriaOf(Case which)
{
    CustomerCriteria c;
    // Month 5 here corresponds to the range 501 to 531 in barePage().
    if (which == Case::BirthMonth)
        c.setBirthMonth(5);
    return c;
}

// The grid: count, then the window of the page asked for (the lookup titles attached).
void serverPage(benchmark::State &state, const std::string &engine, Case which)
{
    auto db = opened(engine);
    QVariantMap binds;
    const QString cond = condition(*db, engine, criteriaOf(which), binds);
    const int row = which == Case::Page1000 ? 999 * kPage : 0;
    for (auto _ : state) {
        // A new model in each iteration, so that no count or rows held by the previous one can
        // answer for it.
        ServerModeModel m(*db, customerServerSource(db->dialect(), cond, binds));
        m.setWindowSize(kPage);
        // Sorted before the first value is asked for, so that the page is read in name order from
        // the start.
        if (which == Case::SortedByName)
            m.sort(m.columnIndex(QStringLiteral("Customer_Lastname")));
        benchmark::DoNotOptimize(m.rowCount());
        benchmark::DoNotOptimize(m.value(row, 0));
    }
}

// The same rows by hand: the count, then one statement that takes the page by LIMIT and
// joins the lookup titles the grid shows beside it (the page first, so the joins run for
// its rows only), every value read.
void barePage(benchmark::State &state, const std::string &engine, Case which)
{
    auto db = opened(engine);
    QStringList cols, inner;
    // The source is built with an empty condition only to learn its columns, which keeps the bare
    // statement's field list in step with the grid.
    for (const GridColumn &c : customerServerSource(db->dialect(), QString(), {}).columns) {
        cols << QStringLiteral("Customers.") + c.field;
        inner << c.field;
    }
    // The page carries the keys its title joins need, shown or not.
    for (const char *key : {"Customer_doy_id", "Customer_job_id", "Customer_salesman_id", "Customer_CustomerGroup_id",
                            "Customer_geocode_id", "Customer_tameio_id", "Customer_doctor_id"}) {
        // Compared without regard to case, as SQL treats unquoted names; a key listed twice in the
        // subquery would make the outer reference to it ambiguous.
        const QString k = QString::fromLatin1(key);
        if (!inner.contains(k, Qt::CaseInsensitive))
            inner << k;
    }
    QVariantMap binds{{QStringLiteral("c"), company[engine]}, {QStringLiteral("s"), shopOf[engine]}};
    // The flags are tested for NULL as well as 0 because a comparison with NULL is not true, and
    // customers without a value would drop out.
    QString where = QStringLiteral(" WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1 AND Customer_Shop_id = :s"
                                   " AND (Customer_ExistsInArchive IS NULL OR Customer_ExistsInArchive = 0)"
                                   " AND (Customer_smsDisable IS NULL OR Customer_smsDisable = 0)"
                                   " AND (Customer_emailDisable IS NULL OR Customer_emailDisable = 0)");
    // Month and day are held as one number, month * 100 + day: 17 May is 517, so all of May lies
    // between 501 and 531.
    if (which == Case::BirthMonth) {
        where += QStringLiteral(" AND Customer_BirthMonthDay BETWEEN 501 AND 531");
    }
    const Dialect &d = db->dialect();
    // The id after the name settles the order among equal names, so the page is the same on each
    // run.
    const QString order = which == Case::SortedByName ? QStringLiteral(" ORDER BY ") + codepointOrder(d, QStringLiteral("kfold(Customer_Lastname)")) + QStringLiteral(", Customer_id")
                                                     : QStringLiteral(" ORDER BY Customer_id");
    // The order is stated again outside because SQL does not promise that a subquery's order
    // survives the joins.
    const QString outerOrder = which == Case::SortedByName
        ? QStringLiteral(" ORDER BY ") + codepointOrder(d, QStringLiteral("kfold(Customers.Customer_Lastname)")) + QStringLiteral(", Customers.Customer_id")
        : QStringLiteral(" ORDER BY Customers.Customer_id");
    const QString offset = which == Case::Page1000 ? QStringLiteral(" OFFSET %1").arg(999 * kPage) : QString();
    const QString titles = QStringLiteral(
        "dy.doy_title, jb.job_title, sm.salesman_name, sm.salesman_code, sm.salesman_phone2, cg.CustomerGroup_title, cg.CustomerGroup_color,"
        " gc.geocode_titile, tm.tameio_title, dr.doctor_name,"
        " COALESCE(Customers.Customer_Address, '') || ' ' || COALESCE(Customers.Customer_AddressNumber, ''),"
        " COALESCE(Customers.Customer_Lastname, '') || ' ' || COALESCE(Customers.Customer_Firstname, '')");
    // Left joins, since a customer may lack any of these keys: the fill sets only the tax office
    // and job ids, and inner joins would lose the rows.
    const QString joins = QStringLiteral(
        " LEFT JOIN Doy dy ON dy.doy_id = Customers.Customer_doy_id LEFT JOIN Jobs jb ON jb.job_id = Customers.Customer_job_id"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = Customers.Customer_salesman_id"
        " LEFT JOIN CustomersGroups cg ON cg.CustomerGroup_id = Customers.Customer_CustomerGroup_id"
        " LEFT JOIN geocodes gc ON gc.geocode_Id = Customers.Customer_geocode_id"
        " LEFT JOIN CustomersTameia tm ON tm.tameio_id = Customers.Customer_tameio_id"
        " LEFT JOIN Doctors dr ON dr.doctor_id = Customers.Customer_doctor_id");
    // The subquery takes the table's own name as its alias, so the columns, titles and joins that
    // say "Customers." refer to the 200 rows of the page and not to the whole table.
    const QString page = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(", ") + titles + QStringLiteral(" FROM (SELECT ")
        + inner.join(QStringLiteral(", ")) + QStringLiteral(" FROM Customers") + where + order + QStringLiteral(" LIMIT %1").arg(kPage) + offset
        + QStringLiteral(") Customers") + joins + outerOrder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Customers") + where, Binds(binds)));
        readAll(*db, page, binds);
    }
}

void printDataset(benchmark::State &state, const std::string &engine)
{
    auto db = opened(engine);
    QVariantMap binds;
    const QString cond = condition(*db, engine, CustomerCriteria(), binds);
    for (auto _ : state) {
        // The read runs in the background, so wait() has to come before rowsRead() and before the
        // iteration ends; otherwise the time would cover only the start.
        auto set = BackgroundDataset::start(engines.at(engine), customerDataSetSql(cond), binds, customerIndexColumns(), QStringLiteral("Customer_id"));
        set->wait();
        state.counters["rows"] = double(set->rowsRead());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the benchmarks run and destroyed when main() ends, so the SQLite file in it
    // lasts for the whole run.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // These names are repeated in the list of pairs below, which sets each server case against its
    // bare one; rename them in both places.
    const std::vector<bench::Case> cases{
        {"server_first_page", [](benchmark::State &s, const std::string &e) { serverPage(s, e, Case::First); }},
        {"bare_first_page", [](benchmark::State &s, const std::string &e) { barePage(s, e, Case::First); }},
        {"server_page_1000", [](benchmark::State &s, const std::string &e) { serverPage(s, e, Case::Page1000); }},
        {"bare_page_1000", [](benchmark::State &s, const std::string &e) { barePage(s, e, Case::Page1000); }},
        {"server_sorted_name", [](benchmark::State &s, const std::string &e) { serverPage(s, e, Case::SortedByName); }},
        {"bare_sorted_name", [](benchmark::State &s, const std::string &e) { barePage(s, e, Case::SortedByName); }},
        {"server_birth_month", [](benchmark::State &s, const std::string &e) { serverPage(s, e, Case::BirthMonth); }},
        {"bare_birth_month", [](benchmark::State &s, const std::string &e) { barePage(s, e, Case::BirthMonth); }},
        {"print_dataset_all", [](benchmark::State &s, const std::string &e) { printDataset(s, e); }},
    };
    return bench::runCases(argc, argv, engines, cases, {{"server_first_page", "bare_first_page"}, {"server_page_1000", "bare_page_1000"}, {"server_sorted_name", "bare_sorted_name"}, {"server_birth_month", "bare_birth_month"}}, QStringLiteral("%1 customers (target 1.5)").arg(kCustomers));
}
