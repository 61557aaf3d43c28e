// One "Auto Sync" batch of the replication between Magento sites over 10,000 attributes: the
// slave's attributes mapped by code among the master's replicated ones through
// Mage_AutoMapAttributes (one transaction), beside the bare updates of the same rows in one
// transaction (goal: within 2×).
//   bench_mage_replicate                                    SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_mage_replicate   also PostgreSQL (kovira_bench)
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "eshop/procedures/MageReplicate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace kovira;

namespace {

constexpr int kAttributes = 10000;
// Sites of the bench's own, far from the ids a database's real sites take.
constexpr int kMaster = 90001, kSlave = 90002;

void populate(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM Mage_Attributes WHERE attribute_site_id IN (90001, 90002)"));
    db.exec(QStringLiteral("DELETE FROM Mage_Sites WHERE site_id IN (90001, 90002)"));
    db.exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title, Site_sync_type) VALUES (90001, 'bench master', 'MASTER'), (90002, 'bench slave', 'SLAVE')"));
    const QString series = bench::numberSeries(db, kAttributes);
    db.exec(QStringLiteral("INSERT INTO Mage_Attributes (attribute_site_id, attribute_entity_id, attribute_code, attribute_sync, master_attribute_entity_id)"
                           " SELECT 90001, 100000 + n.i, 'attr_' || n.i, 1, NULL FROM (")
            + series + QStringLiteral(") n"));
    db.exec(QStringLiteral("INSERT INTO Mage_Attributes (attribute_site_id, attribute_entity_id, attribute_code, attribute_sync, master_attribute_entity_id)"
                           " SELECT 90002, 500000 + n.i, 'ATTR_' || n.i, 0, 0 FROM (")
            + series + QStringLiteral(") n"));
}

void unmap(Database &db) { db.exec(QStringLiteral("UPDATE Mage_Attributes SET master_attribute_entity_id = 0 WHERE attribute_site_id = 90002")); }

double viaProcedure(Database &db, qint64 user)
{
    unmap(db);
    QElapsedTimer t;
    t.start();
    const int changed = proc::Mage_AutoMapAttributes(db, {.User_id = user, .Slave_Site_id = kSlave}).returnValue;
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (changed != kAttributes)
        std::printf("  the batch mapped %d of %d rows\n", changed, kAttributes);
    return s;
}

double bare(Database &db)
{
    unmap(db);
    QElapsedTimer t;
    t.start();
    db.transaction(Database::Mode::Write, [&] {
        for (int i = 1; i <= kAttributes; ++i)
            db.exec(QStringLiteral("UPDATE Mage_Attributes SET master_attribute_entity_id = :m WHERE attribute_site_id = :s AND attribute_entity_id = :e"),
                    {{QStringLiteral("m"), 100000 + i}, {QStringLiteral("s"), kSlave}, {QStringLiteral("e"), 500000 + i}});
    });
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s | %10s %10s | %6s\n", "engine", "batch s", "bare s", "ratio");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto db = Database::open(settings);
        Schema::upgrade(*db);
        bench::BenchCompany co = bench::findCompany(*db, QStringLiteral("bench_mage_replicate"));
        if (co.company <= 0)
            db->transaction(Database::Mode::Write, [&] { co = bench::createCompany(*db, QStringLiteral("bench_mage_replicate"), 1); });
        populate(*db);
        viaProcedure(*db, co.user); // warm the statements
        const double batch = viaProcedure(*db, co.user);
        const double b = bare(*db);
        std::printf("%-8s | %10.3f %10.3f | %6.2f (goal 2.0)\n", name.c_str(), batch, b, batch / b);
        std::fflush(stdout);
    }
    return 0;
}
