// A sales document of 5 lines posted by 1, 8 and 32 clients at once, each on its own
// connection, on one numbering series and on 8: through VoucherStoreNew (the scratch lines
// written in the same timing) beside the bare statements of the same document, in the same
// run, twice: on a lean schema of the same tables and on the project's own tables with the
// rows the layer writes (so the gap splits into what the schema costs and what the layer
// adds). Prints docs/s, both ratios, statements sent per stored document (retries included),
// the clients' CPU time per document, retries and failures, and checks afterwards that every series is numbered 1..n without a
// gap or a duplicate and that stock and balances equal the lines.
//   bench_posting                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_posting  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_SECONDS=n                          seconds per run (default 3)
//   KOVIRA_BENCH_CLIENTS=1,8                        these client counts only (default 1,8,32)
//   KOVIRA_BENCH_TRACE=1                            only the statements of one document, listed with their times
//   KOVIRA_BENCH_MIX=only                           only the mix below (KOVIRA_BENCH_MIX=no: without it)
//   KOVIRA_BENCH_MIX_CLIENTS=8,32                   the mix's client counts (default 8,32)
//   KOVIRA_BENCH_ROLES=1                            PostgreSQL: each client through the layer logs in as its user's own role
//
// The mix: one party and one series, each client's operations 70 % new documents, 15 %
// edits (the edit copy made by the entry form's launch, a line changed, stored in place of
// the document) and 15 % cancels of its own stored documents, beside new documents alone
// on the same party and series. Prints operations/s, the ratio to new documents alone,
// the deadlocks PostgreSQL counted in the bench database, retries and failures, and checks
// the books afterwards (numbers, stock and balance of the live documents, no edit copy left).
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "database/ServerRoles.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

using namespace kovira;

namespace {

// The document's figures are written out for five lines: 5 x 12.34 is 61.70 net, 24 % of it is
// 14.81, together 76.51. Another line count needs new totals in the layer's header and in both
// bare versions.
constexpr int kLines = 5;
// Tied to the step of 8 in productsOf: five steps of 8 go exactly once round 40, which keeps the
// products of one document distinct.
constexpr int kProducts = 40;
// One fixed day, so that a run touches a single month row per product or party whenever it is
// started. The lean version writes the same day as text in its SQL and must be changed along with
// it.
const QDate kDate(2026, 6, 1);

// Totals over the clients of one hammer call. A document here is a call of post that returned
// true, so in the mix a stored edit and a cancel count as well.
struct Run {
    double docsPerSecond = 0;
    qint64 docs = 0, retries = 0, failures = 0, statements = 0, cpuNanos = 0;
    qint64 deadlocks = 0; // PostgreSQL's count for the bench database during the run
    // Statements of failed and retried attempts are in the numerator but not their documents in
    // the denominator: 1,300 statements for 100 stored documents give 13.0. A run that stored
    // nothing gives 0 instead of a division by zero.
    double perDoc() const { return docs > 0 ? double(statements) / double(docs) : 0.0; }
    // The clients' own CPU time per stored document, in microseconds (the engine's not included on PostgreSQL).
    double cpuPerDoc() const { return docs > 0 ? double(cpuNanos) / 1000.0 / double(docs) : 0.0; }
    // Text of a database error met by a client. A refusal, where post returns false, raises the
    // failure count but leaves no text here.
    QString firstError;
    QString check; // empty when the books hold
};

// First value of the first row as a number, used mostly with INSERT ... RETURNING; NULL becomes 0.
qint64 id(Database &db, const QString &sql, const Binds &b = {}) { return db.scalar(sql, b).toLongLong(); }

// A company of its own per run, so its counters start at 1.
struct Seed {
    // The lists are read by position: users and customers by client number, codes by series
    // number, products by the numbers from productsOf. Their order must stay the order of
    // insertion.
    qint64 company = 0, shop = 0, storage = 0;
    QList<qint64> users, customers, codes, products;
};

// Inserts in the order in which the rows need each other's ids: company, shop, storage, the two
// transaction kinds, the series that name those kinds, then users, parties and products.
Seed seed(Database &db, int clients, int series)
{
    Seed s;
    db.transaction(Database::Mode::Write, [&] {
        s.company = id(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Bench') RETURNING company_id"));
        s.shop = id(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'B1', 'Bench') RETURNING shop_id"),
                    {{QStringLiteral("c"), s.company}});
        s.storage = id(db, QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Bench') RETURNING storage_ID"),
                       {{QStringLiteral("c"), s.company}, {QStringLiteral("s"), s.shop}});
        // Two kinds are needed because a series refers to one for the party's ledger (type 1) and
        // one for stock (type 3). The bare version on these tables reads both back through the
        // series when it writes its movements.
        const qint64 ledgerKind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_flag0, transaction_flag1,"
                                                        " transaction_flag3, transaction_flag5) VALUES (:c, 1, '+', '+', '+', '+') RETURNING transaction_id"),
                                     {{QStringLiteral("c"), s.company}});
        const qint64 stockKind = id(db, QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_flag3) VALUES (:c, 3, '+')"
                                                       " RETURNING transaction_id"),
                                    {{QStringLiteral("c"), s.company}});
        for (int i = 0; i < series; ++i) {
            s.codes << id(db, QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_storageTransaction_id,"
                                             " vouchercode_customerTransaction_id) VALUES (:c, 1, :code, :s, :l) RETURNING vouchercode_id"),
                          {{QStringLiteral("c"), s.company}, {QStringLiteral("code"), QStringLiteral("ΤΔ%1").arg(i)}, {QStringLiteral("s"), stockKind},
                           {QStringLiteral("l"), ledgerKind}});
            // The counter holds the next number to hand out, not the last one used. It starts at
            // 1, which is what booksOf expects as the lowest number.
            db.exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                   " VoucherCodeShop_number) VALUES (:v, :s, :c, 1)"),
                    {{QStringLiteral("v"), s.codes.last()}, {QStringLiteral("s"), s.shop}, {QStringLiteral("c"), s.company}});
        }
        for (int i = 0; i < clients; ++i) {
            // The company's id is part of the name, so the users of one run do not share names
            // with those of an earlier run in the same database.
            s.users << id(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id)"
                                             " VALUES (:c, :u, 'x', :s) RETURNING Security_User_id"),
                          {{QStringLiteral("c"), s.company}, {QStringLiteral("u"), QStringLiteral("b%1-%2").arg(s.company).arg(i)}, {QStringLiteral("s"), s.shop}});
            bench::grantAllRights(db, s.users.last());
            // One party per client at the same position as its user. In the posting table clients
            // therefore never meet on a party, while in the mix all of them use the first one.
            s.customers << id(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code) VALUES (:c, 1, :code)"
                                                 " RETURNING Customer_id"),
                              {{QStringLiteral("c"), s.company}, {QStringLiteral("code"), QStringLiteral("Λ%1").arg(i)}});
        }
        for (int i = 0; i < kProducts; ++i)
            s.products << id(db, QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_priceLastBuy) VALUES (:c, :p, 3) RETURNING product_id"),
                             {{QStringLiteral("c"), s.company}, {QStringLiteral("p"), QStringLiteral("B%1-%2").arg(s.company).arg(i)}});
    });
    return s;
}

// The products of document `seq` of a client: 5 of the 40, overlapping between clients.
QList<int> productsOf(int client, int seq)
{
    // Client 1 with sequence 2 starts at 13 and gets 13, 21, 29, 37 and 5, the last being 45
    // wrapped round 40. The result is not sorted, so callers that lock stock rows by hand sort it
    // first.
    QList<int> p;
    for (int l = 0; l < kLines; ++l)
        p << (client * 7 + seq * 3 + l * 8) % kProducts;
    return p;
}

qint64 threadCpuNanos()
{
    // The clock covers the calling thread alone, so both readings of a difference must be taken on
    // the same client thread. Time spent waiting for locks or for the server does not count.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Conflicts the bare side retried on this thread (the layer counts its own).
thread_local qint64 bareRetries = 0;

// The connection of each client when it is not the bench's own (KOVIRA_BENCH_ROLES).
std::vector<ConnectionSettings> clientSettings;

// `clients` threads posting for `seconds`; post(db, client, seq) returns true when stored.
template <typename Post>
Run hammer(const ConnectionSettings &cs, int clients, double seconds, Post post)
{
    // Drives every measured run. Each thread opens its own connection and waits at a gate, then
    // calls post until the time is up and adds its totals once at the end. Nothing is returned
    // before all threads have been joined, so post may refer to the caller's locals.
    Run r;
    std::atomic<qint64> docs{0}, retries{0}, failures{0}, statements{0}, cpu{0};
    // Guards the error text, the one part of the result that threads write directly; the counts go
    // through atomics.
    std::mutex m;
    QElapsedTimer clock;
    QList<QThread *> threads;
    // The gate in two parts: ready counts the threads that are done with connecting, go releases
    // them together. Connection time thus stays out of the measurement.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c) {
        // The client number is captured by value because the loop changes it while threads are
        // starting. Everything else is shared by reference and outlives the threads, which are
        // joined below.
        threads << QThread::create([&, c] {
            std::unique_ptr<Database> db;
            try {
                // clientSettings is either empty or holds one entry per client in client order; a
                // client without an entry uses the common settings.
                db = Database::open(size_t(c) < clientSettings.size() ? clientSettings.at(size_t(c)) : cs);
            } catch (const DbError &e) {
                // A client that cannot connect counts as one failure and still reports itself
                // ready. Without that the main thread would wait for it forever; the other clients
                // run on without it.
                ++failures;
                std::lock_guard l(m);
                r.firstError = e.message();
                ++ready;
                return;
            }
            ++ready;
            bareRetries = 0;
            // Switched on after the connection is open, so what opening sends is not charged to
            // the documents.
            db->countStatements = true;
            while (!go)
                QThread::yieldCurrentThread();
            int seq = 0;
            // Read after the gate, so that the spinning in front of it is not counted as CPU time
            // of the documents.
            const qint64 cpuBefore = threadCpuNanos();
            // The time is checked between operations only. One begun just before the end is
            // finished and counted, which is why the rate is later taken from the time really
            // elapsed.
            while (clock.elapsed() < seconds * 1000) {
                try {
                    // The sequence moves on after a refusal or an error too, so the next attempt
                    // takes other products instead of repeating the same document.
                    if (post(*db, c, seq++))
                        ++docs;
                    else
                        ++failures;
                } catch (const DbError &e) {
                    // An error ends this one operation, not the client. The first text is kept,
                    // since later ones often just follow from it.
                    ++failures;
                    std::lock_guard l(m);
                    if (r.firstError.isEmpty())
                        r.firstError = e.message();
                }
            }
            cpu += threadCpuNanos() - cpuBefore;
            // The two counters complement each other: the connection counts what the layer
            // retried, bareRetries what byHand retried on this thread.
            retries += db->retryCount() + bareRetries;
            statements += db->statementCount();
        });
        threads.last()->start();
    }
    while (ready < clients)
        QThread::msleep(1);
    // Started before the gate opens. The threads read this clock only after they have seen go, so
    // they never meet a timer that is not running.
    clock.start();
    go = true;
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    r.docs = docs;
    // Uses the elapsed time after the last join, not the requested seconds: 1,500 documents in
    // 3,050 ms are 491.8 a second, even if 3 seconds were asked for.
    r.docsPerSecond = double(docs) * 1000.0 / double(clock.elapsed());
    r.retries = retries;
    r.failures = failures;
    r.statements = statements;
    r.cpuNanos = cpu;
    return r;
}

// ---- through the layer ------------------------------------------------------------

// One document of client `c` through the layer: its lines typed into the slot, then stored.
// `party`: the document's party (the client's own when 0); *stored: the new document's id.
bool postThroughLayer(Database &db, const Seed &s, int series, int c, int seq, qint64 party = 0, qint64 *stored = nullptr)
{
    // A slot is the pair of user and key. Posts and edits of a client use the same one, so they
    // must follow one another on that client's thread.
    const QString key = QStringLiteral("bench%1").arg(c);
    // The form's part: the lines typed into the slot.
    QStringList rows;
    Binds b;
    const QList<int> products = productsOf(c, seq);
    for (int l = 0; l < kLines; ++l) {
        // Each placeholder once per statement: not every driver binds a name twice.
        rows << QStringLiteral("(:u%1, :k%1, :p%1, 2, 6.17, 12.34, 24, 15.3)").arg(l);
        b.add(QStringLiteral("p%1").arg(l), s.products.at(products.at(l)));
        b.add(QStringLiteral("u%1").arg(l), s.users.at(c));
        b.add(QStringLiteral("k%1").arg(l), key);
    }
    // All five lines go in one statement, so filling the slot adds one statement to the count for
    // the document, not five.
    db.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id, voucherdetail_quantity,"
                           " voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_finalPrice) VALUES ")
                + rows.join(QStringLiteral(", ")),
            b);
    // The client number modulo the series count picks the series, so with 8 series clients 1 and 9
    // share one. The amounts are passed as text, which keeps 76.51 a decimal figure instead of the
    // nearest binary one.
    const QVariantMap header{{QStringLiteral("voucher_vouchercode_id"), s.codes.at(c % series)},
                             {QStringLiteral("voucher_date"), kDate},
                             {QStringLiteral("voucher_shopstorage_id"), s.storage},
                             {QStringLiteral("voucher_Customer_ID"), party > 0 ? party : s.customers.at(c)},
                             {QStringLiteral("voucher_netvalue"), QStringLiteral("61.7")},
                             {QStringLiteral("voucher_vatvalue"), QStringLiteral("14.81")},
                             {QStringLiteral("voucher_totalvalue"), QStringLiteral("76.51")}};
    // The lines are not passed along: the procedure is given just the user and the key of the slot
    // that holds them. A return value of 1 means stored.
    const ProcResult p = db.call(QStringLiteral("VoucherStoreNew"), {{QStringLiteral("@User_ID"), s.users.at(c)},
                                                                    {QStringLiteral("@Scratch_Key"), key},
                                                                    {QStringLiteral("@Values"), header}});
    // After a refusal the typed lines are removed, or they would still lie in the slot when this
    // user's next document is typed and would be stored with it.
    if (p.returnValue != 1)
        db.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), s.users.at(c)}});
    else if (stored)
        *stored = p.output(QStringLiteral("@Voucher_id")).toLongLong();
    return p.returnValue == 1;
}

// An edit of stored document *doc as the entry form makes it: the launch's edit copy with
// the lines in the slot, one more piece on the first line, the copy stored in its place
// (*doc is then the copy).
bool editThroughLayer(Database &db, const Seed &s, int c, qint64 *doc)
{
    const QString key = QStringLiteral("bench%1").arg(c);
    const qint64 user = s.users.at(c);
    // The launch leaves the original in place and returns the id of a working copy. From here on
    // there are two documents, and the store below needs both ids.
    const ProcResult launch = db.call(QStringLiteral("VoucherLaunch_Edit"), {{QStringLiteral("@User_id"), user},
                                                                            {QStringLiteral("@Scratch_Key"), key},
                                                                            {QStringLiteral("@Voucher_id"), *doc},
                                                                            {QStringLiteral("@BreakLock"), 1}});
    // The caller's id is left alone, so it still names the original document, and hammer counts
    // the operation as failed.
    if (launch.returnValue != 1)
        return false;
    const qint64 copy = launch.output(QStringLiteral("@NewVoucher_id")).toLongLong();
    // User and key appear twice under different names because the update needs them in its
    // subquery and again outside it.
    const Binds slot{{QStringLiteral("u"), user}, {QStringLiteral("k"), key}, {QStringLiteral("u2"), user}, {QStringLiteral("k2"), key}};
    // The lowest line id with a product is the line changed. A line as first posted goes from 2 to
    // 3 pieces, from 12.34 to 18.51 net and from 15.30 to 22.95 in total, 7.65 being 6.17 with 24
    // % added.
    db.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = voucherdetail_quantity + 1,"
                           " voucherdetail_netvalue = voucherdetail_netvalue + 6.17, voucherdetail_finalPrice = voucherdetail_finalPrice + 7.65"
                           " WHERE VoucherDetail_id = (SELECT MIN(t.VoucherDetail_id) FROM VouchersDetailsTemp t WHERE t.voucherdetail_user_id = :u"
                           " AND t.voucherdetail_session = :k AND COALESCE(t.voucherdetail_product_id, 0) <> 0)"
                           " AND voucherdetail_user_id = :u2 AND voucherdetail_session = :k2"),
            slot);
    // The header must agree with the changed lines, so its figures are summed from the slot. The
    // aggregate returns one row even for an empty slot, which makes reading row 0 valid; its NULLs
    // would become 0.
    const ResultSet sums = ResultSet::fromQuery(db.exec(QStringLiteral("SELECT SUM(voucherdetail_netvalue), SUM(voucherdetail_finalPrice) FROM VouchersDetailsTemp"
                                                                       " WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                                                       " AND COALESCE(voucherdetail_product_id, 0) <> 0"),
                                                        {{QStringLiteral("u"), user}, {QStringLiteral("k"), key}}));
    const double net = sums.rows.at(0).at(0).toDouble(), total = sums.rows.at(0).at(1).toDouble();
    // Two fixed decimals drop the binary remainder of the sums. Five lines with one changed once
    // give 67.87 net and 84.15 in total, so the tax is passed as the difference, 16.28.
    const QVariantMap header{{QStringLiteral("voucher_netvalue"), QString::number(net, 'f', 2)},
                             {QStringLiteral("voucher_vatvalue"), QString::number(total - net, 'f', 2)},
                             {QStringLiteral("voucher_totalvalue"), QString::number(total, 'f', 2)}};
    const ProcResult p = db.call(QStringLiteral("VoucherStoreEdit"), {{QStringLiteral("@User_ID"), user},
                                                                     {QStringLiteral("@Scratch_Key"), key},
                                                                     {QStringLiteral("@Voucher_id"), copy},
                                                                     {QStringLiteral("@VoucherOldID"), *doc},
                                                                     {QStringLiteral("@Values"), header}});
    // As with a new document, a refused store must not leave its lines for the next one. The
    // caller keeps the old id because the assignment below is not reached.
    if (p.returnValue != 1) {
        db.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), user}});
        return false;
    }
    *doc = copy;
    return true;
}

// The statements of one document, in order (KOVIRA_BENCH_TRACE=1), each with the average
// time from its sending to the next statement's over 200 documents: where the time goes.
void traceOne(const ConnectionSettings &cs, const char *engine)
{
    constexpr int kDocs = 200;
    // One connection, one client and one series, so that no statement waits for another client and
    // the times show the document's own work.
    auto db = Database::open(cs);
    const Seed s = seed(*db, 1, 1);
    postThroughLayer(*db, s, 1, 0, 0); // the first one prepares
    QStringList texts;
    QList<qint64> nanos;
    QElapsedTimer clock;
    int at = -1;
    // Adds the time since the last restart to the current statement. Statements are matched by
    // position with those of the first document, so if a later document sends a 13th where the
    // first had 12, its time is dropped.
    auto lap = [&] {
        if (at >= 0 && at < nanos.size())
            nanos[at] += clock.nsecsElapsed();
        clock.restart();
    };
    db->countStatements = true;
    qint64 sentForOne = 0;
    QElapsedTimer whole;
    whole.start();
    for (int d = 1; d <= kDocs; ++d) {
        const qint64 before = db->statementCount();
        // Back to no statement, so that every document starts matching at position 0. The time
        // before its first statement is charged to none.
        at = -1;
        // The hook also hears procedure calls, which are passed over: the statements a procedure
        // sends are listed, not the call around them. The hook refers to locals of this loop and
        // is removed again before the round ends.
        db->onCommand = [&](const QString &text, const Binds &, bool procedure) {
            if (procedure)
                return;
            // Closes the previous statement before moving on. A statement's figure therefore
            // includes the client's own work up to the next one, not just the engine's answer.
            lap();
            ++at;
            // The list of texts is taken from the first document; the others only add time to it.
            // White space is collapsed and the text cut to 150 characters to fit one printed line.
            if (d == 1) {
                texts << text.simplified().left(150);
                nanos << 0;
            }
        };
        clock.restart();
        postThroughLayer(*db, s, 1, 0, d);
        lap(); // the last statement ends with the call
        db->onCommand = nullptr;
        if (d == 1)
            sentForOne = db->statementCount() - before;
    }
    // Nanoseconds over the 200 documents, then to microseconds: 0.3 seconds in all are 1,500.0 us
    // a document. It also covers the time before each first statement, so it can exceed the sum of
    // the list.
    const double perDoc = double(whole.nsecsElapsed()) / kDocs / 1000.0;
    for (int i = 0; i < texts.size(); ++i)
        std::printf("%s %3d %8.1f us  %s\n", engine, i + 1, double(nanos.at(i)) / kDocs / 1000.0, qPrintable(texts.at(i)));
    std::printf("%s: %lld statements sent for one document (transaction control included), %.1f us a document\n\n", engine, sentForOne,
                perDoc);
}

// The books of the seeded company: every series 1..n, stock and balances equal to the lines.
// Empty when they hold.
QString booksOf(const ConnectionSettings &cs, qint64 company)
{
    QString out;
    // Opens a connection of its own, after the clients have ended, and looks at one company, so
    // rows of earlier runs do not disturb the result.
    auto db = Database::open(cs);
    const Binds co{{QStringLiteral("c"), company}};
    const ResultSet numbers = ResultSet::fromQuery(db->exec(
        QStringLiteral("SELECT voucher_vouchercode_id, COUNT(*), COUNT(DISTINCT voucher_number), MIN(voucher_number), MAX(voucher_number)"
                       " FROM Vouchers WHERE Voucher_Company_ID = :c AND COALESCE(Voucher_myMode, 0) = 0 GROUP BY voucher_vouchercode_id"),
        co));
    // Three tests together prove 1..n. Numbers 1, 2, 2, 3 fail because four rows have three
    // distinct numbers; 1, 2, 4, 5 fail because the largest is 5 for four rows. Cancelled
    // documents are included, since they keep their number.
    for (const QVariantList &n : numbers.rows)
        if (n.at(1) != n.at(2) || n.at(3).toLongLong() != 1 || n.at(4).toLongLong() != n.at(1).toLongLong())
            out += QStringLiteral(" numbers of code %1 not 1..%2;").arg(n.at(0).toString(), n.at(1).toString());
    // Live documents: stored, not cancelled.
    const QString live = QStringLiteral(" AND COALESCE(v.Voucher_myMode, 0) = 0 AND COALESCE(v.Voucher_Canceled, 0) = 0");
    // Mode 1 marks an edit copy. One that remains means an edit was launched but neither stored
    // nor removed.
    const qint64 copies = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_myMode = 1"), co).toLongLong();
    if (copies)
        out += QStringLiteral(" %1 edit copies left;").arg(copies);
    // Stock starts at nothing and the documents only sell, so each stock row must be the negative
    // of its live lines: three documents with 2 pieces each leave -6. A product whose documents
    // were all cancelled must be back at 0, hence the COALESCE.
    const qint64 wrongStock = db->scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages ps WHERE ps.prodStorage_Company_id = :c"
                                                        " AND ps.prodStorage_totalquantity <> -COALESCE((SELECT SUM(d.voucherdetail_quantity) FROM VouchersDetails d"
                                                        " JOIN Vouchers v ON v.Voucher_id = d.voucherdetail_voucher_id WHERE v.Voucher_Company_ID = :c2"
                                                        " AND d.voucherdetail_product_id = ps.prodStorage_product_id") + live + QStringLiteral("), 0)"),
                                         {{QStringLiteral("c"), company}, {QStringLiteral("c2"), company}})
                                 .toLongLong();
    if (wrongStock)
        out += QStringLiteral(" %1 stock rows differ from the lines;").arg(wrongStock);
    // To the cent: SQLite keeps the figures as binary doubles.
    const ResultSet balances = ResultSet::fromQuery(db->exec(
        QStringLiteral("SELECT c.Customer_id, COALESCE(c.Customer_balance, 0), COALESCE((SELECT SUM(v.voucher_totalvalue) FROM Vouchers v"
                       " WHERE v.voucher_Customer_ID = c.Customer_id") + live + QStringLiteral("), 0) FROM Customers c WHERE c.Customer_Company_ID = :c"),
        co));
    // A party without documents compares 0 with 0. The limit of half a cent lets the remainder of
    // binary sums pass, yet a difference of a single cent is reported.
    for (const QVariantList &b : balances.rows)
        if (qAbs(b.at(1).toDouble() - b.at(2).toDouble()) >= 0.005)
            out += QStringLiteral(" balance of party %1 is %2, its documents %3;").arg(b.at(0).toString(), b.at(1).toString(), b.at(2).toString());
    return out;
}

Run throughLayer(const ConnectionSettings &cs, int clients, int series, double seconds)
{
    Seed s;
    {
        // The seeding connection lives in this block only, so it is closed before the clients
        // start.
        auto db = Database::open(cs);
        s = seed(*db, clients, series);
        clientSettings.clear();
        // Own roles need a server with logins, so the switch has no effect on SQLite.
        if (cs.engine == Engine::PostgreSQL && qEnvironmentVariable("KOVIRA_BENCH_ROLES") == QLatin1String("1")) {
            for (qint64 user : s.users) {
                const QString password = QStringLiteral("bench-%1").arg(user);
                // The role and its password have to be committed before a client can log in with
                // them, which is why each user is synchronised in a transaction that ends here.
                db->transaction(Database::Mode::Write, [&] { ServerRoles::syncUserRole(*db, user, password); });
                ConnectionSettings own = cs;
                own.user = ServerRoles::roleOf(*db, user);
                own.password = password;
                // Added in the order of the users, so that position c is the login of client c, as
                // hammer looks it up.
                clientSettings.push_back(own);
            }
        }
    }
    Run r = hammer(cs, clients, seconds, [&](Database &db, int c, int seq) { return postThroughLayer(db, s, series, c, seq); });
    // The list is shared by all runs. Left filled, it would make the bare runs that follow log in
    // with the roles of this run's users.
    clientSettings.clear();
    r.check = booksOf(cs, s.company);
    return r;
}

// PostgreSQL's deadlocks in the bench database so far (SQLite has none: one writer at a time).
qint64 deadlocksSoFar(const ConnectionSettings &cs)
{
    if (cs.engine != Engine::PostgreSQL)
        return 0;
    auto db = Database::open(cs);
    // The counters reach the statistics a moment after each transaction ends.
    QThread::msleep(1200);
    // PostgreSQL may keep statistics it has already read for the session; dropping that snapshot
    // makes the next query read the current ones.
    db->exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    // A running total for the whole database, not for one run. A caller needs the difference of
    // two readings, and other sessions in the same database would show up in it.
    return db->scalar(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")).toLongLong();
}

// What the mix did, beside the Run.
struct Mix {
    // The three counts split run.docs by kind of operation: they are raised exactly where post
    // returns true.
    Run run;
    qint64 added = 0, edited = 0, cancelled = 0;
};

// One party and one series. `mixed` false: new documents alone; true: of every 20
// operations of a client 14 new documents, 3 edits and 3 cancels, each of one of its own
// live documents (a new one when it has none).
Mix mixThroughLayer(const ConnectionSettings &cs, int clients, double seconds, bool mixed)
{
    Seed s;
    {
        auto db = Database::open(cs);
        s = seed(*db, clients, 1);
    }
    // All clients post to this one party and the single series, so their transactions meet on the
    // same counter and the same balance, which is the load to be measured.
    const qint64 party = s.customers.first();
    Mix mix;
    std::atomic<qint64> added{0}, edited{0}, cancelled{0};
    // The outer vector gets its full size before the threads start and is not resized afterwards,
    // so threads can change their own inner lists without a lock.
    std::vector<std::vector<qint64>> live(static_cast<size_t>(clients)); // each client's, touched by its thread only
    const qint64 deadlocksBefore = deadlocksSoFar(cs);
    mix.run = hammer(cs, clients, seconds, [&](Database &db, int c, int seq) {
        std::vector<qint64> &mine = live[size_t(c)];
        // 7 and 20 have no common factor, so 20 consecutive sequence numbers give every value from
        // 0 to 19 once: 14 below 14, three from 14 to 16 and three from 17 up. Client 0 reaches
        // 14, its first edit, at sequence 2. The client number shifts the pattern so that clients
        // do not edit in step.
        const int k = (seq * 7 + c * 3) % 20;
        if (mixed && !mine.empty() && k >= 14) {
            // Spread over the client's documents, older ones too.
            const size_t at = (size_t(seq) * 13) % mine.size();
            // The edit writes the copy's id back into the list. Later edits and cancels of that
            // entry then reach the document that is live now, not the one it replaced.
            if (k < 17) {
                if (!editThroughLayer(db, s, c, &mine[at]))
                    return false;
                ++edited;
                return true;
            }
            const ProcResult r = db.call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), s.users.at(c)}, {QStringLiteral("@Voucher_id"), mine[at]}});
            // A refused cancel leaves the document in the list, as it is still live and may be
            // picked again.
            if (r.returnValue != 1)
                return false;
            // A cancelled document must not be edited or cancelled a second time.
            mine.erase(mine.begin() + qsizetype(at));
            ++cancelled;
            return true;
        }
        // Needed because the client can only edit or cancel documents whose ids it has kept.
        qint64 stored = 0;
        if (!postThroughLayer(db, s, 1, c, seq, party, &stored))
            return false;
        mine.push_back(stored);
        ++added;
        return true;
    });
    // The reading before was taken after seeding, so the difference covers the run itself. On
    // SQLite both readings are 0.
    mix.run.deadlocks = deadlocksSoFar(cs) - deadlocksBefore;
    mix.run.check = booksOf(cs, s.company);
    mix.added = added;
    mix.edited = edited;
    mix.cancelled = cancelled;
    return mix;
}

// ---- bare, on a lean schema -------------------------------------------------------

// By hand: BEGIN, the statements, COMMIT, again on a conflict (counted in bareRetries).
template <typename Body>
void byHand(Database &db, Body body)
{
    // SQLite takes its write lock at BEGIN IMMEDIATE, so a transaction does not fail halfway when
    // it turns from reading to writing. On PostgreSQL, READ COMMITTED lets an update that waited
    // for a row go on with the row's new value, which a shared counter relies on.
    const bool sqlite = db.engine() == Engine::SQLite;
    for (;;) {
        db.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
        // COMMIT stands inside the try as well, because a conflict may be reported only there.
        try {
            body();
            db.exec(QStringLiteral("COMMIT"));
            return;
        } catch (const DbError &e) {
            // The failed transaction must be closed before the loop can begin another one; it also
            // takes back the number drawn from the counter, so a retry leaves no gap.
            db.exec(QStringLiteral("ROLLBACK"));
            // Other errors would fail again each time, so they go up to hammer, which counts one
            // failure and moves on.
            if (!e.isRetryable())
                throw;
            // The whole body runs again, so a body must not change anything outside itself but the
            // database.
            ++bareRetries;
        }
    }
}

void leanSchema(Database &db)
{
    // The text for a self-numbering key differs between the engines, so it comes from the dialect
    // and replaces %1 in three of the tables.
    const QString id = db.dialect().identity();
    // Dropping the tables first gives each run empty ones with counters at 1, so nothing else may
    // use them meanwhile. UNIQUE (series, number) turns a number given twice into an error, and
    // the key of LeanStock is what the upsert below needs to find its row.
    db.execScript(QStringLiteral("DROP TABLE IF EXISTS LeanLedger;\nDROP TABLE IF EXISTS LeanStock;\nDROP TABLE IF EXISTS LeanLines;\n"
                                 "DROP TABLE IF EXISTS LeanVouchers;\nDROP TABLE IF EXISTS LeanCustomers;\nDROP TABLE IF EXISTS LeanCounters;\n"
                                 "CREATE TABLE LeanCounters (series INTEGER PRIMARY KEY, next_number INTEGER NOT NULL);\n"
                                 "CREATE TABLE LeanCustomers (customer_id INTEGER PRIMARY KEY, balance NUMERIC(19,4) NOT NULL DEFAULT 0);\n"
                                 "CREATE TABLE LeanVouchers (voucher_id %1, series INTEGER NOT NULL, number INTEGER NOT NULL, customer_id INTEGER NOT NULL,"
                                 " voucher_date VARCHAR(10) NOT NULL, net NUMERIC(19,4), vat NUMERIC(19,4), total NUMERIC(19,4), UNIQUE (series, number));\n"
                                 "CREATE TABLE LeanLines (line_id %1, voucher_id INTEGER NOT NULL, product_id INTEGER NOT NULL, quantity NUMERIC(19,4),"
                                 " price NUMERIC(19,4), net NUMERIC(19,4));\n"
                                 "CREATE INDEX IX_LeanLines_Voucher ON LeanLines (voucher_id);\n"
                                 "CREATE TABLE LeanStock (product_id INTEGER NOT NULL, storage_id INTEGER NOT NULL, quantity NUMERIC(19,4) NOT NULL,"
                                 " PRIMARY KEY (product_id, storage_id));\n"
                                 "CREATE TABLE LeanLedger (ledger_id %1, customer_id INTEGER NOT NULL, voucher_id INTEGER NOT NULL, total NUMERIC(19,4));")
                      .arg(id));
}

Run bare(const ConnectionSettings &cs, int clients, int series, double seconds)
{
    {
        auto db = Database::open(cs);
        leanSchema(*db);
        // Counters and parties use the series and client numbers themselves as ids, so no list of
        // ids has to be kept. Stock rows are not prepared: the first document of a product creates
        // its row.
        for (int i = 0; i < series; ++i)
            db->exec(QStringLiteral("INSERT INTO LeanCounters VALUES (:s, 1)"), {{QStringLiteral("s"), i}});
        for (int i = 0; i < clients; ++i)
            db->exec(QStringLiteral("INSERT INTO LeanCustomers (customer_id) VALUES (:c)"), {{QStringLiteral("c"), i}});
    }
    Run r = hammer(cs, clients, seconds, [&](Database &db, int c, int seq) {
        const QList<int> products = productsOf(c, seq);
        // The lines keep the order in which the layer's lines are typed; only the stock rows need
        // the sorted one.
        QList<int> sorted = products;
        std::sort(sorted.begin(), sorted.end()); // stock rows in one order: no deadlock
        QStringList lines, stock;
        Binds lb, sb;
        // Built before the transaction begins, so locks are not held while text is put together
        // and a retry can use the same text again.
        for (int l = 0; l < kLines; ++l) {
            lines << QStringLiteral("(:v%1, :p%1, 2, 6.17, 12.34)").arg(l);
            lb.add(QStringLiteral("p%1").arg(l), products.at(l));
            stock << QStringLiteral("(:p%1, 1, -2)").arg(l);
            sb.add(QStringLiteral("p%1").arg(l), sorted.at(l));
        }
        byHand(db, [&] {
            // Counter first, then the party, then the stock rows, as the posting does.
            const qint64 number = db.scalar(QStringLiteral("UPDATE LeanCounters SET next_number = next_number + 1 WHERE series = :s RETURNING next_number - 1"),
                                            {{QStringLiteral("s"), c % series}})
                                      .toLongLong();
            // The client's own row, so nobody waits here; clients meet on the counter and on the
            // stock rows.
            db.exec(QStringLiteral("UPDATE LeanCustomers SET balance = balance + 76.51 WHERE customer_id = :c"), {{QStringLiteral("c"), c}});
            const qint64 v = db.scalar(QStringLiteral("INSERT INTO LeanVouchers (series, number, customer_id, voucher_date, net, vat, total)"
                                                      " VALUES (:s, :n, :c, '2026-06-01', 61.7, 14.81, 76.51) RETURNING voucher_id"),
                                       {{QStringLiteral("s"), c % series}, {QStringLiteral("n"), number}, {QStringLiteral("c"), c}})
                                 .toLongLong();
            // A fresh copy for each attempt. The voucher's id is new after a retry, and adding it
            // to the outer binds would leave the old one there too.
            Binds b = lb;
            for (int l = 0; l < kLines; ++l)
                b.add(QStringLiteral("v%1").arg(l), v);
            db.exec(QStringLiteral("INSERT INTO LeanLines (voucher_id, product_id, quantity, price, net) VALUES ") + lines.join(QStringLiteral(", ")), b);
            // The first sale of a product inserts -2 and later ones add -2 to the row, so three
            // documents leave -6. PostgreSQL refuses an upsert that hits one row twice, so the
            // five products must be distinct.
            db.exec(QStringLiteral("INSERT INTO LeanStock (product_id, storage_id, quantity) VALUES ") + stock.join(QStringLiteral(", "))
                        + QStringLiteral(" ON CONFLICT (product_id, storage_id) DO UPDATE SET quantity = LeanStock.quantity + excluded.quantity"),
                    sb);
            db.exec(QStringLiteral("INSERT INTO LeanLedger (customer_id, voucher_id, total) VALUES (:c, :v, 76.51)"), {{QStringLiteral("c"), c}, {QStringLiteral("v"), v}});
        });
        // Nothing is refused here: a document is either committed or byHand throws, which hammer
        // counts.
        return true;
    });
    // Only the numbering is checked on the lean tables, by the same three tests that booksOf uses.
    auto db = Database::open(cs);
    const ResultSet numbers = ResultSet::fromQuery(
        db->exec(QStringLiteral("SELECT series, COUNT(*), COUNT(DISTINCT number), MIN(number), MAX(number) FROM LeanVouchers GROUP BY series")));
    for (const QVariantList &n : numbers.rows)
        if (n.at(1) != n.at(2) || n.at(3).toLongLong() != 1 || n.at(4).toLongLong() != n.at(1).toLongLong())
            r.check += QStringLiteral(" numbers of series %1 not 1..%2;").arg(n.at(0).toString(), n.at(1).toString());
    return r;
}

// ---- bare, on the project's schema ------------------------------------------------

// The rows the layer writes for the same document (header, lines, the party's figures, its
// storage and month rows, the ledger row, the products' figures, their storage and month
// rows, the stock movements, the counter), by hand, one statement a table, on the tables
// Schema::upgrade creates: what the schema itself costs beside the lean one.
Run bareOwnSchema(const ConnectionSettings &cs, int clients, int series, double seconds)
{
    // A new company made by the same seed as for the layer, so both sides start from empty books
    // and the same kinds of rows.
    Seed s;
    {
        auto db = Database::open(cs);
        s = seed(*db, clients, series);
    }
    const bool pg = cs.engine == Engine::PostgreSQL;
    // Ids and static ids equal, as the layer writes them: the next id from the sequence on
    // PostgreSQL, after the largest on SQLite (its writer holds the database).
    const QString headerId = pg ? QStringLiteral("nextval(pg_get_serial_sequence('vouchers', 'voucher_id'))")
                                : QStringLiteral("(SELECT COALESCE(MAX(Voucher_id), 0) + 1 FROM Vouchers)");
    // On SQLite the row number is added to the largest id, so after 100 the five lines become 101
    // to 105. This holds because BEGIN IMMEDIATE keeps other writers out between reading the
    // maximum and inserting.
    const QString lineId = pg ? QStringLiteral("nextval(pg_get_serial_sequence('vouchersdetails', 'voucherdetail_id'))")
                              : QStringLiteral("(SELECT COALESCE(MAX(VoucherDetail_id), 0) FROM VouchersDetails) + ROW_NUMBER() OVER ()");
    // An SQL expression pasted into the statements, not a bound value, so the time is the engine's
    // and needs no parameter.
    const QString now = pg ? QStringLiteral("LOCALTIMESTAMP") : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
    const int year = kDate.year(), month = kDate.month();
    Run r = hammer(cs, clients, seconds, [&](Database &db, int c, int seq) {
        QList<int> products = productsOf(c, seq);
        std::sort(products.begin(), products.end()); // rows of one product locked in one order
        const qint64 user = s.users.at(c), party = s.customers.at(c), code = s.codes.at(c % series);
        QStringList lines, stock, months, ids;
        Binds lb, sb, mb, pb;
        // One pass prepares four statements: the lines, the storage rows, the month rows and the
        // product list. Each has its own binds, so a statement gets only the names it contains.
        for (int l = 0; l < kLines; ++l) {
            const qint64 p = s.products.at(products.at(l));
            lines << QStringLiteral("(:p%1, 2, 6.17, 12.34, 24, 15.3)").arg(l);
            lb.add(QStringLiteral("p%1").arg(l), p);
            // In column order: total and free quantity -2, imported 0, exported 2, import value 0,
            // export value 12.34. A sale lowers the stock but raises the export figures.
            stock << QStringLiteral("(:c%1, :p%1, :s%1, -2, -2, 0, 2, 0, 12.34)").arg(l);
            sb.add(QStringLiteral("c%1").arg(l), s.company);
            sb.add(QStringLiteral("p%1").arg(l), p);
            sb.add(QStringLiteral("s%1").arg(l), s.storage);
            months << QStringLiteral("(:c%1, :p%1, :s%1, :ym%1, -2, 0, 2, 0, 12.34, 0, 0)").arg(l);
            mb.add(QStringLiteral("c%1").arg(l), s.company);
            mb.add(QStringLiteral("p%1").arg(l), p);
            mb.add(QStringLiteral("s%1").arg(l), s.storage);
            // Year and month form one number, part of the row's key, so each month of a product in
            // a storage has a row of its own.
            mb.add(QStringLiteral("ym%1").arg(l), year * 100 + month);
            ids << QStringLiteral(":p%1").arg(l);
            pb.add(QStringLiteral("p%1").arg(l), p);
        }
        byHand(db, [&] {
            // Counter first, then the party, then the products: their storage rows in key
            // order, so the postings of one product queue there before its own row.
            const qint64 number = db.scalar(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = VoucherCodeShop_number + 1"
                                                           " WHERE VoucherCodeShop_VoucherCode_id = :v AND VoucherCodeShop_Shop_id = :s"
                                                           " RETURNING VoucherCodeShop_number - 1"),
                                            {{QStringLiteral("v"), code}, {QStringLiteral("s"), s.shop}})
                                      .toLongLong();
            // Returns the balance after this document, and the header derives the earlier one from
            // it. On a third document 229.53 comes back and 153.02 is written as the old balance,
            // with no second read of the party.
            const double balance = db.scalar(QStringLiteral("UPDATE Customers SET Customer_Recalc = 1, Customer_balance = COALESCE(Customer_balance, 0) + 76.51,"
                                                            " Customer_xrewsh_proodeftika = COALESCE(Customer_xrewsh_proodeftika, 0) + 76.51,"
                                                            " Customer_xrewsh_dateoflast = :d, Customer_VouchersCounter = COALESCE(Customer_VouchersCounter, 0) + 1,"
                                                            " Customer_VouchersSum = COALESCE(Customer_VouchersSum, 0) + 76.51,"
                                                            " Customer_sumTziros = COALESCE(Customer_sumTziros, 0) + 61.7 WHERE Customer_id = :c RETURNING Customer_balance"),
                                             {{QStringLiteral("d"), kDate}, {QStringLiteral("c"), party}})
                                       .toDouble();
            // The id is produced once in the inner SELECT and used for both id columns; writing
            // the expression twice would draw two different values from a sequence. The cost of 30
            // matches the seeded products: 5 lines x 2 pieces x the buying price of 3.
            const qint64 v = db.scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_id, Voucher_StaticID, Voucher_myMode, voucher_number, voucher_autoNumbered,"
                                                      " Voucher_Company_ID, voucher_User_ID, voucher_VoucherStatus_id, voucher_time, voucher_offline, voucher_Customer_ID,"
                                                      " voucher_date, voucher_netvalue, voucher_shopstorage_id, voucher_totalvalue, voucher_vatvalue, voucher_vouchercode_id,"
                                                      " Voucher_old_Customer_Balance, Voucher_new_Customer_Balance, Voucher_NetCost)"
                                                      " SELECT i.id, i.id, 0, :n, 1, :co, :u, 1, ") + now
                                           + QStringLiteral(", 0, :c, :d, 61.7, :s, 76.51, 14.81, :v, :o, :b, 30 FROM (SELECT ") + headerId
                                           + QStringLiteral(" AS id) i RETURNING Voucher_id"),
                                       {{QStringLiteral("n"), number}, {QStringLiteral("co"), s.company}, {QStringLiteral("u"), user}, {QStringLiteral("c"), party},
                                        {QStringLiteral("d"), kDate}, {QStringLiteral("s"), s.storage}, {QStringLiteral("v"), code},
                                        {QStringLiteral("o"), balance - 76.51}, {QStringLiteral("b"), balance}})
                                 .toLongLong();
            // Made anew for each attempt, as the voucher's id changes with a retry.
            Binds b{{QStringLiteral("v"), v}, {QStringLiteral("u"), user}, {QStringLiteral("s"), s.storage}};
            for (const Bind &x : lb)
                b.add(x.name, x.value);
            // VALUES names its columns column1 to column6 on both engines, and the SELECT around
            // it puts the ids beside them. The cast makes the bound product an integer for its
            // column.
            db.exec(QStringLiteral("INSERT INTO VouchersDetails (VoucherDetail_id, VoucherDetail_StaticID, voucherdetail_voucher_id, voucherdetail_user_id,"
                                   " voucherdetail_storage_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice, voucherdetail_netvalue,"
                                   " voucherdetail_vatstate_percentage, voucherdetail_finalPrice) SELECT i.id, i.id, :v, :u, :s, CAST(i.column1 AS INTEGER), i.column2, i.column3, i.column4, i.column5, i.column6"
                                   " FROM (SELECT ") + lineId + QStringLiteral(" AS id, x.* FROM (VALUES ") + lines.join(QStringLiteral(", "))
                        + QStringLiteral(") x) i"),
                    b);
            // On conflict the import columns are left out, since a sale adds 0 to them. The others
            // add to what the row holds, so concurrent documents do not overwrite one another.
            db.exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity,"
                                   " prodStorage_FreeQuantity, prodStorage_ImportQuantity, prodStorage_ExportQuantity, prodStorage_ImportValue, prodStorage_ExportValue)"
                                   " VALUES ") + stock.join(QStringLiteral(", "))
                        + QStringLiteral(" ON CONFLICT (prodStorage_product_id, prodStorage_storage_id) DO UPDATE SET"
                                         " prodStorage_totalquantity = ProductsStorages.prodStorage_totalquantity + excluded.prodStorage_totalquantity,"
                                         " prodStorage_FreeQuantity = ProductsStorages.prodStorage_FreeQuantity + excluded.prodStorage_FreeQuantity,"
                                         " prodStorage_ExportQuantity = ProductsStorages.prodStorage_ExportQuantity + excluded.prodStorage_ExportQuantity,"
                                         " prodStorage_ExportValue = ProductsStorages.prodStorage_ExportValue + excluded.prodStorage_ExportValue"),
                    sb);
            // One statement is enough for the five products because their lines have the same
            // quantity and value. Unlike the rows above, these already exist from the seed, so an
            // update will do.
            db.exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = COALESCE(product_TotalQuantity, 0) - 2, product_freeQuantity = COALESCE(product_freeQuantity, 0) - 2,"
                                   " product_SumExport = COALESCE(product_SumExport, 0) + 2, product_ValueExport = COALESCE(product_ValueExport, 0) + 12.34"
                                   " WHERE product_id IN (") + ids.join(QStringLiteral(", ")) + u')',
                    pb);
            // Same pattern as the storage rows with the month in the key. The blocked and waiting
            // figures are set to 0 on insert and then left alone.
            db.exec(QStringLiteral("INSERT INTO ProductsBalances (ProductBalance_Company_id, ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth,"
                                   " ProductBalance_Quantity, ProductBalance_ImportQuantity, ProductBalance_ExportQuantity, ProductBalance_ImportValue,"
                                   " ProductBalance_ExportValue, ProductBalance_BlockedQuantity, ProductBalance_Waiting) VALUES ") + months.join(QStringLiteral(", "))
                        + QStringLiteral(" ON CONFLICT (ProductBalance_Product_id, ProductBalance_Storage_id, ProductBalance_YearMonth) DO UPDATE SET"
                                         " ProductBalance_Quantity = ProductsBalances.ProductBalance_Quantity + excluded.ProductBalance_Quantity,"
                                         " ProductBalance_ExportQuantity = ProductsBalances.ProductBalance_ExportQuantity + excluded.ProductBalance_ExportQuantity,"
                                         " ProductBalance_ExportValue = ProductsBalances.ProductBalance_ExportValue + excluded.ProductBalance_ExportValue"),
                    mb);
            // One movement per line, read from the lines inserted above in this transaction, so it
            // has to come after them. The kind of movement comes from the series. The voucher's id
            // is bound twice, as :v and :v2, because each name stands once.
            db.exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Year,"
                                   " StorageTransaction_Month, StorageTransaction_WeekDay, StorageTransaction_Transaction_ID, StorageTransaction_Product_ID,"
                                   " StorageTransaction_ProductQuantity, StorageTransaction_ProductPrice, StorageTransaction_NetValue, StorageTransaction_FinalPrice,"
                                   " StorageTransaction_Vatstate_Percentage, StorageTransaction_ShopStorage_ID, StorageTransaction_Customer_ID,"
                                   " StorageTransaction_Voucher_ID, StorageTransaction_VoucherDetail_ID, StorageTransaction_VoucherNumber,"
                                   " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity, StorageTransaction_ProductImportValue,"
                                   " StorageTransaction_ProductExportValue, StorageTransaction_RealDate, StorageTransaction_User_id)"
                                   " SELECT :co, :d, :y, :mo, :wd, k.vouchercode_storageTransaction_id, d.voucherdetail_product_id, d.voucherdetail_quantity,"
                                   " d.voucherdetail_productprice, d.voucherdetail_netvalue, d.voucherdetail_finalPrice, d.voucherdetail_vatstate_percentage, :s, :cu,"
                                   " :v, d.VoucherDetail_id, :n, 0, d.voucherdetail_quantity, 0, d.voucherdetail_netvalue, ") + now
                        + QStringLiteral(", :u FROM VouchersDetails d JOIN VouchersCodes k ON k.vouchercode_id = :k WHERE d.voucherdetail_voucher_id = :v2"),
                    {{QStringLiteral("co"), s.company}, {QStringLiteral("d"), kDate}, {QStringLiteral("y"), year}, {QStringLiteral("mo"), month},
                     {QStringLiteral("wd"), kDate.dayOfWeek()}, {QStringLiteral("s"), s.storage}, {QStringLiteral("cu"), party}, {QStringLiteral("v"), v},
                     {QStringLiteral("n"), number}, {QStringLiteral("u"), user}, {QStringLiteral("k"), code}, {QStringLiteral("v2"), v}});
            // The party's totals once more, per storage. The first document inserts its own
            // figures and later ones add the same amounts, while the date is simply replaced by
            // the newer one.
            db.exec(QStringLiteral("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                                   " CustomerStorage_Customer_balance, CustomerStorage_Customer_xrewsh_proodeftika, CustomerStorage_Customer_xrewsh_dateoflast,"
                                   " CustomerStorage_Customer_VouchersCounter, CustomerStorage_Customer_VouchersSum, CustomerStorage_Customer_sumTziros)"
                                   " VALUES (:co, :c, :s, 76.51, 76.51, :d, 1, 76.51, 61.7) ON CONFLICT (CustomerStorage_customer_id, CustomerStorage_ShopStorage_id)"
                                   " DO UPDATE SET CustomerStorage_Customer_balance = COALESCE(CustomersStorages.CustomerStorage_Customer_balance, 0) + 76.51,"
                                   " CustomerStorage_Customer_xrewsh_proodeftika = COALESCE(CustomersStorages.CustomerStorage_Customer_xrewsh_proodeftika, 0) + 76.51,"
                                   " CustomerStorage_Customer_xrewsh_dateoflast = excluded.CustomerStorage_Customer_xrewsh_dateoflast,"
                                   " CustomerStorage_Customer_VouchersCounter = COALESCE(CustomersStorages.CustomerStorage_Customer_VouchersCounter, 0) + 1,"
                                   " CustomerStorage_Customer_VouchersSum = COALESCE(CustomersStorages.CustomerStorage_Customer_VouchersSum, 0) + 76.51,"
                                   " CustomerStorage_Customer_sumTziros = COALESCE(CustomersStorages.CustomerStorage_Customer_sumTziros, 0) + 61.7"),
                    {{QStringLiteral("co"), s.company}, {QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}, {QStringLiteral("d"), kDate}});
            // Here year and month are separate key columns, unlike the combined number in the
            // products' month rows.
            db.exec(QStringLiteral("INSERT INTO CustomersBalances (CustomerBalance_company_id, CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id,"
                                   " CustomerBalance_Year, CustomerBalance_Month, CustomerBalance_Xrewsh, CustomerBalance_Tziros) VALUES (:co, :c, :s, :y, :mo, 76.51, 61.7)"
                                   " ON CONFLICT (CustomerBalance_Customer_id, CustomerBalance_ShopStorage_id, CustomerBalance_Year, CustomerBalance_Month) DO UPDATE SET"
                                   " CustomerBalance_Xrewsh = COALESCE(CustomersBalances.CustomerBalance_Xrewsh, 0) + 76.51,"
                                   " CustomerBalance_Tziros = COALESCE(CustomersBalances.CustomerBalance_Tziros, 0) + 61.7"),
                    {{QStringLiteral("co"), s.company}, {QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}, {QStringLiteral("y"), year},
                     {QStringLiteral("mo"), month}});
            // One ledger row for the document. Selecting from the series gives the party's kind of
            // transaction without a separate query; the filter is on the series id, so one row
            // comes out.
            db.exec(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Year,"
                                   " CustomerTransaction_Month, CustomerTransaction_Customer_ID, CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID,"
                                   " CustomerTransaction_ShopStorage_id, CustomerTransaction_Voucher_ID, CustomerTransaction_VoucherNumber, CustomerTransaction_NetValue,"
                                   " CustomerTransaction_VatValue, CustomerTransaction_TotalValue, CustomerTransaction_XrewshValue, CustomerTransaction_PistwshValue,"
                                   " CustomerTransaction_GiftCert_id, CustomerTransaction_SxetikoVoucher_id, CustomerTransaction_RealDate, CustomerTransaction_User_id,"
                                   " CustomerTransaction_Offline, CustomerTransaction_TzirosValue, CustomerTransaction_BonusValue, CustomerTransaction_BonusPaid)"
                                   " SELECT :co, :d, :y, :mo, :c, 1, k.vouchercode_customerTransaction_id, :s, :v, :n, 61.7, 14.81, 76.51, 76.51, 0, 0, 0, ")
                        + now + QStringLiteral(", :u, 0, 61.7, 0, 0 FROM VouchersCodes k WHERE k.vouchercode_id = :k"),
                    {{QStringLiteral("co"), s.company}, {QStringLiteral("d"), kDate}, {QStringLiteral("y"), year}, {QStringLiteral("mo"), month},
                     {QStringLiteral("c"), party}, {QStringLiteral("s"), s.storage}, {QStringLiteral("v"), v}, {QStringLiteral("n"), number},
                     {QStringLiteral("u"), user}, {QStringLiteral("k"), code}});
        });
        return true;
    });
    // The same tables as the layer's, so the full check applies: numbers, edit copies, stock and
    // balances.
    r.check = booksOf(cs, s.company);
    return r;
}

// The client counts of `variable` (a comma list), else `defaults`.
QList<int> clientCounts(const char *variable, const QList<int> &defaults)
{
    // An unset variable gives the defaults, but one that is set and empty gives an empty list, and
    // then no run takes place.
    if (!qEnvironmentVariableIsSet(variable))
        return defaults;
    QList<int> counts;
    // Empty parts and parts that are not positive numbers are dropped: 1,,x,8 gives 1 and 8.
    for (const QString &c : qEnvironmentVariable(variable).split(u',', Qt::SkipEmptyParts))
        if (c.toInt() > 0)
            counts << c.toInt();
    return counts;
}

// Prints a run's first error and broken books; false when it failed or the books do not hold.
bool reported(std::initializer_list<const Run *> runs)
{
    // Goes through all runs before answering, so that each one's messages are printed. A failure
    // without a text also makes the result false.
    bool held = true;
    for (const Run *x : runs) {
        if (!x->firstError.isEmpty())
            std::printf("    error: %s\n", qPrintable(x->firstError));
        if (!x->check.isEmpty()) {
            std::printf("    books:%s\n", qPrintable(x->check));
            held = false;
        }
        if (x->failures)
            held = false;
    }
    // Runs take seconds each; without the flush, output to a pipe or a file would appear only when
    // the buffer fills.
    std::fflush(stdout);
    return held;
}

// The main table: each client's documents on a party of its own, through the layer and bare.
bool postingTable(const ConnectionSettings &settings, const std::string &name, double seconds)
{
    bool held = true;
    // The widths here are repeated in the row's format below, and the two must be changed together
    // for the columns to line up.
    std::printf("%-8s %7s %6s | %10s %9s %7s %8s %8s | %10s %9s %7s %8s | %10s %9s %7s %8s | %5s %5s\n", name.c_str(), "clients", "series",
                "layer d/s", "stmts/doc", "cpu us", "retries", "failed", "lean d/s", "stmts/doc", "cpu us", "retries", "own d/s", "stmts/doc",
                "cpu us", "retries", "/lean", "/own");
    for (int clients : clientCounts("KOVIRA_BENCH_CLIENTS", {1, 8, 32})) {
        for (int series : {1, 8}) {
            // Clients pick a series by their number modulo the count, so one client with 8 series
            // would use the first alone and repeat the run on a single series.
            if (series > clients)
                continue;
            // The three runs follow one another and do not share the machine, so their rates can
            // be compared.
            const Run l = throughLayer(settings, clients, series, seconds);
            const Run b = bare(settings, clients, series, seconds);
            const Run o = bareOwnSchema(settings, clients, series, seconds);
            // The layer's rate over the bare one: 400 against 1,000 documents a second prints
            // 0.40. A bare run that stored nothing prints 0.
            auto ratio = [&](const Run &to) { return to.docsPerSecond > 0 ? l.docsPerSecond / to.docsPerSecond : 0.0; };
            std::printf("%-8s %7d %6d | %10.0f %9.1f %7.0f %8lld %8lld | %10.0f %9.1f %7.0f %8lld | %10.0f %9.1f %7.0f %8lld | %5.2f %5.2f\n",
                        name.c_str(), clients, series, l.docsPerSecond, l.perDoc(), l.cpuPerDoc(), l.retries, l.failures, b.docsPerSecond,
                        b.perDoc(), b.cpuPerDoc(), b.retries, o.docsPerSecond, o.perDoc(), o.cpuPerDoc(), o.retries, ratio(b), ratio(o));
            // The call stands before held, since && would otherwise skip the messages of all later
            // runs after the first failure.
            held = reported({&l, &b, &o}) && held;
        }
    }
    return held;
}

// The mix beside new documents alone, one party and one series.
bool mixTable(const ConnectionSettings &settings, const std::string &name, double seconds)
{
    bool held = true;
    std::printf("%-8s %7s | %9s %8s %9s %7s | %9s %6s %6s %6s %8s %9s %7s | %7s\n", name.c_str(), "clients", "new op/s", "retries",
                "deadlocks", "failed", "mix op/s", "new", "edits", "cancel", "retries", "deadlocks", "failed", "mix/new");
    for (int clients : clientCounts("KOVIRA_BENCH_MIX_CLIENTS", {8, 32})) {
        // Each of the two seeds its own company, so the mix does not start on the books of the run
        // before it.
        const Mix alone = mixThroughLayer(settings, clients, seconds, false);
        const Mix mixed = mixThroughLayer(settings, clients, seconds, true);
        const Run &a = alone.run, &m = mixed.run;
        std::printf("%-8s %7d | %9.0f %8lld %9lld %7lld | %9.0f %6lld %6lld %6lld %8lld %9lld %7lld | %7.2f\n", name.c_str(), clients,
                    a.docsPerSecond, a.retries, a.deadlocks, a.failures, m.docsPerSecond, mixed.added, mixed.edited, mixed.cancelled, m.retries,
                    m.deadlocks, m.failures, a.docsPerSecond > 0 ? m.docsPerSecond / a.docsPerSecond : 0.0);
        // A deadlock fails the table even when the retry succeeded and every document was stored;
        // the expected count is zero.
        held = reported({&a, &m}) && held && a.deadlocks == 0 && m.deadlocks == 0;
    }
    return held;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the SQLite database and is deleted with its contents when main ends, so it has to
    // outlive all runs.
    QTemporaryDir dir;
    const double seconds = qEnvironmentVariableIsSet("KOVIRA_BENCH_SECONDS") ? qEnvironmentVariable("KOVIRA_BENCH_SECONDS").toDouble() : 3.0;
    bool held = true;
    for (const auto &[name, settings] : bench::engines(dir)) {
        {
            // The seed and all runs but the lean one need these tables, so they are brought up to
            // date before anything else, on a connection that closes at once.
            auto db = Database::open(settings);
            Schema::upgrade(*db);
        }
        // It is enough that the variable is set, whatever its value. The tables are then skipped,
        // so tracing leaves the exit code at 0.
        if (qEnvironmentVariableIsSet("KOVIRA_BENCH_TRACE")) {
            traceOne(settings, name.c_str());
            continue;
        }
        // The value only leaves one table out and the other runs; unset or with any other text,
        // both run.
        const QString mixMode = qEnvironmentVariable("KOVIRA_BENCH_MIX");
        if (mixMode != QLatin1String("only"))
            held = postingTable(settings, name, seconds) && held;
        if (mixMode != QLatin1String("no"))
            held = mixTable(settings, name, seconds) && held;
    }
    // Ends with 1 if a client failed, books did not hold or the mix met a deadlock, so a script
    // can test the outcome. The rates themselves do not affect it.
    return held ? 0 : 1;
}
