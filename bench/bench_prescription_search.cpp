// The prescription search (procedure `PrescriptionSearch`) over 200,000 customers with 500,000
// prescriptions, 300,000 history entries and 1,000,000 documents, five sets of criteria, each
// with @Todo 0 (every prescription) and 1 (one row per customer), beside the same statement
// run bare (prepared, its values bound, every value read); target within 1.5×. Then the
// diagnosis repair (procedure `CreateDiagnwsh`) over all those prescriptions beside a bare
// UPDATE of the same rows and columns; target within 2×.
//   bench_prescription_search                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_prescription_search  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=20000 bench_prescription_search      a smaller run (the rest in proportion)
// The bare side runs the very statement the procedure builds, so a ratio measures the
// procedure layer (rights, the criteria's map, the result's copy), not the query's plan.
#include "bench/BenchSupport.h"
#include "core/model/criteria/Conditions.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "optics/model/PrescriptionSearch.h"
#include "optics/procedures/DiagnosisRebuild.h"
#include "optics/procedures/PrescriptionSearchProcedures.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") : 200000;
const int kPrescriptions = kCustomers * 5 / 2;
const int kHistory = kCustomers * 3 / 2;
const int kDocuments = kCustomers * 5;
const QString kCompanyName = QStringLiteral("bench_prescription_search");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
std::map<std::string, qint64> rowCounts;

qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company > 0 && bench::holdsRows(db, QStringLiteral("Vouchers"), kDocuments))
        return o;
    std::fprintf(stderr, "bench_prescription_search: filling %d customers, %d prescriptions, %d history entries, %d documents on %s\n", kCustomers,
                 kPrescriptions, kHistory, kDocuments, bench::engineName(db));
    const bool lite = db.engine() == Engine::SQLite;
    const QString text = db.dialect().castText(QStringLiteral("i"));
    db.transaction(Database::Mode::Write, [&] {
        o = bench::createCompany(db, kCompanyName, 1);
        const Binds cs{{QStringLiteral("c"), o.company}, {QStringLiteral("s"), o.shop}};
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                               " Customer_Firstname, Customer_email) SELECT :c, :s, 1, 'P' || %1, 'Πελάτης ' || %1, 'Όνομα', 'p' || %1 || '@example.gr'"
                               " FROM (%2) AS n")
                    .arg(text, bench::numberSeries(db, kCustomers)),
                cs);
        const qint64 first = id(db, QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), o.company}});
        // Statistics of the new rows first: without them PostgreSQL checks each of the next
        // rows' keys by a plan made for an empty table (twenty times slower).
        db.exec(QStringLiteral("ANALYZE Customers"));
        // Two or three prescriptions a customer over four years: distance always, near one in
        // three, the eyes' values spread over the usual ranges, a remark of a hundred kinds.
        const QString day = lite ? QStringLiteral("datetime('2020-01-01', '+' || ((i * 7919) % 1500) || ' days', '+10 hours')")
                                 : QStringLiteral("TIMESTAMP '2020-01-01 10:00' + CAST((CAST(i AS BIGINT) * 7919) % 1500 AS INTEGER) * INTERVAL '1 day'");
        db.exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date, customerPrescription_shop_id,"
                               " customerprescription_user_id, customerprescription_makran_active, customerprescription_plhsion_active,"
                               " customerperscription_sphere_makran_r, customerperscription_sphere_makran_l, customerperscription_cylinder_makran_r,"
                               " customerperscription_axis_makran_r, customerperscription_sphere_plhsion_r, customerprescription_makran_memo)"
                               " SELECT :first + (i - 1) % :n, %1, :s, :u, 1, CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END,"
                               " ((i % 33) - 16) * 0.25, ((i % 29) - 14) * 0.25, -((i % 9) * 0.25), i % 180,"
                               " CASE WHEN i % 3 = 0 THEN 1.5 END, 'Σημείωση ' || %3 FROM (%2) AS n")
                    .arg(day, bench::numberSeries(db, kPrescriptions), db.dialect().castText(QStringLiteral("i % 100"))),
                {{QStringLiteral("first"), first}, {QStringLiteral("n"), kCustomers}, {QStringLiteral("s"), o.shop}, {QStringLiteral("u"), o.user}});
        db.exec(QStringLiteral("INSERT INTO customershistory (history_customer_id, history_date, history_info)"
                               " SELECT :first + (i - 1) % :n, %1, 'Εξέταση ' || %2 FROM (%3) AS n")
                    .arg(day, text, bench::numberSeries(db, kHistory)),
                {{QStringLiteral("first"), first}, {QStringLiteral("n"), kCustomers}});
        db.exec(QStringLiteral("ANALYZE CustomersPrescriptions"));
        const qint64 firstPrescription =
            id(db, QStringLiteral("SELECT MIN(p.CustomerPrescription_id) FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
                                  " WHERE c.Customer_Company_ID = :c"),
               {{QStringLiteral("c"), o.company}});
        // Half the documents made from a prescription (two a prescription at most), half not.
        db.exec(QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_totalvalue, voucher_CreatedFromPrescription_id)"
                               " SELECT :c, (i % 400) + 0.5, CASE WHEN i % 2 = 0 THEN :p + (i / 2 - 1) % :n END FROM (%1) AS n")
                    .arg(bench::numberSeries(db, kDocuments)),
                {{QStringLiteral("c"), o.company}, {QStringLiteral("p"), firstPrescription}, {QStringLiteral("n"), kPrescriptions}});
    });
    db.exec(QStringLiteral("ANALYZE"));
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

struct CriteriaSet {
    const char *name;
    QVariantMap values;
};
const std::vector<CriteriaSet> &criteriaSets()
{
    static const std::vector<CriteriaSet> sets{
        {"month", {{QStringLiteral("MeasurementDate1"), QDate(2021, 3, 1)}, {QStringLiteral("MeasurementDate2"), QDate(2021, 3, 31)}}},
        {"sphere", {{QStringLiteral("sph1"), QStringLiteral("-2.00")}, {QStringLiteral("sph2"), QStringLiteral("-1.50")}}},
        {"name", {{QStringLiteral("last_name"), QStringLiteral("Πελάτης 12")}}},
        {"near_cylinder", {{QStringLiteral("plhsion"), true}, {QStringLiteral("cyl1"), QStringLiteral("-0.50")}, {QStringLiteral("cyl2"), QStringLiteral("0")}}},
        {"remark_year",
         {{QStringLiteral("memo"), QStringLiteral("Σημείωση 7")},
          {QStringLiteral("MeasurementDate1"), QDate(2022, 1, 1)},
          {QStringLiteral("MeasurementDate2"), QDate(2022, 12, 31)}}},
    };
    return sets;
}

std::string caseName(const char *what, const CriteriaSet &set, int todo) { return std::string(what) + "_" + set.name + "_todo" + std::to_string(todo); }

void search(benchmark::State &state, const std::string &engine, const CriteriaSet &set, int todo)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::PrescriptionSearch(db, {.User_id = o.user, .Todo = todo, .Criteria = set.values});
        const ResultSet &rs = r.resultSet(0);
        rows = rs.rowCount();
        for (const auto &row : rs.rows)
            for (const QVariant &v : row)
                benchmark::DoNotOptimize(v);
    }
    rowCounts[bench::key(caseName("search", set, todo), engine)] = rows;
}

// The statement the procedure builds for the same criteria, run on the connection (prepared
// once, its values bound as the layer binds them), every value of every row read.
void bare(benchmark::State &state, const std::string &engine, const CriteriaSet &set, int todo)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    QVariantMap binds;
    const QString condition = optics::prescriptionCondition(db.dialect(), optics::valuesFromMap(set.values), o.company, QString::number(o.shop), binds);
    const QString sql = optics::prescriptionSearchSql(condition, todo);
    qint64 rows = 0;
    for (auto _ : state)
        rows = bench::readAll(db, sql, binds);
    rowCounts[bench::key(caseName("bare", set, todo), engine)] = rows;
}

void repair(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    qint64 rows = 0;
    for (auto _ : state) {
        const ProcResult r = proc::CreateDiagnwsh(db, {.User_id = o.user, .Rewritten = {}});
        rows = r.output(QStringLiteral("@Rewritten")).toLongLong();
    }
    rowCounts[bench::key("repair", engine)] = rows;
}

// The same rows' two texts rewritten by one bare UPDATE in a transaction: a word and the
// remarks per active section of the six, with no Region, Opsys or sunglasses-row lookups.
void bareUpdate(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    QStringList line, remarks;
    for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi", "sun"}) {
        const QString active = QStringLiteral("customerprescription_%1_active = 1").arg(QLatin1String(section));
        line << QStringLiteral("CASE WHEN %1 THEN '%2/ ' ELSE '' END").arg(active, QLatin1String(section));
        remarks << QStringLiteral("CASE WHEN %1 THEN COALESCE(%2, '') || '/  ' ELSE '' END")
                       .arg(active, qstrcmp(section, "sun") == 0 ? QStringLiteral("''") : QStringLiteral("customerprescription_%1_memo").arg(QLatin1String(section)));
    }
    const QString sql = QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_diagnwsh = ' ' || %1,"
                                       " customerprescription_diagnwshmemo = ' ' || %2"
                                       " WHERE CustomerPrescription_customer_id IN (SELECT Customer_id FROM Customers WHERE Customer_Company_ID = ?)")
                            .arg(line.join(QStringLiteral(" || ")), remarks.join(QStringLiteral(" || ")));
    for (auto _ : state) {
        db.connection().transaction();
        QSqlQuery q(db.connection());
        if (!bench::bareExec(state, q, sql, {o.company})) {
            db.connection().rollback();
            return;
        }
        db.connection().commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    std::vector<bench::Case> cases;
    std::vector<bench::Ratio> ratios;
    for (const CriteriaSet &set : criteriaSets())
        for (int todo : {0, 1}) {
            const CriteriaSet *s = &set;
            cases.push_back({caseName("search", set, todo), [s, todo](benchmark::State &st, const std::string &e) { search(st, e, *s, todo); }});
            cases.push_back({caseName("bare", set, todo), [s, todo](benchmark::State &st, const std::string &e) { bare(st, e, *s, todo); }});
            ratios.push_back({caseName("search", set, todo), caseName("bare", set, todo)});
        }
    cases.push_back({"repair", repair});
    cases.push_back({"bare_update", bareUpdate});
    ratios.push_back({"repair", "bare_update"});
    return bench::runCases(argc, argv, engines, cases, ratios,
                           QStringLiteral("%1 customers, %2 prescriptions, %3 history entries, %4 documents")
                               .arg(kCustomers)
                               .arg(kPrescriptions)
                               .arg(kHistory)
                               .arg(kDocuments),
                           &rowCounts);
}
