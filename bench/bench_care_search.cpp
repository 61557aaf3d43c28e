// The customer search by measurements over 1,000,000 measurements of 100,000 customers, with
// a week of dates (any of the three measurement dates), beside the bare statement that
// returns the same rows and columns, every value read. Target: within 1.5× of bare.
//   bench_care_search                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_care_search    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=10000 bench_care_search        fewer customers (ten measurements each)
#include "bench/BenchSupport.h"
#include "core/model/session/Session.h"
#include "crm/model/CareSearch.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so the test for a
// positive value sends those cases, and a negative count, back to 100,000.
const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") : 100000;
// Must stay a whole multiple of kCustomers: populate() deals the measurements round the customers
// in turn, and it compares the stored count with this number to decide whether to fill.
const int kMeasurements = 10 * kCustomers;
const QString kCompanyName = QStringLiteral("bench_care_search");
// Both days belong to the searched week. bare() turns the last one into an exclusive bound by
// adding a day.
const QDate kFrom(2024, 6, 3), kTo(2024, 6, 9);
std::map<std::string, ConnectionSettings> engines;
// Rows found by the search on each engine, stored under bench::key and handed to runCases by
// address, so it has to outlive the run.
std::map<std::string, qint64> rowCounts;

struct Ids {
    qint64 company = 0, user = 0, shop = 0;
};
// Read by the benches only after connection(), which passes this map to connectionOf together with
// populate.
std::map<std::string, Ids> ids;

// A NULL result, such as MIN over no rows, converts to 0, so 0 means "not found" to the callers.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    // Looks up the company by name, then the user and shop by that company's id, so the order of
    // the three statements matters.
    auto find = [&] {
        o.company = id(db, QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}});
        o.user = id(db, QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        o.shop = id(db, QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), o.company}});
    };
    find();
    // The fill is skipped only when the company's measurements number exactly kMeasurements. The
    // join is needed because a measurement reaches its company only through its customer.
    if (o.company > 0
        && id(db, QStringLiteral("SELECT COUNT(*) FROM CustomersMeasurements m JOIN Customers c ON c.Customer_id = m.CustomerMeasurement_Customer_ID"
                                 " WHERE c.Customer_Company_ID = :c"),
              {{QStringLiteral("c"), o.company}})
               == kMeasurements)
        return o;
    std::fprintf(stderr, "bench_care_search: filling %d customers and %d measurements on %s\n", kCustomers, kMeasurements,
                 db.engine() == Engine::SQLite ? "sqlite" : "postgres");
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}});
        const Binds c{{QStringLiteral("c"), company}};
        const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'M1', 'Κατάστημα') RETURNING shop_id"), c);
        // The user's visible shops are stored as text holding the one shop id, the same text that
        // search() puts into its session.
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id,"
                               " Security_User_Shops2See_Ids) VALUES (:c, 'bench_care', 'x', :s, :see)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}, {QStringLiteral("see"), QString::number(shop)}});
        // For i = 1 this makes code M1 and cell phone 691. The engine's own text cast is used
        // because i is a number and is joined to strings here.
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                               " Customer_CellPhone) SELECT :c, :s, 1, 'M' || %1, 'Πελάτης ' || %1, '69' || %1 FROM (%2) AS n")
                    .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kCustomers)),
                {{QStringLiteral("c"), company}, {QStringLiteral("s"), shop}});
        // The user INSERT returns no id, so the lookup runs again, inside the transaction, to fill
        // the result.
        find();
        // The measurements below compute customer ids by counting up from this one, which relies
        // on the INSERT above having given consecutive ids.
        const qint64 first = id(db, QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), c);
        // Ten measurements per customer over three years; the three dates days apart.
        auto day = [&](int shift) {
            return db.engine() == Engine::SQLite
                       ? QStringLiteral("datetime('2023-01-01 10:00', '+' || ((i * 7919 + %1) % 1095) || ' days')").arg(shift)
                       : QStringLiteral("TIMESTAMP '2023-01-01 10:00' + CAST((CAST(i AS BIGINT) * 7919 + %1) % 1095 AS INTEGER) * INTERVAL '1 day'").arg(shift);
        };
        // The modulo walks through the customers in turn: with 100,000 of them, i = 1 and i =
        // 100,001 fall on the same one, which gives each customer ten rows.
        db.exec(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, lyxnia_date, customerrc_date)"
                               " SELECT :first + (i - 1) % :customers, %1, %2, %3 FROM (%4) AS n")
                    .arg(day(0), day(40), day(200), bench::numberSeries(db, kMeasurements)),
                {{QStringLiteral("first"), first}, {QStringLiteral("customers"), kCustomers}});
    });
    // Refreshes the planner's statistics after the bulk fill, so that both the search and the bare
    // statement are planned for the full tables.
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

void search(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The search takes its company, user and visible shop from the session rather than from the
    // filter. bare() binds the same company and shop directly.
    Session session;
    session.Company_ID = int(o.company);
    session.User_ID = int(o.user);
    session.User_Shops2See_Ids = QString::number(o.shop);
    crm::CareSearchFilter filter;
    filter.from = kFrom;
    filter.to = kTo;
    qint64 rows = 0;
    for (auto _ : state) {
        // The whole call is timed, including the building of its result. Only the last iteration's
        // row count survives the loop.
        rows = crm::CareSearch::run(db, session, crm::CareSearchKind::Measurements, filter).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    rowCounts[bench::key("search", engine)] = rows;
}

// The three day ranges written out, the same columns, every value read.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    // The LEFT JOIN keeps measurements that have no doctor. The measurement id closes the ORDER
    // BY, so rows of customers with equal names still come in a fixed order.
    const QString sql = QStringLiteral(
        "SELECT m.CustomerMeasurement_id, c.Customer_id, m.customeroptici_date, m.lyxnia_date, m.customerrc_date, c.Customer_FatherName,"
        " c.Customer_LastName, c.Customer_FirstName, c.Customer_DateofEntry, c.Customer_CellPhone, m.CustomerMeasurement_Doctor_ID, d.doctor_name"
        " FROM CustomersMeasurements m JOIN Customers c ON c.Customer_id = m.CustomerMeasurement_Customer_ID"
        " LEFT JOIN Doctors d ON d.doctor_id = m.CustomerMeasurement_Doctor_ID"
        " WHERE ((m.customeroptici_date >= ? AND m.customeroptici_date < ?) OR (m.lyxnia_date >= ? AND m.lyxnia_date < ?)"
        " OR (m.customerrc_date >= ? AND m.customerrc_date < ?)) AND c.Customer_Company_ID = ? AND c.Customer_Shop_id = ?"
        " ORDER BY c.Customer_LastName, c.Customer_FirstName, m.CustomerMeasurement_id");
    // The stored dates carry a time of 10:00, so "<= 2024-06-09" would lose the last day. "<
    // 2024-06-10" keeps it.
    const QDate end = kTo.addDays(1);
    // The order follows the question marks: one pair of bounds for each of the three date columns,
    // then company and shop.
    const QVariantList values{kFrom, end, kFrom, end, kFrom, end, o.company, o.shop};
    for (auto _ : state)
        bench::bareRead(state, db, sql, values);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Has to be set before runCases, because connection() looks the engine up in this map. The
    // temporary folder is removed when dir goes out of scope, so it is declared here to last
    // through the runs.
    engines = bench::engines(dir);
    return bench::runCases(argc, argv, engines, {{"search", search}, {"bare", bare}}, {{"search", "bare"}},
                           QStringLiteral("%1 customers, %2 measurements").arg(kCustomers).arg(kMeasurements), &rowCounts);
}
