// The product index's print dataset under load, for the sanitizer builds (scripts/sanitize
// thread|address stress_product_print_dataset): 25,000 products (KOVIRA_STRESS_PRODUCTS for
// another size) in a SQLite file or on PostgreSQL (KOVIRA_BENCH_PG=host:port[/user]). The
// main thread plays the index window: a search starts its print dataset on the worker while
// the server-mode grid pages on the main connection; a second search follows at once (the
// first job cancelled while a label print still holds it); the window closes while a fill
// runs; then a label print waits for its job, polling as the window's event loop does, and
// lays the sheet out from the rows. Exits 0 when every round behaved.
#include "bench/BenchSupport.h"
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "products/model/ProductIndex.h"
#include "products/model/ProductIndexPrints.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace kovira;
using namespace kovira::products;

namespace {

const int kProducts = qEnvironmentVariableIntValue("KOVIRA_STRESS_PRODUCTS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_STRESS_PRODUCTS") : 25000;
const int kQuoted = 40; // products whose code holds an apostrophe

qint64 populate(Database &db)
{
    Schema::upgrade(db);
    qint64 company = 0;
    db.transaction(Database::Mode::Write, [&] {
        company = bench::createCompany(db, QStringLiteral("stress_product_print_dataset"), 1).company;
        db.exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id, product_measures_id,"
                               " product_priceLianikhs, Product_BarCode) SELECT %1, CASE WHEN i <= %3 THEN 'O''N-' ELSE 'SP' END || i,"
                               " 'Είδος ' || i, 10, 1, i % 100, '300' || i FROM (%2) AS src")
                    .arg(company)
                    .arg(bench::numberSeries(db, kProducts))
                    .arg(kQuoted));
    });
    return company;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const auto engines = bench::engines(dir);
    int failures = 0;
    for (const auto &[name, settings] : engines) {
        auto db = Database::open(settings);
        const qint64 company = populate(*db);
        const Dialect &d = db->dialect();
        auto start = [&](const IndexCriteria &c, QVariantMap &binds) {
            const QString cond = c.condition(d, company, IndexGridMode::Server, binds);
            return std::make_pair(cond, BackgroundDataset::start(settings, printDatasetSql(cond), binds, printDatasetColumns(), QStringLiteral("product_id"),
                                                                 kPrintBatch));
        };
        IndexCriteria all;
        IndexCriteria quoted;
        quoted.setText(QStringLiteral("code"), QStringLiteral("O'N"));
        for (int round = 0; round < 3; ++round) {
            QVariantMap b1;
            auto [c1, print] = start(all, b1);
            {
                ServerModeModel grid(*db, serverSource(d, company, c1, b1, {}));
                grid.setWindowSize(200);
                if (grid.rowCount() != kProducts)
                    ++failures;
                for (int row : {0, 199, 200, kProducts / 2, kProducts - 1})
                    (void)grid.value(row, 1);
            }
            (void)print->rowsRead();
            // Two searches in quick succession: a label print still holds the first job.
            std::shared_ptr<BackgroundDataset> held = print;
            QVariantMap b2;
            auto [c2, second] = start(quoted, b2);
            print = second;
            held->cancel();
            held.reset();
            ServerModeModel grid2(*db, serverSource(d, company, c2, b2, {}));
            (void)grid2.rowCount();
            (void)grid2.value(0, 1);
            // The window closes while the second job fills.
            print.reset();
        }
        // A label print asked while the job runs waits for it, the grid paging meanwhile.
        QVariantMap b;
        auto [c, print] = start(all, b);
        ServerModeModel grid(*db, serverSource(d, company, c, b, {}));
        int row = 0;
        while (!print->wait(5)) {
            (void)grid.value(row, 1);
            row = (row + 997) % kProducts;
        }
        bool ok = print->state() == BackgroundDataset::State::Ready && print->rows().size() == qMin(kPrintLimit, grid.rowCount());
        int pages = 0;
        if (ok) {
            const std::unique_ptr<GridTableModel> rows = print->toModel();
            LabelPrint p = labelPrint(*rows, QStringLiteral("stress"));
            ok = p.ok() && p.data.main.rowCount() == rows->rowCount();
            if (ok) {
                report::ReportDocument doc(p.layout, p.data, p.options);
                pages = doc.pageCount();
                ok = pages > 0;
            }
        }
        std::printf("%s: %d products, print dataset %lld rows, %d label pages, grid %d rows: %s\n", name.c_str(), kProducts,
                    static_cast<long long>(print->rowsRead()), pages, grid.rowCount(), ok ? "ok" : "FAILED");
        if (!ok)
            ++failures;
    }
    return failures ? 1 : 0;
}
