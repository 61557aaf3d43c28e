// SelectGlsPrices over 200,000 price rows (1,000 types of 40 manufacturers, each with two
// categories, two diameter ranges and fifty sphere steps, every band priced): the lens
// comparison of an eye, beside the bare indexed SELECT of the same price rows by their step.
// Goal: within 2× of the bare statement.
//   bench_lens_prices                         SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_lens_prices   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LENS_TYPES=100 bench_lens_prices       a smaller run (200 rows per type)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "optics/procedures/LensPriceLists.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Unset, non-numeric, zero and negative values all give the fallback.
int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }

const int kTypes = envOr("KOVIRA_BENCH_LENS_TYPES", 1000);
const int kTypesPerManufacturer = 25;
// Rounds up, so a last partly filled manufacturer still exists: 1000 types need 40, 100 need 4 and
// 30 need 2.
const int kManufacturers = (kTypes + kTypesPerManufacturer - 1) / kTypesPerManufacturer;
const int kRowsPerType = 200; // 2 categories x 2 diameter ranges x 50 sphere steps
const int kExtrasPerType = 3;
// The eye: sphere -1.30 takes the 1.50 step; diameter 70 falls in the 65-80 range only.
const double kEyeSphere = -1.30, kStep = 1.50;
const int kEyeDiameter = 70;

std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
// The ids both cases query with. The types form one unbroken id range, which lets bare select them
// with BETWEEN.
struct World {
    qint64 user = 0, prescription = 0, firstType = 0, lastType = 0;
};
std::map<std::string, World> worlds;

// Reads one id for an owner bound as :o. MIN over no rows is null and becomes 0.
qint64 first(Database &db, const QString &sql, qint64 owner) { return db.scalar(sql, {{QStringLiteral("o"), owner}}).toLongLong(); }

// Fills the tables on the first run and then reads the ids back, so a company found from an
// earlier run gives the same World without a new fill.
World populate(Database &db)
{
    Schema::upgrade(db);
    const QString marker = QStringLiteral("bench_lens_prices");
    bench::BenchCompany co = bench::findCompany(db, marker);
    const QString manufacturersSql = QStringLiteral("SELECT MIN(manufacturer_id) FROM ProductsManufacturers WHERE manufacturer_company_id = :o");
    const QString typesSql = QStringLiteral("SELECT MIN(ManufacturerType_id) FROM ProductsManufacturersTypes WHERE ManufacturerType_ProductManufacturer_id = :o");
    if (co.company == 0) {
        db.transaction(Database::Mode::Write, [&] {
            co = bench::createCompany(db, marker, 1);
            const Binds c{{QStringLiteral("c"), co.company}};
            db.exec(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name)"
                                   " SELECT :c, 'Κατασκευαστής ' || CAST(i AS VARCHAR(12)) FROM (%1) n")
                        .arg(bench::numberSeries(db, kManufacturers)),
                    c);
            // The inserts below compute foreign keys by integer division from the lowest id of
            // each table. They rely on each bulk insert having produced consecutive ids in the
            // order of i.
            const qint64 man = first(db, manufacturersSql, co.company);
            const Binds m{{QStringLiteral("m"), man}};
            // Types 1 to 25 go to the first manufacturer and type 26 starts the second, since (26
            // - 1) / 25 = 1.
            db.exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                   " ManufacturerType_Category, ManufacturerType_diathlash, ManufacturerType_isActive)"
                                   " SELECT :m + (i - 1) / %2, 'Τύπος ' || CAST(i AS VARCHAR(12)), 'Οφθαλμικός', 1.5, 1 FROM (%1) n")
                        .arg(bench::numberSeries(db, kTypes))
                        .arg(kTypesPerManufacturer),
                    m);
            // Rows 1 and 2 are Stock and Rx of the first manufacturer, rows 3 and 4 those of the
            // second. The price rows count on this pairing.
            db.exec(QStringLiteral("INSERT INTO GlsCategories (GlCategory_Manufacturer_id, GlCategory_Title)"
                                   " SELECT :m + (i - 1) / 2, CASE WHEN i % 2 = 1 THEN 'Stock' ELSE 'Rx' END FROM (%1) n")
                        .arg(bench::numberSeries(db, kManufacturers * 2)),
                    m);
            db.exec(QStringLiteral("INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title)"
                                   " SELECT :m + (i - 1) / %2, 'Πρόσθετο ' || CAST(i AS VARCHAR(12)) FROM (%1) n")
                        .arg(bench::numberSeries(db, kManufacturers * kExtrasPerType))
                        .arg(kExtrasPerType),
                    m);
            // Read after the inserts above, because the connecting rows and the prices are
            // computed from these three base ids.
            const qint64 type = first(db, typesSql, man);
            const qint64 category = first(db, QStringLiteral("SELECT MIN(GlCategory_id) FROM GlsCategories WHERE GlCategory_Manufacturer_id = :o"), man);
            const qint64 add = first(db, QStringLiteral("SELECT MIN(GlAdd_id) FROM GlsAdds WHERE GlAdd_Manufacturer_id = :o"), man);
            // Each type offers its manufacturer's three extras.
            db.exec(QStringLiteral("INSERT INTO GlsAddsConnect (GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id, GlAddConnect_price, GlAddConnect_percentage)"
                                   " SELECT CAST(:a AS INTEGER) + ((i - 1) / %2 / %3) * %2 + (i - 1) % %2, CAST(:t AS INTEGER) + (i - 1) / %2, 10 + i % 7, 0"
                                   " FROM (%1) n")
                        .arg(bench::numberSeries(db, kTypes * kExtrasPerType))
                        .arg(kExtrasPerType)
                        .arg(kTypesPerManufacturer),
                    {{QStringLiteral("a"), add}, {QStringLiteral("t"), type}});
            // Row j of a type: category j / 100, diameter range (j / 50) % 2, sphere step (j % 50 + 1) / 4.
            QStringList bands;
            // Five bands with two columns each give ten names, in the order of the ten price
            // expressions in the SELECT below. A band added here needs two more expressions there.
            // One arg() call fills both %1 markers.
            for (const char *b : {"00", "02", "24", "46", "68"})
                bands << QStringLiteral("GlPrice_Cyl%1_lianikhs, GlPrice_Cyl%1_xodrikhs").arg(QLatin1String(b));
            // Row i = 156 has j = 155: second category, diameter range 65 to 80, step (5 + 1) *
            // 0.25 = 1.50, first prices 80 + 36 = 116 and 40 + 16 = 56. Rows 56 and 156 of each
            // type are the ones that suit the eye, one per category. The arguments fill the
            // markers by number, not by position, so %4 takes the fourth although it stands first.
            db.exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_GlCategory_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_DiametrosTo,"
                                   " GlPrice_Sph, %4)"
                                   " SELECT CAST(:g AS INTEGER) + ((i - 1) / %2 / %3) * 2 + ((i - 1) % %2) / 100, CAST(:t AS INTEGER) + (i - 1) / %2,"
                                   " CASE WHEN ((i - 1) % 100) / 50 = 0 THEN 50 ELSE 65 END, CASE WHEN ((i - 1) % 100) / 50 = 0 THEN 65 ELSE 80 END,"
                                   " ((i - 1) % 50 + 1) * 0.25, 80 + i % 40, 40 + i % 20, 90 + i % 40, 45 + i % 20, 100 + i % 40,"
                                   " 50 + i % 20, 110 + i % 40, 55 + i % 20, 120 + i % 40, 60 + i % 20 FROM (%1) n")
                        .arg(bench::numberSeries(db, kTypes * kRowsPerType))
                        .arg(kRowsPerType)
                        .arg(kTypesPerManufacturer)
                        .arg(bands.join(QStringLiteral(", "))),
                    {{QStringLiteral("g"), category}, {QStringLiteral("t"), type}});
            // Ties the prescription to the company, which is how it is found again at the end of
            // this function.
            const qint64 customer = db.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                                                             " Customer_Lastname) VALUES (:c, :s, 1, 'L1', 'Πελάτης') RETURNING Customer_id"),
                                              {{QStringLiteral("c"), co.company}, {QStringLiteral("s"), co.shop}})
                                      .toLongLong();
            // Fills the makran columns and marks them active, matching the makran_active type that
            // comparison asks for.
            db.exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date, customerPrescription_shop_id,"
                                   " customerprescription_user_id, customerprescription_makran_active, customerperscription_sphere_makran_r,"
                                   " customerperscription_cylinder_makran_r, customerperscription_dec_makran_r)"
                                   " VALUES (:p, '2026-03-01', :s, :u, 1, :sph, -0.5, :d)"),
                    {{QStringLiteral("p"), customer},
                     {QStringLiteral("s"), co.shop},
                     {QStringLiteral("u"), co.user},
                     {QStringLiteral("sph"), kEyeSphere},
                     {QStringLiteral("d"), kEyeDiameter}});
        });
        // Gives the planner statistics on the newly loaded tables. Both cases depend on its choice
        // of index.
        db.exec(QStringLiteral("ANALYZE"));
    }
    World w;
    w.user = co.user;
    const qint64 man = first(db, manufacturersSql, co.company);
    w.firstType = first(db, typesSql, man);
    // Derived by counting, not queried: with firstType 1 and 1,000 types the range is 1 to 1000.
    w.lastType = w.firstType + kTypes - 1;
    // Prescriptions carry no company of their own here, so the join goes through the customer. MAX
    // takes the latest if there are several.
    w.prescription = db.scalar(QStringLiteral("SELECT MAX(CustomerPrescription_id) FROM CustomersPrescriptions p JOIN Customers c"
                                              " ON c.Customer_id = p.CustomerPrescription_customer_id WHERE c.Customer_Company_ID = :c"),
                               {{QStringLiteral("c"), co.company}})
                         .toLongLong();
    return w;
}

// Has to run before worlds is read for the engine, because at() throws when the entry is absent.
Database &opened(const std::string &engine) { return bench::connectionOf(engine, engines, worlds, populate); }

// Times the whole procedure call, including the building of its result sets. The counters show the
// sizes from the last iteration, a quick check that the eye really matched prices.
void comparison(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    qint64 rows = 0, extras = 0;
    for (auto _ : state) {
        const ProcResult r = proc::SelectGlsPrices(db, {.User_id = w.user, .CustomerPrescription_id = w.prescription, .Type = QStringLiteral("makran_active"), .R_L = 1});
        // The first result set holds the price rows, the second the extras.
        rows = r.resultSet(0).rowCount();
        extras = r.resultSet(1).rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["extras"] = double(extras);
}

// Reads the matching rows directly: two per type, so 2,000 for 1,000 types. The diameter is bound
// twice, once for each end of the range. Equality on the step is dependable because multiples of
// 0.25 are exact in binary floating point.
void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    for (auto _ : state)
        bench::bareRead(state, db,
                        QStringLiteral("SELECT * FROM GlsPrices WHERE GlPrice_manufacturerType_id BETWEEN ? AND ? AND GlPrice_Sph = ?"
                                       " AND GlPrice_DiametrosFrom <= ? AND GlPrice_DiametrosTo >= ?"),
                        {w.firstType, w.lastType, kStep, kEyeDiameter, kEyeDiameter});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A named copy for the lambdas to capture by value, since they run after the loop is over.
        const std::string engine = name;
        benchmark::RegisterBenchmark(("comparison/" + name).c_str(), [engine](benchmark::State &st) { comparison(st, engine); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    // Collects each benchmark's time in nanoseconds under its name, whatever unit the console
    // shows.
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        const double c = timings["comparison/" + name], b = timings["bare/" + name];
        // Prevents a division by zero when a filter left the bare case out; that engine then gets
        // no summary line. Dividing by 1000 gives microseconds.
        if (b > 0)
            std::printf("%s: %d price rows of %d types: comparison %.1f us (bare %.1f, ratio %.2f); goal 2.00\n", name.c_str(), kTypes * kRowsPerType, kTypes,
                        c / 1000, b / 1000, c / b);
    }
    // The connections live beyond the cases, so they are closed here, before dir removes the
    // SQLite folder and the application object goes away.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
