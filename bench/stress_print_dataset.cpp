// The customer index's print dataset under load, for the sanitizer builds (scripts/sanitize
// thread|address): 200,000 customers (KOVIRA_STRESS_CUSTOMERS for another size) in a SQLite
// file or on PostgreSQL (KOVIRA_BENCH_PG=host:port[/user]). The main thread plays the
// window: it starts a search (the print dataset filling on its worker, the grid paging on
// the main connection), starts a new search while the fill runs, reads the progress,
// closes the window while the second fill runs, and at the end lets one fill finish and
// checks it holds the grid's customers. Exits 0 when every round behaved.
#include "bench/BenchSupport.h"
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/ServerModeModel.h"
#include "database/Schema.h"
#include "parties/model/CustomerIndex.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace kovira;
using namespace kovira::parties;

namespace {

const int kCustomers = qEnvironmentVariableIntValue("KOVIRA_STRESS_CUSTOMERS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_STRESS_CUSTOMERS")
                                                                                      : 200000;

qint64 populate(Database &db, qint64 &shop)
{
    Schema::upgrade(db);
    qint64 c = 0;
    db.transaction(Database::Mode::Write, [&] {
        c = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('stress_print_dataset') RETURNING company_id")).toLongLong();
        shop = db.scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'stress') RETURNING shop_id"), {{QStringLiteral("c"), c}})
                   .toLongLong();
        const bool sqlite = db.engine() == Engine::SQLite;
        const QString born = sqlite ? QStringLiteral("printf('%04d-%02d-%02d 00:00:00', 1940 + i % 60, 1 + i % 12, 1 + i % 28)")
                                    : QStringLiteral("make_date(1940 + i % 60, 1 + i % 12, 1 + i % 28)::timestamp");
        db.exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_Shop_id, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                               " Customer_Firstname, Customer_dateofBirth, Customer_balance)"
                               " SELECT %1, %2, 1, 'C' || i, 'Παπαδόπουλος ' || i, 'Όνομα ' || (i % 97), %3, i % 1000 FROM (%4) AS src")
                    .arg(c)
                    .arg(shop)
                    .arg(born, bench::numberSeries(db, kCustomers)));
    });
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const auto engines = bench::engines(dir);
    int failures = 0;
    for (const auto &[name, settings] : engines) {
        auto db = Database::open(settings);
        qint64 shop = 0;
        const qint64 company = populate(*db, shop);
        const QString shops = QString::number(shop);
        auto search = [&](const CustomerCriteria &c, QVariantMap &binds) {
            return c.condition(db->dialect(), company, shops, CustomerGridMode::Server, binds);
        };
        CustomerCriteria all;
        CustomerCriteria may;
        may.setBirthMonth(5);
        for (int round = 0; round < 3; ++round) {
            // A search: the print dataset on its worker, the grid on the main connection.
            QVariantMap b1;
            const QString c1 = search(all, b1);
            std::shared_ptr<BackgroundDataset> print =
                BackgroundDataset::start(settings, customerDataSetSql(c1), b1, customerIndexColumns(), QStringLiteral("Customer_id"));
            {
                ServerModeModel grid(*db, customerServerSource(db->dialect(), c1, b1));
                grid.setWindowSize(200);
                if (grid.rowCount() != kCustomers)
                    ++failures;
                for (int row : {0, 199, 200, 50000 % kCustomers, kCustomers - 1})
                    (void)grid.value(row, 1);
            }
            (void)print->rowsRead();
            // A new search while the first fill runs: the first is cancelled and freed.
            QVariantMap b2;
            const QString c2 = search(may, b2);
            std::shared_ptr<BackgroundDataset> held = print; // a print action still holding the old one
            print = BackgroundDataset::start(settings, customerDataSetSql(c2), b2, customerIndexColumns(), QStringLiteral("Customer_id"));
            held->cancel();
            held.reset();
            ServerModeModel grid2(*db, customerServerSource(db->dialect(), c2, b2));
            (void)grid2.rowCount();
            (void)grid2.value(0, 1);
            // The window closes while the second fill runs.
            print.reset();
        }
        // One fill to the end: the grid's customers, all of them.
        QVariantMap b;
        const QString c = search(may, b);
        auto print = BackgroundDataset::start(settings, customerDataSetSql(c), b, customerIndexColumns(), QStringLiteral("Customer_id"));
        ServerModeModel grid(*db, customerServerSource(db->dialect(), c, b));
        print->wait();
        const bool ok = print->state() == BackgroundDataset::State::Ready && print->rows().size() == grid.rowCount();
        std::printf("%s: %d customers, birth-month print dataset %lld rows, grid %d rows: %s\n", name.c_str(), kCustomers,
                    static_cast<long long>(print->rowsRead()), grid.rowCount(), ok ? "ok" : "FAILED");
        if (!ok)
            ++failures;
    }
    return failures ? 1 : 0;
}
