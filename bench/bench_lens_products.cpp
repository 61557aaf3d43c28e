// Prescription_ProductManipulation among 500,000 lens products (500 manufacturer types of a
// thousand lenses each, every one kept under its optical key): the lens a chooser asks for,
// found by its key and, for a catalogue lens never keyed, by its values; beside the bare
// indexed lookup of one key in ProductsOpticalKeys. Goal: within 2× of the bare statement.
//   bench_lens_products                          SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_lens_products   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_LENSES=50000 bench_lens_products        a smaller run
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "optics/procedures/LensProducts.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times the lens procedure on a large product set, asking once for a lens kept under a key and
// once for one matched by its values, against a plain read of the key table. main registers three
// cases per engine; each case first calls opened, which hands back the engine's connection and,
// through populate, leaves the ids and the key in worlds, so worlds.at must come after it. The
// reporter gathers times into timings, from which main prints the ratios. An unset, non-numeric,
// zero or negative environment setting gives the fallback.
int envOr(const char *name, int fallback) { return qEnvironmentVariableIntValue(name) > 0 ? qEnvironmentVariableIntValue(name) : fallback; }

const int kLenses = envOr("KOVIRA_BENCH_LENSES", 500000);
const int kPerType = 1000;
// Rounds up so that a last, partly filled type still counts: 500,000 lenses give 500 types, 1,500
// give 2. The constants are initialised in the order written, so the two it uses must stay above
// it.
const int kTypes = (kLenses + kPerType - 1) / kPerType;

std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings;
struct World {
    qint64 user = 0, prescription = 0, keyedType = 0, catalogueType = 0, company = 0;
    QString key;
};
std::map<std::string, World> worlds;

// Both cases ask for the same optical values and differ in the type alone. No lens of the bulk
// fill has these values: its spheres lie an eighth off the quarters, at -2.375 and -2.125 around
// the asked -2.25, and its diameter is 70 rather than 65.
proc::Prescription_ProductManipulation_args ask(const World &w, qint64 type)
{
    return {.User_id = w.user, .Prescription_id = w.prescription, .Type = 1, .Category_id = 1, .Makran_ManufacturerType_id = type,
            .Fakoi_Sphere_r = -2.25, .Fakoi_Cylinder_r = -0.75, .Fakoi_Axis_r = 90.0, .Fakoi_Diametros_r = 65.0};
}

World populate(Database &db)
{
    Schema::upgrade(db);
    const QString marker = QStringLiteral("bench_lens_products");
    bench::BenchCompany co = bench::findCompany(db, marker);
    // The lowest type id of the company. The fill and the offsets in World count upward from it,
    // which relies on the types having been numbered consecutively by their one INSERT.
    const QString typesSql = QStringLiteral("SELECT MIN(ManufacturerType_id) FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                            " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.manufacturer_company_id = :c");
    // A company stored under the marker stands for a finished fill, since company and rows are
    // written in one transaction; a later run on a kept database goes straight to reading the ids.
    if (co.company == 0) {
        db.transaction(Database::Mode::Write, [&] {
            co = bench::createCompany(db, marker, 1);
            const Binds c{{QStringLiteral("c"), co.company}};
            db.exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"), c);
            const qint64 man = db.scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Hoya')"
                                                        " RETURNING manufacturer_id"),
                                         c)
                                   .toLongLong();
            db.exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                   " SELECT :m, 'Τύπος ' || CAST(i AS VARCHAR(12)) FROM (%1) n")
                        .arg(bench::numberSeries(db, kTypes)),
                    {{QStringLiteral("m"), man}});
            // Lens i goes to type + (i - 1) / 1000 in integer division: lens 1,000 still belongs
            // to the first type, lens 1,001 to the second. Within a type no pair of sphere and
            // cylinder repeats, as the pattern needs 80 x 20 = 1,600 lenses to come round. Lens 82
            // has sphere (1 - 40) * 0.25 + 0.125 = -9.625 and cylinder -0.25.
            const qint64 type = db.scalar(typesSql, c).toLongLong();
            // Lens i: type i / 1000, sphere ±10 in quarters, cylinder 0 to -4.75; plano-free.
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                                   " product_manufacturerType_id, product_manufacturer_id, product_fakoi_sphere, product_fakoi_cylinder, product_fakoi_moires,"
                                   " product_fakoi_diametros, Product_notActive)"
                                   " SELECT :c, 'L' || CAST(i AS VARCHAR(12)), 'Φακός ' || CAST(i AS VARCHAR(12)), 1, 1, CAST(:t AS INTEGER) + (i - 1) / %2, :m,"
                                   " ((i - 1) % 80 - 40) * 0.25 + 0.125, -(((i - 1) / 80) % 20) * 0.25, 90, 70, 0 FROM (%1) n")
                        .arg(bench::numberSeries(db, kLenses))
                        .arg(kPerType),
                    {{QStringLiteral("c"), co.company}, {QStringLiteral("t"), type}, {QStringLiteral("m"), man}});
            // Gives each filled lens a key of its own, B| and then its code, as in B|L1. The
            // prefix later tells these keys from the one the procedure stores.
            db.exec(QStringLiteral("INSERT INTO ProductsOpticalKeys (ProductOpticalKey_company_id, ProductOpticalKey_Key, ProductOpticalKey_product_id)"
                                   " SELECT product_company_id, 'B|' || product_code, product_id FROM Products WHERE product_company_id = :c"),
                    c);
            const qint64 customer = db.scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                                                             " Customer_Lastname) VALUES (:c, :s, 1, 'L1', 'Πελάτης') RETURNING Customer_id"),
                                              {{QStringLiteral("c"), co.company}, {QStringLiteral("s"), co.shop}})
                                      .toLongLong();
            db.exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date) VALUES (:p, '2026-03-01')"),
                    {{QStringLiteral("p"), customer}});
        });
        db.exec(QStringLiteral("ANALYZE"));
    }
    World w;
    w.user = co.user;
    w.company = co.company;
    const qint64 type = db.scalar(typesSql, {{QStringLiteral("c"), co.company}}).toLongLong();
    // With 500 types these lie 250 and 166 steps up, so the lens made for the keyed case does not
    // carry the type the catalogue case asks for.
    w.keyedType = type + kTypes / 2;
    w.catalogueType = type + kTypes / 3;
    w.prescription = db.scalar(QStringLiteral("SELECT MAX(CustomerPrescription_id) FROM CustomersPrescriptions p JOIN Customers c"
                                              " ON c.Customer_id = p.CustomerPrescription_customer_id WHERE c.Customer_Company_ID = :c"),
                               {{QStringLiteral("c"), co.company}})
                         .toLongLong();
    // The keyed lens: created (and kept under its key) by the first call.
    proc::Prescription_ProductManipulation(db, ask(w, w.keyedType));
    // The catalogue lens: one of the type's products with the asked values, under no key.
    db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                           " product_manufacturerType_id, product_fakoi_sphere, product_fakoi_cylinder, product_fakoi_moires, product_fakoi_diametros,"
                           " Product_notActive) SELECT :c, 'CAT', 'Φακός καταλόγου', 1, 1, :t, -2.25, -0.75, 90, 65, 0"
                           " WHERE NOT EXISTS (SELECT 1 FROM Products WHERE product_company_id = :c2 AND product_code = 'CAT')"),
            {{QStringLiteral("c"), co.company}, {QStringLiteral("t"), w.catalogueType}, {QStringLiteral("c2"), co.company}});
    // Must follow the procedure call above: the bulk keys are shut out by their prefix, which
    // leaves the key stored by that call for the bare read to look up.
    w.key = db.scalar(QStringLiteral("SELECT MAX(ProductOpticalKey_Key) FROM ProductsOpticalKeys WHERE ProductOpticalKey_company_id = :c"
                                     " AND ProductOpticalKey_Key NOT LIKE 'B|%'"),
                      {{QStringLiteral("c"), co.company}})
                .toString();
    return w;
}

Database &opened(const std::string &engine) { return bench::connectionOf(engine, engines, worlds, populate); }

void found(benchmark::State &state, const std::string &engine, bool keyed)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    qint64 id = 0;
    for (auto _ : state) {
        id = proc::Prescription_ProductManipulation(db, ask(w, keyed ? w.keyedType : w.catalogueType)).output(QStringLiteral("@Product_ID")).toLongLong();
        benchmark::DoNotOptimize(id);
    }
    // Tested after the loop, so the check is not timed; the id of the last call stands for the
    // whole run.
    if (id <= 0)
        state.SkipWithError("no lens");
}

void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = opened(engine);
    const World w = worlds.at(engine);
    for (auto _ : state)
        bench::bareRead(state, db,
                        QStringLiteral("SELECT ProductOpticalKey_product_id FROM ProductsOpticalKeys WHERE ProductOpticalKey_company_id = ? AND ProductOpticalKey_Key = ?"),
                        {w.company, w.key});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // The lambdas run after this loop has ended, so each holds its own copy of the name.
        const std::string engine = name;
        benchmark::RegisterBenchmark(("keyed/" + name).c_str(), [engine](benchmark::State &st) { found(st, engine, true); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("catalogue/" + name).c_str(), [engine](benchmark::State &st) { found(st, engine, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [engine](benchmark::State &st) { bare(st, engine); })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        const double k = timings["keyed/" + name], c = timings["catalogue/" + name], b = timings["bare/" + name];
        // A case left out by a benchmark filter has no entry and reads as 0; without a bare time
        // the line is skipped, so nothing is divided by zero. Times are nanoseconds: keyed 30,000
        // and bare 20,000 print as 30.0 us and ratio 1.50.
        if (b > 0)
            std::printf("%s: %d lens products: keyed %.1f us, catalogue %.1f us (bare %.1f, ratios %.2f / %.2f); goal 2.00\n", name.c_str(), kLenses, k / 1000,
                        c / 1000, b / 1000, k / b, c / b);
    }
    // Done while the application object and the temporary folder still exist.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
