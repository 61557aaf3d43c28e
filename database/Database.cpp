#include "database/Database.h"

#include "core/types/Money.h"
#include "database/ColumnLimits.h"
#include "database/CompanyScope.h"
#include "database/DatabaseFile.h"
#include "database/DeclaredParam.h"
#include "database/EmbeddedConnection.h"
#include "database/GreekFold.h"
#include "database/Isolation.h"
#include "database/ParamCheck.h"
#include "database/Procedure.h"
#include "database/ProcedureRight.h"
#include "database/WalCheckpointer.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <deque>
#include <malloc.h>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kovira {

namespace {

QAtomicInt connectionCounter;

// Placeholders (":name") of a statement, skipping quoted text and PostgreSQL's "::".
QStringList placeholders(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c != u':')
            continue;
        if (i + 1 < n && sql.at(i + 1) == u':') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
            ++j;
        if (j > i + 1) {
            const QString name = sql.mid(i, j - i);
            if (!names.contains(name))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

const QString readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");

// A SELECT that takes no row locks, creates nothing and draws no sequence value: at read
// committed it sees outside a transaction what it would see inside a read-only one.
bool isPlainRead(const QString &sql)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY\\s+SHARE)\\b|\\bINTO\\b|\\b(nextval|setval|pg_advisory\\w*)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !other.match(sql).hasMatch();
}

// PostgreSQL connections whose readers run at read committed (the server's default), so an
// outer reader's BEGIN waits for its first statement that is not a plain read.
std::mutex deferringMutex;
QSet<const Database *> deferringConnections;

bool defersReaderBegin(const Database *db)
{
    std::lock_guard lock(deferringMutex);
    return deferringConnections.contains(db);
}

// The checkpoints of each embedded writer connection's file (WalCheckpointer), kept until
// the connection is closed.
std::mutex checkpointMutex;
QHash<const Database *, std::shared_ptr<WalCheckpointer>> checkpointers;

void keepCheckpointer(const Database *db, std::shared_ptr<WalCheckpointer> c)
{
    std::lock_guard lock(checkpointMutex);
    if (c)
        checkpointers.insert(db, std::move(c));
    else
        checkpointers.remove(db);
}

// The outer readers on this thread whose BEGIN is still to be sent.
thread_local QSet<const Database *> pendingReaders;

// True (and no longer pending) when a reader's BEGIN must go before `plainRead`'s statement.
bool takePendingBegin(const Database *db, bool plainRead)
{
    if (plainRead || pendingReaders.isEmpty() || !pendingReaders.contains(db))
        return false;
    pendingReaders.remove(db);
    return true;
}

// What a connection's open transaction carries between statements (a connection belongs
// to one thread): the savepoints that still stand though their call ended, because on
// PostgreSQL their RELEASE travels with the next SAVEPOINT of the same depth (or goes
// with the COMMIT), and whether PostgreSQL aborted the transaction after a failed
// statement with no ROLLBACK TO since: its COMMIT would then roll back without a word.
struct OpenTransaction {
    quint64 standing = 0; // bit d-1: kv_sp<d> stands
    bool aborted = false;
};
thread_local std::unordered_map<const Database *, OpenTransaction> openTransactions;

// The texts of the savepoint of one depth.
struct SavepointTexts {
    QString save, release, releaseAndSave, rollbackTo;
};

const SavepointTexts &savepointTexts(int depth)
{
    thread_local std::deque<SavepointTexts> texts; // a deeper call's texts leave the shallower ones in place
    while (int(texts.size()) < depth) {
        const QString sp = QStringLiteral("kv_sp%1").arg(texts.size() + 1);
        texts.push_back({QStringLiteral("SAVEPOINT ") + sp, QStringLiteral("RELEASE SAVEPOINT ") + sp,
                         QStringLiteral("RELEASE SAVEPOINT %1; SAVEPOINT %1").arg(sp), QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp});
    }
    return texts[size_t(depth - 1)];
}

// Runs a statement of transaction control on its kept query: SQLite runs it prepared
// once, PostgreSQL prepares none of them. False, and the engine's error in `error`, when
// it failed; a prepared statement that failed is prepared again next time (SQLite's reset
// would hand back the old failure, and the driver then drops the statement).
bool runControl(QSqlQuery &q, const QString &sql, Engine engine, QSqlError *error = nullptr)
{
    bool ok = false;
    if (engine != Engine::SQLite)
        ok = q.exec(sql);
    else
        ok = (q.lastQuery() == sql || q.prepare(sql)) && q.exec();
    if (!ok) {
        if (error)
            *error = q.lastError();
        if (engine == Engine::SQLite)
            q.clear();
    }
    return ok;
}

// A failed statement inside PostgreSQL's transaction aborts it until a ROLLBACK TO.
void noteFailure(const Database *db)
{
    if (db->engine() == Engine::PostgreSQL && db->inTransaction() && !pendingReaders.contains(db))
        openTransactions[db].aborted = true;
}

// A call whose check still waits for its selects settles it before anything else reaches
// the engine: no write is sent for an id of another company.
void settleOwedCheck(const Database &db)
{
    if (CompanyCheck *check = waitingCheck(db))
        check->run();
}

// What the layer needs to know of a statement's text, found once per thread (a connection
// belongs to one thread) and kept while it is run again: the column each placeholder
// writes, and whether it is a plain read.
using PlaceholderLimits = std::vector<std::optional<ColumnLimit>>;
struct StatementFacts {
    PlaceholderLimits limits;
    bool plainRead = false;
};

const StatementFacts &factsOf(const QString &sql, const QStringList &bare)
{
    thread_local QHash<QString, std::shared_ptr<const StatementFacts>> cache;
    if (auto it = cache.constFind(sql); it != cache.cend())
        return **it;
    if (cache.size() > 4096)
        cache.clear();
    auto facts = std::make_shared<StatementFacts>();
    if (!bare.isEmpty()) {
        const QHash<QString, ColumnLimit> written = ColumnLimits::schema().placeholderColumns(sql);
        for (const QString &name : bare) {
            const auto w = written.constFind(name);
            facts->limits.push_back(w == written.cend() ? std::nullopt : std::optional<ColumnLimit>(*w));
        }
    }
    facts->plainRead = isPlainRead(sql);
    return **cache.insert(sql, std::move(facts));
}

// The engine's failure as the layer reports it. The SQLite driver marks every failed step
// as a connection error; only a file that can no longer be opened or read is a lost
// connection there, so a full disk or a broken constraint never opens the reconnection.
// A broken NOT NULL or reference rule told by the field it concerns, taken from the engine's
// text (PostgreSQL names the column or the constraint, SQLite the column of a NOT NULL) or,
// for SQLite's reference failure, from the columns with a reference the statement writes.
QString constraintText(const QString &text, const QString &sql)
{
    static const QRegularExpression sqliteNull(QStringLiteral("NOT NULL constraint failed: (?:\\w+\\.)?(\\w+)"));
    static const QRegularExpression pgNull(QStringLiteral("null value in column \"(\\w+)\""));
    for (const auto *re : {&sqliteNull, &pgNull})
        if (const auto m = re->match(text); m.hasMatch())
            return QStringLiteral("το πεδίο %1 είναι υποχρεωτικό και δεν δόθηκε τιμή.").arg(m.captured(1));
    static const QRegularExpression pgDelete(QStringLiteral("update or delete on table \"(\\w+)\" violates foreign key constraint \"\\w+\" on table \"(\\w+)\""));
    if (const auto m = pgDelete.match(text); m.hasMatch())
        return QStringLiteral("η εγγραφή χρησιμοποιείται σε άλλες εγγραφές (%1) και δεν αλλάζει ούτε διαγράφεται.").arg(m.captured(2));
    static const QRegularExpression pgForeign(QStringLiteral("on table \"(\\w+)\" violates foreign key constraint \"(\\w+)\""));
    const bool sqliteForeign = text.contains(QLatin1String("FOREIGN KEY constraint failed"));
    const auto fk = pgForeign.match(text);
    if (!sqliteForeign && !fk.hasMatch())
        return {};
    static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE)\\s+([\\w\"\\.]+)"), QRegularExpression::CaseInsensitiveOption);
    const auto t = target.match(sql);
    const QString table = fk.hasMatch() ? fk.captured(1) : t.captured(1).remove(u'"');
    QStringList fields;
    if (fk.hasMatch()) {
        // PostgreSQL names a column's reference <table>_<column>_fkey.
        QString name = fk.captured(2);
        if (name.startsWith(table.toLower() + u'_') && name.endsWith(QLatin1String("_fkey")))
            fields << name.mid(table.size() + 1, name.size() - table.size() - 6);
    }
    if (fields.isEmpty() && !table.isEmpty()) {
        const QString lower = sql.toLower();
        for (const QString &c : ColumnLimits::schema().references(table))
            if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(c))).match(lower).hasMatch())
                fields << c;
    }
    if (fields.isEmpty())
        return QStringLiteral("μια τιμή αναφέρεται σε εγγραφή που δεν υπάρχει (%1).").arg(table);
    return (fields.size() == 1 ? QStringLiteral("το πεδίο %1 αναφέρεται σε εγγραφή που δεν υπάρχει.")
                               : QStringLiteral("ένα από τα πεδία %1 αναφέρεται σε εγγραφή που δεν υπάρχει."))
        .arg(fields.join(QStringLiteral(", ")));
}

DbError errorFrom(const QSqlError &e, const QString &sql, Engine engine)
{
    const QString context = sql.left(200);
    const QString state = e.nativeErrorCode();
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    bool lost = false;
    QString plain; // a clear text in place of the engine's
    bool constraint = false;
    if (engine == Engine::SQLite) {
        bool ok = false;
        const int code = state.toInt(&ok);
        const int primary = code & 0xff;
        lost = ok ? (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_NOTADB || code == SQLITE_READONLY_DBMOVED)
                  : e.type() == QSqlError::ConnectionError;
        if (ok && primary == SQLITE_FULL)
            plain = diskFullMessage();
        else if (ok && primary == SQLITE_READONLY && code != SQLITE_READONLY_DBMOVED)
            plain = readOnlyMessage();
        constraint = ok && primary == SQLITE_CONSTRAINT;
    } else {
        lost = e.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08"));
        if (state == QLatin1String("53100"))
            plain = diskFullMessage();
        else if (state == QLatin1String("25006"))
            plain = readOnlyMessage();
        else if (state == QLatin1String("22001"))
            plain = QStringLiteral("Ένα κείμενο είναι μεγαλύτερο από όσο χωράει το πεδίο του.");
        else if (state == QLatin1String("22003"))
            plain = QStringLiteral("Ένας αριθμός είναι εκτός ορίων.");
        else if (state == QLatin1String("22007") || state == QLatin1String("22008"))
            plain = QStringLiteral("Μια ημερομηνία δεν είναι έγκυρη.");
        else if (state == QLatin1String("22P02"))
            plain = QStringLiteral("Μια τιμή δεν είναι αριθμός.");
        else if (state == QLatin1String("22021"))
            plain = QStringLiteral("Ένα κείμενο περιέχει τον μη επιτρεπτό χαρακτήρα NUL.");
        constraint = state.startsWith(QLatin1String("23"));
    }
    if (!plain.isEmpty())
        text = plain;
    else if (constraint) {
        const QString clear = constraintText(text, sql);
        text = QStringLiteral("Η αλλαγή παραβιάζει κανόνα της βάσης δεδομένων: ") + (clear.isEmpty() ? text : clear);
    }
    else if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return DbError(lost ? DbError::Kind::Connection : DbError::Kind::Statement, text, 0, state);
}

// A refusal unwinds the transaction like an error but reaches the caller as a result.
struct Refusal {
    int code;
};

// A write transaction that keeps failing on conflicts is retried this long (and at least
// maxRetries times) before the caller gets "try again".
constexpr qint64 RetryDeadlineMs = 60000;

QHash<QString, Isolation> &declaredIsolations()
{
    static QHash<QString, Isolation> map; // keyed by the lower-cased name, filled at start-up
    return map;
}

// The isolation of the outermost call now running on this thread. A connection belongs to
// one thread, so the call sets it for its own transaction and clears it after.
thread_local Isolation t_callIsolation = Isolation::Serializable;

struct CallIsolation {
    explicit CallIsolation(Isolation i) { t_callIsolation = i; }
    ~CallIsolation() { t_callIsolation = Isolation::Serializable; }
};

} // namespace

bool DbError::isRetryable() const
{
    if (m_kind == Kind::Retry)
        return false;
    // 53200: the server ran out of predicate-lock memory for this transaction; like a
    // serialisation failure it passes once the other transactions end.
    if (m_sqlState == QLatin1String("40001") || m_sqlState == QLatin1String("40P01") || m_sqlState == QLatin1String("53200"))
        return true;
    // SQLite's result codes have at most four digits; a five-character state is a SQLSTATE.
    bool ok = false;
    const int native = m_sqlState.size() < 5 ? m_sqlState.toInt(&ok) : 0;
    return ok && ((native & 0xff) == SQLITE_BUSY || (native & 0xff) == SQLITE_LOCKED);
}

QString readOnlyMessage()
{
    return QStringLiteral("Η βάση δεδομένων είναι μόνο για ανάγνωση: τα στοιχεία εμφανίζονται, αλλά καμία αλλαγή δεν αποθηκεύεται.");
}

QString diskFullMessage()
{
    return QStringLiteral("Ο δίσκος της βάσης δεδομένων είναι γεμάτος: η αλλαγή δεν αποθηκεύτηκε. Ελευθερώστε χώρο και δοκιμάστε ξανά.");
}

bool openedReadOnly(const Database &db)
{
    return db.engine() == Engine::SQLite && db.connection().connectOptions().contains(readOnlyOption);
}

bool DbError::isConnectionLost() const { return m_kind == Kind::Connection; }

void declareIsolation(const QString &procedure, Isolation isolation) { declaredIsolations().insert(procedure.toLower(), isolation); }

Isolation isolationOf(const QString &procedure)
{
    return declaredIsolations().value(procedure.toLower(), Isolation::Serializable);
}

namespace {
QSet<QString> &savepointless()
{
    static QSet<QString> names; // lower-cased, filled at start-up
    return names;
}
// Set by a call that joins without a savepoint, for the transaction() it enters next.
thread_local bool t_joinWithoutSavepoint = false;
} // namespace

void joinWithoutSavepoint(const QString &procedure) { savepointless().insert(procedure.toLower()); }

bool joinsWithoutSavepoint(const QString &procedure)
{
    const QSet<QString> &names = savepointless();
    return !names.isEmpty() && names.contains(procedure.toLower());
}

// ---- ConnectionSettings ----------------------------------------------------------

ConnectionSettings ConnectionSettings::sqlite(const QString &file)
{
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    s.database = file;
    return s;
}

ConnectionSettings ConnectionSettings::postgres(const QString &hostPort, const QString &database, const QString &user)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.database = database;
    s.user = user;
    const int colon = hostPort.lastIndexOf(u':');
    bool ok = false;
    const int port = colon > 0 ? hostPort.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0) {
        s.host = hostPort.left(colon);
        s.port = port;
    } else {
        s.host = hostPort;
    }
    return s;
}

ConnectionSettings ConnectionSettings::fromLines(const QString &server, const QString &database, const QString &baseDir)
{
    const QString srv = server.trimmed();
    const QString db = database.trimmed();
    if (srv.compare(QLatin1String(EmbeddedMarker), Qt::CaseInsensitive) == 0) {
        const QString path = QDir::isAbsolutePath(db) ? db : QDir(baseDir).filePath(db);
        return sqlite(QDir::cleanPath(path));
    }
    return postgres(srv, db);
}

std::optional<ConnectionSettings> ConnectionSettings::fromSqlDat(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Δεν βρέθηκε το αρχείο σύνδεσης %1.").arg(path);
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (lines.size() < 2 || lines.at(0).trimmed().isEmpty() || lines.at(1).trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Το αρχείο σύνδεσης %1 πρέπει να έχει δύο γραμμές: διακομιστή και βάση.").arg(path);
        return std::nullopt;
    }
    return fromLines(lines.at(0), lines.at(1), QFileInfo(path).absolutePath());
}

QString ConnectionSettings::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite %1").arg(database);
    return QStringLiteral("PostgreSQL %1:%2/%3").arg(host).arg(port).arg(database);
}

// ---- Database --------------------------------------------------------------------

QVariant toSqlValue(const QVariant &value, Engine engine)
{
    if (value.metaType() == QMetaType::fromType<Money>()) {
        const Money m = value.value<Money>();
        return engine == Engine::SQLite ? QVariant(m.toDouble()) : QVariant(m.toString(4));
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        if (engine == Engine::SQLite)
            return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        if (engine == Engine::SQLite)
            return value.isNull() ? QVariant(QMetaType::fromType<QString>())
                                  : QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        break;
    default:
        break;
    }
    return value;
}

Database::Database(const ConnectionSettings &settings)
    : m_settings(settings), m_dialect(settings.engine),
      m_name(QStringLiteral("kovira_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

namespace {
// The acting user's company per connection, kept for one outer call or, for calls made
// inside a caller's transaction, until that transaction ends (a connection belongs to
// one thread). Keyed by address: a connection opened later at the same address must not
// find the companies of one gone. A node map: a call's company check holds its
// connection's entry while the body runs, and another connection's first call must not move it.
thread_local std::unordered_map<const Database *, QHash<qint64, qint64>> actingCompanies;
} // namespace

Database::~Database()
{
    forgetRights(this);
    actingCompanies.erase(this);
    openTransactions.erase(this);
    {
        std::lock_guard lock(deferringMutex);
        deferringConnections.remove(this);
    }
    clearStatementCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    // After the close: the last connection to the file checkpoints it and removes the WAL.
    std::shared_ptr<WalCheckpointer> checkpoints;
    {
        std::lock_guard lock(checkpointMutex);
        checkpoints = checkpointers.take(this);
    }
}

void Database::moveTo(const ConnectionSettings &settings)
{
    if (m_depth > 0)
        throw DbError(DbError::Kind::Statement, QStringLiteral("Η σύνδεση δεν αλλάζει μέσα σε συναλλαγή."));
    Database::open(settings).reset(); // throws, and nothing here changes, when it cannot connect
    clearStatementCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_settings = settings;
    m_dialect = Dialect(settings.engine);
    connect();
}

std::unique_ptr<Database> Database::open(const ConnectionSettings &settings)
{
    // Every transaction allocates and frees a little; without head-room glibc hands the top
    // of the heap back to the kernel after each one, and the brk calls cost more than the
    // statements (measured in bench_procedures: 1.45× bare without, 1.0× with).
    static std::once_flag tuned;
    std::call_once(tuned, [] { mallopt(M_TOP_PAD, 16 * 1024 * 1024); });
    std::unique_ptr<Database> db(new Database(settings));
    db->connect();
    return db;
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_name, false); }

bool Database::isOpen() const { return connection().isOpen(); }

void Database::connect()
{
    const bool sqlite = m_settings.engine == Engine::SQLite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
    db.setDatabaseName(m_settings.database);
    bool readOnly = false;
    if (sqlite) {
        const QFileInfo file(m_settings.database);
        if (!file.exists()) {
            // A new database file (and so its journal files, which take its mode) is the
            // owner's alone, whatever the umask.
            QFile f(m_settings.database);
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (!file.isWritable()) {
            readOnly = true;
        }
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_settings.busyTimeoutMs)
                             + (readOnly ? u';' + readOnlyOption : QString()));
    } else {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        if (!m_settings.user.isEmpty())
            db.setUserName(m_settings.user);
        if (!m_settings.password.isEmpty())
            db.setPassword(m_settings.password);
        QString options = m_settings.options;
        if (!options.contains(QLatin1String("connect_timeout")))
            options += (options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
        db.setConnectOptions(options);
    }
    if (!db.open())
        throw DbError(DbError::Kind::Connection,
                      QStringLiteral("Αποτυχία σύνδεσης με τη βάση δεδομένων (%1): %2")
                          .arg(m_settings.describe(), db.lastError().text()),
                      0, db.lastError().nativeErrorCode());
    if (sqlite) {
        setUpEmbeddedConnection(*this, readOnly);
    } else {
        exec(QStringLiteral("SET client_min_messages = WARNING"));
        m_identity = readSessionIdentity(*this);
        const bool readCommitted =
            scalar(QStringLiteral("SELECT current_setting('default_transaction_isolation')")).toString() == QLatin1String("read committed");
        std::lock_guard lock(deferringMutex);
        if (readCommitted)
            deferringConnections.insert(this);
        else
            deferringConnections.remove(this);
    }
    clearStatementCache();
}

void setUpEmbeddedConnection(Database &db, bool readOnly)
{
    const QSqlDatabase c = db.connection();
    const QVariant handle = c.driver() ? c.driver()->handle() : QVariant();
    sqlite3 *h = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
    if (!h || !registerSqliteFold(h))
        throw DbError(DbError::Kind::Connection, QStringLiteral("Αδυναμία καταχώρισης της συνάρτησης αναζήτησης."));
    if (!readOnly) {
        // A writer's commit no longer waits for the checkpoint's syncs.
        if (db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            keepCheckpointer(&db, WalCheckpointer::attach(h, db.settings().database));
    }
    db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
}

void Database::clearStatementCache()
{
    m_statements.clear();
    m_control.clear();
    m_direct.reset();
    m_retired.clear();
}

QSqlQuery &Database::exec(const QString &sql, const Binds &binds)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // PostgreSQL prepares only plain data statements; SET, CREATE … run as they are.
        static const QRegularExpression dml(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH|VALUES)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (!dml.match(sql).hasMatch()) {
            if (!binds.isEmpty() || !placeholders(sql).isEmpty())
                throw DbError(DbError::Kind::Statement,
                              QStringLiteral("Παράμετροι σε εντολή που δεν τις δέχεται: %1").arg(sql.left(200)));
            settleOwedCheck(*this);
            if (takePendingBegin(this, false))
                begin(Mode::Read);
            auto st = std::make_shared<Statement>();
            st->query = QSqlQuery(connection());
            sent();
            if (onCommand)
                onCommand(sql, binds, false);
            if (!st->query.exec(sql)) {
                noteFailure(this);
                throw errorFrom(st->query.lastError(), sql, m_settings.engine);
            }
            m_direct = st;
            return m_direct->query;
        }
        if (m_statements.size() > 256) {
            // Forget the idle ones; a statement still being read stays.
            for (auto i = m_statements.begin(); i != m_statements.end();)
                i = (*i)->query.isActive() ? std::next(i) : m_statements.erase(i);
        }
        auto st = std::make_shared<Statement>();
        st->query = QSqlQuery(connection());
        // The PostgreSQL driver reads a forward-only result a row at a time, copying the
        // result's description for every row; read whole, a row costs only its values.
        st->query.setForwardOnly(m_settings.engine == Engine::SQLite);
        // NUMERIC arrives as a double, as SQLite hands its numbers, not as text every reader
        // parses again cell by cell. Amounts stay exact: the layer writes no more digits
        // than a double keeps (ColumnLimits: 11 whole, read back to 4 decimals), and
        // Money::fromVariant reads a double through its shortest text.
        st->query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!st->query.prepare(sql))
            throw errorFrom(st->query.lastError(), sql, m_settings.engine);
        st->names = placeholders(sql);
        for (const QString &n : std::as_const(st->names))
            st->bare << n.mid(1);
        it = m_statements.insert(sql, st);
    }
    const std::shared_ptr<Statement> st = *it;
    QSqlQuery &q = st->query; // exec() resets it; no finish() needed
    const StatementFacts &facts = factsOf(sql, st->bare);
    const PlaceholderLimits &limits = facts.limits;
    // Callers mostly give the values in the order of their placeholders: that one is tried
    // before a search by name.
    const Bind *given = binds.begin();
    const qsizetype givenCount = binds.end() - given;
    for (qsizetype i = 0; i < st->names.size(); ++i) {
        const QVariant *v = nullptr;
        if (i < givenCount) {
            const QString &n = given[i].name;
            const QStringView name = n.startsWith(u':') ? QStringView(n).mid(1) : QStringView(n);
            if (name == st->bare.at(i))
                v = &given[i].value;
        }
        if (!v)
            v = binds.find(st->bare.at(i));
        if (!v)
            throw DbError(DbError::Kind::Statement, QStringLiteral("Λείπει η τιμή της παραμέτρου %1").arg(st->names.at(i)));
        // Both engines refuse the same values with the same text, before the engine sees them.
        const std::optional<ColumnLimit> &limit = limits.at(size_t(i));
        if (auto bad = ColumnLimits::checkText(*v, limit ? limit->column : st->bare.at(i)))
            throw *bad;
        if (limit)
            if (auto bad = ColumnLimits::check(*v, *limit))
                throw *bad;
        q.bindValue(st->names.at(i), toSqlValue(*v, m_settings.engine));
    }
    if (!facts.plainRead)
        settleOwedCheck(*this);
    if (takePendingBegin(this, facts.plainRead))
        begin(Mode::Read);
    if (const bool forward = m_settings.engine == Engine::SQLite || m_streamed; q.isForwardOnly() != forward) {
        q.finish();
        q.setForwardOnly(forward);
    }
    sent();
    if (onCommand)
        onCommand(sql, binds, false);
    if (!q.exec()) {
        noteFailure(this);
        const DbError e = errorFrom(q.lastError(), sql, m_settings.engine);
        // A failed prepared statement may be unusable afterwards on some drivers; the
        // shared pointer keeps it alive for whoever still holds the reference.
        m_retired.push_back(st);
        m_statements.remove(sql);
        throw e;
    }
    return q;
}

QSqlQuery &Database::execStreamed(const QString &sql, const Binds &binds)
{
    m_streamed = true;
    const auto reset = qScopeGuard([this] { m_streamed = false; });
    return exec(sql, binds);
}

QVariant Database::scalar(const QString &sql, const Binds &binds)
{
    QSqlQuery &q = exec(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

void Database::execScript(const QString &script)
{
    settleOwedCheck(*this);
    if (takePendingBegin(this, false))
        begin(Mode::Read);
    QString statement;
    bool quoted = false; // inside a $$ … $$ body, whose own ';' end no statement
    const QStringList lines = script.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--")) && statement.trimmed().isEmpty())
            continue;
        statement += raw + u'\n';
        if (line.count(QLatin1String("$$")) % 2 == 1)
            quoted = !quoted;
        if (!quoted && line.endsWith(u';')) {
            QSqlQuery q(connection());
            if (!q.exec(statement.trimmed()))
                throw errorFrom(q.lastError(), statement.trimmed(), m_settings.engine);
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty()) {
        QSqlQuery q(connection());
        if (!q.exec(statement.trimmed()))
            throw errorFrom(q.lastError(), statement.trimmed(), m_settings.engine);
    }
}

QSqlQuery &Database::control(const QString &sql)
{
    // BEGIN / COMMIT / ROLLBACK run on kept query objects: a fresh one per call costs a
    // driver result and its buffers every time.
    auto &q = m_control[sql];
    if (!q) {
        q = std::make_shared<Statement>();
        q->query = QSqlQuery(connection());
    }
    return q->query;
}

void Database::begin(Mode mode)
{
    QString sql;
    if (m_settings.engine == Engine::SQLite)
        sql = mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED");
    else if (mode == Mode::Read)
        sql = QStringLiteral("BEGIN READ ONLY");
    else
        sql = t_callIsolation == Isolation::ReadCommitted ? QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")
                                                          : QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
    sent();
    QSqlError error;
    if (!runControl(control(sql), sql, m_settings.engine, &error))
        throw errorFrom(error, sql, m_settings.engine);
}

void Database::finishOpenStatements()
{
    // Open cursors would keep SQLite's snapshot alive past the end of the transaction.
    for (auto &s : m_statements)
        if (s->query.isActive())
            s->query.finish();
    if (m_direct)
        m_direct->query.finish();
}

void Database::commit()
{
    if (const auto open = openTransactions.find(this); open != openTransactions.end() && open->second.aborted) {
        // PostgreSQL would answer this COMMIT with a silent rollback.
        rollback();
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("Η συναλλαγή ακυρώθηκε από σφάλμα σε μία από τις εντολές της· δεν καταχωρήθηκε τίποτα."), 0,
                      QStringLiteral("25P02"));
    }
    finishOpenStatements();
    static const QString sql = QStringLiteral("COMMIT");
    sent();
    QSqlError error;
    if (!runControl(control(sql), sql, m_settings.engine, &error))
        throw errorFrom(error, sql, m_settings.engine);
    m_retired.clear();
}

void Database::rollback()
{
    finishOpenStatements();
    static const QString sql = QStringLiteral("ROLLBACK");
    sent();
    runControl(control(sql), sql, m_settings.engine);
    m_retired.clear();
}

void Database::transaction(Mode mode, const std::function<void()> &body)
{
    const bool withoutSavepoint = std::exchange(t_joinWithoutSavepoint, false);
    if (m_depth > 0 && (mode == Mode::Read || withoutSavepoint)) {
        // A joined reader writes nothing a savepoint would have to undo, nor does a writer
        // declared with joinWithoutSavepoint before its last statement.
        ++m_depth;
        try {
            body();
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        return;
    }
    if (m_depth > 0) {
        // Joined: a savepoint lets a refused inner call undo only its own work.
        const int depth = m_depth;
        const SavepointTexts &sp = savepointTexts(depth);
        const quint64 bit = depth <= 64 ? quint64(1) << (depth - 1) : 0;
        const bool pg = m_settings.engine == Engine::PostgreSQL;
        // The enclosing call's waiting check was settled before this call began (call()).
        auto run = [&](const QString &sql) {
            if (takePendingBegin(this, false))
                begin(Mode::Read);
            QSqlQuery &q = control(sql);
            sent();
            if (onCommand)
                onCommand(sql, {}, false);
            QSqlError error;
            if (!runControl(q, sql, m_settings.engine, &error)) {
                noteFailure(this);
                throw errorFrom(error, sql, m_settings.engine);
            }
        };
        // On PostgreSQL the last call's savepoint of this depth, still standing, is released
        // in the same round trip (releasing it releases any deeper one as well).
        OpenTransaction &open = openTransactions[this];
        const quint64 fromHere = bit ? ~(bit - 1) : 0;
        run(pg && (open.standing & bit) ? sp.releaseAndSave : sp.save);
        openTransactions[this].standing &= ~fromHere;
        ++m_depth;
        try {
            body();
        } catch (...) {
            --m_depth;
            try {
                run(sp.rollbackTo);
                openTransactions[this].aborted = false;
                run(sp.release);
            } catch (const DbError &) {
            }
            openTransactions[this].standing &= ~fromHere;
            throw;
        }
        --m_depth;
        if (pg && bit)
            openTransactions[this].standing |= bit; // released with the next savepoint of this depth, or the COMMIT
        else
            run(sp.release);
        return;
    }

    // A reader on PostgreSQL at read committed: plain reads run as they come, each seeing
    // the last committed rows as it would inside BEGIN READ ONLY; the first statement that
    // is not one opens the read-only transaction (docs/TRANSACTIONS.md).
    const bool deferred = mode == Mode::Read && m_settings.engine == Engine::PostgreSQL && defersReaderBegin(this);
    // Ends a reader that never opened its transaction: there is nothing to commit or undo.
    auto endedUnopened = [&] {
        if (!deferred || !pendingReaders.remove(this))
            return false;
        finishOpenStatements();
        m_retired.clear();
        return true;
    };
    struct ForgetActing {
        const Database *db;
        ~ForgetActing()
        {
            actingCompanies.erase(db);
            openTransactions.erase(db);
        }
    } forgetActing{this};
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0;; ++attempt) {
        // A BEGIN refused as busy (SQLite's writer lock held past the busy timeout) is
        // retried like a conflict; only a transaction that began is rolled back.
        bool began = false;
        bool committing = false;
        try {
            openTransactions.erase(this);
            if (deferred)
                pendingReaders.insert(this);
            else
                begin(mode);
            began = true;
            m_depth = 1;
            body();
            m_depth = 0;
            committing = true;
            if (!endedUnopened())
                commit();
            return;
        } catch (const DbError &e) {
            m_depth = 0;
            // PostgreSQL ends the transaction when its COMMIT fails; a ROLLBACK after it
            // would only draw "there is no transaction in progress". SQLite keeps it open.
            if (began && !endedUnopened()) {
                if (committing && m_settings.engine == Engine::PostgreSQL)
                    m_retired.clear();
                else
                    rollback();
            }
            if (!e.isRetryable() || mode != Mode::Write)
                throw;
            if (attempt >= maxRetries && clock.elapsed() >= RetryDeadlineMs)
                throw DbError(DbError::Kind::Retry,
                              QStringLiteral("Η βάση δεδομένων είναι απασχολημένη. Δοκιμάστε ξανά."), 0, e.sqlState());
            ++m_retries;
            const int cap = std::min(64, 2 << std::min(attempt, 5));
            QThread::usleep(500 + QRandomGenerator::global()->bounded(cap * 1000));
        } catch (...) {
            m_depth = 0;
            if (began && !endedUnopened())
                rollback();
            throw;
        }
    }
}

// ---- Calling procedures ----------------------------------------------------------

namespace {
// The body; a computation that leaves what Money or a number holds reaches the caller as
// the layer's error, not as an exception of the standard library.
int runBody(const Procedure &proc, ProcContext &ctx)
{
    const auto outOfRange = [&] {
        return DbError(DbError::Kind::Procedure,
                       QStringLiteral("Ένα ποσό ή μια ποσότητα βγαίνει εκτός ορίων στον υπολογισμό (%1). Δεν καταχωρήθηκε τίποτα.").arg(proc.name),
                       InvalidParameterRefused, QStringLiteral("22003"));
    };
    try {
        return proc.body(ctx);
    } catch (const std::overflow_error &) { // Money's range
        throw outOfRange();
    } catch (const std::domain_error &) { // a division by zero, a number that is not finite
        throw outOfRange();
    }
}
} // namespace

std::optional<qint64> Database::actingCompany(qint64 user) const
{
    const auto db = actingCompanies.find(this);
    if (db == actingCompanies.end())
        return std::nullopt;
    const auto it = db->second.constFind(user);
    return it == db->second.cend() ? std::nullopt : std::optional<qint64>(*it);
}

ProcResult Database::call(const QString &name, const Params &params)
{
    if (onCommand)
        onCommand(name, params, true);
    const Procedure *proc = ProcedureRegistry::global().find(name);
    if (!proc)
        throw DbError(DbError::Kind::UnknownProcedure, QStringLiteral("Άγνωστη διαδικασία %1").arg(name));
    // The inner call may act on what the enclosing call's waiting check guards.
    if (m_depth > 0)
        settleOwedCheck(*this);

    // Keyed by the declared names, so the body's reads spelt as declared need no copy of
    // the name (ProcContext::param).
    QVariantMap values;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const ParamSpec *spec = declaredParam(*proc, it.key());
        if (!spec)
            throw DbError(DbError::Kind::UnknownParameter,
                          QStringLiteral("Η διαδικασία %1 δεν έχει παράμετρο %2")
                              .arg(proc->name, it.key().startsWith(u'@') ? it.key() : u'@' + it.key()));
        values.insert(spec->name, it.value());
    }
    for (const ParamSpec &p : proc->params) {
        if (values.contains(p.name))
            continue;
        if (p.required)
            throw DbError(DbError::Kind::MissingParameter,
                          QStringLiteral("Η διαδικασία %1 χρειάζεται την παράμετρο %2").arg(proc->name, p.name));
        values.insert(p.name, p.defaultValue);
    }
    // Every value as its declaration admits it, alike on both engines, before anything runs.
    checkParameters(*proc, values);

    // The acting user's right, before anything of the call is sent.
    const RightsCheck rights(*this, *proc, values);
    if (rights.refusal())
        return *rights.refusal();
    const bool outer = m_depth == 0;
    if (outer && m_identity.user)
        refuseOtherUser(*proc, values, *m_identity.user);
    if (outer && onBusy)
        onBusy();
    ProcResult result;
    std::optional<CallIsolation> isolation;
    if (outer && proc->writes)
        isolation.emplace(isolationOf(proc->name));
    try {
        t_joinWithoutSavepoint = !outer && proc->writes && joinsWithoutSavepoint(proc->name);
        transaction(proc->writes ? Mode::Write : Mode::Read, [&] {
            result = ProcResult{};
            QVariantMap checked = values;
            // A call that lets its selects carry the check may owe it until one returns rows
            // or it sends anything else.
            CompanyCheck check(*this, *proc, checked, actingCompanies[this]);
            ProcContext ctx(*this, *proc, std::move(checked), result);
            const WaitingCheck waiting(*this, check.owed() ? &check : nullptr);
            int rv = 0;
            try {
                rv = runBody(*proc, ctx);
            } catch (...) {
                // Another company's id is refused as it would have been before the body ran.
                if (check.owed()) {
                    try {
                        check.run();
                    } catch (const DbError &e) {
                        if (e.code() == ForeignIdRefused)
                            throw;
                    }
                }
                throw;
            }
            check.run();
            result.returnValue = rv;
            if (ctx.refused())
                throw Refusal{rv};
        });
    } catch (const Refusal &r) {
        result.returnValue = r.code;
        result.rolledBack = true;
    } catch (...) {
        if (outer)
            actingCompanies.erase(this);
        if (outer && onDone)
            onDone();
        throw;
    }
    if (outer)
        actingCompanies.erase(this);
    if (outer && onDone)
        onDone();
    return result;
}

} // namespace kovira
