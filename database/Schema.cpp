/*
 * Brings a database to the newest schema by running the numbered SQL scripts built into the
 * program that it has not yet recorded. One script text serves both engines: render picks the
 * engine's lines and fills in its types before execution. The SchemaVersion table holds what was
 * applied, and pending compares it with the scripts. upgrade is the full path, apply followed by
 * the server roles when needed, while apply alone takes any list of scripts.
 */
#include "database/Schema.h"
#include "database/ServerRoles.h"

#include "database/Database.h"
#include "database/GreekFold.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace kovira {

QList<Schema::Script> Schema::scripts()
{
    static const QList<Script> cached = [] {
        QList<Script> list;
        // "0012_Add_index.sql" gives version 12 and name "Add_index"; a file named otherwise is
        // skipped.
        static const QRegularExpression re(QStringLiteral("^(\\d{4})_(.+)\\.sql$"));
        const QDir dir(QStringLiteral(":/schema"));
        for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
            const auto m = re.match(file);
            if (!m.hasMatch())
                continue;
            QFile f(dir.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            list << Script{m.captured(1).toInt(), m.captured(2), QString::fromUtf8(f.readAll())};
        }
        // latestVersion takes the last element, so it depends on this order.
        std::sort(list.begin(), list.end(), [](const Script &a, const Script &b) { return a.version < b.version; });
        return list;
    }();
    return cached;
}

int Schema::latestVersion()
{
    const auto list = scripts();
    return list.isEmpty() ? 0 : list.last().version;
}

QString Schema::render(const QString &text, int engineValue)
{
    const Engine engine = static_cast<Engine>(engineValue);
    const bool sqlite = engine == Engine::SQLite;
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        // The marker counts 10 characters with its space, 12 for the PostgreSQL one, which is what
        // mid() cuts off. It governs its own line only, so a statement of several lines needs it
        // on each.
        if (t.startsWith(QLatin1String("--@sqlite "))) {
            if (sqlite)
                out << t.mid(10);
            continue;
        }
        if (t.startsWith(QLatin1String("--@postgres "))) {
            if (!sqlite)
                out << t.mid(12);
            continue;
        }
        out << line;
    }
    QString s = out.join(u'\n');
    s.replace(QLatin1String("{{ID}}"), Dialect(engine).identity());
    s.replace(QLatin1String("{{MONEY}}"), QStringLiteral("NUMERIC(19,4)"));
    s.replace(QLatin1String("{{QTY}}"), QStringLiteral("NUMERIC(19,4)"));
    s.replace(QLatin1String("{{DATE}}"), sqlite ? QStringLiteral("TEXT") : QStringLiteral("DATE"));
    s.replace(QLatin1String("{{DATETIME}}"), sqlite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(3)"));
    s.replace(QLatin1String("{{BLOB}}"), sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"));
    s.replace(QLatin1String("{{BOOL}}"), QStringLiteral("SMALLINT"));
    s.replace(QLatin1String("{{NOW}}"), Dialect(engine).now());
    return s;
}

void Schema::installFunctions(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return; // SQLite gets kfold() on every connection
    // The same table as the C++ folding, so both engines agree; IMMUTABLE makes it indexable.
    const QString from = greekFoldFrom(), to = greekFoldTo();
    // translate swaps each character of the first list for the one at the same position in the
    // second, so the two strings must stay aligned. OR REPLACE lets this run at every upgrade.
    db.execScript(QStringLiteral("CREATE OR REPLACE FUNCTION kfold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                                 "PARALLEL SAFE AS $$ SELECT translate($1, '%1', '%2') $$;")
                      .arg(from, to));
}

int Schema::currentVersion(Database &db)
{
    // Looked up first: a role that may only read (the login role) may not create.
    const bool exists = db.engine() == Engine::PostgreSQL
                        && db.scalar(QStringLiteral("SELECT to_regclass('schemaversion') IS NOT NULL")).toBool();
    // On SQLite `exists` is false each time, and IF NOT EXISTS makes the repeated statement
    // harmless.
    if (!exists)
        db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version INTEGER PRIMARY KEY, "
                                 "Script VARCHAR(200) NOT NULL, Applied_at VARCHAR(30) NOT NULL);"));
    // MAX over an empty table is NULL, reported as version 0.
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion"));
    return v.isNull() ? 0 : v.toInt();
}

QList<Schema::Script> Schema::pending(Database &db, const QList<Script> &list)
{
    currentVersion(db); // creates the version table of an empty database
    QSet<int> applied;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Version FROM SchemaVersion"));
    while (q.next())
        applied.insert(q.value(0).toInt());
    q.finish();
    QList<Script> out;
    // Checks each version and not just the highest: with 1 and 3 applied out of 1 to 4, both 2 and
    // 4 are pending.
    for (const Script &s : list)
        if (!applied.contains(s.version))
            out << s;
    std::sort(out.begin(), out.end(), [](const Script &a, const Script &b) { return a.version < b.version; });
    return out;
}

void Schema::upgrade(Database &db, const std::function<void(int, int)> &progress)
{
    // Must be asked before apply, which leaves nothing pending.
    const bool scriptsPending = !pending(db, scripts()).isEmpty();
    apply(db, scripts(), progress);
    // The users' roles and the company policies cover the tables the scripts made.
    if (scriptsPending || ServerRoles::tag(db).isEmpty())
        ServerRoles::install(db);
}

namespace {
QHash<int, std::function<void(Database &)>> &steps()
{
    static QHash<int, std::function<void(Database &)>> all;
    return all;
}
} // namespace

// A second step for the same version replaces the first. Steps must be added before apply reaches
// their version.
void Schema::addStep(int version, std::function<void(Database &)> step) { steps().insert(version, std::move(step)); }

void Schema::apply(Database &db, const QList<Script> &list, const std::function<void(int, int)> &progress)
{
    const QList<Script> pending = Schema::pending(db, list);
    // Comes before the scripts so that they can use kfold, for example in an index.
    installFunctions(db);
    int done = 0;
    for (const Script &s : pending) {
        // Script, step and version row share one transaction per script, so a later failure leaves
        // the earlier scripts recorded.
        db.transaction(Database::Mode::Write, [&] {
            // Another workstation may have applied it meanwhile.
            const QVariant seen = db.scalar(QStringLiteral("SELECT 1 FROM SchemaVersion WHERE Version = :v"),
                                            {{QStringLiteral("v"), s.version}});
            // Leaves only the lambda; the script still counts as done for the progress report.
            if (seen.isValid())
                return;
            db.execScript(render(s.text, static_cast<int>(db.engine())));
            // Runs after the script's SQL, so the step can work on tables that script has just
            // made.
            if (const auto step = steps().constFind(s.version); step != steps().constEnd())
                (*step)(db);
            db.exec(QStringLiteral("INSERT INTO SchemaVersion (Version, Script, Applied_at) VALUES (:v, :s, %1)")
                        .arg(db.dialect().now()),
                    {{QStringLiteral("v"), s.version}, {QStringLiteral("s"), s.name}});
        });
        ++done;
        if (progress)
            progress(done, int(pending.size()));
    }
}

} // namespace kovira
