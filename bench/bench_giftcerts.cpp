// Issuing 10,000 gift certificates in one call (rights, checks, a fresh code per row caught
// by the unique index) beside the bare engine inserting the same rows with codes drawn
// beforehand, in one transaction each. Target: within 2× of bare.
//   bench_giftcerts                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_giftcerts    also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/ProcedureRight.h"
#include "database/Schema.h"
#include "finance/model/GiftCertificates.h"
#include "finance/procedures/GiftCertCodes.h"
#include "finance/procedures/GiftCerts.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Both sides use this count: layer() asks for it in one request, and bare() draws and inserts as
// many codes.
constexpr int kCount = 10000;
std::map<std::string, ConnectionSettings> engines;
// Filled by the reporter in main() and read back there by the full benchmark name.
std::map<std::string, double> timings;

struct Ids {
    qint64 user = 0, publisher = 0;
};
std::map<std::string, Ids> ids;

// Returns the first value of the statement as a number. With INSERT ... RETURNING that is the new
// row's id, so the inserts in populate() can be chained.
qint64 id(Database &db, const QString &sql, const Binds &binds = {}) { return db.scalar(sql, binds).toLongLong(); }

// Builds what issue() needs to accept the request: a user, the right to create certificates
// granted to that user, and a publisher.
Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids o;
    db.transaction(Database::Mode::Write, [&] {
        const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('bench_giftcerts') RETURNING company_id"));
        // Each call adds a new company instead of looking for an old one, so the user name carries
        // the company id (company 7 gives bench7) and stays different on a database that is kept
        // between runs.
        o.user = id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password) VALUES (:c, :n, 'x')"
                                       " RETURNING Security_User_id"),
                    {{QStringLiteral("c"), company}, {QStringLiteral("n"), QStringLiteral("bench%1").arg(company)}});
        // The order follows the references: first the form's right, then the 'New' right with the
        // form as its parent, then the user's grant of 'New'.
        const qint64 form = id(db, QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type)"
                                                  " VALUES ('g', :f, 1) RETURNING Security_Right_id"),
                               {{QStringLiteral("f"), giftcerts::rightsForm()}});
        const qint64 right = id(db, QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                                   " Security_Right_Type) VALUES (:p, 'New', 'New', 2) RETURNING Security_Right_id"),
                                {{QStringLiteral("p"), form}});
        db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                               " VALUES (:u, :r, 1)"),
                {{QStringLiteral("u"), o.user}, {QStringLiteral("r"), right}});
        // The rights were written with plain SQL, so the change is announced by hand, before the
        // first issue() asks for them.
        kovira::rightsChanged();
        o.publisher = id(db, QStringLiteral("INSERT INTO GiftsCertsPublishers (GiftCertPublisher_Title) VALUES ('bench') RETURNING GiftCertPublisher_id"));
    });
    return o;
}

Database &connection(const std::string &engine) { return bench::connectionOf(engine, engines, ids, populate); }

// Deletes the certificates of the whole table, not only those of the bench publisher.
void clear(Database &db) { db.transaction(Database::Mode::Write, [&] { db.exec(QStringLiteral("DELETE FROM GiftsCerts")); }); }

void layer(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    giftcerts::IssueRequest r;
    r.counter = kCount;
    r.value = QStringLiteral("20");
    r.startDate = QDate(2026, 1, 1);
    r.endDate = QDate(2026, 12, 31);
    r.publisherId = o.publisher;
    r.title = QStringLiteral("bench");
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from an empty table, outside the clock; otherwise later rounds would
        // insert into an ever larger unique index.
        clear(db);
        state.ResumeTiming();
        // Any result other than 1 counts as a refusal, so a quick refusal is reported as an error
        // and not as a fast time.
        if (giftcerts::issue(db, o.user, r) != 1)
            state.SkipWithError("the issue was refused");
    }
}

void bare(benchmark::State &state, const std::string &engine)
{
    Database &db = connection(engine);
    const Ids &o = ids[engine];
    giftcerts::SystemRandom source;
    QStringList codes;
    // Repeated codes are dropped here because the unique index would reject the second one. The
    // search through the list is slow for 10,000 codes, but it runs before the timed loop. The
    // same codes serve every round, since clear() removes them in between.
    while (codes.size() < kCount) {
        const QString c = giftcerts::drawCode(source);
        if (!codes.contains(c))
            codes << c;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clear(db);
        state.ResumeTiming();
        QSqlQuery q(db.connection());
        // The transaction is opened and closed with plain SQL on the connection, without the
        // Database layer that the other side goes through.
        q.exec(QStringLiteral("BEGIN"));
        // Prepared once per round and then only bound again. The status is the literal 1, which
        // leaves seven placeholders, bound as 0 to 6.
        q.prepare(QStringLiteral("INSERT INTO GiftsCerts (GiftCert_Code, GiftCert_Title, GiftCert_GiftCertStatus_id, GiftCert_GiftCertPublisher_id,"
                                 " GiftCert_CreateDate, GiftCert_StartDate, GiftCert_EndDate, GiftCert_Value) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"));
        for (const QString &c : codes) {
            q.bindValue(0, c);
            q.bindValue(1, QStringLiteral("bench"));
            q.bindValue(2, o.publisher);
            // SQLite has no date type, so it gets ISO text such as 2026-01-01, while PostgreSQL
            // gets a real date.
            q.bindValue(3, db.engine() == Engine::SQLite ? QVariant(QDate::currentDate().toString(Qt::ISODate)) : QVariant(QDate::currentDate()));
            q.bindValue(4, db.engine() == Engine::SQLite ? QVariant(QStringLiteral("2026-01-01")) : QVariant(QDate(2026, 1, 1)));
            q.bindValue(5, db.engine() == Engine::SQLite ? QVariant(QStringLiteral("2026-12-31")) : QVariant(QDate(2026, 12, 31)));
            q.bindValue(6, QStringLiteral("20.00"));
            if (!q.exec()) {
                state.SkipWithError(q.lastError().text().toStdString().c_str());
                // This leaves only the loop over the codes. The COMMIT below still runs, so the
                // connection is not left inside an open transaction.
                break;
            }
        }
        QSqlQuery(db.connection()).exec(QStringLiteral("COMMIT"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // Each lambda keeps its own copy of the name, as it runs long after this loop has ended.
        const std::string engine = name;
        // A fixed iteration count becomes part of the reported name, as in
        // issue/<engine>/iterations:5. The lookup after the run spells out that ending, so the two
        // must change together.
        benchmark::RegisterBenchmark(("issue/" + engine).c_str(), [engine](benchmark::State &st) { layer(st, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("bare_issue/" + engine).c_str(), [engine](benchmark::State &st) { bare(st, engine); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d certificates in one call\n%-9s %10s %10s %6s\n", kCount, "engine", "issue ms", "bare ms", "ratio");
    for (const auto &[name, settings] : engines) {
        const double l = timings["issue/" + name + "/iterations:5"], b = timings["bare_issue/" + name + "/iterations:5"];
        // A name that did not run, for example because of a filter on the command line, reads as 0
        // from the map. The test skips that line and avoids dividing by zero.
        if (b > 0)
            std::printf("%-9s %10.2f %10.2f %6.2f\n", name.c_str(), l / 1e6, b / 1e6, l / b);
    }
    std::fflush(stdout);
    // Connections are closed while the application object and the temporary folder still exist;
    // both go away when main() returns.
    bench::closeConnections();
    benchmark::Shutdown();
    return 0;
}
