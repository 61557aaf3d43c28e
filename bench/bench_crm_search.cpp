// The CRM search (each customer through his activities of his latest date) over 200,000
// customers with 2,000,000 activities, filtered by a category of the latest activity,
// beside the bare grouped statement that returns the same rows and columns, every value
// read. Target: within 1.5× of bare.
//   bench_crm_search                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_crm_search    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=20000 bench_crm_search        fewer customers (ten activities each)
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "crm/model/CrmSearch.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times the CRM search against one hand-written statement on each configured engine. Both cases
// get their database from connection, which is handed populate and the shared ids map, and then
// take the same company, shop and category from ids, so they ask for the same customers. search
// also leaves its row count in rowCounts, which main passes to runCases together with the pair to
// compare. An unset, unreadable, zero or negative customer count falls back to 200,000.
const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") : 200000;
// Follows the customer count, so 20,000 customers mean 200,000 activities. populate compares the
// stored number with this one exactly.
const int kActivities = 10 * kCustomers;
const QString kCompanyName = QStringLiteral("bench_crm_search");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, qint64> rowCounts;

struct Ids {
    qint64 company = 0, user = 0, shop = 0, category = 0;
};
std::map<std::string, Ids> ids;

qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Looks for the data of an earlier run first and fills the tables only when the company is missing
// or its activities do not number kActivities.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Finds the ids by name or company and overwrites what o held. It is called before the fill to
    // detect existing data, and again during it to pick up the new category.
    auto find = [&] {
        o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.shop = id(db, QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), o.company}});
        o.category = id(db, QStringLiteral("SELECT MIN(CustomerCrmCat2_id) FROM CustomersCrmCat2 WHERE CustomerCrmCat2_Title = 'bench'"));
    };
    find();
    // Activities carry no company of their own here, so they are counted through their customers.
    // A missing company reads as 0 and skips the count.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM CustomersCrmApps a JOIN Customers c ON c.Customer_id = a.CustomerCrmApp_Customer_id"
                                 " WHERE c.Customer_Company_ID = :c"),
              {{QStringLiteral("c"), o.company}})
               == kActivities)
        return o;
    std::fprintf(stderr, "bench_crm_search: filling %d customers and %d activities on %s\n", kCustomers, kActivities,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    // Company, customers and activities are committed together, so an interrupted fill cannot
    // leave customers without their activities.
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'C1', 'Κατάστημα') RETURNING shop_id"), c);
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench_crm', 'x', :s, :see)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        // Two categories are needed: the one that both cases filter by, and another for the
        // activities that must not match.
        db.exec(QStringLiteral("INSERT INTO CustomersCrmCat2 (CustomerCrmCat2_Title) VALUES ('bench')"));
        db.exec(QStringLiteral("INSERT INTO CustomersCrmCat2 (CustomerCrmCat2_Title) VALUES ('other')"));
        // The number is cast to text before it is joined to the code and the name. Type 1 and the
        // one shop matter, because the bare statement filters on both.
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                               " SELECT :c, :s, 1, 'C' || %1, 'Πελάτης ' || %1 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kCustomers)),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}});
        // Must come after the category inserts and before the activities, which bind o.category.
        find();
        // The activities compute their customer as an offset from this id, so the customers' ids
        // have to be consecutive from here on.
        const qint64 first = id(db, QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c);
        const qint64 other = id(db, QStringLiteral("SELECT MIN(CustomerCrmCat2_id) FROM CustomersCrmCat2 WHERE CustomerCrmCat2_Title = 'other'"));
        // Ten activities per customer over three years; one in five takes the category.
        const QString date = db.engine() == Engine::SQLite ? QStringLiteral("date('2023-01-01', '+' || ((i * 7919) % 1095) || ' days')")
                                                           : QStringLiteral("DATE '2023-01-01' + CAST((CAST(i AS BIGINT) * 7919) % 1095 AS INTEGER)");
        // i = 1 and i = 200,001 both belong to the first customer. As 200,000 is a multiple of 5,
        // they also agree in i % 5, so a customer's activities are either all in the searched
        // category or all in the other. The day is (i * 7919) % 1095: i = 1 gives 254, that is
        // 2023-09-12. PostgreSQL needs BIGINT for the product, which reaches 15,838,000,000 at i =
        // 2,000,000, and INTEGER again to add it to a DATE. The casts in the CASE give the bound
        // ids a type.
        db.exec(QStringLiteral("INSERT INTO CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date, CustomerCrmApp_CustomerCrmCat2_id, CustomerCrmApp_Info)"
                               " SELECT :first + (i - 1) % :customers, %1, CASE WHEN i % 5 = 0 THEN CAST(:k AS INTEGER) ELSE CAST(:o AS INTEGER) END, 'Επαφή'"
                               " FROM (%2) AS n")
                    .arg(date, bench::numberSeries(db, kActivities)),
                {{QStringLiteral("first"), first}, {QStringLiteral("customers"), kCustomers}, {QStringLiteral("k"), o.category}, {QStringLiteral("o"), other}});
    });
    // Gives the planner fresh statistics on the filled tables; the joins below depend on them for
    // a sensible plan.
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

// The cases call this before they read ids[engine], which would otherwise hand them an entry made
// of zeros.
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// The session and the criteria are prepared outside the loop, so the time covers the search itself
// and the release of its result.
void search(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // Filled by hand in place of a login, with the user and the one shop that populate stored, so
    // the search sees the same shop as the bare statement.
    Session session;
    session.Company_ID = int(o.company);
    session.User_ID = int(o.user);
    session.User_Shops2See_Ids = QString::number(o.shop);
    criteria::Values values;
    values.setId(QString::fromLatin1(crm::filter::cat2), o.category);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = crm::CrmSearch::run(db, session, values).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    // Keeps the count of the last iteration; the data does not change between iterations, so one
    // is enough.
    rowCounts[bench::key("search", engine)] = rows;
}

// The latest dates grouped once and joined back, with the same columns, every value read.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The inner query finds each customer's latest date, and the join back on customer and date
    // fetches the activities of that day, two rows if there are two. The category is tested
    // outside the grouping: a customer whose latest activity is in 'other' stays out, even with an
    // earlier one in 'bench'. Moved inside, the test would pick the latest activity within the
    // category instead. The lookups are left joins, so an activity without a contact, type or
    // salesman is kept.
    const QString sql = QStringLiteral(
        "SELECT c.*, g.*, a.*, k1.*, k2.*, k3.*, k4.*, ct.CustomerCrmContact_Name, nc.CustomerCrmContact_Name AS NextContact,"
        " ty.CustomerCrmAppType_Title, nt.CustomerCrmAppType_Title AS NextAppType, sm.salesman_name"
        " FROM Customers c"
        " JOIN (SELECT la.CustomerCrmApp_Customer_id AS lc_customer, MAX(la.CustomerCrmApp_Date) AS lc_date FROM CustomersCrmApps la"
        "   JOIN Customers lcu ON lcu.Customer_id = la.CustomerCrmApp_Customer_id WHERE lcu.Customer_Company_ID = ? GROUP BY la.CustomerCrmApp_Customer_id) lc"
        "   ON lc.lc_customer = c.Customer_id"
        " JOIN CustomersCrmApps a ON a.CustomerCrmApp_Customer_id = lc.lc_customer AND a.CustomerCrmApp_Date = lc.lc_date"
        " LEFT JOIN CustomersCrmCat1 k1 ON k1.CustomerCrmCat1_id = a.CustomerCrmApp_CustomerCrmCat1_id"
        " LEFT JOIN CustomersCrmCat2 k2 ON k2.CustomerCrmCat2_id = a.CustomerCrmApp_CustomerCrmCat2_id"
        " LEFT JOIN CustomersCrmCat3 k3 ON k3.CustomerCrmCat3_id = a.CustomerCrmApp_CustomerCrmCat3_id"
        " LEFT JOIN CustomersCrmCat4 k4 ON k4.CustomerCrmCat4_id = a.CustomerCrmApp_CustomerCrmCat4_id"
        " LEFT JOIN CustomersCrmContacts ct ON ct.CustomerCrmContact_id = a.CustomerCrmApp_CustomerCrmContact_id"
        " LEFT JOIN CustomersCrmContacts nc ON nc.CustomerCrmContact_id = a.CustomerCrmApp_NextContact_id"
        " LEFT JOIN CustomersCrmAppsTypes ty ON ty.CustomerCrmAppType_id = a.CustomerCrmApp_CustomerCrmAppType_id"
        " LEFT JOIN CustomersCrmAppsTypes nt ON nt.CustomerCrmAppType_id = a.CustomerCrmApp_NextAppType_id"
        " LEFT JOIN Salesmen sm ON sm.salesman_id = a.CustomerCrmApp_Salesman_id"
        " LEFT JOIN CustomersGroups g ON g.CustomerGroup_id = c.customer_customergroup_id"
        " WHERE c.Customer_Company_ID = ? AND c.Customer_CustomerType = 1 AND a.CustomerCrmApp_CustomerCrmCat2_id = ? AND c.Customer_Shop_id = ?");
    // Bound by position: the company for the inner grouping, the company again for the outer
    // query, then category and shop.
    const QVariantList values{o.company, o.company, o.category, o.shop};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the database drivers are used, as Qt loads them as plugins through the
    // application's library paths.
    QCoreApplication app(argc, argv);
    // Outlives the runCases call below, and its folder is deleted when main returns.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // The second list pairs search with bare for the comparison; its names must match those in the
    // list of cases.
    return bench::runCases(argc, argv, engines, {{"search", search}, {"bare", bare}}, {{"search", "bare"}},
                           QStringLiteral("%1 customers, %2 activities").arg(kCustomers).arg(kActivities), &rowCounts);
}
