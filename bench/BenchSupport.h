#pragma once

#include "database/Database.h"
#include "database/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace kovira::bench {

// The engines a benchmark runs on: SQLite in `dir`, and PostgreSQL (database kovira_bench)
// when KOVIRA_BENCH_PG=host:port[/user] names a server.
inline std::map<std::string, ConnectionSettings> engines(const QTemporaryDir &dir)
{
    std::map<std::string, ConnectionSettings> out;
    out["sqlite"] = ConnectionSettings::sqlite(dir.filePath(QStringLiteral("bench.db")));
    const QString pg = qEnvironmentVariable("KOVIRA_BENCH_PG");
    if (!pg.isEmpty()) {
        const QStringList parts = pg.split(u'/');
        out["postgres"] = ConnectionSettings::postgres(parts.value(0), QStringLiteral("kovira_bench"), parts.value(1));
    }
    return out;
}

// The numbers 1..rows as a query of one column `i`, on either engine.
inline QString numberSeries(const Database &db, int rows)
{
    return db.engine() == Engine::SQLite
        ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s").arg(rows)
        : QStringLiteral("SELECT i FROM generate_series(1, %1) AS g(i)").arg(rows);
}

// Whether `table` already holds `rows` rows: a PostgreSQL database kept from an earlier run.
inline bool holdsRows(Database &db, const QString &table, int rows)
{
    try {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() == rows;
    } catch (const DbError &) {
        return false; // no such table yet
    }
}

// The bare engine: one prepared statement with positional values, every row read.
inline void bareQuery(benchmark::State &state, Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return;
    }
    qint64 n = 0;
    while (q.next())
        benchmark::DoNotOptimize(++n);
}

// The console report, keeping each run's real time in nanoseconds per iteration by name,
// for the ratios a benchmark prints at the end.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    explicit TimingReporter(std::map<std::string, double> &timings) : m_timings(timings) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            m_timings[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, double> &m_timings;
};

} // namespace kovira::bench
