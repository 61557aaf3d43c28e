// SelectCustomer on 200,000 customers (a branch for every tenth) for each search shape,
// beside the bare indexed query that answers the same shape; "paged" shapes ask for the
// second window of 25 rows, as the pick dialog does while the user scrolls.
//   bench_select_customer                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_select_customer   also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/procedures/CustomerSearch.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

constexpr int kCustomers = 200000;
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
qint64 g_company = 0, g_user = 0;

const QStringList kSurnames{QStringLiteral("Παπαδόπουλος"), QStringLiteral("Γεωργίου"), QStringLiteral("Νικολάου"),
                            QStringLiteral("Ιωάννου"),      QStringLiteral("Δημητρίου"), QStringLiteral("Κωνσταντίνου")};

// Fills the database once per engine (kept between runs: a second run reuses it).
void populate(Database &db)
{
    Schema::upgrade(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong() >= kCustomers) {
        g_company = db.scalar(QStringLiteral("SELECT MIN(Customer_Company_ID) FROM Customers")).toLongLong();
        g_user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                           {{QStringLiteral("c"), g_company}})
                     .toLongLong();
        return;
    }
    db.transaction(Database::Mode::Write, [&] {
        g_company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING Company_id")).toLongLong();
        const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                      {{QStringLiteral("c"), g_company}})
                                .toLongLong();
        g_user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                          " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, 'bench', 'x', :s, :ids)"
                                          " RETURNING Security_User_id"),
                           {{QStringLiteral("c"), g_company}, {QStringLiteral("s"), shop}, {QStringLiteral("ids"), QString::number(shop)}})
                     .toLongLong();
        for (int i = 0; i < kCustomers; ++i) {
            const QVariant id = db.scalar(
                QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                               " Customer_Lastname, Customer_Firstname, Customer_AFM, Customer_phone1) VALUES (:c, :s, 1, :code, :l, :f,"
                               " :afm, :ph) RETURNING Customer_id"),
                {{QStringLiteral("c"), g_company},
                 {QStringLiteral("s"), shop},
                 {QStringLiteral("code"), QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral("l"), kSurnames.at(i % kSurnames.size()) + QString::number(i)},
                 {QStringLiteral("f"), QStringLiteral("Όνομα%1").arg(i % 997)},
                 {QStringLiteral("afm"), QStringLiteral("%1").arg(100000000 + i)},
                 {QStringLiteral("ph"), QStringLiteral("210%1").arg(i, 7, 10, QLatin1Char('0'))}});
            if (i % 10 == 0)
                db.exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_City) VALUES (:id, :a, 'Αθήνα')"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("a"), QStringLiteral("Οδός %1").arg(i)}});
        }
    });
}

struct Shape {
    std::string name;
    QString typed;
    int pageSize = 0; // 0: no window
};
const std::vector<Shape> kShapes{{"code", QStringLiteral("K12345")},
                                 {"surname_prefix", QStringLiteral("Γεωργ")},
                                 {"surname_and_first_name", QStringLiteral("Νικολάου2 Όνομα2")},
                                 {"tax_number", QStringLiteral("1000123")},
                                 {"leading_star_scan", QStringLiteral("*ου1999")},
                                 {"paged_surname_prefix", QStringLiteral("Γεωργ"), 25},
                                 {"paged_leading_star_scan", QStringLiteral("*ου1"), 25}};

std::unique_ptr<Database> opened(const ConnectionSettings &s)
{
    auto db = Database::open(s);
    populate(*db);
    return db;
}

void layer(benchmark::State &state, const ConnectionSettings &s, const QString &typed, int pageSize)
{
    auto db = opened(s);
    qint64 rows = 0;
    Params params{{QStringLiteral("@Company_ID"), g_company},
                  {QStringLiteral("@User_ID"), g_user},
                  {QStringLiteral("@Customer_Type"), 1},
                  {QStringLiteral("@Customer_SearchString"), typed},
                  {QStringLiteral("@Search_Type"), 1}};
    if (pageSize > 0) {
        params.insert(QStringLiteral("@Page_Offset"), pageSize);
        params.insert(QStringLiteral("@Page_Size"), pageSize);
    }
    for (auto _ : state) {
        const ProcResult r = db->call(QStringLiteral("SelectCustomer"), params);
        rows = r.resultSets.isEmpty() ? 0 : r.resultSet(0).rowCount();
    }
    state.counters["rows"] = double(rows);
}

// The same statement the procedure builds, run outside any procedure or transaction.
void bare(benchmark::State &state, const ConnectionSettings &s, const QString &typed, int pageSize)
{
    auto db = opened(s);
    const parties::CustomerSearchSql q =
        parties::customerSearchSql(db->dialect(), g_company, 1, QString::number(db->scalar(QStringLiteral("SELECT MIN(shop_id) FROM Shops WHERE shop_company_id = :c"),
                                                                                           {{QStringLiteral("c"), g_company}})
                                                                                   .toLongLong()),
                                   typed, parties::SearchWindow::of(pageSize, pageSize));
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery &query = db->exec(q.sql, q.binds); // prepared once per connection
        rows = 0;
        while (query.next())
            ++rows;
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const ConnectionSettings s = settings;
        for (const Shape &shape : kShapes) {
            const QString typed = shape.typed;
            const int page = shape.pageSize;
            benchmark::RegisterBenchmark(("layer/" + name + "/" + shape.name).c_str(),
                                         [s, typed, page](benchmark::State &st) { layer(st, s, typed, page); })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("bare/" + name + "/" + shape.name).c_str(),
                                         [s, typed, page](benchmark::State &st) { bare(st, s, typed, page); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines)
        for (const Shape &shape : kShapes) {
            const double l = timings["layer/" + name + "/" + shape.name], b = timings["bare/" + name + "/" + shape.name];
            if (b > 0)
                std::printf("%s %s: procedure %.1f us, bare %.1f us, ratio %.2f\n", name.c_str(), shape.name.c_str(), l / 1000, b / 1000,
                            l / b);
        }
    benchmark::Shutdown();
    return 0;
}
