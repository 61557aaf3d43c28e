// The recalculation window's company-wide tools, each beside its bare baseline: a year's
// stock valuation (12 set-based month passes) of 10,000 products in 5 storages over
// 1,000,000 movements beside one bare aggregate over the same movements (goal: within 2x);
// the company's customer rebuild over 1,000,000 ledger rows beside the bare grouped query
// (goal: within 1.5x); the flagged loop over 5,000 products (one transaction per product)
// beside the same procedure calls run bare (goal: within 1.2x). KOVIRA_BENCH_RECALC_SCALE
// divides the sizes (10 for a quick run).
//
// Recalculating a document of 2,000 lines: the pure recalculation over the lines, and the
// same through the procedures (read the scratch lines, price them, write back those that
// changed, return the totals), with the totals procedure alone beside it.
//   bench_recalc                                     SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_recalc    also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/procedures/calc/DocumentRecalc.h"

#include "core/model/session/Session.h"
#include "stock/ui/TRecalc_form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace kovira;
using namespace kovira::docs;

namespace {

// Shared by the in-memory lines, the seeded scratch rows and the lines/s counters. The counters
// multiply iterations by this number, so each run has to price exactly this many lines.
constexpr int LineCount = 2000;

// One generated document line in a neutral form, which pureLines turns into structs and seed into
// table rows. typedValue carries a number even when typed is false, and both readers then ignore
// it.
struct LineInput {
    Money price, quantity, discount, vat;
    bool typed = false;
    Money typedValue;
};

// The fixed seed makes every call in a build return the same 2,000 lines, so the pure run and the
// procedure runs price identical documents and their times can be compared.
std::vector<LineInput> inputs()
{
    std::mt19937 rng(2000);
    std::uniform_int_distribution<int> cents(1, 99999), qty(1, 5000), pick(0, 99);
    const int rates[] = {0, 6, 13, 24};
    const int discounts[] = {0, 5, 10, 15};
    std::vector<LineInput> out(LineCount);
    for (LineInput &l : out) {
        // Draws are whole multiples of 100 raw units: a draw of 12345 becomes raw 1234500. The
        // cast to qint64 comes before the multiplication, so the product is formed in 64 bits.
        l.price = Money::fromRaw(qint64(cents(rng)) * 100);
        l.quantity = Money::fromRaw(qint64(qty(rng)) * 100);
        // pick yields 0 to 99, and 100 divides evenly by 4, so each of the four table entries is
        // equally likely. A table of another length needs the 4 changed with it.
        l.discount = Money(discounts[pick(rng) % 4]);
        l.vat = Money(rates[pick(rng) % 4]);
        // 10 of the 100 possible draws pass, so about 200 of the 2,000 lines carry a typed value.
        l.typed = pick(rng) < 10;
        // Drawn for untyped lines too, so changing the share of typed lines leaves the prices and
        // quantities of the lines after them as they were.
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
        // A typed line needs both fields: the mark "1" and the final price it goes with. Untyped
        // lines keep the struct's defaults, where seed writes NULL and zero.
        if (in.typed) {
            l.VoucherDetail_CalcFrom = QStringLiteral("1");
            l.VoucherDetail_FinalPrice = in.typedValue;
        }
        lines.push_back(l);
    }
    return lines;
}

// Times RecalcDocument with no database involved. gross sets the VAT switch of the settings, and
// seed stores that switch as 1, so the gross run is the one to hold against the procedure runs.
void pure(benchmark::State &state, bool gross)
{
    const std::vector<VoucherDetailLine> start = pureLines();
    LineCalcSettings s;
    s.VoucherCode_OnValidateVatCalculate = gross;
    int flip = 0;
    for (auto _ : state) {
        // A fresh copy per iteration makes each recalculation start from the unpriced lines
        // instead of the previous result. The copy is inside the timed loop, so its cost is part
        // of the reported figure.
        std::vector<VoucherDetailLine> lines = start;
        // The document discount alternates 0, 5, 0, 5, the same pattern throughProcedure passes.
        s.voucher_discount = Money(flip++ % 2 ? 5 : 0);
        benchmark::DoNotOptimize(RecalcDocument(lines, s));
    }
    // kIsRate divides the total by the measured time: 500 iterations make 1,000,000 lines, which
    // over 2 seconds reads as 500,000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * LineCount, benchmark::Counter::kIsRate);
}

// What a procedure benchmark needs to address its scratch lines: user and slot select the rows,
// and code names the voucher code. It owns the connection, so the database closes when the
// benchmark function returns.
struct Seeded {
    std::unique_ptr<Database> db;
    qint64 user = 0, code = 0;
    QString slot;
};

// Opens and upgrades the database, then adds a new company, user, voucher code and 2,000 scratch
// lines. Callers run it before their timed loop, so none of this is measured. The library may call
// a benchmark function several times while it settles the iteration count, and each call seeds
// again.
Seeded seed(const ConnectionSettings &settings)
{
    Seeded d;
    d.db = Database::open(settings);
    Schema::upgrade(*d.db);
    Database &db = *d.db;
    const qint64 company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id")).toLongLong();
    // The company id goes into the username, for example bench_7 for company 7, so repeated
    // seeding of one database gives each user a different name.
    d.user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                      " VALUES (:c, :u, 'x') RETURNING Security_User_id"),
                       {{QStringLiteral("c"), company}, {QStringLiteral("u"), QStringLiteral("bench_%1").arg(company)}})
                 .toLongLong();
    d.code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, VoucherCode_OnValidateVatCalculate)"
                                      " VALUES (:c, 1, 1) RETURNING vouchercode_id"),
                       {{QStringLiteral("c"), company}})
                 .toLongLong();
    // The slot text is the same for every seeding. Rows from different seedings stay apart through
    // the user id, so both have to be passed to the procedures.
    d.slot = QStringLiteral("bench/1");
    // One transaction around all the inserts avoids a separate commit for each of the 2,000 lines,
    // which would dominate the set-up time.
    db.transaction(Database::Mode::Write, [&] {
        int n = 0;
        for (const LineInput &in : inputs()) {
            // Product ids are simply 1 to 2000, as in pureLines, and no Products rows are created
            // for them here. An untyped line stores NULL in voucherdetail_calcFrom and zero as its
            // final price.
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
        // The discount is 0 on even passes and 5 on odd ones. With a constant value, later passes
        // would find the rows already priced and measure what unchanged measures.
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
    // This untimed call prices and stores the lines. The timed calls must reuse the very same
    // parameters, since a different discount or code would bring write-backs into the measurement.
    d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"), params);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->call(QStringLiteral("Voucher_RecalcDetailsTemp"), params).returnValue);
}

// Times the totals procedure alone. The one recalculation before the loop fills in the line
// values, so the sums run over priced rows and not over the raw inputs.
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

// ---- the recalculation window's tools ---------------------------------------------------

int scaled(int n)
{
    // An unset or non-numeric variable reads as 0, and qMax lifts that, like a negative value, to
    // 1, which means full size.
    const int scale = qMax(1, qEnvironmentVariableIntValue("KOVIRA_BENCH_RECALC_SCALE"));
    // Integer division rounds down: at scale 10, 5,000 becomes 500. The lower bound of 1 keeps a
    // large scale from producing empty tables or a modulo by zero in the fill.
    return qMax(1, n / scale);
}

// The company and sizes the tool benchmarks share. Products are addressed as firstProduct up to
// firstProduct + products, which relies on their ids being consecutive.
struct ToolsData {
    bench::BenchCompany o;
    qint64 firstProduct = 0, firstCustomer = 0;
    int products = 0, customers = 0, movements = 0, ledger = 0;
};

// One company of 10,000 products in 5 storages with 1,000,000 stock movements of 2025 and
// 1,000,000 ledger rows of 2,000 customers; kept between runs by the company's name.
ToolsData &toolsData(Database &db)
{
    // Keyed by the connection's address, so a Database has to stay open for as long as its entry
    // is used; main keeps each one until all cases have run. References into a std::map survive
    // later insertions, so the returned one stays valid.
    static std::map<const Database *, ToolsData> kept;
    ToolsData &d = kept[&db];
    if (d.o.company > 0)
        return d;
    d.products = scaled(10000);
    d.customers = scaled(2000);
    d.movements = scaled(1000000);
    d.ledger = scaled(1000000);
    // The size is part of the name, so a scale of 10 looks for "Recalc tools 100000" and does not
    // pick up the full-size company. Only the movement count is in it: after changing other sizes
    // or the fill, a database that already holds the company keeps its old rows.
    const QString name = QStringLiteral("Recalc tools %1").arg(d.movements);
    d.o = bench::findCompany(db, name);
    // Taken before createCompany overwrites d.o, because the answer is needed again after the
    // transaction.
    const bool fresh = d.o.company <= 0;
    // The company and its rows are committed together, so a later run that finds the name also
    // finds the rows filled in here.
    db.transaction(Database::Mode::Write, [&] {
        if (fresh) {
            d.o = bench::createCompany(db, name, 5);
            const bench::StockKinds kinds = bench::createStockKinds(db, d.o.company);
            // Copies the signs of flags 2 and 3 into further flags for the stock kinds just
            // created. It runs before the customer kind is inserted below, so that one keeps only
            // the flags it is given.
            db.exec(QStringLiteral("UPDATE Transactions SET transaction_flag4 = transaction_flag2, transaction_flag9 = transaction_flag2,"
                                   " transaction_flag5 = transaction_flag3, transaction_flag10 = transaction_flag3 WHERE Transaction_Company_ID = :c"),
                    {{QStringLiteral("c"), d.o.company}});
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) SELECT :c, 'R' || i, 'Είδος ' || i FROM (%1) AS n")
                        .arg(bench::numberSeries(db, d.products)),
                    {{QStringLiteral("c"), d.o.company}});
            // fillStockMovements gets the first id and a count, not a list, so it depends on the
            // single insert above having handed out consecutive ids.
            const qint64 first = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), d.o.company}}).toLongLong();
            // Offsets run from 0 to 364 days, so the last date is 31 December and every movement
            // stays inside 2025. The two engines need different date arithmetic for the same
            // result.
            bench::fillStockMovements(db, d.o, kinds, first, d.products, d.movements,
                                      db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                                    : QStringLiteral("DATE '2025-01-01' + (i % 365)"));
            // valuationBare filters on the year and groups by the month. In SQLite the month is
            // cut from the text: '2025-03-14' gives '03', stored as 3.
            db.exec(QStringLiteral("UPDATE StoragesTransactions SET StorageTransaction_Year = 2025, StorageTransaction_Month = %1,"
                                   " StorageTransaction_ShopStorage_ID = StorageTransaction_ShopStorage_ID WHERE StorageTransaction_Company_id = :c")
                        .arg(db.engine() == Engine::SQLite ? QStringLiteral("CAST(SUBSTR(StorageTransaction_Date, 6, 2) AS INTEGER)")
                                                           : QStringLiteral("CAST(EXTRACT(MONTH FROM StorageTransaction_Date) AS INTEGER)")),
                    {{QStringLiteral("c"), d.o.company}});
            // Splits each quantity by kind: 7 pieces of the incoming kind become import 7 and
            // export 0, and any other kind gives import 0 and export 7.
            db.exec(QStringLiteral("UPDATE StoragesTransactions SET StorageTransaction_ProductImportQuantity = CASE WHEN StorageTransaction_Transaction_ID = :in"
                                   " THEN StorageTransaction_ProductQuantity ELSE 0 END, StorageTransaction_ProductExportQuantity = CASE WHEN"
                                   " StorageTransaction_Transaction_ID = :in2 THEN 0 ELSE StorageTransaction_ProductQuantity END WHERE StorageTransaction_Company_id = :c"),
                    {{QStringLiteral("in"), kinds.in}, {QStringLiteral("in2"), kinds.in}, {QStringLiteral("c"), d.o.company}});
            // The '+' in flag1 and flag3 is what customersBare reads: flag3 counts the row's total
            // with sign +1, and flag1 makes the row a candidate for the highest transaction id.
            const qint64 debit = db.scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                          " transaction_description, transaction_flag0, transaction_flag1, transaction_flag3)"
                                                          " VALUES (:c, 1, 'ΤΔΑ', 'Πώληση', '+', '+', '+') RETURNING transaction_id"),
                                           {{QStringLiteral("c"), d.o.company}})
                                     .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                   " SELECT :c, 1, 'Λ' || i, 'Πελάτης ' || i FROM (%1) AS n").arg(bench::numberSeries(db, d.customers)),
                    {{QStringLiteral("c"), d.o.company}});
            const qint64 firstCustomer = db.scalar(QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c"),
                                                   {{QStringLiteral("c"), d.o.company}}).toLongLong();
            // i modulo the customer count deals the rows out evenly: 1,000,000 rows over 2,000
            // customers are 500 each. Values cycle from 1 to 50. The first arg call fills %1 and
            // %2 together, and the second fills the %3 that is left.
            db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                                   " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_TotalValue,"
                                   " CustomerTransaction_XrewshValue, CustomerTransaction_TzirosValue) SELECT :c, %2, CAST(:f AS INTEGER) + i % %3,"
                                   " CAST(:k AS INTEGER), CAST(:s AS INTEGER), 1 + i % 50, 1 + i % 50, 1 + i % 50 FROM (%1) AS n")
                        .arg(bench::numberSeries(db, d.ledger),
                             db.engine() == Engine::SQLite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                                                           : QStringLiteral("DATE '2025-01-01' + (i % 365)"))
                        .arg(d.customers),
                    {{QStringLiteral("c"), d.o.company}, {QStringLiteral("f"), firstCustomer}, {QStringLiteral("k"), debit}, {QStringLiteral("s"), d.o.storages.value(0)}});
        }
        // Runs for a kept company as well; the NOT EXISTS test stops a second row for 2025 on
        // later runs.
        db.exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year) SELECT 2025 WHERE NOT EXISTS (SELECT 1 FROM FiscalPeriods WHERE FiscalPeriod_Year = 2025)"));
    });
    // Read here and not in the fill, so that a company kept from an earlier run gets its first
    // product id too.
    d.firstProduct = db.scalar(QStringLiteral("SELECT MIN(product_id) FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), d.o.company}}).toLongLong();
    // Balances are computed once, after the fill is committed and outside any timed loop. A kept
    // company skips this call.
    if (fresh)
        db.call(QStringLiteral("Recalc_AllProductsBalances"), {{QStringLiteral("@User_id"), d.o.user}});
    return d;
}

// One iteration is the whole year, twelve calls in month order, to match the single aggregate over
// the year in valuationBare. Fetching the data before the loop keeps a first-time fill out of the
// timing.
void valuationYear(benchmark::State &state, Database &db)
{
    ToolsData &d = toolsData(db);
    for (auto _ : state)
        for (int month = 1; month <= 12; ++month)
            db.call(QStringLiteral("Recalc_ProductsValuations"), {{QStringLiteral("@User_id"), d.o.user}, {QStringLiteral("@Year"), 2025},
                                                                 {QStringLiteral("@Month"), month}, {QStringLiteral("@Type"), QStringLiteral("0,1")}});
}
// Grouping by product, storage and month covers the twelve months in one pass, up to 10,000 x 5 x
// 12 = 600,000 groups at full size. The rows are read back, so fetching them counts in the
// baseline.
void valuationBare(benchmark::State &state, Database &db)
{
    ToolsData &d = toolsData(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readAll(db, QStringLiteral("SELECT s.StorageTransaction_Product_ID, s.StorageTransaction_ShopStorage_ID,"
                                                                   " s.StorageTransaction_Month, SUM(s.StorageTransaction_ProductQuantity),"
                                                                   " SUM(s.StorageTransaction_NetValue) FROM StoragesTransactions s"
                                                                   " JOIN Transactions k ON k.transaction_id = s.StorageTransaction_Transaction_ID"
                                                                   " WHERE s.StorageTransaction_Company_id = :c AND s.StorageTransaction_Year = 2025"
                                                                   " GROUP BY 1, 2, 3"),
                                                {{QStringLiteral("c"), d.o.company}}));
}
// The procedure receives only the user id, while its baseline names the company directly. Both
// therefore depend on the user and company coming from the same ToolsData.
void customersRebuild(benchmark::State &state, Database &db)
{
    ToolsData &d = toolsData(db);
    for (auto _ : state)
        db.call(QStringLiteral("Recalc_AllCustomersTransactions"), {{QStringLiteral("@User_id"), d.o.user}});
}
// The bare grouped query: the same sums by the kinds' signs, read instead of written.
void customersBare(benchmark::State &state, Database &db)
{
    ToolsData &d = toolsData(db);
    QString sums;
    // Adds one signed sum per flag. A '+' counts the value as it is, '-' negates it, and anything
    // else, NULL included, gives 0. Each piece begins with a comma, so the text can follow the
    // last fixed column directly.
    for (int flag : {3, 4, 6, 7})
        sums += QStringLiteral(", SUM(t.CustomerTransaction_TotalValue * (CASE WHEN k.transaction_flag%1 = '+' THEN 1"
                               " WHEN k.transaction_flag%1 = '-' THEN -1 ELSE 0 END))").arg(flag);
    // The left join keeps ledger rows whose kind is absent; they still enter the plain sums and
    // add 0 to the signed ones. The text is built once, outside the timed loop.
    const QString sql = QStringLiteral("SELECT t.CustomerTransaction_Customer_ID, SUM(t.CustomerTransaction_XrewshValue - t.CustomerTransaction_PistwshValue),"
                                       " SUM(t.CustomerTransaction_XrewshValue), SUM(t.CustomerTransaction_PistwshValue), SUM(t.CustomerTransaction_TzirosValue),"
                                       " MAX(CASE WHEN k.transaction_flag1 = '+' THEN t.CustomerTransaction_id END),"
                                       " MAX(CASE WHEN k.transaction_flag2 = '+' THEN t.CustomerTransaction_id END)%1"
                                       " FROM CustomersTransactions t JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
                                       " LEFT JOIN Transactions k ON k.transaction_id = t.CustomerTransaction_Transaction_ID"
                                       " WHERE t.CustomerTransaction_Company_id = :c AND c.Customer_Company_ID = :c2 GROUP BY 1")
                            .arg(sums);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::readAll(db, sql, {{QStringLiteral("c"), d.o.company}, {QStringLiteral("c2"), d.o.company}}));
}
// The window's flagged loop over 5,000 products, beside the same two calls per product.
void flagged(benchmark::State &state, Database &db, bool throughWindow)
{
    ToolsData &d = toolsData(db);
    // At scale 10 this is 500 of 1,000 products. qMin keeps the range within the products that
    // exist when a large scale brings both numbers down to 1.
    const int n = qMin(d.products, scaled(5000));
    // The form takes its user and company from a session, so one is filled by hand without a
    // login. Both ids are narrowed to int and must fit.
    Session session;
    session.User_ID = int(d.o.user);
    session.Company_ID = int(d.o.company);
    for (auto _ : state) {
        state.PauseTiming();
        // Sets the flags anew before each pass, untimed, so every pass has the same n products to
        // do. With first id 1 and n = 5000, ids 1 to 5000 get 1 and the rest 0. The bare variant
        // does it too and starts from the same state.
        db.exec(QStringLiteral("UPDATE Products SET Product_Recalc = CASE WHEN product_id < :last THEN 1 ELSE 0 END WHERE product_company_id = :c"),
                {{QStringLiteral("last"), d.firstProduct + n}, {QStringLiteral("c"), d.o.company}});
        state.ResumeTiming();
        if (throughWindow) {
            // The form is built and destroyed inside the timed part, so that cost counts towards
            // the window's figure.
            TRecalc_form form(db, session);
            // An empty handler swallows the form's messages, so the run needs nobody at the
            // screen.
            form.tell = [](const QString &) {};
            form.Recalc_productsClick();
        } else {
            db.call(QStringLiteral("ClearOrphanMovements"), {{QStringLiteral("@User_id"), d.o.user}});
            // The same half-open id range as the flag update. Each product gets its two calls in
            // this order, after one clearing call for the whole pass.
            for (qint64 p = d.firstProduct; p < d.firstProduct + n; ++p) {
                const Params params{{QStringLiteral("@User_id"), d.o.user}, {QStringLiteral("@Product_id"), p}};
                db.call(QStringLiteral("Recalc_Products"), params);
                db.call(QStringLiteral("Recalc_ProductsBalances"), params);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt requires the application object before any widget, and the flagged case constructs a
    // form.
    QApplication app(argc, argv);
    // Declared before the databases so that it outlives them: their files are closed before the
    // folder is removed.
    QTemporaryDir dir;
    // KOVIRA_BENCH_KEEP: the SQLite database stays for a look afterwards.
    dir.setAutoRemove(!qEnvironmentVariableIsSet("KOVIRA_BENCH_KEEP"));
    {
        std::map<std::string, std::unique_ptr<Database>> dbs; // closed before the application ends
        std::vector<bench::Case> cases;
        // Wraps a benchmark that wants an open database into a case that is given only an engine
        // name. run is captured by value because the case is called long after add has returned;
        // dir and dbs are captured by reference and have to outlive runCases.
        auto add = [&](const char *name, std::function<void(benchmark::State &, Database &)> run) {
            cases.push_back({name, [&dir, &dbs, run](benchmark::State &st, const std::string &engine) {
                                 auto &db = dbs[engine];
                                 // Opened at the first case for an engine and shared by the later
                                 // ones. This also keeps the address stable that toolsData uses as
                                 // its key, so the company is prepared once per engine.
                                 if (!db) {
                                     db = Database::open(bench::engines(dir).at(engine));
                                     Schema::upgrade(*db);
                                 }
                                 run(st, *db);
                             }});
        };
        // These names are repeated in the pairs handed to runCases, so a rename has to be made in
        // both places.
        add("valuation_year", valuationYear);
        add("valuation_bare_aggregate", valuationBare);
        add("customers_rebuild", customersRebuild);
        add("customers_bare_grouped", customersBare);
        add("flagged_window", [](benchmark::State &st, Database &db) { flagged(st, db, true); });
        add("flagged_bare_calls", [](benchmark::State &st, Database &db) { flagged(st, db, false); });
        // Being set is enough, whatever the value. The tools then run alone and main returns from
        // here; otherwise the document benchmarks below run.
        if (qEnvironmentVariableIsSet("KOVIRA_BENCH_RECALC_TOOLS")) {
            // Printed only when the folder is kept, since otherwise the path is gone by the time
            // anyone could open it.
            if (!dir.autoRemove())
                std::printf("%s\n", qPrintable(dir.path()));
            // In each pair the tool comes first and its bare baseline second, in the order of the
            // goals in the title.
            const int rc = bench::runCases(argc, argv, bench::engines(dir), cases,
                                   {{"valuation_year", "valuation_bare_aggregate"},
                                    {"customers_rebuild", "customers_bare_grouped"},
                                    {"flagged_window", "flagged_bare_calls"}},
                                   QStringLiteral("Recalculation tools beside their bare baselines (goals 2.0, 1.5, 1.2)"));
            dbs.clear();
            return rc;
        }
    }
    benchmark::RegisterBenchmark("pure/gross", [](benchmark::State &st) { pure(st, true); })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pure/net", [](benchmark::State &st) { pure(st, false); })->Unit(benchmark::kMillisecond);
    for (const auto &[name, settings] : bench::engines(dir)) {
        // The lambdas run after this loop has ended, so each one carries its own copy of the
        // settings and no reference to the loop variable.
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("procedure/" + name).c_str(), [s](benchmark::State &st) { throughProcedure(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("procedure_unchanged/" + name).c_str(), [s](benchmark::State &st) { unchanged(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("sum/" + name).c_str(), [s](benchmark::State &st) { sumOnly(st, s); })->Unit(benchmark::kMillisecond);
    }
    // Takes the library's own options out of the arguments, and has to come before the run so that
    // filters and repetitions apply.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
