// A procedure call that writes a header and 10 lines, against the same statements run
// bare on the same engine. Prints the layer's overhead as a ratio.
//   bench_procedures                       SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_procedures   also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <map>

using namespace kovira;

namespace {

// Times a document of one header and ten lines written through a named procedure, then the same
// SQL run on a plain Qt connection, and finally numbered postings from several threads at once.
// For each engine, main registers the three cases. Each case builds its tables in prepared before
// its timed loop starts, so setup stays out of the figures. The reporter leaves the times in a
// shared map, and main divides layer by bare only after the run has filled it.
const char *tables = "CREATE TABLE BenchHeaders (Header_id {{ID}}, Header_number INTEGER NOT NULL, Header_total {{MONEY}});\n"
                     "CREATE TABLE BenchLines (Line_id {{ID}}, Line_Header_id INTEGER NOT NULL, Line_no INTEGER NOT NULL,\n"
                     "  Line_qty {{QTY}}, Line_price {{MONEY}});\n";

// RETURNING hands back the new id in the same statement. Both procedures and the bare loop use
// this text, so the two sides send the same SQL.
const QString insertHeader = QStringLiteral("INSERT INTO BenchHeaders (Header_number, Header_total) VALUES (:n, :t) RETURNING Header_id");
const QString insertLine = QStringLiteral("INSERT INTO BenchLines (Line_Header_id, Line_no, Line_qty, Line_price) VALUES (:h, :l, :q, :p)");

// db->call names this procedure by a string, so the name here and the one in layer must stay
// equal. The amounts agree with each other: 10 lines x 2 x 6.1725 = 123.45, written as raw 1234500
// because raw money carries four decimals.
KOVIRA_PROCEDURE(BenchInsertDocument, true,
                 (QList<ParamSpec>{required(QStringLiteral("@Number"), QMetaType::Int), out(QStringLiteral("@Header_id"), QMetaType::LongLong)}),
                 [](ProcContext &ctx) {
                     // The header has to go in first, since its returned id is bound into each
                     // line below.
                     const QVariant id = ctx.scalar(insertHeader, {{QStringLiteral("n"), ctx.param(QStringLiteral("@Number"))},
                                                                   {QStringLiteral("t"), QVariant::fromValue(Money::fromRaw(1234500))}});
                     for (int l = 1; l <= 10; ++l)
                         ctx.exec(insertLine, {{QStringLiteral("h"), id}, {QStringLiteral("l"), l},
                                               {QStringLiteral("q"), QVariant::fromValue(Money(2))},
                                               {QStringLiteral("p"), QVariant::fromValue(Money::fromRaw(61725))}});
                     ctx.setOutput(QStringLiteral("@Header_id"), id);
                     return 1;
                 });

// Counter first, then the document: the shape every numbered posting takes.
KOVIRA_PROCEDURE(BenchNumberedDocument, true, (QList<ParamSpec>{out(QStringLiteral("@Number"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // RETURNING sees the row after the update, so subtracting 1 gives the number
                     // just taken: a counter at 1 becomes 2 and the document gets 1. Callers all
                     // update this one row, which is where concurrent postings collide.
                     const QVariant n = ctx.scalar(QStringLiteral("UPDATE BenchCounter SET Counter_next = Counter_next + 1 "
                                                                  "RETURNING Counter_next - 1"));
                     const QVariant id = ctx.scalar(insertHeader, {{QStringLiteral("n"), n},
                                                                   {QStringLiteral("t"), QVariant::fromValue(Money::fromRaw(1234500))}});
                     for (int l = 1; l <= 5; ++l)
                         ctx.exec(insertLine, {{QStringLiteral("h"), id}, {QStringLiteral("l"), l},
                                               {QStringLiteral("q"), QVariant::fromValue(Money(2))},
                                               {QStringLiteral("p"), QVariant::fromValue(Money::fromRaw(61725))}});
                     // The number goes back through the output parameter; the return value is a
                     // plain 1.
                     ctx.setOutput(QStringLiteral("@Number"), n);
                     return 1;
                 });

// Filled once at the start of main, then read when the cases are registered and again for the
// closing report.
std::map<std::string, ConnectionSettings> engines;
std::map<std::string, double> timings; // name -> ns per iteration

// Returns an open connection with empty bench tables, owned by the caller. Anything an earlier
// case or run left in them is dropped.
std::unique_ptr<Database> prepared(const ConnectionSettings &s)
{
    auto db = Database::open(s);
    Schema::upgrade(*db);
    db->execScript(QStringLiteral("DROP TABLE IF EXISTS BenchLines;\nDROP TABLE IF EXISTS BenchHeaders;"));
    // The double-brace markers in the template become column types for the engine whose number is
    // passed, so one text serves both databases.
    db->execScript(Schema::render(QString::fromLatin1(tables), int(db->engine())));
    return db;
}

// The library may call this function several times while it settles on an iteration count, and
// each call starts again from fresh tables and number 1.
void layer(benchmark::State &state, const ConnectionSettings &s)
{
    auto db = prepared(s);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->call(QStringLiteral("BenchInsertDocument"), {{QStringLiteral("@Number"), ++n}}).returnValue);
    // Read after the loop, so it covers the calls this connection made, not one iteration.
    state.counters["retries"] = double(db->retryCount());
}

void bare(benchmark::State &state, const ConnectionSettings &s)
{
    // The holder must outlive the loop: the connection handle and the four queries below work on
    // the database it owns.
    auto holder = prepared(s);
    QSqlDatabase c = holder->connection();
    const bool sqlite = s.engine == Engine::SQLite;
    QSqlQuery begin(c), commit(c), header(c), line(c);
    // Preparing outside the loop means the two inserts are parsed once and only bound and run per
    // document.
    header.prepare(insertHeader);
    line.prepare(insertLine);
    int n = 0;
    for (auto _ : state) {
        // IMMEDIATE takes SQLite's write lock at the start instead of at the first insert;
        // PostgreSQL gets its strictest isolation level.
        begin.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
        header.bindValue(QStringLiteral(":n"), ++n);
        // SQLite is given a floating-point number and PostgreSQL a decimal text with four places,
        // so the same amount reaches each engine in a form its column takes.
        header.bindValue(QStringLiteral(":t"), sqlite ? QVariant(123.45) : QVariant(QStringLiteral("123.4500")));
        header.exec();
        header.next();
        const QVariant id = header.value(0);
        // Ends the RETURNING result but keeps the statement prepared. Left open, it would still be
        // active when COMMIT runs.
        header.finish();
        for (int l = 1; l <= 10; ++l) {
            line.bindValue(QStringLiteral(":h"), id);
            line.bindValue(QStringLiteral(":l"), l);
            line.bindValue(QStringLiteral(":q"), sqlite ? QVariant(2.0) : QVariant(QStringLiteral("2.0000")));
            line.bindValue(QStringLiteral(":p"), sqlite ? QVariant(6.1725) : QVariant(QStringLiteral("6.1725")));
            line.exec();
        }
        // A refused commit marks the case as failed with the driver's message instead of letting
        // its time stand as a result.
        if (!commit.exec(QStringLiteral("COMMIT")))
            state.SkipWithError(commit.lastError().text().toStdString().c_str());
    }
}

// Several workstations posting on one numbering series at once: throughput and how many
// transactions had to be retried.
void concurrent(benchmark::State &state, const ConnectionSettings &s)
{
    {
        // This connection lives only inside the braces, so it is closed before the worker threads
        // open theirs.
        auto db = prepared(s);
        // The single row starts at 1, which becomes the first document's number.
        db->execScript(QStringLiteral("DROP TABLE IF EXISTS BenchCounter;\nCREATE TABLE BenchCounter (Counter_next INTEGER NOT NULL);\n"
                                      "INSERT INTO BenchCounter VALUES (1);"));
    }
    const int clients = int(state.range(0));
    const int perClient = 200;
    // Atomic because the worker threads add to both while the others are still running.
    std::atomic<qint64> retries{0}, failures{0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&] {
                // A Qt database connection may be used only in the thread that created it, so each
                // worker opens its own.
                auto db = Database::open(s);
                for (int i = 0; i < perClient; ++i) {
                    try {
                        db->call(QStringLiteral("BenchNumberedDocument"));
                    } catch (const DbError &) {
                        // A failed posting is counted and the worker carries on with the next one.
                        // An exception leaving the thread function would end the whole program.
                        ++failures;
                    }
                }
                retries += db->retryCount();
            });
        // Joining comes before the totals are read and before the vector is destroyed, since
        // destroying a running thread object terminates the process.
        for (auto &t : threads)
            t.join();
    }
    // With 8 clients, 200 calls each and one iteration this is 1600, so 80 retries would show as
    // 5%.
    const double docs = double(state.iterations()) * clients * perClient;
    state.counters["docs/s"] = benchmark::Counter(docs, benchmark::Counter::kIsRate);
    state.counters["retry%"] = 100.0 * double(retries) / docs;
    state.counters["failed"] = double(failures);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must stay in scope until the benchmarks have run: the folder and the SQLite file in it are
    // removed when it is destroyed.
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("layer/" + name).c_str(), [s](benchmark::State &st) { layer(st, s); });
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [s](benchmark::State &st) { bare(st, s); });
        // The work happens in other threads, so wall-clock time is used; the main thread's own CPU
        // time would show almost nothing.
        benchmark::RegisterBenchmark(("concurrent/" + name).c_str(), [s](benchmark::State &st) { concurrent(st, s); })
            ->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        const double l = timings["layer/" + name], b = timings["bare/" + name];
        // A case that was filtered out on the command line has no entry and reads as 0, so its
        // line is skipped. Times are in nanoseconds: 300000 against 200000 prints 300.0 us, 200.0
        // us and ratio 1.50.
        if (b > 0)
            std::printf("%s: layer %.1f us, bare %.1f us per document, ratio %.2f\n", name.c_str(), l / 1000, b / 1000, l / b);
    }
    benchmark::Shutdown();
    return 0;
}
