// Documents of 10 lines stored through VoucherInsert (checks, numbering, lines moved from
// the scratch slot, party ledger, one stock movement per line), beside a bare script that
// writes the same rows with prepared statements in one transaction on the same engine.
// The scratch lines and the header are written outside the timing on both sides. The bare
// script runs twice: without the product's monthly balance row and with it (one upsert per
// line, as the layer keeps it), so the row's cost per line stands apart.
//   bench_voucherinsert                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_voucherinsert  also PostgreSQL (database kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;

namespace {

std::map<std::string, ConnectionSettings> engines;
// Nanoseconds per document, keyed by the registered benchmark name and read back in main.
std::map<std::string, double> timings;

// The ids of one company's master data, made by seed and then only read. ledgerKind and stockKind
// are both rows of Transactions: the first is used for the customer's ledger, the second for the
// stock movements.
struct Seed {
    qint64 company = 0, shop = 0, storage = 0, user = 0, customer = 0, code = 0, ledgerKind = 0, stockKind = 0;
    // One scratch line is written per product, so the length of this list sets the number of lines
    // in a document.
    QList<qint64> products;
};

qint64 id(Database &db, const QString &sql, const Binds &b = {}) { return db.scalar(sql, b).toLongLong(); }

// Creates a fresh company with all that a document needs, in the order the ids depend on each
// other. It runs once for each call of a benchmark function, and the library may call one several
// times while it settles the iteration count, so companies add up in the same database.
Seed seed(Database &db)
{
    Seed s;
    s.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id"));
    s.shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Bench') RETURNING shop_id"),
                {{QStringLiteral("c"), s.company}});
    s.storage = id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Bench') RETURNING storage_ID"),
                   {{QStringLiteral("c"), s.company}, {QStringLiteral("s"), s.shop}});
    // The company id in the name keeps users of different seedings apart: company 7 gets bench7.
    s.user = id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id)"
                                   " VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                {{QStringLiteral("c"), s.company}, {QStringLiteral("u"), QStringLiteral("bench%1").arg(s.company)}, {QStringLiteral("s"), s.shop}});
    s.customer = id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code) VALUES (:c, 1, 'Λ1') RETURNING Customer_id"),
                    {{QStringLiteral("c"), s.company}});
    s.ledgerKind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_flag0, transaction_flag1,"
                                         " transaction_flag3, transaction_flag5) VALUES (:c, 1, '+', '+', '+', '+') RETURNING transaction_id"),
                      {{QStringLiteral("c"), s.company}});
    // This kind has transaction_type 3, against 1 for the ledger kind above.
    s.stockKind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_flag3) VALUES (:c, 3, '+')"
                                        " RETURNING transaction_id"),
                     {{QStringLiteral("c"), s.company}});
    // Ties the two kinds to the document code, so that VoucherInsert can reach them from the
    // voucher, while the bare script binds them directly.
    s.code = id(db, QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_storageTransaction_id,"
                                   " vouchercode_customerTransaction_id) VALUES (:c, 1, 'ΤΔΑ', :s, :l) RETURNING vouchercode_id"),
                {{QStringLiteral("c"), s.company}, {QStringLiteral("s"), s.stockKind}, {QStringLiteral("l"), s.ledgerKind}});
    // This row carries the number counter of the code in this shop. The bare script's counter
    // statement updates it and would return no number if it were absent.
    db.exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID) VALUES (:v, :s, :c)"),
            {{QStringLiteral("v"), s.code}, {QStringLiteral("s"), s.shop}, {QStringLiteral("c"), s.company}});
    // Ten products, as main divides by 10 to get the cost of a line. Codes carry the company id as
    // well: B7-0 to B7-9 for company 7.
    for (int i = 0; i < 10; ++i)
        s.products << id(db, QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_priceLastBuy) VALUES (:c, :p, 3) RETURNING product_id"),
                         {{QStringLiteral("c"), s.company}, {QStringLiteral("p"), QStringLiteral("B%1-%2").arg(s.company).arg(i)}});
    return s;
}

// The form's part: the header and ten scratch lines (net 10 × 2 × 6.17 = 123.40).
qint64 prepareDocument(Database &db, const Seed &s)
{
    qint64 v = 0;
    // Header and lines go in with one transaction, which is finished before the timed part opens
    // its own.
    db.transaction(Database::Mode::Write, [&] {
        // VAT is 24 percent of 123.40, 29.616 rounded to 29.62, and 123.40 + 29.62 = 153.02. The
        // bare script repeats the net and total as constants, so both places have to change
        // together. No document number is set here; numbering belongs to the timed work.
        v = id(db, QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_date, voucher_shopstorage_id, voucher_Customer_ID,"
                                  " voucher_netvalue, voucher_vatvalue, voucher_totalvalue) VALUES (:c, :code, :d, :s, :p, 123.4, 29.62, 153.02) RETURNING Voucher_id"),
               {{QStringLiteral("c"), s.company}, {QStringLiteral("code"), s.code}, {QStringLiteral("d"), QDate(2026, 6, 1)},
                {QStringLiteral("s"), s.storage}, {QStringLiteral("p"), s.customer}});
        // Each line is 2 × 6.17 = 12.34 net and, with 24 percent VAT, 15.30. The lines belong to
        // the user's scratch slot, so the previous document must have emptied it, or this one
        // would pick up 20 lines.
        for (qint64 p : s.products)
            db.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_product_id, voucherdetail_quantity,"
                                   " voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_finalPrice)"
                                   " VALUES (:v, :u, :p, 2, 6.17, 12.34, 24, 15.3)"),
                    {{QStringLiteral("v"), v}, {QStringLiteral("u"), s.user}, {QStringLiteral("p"), p}});
    });
    return v;
}

// The caller owns the returned database and gets the ids through s. The schema has to be brought
// up to date before seeding, since seed writes to its tables.
std::unique_ptr<Database> prepared(const ConnectionSettings &cs, Seed *s)
{
    auto db = Database::open(cs);
    Schema::upgrade(*db);
    *s = seed(*db);
    return db;
}

// Opening, upgrading and seeding happen once before the loop; inside it, the clock covers just the
// procedure call.
void layer(benchmark::State &state, const ConnectionSettings &cs)
{
    Seed s;
    auto db = prepared(cs, &s);
    for (auto _ : state) {
        // Every iteration needs a new document, because storing one uses up its scratch lines.
        // Pausing keeps that preparation out of the figure.
        state.PauseTiming();
        const qint64 v = prepareDocument(*db, s);
        state.ResumeTiming();
        // A return value of 1 means the document was stored; anything else marks the benchmark as
        // failed, so that a refusal is not reported as a fast run.
        const int rv = db->call(QStringLiteral("VoucherInsert"), {{QStringLiteral("@User_ID"), s.user}, {QStringLiteral("@Voucher_id"), v}}).returnValue;
        if (rv != 1)
            state.SkipWithError("VoucherInsert refused");
    }
    // kIsRate divides the count by the measured time, which turns the iterations into documents
    // per second.
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same rows by hand: counter, header, lines, scratch emptied, ledger row and figures,
// a stock row and the stock per line (and with `withMonthly` its monthly balance row), the
// balances on the header.
void bare(benchmark::State &state, const ConnectionSettings &cs, bool withMonthly)
{
    Seed s;
    // Declared before the statements and so destroyed after them: the connection stays open for as
    // long as a prepared query exists.
    auto holder = prepared(cs, &s);
    QSqlDatabase c = holder->connection();
    const bool sqlite = cs.engine == Engine::SQLite;
    // Prepares a statement once for the whole run, so the loop pays for binding and execution but
    // not for parsing. The pointer gives each query a fixed place to be reused from.
    auto q = [&](const QString &sql) {
        auto query = std::make_unique<QSqlQuery>(c);
        query->prepare(sql);
        return query;
    };
    // Reports a failed statement through state with the driver's own message, so it appears in the
    // benchmark's result.
    auto run = [&](QSqlQuery &query) {
        if (!query.exec())
            state.SkipWithError(query.lastError().text().toStdString().c_str());
    };
    // Transaction control is not prepared (PostgreSQL cannot prepare it).
    QSqlQuery control(c);
    // IMMEDIATE takes SQLite's write lock at the start rather than at the first write. PostgreSQL
    // runs at its strictest isolation level.
    const QString beginSql = sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
    // Advances the counter and reads it in one statement. RETURNING sees the new value, so
    // subtracting 1 gives the number for this document: a stored 5 becomes 6 and 5 is returned.
    auto counter = q(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = VoucherCodeShop_number + 1 WHERE VoucherCodeShop_VoucherCode_id = ?"
                                    " AND VoucherCodeShop_Shop_id = ? RETURNING VoucherCodeShop_number - 1"));
    auto header = q(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, Voucher_myMode = 0, voucher_number = ?, voucher_autoNumbered = 1 WHERE Voucher_id = ?"));
    // The first three placeholders are the voucher, user and storage written to every line; the
    // fourth picks the user's scratch lines. The ORDER BY inserts them in the order they were
    // entered.
    auto lines = q(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_storage_id, voucherdetail_product_id,"
                                  " voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_finalPrice)"
                                  " SELECT ?, ?, ?, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue,"
                                  " voucherdetail_vatstate_percentage, voucherdetail_finalPrice FROM VouchersDetailsTemp WHERE voucherdetail_user_id = ?"
                                  " ORDER BY VoucherDetail_id"));
    // Needs a pass of its own, because a line's id is known only once the row has been inserted.
    auto statics = q(QStringLiteral("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id WHERE voucherdetail_voucher_id = ?"));
    auto clear = q(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = ?"));
    // COALESCE lets a customer whose figures are still null start from 0. The balance grows by the
    // total and the turnover by the net: after two documents they stand 306.04 and 246.80 higher.
    auto party = q(QStringLiteral("UPDATE Customers SET Customer_Recalc = 1, Customer_balance = COALESCE(Customer_balance, 0) + ?,"
                                  " Customer_VouchersCounter = COALESCE(Customer_VouchersCounter, 0) + 1, Customer_sumTziros = COALESCE(Customer_sumTziros, 0) + ?"
                                  " WHERE Customer_id = ?"));
    // The first document creates the row for this customer and storage; later ones hit the
    // conflict and add to it. The table name stands for the stored row, excluded for the one being
    // inserted.
    auto store = q(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                                  " CustomerStorage_Customer_Balance) VALUES (?, ?, ?, ?) ON CONFLICT (CustomerStorage_customer_id, CustomerStorage_ShopStorage_id)"
                                  " DO UPDATE SET CustomerStorage_Customer_Balance = CustomersStorages.CustomerStorage_Customer_Balance + excluded.CustomerStorage_Customer_Balance"));
    // The customer's monthly balance, written in both bare variants; withMonthly governs only the
    // products' balance. Year and month are fixed to fit the document date in prepareDocument.
    auto month = q(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id, CustomerBalance_Year,"
                                  " CustomerBalance_Month, CustomerBalance_Xrewsh) VALUES (?, ?, ?, 2026, 6, ?) ON CONFLICT (CustomerBalance_Customer_id,"
                                  " CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month) DO UPDATE SET CustomerBalance_Xrewsh ="
                                  " CustomersBalances.CustomerBalance_Xrewsh + excluded.CustomerBalance_Xrewsh"));
    auto ledger = q(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                                   " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_Voucher_ID, CustomerTransaction_TotalValue,"
                                   " CustomerTransaction_XrewshValue, CustomerTransaction_NetValue) VALUES (?, '2026-06-01', ?, ?, ?, ?, ?, ?, ?)"));
    // Reads the stored lines back, because the stock movements refer to them by their new ids.
    auto details = q(QStringLiteral("SELECT VoucherDetail_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_netvalue FROM VouchersDetails"
                                    " WHERE voucherdetail_voucher_id = ? ORDER BY VoucherDetail_id"));
    auto movement = q(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                                     " StorageTransaction_Product_ID, StorageTransaction_ProductQuantity, StorageTransaction_NetValue, StorageTransaction_ShopStorage_ID,"
                                     " StorageTransaction_Voucher_ID, StorageTransaction_VoucherDetail_ID, StorageTransaction_ProductExportQuantity)"
                                     " VALUES (?, '2026-06-01', ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The quantity arrives already negated, so adding it takes stock out: with 2 per document the
    // figure moves by -2, then by -4 in all.
    auto stock = q(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity) VALUES (?, ?, ?)"
                                  " ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET prodStorage_totalquantity ="
                                  " ProductsStorages.prodStorage_totalquantity + excluded.prodStorage_totalquantity"));
    // The month key is year × 100 + month, 202606 for June 2026, and has to follow the document
    // date. Each line adds -2 to the quantity, 2 to the exported quantity and 12.34 to the
    // exported value.
    auto monthly = q(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id,"
                                    " ProductBalance_YearMonth, ProductBalance_Quantity, ProductBalance_ExportQuantity, ProductBalance_ExportValue)"
                                    " VALUES (?, ?, ?, 202606, ?, ?, ?) ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth)"
                                    " DO UPDATE SET ProductBalance_Quantity = ProductsBalances.ProductBalance_Quantity + excluded.ProductBalance_Quantity,"
                                    " ProductBalance_ExportQuantity = ProductsBalances.ProductBalance_ExportQuantity + excluded.ProductBalance_ExportQuantity,"
                                    " ProductBalance_ExportValue = ProductsBalances.ProductBalance_ExportValue + excluded.ProductBalance_ExportValue"));
    // Copies the customer's balance onto the header, so it must run after the party statement to
    // include this document.
    auto balances = q(QStringLiteral("UPDATE Vouchers SET Voucher_new_Customer_Balance = (SELECT Customer_balance FROM Customers WHERE Customer_id = ?) WHERE Voucher_id = ?"));
    // For PostgreSQL the amounts travel as text, so the digits sent are exactly these and not
    // those of the nearest double. Both have to equal the values in prepareDocument.
    const QVariant total = sqlite ? QVariant(153.02) : QVariant(QStringLiteral("153.02"));
    const QVariant net = sqlite ? QVariant(123.4) : QVariant(QStringLiteral("123.4"));
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 v = prepareDocument(*holder, s);
        state.ResumeTiming();
        // BEGIN and COMMIT both lie inside the timed part, so the cost of making the document
        // durable counts as it does for a real store.
        if (!control.exec(beginSql))
            state.SkipWithError(control.lastError().text().toStdString().c_str());
        counter->addBindValue(s.code);
        counter->addBindValue(s.shop);
        run(*counter);
        counter->next();
        // The number is copied out before finish, which discards the result and readies the
        // statement for the next document.
        const QVariant number = counter->value(0);
        counter->finish();
        header->addBindValue(number);
        header->addBindValue(v);
        run(*header);
        // Values fill the placeholders from left to right, and after each execution the binding
        // starts again at the first one. The user is bound twice: once to be written, once to
        // select the scratch lines.
        for (const QVariant &b : {QVariant(v), QVariant(s.user), QVariant(s.storage), QVariant(s.user)})
            lines->addBindValue(b);
        run(*lines);
        statics->addBindValue(v);
        run(*statics);
        // Must come after the lines have been copied, as it empties their source, and before the
        // next document is prepared.
        clear->addBindValue(s.user);
        run(*clear);
        for (const QVariant &b : {total, net, QVariant(s.customer)})
            party->addBindValue(b);
        run(*party);
        for (const QVariant &b : {QVariant(s.company), QVariant(s.customer), QVariant(s.storage), total})
            store->addBindValue(b);
        run(*store);
        for (const QVariant &b : {QVariant(s.company), QVariant(s.customer), QVariant(s.storage), total})
            month->addBindValue(b);
        run(*month);
        // The total is bound twice, as the entry's total and as its debit value, followed by the
        // net. The date is a literal in the statement, so eight values serve nine columns.
        for (const QVariant &b : {QVariant(s.company), QVariant(s.customer), QVariant(s.ledgerKind), QVariant(s.storage), QVariant(v), total, total, net})
            ledger->addBindValue(b);
        run(*ledger);
        details->addBindValue(v);
        run(*details);
        // All lines are collected and the query finished before the loop writes anything, so no
        // open result set runs alongside the inserts. Each row holds the line id, product,
        // quantity and net value, at indexes 0 to 3.
        QList<QVariantList> rows;
        while (details->next())
            rows << QVariantList{details->value(0), details->value(1), details->value(2), details->value(3)};
        details->finish();
        for (const QVariantList &r : rows) {
            // The quantity r.at(2) goes in twice, as the moved and as the exported quantity;
            // r.at(0) comes last but one and links the movement to its line.
            for (const QVariant &b : {QVariant(s.company), QVariant(s.stockKind), r.at(1), r.at(2), r.at(3), QVariant(s.storage), QVariant(v), r.at(0), r.at(2)})
                movement->addBindValue(b);
            run(*movement);
            stock->addBindValue(r.at(1));
            stock->addBindValue(s.storage);
            // The value comes back as text on PostgreSQL, so the sign is put in front of it and
            // the digits stay untouched. This holds for quantities without a sign of their own,
            // like the 2 used here.
            const QVariant out = sqlite ? QVariant(-r.at(2).toDouble()) : QVariant(QStringLiteral("-") + r.at(2).toString());
            stock->addBindValue(out);
            run(*stock);
            // The one difference between the two bare variants: ten more upserts per document,
            // whose cost main spreads over the lines.
            if (withMonthly) {
                for (const QVariant &b : {QVariant(s.company), r.at(1), QVariant(s.storage), out, r.at(2), r.at(3)})
                    monthly->addBindValue(b);
                run(*monthly);
            }
        }
        // The subquery's customer is bound first, then the voucher to update.
        balances->addBindValue(s.customer);
        balances->addBindValue(v);
        run(*balances);
        if (!control.exec(QStringLiteral("COMMIT")))
            state.SkipWithError(control.lastError().text().toStdString().c_str());
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the first connection, because Qt loads the SQL drivers as plugins
    // through it.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    engines = bench::engines(dir);
    for (const auto &[name, settings] : engines) {
        // A copy of the settings for the lambdas to hold by value, since they run after this loop
        // has ended.
        const ConnectionSettings s = settings;
        benchmark::RegisterBenchmark(("voucherinsert/" + name).c_str(), [s](benchmark::State &st) { layer(st, s); })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), [s](benchmark::State &st) { bare(st, s, false); })->Unit(benchmark::kMicrosecond);
        // Differs from the line above only in the flag. The three name prefixes are the keys under
        // which the times are looked up below.
        benchmark::RegisterBenchmark(("bare+month/" + name).c_str(), [s](benchmark::State &st) { bare(st, s, true); })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, settings] : engines) {
        // Looking up a benchmark that was filtered out gives 0, and the test below then prints
        // nothing unless both bare figures exist.
        const double l = timings["voucherinsert/" + name], b = timings["bare/" + name], m = timings["bare+month/" + name];
        // Times are in nanoseconds: 1,000,000 prints as 1000 docs/s and 1000.0 us. If the run with
        // the monthly row takes 1,100,000, the extra 100,000 ns are 100 us a document, or 10.0 us
        // for each of its ten lines.
        if (b > 0 && m > 0)
            std::printf("%s: VoucherInsert %.0f docs/s (%.1f us), bare %.0f docs/s (%.1f us), ratio %.2f; bare with the monthly row %.0f docs/s"
                        " (%.1f us), ratio %.2f; the monthly row costs the bare script %.1f us a line\n",
                        name.c_str(), 1e9 / l, l / 1000, 1e9 / b, b / 1000, l / b, 1e9 / m, m / 1000, l / m, (m - b) / 1000 / 10);
    }
    benchmark::Shutdown();
    return 0;
}
