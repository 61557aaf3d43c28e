// Converting a 1,000-line document through the launcher chain: one client round trip
// (VoucherLaunch_ConvertMultiple: header copy, line copy, related-document marks in one
// transaction) beside the same work as separate calls (header copy, then line copy).
//   bench_launch                                    SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_launch   also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

// Sets both how many lines populate writes and how many the one-call conversion must report.
constexpr int kLines = 1000;
std::map<std::string, ConnectionSettings> engines;
// Filled by the reporter under the benchmark's name, such as chain/ followed by the engine, in
// nanoseconds.
std::map<std::string, double> timings;

struct Seed {
    qint64 user = 0, voucher = 0;
};

// Runs a statement that yields one id, here the INSERT ... RETURNING ones. A null result becomes
// 0.
qint64 id(Database &db, const QString &sql, const Binds &b = {}) { return db.scalar(sql, b).toLongLong(); }

// Builds a new company with one shop, one user and one document of kLines lines. It looks for no
// earlier data, so chain keeps the result and calls it once per database.
Seed populate(Database &db)
{
    Schema::upgrade(db);
    Seed s;
    const qint64 company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id"));
    // The shop code, like the user name below, carries the company id (B7 and bench7 for company
    // 7), so repeated runs against a lasting PostgreSQL database do not reuse a name.
    const qint64 shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, :code, 'Κεντρικό') RETURNING shop_id"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("code"), QStringLiteral("B%1").arg(company)}});
    s.user = id(db,
                QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id)"
                               " VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                {{QStringLiteral("c"), company}, {QStringLiteral("u"), QStringLiteral("bench%1").arg(company)}, {QStringLiteral("s"), shop}});
    const qint64 code = id(db, QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut) VALUES (:c, 1, 'ΤΔΑ')"
                                              " RETURNING vouchercode_id"),
                           {{QStringLiteral("c"), company}});
    s.voucher = id(db, QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date) VALUES (:c, :code, 1, :d)"
                                      " RETURNING Voucher_id"),
                   {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}, {QStringLiteral("d"), QDate(2024, 1, 1)}});
    // Groups the thousand line inserts into one commit.
    db.transaction(Database::Mode::Write, [&] {
        db.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), s.voucher}});
        // Products and static ids run from 1 to 1000, so each line is distinct.
        for (int i = 0; i < kLines; ++i)
            db.exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity,"
                                   " voucherdetail_finalPrice, voucherdetail_convertedQ, VoucherDetail_StaticID) VALUES (:v, :p, 5, 50, 1, :st)"),
                    {{QStringLiteral("v"), s.voucher}, {QStringLiteral("p"), i + 1}, {QStringLiteral("st"), i + 1}});
    });
    return s;
}

// Puts the database back to its state before a conversion: the user's temporary lines go, then the
// vouchers in mode 1. The seeded document has to survive, since the next iteration converts it
// again.
void cleanUp(Database &db, const Seed &s)
{
    db.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), s.user}});
    db.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_myMode = 1"));
}

// Opens its own connection and seeds the data before the loop, so neither is timed. oneCall
// selects the launcher procedure or the two separate calls.
void chain(benchmark::State &st, const ConnectionSettings &settings, bool oneCall)
{
    std::unique_ptr<Database> db = Database::open(settings);
    // Google Benchmark may enter this function several times while it settles on an iteration
    // count. The static map keeps the seed across those entries and shares it between the chain
    // and steps cases of one database.
    static std::map<std::string, Seed> seeds;
    const std::string key = settings.database.toStdString();
    if (!seeds.count(key))
        seeds[key] = populate(*db);
    const Seed s = seeds[key];
    const QString list = QStringLiteral("(%1)").arg(s.voucher);
    for (auto _ : st) {
        if (oneCall) {
            const ProcResult r = db->call(QStringLiteral("VoucherLaunch_ConvertMultiple"),
                                          {{QStringLiteral("@User_id"), s.user}, {QStringLiteral("@Voucher_IDs"), list}});
            // Guards the measurement: a conversion that copied fewer or more lines would give a
            // meaningless time.
            if (r.output(QStringLiteral("@RowNumber")).toInt() != kLines)
                st.SkipWithError("the chain copied the wrong number of lines");
        } else {
            // The second call needs the new document's id from the first, so the two cannot be
            // reordered or merged on the client.
            const qint64 n = db->call(QStringLiteral("Voucher_MultipleDuplicate"),
                                      {{QStringLiteral("@User_id"), s.user}, {QStringLiteral("@Voucher_id"), list}, {QStringLiteral("@Type"), 2}})
                                 .output(QStringLiteral("@NewVoucher_id"))
                                 .toLongLong();
            db->call(QStringLiteral("Voucher_MultipleEdit"),
                     {{QStringLiteral("@User_id"), s.user}, {QStringLiteral("@Voucher_id"), list}, {QStringLiteral("@New_Voucher_ID"), n}, {QStringLiteral("@Type"), 2}});
        }
        // Cleaning is kept out of the measured time, yet must happen in each iteration, or the
        // temporary lines would pile up and slow later ones.
        st.PauseTiming();
        cleanUp(*db, s);
        st.ResumeTiming();
    }
    // Stated from the branch taken, not measured.
    st.counters["round_trips"] = oneCall ? 1 : 2;
    st.counters["lines"] = kLines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A named copy that the lambdas capture by value, as they run later, after this loop has
        // ended.
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("chain/" + name).c_str(), [s](benchmark::State &st) { chain(st, s, true); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("steps/" + name).c_str(), [s](benchmark::State &st) { chain(st, s, false); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    // Without this reporter timings would stay empty and the summary would print zeros.
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Dividing by 1e6 turns nanoseconds into milliseconds: 2,500,000 prints as 2.5. A case left
    // out by a filter has no entry and shows 0.0.
    for (const auto &[name, settings] : engines)
        std::printf("%s: %d lines converted in one call %.1f ms (separate calls %.1f ms)\n", name.c_str(), kLines,
                    timings["chain/" + name] / 1e6, timings["steps/" + name] / 1e6);
    return 0;
}
