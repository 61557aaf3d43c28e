// 500 ten-line documents stored offline, uploaded into the online database (local read,
// staging in the upload's slot, the keyed procedure and the local unflag), beside 500 bare
// VoucherInsert calls of the same documents written straight into the online scratch slot.
// Target: the upload within 1.5× of the bare calls.
//   bench_offline_upload                                   online SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_offline_upload  also online PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_DOCS=100 bench_offline_upload             fewer documents
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "exchange/model/OfflineUpload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

using namespace kovira;

namespace {

// Anything that is not a positive number gives the default of 500.
const int kDocs = qEnvironmentVariableIntValue("KOVIRA_BENCH_DOCS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_DOCS") : 500;

// The literals hold Greek text, so they are converted explicitly as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

// Ids as the online database assigned them. The offline documents are written with the same ids,
// so that they still refer to existing rows once uploaded.
struct Seed {
    bench::BenchCompany co;
    qint64 customer = 0, code = 0;
    QList<qint64> products;
};

// A company of its own for each run, so runs and other benches on the server never meet.
Seed seed(Database &db)
{
    Seed o;
    db.transaction(Database::Mode::Write, [&] {
        o.co = bench::createCompany(db, s("upload ") + QString::number(QDateTime::currentMSecsSinceEpoch()), 1);
        const Binds c{{s("c"), o.co.company}};
        o.customer = db.scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code) VALUES (:c, 1, 'Λ1') RETURNING Customer_id"), c)
                         .toLongLong();
        // The voucher code below refers to two kinds of transaction: this one for the customer's
        // side and kinds.out for the stock side. Both must exist before it is inserted.
        const qint64 ledger = db.scalar(s("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_flag0, transaction_flag1,"
                                          " transaction_flag3, transaction_flag5) VALUES (:c, 1, '+', '+', '+', '+') RETURNING transaction_id"),
                                        c)
                                  .toLongLong();
        const bench::StockKinds kinds = bench::createStockKinds(db, o.co.company);
        o.code = db.scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_storageTransaction_id,"
                             " vouchercode_customerTransaction_id) VALUES (:c, 1, 'ΤΔΑ', :s, :l) RETURNING vouchercode_id"),
                           {{s("c"), o.co.company}, {s("s"), kinds.out}, {s("l"), ledger}})
                     .toLongLong();
        db.exec(s("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID) VALUES (:v, :s, :c)"),
                {{s("v"), o.code}, {s("s"), o.co.shop}, {s("c"), o.co.company}});
        // Ten products make the ten lines of each document, as every document gets one line per
        // product. The company id is part of the code: company 12 gets U12-0 to U12-9.
        for (int i = 0; i < 10; ++i)
            o.products << db.scalar(s("INSERT INTO Products (product_company_id, product_code, product_priceLastBuy) VALUES (:c, :p, 3) RETURNING product_id"),
                                    {{s("c"), o.co.company}, {s("p"), s("U%1-%2").arg(o.co.company).arg(i)}})
                              .toLongLong();
    });
    return o;
}

const QString kHeader = s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_user_id, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                          " voucher_Customer_ID, voucher_netvalue, voucher_vatvalue, voucher_totalvalue%1) VALUES (:c, :u, :code, :n, :d, :s, :p, 123.4, 29.62, 153.02%2)"
                          " RETURNING Voucher_id");
// The markers are the table and its voucher id column, so one text serves both the scratch lines
// online and the stored lines offline. Net value is 2 × 6.17 = 12.34.
const QString kLine = s("INSERT INTO %1 (%2, voucherdetail_user_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                        " voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_finalPrice) VALUES (:v, :u, :p, 2, 6.17, 12.34, 24, 15.3)");

// An empty QVariant as the number binds NULL, which is what the bare calls pass; the offline
// documents pass a real number.
Binds headerBinds(const Seed &o, const QVariant &number)
{
    return {{s("c"), o.co.company}, {s("u"), o.co.user}, {s("code"), o.code}, {s("n"), number}, {s("d"), QDate(2026, 6, 1)},
            {s("s"), o.co.storages.value(0)}, {s("p"), o.customer}};
}

// The documents stored offline, numbered from `first`.
void offlineDocuments(Database &local, const Seed &o, int first)
{
    local.transaction(Database::Mode::Write, [&] {
        for (int i = 0; i < kDocs; ++i) {
            const qint64 v = local.scalar(kHeader.arg(s(", voucher_offline"), s(", 1")), headerBinds(o, first + i)).toLongLong();
            // The static id is the row's own id, which is known only after the insert has returned
            // it, hence the second statement.
            local.exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{s("v"), v}});
            for (qint64 p : o.products)
                local.exec(kLine.arg(s("VouchersDetails"), s("VoucherDetail_Voucher_id")), {{s("v"), v}, {s("u"), o.co.user}, {s("p"), p}});
        }
    });
}

// Wall-clock time, so waiting for the disk or the server counts as well.
double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s %-34s | %9s %9s\n", "engine", "case", "seconds", "docs/s");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto online = Database::open(settings);
        Schema::upgrade(*online);
        const Seed o = seed(*online);
        // Each engine starts with an empty local file. Otherwise the documents stored for the
        // previous engine, with that engine's ids, would still be there.
        QFile::remove(dir.filePath(QStringLiteral("local.db")));
        auto local = Database::open(ConnectionSettings::sqlite(dir.filePath(QStringLiteral("local.db"))));
        Schema::upgrade(*local);
        // The upload reads only the local documents: their references need not be copied
        // (a refresh of the shared bench database would copy every other bench's rows).
        local->exec(QStringLiteral("PRAGMA foreign_keys=OFF"));

        // Each document gets a transaction of its own for the header and lines, followed by the
        // procedure call, so the cost per document includes its commit and is not spread over one
        // large batch.
        const double bare = seconds([&] {
            for (int i = 0; i < kDocs; ++i) {
                qint64 v = 0;
                online->transaction(Database::Mode::Write, [&] {
                    v = online->scalar(kHeader.arg(QString(), QString()), headerBinds(o, QVariant())).toLongLong();
                    for (qint64 p : o.products)
                        online->exec(kLine.arg(s("VouchersDetailsTemp"), s("voucherdetail_voucher_id")), {{s("v"), v}, {s("u"), o.co.user}, {s("p"), p}});
                });
                // Any return value other than 1 counts as a refusal. It is reported but does not
                // stop the run, so a time printed after such a message covers documents that were
                // not stored.
                if (online->call(s("VoucherInsert"), {{s("@User_ID"), o.co.user}, {s("@Voucher_id"), v}}).returnValue != 1)
                    std::fprintf(stderr, "bench_offline_upload: VoucherInsert refused\n");
            }
        });
        std::printf("%-8s %-34s | %9.2f %9.0f\n", name.c_str(), "bare VoucherInsert calls", bare, kDocs / bare);

        // Written outside the timed part. With 500 documents the numbers run from 100000 to
        // 100499.
        offlineDocuments(*local, o, 100000);
        exchange::OfflineUpload upload(*online, *local, o.co.user);
        // Listed before the clock starts, so the time below covers only runVouchers. That call
        // also leaves each document's outcome in the result field of its row.
        QList<exchange::UploadRow> rows = upload.pendingVouchers();
        int errors = 0;
        const double up = seconds([&] { errors = upload.runVouchers(rows, QString()); });
        std::printf("%-8s %-34s | %9.2f %9.0f\n", name.c_str(), "upload of the offline documents", up, kDocs / up);
        // The check on errors also guards the search: if every row were "Done", find_if would
        // return the end iterator, which must not be dereferenced.
        if (errors > 0)
            std::fprintf(stderr, "bench_offline_upload: %d documents refused, first: %s\n", errors,
                         qPrintable(std::find_if(rows.cbegin(), rows.cend(), [](const auto &r) { return r.result != QLatin1String("Done"); })->result));
        // Above 1 means the upload is slower than the bare calls; 3.0 s against 2.0 s prints 1.50.
        std::printf("%-8s %-34s | ratio %.2f (target 1.5)\n", name.c_str(), "upload beside bare calls", up / bare);
    }
    bench::closeConnections();
    return 0;
}
