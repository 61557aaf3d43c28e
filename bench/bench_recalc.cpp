// Recalculating a document of 2,000 lines: the pure recalculation over the lines, and the
// same through the procedures (read the scratch lines, price them, write back those that
// changed, return the totals), with the totals procedure alone beside it.
//   bench_recalc                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_recalc    also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/calc/DocumentRecalc.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace kovira;
using namespace kovira::docs;

namespace {

constexpr int LineCount = 2000;

struct LineInput {
    Money price, quantity, discount, vat;
    bool typed = false;
    Money typedValue;
};

std::vector<LineInput> inputs()
{
    std::mt19937 rng(2000);
    std::uniform_int_distribution<int> cents(1, 99999), qty(1, 5000), pick(0, 99);
    const int rates[] = {0, 6, 13, 24};
    const int discounts[] = {0, 5, 10, 15};
    std::vector<LineInput> out(LineCount);
    for (LineInput &l : out) {
        l.price = Money::fromRaw(qint64(cents(rng)) * 100);
        l.quantity = Money::fromRaw(qint64(qty(rng)) * 100);
        l.discount = Money(discounts[pick(rng) % 4]);
        l.vat = Money(rates[pick(rng) % 4]);
        l.typed = pick(rng) < 10;
        l.typedValue = Money::fromRaw(qint64(cents(rng)) * 100);
    }
    return out;
}

std::vector<VoucherDetailLine> pureLines()
{
    std::vector<VoucherDetailLine> lines;
    int id = 0;
    for (const LineInput &in : inputs()) {
        VoucherDetailLine l;
        l.VoucherDetail_id = ++id;
        l.VoucherDetail_Product_id = id;
        l.VoucherDetail_ProductPrice = in.price;
        l.VoucherDetail_Quantity = in.quantity;
        l.VoucherDetail_DiscountPercentage = in.discount;
        l.VoucherDetail_VatState_Percentage = in.vat;
        if (in.typed) {
            l.VoucherDetail_CalcFrom = QStringLiteral("1");
            l.VoucherDetail_FinalPrice = in.typedValue;
        }
        lines.push_back(l);
    }
    return lines;
}

void pure(benchmark::State &state, bool gross)
{
    const std::vector<VoucherDetailLine> start = pureLines();
    LineCalcSettings s;
    s.VoucherCode_OnValidateVatCalculate = gross;
    int flip = 0;
    for (auto _ : state) {
        std::vector<VoucherDetailLine> lines = start;
        s.voucher_discount = Money(flip++ % 2 ? 5 : 0);
        benchmark::DoNotOptimize(RecalcDocument(lines, s));
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * LineCount, benchmark::Counter::kIsRate);
}

struct Seeded {
    std::unique_ptr<Database> db;
    qint64 user = 0, code = 0;
    QString slot;
};

Seeded seed(const ConnectionSettings &settings)
{
    Seeded d;
    d.db = Database::open(settings);
    Schema::upgrade(*d.db);
    Database &db = *d.db;
    const qint64 company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id")).toLongLong();
    d.user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                      " VALUES (:c, :u, 'x') RETURNING Security_User_id"),
                       {{QStringLiteral("c"), company}, {QStringLiteral("u"), QStringLiteral("bench_%1").arg(company)}})
                 .toLongLong();
    d.code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, VoucherCode_OnValidateVatCalculate)"
                                      " VALUES (:c, 1, 1) RETURNING vouchercode_id"),
                       {{QStringLiteral("c"), company}})
                 .toLongLong();
    d.slot = QStringLiteral("bench/1");
    db.transaction(Database::Mode::Write, [&] {
        int n = 0;
        for (const LineInput &in : inputs()) {
            db.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id,"
                                   " voucherdetail_quantity, voucherdetail_productprice, voucherdetail_discountpercentage,"
                                   " voucherdetail_vatstate_percentage, voucherdetail_calcFrom, voucherdetail_finalPrice)"
                                   " VALUES (:u, :s, :p, :q, :pr, :d, :v, :cf, :fp)"),
                    {{QStringLiteral("u"), d.user}, {QStringLiteral("s"), d.slot}, {QStringLiteral("p"), ++n},
                     {QStringLiteral("q"), QVariant::fromValue(in.quantity)}, {QStringLiteral("pr"), QVariant::fromValue(in.price)},
                     {QStringLiteral("d"), QVariant::fromValue(in.discount)}, {QStringLiteral("v"), QVariant::fromValue(in.vat)},
                     {QStringLiteral("cf"), in.typed ? QVariant(QStringLiteral("1")) : QVariant()},
                     {QStringLiteral("fp"), QVariant::fromValue(in.typed ? in.typedValue : Money())}});
        }
    });
    return d;
}

// Every iteration changes the document discount, so every line is written back.
void throughProcedure(benchmark::State &state, const ConnectionSettings &settings)
{
    Seeded d = seed(settings);
    int flip = 0;
    for (auto _ : state) {
        const ProcResult r = d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"),
                                        {{QStringLiteral("@User_id"), d.user}, {QStringLiteral("@Scratch_Key"), d.slot},
                                         {QStringLiteral("@VoucherCode_id"), d.code},
                                         {QStringLiteral("@Voucher_discount"), QVariant::fromValue(Money(flip++ % 2 ? 5 : 0))}});
        benchmark::DoNotOptimize(r.returnValue);
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * LineCount, benchmark::Counter::kIsRate);
}

// Nothing changed since the last recalculation: read, price and compare only.
void unchanged(benchmark::State &state, const ConnectionSettings &settings)
{
    Seeded d = seed(settings);
    const Params params{{QStringLiteral("@User_id"), d.user}, {QStringLiteral("@Scratch_Key"), d.slot}, {QStringLiteral("@VoucherCode_id"), d.code}};
    d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"), params);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"), params).returnValue);
}

void sumOnly(benchmark::State &state, const ConnectionSettings &settings)
{
    Seeded d = seed(settings);
    d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"),
               {{QStringLiteral("@User_id"), d.user}, {QStringLiteral("@Scratch_Key"), d.slot}, {QStringLiteral("@VoucherCode_id"), d.code}});
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->call(QStringLiteral("Voucher_SumDetailsTemp"),
                                            {{QStringLiteral("@User_id"), d.user}, {QStringLiteral("@Scratch_Key"), d.slot}})
                                     .returnValue);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    benchmark::RegisterBenchmark("pure/gross", [](benchmark::State &st) { pure(st, true); })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pure/net", [](benchmark::State &st) { pure(st, false); })->Unit(benchmark::kMillisecond);
    for (const auto &[name, settings] : bench::engines(dir)) {
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("procedure/" + name).c_str(), [s](benchmark::State &st) { throughProcedure(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("procedure_unchanged/" + name).c_str(), [s](benchmark::State &st) { unchanged(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("sum/" + name).c_str(), [s](benchmark::State &st) { sumOnly(st, s); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
