// The bonus setting of 100,000 customers in one call (a new bonus for the list), beside the
// bare statements that write the same: the adjustment rows and the customers' bonus, with
// the company written in place of the id list. Target: within 1.5× of bare.
//   bench_customer_bonus                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_customer_bonus    also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_CUSTOMERS=10000 bench_customer_bonus        fewer customers
#include "bench/BenchSupport.h"
#include "crm/procedures/CustomerBonus.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Times SetCustomersBonus for a whole company against the two statements that log and write the
// same change, on each configured engine. Both cases empty the adjustment log outside the timing
// and then switch the bonus between two values, so that every round has something to change. They
// take the company, user and id list from ids, which connection is handed along with populate. An
// unset, unreadable, zero or negative customer count falls back to 100,000.
const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_CUSTOMERS") : 100000;
const QString kCompanyName = QStringLiteral("bench_customer_bonus");
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, qint64> rowCounts;

struct Ids {
    bench::BenchCompany o;
    QString list; // every customer of the company
};
std::map<std::string, Ids> ids;

// Fills a new company unless the stored one has exactly kCustomers customers. The id list is read
// back from the database in both cases, since the insert does not return it.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids r;
    r.o = bench::findCompany(db, kCompanyName);
    // Captures r by reference, so it counts for whichever company r.o holds at the time of the
    // call.
    const auto customers = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), r.o.company}}).toLongLong();
    };
    if (r.o.company <= 0 || customers() != kCustomers) {
        std::fprintf(stderr, "bench_customer_bonus: filling %d customers on %s\n", kCustomers, bench::engineName(db));
        db.transaction(Database::Mode::Write, [&] {
            r.o = bench::createCompany(db, kCompanyName, 1);
            // Customers start with bonus 3 and paid bonus 1. The rounds write 10 or 11, so the
            // first one already changes every row.
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                                   " Customer_Bonus, Customer_BonusPaid) SELECT :c, :s, 1, 'K' || %1, 'Πελάτης ' || %1, 3, 1 FROM (%2) AS n")
                        .arg(db.dialect().castText(QStringLiteral("i")), bench::numberSeries(db, kCustomers)),
                    {{QStringLiteral("c"), r.o.company}, {QStringLiteral("s"), r.o.shop}});
        });
        db.exec(QStringLiteral("ANALYZE"));
    }
    QList<qint64> list;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c ORDER BY Customer_id"),
                           {{QStringLiteral("c"), r.o.company}});
    while (q.next())
        list << q.value(0).toLongLong();
    // The query is held by reference and would stay open after this function; finish releases its
    // cursor and any read lock before the timed writes begin.
    q.finish();
    r.list = IdList::join(list);
    return r;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// Each run starts from an empty log, so both sides write into the same table size.
void emptyLog(benchmark::State &state, Database &db)
{
    // The delete is kept out of the measured time. It has no condition, so it clears the log of
    // every company in this database.
    state.PauseTiming();
    db.exec(QStringLiteral("DELETE FROM CustomersBonusAdjustments"));
    state.ResumeTiming();
}

void procedure(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &r = ids[engine];
    int round = 0;
    qint64 changed = 0;
    for (auto _ : state) {
        emptyLog(state, db);
        // The first round writes 11, the second 10, the third 11 again. With a fixed value, rounds
        // after the first would set a bonus the customers already have.
        changed = proc::SetCustomersBonus(db, {.User_id = r.o.user, .Customer_ids = r.list, .newBonus = QString::number(10 + (++round % 2)), .ToDo = 0})
                      .returnValue;
        benchmark::DoNotOptimize(changed);
    }
    // The return value of the last round serves as the row count of this case.
    rowCounts[bench::key("procedure", engine)] = changed;
}

void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &r = ids[engine];
    int round = 0;
    for (auto _ : state) {
        emptyLog(state, db);
        // Alternates in step with the procedure case: 11 in odd rounds, 10 in even ones.
        const QVariant value = Money(10 + (++round % 2)).toVariant();
        db.transaction(Database::Mode::Write, [&] {
            // Must run before the update, because it reads the old bonus from Customers;
            // afterwards old and new would be equal. In round 2 a row logs old 11, new 10, and the
            // paid bonus 1 on both sides, as it does not change. A NULL bonus is logged as 0.
            db.exec(QStringLiteral("INSERT INTO CustomersBonusAdjustments (CustomerBonusAdjustment_Company_id, CustomerBonusAdjustment_Customer_id,"
                                   " CustomerBonusAdjustment_User_id, CustomerBonusAdjustment_Time, CustomerBonusAdjustment_ToDo,"
                                   " CustomerBonusAdjustment_OldBonus, CustomerBonusAdjustment_NewBonus, CustomerBonusAdjustment_OldBonusPaid,"
                                   " CustomerBonusAdjustment_NewBonusPaid) SELECT :c, Customer_id, :u, :t, 0, COALESCE(Customer_Bonus, 0), :v,"
                                   " COALESCE(Customer_BonusPaid, 0), COALESCE(Customer_BonusPaid, 0) FROM Customers"
                                   " WHERE Customer_Company_ID = :c2 AND Customer_CustomerType = 1"),
                    {{QStringLiteral("c"), r.o.company}, {QStringLiteral("u"), r.o.user}, {QStringLiteral("t"), QDateTime::currentDateTime()},
                     {QStringLiteral("v"), value}, {QStringLiteral("c2"), r.o.company}});
            // Uses the same company and type condition as the insert, so the customers changed are
            // the ones just logged.
            db.exec(QStringLiteral("UPDATE Customers SET Customer_Bonus = :v WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1"),
                    {{QStringLiteral("v"), value}, {QStringLiteral("c"), r.o.company}});
        });
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    // Names procedure as the side measured against bare; rowCounts is passed by address because
    // the cases fill it during the run.
    return bench::runCases(argc, argv, engines, {{"procedure", procedure}, {"bare", bare}}, {{"procedure", "bare"}},
                           QStringLiteral("%1 customers, a new bonus for every one").arg(kCustomers), &rowCounts);
}
