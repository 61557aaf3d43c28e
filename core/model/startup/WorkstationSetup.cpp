/*
 * Takes a workstation from nothing to a usable database: folders and the connection file, the
 * PostgreSQL database, then the schema and the first company. The steps are static and share no
 * state beyond the arguments, so the caller keeps the order: createPostgresDatabase has to come
 * before a connection to that database can be opened, and prepare or upgrade run on the open
 * connection. Schema handles the tables, DatabaseUpgrade the version record and DemoCompany the
 * rows. resetPassword stands apart and works on users that already exist.
 */
#include "core/model/startup/WorkstationSetup.h"
#include "core/procedures/PasswordHash.h"
#include "database/ServerRoles.h"

#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "database/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kovira {

void WorkstationSetup::makeFolders(const QString &folder)
{
    // mkpath also makes missing parents and accepts a folder that is already there, so a repeated
    // run changes nothing.
    QDir().mkpath(folder);
    for (const char *sub : {"Uses", "Temp", "RTMs"})
        QDir(folder).mkpath(QString::fromLatin1(sub));
}

bool WorkstationSetup::writeSqlDat(const QString &path, const QString &server, const QString &database, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Δεν είναι δυνατή η εγγραφή του %1").arg(path);
        return false;
    }
    f.write((server + u'\n' + database + u'\n').toUtf8());
    return f.error() == QFileDevice::NoError;
}

bool WorkstationSetup::isPlainDatabaseName(const QString &name)
{
    // One leading letter or underscore plus up to 62 more characters makes the limit of 63:
    // "shop_1" passes, "1shop" and "my-shop" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

void WorkstationSetup::createPostgresDatabase(const ConnectionSettings &settings, bool *created)
{
    // Cleared first, so the caller reads false on the early return and after an exception too.
    if (created)
        *created = false;
    if (!isPlainDatabaseName(settings.database))
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("Το όνομα βάσης «%1» δεν γίνεται δεκτό: μόνο λατινικά γράμματα, ψηφία και «_».").arg(settings.database));
    // PostgreSQL accepts a connection only to an existing database, hence a copy of the settings
    // that points elsewhere; the caller's settings stay as they were.
    ConnectionSettings server = settings;
    server.database = QStringLiteral("postgres");
    auto admin = Database::open(server);
    // The comparison is case-sensitive and the quotes in CREATE DATABASE keep the case, so "Shop"
    // and "shop" are two different databases.
    if (admin->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), settings.database}}).isValid())
        return;
    // The name is checked above and quoted: CREATE DATABASE takes no bound name.
    admin->exec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(settings.database));
    if (created)
        *created = true;
}

bool WorkstationSetup::isEmpty(Database &db)
{
    // Version 0 alone does not prove emptiness: tables may exist without a recorded version, so
    // the companies table is looked for as well.
    if (Schema::currentVersion(db) != 0)
        return false;
    const QString sql = db.engine() == Engine::SQLite
                            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'companies'")
                            : QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema()"
                                             " AND lower(table_name) = 'companies'");
    return !db.scalar(sql).isValid();
}

bool WorkstationSetup::prepare(Database &db, const QString &programFullVersion, QString *password,
                               const std::function<void(int, int)> &progress)
{
    // Read before the upgrade, because afterwards a new database can no longer be told from an old
    // one.
    const bool fresh = Schema::currentVersion(db) == 0;
    if (Schema::needsUpgrade(db)) {
        Schema::upgrade(db, progress);
        // A database this program created is at its version; an older one is left to
        // the client's upgrade, which records the version itself.
        if (fresh)
            DatabaseUpgrade::recordVersion(db, VersionText::updateVersionOf(programFullVersion), QStringLiteral("Νέα βάση δεδομένων"));
    }
    const bool created = DemoCompany::createIfEmpty(db, programFullVersion, password);
    // A database that already had a company receives the rights items it lacks, but only once its
    // schema is current.
    if (!created && !Schema::needsUpgrade(db))
        DemoCompany::ensureRightsCatalogue(db);
    return created;
}

void WorkstationSetup::upgrade(Database &db, const QString &programFullVersion)
{
    Schema::upgrade(db);
    const QString version = VersionText::updateVersionOf(programFullVersion);
    // The old version is fetched before the new one is recorded, since runFollowUp below needs it
    // as its starting point.
    const QVariant active = db.scalar(QStringLiteral("SELECT Update_Version FROM Updates WHERE Update_isActive = 1"));
    // An equal version is not recorded again, so running the upgrade twice adds no second record.
    if (!active.isValid() || active.toString().trimmed() != version)
        DatabaseUpgrade::recordVersion(db, version, QStringLiteral("Αναβάθμιση με το kovira-setup"));
    DemoCompany::ensureRightsCatalogue(db);
    DatabaseUpgrade::runFollowUp(db, VersionText::sqlVersion(active.toString()), VersionText::sqlVersion(version));
}

QString WorkstationSetup::resetPassword(Database &db, int companyId, const QString &username)
{
    QString password;
    // The stored hash and the role's password belong together, so both change inside one write
    // transaction.
    db.transaction(Database::Mode::Write, [&] {
        const QVariant id = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_Company_ID = :c"
                                                     " AND Security_User_username = :u"),
                                      {{QStringLiteral("c"), companyId}, {QStringLiteral("u"), username}});
        // Leaves only the lambda; password is still empty, which tells the caller that no user
        // matched.
        if (!id.isValid())
            return;
        password = PasswordHash::generate(12);
        db.exec(QStringLiteral("UPDATE Security_Users SET Security_User_password = :h WHERE Security_User_id = :id"),
                {{QStringLiteral("h"), PasswordHash::make(password)}, {QStringLiteral("id"), id}});
        // The role needs the plain password, which cannot be recovered from the hash, so this
        // happens while it is still at hand.
        ServerRoles::syncUserRole(db, id.toLongLong(), password);
    });
    return password;
}

} // namespace kovira
