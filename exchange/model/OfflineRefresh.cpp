/*
 * Brings a local database in line with the online one, table by table. tables() picks the tables
 * both sides have with the same single integer key, refresh() walks the two key-ordered row
 * streams side by side and changes only the local side, and run() goes through the list and counts
 * the failures. Each table has a transaction of its own, so one that fails is rolled back alone
 * and the rest go on. check() tells whether a refresh may start; run() does not call it, so the
 * caller has to ask first.
 */
#include "exchange/model/OfflineRefresh.h"

#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "exchange/model/OfflineSettings.h"
#include "exchange/model/OfflineUpload.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <optional>

namespace kovira::exchange {

namespace {

// Doubles inner quotes: a"b becomes "a""b". Quoted names are case-sensitive in PostgreSQL, so
// names must be passed as the database spells them; that is why the local and online spellings are
// kept apart.
QString quoted(const QString &name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Names as the engine stores them, with `columns` in table order and the key among them.
struct CatalogueTable {
    QString name, key;
    QStringList columns;
};

// Tables with exactly one integer primary-key column, by lower-case name.
QHash<QString, CatalogueTable> catalogue(Database &db)
{
    QHash<QString, CatalogueTable> out;
    if (db.engine() == Engine::SQLite) {
        QStringList names, virtuals;
        // The names are gathered and the query finished before the column queries run on the same
        // connection.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        while (q.next()) {
            names << q.value(0).toString();
            if (q.value(1).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                virtuals << q.value(0).toString();
        }
        q.finish();
        for (const QString &name : std::as_const(names)) {
            // A virtual table and its shadow tables belong to the engine, not to the data.
            const bool shadow = std::any_of(virtuals.cbegin(), virtuals.cend(), [&](const QString &v) {
                // For a virtual table Search this drops Search itself and every table whose name
                // begins with "Search_", such as Search_data.
                return name.compare(v, Qt::CaseInsensitive) == 0 || name.startsWith(v + u'_', Qt::CaseInsensitive);
            });
            if (shadow)
                continue;
            CatalogueTable t{name, {}, {}};
            int keys = 0;
            bool integer = false;
            QSqlQuery &c = db.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:t) ORDER BY cid"), {{QStringLiteral("t"), name}});
            while (c.next()) {
                t.columns << c.value(0).toString();
                // pk is 0 for a column outside the primary key and counts from 1 within it. A key
                // of two columns gives keys = 2 and a table without one gives 0, and both are left
                // out: the merge needs one number to order and match rows by.
                if (c.value(2).toInt() > 0) {
                    ++keys;
                    t.key = c.value(0).toString();
                    integer = c.value(1).toString().contains(QLatin1String("INT"), Qt::CaseInsensitive);
                }
            }
            c.finish();
            // The type is matched by part of its name, so INTEGER and BIGINT both pass.
            if (keys == 1 && integer)
                out.insert(name.toLower(), t);
        }
        return out;
    }
    // The same rule read from the PostgreSQL catalogue: ordinary tables of the current schema
    // whose primary key is one column of a 2, 4 or 8 byte integer type.
    QSqlQuery &q = db.exec(QStringLiteral(
        "SELECT c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid"
        " JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0]"
        " WHERE i.indisprimary AND i.indnatts = 1 AND c.relkind = 'r' AND n.nspname = current_schema()"
        " AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype)"));
    while (q.next())
        out.insert(q.value(0).toString().toLower(), CatalogueTable{q.value(0).toString(), q.value(1).toString(), {}});
    q.finish();
    QSqlQuery &c = db.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = current_schema()"
                                          " ORDER BY table_name, ordinal_position"));
    while (c.next()) {
        // Columns of tables that the key query did not return are passed over.
        auto it = out.find(c.value(0).toString().toLower());
        if (it != out.end())
            it->columns << c.value(1).toString();
    }
    c.finish();
    return out;
}

// A comma-joined list in version order, such as "1,2,3", so two databases compare equal only when
// the same scripts are recorded in both.
QString appliedScripts(Database &db)
{
    QStringList out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Version FROM SchemaVersion ORDER BY Version"));
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    return out.join(u',');
}

bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    // Booleans count as numbers, so a stored 1 equals an online true.
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A local value against the online one, as the local engine would store it.
bool sameValue(const QVariant &local, const QVariant &online)
{
    const QVariant o = toSqlValue(online, Engine::SQLite);
    // Two nulls are equal; a null differs from every value, the empty text included.
    if (local.isNull() || o.isNull())
        return local.isNull() == o.isNull();
    // One numeric side is enough: a local text "5" equals an online 5. When either side does not
    // convert, the comparison falls through to bytes or text.
    if (isNumber(local) || isNumber(o)) {
        bool a = false, b = false;
        const double x = local.toDouble(&a), y = o.toDouble(&b);
        if (a && b)
            return x == y;
    }
    if (local.metaType().id() == QMetaType::QByteArray || o.metaType().id() == QMetaType::QByteArray)
        return local.toByteArray() == o.toByteArray();
    return local.toString() == o.toString();
}

// Matches on the stored CREATE text, where the name may be quoted with blanks in it: CREATE
// TRIGGER "a b" BEFORE INSERT matches, the same with AFTER does not.
const QRegularExpression beforeTrigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\w*\\s+)?TRIGGER\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\"[^\"]+\"|\\S+)\\s+BEFORE\\b"),
                                       QRegularExpression::CaseInsensitiveOption);

// The local checks of a table held for the length of its refresh: rows arrive table by
// table, so a row may come before the one it refers to; the online side has checked them.
// They are dropped inside the table's transaction and created again before it ends, so a
// rollback brings them back as well. The search-index upkeep (after-triggers) keeps running.
class HeldTriggers {
public:
    // Must be constructed inside the table's transaction, since it drops the triggers at once. The
    // list is read to its end first, so no query on the schema is open while it changes.
    HeldTriggers(Database &db, const QString &table) : m_db(db)
    {
        QSqlQuery &q = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = :t COLLATE NOCASE"),
                               {{QStringLiteral("t"), table}});
        while (q.next())
            if (beforeTrigger.match(q.value(1).toString()).hasMatch())
                m_held.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
        for (const auto &t : std::as_const(m_held))
            db.exec(QStringLiteral("DROP TRIGGER ") + quoted(t.first));
    }
    // Runs the saved CREATE statements again. No destructor does this, so the transaction's body
    // has to call it before it ends successfully.
    void restore()
    {
        for (const auto &t : std::as_const(m_held))
            m_db.exec(t.second);
        m_held.clear();
    }

private:
    Database &m_db;
    QList<QPair<QString, QString>> m_held;
};

} // namespace

OfflineRefresh::OfflineRefresh(Database &online, Database &local) : m_online(online), m_local(local) {}

std::unique_ptr<Database> OfflineRefresh::openLocal(const OfflineSettings &settings)
{
    // Both the server and the database must be filled in; the error text is just the name of the
    // settings file to look at.
    if (settings.offlineServer.trimmed().isEmpty() || settings.offlineDatabase.trimmed().isEmpty())
        throw DbError(DbError::Kind::Connection, QStringLiteral("Offline.ini"));
    const ConnectionSettings local = ConnectionSettings::fromLines(settings.offlineServer, settings.offlineDatabase, Workstation::folder());
    // Opening a file that is not there would create an empty database.
    if (local.engine == Engine::SQLite && !QFileInfo::exists(local.database))
        throw DbError(DbError::Kind::Connection, QStringLiteral("Δεν βρέθηκε η τοπική βάση δεδομένων %1.").arg(local.database));
    return Database::open(local);
}

// Tables that describe this copy itself; tables() leaves them out, so their local rows are not
// overwritten by the online ones.
QStringList OfflineRefresh::ownTables()
{
    return {QStringLiteral("SchemaVersion"), QStringLiteral("OfflineWorkstation"), QStringLiteral("OfflineUploads")};
}

// The active Updates row with the lowest id gives the version; without one, or with an empty text
// in it, the number of the schema stands in.
QString OfflineRefresh::versionText(Database &db)
{
    const QVariant active = db.scalar(QStringLiteral("SELECT Update_Version FROM Updates WHERE Update_isActive = 1 ORDER BY Update_id LIMIT 1"));
    return active.isValid() && !active.toString().isEmpty() ? active.toString() : QString::number(Schema::currentVersion(db));
}

// Either source is enough: a flag of "1" in the ini file or a row still marked offline. A missing
// ini file leaves the decision to the rows.
bool OfflineRefresh::pendingWork(Database &local, const QString &iniPath)
{
    if (QFileInfo::exists(iniPath)) {
        IniFile ini;
        ini.load(iniPath);
        if (ini.value(u"Sync", u"Vouchers").trimmed() == QLatin1String("1")
            || ini.value(u"Sync", u"CustomersTransactions").trimmed() == QLatin1String("1"))
            return true;
    }
    return local.scalar(QStringLiteral("SELECT 1 FROM Vouchers WHERE voucher_offline = 1 LIMIT 1")).isValid()
           || local.scalar(QStringLiteral("SELECT 1 FROM CustomersTransactions WHERE CustomerTransaction_Offline = 1 LIMIT 1")).isValid();
}

OfflineRefresh::Refusal OfflineRefresh::check(const QString &iniPath)
{
    // The script lists are compared as well, because equal version texts do not prove equal
    // tables. This test comes first, so with both obstacles present the version is the one
    // reported.
    if (versionText(m_online) != versionText(m_local) || appliedScripts(m_online) != appliedScripts(m_local))
        return Refusal::VersionMismatch;
    if (pendingWork(m_local, iniPath))
        return Refusal::PendingWork;
    return Refusal::None;
}

QString OfflineRefresh::text(Refusal refusal)
{
    switch (refusal) {
    case Refusal::VersionMismatch: return QStringLiteral("Οι εκδόσεις των Βάσεων Δεδομένων δεν είναι ίδιες.");
    case Refusal::PendingWork:
        return QStringLiteral("Υπάρχουν παραστατικά ή κινήσεις της τοπικής βάσης που δεν έχουν συγχρονιστεί.\n"
                              "Εκτελέστε πρώτα τον Συγχρονισμό Παραστατικών-Κινήσεων.");
    case Refusal::None: break;
    }
    return {};
}

QList<RefreshTable> OfflineRefresh::tables()
{
    QStringList skip;
    // The online database decides which tables to skip. "Items, ,Prices" gives items and prices:
    // blank parts are dropped, and lower case matches the keys of the catalogue hashes.
    const QString param = m_online.scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_code = 'DoNotSyncTables'"
                                                         " ORDER BY parameter_id LIMIT 1"))
                              .toString();
    for (const QString &name : param.split(u',', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            skip << name.trimmed().toLower();
    for (const QString &name : ownTables())
        skip << name.toLower();

    const QHash<QString, CatalogueTable> online = catalogue(m_online);
    const QHash<QString, CatalogueTable> local = catalogue(m_local);
    QList<RefreshTable> out;
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        const auto on = online.constFind(it.key());
        // The key must have the same name on both sides, apart from case; otherwise equal numbers
        // would not mean the same row.
        if (on == online.cend() || skip.contains(it.key()) || on->key.compare(it->key, Qt::CaseInsensitive) != 0)
            continue;
        RefreshTable t;
        t.name = it->name;
        t.key = it->key;
        t.onlineName = on->name;
        // The key goes to position 0 of both lists whatever its place in the table. refresh()
        // relies on that for the order, for matching rows and for :v0.
        t.columns << it->key;
        t.onlineColumns << on->key;
        for (const QString &c : it->columns) {
            if (c.compare(it->key, Qt::CaseInsensitive) == 0)
                continue;
            const auto same = std::find_if(on->columns.cbegin(), on->columns.cend(),
                                           [&](const QString &o) { return o.compare(c, Qt::CaseInsensitive) == 0; });
            // Only columns found on both sides are taken, at the same index in both lists. Local
            // (Name, Id, Note) against online (id, name) gives Id, Name and id, name; Note is
            // neither compared nor written.
            if (same != on->columns.cend()) {
                t.columns << c;
                t.onlineColumns << *same;
            }
        }
        out << t;
    }
    // The hash gives no fixed order; sorting makes the list the same each time.
    std::sort(out.begin(), out.end(), [](const RefreshTable &a, const RefreshTable &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Merges two streams sorted by key. Online keys 1, 3, 4 against local 1, 2, 4: 1 is compared, 2
// deleted, 3 inserted, 4 compared, so at most one row of each side is looked at per step. A
// DbError raised on the way does not leave the method; it ends up in t.result.
bool OfflineRefresh::refresh(RefreshTable &t)
{
    t.started = QDateTime::currentDateTime();
    t.deleted = t.updated = 0;
    QStringList cols, onCols, sets, marks;
    for (int i = 0; i < t.columns.size(); ++i) {
        cols << quoted(t.columns[i]);
        onCols << quoted(t.onlineColumns[i]);
        // Placeholders carry the column's index, so one set of binds serves both statements. For
        // id and name: VALUES (:v0, :v1), and SET "name" = :v1 WHERE "id" = :v0.
        marks << QStringLiteral(":v%1").arg(i);
        if (i > 0)
            sets << quoted(t.columns[i]) + QStringLiteral(" = :v%1").arg(i);
    }
    const QString table = quoted(t.name);
    const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(cols.join(QStringLiteral(", ")), table, quoted(t.key));
    const QString onlineSelect = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(onCols.join(QStringLiteral(", ")), quoted(t.onlineName), quoted(t.onlineColumns[0]));
    const QString del = QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(table, quoted(t.key));
    const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // A table with only its key in common has nothing to set; its rows are just inserted or
    // deleted.
    const QString upd = sets.isEmpty() ? QString()
                                       : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :v0").arg(table, sets.join(QStringLiteral(", ")), quoted(t.key));
    const int n = int(t.columns.size());

    // The local rows are read on a connection of their own, which sees them as they were
    // before this table's transaction began.
    std::unique_ptr<Database> reader;
    const bool sqlite = m_local.engine() == Engine::SQLite;
    try {
        reader = Database::open(m_local.settings());
        if (sqlite)
            m_local.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Counted in locals and copied to t only after the transaction has ended, so a failed
        // table reports 0 for both.
        qint64 deleted = 0, updated = 0;
        m_local.transaction(Database::Mode::Write, [&] {
            deleted = updated = 0;
            std::optional<HeldTriggers> held;
            if (sqlite)
                held.emplace(m_local, t.name);
            QSqlQuery &on = m_online.execStreamed(onlineSelect);
            QSqlQuery &lo = reader->execStreamed(select);
            bool hasOn = on.next(), hasLo = lo.next();
            // Reads the online row the stream stands on, so it has to be called before on.next().
            const auto rowBinds = [&] {
                Binds b;
                for (int i = 0; i < n; ++i)
                    b.add(QStringLiteral("v%1").arg(i), on.value(i));
                return b;
            };
            // A side that has run out takes the largest key, so the other side's remaining rows
            // compare as smaller: leftover local rows are deleted, leftover online rows inserted.
            constexpr qint64 none = std::numeric_limits<qint64>::max();
            while (hasOn || hasLo) {
                const qint64 ko = hasOn ? on.value(0).toLongLong() : none;
                const qint64 kl = hasLo ? lo.value(0).toLongLong() : none;
                // A smaller local key cannot turn up online any more, because that stream is
                // sorted and already past it.
                if (kl < ko) {
                    m_local.exec(del, {{QStringLiteral("k"), kl}});
                    ++deleted;
                    hasLo = lo.next();
                } else if (ko < kl) {
                    m_local.exec(ins, rowBinds());
                    ++updated;
                    hasOn = on.next();
                } else {
                    bool same = true;
                    // Starts at 1, as the keys are known to be equal, and stops at the first
                    // difference. Equal rows are not written, which spares the triggers still in
                    // force.
                    for (int i = 1; i < n && same; ++i)
                        same = sameValue(lo.value(i), on.value(i));
                    if (!same && !upd.isEmpty()) {
                        m_local.exec(upd, rowBinds());
                        ++updated;
                    }
                    hasOn = on.next();
                    hasLo = lo.next();
                }
            }
            // A stream cut short (a dropped connection) must not read as the end of the rows.
            for (QSqlQuery *q : {&on, &lo})
                if (q->lastError().isValid())
                    throw DbError(DbError::Kind::Statement, q->lastError().text());
            on.finish();
            lo.finish();
            if (held)
                held->restore();
        });
        if (sqlite)
            m_local.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        t.deleted = deleted;
        t.updated = updated;
        t.result = QStringLiteral("Done");
    } catch (const DbError &e) {
        if (sqlite && !m_local.inTransaction()) {
            try {
                m_local.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            } catch (const DbError &) {
            }
        }
        t.result = QStringLiteral("Error-RollingBack changes: ") + e.message();
    }
    t.ended = QDateTime::currentDateTime();
    // The same literal that is set on success; the two must change together.
    return t.result == QLatin1String("Done");
}

int OfflineRefresh::run(QList<RefreshTable> &list, const QString &iniPath, const std::function<void(int)> &progress)
{
    // All entries are reset before the first table starts, so a second run shows no old results
    // for tables still waiting.
    for (RefreshTable &t : list) {
        t.started = t.ended = QDateTime();
        t.result.clear();
        t.deleted = t.updated = 0;
    }
    int errors = 0;
    for (int i = 0; i < list.size(); ++i) {
        // Called twice with the same index: before the table, while its times are still empty, and
        // again when its result is filled in.
        if (progress)
            progress(i);
        if (!refresh(list[i]))
            ++errors;
        if (progress)
            progress(i);
    }
    // One failed table is enough to keep the old sync date and the old workstation id.
    if (errors == 0) {
        OfflineSettings::writeLatestSync(iniPath, QDate::currentDate());
        // The refresh may hand out local ids again: the copy takes a new id for its uploads,
        // but only with nothing of the old one's left to upload.
        if (OfflineUpload::pendingVoucherCount(m_local) == 0 && OfflineUpload::pendingTransactionCount(m_local) == 0)
            OfflineUpload::renewWorkstation(m_local);
    }
    return errors;
}

} // namespace kovira::exchange
