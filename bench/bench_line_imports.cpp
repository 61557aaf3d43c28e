// Bulk lines into a document on 500,000 products of one company: a barcode scan
// (SelectProduct_idUsingBarcode, prefix over the six barcode columns) once (the median of
// 101 single scans) and 1,000 times, beside the bare prepared statement of the same six
// index ranges; and 5,000 spreadsheet
// rows (Custom_PelvaneVoucherImport, a new product and a staged row each) beside the bare
// inserts of the same rows in one transaction, twice each. Goal: within 1.5x of the bare side.
//   bench_line_imports                         SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_line_imports   also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=100000 bench_line_imports      fewer products
#include "bench/BenchSupport.h"
#include "database/Procedure.h"
#include "database/Schema.h"
#include "documents/model/imports/FileImports.h"
#include "documents/procedures/imports/LineImports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kovira;

namespace {

// Measures barcode scans and spreadsheet imports through the program's own procedures against
// hand-prepared statements for the same work. For each engine main opens a database, populate
// makes sure of the company, its user and the products, and the scan and row functions return
// elapsed seconds, from which main prints ratios. Barcodes are built twice by the same rule, in
// SQL by populate and in C++ by barcode, and the two must agree or the scans find nothing. After a
// run the staged rows are deleted, the imported products are not.
const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 500000;
constexpr int kRows = 5000;
const QString kCompanyName = QStringLiteral("bench_line_imports");

struct Ids {
    qint64 company = 0, user = 0;
};

Ids populate(Database &db)
{
    Schema::upgrade(db);
    Ids out;
    out.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}}).toLongLong();
    if (out.company <= 0) {
        out.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                          .toLongLong();
        const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                      {{QStringLiteral("c"), out.company}})
                                .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password, Security_User_shop_id)"
                               " VALUES (:c, 'bench_li', 'x', :s)"),
                {{QStringLiteral("c"), out.company}, {QStringLiteral("s"), shop}});
    }
    out.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), out.company}})
                   .toLongLong();
    // Counts the filled products by their B prefix; those left by the bare imports have codes
    // beginning with R and do not make a kept database look overfull.
    const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_code LIKE 'B%'"),
                                  {{QStringLiteral("c"), out.company}})
                            .toLongLong();
    if (have != kProducts) {
        std::fprintf(stderr, "bench_line_imports: filling %d products on %s\n", kProducts, db.engine() == Engine::SQLite ? "sqlite" : "postgres");
        // Zero padding is written differently per engine but must give the same 13 digits as
        // barcode(): product 42 gets 0000000000042, and so the barcode 520000000000042.
        const QString pad = db.engine() == Engine::SQLite ? QStringLiteral("printf('%013d', i)") : QStringLiteral("lpad(i::text, 13, '0')");
        db.transaction(Database::Mode::Write, [&] {
            db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), out.company}});
            // Both texts go in by one arg call, which does not search what it has just inserted.
            // With two calls in a row, the second could take the digits after the percent sign in
            // SQLite's printf format for a place marker.
            db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode, Product_SupplierBarCode, product_title)"
                                   " SELECT :c, 'B' || %1, '52' || %1, 'S' || %1, 'Είδος ' || %1 FROM (%2) s")
                        .arg(pad, bench::numberSeries(db, kProducts)),
                    {{QStringLiteral("c"), out.company}});
        });
        if (db.engine() == Engine::PostgreSQL)
            db.exec(QStringLiteral("ANALYZE Products"));
    }
    return out;
}

QString barcode(int i) { return QStringLiteral("52") + QStringLiteral("%1").arg(i, 13, 10, QChar(u'0')); }

// The six ranges the procedure asks, hand-written and prepared once.
QString bareScanSql()
{
    QStringList parts;
    // Each column gives one branch with five placeholders (company, lower bound, upper bound,
    // prefix length, prefix), 30 in all, in the order scanBare binds them. The inner SELECT lets a
    // branch have a LIMIT of its own, and its alias is numbered by the parts so far, b0 to b5.
    // UNION drops duplicates, so a product matching in two columns comes out once.
    for (const char *c : {"Product_BarCode", "Product_SupplierBarCode", "Product_SupplierBarCode1", "Product_SupplierBarCode2", "Product_SupplierBarCode3",
                          "Product_SupplierBarCode4"})
        parts << QStringLiteral("SELECT product_id FROM (SELECT product_id FROM Products WHERE product_company_id = ? AND %1 >= ? AND %1 < ? AND substr(%1, 1, ?) = ? LIMIT 2) AS b%2")
                     .arg(QString::fromLatin1(c))
                     .arg(parts.size());
    return parts.join(QStringLiteral(" UNION "));
}

// Times n scans of random products and returns seconds. bounded excludes its upper end, so the
// added 1 gives 1 to kProducts, the numbers populate filled. A result of 0 or less is reported on
// stderr but still counts in the time.
double scanLayer(Database &db, const Ids &ids, int n)
{
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        const int i = 1 + int(QRandomGenerator::global()->bounded(kProducts));
        const int r = proc::SelectProduct_idUsingBarcode(db, {.Company_id = ids.company, .User_ID = ids.user, .Product_SearchString = barcode(i), .type = 0}).returnValue;
        if (r <= 0)
            std::fprintf(stderr, "scan of %d found %d\n", i, r);
    }
    return t.nsecsElapsed() / 1e9;
}

double scanBare(Database &db, const Ids &ids, int n)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // Prepared before the timer starts, so the bare side is timed for binding, running and reading
    // alone.
    q.prepare(bareScanSql());
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        const QString b = barcode(1 + int(QRandomGenerator::global()->bounded(kProducts)));
        int at = 0;
        for (int c = 0; c < 6; ++c) {
            q.bindValue(at++, ids.company);
            q.bindValue(at++, b);
            // Upper end of the prefix range: with the highest Unicode code point appended, longer
            // texts starting with b sort below it in code point order. The substr test in the
            // statement then confirms the prefix itself, whatever else the collation lets into the
            // range.
            q.bindValue(at++, b + QString::fromUcs4(U"\U0010FFFF"));
            q.bindValue(at++, int(b.size()));
            q.bindValue(at++, b);
        }
        q.exec();
        while (q.next())
            ;
    }
    return t.nsecsElapsed() / 1e9;
}

double rowsLayer(Database &db, const Ids &ids, int run)
{
    QStringList lines;
    // The lines are built before the timer starts. For i = 3 and run = 7 the line carries L7-3;
    // with the run number in it, a second import does not repeat the first one's codes.
    for (int i = 0; i < kRows; ++i)
        lines << QStringLiteral("%1####L%2-%1##F##Νέο είδος %1####2##10,50##0####12,60##3,02##19,90##").arg(i).arg(run);
    QElapsedTimer t;
    t.start();
    const docs::SheetImport r = docs::importLines(db, ids.user, ids.company, lines);
    if (r.staged != kRows)
        std::fprintf(stderr, "staged %d of %d rows\n", r.staged, kRows);
    return t.nsecsElapsed() / 1e9;
}

double rowsBare(Database &db, const Ids &ids, int run)
{
    QElapsedTimer t;
    t.start();
    // One transaction surrounds the whole import, so the bare side pays for a single commit;
    // preparing the two statements falls inside the timed span.
    db.transaction(Database::Mode::Write, [&] {
        QSqlQuery p(db.connection()), s(db.connection());
        p.prepare(QStringLiteral("INSERT INTO Products (product_company_id, product_user_id, product_code, Product_SupplierBarCode, product_title, product_typos,"
                                 " product_measures_id, product_priceLianikhs, product_priceXodrikhs) VALUES (?, ?, ?, 'F', ?, ?, 1, 19.90, 10.50) RETURNING product_id"));
        s.prepare(QStringLiteral("INSERT INTO ImportProductsToVouchers (ImportProductToVoucher_user_id, ImportProductToVoucher_product_id, ImportProductToVoucher_quantity,"
                                 " ImportProductToVoucher_Price, ImportProductToVoucher_Discount) VALUES (?, ?, 2, 10.50, 0)"));
        for (int i = 0; i < kRows; ++i) {
            const QString title = QStringLiteral("Νέο είδος %1").arg(i);
            p.bindValue(0, ids.company);
            p.bindValue(1, ids.user);
            p.bindValue(2, QStringLiteral("R%2-%1").arg(i).arg(run));
            p.bindValue(3, title);
            p.bindValue(4, title);
            p.exec();
            // Steps onto the row that RETURNING gives; without it value(0) has no product id for
            // the staging insert.
            p.next();
            s.bindValue(0, ids.user);
            s.bindValue(1, p.value(0));
            s.exec();
        }
    });
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s %-22s | %10s %10s | %6s\n", "engine", "case", "layer s", "bare s", "ratio");
    // Goes into the product codes so that runs on a kept database differ; it wraps after 100,000
    // seconds. The second pair of imports takes run + 1.
    const int run = int(QDateTime::currentSecsSinceEpoch() % 100000);
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        const Ids ids = populate(*db);
        // Warm both sides once.
        scanLayer(*db, ids, 20);
        scanBare(*db, ids, 20);
        for (int n : {1, 1000}) {
            double layer = 0, bare = 0;
            if (n == 1) {
                // One scan lasts tens of microseconds, near the noise of a single timing: its
                // figure is the median of many single scans, the two sides taken in turn.
                std::vector<double> l, b;
                for (int k = 0; k < 101; ++k) {
                    l.push_back(scanLayer(*db, ids, 1));
                    b.push_back(scanBare(*db, ids, 1));
                }
                // Puts the median of the 101 values at index 50, with 50 on either side, without
                // sorting the rest.
                std::nth_element(l.begin(), l.begin() + 50, l.end());
                std::nth_element(b.begin(), b.begin() + 50, b.end());
                layer = l[50];
                bare = b[50];
            } else {
                // These are totals for all n scans, not times per scan; the ratio is the same
                // either way.
                layer = scanLayer(*db, ids, n);
                bare = scanBare(*db, ids, n);
            }
            std::printf("%-8s %-22s | %10.6f %10.6f | %6.2f\n", name.c_str(), qPrintable(QStringLiteral("%1 scans").arg(n)), layer, bare, layer / bare);
        }
        db->countStatements = true;
        // Counting is on for these 20 scans alone, after the scan timings, so it does not weigh on
        // them. The difference of the two readings is averaged: 60 statements would print 3.00.
        const qint64 sent = db->statementCount();
        scanLayer(*db, ids, 20);
        db->countStatements = false;
        std::printf("%-8s %-22s | %10.2f\n", name.c_str(), "statements per scan", double(db->statementCount() - sent) / 20);
        // Layer, bare, bare, layer: what the first commit after the fill pays (the cold
        // index pages, the search index's merges) falls on both sides alike.
        double layer = rowsLayer(*db, ids, run), bare = rowsBare(*db, ids, run);
        // Adds the second import, so both figures cover 10,000 rows and the ratio compares equal
        // work.
        bare += rowsBare(*db, ids, run + 1);
        layer += rowsLayer(*db, ids, run + 1);
        std::printf("%-8s %-22s | %10.4f %10.4f | %6.2f\n", name.c_str(), "5000 spreadsheet rows", layer, bare, layer / bare);
        db->exec(QStringLiteral("DELETE FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :u"), {{QStringLiteral("u"), ids.user}});
    }
    return 0;
}
