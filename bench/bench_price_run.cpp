// A mass price run over 100,000 products of one company: one SetProductPricesAdvanced call
// per product (as the form runs it, with its progress step between calls), beside the same
// per-product UPDATEs run bare, each committed by itself. Prints both times, their ratio
// (target within 1.5×) and the longest gap between two progress steps: the longest the
// window waits to repaint, beside the longest gap between two bare UPDATEs (the machine's
// own stalls). A third run issues, bare, the statements one call makes (the
// acting user's company, the product's company, the price row, the UPDATE, in one
// transaction per product), so the ratio splits into the statements' cost and the
// layer's own cost per call.
//   bench_price_run                                   SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_price_run  also PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_PRODUCTS=20000 bench_price_run       fewer products
// On PostgreSQL the ratio depends on the server's durability: with fsync on (the default)
// every bare commit waits for the disk and the run's group commits win; with fsync off the
// bare commits cost nothing, and each bare UPDATE finds the row's page pruned of the version
// before it (an update in place), which a group's own versions never are.
// On a loaded machine the wall times swing; the CPU ratio (this process's own time, so
// SQLite's whole work but only the client side of PostgreSQL's) is steadier.
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "products/model/MassPricing.h"
#include "products/procedures/PriceProcedures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace kovira;
using namespace kovira::products;

namespace {

const int kProducts = qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_PRODUCTS") : 100000;
const QString kCompanyName = QStringLiteral("bench_price_run");

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct World {
    qint64 company = 0, user = 0;
    QList<qint64> products;
};

World populate(Database &db)
{
    Schema::upgrade(db);
    World w;
    w.company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies WHERE company_name = :n"), {{QStringLiteral("n"), kCompanyName}})
                    .toLongLong();
    db.transaction(Database::Mode::Write, [&] {
        if (w.company <= 0) {
            w.company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES (:n) RETURNING company_id"), {{QStringLiteral("n"), kCompanyName}})
                            .toLongLong();
            const qint64 shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'bench') RETURNING shop_id"),
                                          {{QStringLiteral("c"), w.company}})
                                    .toLongLong();
            db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id) VALUES (:c, 'bench_prices', 'x', :s)"),
                    {{QStringLiteral("c"), w.company}, {QStringLiteral("s"), shop}});
        }
        db.exec(QStringLiteral("DELETE FROM Products WHERE product_company_id = :c"), {{QStringLiteral("c"), w.company}});
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_priceLianikhs, product_priceXodrikhs) SELECT %1, 'P' || i, 'Είδος ' || i, 10, 1, 10, 8 FROM (%2) AS src")
                    .arg(w.company)
                    .arg(bench::numberSeries(db, kProducts)));
    });
    w.user = db.scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users WHERE Security_User_Company_ID = :c"), {{QStringLiteral("c"), w.company}})
                 .toLongLong();
    QSqlQuery &q = db.exec(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c ORDER BY product_id"), {{QStringLiteral("c"), w.company}});
    while (q.next())
        w.products << q.value(0).toLongLong();
    q.finish();
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("ANALYZE Products") : QStringLiteral("ANALYZE"));
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s %9s | %10s %12s %10s | %10s %12s | %6s | %10s %10s %10s | %9s\n", "engine", "products", "layer s", "longest ms", "stmts/call",
                "bare s", "longest ms", "ratio", "stmts s", "stmts/bare", "layer/stmts", "cpu ratio");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        // Each side starts from freshly written rows: a table updated once already has room
        // on its pages for new versions (an update in place on PostgreSQL), which a
        // freshly loaded one has not, so the side that ran second would be favoured.
        World w = populate(*db);
        // The layer: "Αύξηση τιμών Λιανικής - Χονδρικής" by 1 and 0.50, rounded to units.
        PriceValues v;
        v.plusLianikh = Money(1).toVariant();
        v.plusXodrikh = Money::fromString(QStringLiteral("0.5")).toVariant();
        QElapsedTimer total, step;
        qint64 longest = 0;
        double cpu = cpuSeconds();
        db->countStatements = true;
        const qint64 sentBefore = db->statementCount();
        total.start();
        step.start();
        const PriceRunResult r = runPrices(*db, w.user, w.products, calculationRun(1, 0, v), [&](int) {
            longest = qMax(longest, step.nsecsElapsed());
            step.restart();
        });
        const double layer = total.nsecsElapsed() / 1e9;
        const double layerCpu = cpuSeconds() - cpu;
        db->countStatements = false;
        // Transaction control and savepoints included; a round trip that carries two is one.
        const double perCall = double(db->statementCount() - sentBefore) / double(qMax(qsizetype(1), w.products.size()));
        if (!r.ok())
            std::printf("    error at %lld: %s\n", r.failedProduct, qPrintable(r.error));
        // Bare: the same change as one prepared UPDATE per product, each its own commit.
        w = populate(*db);
        QSqlQuery q(db->connection());
        const QString now = db->dialect().now();
        q.prepare(QStringLiteral("UPDATE Products SET product_priceLianikhs = ROUND(product_priceLianikhs + 1, 0),"
                                 " product_priceXodrikhs = ROUND(product_priceXodrikhs + 0.5, 0), product_dateofchange = %1,"
                                 " product_LinkSync = 1, product_RowVersion = product_RowVersion + 1"
                                 " WHERE product_id = ? AND product_company_id = ?")
                      .arg(now));
        cpu = cpuSeconds();
        qint64 bareLongest = 0; // the machine's own stalls: the same measure without the layer
        total.restart();
        step.restart();
        for (qint64 id : w.products) {
            q.bindValue(0, id);
            q.bindValue(1, w.company);
            if (!q.exec()) {
                std::printf("    bare error: %s\n", qPrintable(q.lastError().text()));
                break;
            }
            bareLongest = qMax(bareLongest, step.nsecsElapsed());
            step.restart();
        }
        const double bare = total.nsecsElapsed() / 1e9;
        const double bareCpu = cpuSeconds() - cpu;

        // The statements of one call, bare: both company checks, the price row, the UPDATE.
        w = populate(*db);
        QStringList columns{QStringLiteral("product_priceLianikhs"), QStringLiteral("product_priceXodrikhs"), QStringLiteral("product_markupLianikhs"),
                            QStringLiteral("product_markupXodrikhs")};
        for (int level = 1; level <= 20; ++level)
            columns << priceLevelColumn(level);
        QSqlQuery user(db->connection()), owner(db->connection()), read(db->connection()), write(db->connection());
        user.prepare(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = ?"));
        owner.prepare(QStringLiteral("SELECT product_company_id FROM Products WHERE product_id = ?"));
        read.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products WHERE product_id = ? AND product_company_id = ?"));
        write.prepare(QStringLiteral("UPDATE Products SET product_priceLianikhs = ?, product_priceXodrikhs = ?, product_dateofchange = %1,"
                                     " product_LinkSync = 1, product_RowVersion = product_RowVersion + 1"
                                     " WHERE product_id = ? AND product_company_id = ?")
                          .arg(now));
        PriceChange change;
        change.type = 2;
        change.toDo = 1;
        change.roundTo = 0;
        change.plusRetail = v.plusLianikh;
        change.plusWholesale = v.plusXodrikh;
        total.restart();
        for (qint64 id : w.products) {
            db->connection().transaction();
            user.bindValue(0, w.user);
            owner.bindValue(0, id);
            read.bindValue(0, id);
            read.bindValue(1, w.company);
            bool ok = user.exec() && user.next() && owner.exec() && owner.next() && read.exec() && read.next();
            PriceRow row;
            if (ok) {
                row.retail = read.value(0);
                row.wholesale = read.value(1);
                row.markupRetail = read.value(2);
                row.markupWholesale = read.value(3);
                for (int level = 0; level < 20; ++level)
                    row.levels[level] = read.value(4 + level);
            }
            user.finish();
            owner.finish();
            read.finish();
            const QVariantMap set = priceAssignments(row, change);
            write.bindValue(0, toSqlValue(set.value(QStringLiteral("product_priceLianikhs")), db->engine()));
            write.bindValue(1, toSqlValue(set.value(QStringLiteral("product_priceXodrikhs")), db->engine()));
            write.bindValue(2, id);
            write.bindValue(3, w.company);
            ok = ok && write.exec();
            db->connection().commit();
            if (!ok) {
                std::printf("    statements error: %s\n", qPrintable(write.lastError().text()));
                break;
            }
        }
        const double stmts = total.nsecsElapsed() / 1e9;
        std::printf("%-8s %9lld | %10.2f %12.2f %10.2f | %10.2f %12.2f | %6.2f | %10.2f %10.2f %10.2f | %9.2f\n", name.c_str(),
                    qint64(w.products.size()), layer, longest / 1e6, perCall, bare, bareLongest / 1e6, bare > 0 ? layer / bare : 0.0, stmts, bare > 0 ? stmts / bare : 0.0,
                    stmts > 0 ? layer / stmts : 0.0, bareCpu > 0 ? layerCpu / bareCpu : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
