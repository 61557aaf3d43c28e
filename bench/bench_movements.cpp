// Direct party movements (a receipt: credit, counters, the party's storage and month rows)
// stored by 1 and 8 clients at once on one kind and shop, each on its own connection:
// through CustomerTransactionStore beside bare statements writing the same rows of the
// same tables, in the same run. Prints movements/s, the ratio, retries and failures, and
// checks afterwards that the numbers are 1..n without a gap or a duplicate and that the
// balances equal the movements.
//   bench_movements                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_movements  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_SECONDS=n                            seconds per run (default 3)
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "parties/procedures/ledger/DirectMovements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>

using namespace kovira;

namespace {

// bare() writes the year 2026 and the month 6 as literals in its SQL, so a change of this date has
// to be made there too.
const QDate kDate(2026, 6, 1);

// What hammer() measured, with the verdict of books() added by the caller. Failures count both a
// store that returned false and one that threw; only the latter leaves a text in firstError, and
// only the first such text is kept.
struct Run {
    double perSecond = 0;
    qint64 stored = 0, retries = 0, failures = 0;
    QString firstError;
    QString check; // empty when the books hold
};

qint64 id(Database &db, const QString &sql, const Binds &b = {}) { return db.scalar(sql, b).toLongLong(); }

// A company of its own per run, so its counters start at 0.
struct Seed {
    // The lists are indexed by the client's number, 0 to clients - 1, and hold one user and one
    // customer for each.
    qint64 company = 0, shop = 0, storage = 0, kind = 0;
    QList<qint64> users, customers;
};

Seed seed(Database &db, int clients)
{
    Seed s;
    // The whole seed commits at once, before any client starts, so every connection opened later
    // sees all of it.
    db.transaction(Database::Mode::Write, [&] {
        s.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id"));
        s.shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Bench') RETURNING shop_id"),
                    {{QStringLiteral("c"), s.company}});
        s.storage = id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Bench') RETURNING storage_ID"),
                       {{QStringLiteral("c"), s.company}, {QStringLiteral("s"), s.shop}});
        s.kind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_flag0, transaction_flag2)"
                                       " VALUES (:c, 1, 'ΑΠΟ', '+', '+') RETURNING transaction_id"),
                    {{QStringLiteral("c"), s.company}});
        // The shop's counter starts at 0 and is raised before it is used, so the first movement
        // gets number 1. books() relies on that start.
        db.exec(QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID, TransactionShop_number)"
                               " VALUES (:k, :s, :c, 0)"),
                {{QStringLiteral("k"), s.kind}, {QStringLiteral("s"), s.shop}, {QStringLiteral("c"), s.company}});
        for (int i = 0; i < clients; ++i) {
            // The company's id is part of the name, so names from earlier runs in the same
            // database do not collide: company 7 gives m7-0, m7-1 and so on.
            s.users << id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id)"
                                             " VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                          {{QStringLiteral("c"), s.company}, {QStringLiteral("u"), QStringLiteral("m%1-%2").arg(s.company).arg(i)}, {QStringLiteral("s"), s.shop}});
            // A customer for each client keeps the clients off each other's party rows. What they
            // share is the kind and the shop's counter, and that is where they have to wait for
            // one another.
            s.customers << id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code) VALUES (:c, 1, :code)"
                                                 " RETURNING Customer_id"),
                              {{QStringLiteral("c"), s.company}, {QStringLiteral("code"), QStringLiteral("Λ%1-%2").arg(s.company).arg(i)}});
        }
    });
    return s;
}

// The store passed in by bare() runs on hammer's worker threads and has no other way to report its
// retries. One counter for each thread needs no locking; hammer() sets it to 0 and collects it at
// the end. Runs through the procedure leave it at 0.
thread_local qint64 bareRetries = 0;

// Runs store(db, client) over and over on one thread for each client until the time is up, and
// adds up the outcomes. The store returns true for a movement written and may throw DbError; it is
// called from several threads at once, so what it captures must not be changed during the run.
template <typename Store>
Run hammer(const ConnectionSettings &cs, int clients, double seconds, Store store)
{
    Run r;
    std::atomic<qint64> stored{0}, retries{0}, failures{0};
    // Guards r.firstError, the one result the threads write that is not atomic.
    std::mutex m;
    QElapsedTimer clock;
    QList<QThread *> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c) {
        // The client's number is captured by value because the loop goes on changing it. The rest
        // is captured by reference, which holds because all threads are waited for before this
        // function returns.
        threads << QThread::create([&, c] {
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it.
            std::unique_ptr<Database> db = Database::open(cs);
            // Reported after the connection is open, so the time spent connecting stays out of the
            // measurement.
            ++ready;
            bareRetries = 0;
            while (!go)
                QThread::yieldCurrentThread();
            // The time is checked between stores only. A store under way at the deadline is
            // finished and counted, so a run lasts slightly longer than asked.
            while (clock.elapsed() < seconds * 1000) {
                try {
                    if (store(*db, c))
                        ++stored;
                    else
                        ++failures;
                } catch (const DbError &e) {
                    // An error ends this attempt, not the client: the loop goes on with the next
                    // movement.
                    ++failures;
                    std::lock_guard l(m);
                    if (r.firstError.isEmpty())
                        r.firstError = e.message();
                }
            }
            // Adds the retries the Database object counted itself to those that bare() counted by
            // hand, once for each thread at its end.
            retries += db->retryCount() + bareRetries;
        });
        threads.last()->start();
    }
    while (ready < clients)
        QThread::msleep(1);
    // The clock must start before go is set. The threads read it as soon as they see go, and the
    // atomic store makes the started clock visible to them.
    clock.start();
    go = true;
    // Waiting for every thread comes first: only then are the counters final and the captured
    // locals free to go.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    r.stored = stored;
    // Divides by the time really passed, including the last stores that ran over the deadline:
    // 3,000 movements in 3,010 ms give 996.7 per second, not 1,000.
    r.perSecond = double(stored) * 1000.0 / double(clock.elapsed());
    r.retries = retries;
    r.failures = failures;
    return r;
}

// Numbers 1..n once each and balances equal to the movements, for the seed's company.
QString books(const ConnectionSettings &cs, const Seed &s)
{
    QString out;
    auto db = Database::open(cs);
    // The numbers are stored as text, so they are cast for MIN and MAX; as text "9" would sort
    // above "10". An aggregate without GROUP BY returns one row even when there are no movements,
    // so row 0 exists.
    const ResultSet n = ResultSet::fromQuery(db->exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT CustomerTransaction_VoucherNumber),"
                                                                     " MIN(%1), MAX(%1) FROM CustomersTransactions WHERE CustomerTransaction_Company_id = :c")
                                                          .arg(db->dialect().castInt(QStringLiteral("CustomerTransaction_VoucherNumber"))),
                                                      {{QStringLiteral("c"), s.company}}));
    const QVariantList &row = n.rows.at(0);
    // A count equal to the distinct count, a minimum of 1 and a maximum equal to the count
    // together leave only 1..n. The numbers 1, 2, 4 fail on the maximum (4 against 3), and 1, 2, 2
    // on the distinct count (2 against 3). With no movements the minimum is null, reads as 0 and
    // is reported too.
    if (row.at(0) != row.at(1) || row.at(2).toLongLong() != 1 || row.at(3).toLongLong() != row.at(0).toLongLong())
        out += QStringLiteral(" numbers not 1..%1;").arg(row.at(0).toString());
    // A receipt lowers the balance, hence the minus: two movements of 25.5 must leave -51. A
    // customer without movements must stand at 0. As 25.5 has an exact binary form, comparing the
    // sums with <> does not trip over rounding.
    const qint64 wrong = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Customers c WHERE c.Customer_Company_ID = :c AND COALESCE(c.Customer_balance, 0)"
                                                   " <> -COALESCE((SELECT SUM(t.CustomerTransaction_TotalValue) FROM CustomersTransactions t"
                                                   " WHERE t.CustomerTransaction_Customer_ID = c.Customer_id), 0)"),
                                    {{QStringLiteral("c"), s.company}})
                            .toLongLong();
    if (wrong)
        out += QStringLiteral(" %1 balances differ from the movements;").arg(wrong);
    return out;
}

Run throughLayer(const ConnectionSettings &cs, int clients, double seconds)
{
    Seed s;
    {
        // The seeding connection closes at the end of this block, before the clients open theirs.
        auto db = Database::open(cs);
        s = seed(*db, clients);
    }
    Run r = hammer(cs, clients, seconds, [&](Database &db, int c) {
        // CustomerTransaction_ID takes the id of the kind here, not that of a movement. Every call
        // proposes the same number 1, so the procedure has to settle the real number itself, and
        // books() checks that it did.
        const ProcResult p = proc::CustomerTransactionStore(db, {.User_id = s.users.at(c),
                                                                 .Voucher_Number = QStringLiteral("1"),
                                                                 .NumberProposed = true,
                                                                 .CustomerTransaction_ID = s.kind,
                                                                 .CustomerTransaction_ShopStorage_id = s.storage,
                                                                 .Customer_ID = s.customers.at(c),
                                                                 .Voucher_TotalValue = QStringLiteral("25.5"),
                                                                 .Voucher_Date = QDateTime(kDate, QTime(0, 0)),
                                                                 .Voucher_NetValue = QStringLiteral("25.5"),
                                                                 .Voucher_VatValue = QStringLiteral("0")});
        // Any return value other than 1 is counted as a failure, without an error text.
        return p.returnValue == 1;
    });
    r.check = books(cs, s);
    return r;
}

// The same rows by hand: the counters, the party's figures, its storage and month rows
// and the movement, in one transaction retried on a conflict.
Run bare(const ConnectionSettings &cs, int clients, double seconds)
{
    Seed s;
    {
        auto db = Database::open(cs);
        s = seed(*db, clients);
    }
    const bool sqlite = cs.engine == Engine::SQLite;
    Run r = hammer(cs, clients, seconds, [&](Database &db, int c) {
        const qint64 party = s.customers.at(c);
        // Repeats the whole transaction until it commits or fails with an error that a retry
        // cannot cure. Each round draws a new number, since the rollback undid the previous one.
        for (;;) {
            // IMMEDIATE takes SQLite's write lock at the start, so the transaction cannot fail
            // later when turning from reader to writer. Under READ COMMITTED an UPDATE that waited
            // for a row goes on from the newly committed value, so no increment is lost. BEGIN
            // stands outside the try, so ROLLBACK runs only for a transaction that was opened.
            db.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
            try {
                // Every client updates this row first and holds it until COMMIT, so on PostgreSQL
                // the transactions of one kind queue up here and take the later rows in the same
                // order.
                db.exec(QStringLiteral("UPDATE Transactions SET transaction_number = transaction_number + 1 WHERE transaction_id = :k"), {{QStringLiteral("k"), s.kind}});
                // Raises and reads the counter in one statement, so two clients cannot get the
                // same number. A rollback takes the increment back as well, which keeps the
                // numbers free of gaps.
                const qint64 number = db.scalar(QStringLiteral("UPDATE TransactionsShops SET TransactionShop_number = TransactionShop_number + 1"
                                                               " WHERE TransactionShop_Transaction_id = :k AND TransactionShop_Shop_id = :s RETURNING TransactionShop_number"),
                                                {{QStringLiteral("k"), s.kind}, {QStringLiteral("s"), s.shop}})
                                          .toLongLong();
                // Makes sure the party's row for this storage exists before the UPDATE below,
                // which would otherwise touch nothing. From the party's second movement on it
                // changes nothing; the month row next works the same way.
                db.exec(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id)"
                                       " VALUES (:co, :c, :s) ON CONFLICT (CustomerStorage_customer_id, CustomerStorage_ShopStorage_id) DO NOTHING"),
                        {{QStringLiteral("co"), s.company}, {QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}});
                db.exec(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                                       " CustomerBalance_Year, CustomerBalance_Month) VALUES (:co, :c, :s, 2026, 6) ON CONFLICT (CustomerBalance_Customer_id,"
                                       " CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month) DO NOTHING"),
                        {{QStringLiteral("co"), s.company}, {QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}});
                db.exec(QStringLiteral("UPDATE Customers SET Customer_balance = COALESCE(Customer_balance, 0) - 25.5,"
                                       " Customer_pistwsh_proodeftika = COALESCE(Customer_pistwsh_proodeftika, 0) + 25.5 WHERE Customer_id = :c"),
                        {{QStringLiteral("c"), party}});
                db.exec(QStringLiteral("UPDATE CustomersStorages SET CustomerStorage_Customer_Balance = CustomerStorage_Customer_Balance - 25.5"
                                       " WHERE CustomerStorage_customer_id = :c AND CustomerStorage_ShopStorage_id = :s"),
                        {{QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}});
                db.exec(QStringLiteral("UPDATE CustomersBalances SET CustomerBalance_Pistwsh = CustomerBalance_Pistwsh + 25.5 WHERE CustomerBalance_Customer_id = :c"
                                       " AND CustomerBalance_ShopStorage_id = :s AND CustomerBalance_Year = 2026 AND CustomerBalance_Month = 6"),
                        {{QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}});
                // The total written here has to match the amount taken off the balance above, as
                // books() compares the two.
                db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Year,"
                                       " CustomerTransaction_Month, CustomerTransaction_Customer_ID, CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID,"
                                       " CustomerTransaction_ShopStorage_id, CustomerTransaction_VoucherNumber, CustomerTransaction_NetValue,"
                                       " CustomerTransaction_TotalValue, CustomerTransaction_PistwshValue, CustomerTransaction_User_id)"
                                       " VALUES (:co, :d, 2026, 6, :c, 1, :k, :s, :n, 25.5, 25.5, 25.5, :u)"),
                        {{QStringLiteral("co"), s.company},
                         {QStringLiteral("d"), kDate},
                         {QStringLiteral("c"), party},
                         {QStringLiteral("k"), s.kind},
                         {QStringLiteral("s"), s.storage},
                         {QStringLiteral("n"), QString::number(number)},
                         {QStringLiteral("u"), s.users.at(c)}});
                // COMMIT is inside the try, so a conflict that shows up only at commit is rolled
                // back and retried too.
                db.exec(QStringLiteral("COMMIT"));
                return true;
            } catch (const DbError &e) {
                db.exec(QStringLiteral("ROLLBACK"));
                // Other errors go up to hammer(), which counts a failure and keeps the text.
                if (!e.isRetryable())
                    throw;
                ++bareRetries;
            }
        }
    });
    r.check = books(cs, s);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const double seconds = qEnvironmentVariableIsSet("KOVIRA_BENCH_SECONDS") ? qEnvironmentVariable("KOVIRA_BENCH_SECONDS").toDouble() : 3.0;
    bool held = true;
    for (const auto &[name, settings] : bench::engines(dir)) {
        {
            // The schema is brought up to date once, on a connection closed before the clients
            // start, so no client runs into a schema change.
            auto db = Database::open(settings);
            Schema::upgrade(*db);
        }
        std::printf("%-8s %7s | %10s %8s %8s | %10s %8s | %5s\n", name.c_str(), "clients", "layer m/s", "retries", "failed", "bare m/s", "retries",
                    "ratio");
        // One client shows the plain cost of a movement; eight add the waiting for the shared
        // counters.
        for (int clients : {1, 8}) {
            const Run l = throughLayer(settings, clients, seconds);
            const Run b = bare(settings, clients, seconds);
            // The ratio compares rates, so a value below 1 means that the procedure is slower than
            // the bare statements. It prints 0 when the bare run stored nothing.
            std::printf("%-8s %7d | %10.0f %8lld %8lld | %10.0f %8lld | %5.2f\n", name.c_str(), clients, l.perSecond, l.retries, l.failures,
                        b.perSecond, b.retries, b.perSecond > 0 ? l.perSecond / b.perSecond : 0.0);
            for (const Run *x : {&l, &b}) {
                if (!x->firstError.isEmpty())
                    std::printf("    error: %s\n", qPrintable(x->firstError));
                if (!x->check.isEmpty()) {
                    std::printf("    books:%s\n", qPrintable(x->check));
                    held = false;
                }
            }
            // A failed store spoils the result even when the books hold, because the rows that
            // were written can still be consistent.
            if (l.failures || b.failures)
                held = false;
            std::fflush(stdout);
        }
    }
    // The exit code tells a calling script whether the checks passed; speed has no influence on
    // it.
    return held ? 0 : 1;
}
