// The refresh of the local copy on one table of 1,000,000 rows: a run where nothing changed,
// and one where 1 % of the rows changed online, beside a bare copy of the whole table (delete
// and insert every row in one transaction); time and peak memory of each. The refresh reads
// both sides in key order, so its memory should not grow with the table.
//   bench_offline_refresh                                   online SQLite in a temporary folder
//   KOVIRA_BENCH_PG=host:port[/user] bench_offline_refresh  also online PostgreSQL (database kovira_bench)
//   KOVIRA_BENCH_ROWS=100000 bench_offline_refresh          fewer rows
#include "bench/BenchSupport.h"
#include "database/Schema.h"
#include "exchange/model/OfflineRefresh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

using namespace kovira;

namespace {

const int kRows = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") : 1000000;

// Peak resident memory since the last reset, in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void fill(Database &db)
{
    Schema::upgrade(db);
    qint64 company = db.scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toLongLong();
    if (company <= 0)
        company = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('bench') RETURNING company_id")).toLongLong();
    if (bench::holdsRows(db, QStringLiteral("Measures"), kRows))
        return;
    std::fprintf(stderr, "bench_offline_refresh: filling %d rows\n", kRows);
    db.transaction(Database::Mode::Write, [&] {
        db.exec(QStringLiteral("DELETE FROM Measures"));
        db.exec(QStringLiteral("INSERT INTO Measures (measure_id, measure_Company_ID, measure_title) SELECT i, %2, 'Μονάδα ' || i FROM (%1) s")
                    .arg(bench::numberSeries(db, kRows))
                    .arg(company));
    });
}

double bareCopy(Database &online, Database &local)
{
    // As the refresh does: the online side has checked the rows.
    local.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    QElapsedTimer t;
    t.start();
    local.transaction(Database::Mode::Write, [&] {
        local.exec(QStringLiteral("DELETE FROM Measures"));
        QSqlQuery &q = online.execStreamed(QStringLiteral("SELECT measure_id, measure_Company_ID, measure_title FROM Measures ORDER BY measure_id"));
        while (q.next())
            local.exec(QStringLiteral("INSERT INTO Measures (measure_id, measure_Company_ID, measure_title) VALUES (:a, :b, :c)"),
                       {{QStringLiteral("a"), q.value(0)}, {QStringLiteral("b"), q.value(1)}, {QStringLiteral("c"), q.value(2)}});
        q.finish();
    });
    return t.nsecsElapsed() / 1e9;
}

double refresh(Database &online, Database &local, qint64 *written)
{
    exchange::OfflineRefresh r(online, local);
    for (exchange::RefreshTable &t : r.tables()) {
        if (t.name.compare(QLatin1String("Measures"), Qt::CaseInsensitive) != 0)
            continue;
        QElapsedTimer timer;
        timer.start();
        if (!r.refresh(t))
            std::fprintf(stderr, "refresh failed: %s\n", qPrintable(t.result));
        *written = t.deleted + t.updated;
        return timer.nsecsElapsed() / 1e9;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-8s %-26s | %9s %9s | %8s\n", "engine", "case", "seconds", "peak MB", "written");
    for (const auto &[name, settings] : bench::engines(dir)) {
        auto online = Database::open(settings);
        fill(*online);
        QFile::remove(dir.filePath(QStringLiteral("local.db")));
        auto local = Database::open(ConnectionSettings::sqlite(dir.filePath(QStringLiteral("local.db"))));
        Schema::upgrade(*local);

        resetPeak();
        const double bare = bareCopy(*online, *local);
        std::printf("%-8s %-26s | %9.2f %9.1f | %8d\n", name.c_str(), "bare copy", bare, peakMb(), kRows);

        qint64 written = 0;
        resetPeak();
        const double same = refresh(*online, *local, &written);
        std::printf("%-8s %-26s | %9.2f %9.1f | %8lld\n", name.c_str(), "refresh, nothing changed", same, peakMb(), written);

        online->exec(QStringLiteral("UPDATE Measures SET measure_title = measure_title || '*' WHERE measure_id % 100 = 0"));
        resetPeak();
        const double changed = refresh(*online, *local, &written);
        std::printf("%-8s %-26s | %9.2f %9.1f | %8lld\n", name.c_str(), "refresh, 1% changed", changed, peakMb(), written);
        online->exec(QStringLiteral("UPDATE Measures SET measure_title = 'Μονάδα ' || measure_id WHERE measure_id % 100 = 0"));
    }
    bench::closeConnections();
    return 0;
}
