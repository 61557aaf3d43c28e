// The Opsys import (procedure `Opsys_ImportPrescriptions`, the file read first by
// optics/model/OpsysFile) of a generated 1,000-job file, every job a new customer, beside
// bare prepared INSERTs of the same customers and prescriptions in one transaction; target
// within 3×. Each run starts from no imported rows (their delete is not timed).
//   bench_opsys_import                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_opsys_import  also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "optics/model/OpsysFile.h"
#include "optics/procedures/OpsysImport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>

using namespace kovira;

namespace {

const int kJobs = 1000;
// A company of its own matters here, because clearImports deletes every customer of it.
const QString kCompanyName = QStringLiteral("bench_opsys_import");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, bench::BenchCompany> companies;
// Only the import case records a count; the bare inserts leave no entry.
std::map<std::string, qint64> rowCounts;

// Creates the company on the first run and finds it again by name on a database that is kept. An
// id of 0 or less means it was not found.
bench::BenchCompany populate(Database &db)
{
    Schema::upgrade(db);
    bench::BenchCompany o = bench::findCompany(db, kCompanyName);
    if (o.company <= 0)
        db.transaction(Database::Mode::Write, [&] { o = bench::createCompany(db, kCompanyName, 1); });
    return o;
}
Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, companies, populate); }

// A lab file of kJobs jobs, each with every segment and its own customer and phone.
QString labFile()
{
    // The second marker is the job number padded to seven digits, so job 1 gets the phone
    // 2100000001, the same number that bareInserts builds. Numbered names, streets and phones keep
    // the customers distinct, so that each job adds a new one.
    QString text;
    for (int i = 1; i <= kJobs; ++i)
        text += QStringLiteral("[B-%1]\r\n"
                               "SEGMENT0=|1020240115\r\n"
                               "SEGMENT1=|10-0125|11-0050|12090|13025|9265|06Φακός %1|35|40|49|58\r\n"
                               "SEGMENT2=|10+0050|11-0025|12180|13020|9270|06Φακός|35|40|49|58\r\n"
                               "SEGMENT8=|10325|11180\r\n"
                               "SEGMENT9=|10310|11175\r\n"
                               "SEGMENT10=|04Σκελετός|05Μαύρο|02X|03Y|09Z\r\n"
                               "SEGMENT12=|04Επώνυμο%1|05Όνομα|09Οδός %1|1210431|13Αθήνα|14210%2|15\r\n"
                               "SEGMENT99=99\r\n")
                    .arg(i)
                    .arg(i, 7, 10, QLatin1Char('0'));
    return text;
}

// The prescriptions go first: they are found through their customers, and once those were deleted
// the subquery would match nothing.
void clearImports(Database &db, const bench::BenchCompany &o)
{
    const Binds c{{QStringLiteral("c"), o.company}};
    db.exec(QStringLiteral("DELETE FROM CustomersPrescriptions WHERE CustomerPrescription_customer_id IN"
                           " (SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c)"),
            c);
    db.exec(QStringLiteral("DELETE FROM Customers WHERE Customer_Company_ID = :c"), c);
}

void import(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    // Built once, outside the loop, so generating the text is not measured. The three bytes in
    // front are the UTF-8 byte order mark, which decodeFile therefore meets in every run.
    const QByteArray bytes = labFile().toUtf8().prepend("\xEF\xBB\xBF");
    qint64 rows = 0;
    for (auto _ : state) {
        // The delete is needed before each iteration, or the second one would meet the customers
        // of the first and no longer measure new ones. Pausing keeps it out of the time.
        state.PauseTiming();
        clearImports(db, o);
        state.ResumeTiming();
        // Decoding, parsing and turning the jobs into values are all timed together with the
        // procedure, so the ratio covers the whole way from file bytes to stored rows.
        const optics::opsys::ReadResult read = optics::opsys::read(optics::opsys::decodeFile(bytes));
        QVariantList jobs;
        for (const optics::opsys::Job &j : read.jobs)
            jobs << optics::opsysJobValues(j);
        const ProcResult r = proc::Opsys_ImportPrescriptions(db, {.User_id = o.user, .Jobs = jobs, .Imported = {}, .Skipped = {}});
        // The count comes back through the output parameter, not a result set. Each iteration
        // overwrites it, so the last one is reported.
        rows = r.output(QStringLiteral("@Imported")).toLongLong();
    }
    rowCounts[bench::key("import", engine)] = rows;
}

// The same customers and prescriptions (the distance section's values, the remarks) by two
// prepared INSERTs per job in one transaction.
void bareInserts(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const bench::BenchCompany &o = companies[engine];
    // RETURNING hands back the new customer's id, which the prescription needs as its first value.
    const QString customer = QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code,"
                                            " Customer_Lastname, Customer_Firstname, Customer_Address, Customer_Zipcode, Customer_City, Customer_Phone1)"
                                            " VALUES (?, ?, 1, ?, ?, 'Όνομα', ?, '10431', 'Αθήνα', ?) RETURNING Customer_id");
    // Five values are bound: customer, date, job code and the remarks twice, for the info and the
    // memo column. Everything else is a constant in the text, so the bare side spends no time on
    // parsing or binding it.
    const QString prescription = QStringLiteral(
        "INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date, customerprescription_opsysCode,"
        " customerprescription_makran_active, customerperscription_sphere_makran_r, customerperscription_sphere_makran_l,"
        " customerperscription_cylinder_makran_r, customerperscription_cylinder_makran_l, customerperscription_axis_makran_r,"
        " customerperscription_axis_makran_l, customerperscription_pd_makran_r, customerperscription_pd_makran_l, customerperscription_sh_makran_r,"
        " customerperscription_sh_makran_l, customerperscription_prism_makran_r, customerperscription_prism_makran_l, customerperscription_info,"
        " customerprescription_makran_memo, customerprescription_Diagnwsh) VALUES (?, ?, ?, 1, -1.25, 0.5, -0.5, -0.25, 90, 180, 32.5, 31, 18, 17.5,"
        " 2.5, 2, ?, ?, ' Opsys/ ')");
    const QString info = QStringLiteral("Δ.Ο ----------------------\r\nΦακός\r\n\r\n\r\n\r\nΑ.Ο ----------------------");
    for (auto _ : state) {
        state.PauseTiming();
        clearImports(db, o);
        state.ResumeTiming();
        // One transaction around all 2,000 inserts. A commit per row would mostly measure the
        // commits and make the import look better than it is.
        db.connection().transaction();
        QSqlQuery c(db.connection()), p(db.connection());
        // Prepared once per iteration and executed 1,000 times. The preparation falls within the
        // timed part.
        c.prepare(customer);
        p.prepare(prescription);
        for (int i = 1; i <= kJobs; ++i) {
            const QString n = QString::number(i);
            // Values are bound by position, so these calls must keep the order of the question
            // marks in the statement.
            c.addBindValue(o.company);
            c.addBindValue(o.shop);
            c.addBindValue(QStringLiteral("OPSYS-B-") + n);
            c.addBindValue(QStringLiteral("Επώνυμο") + n);
            c.addBindValue(QStringLiteral("Οδός ") + n);
            c.addBindValue(QStringLiteral("210%1").arg(i, 7, 10, QLatin1Char('0')));
            // next() is needed as well as exec(): the returned id can be read only after stepping
            // onto its row. On failure the case is marked as an error and the open transaction is
            // rolled back before leaving, so the connection is not left inside it.
            if (!c.exec() || !c.next()) {
                state.SkipWithError(qPrintable(c.lastError().text()));
                db.connection().rollback();
                return;
            }
            p.addBindValue(c.value(0).toLongLong());
            p.addBindValue(QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
            p.addBindValue(QStringLiteral("B-") + n);
            p.addBindValue(info);
            p.addBindValue(info);
            if (!p.exec()) {
                state.SkipWithError(qPrintable(p.lastError().text()));
                db.connection().rollback();
                return;
            }
        }
        // Inside the timed part, so the bare figure includes the cost of making the rows durable.
        db.connection().commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must be set before runCases, since the cases open their databases through this map.
    engines = bench::engines(dir);
    const std::vector<bench::Case> cases{{"import", import}, {"bare_inserts", bareInserts}};
    // The first name is measured against the second, and both must be spelled as in the list of
    // cases.
    const std::vector<bench::Ratio> ratios{{"import", "bare_inserts"}};
    return bench::runCases(argc, argv, engines, cases, ratios, QStringLiteral("%1 Opsys jobs, each a new customer").arg(kJobs), &rowCounts);
}
