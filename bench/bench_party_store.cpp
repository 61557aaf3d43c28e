// StoreCustomer of a supplier among 200,000 parties (half of them suppliers), with a new
// tax number and a new code each time so that both uniqueness counts run; beside it the
// bare indexed counts of the same number and code.
//   bench_party_store                                  SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_party_store also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/ProcedureRight.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/procedures/CustomerStoreDecl.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// The type in populate alternates with the index, so 100,000 parties get type 1 and 100,000 get
// type 2. The figure matters only when the company is first created: a database that already holds
// it keeps its rows.
constexpr int kParties = 200000;
std::map<std::string, ConnectionSettings> engines;
// Filled by the reporter that main hands to the run and keyed by benchmark name, such as store/
// followed by the engine's name. The values are nanoseconds: main divides them by 1000 to print
// microseconds.
std::map<std::string, double> timings;
// Ids in the database opened last. They can differ between engines, so both benchmarks go through
// opened first, which sets them again.
qint64 g_company = 0, g_user = 0, g_supplier = 0;

// Needs g_user to be set. The form becomes a parent row of type 1, New and Store become rows of
// type 2 below it, and the user gets both with value 1.
void grant(Database &db, const QString &form)
{
    const qint64 parent = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type)"
                                                   " VALUES (:f, :f, 1) RETURNING Security_Right_id"),
                                    {{QStringLiteral("f"), form}})
                              .toLongLong();
    for (const char *c : {"New", "Store"}) {
        const qint64 right = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title,"
                                                      " Security_Right_component, Security_Right_Type) VALUES (:p, :c, :c, 2) RETURNING Security_Right_id"),
                                       {{QStringLiteral("p"), parent}, {QStringLiteral("c"), QString::fromLatin1(c)}})
                                 .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                               " VALUES (:u, :r, 1)"),
                {{QStringLiteral("u"), g_user}, {QStringLiteral("r"), right}});
        kovira::rightsChanged();
    }
}

// The benchmark library may call a benchmark function several times to settle its iteration count,
// and each call comes through here. The rows are therefore made once and afterwards only looked
// up.
void populate(Database &db)
{
    Schema::upgrade(db);
    // MIN without a match still gives one row, holding NULL, which becomes id 0. That is how an
    // unseeded database is told from a seeded one.
    auto found = [&] {
        g_company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = 'BenchStore'")).toLongLong();
        g_user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"),
                           {{QStringLiteral("c"), g_company}})
                     .toLongLong();
        g_supplier = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 2"),
                               {{QStringLiteral("c"), g_company}})
                         .toLongLong();
        return g_company > 0 && g_supplier > 0;
    };
    if (found())
        return;
    db.transaction(Database::Mode::Write, [&] {
        g_company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('BenchStore') RETURNING company_id")).toLongLong();
        const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                      {{QStringLiteral("c"), g_company}})
                                .toLongLong();
        g_user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                          " Security_User_shop_id) VALUES (:c, 'benchstore', 'x', :s) RETURNING Security_User_id"),
                           {{QStringLiteral("c"), g_company}, {QStringLiteral("s"), shop}})
                     .toLongLong();
        grant(db, QStringLiteral("Suppliers_Edit_Form"));
        // Index 0 gives type 1, code P000000 and tax number 100000000. Index 1 gives type 2,
        // P000001 and 100000001, and is the first supplier, the one the lookup picks.
        for (int i = 0; i < kParties; ++i)
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                                   " Customer_Lastname, Customer_AFM) VALUES (:c, :s, :t, :code, :l, :afm)"),
                    {{QStringLiteral("c"), g_company},
                     {QStringLiteral("s"), shop},
                     {QStringLiteral("t"), 1 + i % 2},
                     {QStringLiteral("code"), QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))},
                     {QStringLiteral("l"), QStringLiteral("Εταιρεία %1").arg(i)},
                     {QStringLiteral("afm"), QString::number(100000000 + i)}});
    });
    // The transaction has set the company and the user but not g_supplier, so the lookup runs once
    // more.
    found();
}

std::unique_ptr<Database> opened(const ConnectionSettings &s)
{
    auto db = Database::open(s);
    populate(*db);
    return db;
}

// The card's store of a changed supplier: rights, both counts, the update.
void layer(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = opened(s);
    int i = 0;
    // Read from the row rather than assumed: an earlier call of this function may have left its
    // own last code and number on the supplier. These reads stand before the loop and are not
    // timed.
    QString oldCode = db->scalar(QStringLiteral("SELECT Customer_Code FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), g_supplier}}).toString();
    QString oldAfm = db->scalar(QStringLiteral("SELECT Customer_AFM FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), g_supplier}}).toString();
    for (auto _ : state) {
        // BS codes and numbers from 900000000 up lie apart from the seeded P codes and the seeded
        // numbers, which end at 100199999.
        const QString code = QStringLiteral("BS%1").arg(i), afm = QString::number(900000000 + i);
        ++i;
        const ProcResult r = proc::StoreCustomer(*db, {.User_id = g_user, .Company_id = g_company, .Customer_id = g_supplier, .Customer_CustomerType = 2,
                                                       .Values = QVariantMap{{QStringLiteral("Customer_Code"), code},
                                                                             {QStringLiteral("Customer_Lastname"), QStringLiteral("Μετρούμενος")},
                                                                             {QStringLiteral("Customer_AFM"), afm}},
                                                       .OldCode = oldCode, .OldAFM = oldAfm, .UniqueAFMEnforced = 1});
        if (r.returnValue != 1)
            state.SkipWithError("store refused");
        // The next store must name what the row holds now: after BS5 and 900000005 are stored, the
        // sixth index sends them as the old values beside BS6 and 900000006.
        oldCode = code;
        oldAfm = afm;
    }
}

// The same two counts, bare: indexed equality outside any procedure.
void bare(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = opened(s);
    int i = 0;
    for (auto _ : state) {
        const QString code = QStringLiteral("BS%1").arg(i), afm = QString::number(900000000 + i);
        ++i;
        // Keeps the result in use, so the compiler cannot drop work whose value nobody reads.
        benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_CustomerType = 2 AND Customer_AFM = :a"),
                                            {{QStringLiteral("a"), afm}}));
        benchmark::DoNotOptimize(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_CustomerType = 2 AND Customer_Code = :k"),
                                            {{QStringLiteral("k"), code}}));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run long after this loop has ended, so they carry their own copy of the
        // settings.
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("store/" + name).c_str(), [s](benchmark::State &st) { layer(st, s); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare_counts/" + name).c_str(), [s](benchmark::State &st) { bare(st, s); })->Unit(benchmark::kMicrosecond);
    }
    // Takes the library's own flags out of the command line; it has to come before the run for a
    // filter or a minimum time to apply.
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        // A benchmark left out by a filter has no entry, and the lookup then yields 0, which the
        // test below keeps out of the division. With 850000 and 170000 the line reads 850.0 us,
        // 170.0 us, ratio 5.00.
        const double l = timings["store/" + name], b = timings["bare_counts/" + name];
        if (b > 0)
            std::printf("%s: store %.1f us, bare counts %.1f us, ratio %.2f\n", name.c_str(), l / 1000, b / 1000, l / b);
    }
    benchmark::Shutdown();
    return 0;
}
