/*
 * Takes the program from its connection file to a logged-in session. StartupSequence::run() opens
 * the main or the local database, fills an empty one, reads the system parameters, compares
 * versions and asks for the login; a step that returns false ends the start. The steps depend on
 * this order: each one uses the connection and the Session values left by those before it.
 * StartupPrompts carries the questions and messages, and m_stop keeps the reason for a stop.
 * DatabaseUpgrade does its work when the version check hands it to the upgrade prompt, while
 * SingleInstance stands apart from the sequence.
 */
#include "core/model/startup/Startup.h"

#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/startup/WorkstationSetup.h"
#include "core/types/IniFile.h"
#include "database/DatabaseFile.h"
#include "database/Schema.h"
#include "database/ServerRoles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace kovira {

QString programVersion() { return QStringLiteral("14.0.0.1"); }

namespace VersionText {

namespace {
// Each pass searches from the start again, because the dot found before is already gone. A text
// with fewer dots than asked simply loses those it has.
QString withoutFirstDots(QString text, int count)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype at = text.indexOf(u'.');
        if (at < 0)
            break;
        text.remove(at, 1);
    }
    return text;
}
} // namespace

QString exeVersion(const QString &fullVersion) { return withoutFirstDots(fullVersion, 3).left(4); }

QString exeBuild(const QString &fullVersion)
{
    QString last = fullVersion.right(2);
    const qsizetype dot = last.indexOf(u'.');
    if (dot >= 0)
        last.remove(dot, 1);
    return last;
}

QString sqlVersion(const QString &updateVersion) { return withoutFirstDots(updateVersion.trimmed(), 3); }

QString display(const QString &exe)
{
    QString v = exe.left(4);
    // A text shorter than two characters has no place for the dot and comes back as it is.
    if (v.size() >= 2)
        v.insert(2, u'.');
    return v;
}

QString updateVersionOf(const QString &fullVersion) { return fullVersion.section(u'.', 0, 2); }

} // namespace VersionText

QString editionTitle(int programId)
{
    switch (programId) {
    case 1: return QStringLiteral(" Vorlane  - : KOVIRA Drasmere : -");
    case 2: return QStringLiteral(" Vorlane  - : KOVIRA Ulvar : -");
    case 3: return QStringLiteral(" Vorlane  - : KOVIRA Ulvar Resales : -");
    default: return {};
    }
}

// ---- SingleInstance -------------------------------------------------------------------

SingleInstance::SingleInstance(const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The lock file cannot be created in a folder that does not exist.
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(QStringLiteral("kovira-") + lockName() + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(const std::function<bool()> &askAnother)
{
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead holder's lock is stale, however old
    // Does not wait: a lock held by a running copy leads straight to the question.
    if (m_lock->tryLock(0))
        return true;
    // Dropping the failed lock keeps holdsLock() false for a second copy that runs by the user's
    // choice. Without a callback the answer is no.
    m_lock.reset();
    return askAnother && askAnother();
}

bool SingleInstance::holdsLock() const { return m_lock && m_lock->isLocked(); }

// ---- DatabaseUpgrade ----------------------------------------------------------------

DatabaseUpgrade::DatabaseUpgrade(Database &db, QString oldVersion, QString newVersion, QString fullVersion)
    : m_db(db), m_old(std::move(oldVersion)), m_new(std::move(newVersion)), m_full(std::move(fullVersion))
{
}

// Refuses a database whose schema is beyond the newest script this program knows, since scripts
// only lead forward. The reason is written only when the caller passes a place for it.
bool DatabaseUpgrade::canUpgrade(QString *why) const
{
    if (Schema::currentVersion(m_db) > Schema::latestVersion()) {
        if (why)
            *why = QStringLiteral("Η διαδικασία δεν θα ολοκληρωθεί λόγο μεγάλης διαφοράς εκδόσεων.");
        return false;
    }
    return true;
}

void DatabaseUpgrade::run(const std::function<void(int, int)> &progress)
{
    const int scripts = int(Schema::pending(m_db, Schema::scripts()).size());
    // The two extra steps are the copy and the follow-up work. With 3 scripts the total is 5: 1
    // after the copy, 2 to 4 for the scripts, 5 at the end.
    const int total = scripts + 2;
    int done = 0;
    if (m_db.engine() == Engine::SQLite) {
        // A copy of the file as it was, in Temp/, before anything changes.
        m_backup = QDir(Workstation::tempFolder())
                       .filePath(QStringLiteral("backup-%1-%2.db")
                                     .arg(m_old, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        // VACUUM INTO refuses a target that already has content, so a copy left under the same
        // name would stop the upgrade.
        QFile::remove(m_backup);
        // VACUUM takes no bound values; the path is the program's own, quoted as a literal.
        QString literal = m_backup;
        literal.replace(u'\'', QStringLiteral("''"));
        m_db.exec(QStringLiteral("VACUUM INTO '%1'").arg(literal));
    }
    // Reported for the other engines too, where no copy is made and backupPath() stays empty, so
    // that the count still reaches the total.
    if (progress)
        progress(++done, total);
    m_log.clear();
    // The upgrade callback is used here without its numbers, so the names for the log come from
    // this list, taken before the scripts run and paired with the calls by order.
    const QList<Schema::Script> pending = Schema::pending(m_db, Schema::scripts());
    qsizetype applied = 0;
    Schema::upgrade(m_db, [&](int, int) {
        if (applied < pending.size()) {
            const Schema::Script &script = pending.at(applied++);
            m_log << QStringLiteral("%1 %2: ok").arg(script.version, 4, 10, QLatin1Char('0')).arg(script.name);
        }
        if (progress)
            progress(++done, total);
    });
    // The version is recorded after the scripts: an old schema may have no Updates table yet, and
    // a script that throws must leave the old version active.
    recordVersion(m_db, VersionText::updateVersionOf(m_full), QStringLiteral("Αναβάθμιση από %1 σε %2").arg(m_old, m_new));
    DemoCompany::ensureRightsCatalogue(m_db);
    m_log << runFollowUp(m_db, m_old, m_new);
    if (progress)
        progress(total, total);
    // An exception from any step above skips this line, so done() stays false after a failed run.
    m_done = true;
}

namespace {
DatabaseUpgrade::FollowUp &followUpSlot()
{
    // One slot for the whole process, created at first use, so the steps can be installed before
    // any DatabaseUpgrade exists.
    static DatabaseUpgrade::FollowUp steps;
    return steps;
}
} // namespace

void DatabaseUpgrade::setFollowUp(FollowUp steps) { followUpSlot() = std::move(steps); }

QStringList DatabaseUpgrade::runFollowUp(Database &db, const QString &fromVersion, const QString &toVersion)
{
    // With no steps installed the upgrade still completes and adds no lines to the log.
    return followUpSlot() ? followUpSlot()(db, fromVersion, toVersion) : QStringList();
}

void DatabaseUpgrade::recordVersion(Database &db, const QString &updateVersion, const QString &info)
{
    // The old row is switched off and the new one added together, because checkVersions() stops
    // the start unless exactly one row is active.
    db.transaction(Database::Mode::Write, [&] {
        db.exec(QStringLiteral("UPDATE Updates SET Update_isActive = 0 WHERE Update_isActive <> 0"));
        // An empty table gives serial 1, and a highest serial of 7 gives 8. Reading it inside the
        // write transaction keeps the number and the insert together.
        const QVariant serial = db.scalar(QStringLiteral("SELECT COALESCE(MAX(Update_SerialNo), 0) + 1 FROM Updates"));
        db.exec(QStringLiteral("INSERT INTO Updates (Update_SerialNo, Update_date, Update_Version, Update_status,"
                               " Update_isActive, Update_info) VALUES (:serial, %1, :version, 1, 1, :info)")
                    .arg(db.dialect().now()),
                {{QStringLiteral("serial"), serial.toInt()},
                 {QStringLiteral("version"), updateVersion},
                 {QStringLiteral("info"), info}});
    });
}

// ---- StartupSequence ----------------------------------------------------------------

StartupSequence::StartupSequence(DataModule &data, Session &session, StartupPrompts &prompts)
    : edition(data.settings().edition), m_data(data), m_session(session), m_prompts(prompts)
{
}

StartupSequence::~StartupSequence() = default;

QString StartupSequence::text(Stop stop)
{
    switch (stop) {
    case Stop::NoConnectionFile:
        return QStringLiteral("Δεν υπάρχει το αρχείο σύνδεσης, \nεπικοινωνείστε με τον υπεύθυνο του συστήματος.");
    case Stop::NoOfflineSettings:
        return QStringLiteral("Δεν υπάρχει αρχείο ρυθμίσεων για εναλλακτική σύνδεση σε τοπική βάση.\nΗ Εφαρμογή θα τερματιστεί.");
    case Stop::DeclinedLocal: return QStringLiteral("Τερματισμός εφαρμογής !");
    case Stop::LocalFailed:
        return QStringLiteral("Η σύνδεση με την τοπική βάση δεδομένων δεν ήταν δυνατή.\nΗ Εφαρμογή θα τερματιστεί");
    case Stop::ActiveUpdates: return QStringLiteral("Υπάρχουν παραπάνω από μία ενεργοποιημένες ενημερώσεις.");
    case Stop::VersionMismatch: return QStringLiteral("Η έκδοση της εφαρμογής είναι ασύμβατη της βάσης δεδομένων !");
    case Stop::SetupFailed: return QStringLiteral("Η προετοιμασία της κενής βάσης δεδομένων δεν ολοκληρώθηκε.\nΗ Εφαρμογή θα τερματιστεί.");
    // These two have no text, and fail() shows no message for an empty one.
    case Stop::LoginFailed:
    case Stop::None: break;
    }
    return {};
}

// The result is false in every case, so a step can record the reason, tell the user and leave in
// one return statement.
bool StartupSequence::fail(Stop stop, const QString &message)
{
    m_stop = stop;
    if (!message.isEmpty())
        m_prompts.tell(message);
    return false;
}

StartupSequence::Result StartupSequence::run()
{
    if (!connect())
        return Result::Stopped;
    // Must come before the version check, which would take a database without tables for a very
    // old one and offer to upgrade it.
    if (!prepareEmptyDatabase())
        return Result::Stopped;
    // checkVersions() decides by these values whether a newer program is downloaded, so they have
    // to be in the session first.
    readSystemParameters();
    m_session.Program_ID = edition;
    if (!checkVersions())
        return Result::Stopped;
    if (!login())
        return Result::Stopped;
    if (pendingOfflineWork())
        return Result::PendingUpload;
    return Result::Running;
}

bool StartupSequence::prepareEmptyDatabase()
{
    // The local database of an offline session is left as it is, even when empty.
    if (m_session.Offline)
        return true;
    Database &db = m_data.Varnholt();
    QString password;
    try {
        if (!WorkstationSetup::isEmpty(db))
            return true;
        WorkstationSetup::prepare(db, fullVersion, &password);
    } catch (const DbError &e) {
        // Covers a failure of the emptiness test as well as of the set-up, and adds the database's
        // own message to the general text.
        return fail(Stop::SetupFailed, text(Stop::SetupFailed) + QStringLiteral("\n") + e.message());
    }
    if (!password.isEmpty())
        m_prompts.tell(QStringLiteral("Η βάση δεδομένων ήταν κενή και ετοιμάστηκε με την εταιρία επίδειξης.\n"
                                      "Χρήστης: %1   Κωδικός: %2\nΣημειώστε τον κωδικό: δεν θα εμφανιστεί ξανά.")
                           .arg(QString::fromLatin1(DemoCompany::AdminName), password));
    return true;
}

// A database that is not there does not answer: an embedded file is never created here
// (kovira-setup creates it), so a wrong path reads as a failed connection.
void StartupSequence::openChecked(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite && !QFileInfo::exists(settings.database))
        throw DbError(DbError::Kind::Connection, QStringLiteral("Η βάση δεδομένων %1 δεν υπάρχει.").arg(settings.database));
    // A read-only opening does not count as a failure: the user is told and the start goes on with
    // it.
    if (openedReadOnly(m_data.openMain(settings)))
        m_prompts.tell(readOnlyMessage());
}

bool StartupSequence::connect()
{
    Session &s = m_session;
    // Offline becomes true only at the very end, after the local database has opened, so a stop on
    // the way leaves it false.
    s.Offline = false;
    m_data.closeMain();

    const QString sqlDat = Workstation::sqlDatPath();
    QFile file(sqlDat);
    if (!QFileInfo::exists(sqlDat) || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(Stop::NoConnectionFile, text(Stop::NoConnectionFile));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The first line names the server and the second the database. value() gives an empty text for
    // a line that is not there, so a short file ends in the same stop as a missing one.
    const QString server = lines.value(0).trimmed();
    const QString database = lines.value(1).trimmed();
    if (server.isEmpty() || database.isEmpty())
        return fail(Stop::NoConnectionFile, text(Stop::NoConnectionFile));
    s.OnlineServer = server;
    // Only the session's copy is upper-cased. The connection below gets the name as written, which
    // matters where it is a file path on a case-sensitive system.
    s.OnlineDatabase = database.toUpper();

    const InstallationSettings &cfg = m_data.settings();
    s.SQLUsername = cfg.loginFor(server, s.OnlineDatabase);
    s.SQLPassword.clear();
    ConnectionSettings main = ConnectionSettings::fromLines(server, database, Workstation::folder());
    main.user = s.SQLUsername;
    // Options from the installation replace those taken from the lines; they are not merged.
    if (!cfg.connectionOptions.isEmpty())
        main.options = cfg.connectionOptions;
    if (main.engine == Engine::PostgreSQL && cfg.userRoles) {
        // Nobody has logged in yet: the login role, which reads only what the login shows.
        // A database without the roles (empty, or not yet upgraded) opens as before.
        ConnectionSettings viaLogin = main;
        viaLogin.user = QString::fromLatin1(ServerRoles::LoginRole);
        try {
            openChecked(viaLogin);
            // Opening is not enough: the connection must also be recognised as the login role.
            // Otherwise it is closed below and the ordinary user is tried.
            if (m_data.Varnholt().identity().login)
                return true;
        } catch (const DbError &) {
        }
        m_data.closeMain();
    }
    // A failure here is not reported by itself; it leads on to the question about the local
    // database.
    try {
        openChecked(main);
        return true;
    } catch (const DbError &) {
    }

    // The local database of Offline.ini.
    const QString iniPath = Workstation::offlineIniPath();
    if (!QFileInfo::exists(iniPath))
        return fail(Stop::NoOfflineSettings, text(Stop::NoOfflineSettings));
    if (!m_prompts.confirm(QStringLiteral(
            "Η σύνδεση με την online βάση δεδομένων δεν ήταν δυνατή.\nΘα θέλατε να συνδεθείτε στην τοπική;")))
        return fail(Stop::DeclinedLocal, text(Stop::DeclinedLocal));

    IniFile ini;
    ini.load(iniPath);
    s.OfflineServer = ini.value(u"Offline DB", u"offlineServer");
    s.OfflineDatabase = ini.value(u"Offline DB", u"offlineDatabase");
    s.OfflineSyncEvery = ini.value(u"Offline DB", u"offlineSyncEvery#Days");
    s.OfflineLatestSync = ini.value(u"Offline DB", u"offlineLatestSync");
    // From here the session's online names come from Offline.ini and no longer from the connection
    // file, so the later probe looks for the database named there.
    s.OnlineServer = ini.value(u"Online DB", u"onlineServer");
    s.OnlineDatabase = ini.value(u"Online DB", u"onlineDatabase");
    bool ok = false;
    const int minutes = ini.value(u"Online DB", u"onlineCheckIntervalMin", QStringLiteral("0")).trimmed().toInt(&ok);
    // Minutes become milliseconds: 5 gives 300000. Zero, a negative number or a text that is not a
    // number gives 0, which turns probing off.
    m_probeIntervalMs = ok && minutes > 0 ? minutes * 60000 : 0;

    s.SQLUsername = cfg.adminLogin;
    // Only described and kept here. probeOnline() opens it later, while the session works on the
    // local database.
    m_online = ConnectionSettings::fromLines(s.OnlineServer, s.OnlineDatabase, Workstation::folder());
    m_online.user = s.SQLUsername;
    if (!cfg.connectionOptions.isEmpty())
        m_online.options = cfg.connectionOptions;
    s.OnlineConnectionString = m_online.describe();

    ConnectionSettings local = ConnectionSettings::fromLines(s.OfflineServer, s.OfflineDatabase, Workstation::folder());
    local.user = s.SQLUsername;
    if (!cfg.connectionOptions.isEmpty())
        local.options = cfg.connectionOptions;
    try {
        // Blank names take the same way out as a connection that fails, instead of being passed on
        // to the opening.
        if (s.OfflineServer.trimmed().isEmpty() || s.OfflineDatabase.trimmed().isEmpty())
            throw DbError(DbError::Kind::Connection, QStringLiteral("Offline.ini"));
        openChecked(local);
    } catch (const DbError &) {
        // There is no offline session to probe from, so the interval read above is withdrawn.
        m_probeIntervalMs = 0;
        return fail(Stop::LocalFailed, text(Stop::LocalFailed));
    }
    s.Offline = true;
    return true;
}

void StartupSequence::readSystemParameters()
{
    Session &s = m_session;
    Database &db = m_data.Varnholt();
    // A database the program has not set up yet has no parameters: the version check
    // that follows offers the upgrade.
    if (Schema::needsUpgrade(db) && Schema::currentVersion(db) < 4)
        return;
    if (db.identity().login) {
        // Before the login the login role reads these two through its view.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT lower(parameter_code), parameter_Value1, parameter_Value2 FROM LoginParameters"));
        // The codes arrive in lower case from the query, so "OnLine" matches however it was
        // stored. A null value leaves what the session already holds.
        while (q.next()) {
            if (q.value(0).toString() == QLatin1String("online") && !q.value(1).isNull())
                s.online = q.value(1).toString();
            if (q.value(0).toString() == QLatin1String("update_build")) {
                if (!q.value(1).isNull())
                    s.Param_Update_BUILD_link = q.value(1).toString();
                if (!q.value(2).isNull())
                    s.Param_Update_BUILD = q.value(2).toString();
            }
        }
        // The query is a reference owned elsewhere and does not close when this block ends, so its
        // result is released by hand.
        q.finish();
        return;
    }
    const auto online = m_data.GetParameter(QStringLiteral("OnLine"));
    if (!online.value1.isNull())
        s.online = online.value1.toString();
    // The first value is the link of the newer program and the second its build number.
    const auto build = m_data.GetParameter(QStringLiteral("Update_BUILD"));
    if (!build.value1.isNull())
        s.Param_Update_BUILD_link = build.value1.toString();
    if (!build.value2.isNull())
        s.Param_Update_BUILD = build.value2.toString();
}

bool StartupSequence::checkVersions()
{
    Session &s = m_session;
    Database &db = m_data.Varnholt();
    s.EXE_VERSION = VersionText::exeVersion(fullVersion);
    s.EXE_BUILD = VersionText::exeBuild(fullVersion);

    const int schemaNow = Schema::currentVersion(db);
    const int schemaLatest = Schema::latestVersion();
    if (schemaNow >= 5) {
        QSqlQuery &q = db.exec(QStringLiteral("SELECT Update_Version FROM Updates WHERE Update_isActive = 1"));
        QStringList versions;
        while (q.next())
            versions << q.value(0).toString();
        q.finish();
        // No active row stops the start just as several do, since neither case names one version
        // to compare with.
        if (versions.size() != 1)
            return fail(Stop::ActiveUpdates, text(Stop::ActiveUpdates));
        s.SQL_VERSION = VersionText::sqlVersion(versions.first());
    } else {
        s.SQL_VERSION = QStringLiteral("0"); // no version table yet: older than any program
    }

    const int exe = s.EXE_VERSION.toInt();
    const int sql = s.SQL_VERSION.toInt();
    // With program 1400, a database at 1300 is older, and so is one at 1400 with scripts still
    // pending. At equal numbers, a schema beyond the newest known script is left for the next
    // test.
    const bool databaseOlder = sql < exe || (sql == exe && schemaNow <= schemaLatest && Schema::needsUpgrade(db));
    // Excludes the case above, so at most one side is older. A database at 1500, or one at 1400
    // with a schema this program does not know, makes the program the older side.
    const bool programOlder = !databaseOlder && (exe < sql || schemaNow > schemaLatest);
    if (databaseOlder && db.identity().login) {
        // The login role changes nothing: the owner of the tables upgrades with kovira-setup.
        s.Param_Update_BUILD_link.clear();
        m_prompts.tell(QStringLiteral("Η βάση δεδομένων χρειάζεται αναβάθμιση.\nΟ διαχειριστής του διακομιστή την αναβαθμίζει "
                                      "με το kovira-setup --upgrade."));
    } else if (databaseOlder) {
        // An empty link keeps the build check further down from also starting a program update;
        // the other two branches clear it for the same reason.
        s.Param_Update_BUILD_link.clear();
        DatabaseUpgrade upgrade(db, s.SQL_VERSION, s.EXE_VERSION, fullVersion);
        upgrade.online = s.online;
        // The prompt decides whether the upgrade runs. Its outcome is not returned, and
        // databaseOlder keeps the value it had before.
        m_prompts.upgradeDatabase(upgrade);
    } else if (programOlder) {
        s.Param_Update_BUILD_link.clear();
        m_prompts.messageBox(QStringLiteral(" Αναβάθμιση θέσης εργασίας - ΜΗΝ ΔΙΑΚΟΠΤΕΤΕ"),
                             QStringLiteral("Η θέση εργασίας θα αναβαθμιστεί με την νέα έκδοση."),
                             QStringLiteral("Η εφαρμογή θα τερματιστεί και θα εκτελεστεί με τα νέα πλέον στοιχεία."), false,
                             false, true, QStringLiteral("Next"));
        // "0" only tells the user to install the new version, "1" starts the download updater, and
        // other values do neither.
        if (s.online == QLatin1String("0"))
            m_prompts.tell(QStringLiteral("Η εγκατάσταση της νέας έκδοσης από τη βάση δεδομένων δεν είναι ακόμη διαθέσιμη "
                                          "σε αυτή τη θέση εργασίας.\nΕγκαταστήστε τη νέα έκδοση του Kovira και "
                                          "ξεκινήστε ξανά την εφαρμογή."));
        else if (s.online == QLatin1String("1"))
            m_prompts.programUpdate();
    }
    // Same version but another build: with build "1" running and "2" in the parameters the updater
    // is offered. This alone is no mismatch, so the start can go on.
    if (s.online == QLatin1String("1") && s.Param_Update_BUILD != s.EXE_BUILD && !s.Param_Update_BUILD_link.isEmpty())
        m_prompts.programUpdate();

    s.tmpEXE_Version = VersionText::display(s.EXE_VERSION);

    // Even a completed upgrade ends in the stop below, and the next start compares afresh. The
    // texts are compared too, because toInt() gives 0 for anything that is not a number and two
    // such texts would look equal.
    const bool mismatch = databaseOlder || programOlder || s.EXE_VERSION != s.SQL_VERSION;
    // The fiscal year needs its table: skipped while the database is not up to date.
    // (The login role writes nothing: the user's role does it after the login.)
    if (!db.identity().login && !Schema::needsUpgrade(db) && Schema::currentVersion(db) <= schemaLatest) {
        // The schema was asked again just above, so a database upgraded a moment ago gets its
        // fiscal year in this same run, before the mismatch stops it.
        ensureFiscalPeriod(QDate::currentDate().year());
        // Forms added since the database was made get their rights rows, for the
        // administrator to grant.
        DemoCompany::ensureRightsCatalogue(db);
    }

    if (mismatch) {
        m_prompts.messageBox(QStringLiteral(" Διαφορά εκδόσεων"), QStringLiteral("Τερματισμός εφαρμογής !"),
                             text(Stop::VersionMismatch), false, false, true, QStringLiteral("Attention"));
        // Set directly and not through fail(), which would show the text a second time.
        m_stop = Stop::VersionMismatch;
        return false;
    }
    return true;
}

// Can be called at every start: a year that already has its row keeps it unchanged, including its
// lock marks.
void StartupSequence::ensureFiscalPeriod(int year)
{
    // Two workstations starting together: the unique year lets only one row in.
    m_data.Varnholt().exec(
        QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked)"
                       " VALUES (:y, 0, 0) ON CONFLICT (FiscalPeriod_Year) DO NOTHING"),
        {{QStringLiteral("y"), year}});
}

bool StartupSequence::login()
{
    // Read before the prompt, because after a login the connection may belong to the user's own
    // role and no longer show how it began.
    const bool loginRole = m_data.Varnholt().identity().login;
    // Both the prompt's answer and the session's mark are required, so a dialog that returns true
    // without a completed login still stops the start.
    if (!m_prompts.login() || !m_session.GOOD_LOGIN) {
        m_stop = Stop::LoginFailed;
        return false;
    }
    if (loginRole) {
        // What the version check leaves to a connection that may write.
        ensureFiscalPeriod(QDate::currentDate().year());
        // Under a user's own role this only checks what is there and adds nothing; the catalogue
        // is written by the owner of the tables.
        DemoCompany::ensureRightsCatalogue(m_data.Varnholt());
    }
    return true;
}

bool StartupSequence::pendingOfflineWork() const
{
    const QString iniPath = Workstation::offlineIniPath();
    // An offline session has nowhere to upload to yet, so the question waits for a start that
    // reaches the online database.
    if (m_session.Offline || !QFileInfo::exists(iniPath))
        return false;
    IniFile ini;
    ini.load(iniPath);
    // Either mark is enough, and a missing key counts as "0".
    return ini.value(u"Sync", u"Vouchers", QStringLiteral("0")).trimmed() == QLatin1String("1")
           || ini.value(u"Sync", u"CustomersTransactions", QStringLiteral("0")).trimmed() == QLatin1String("1");
}

bool StartupSequence::probeOnline()
{
    if (!m_session.Offline)
        return false;
    // The connection of an earlier probe is closed before a new one is tried.
    m_probe.reset();
    try {
        // Works on a copy, so the timeout added below does not end up in onlineSettings().
        ConnectionSettings probe = m_online;
        // Opening an embedded database that is missing could create an empty file and pass for an
        // answer.
        if (probe.engine == Engine::SQLite && !QFileInfo::exists(probe.database))
            return false;
        // Keeps an unreachable server from holding the program for long; a timeout already among
        // the options is respected. "a=b" becomes "a=b;connect_timeout=4".
        if (probe.engine == Engine::PostgreSQL && !probe.options.contains(QLatin1String("connect_timeout")))
            probe.options += (probe.options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=4");
        m_probe = Database::open(probe);
    } catch (const DbError &) {
        return false;
    }
    // After a success the interval is 300000 ms, five minutes, whatever Offline.ini asked for. The
    // session itself stays on the local database until the restart.
    m_probeIntervalMs = 300000;
    m_prompts.tell(QStringLiteral("Η σύνδεση στην online βάση είναι πλέον δυνατή.\nΠαρακαλώ επαννεκινήστε το Kovira."));
    return true;
}

bool StartupSequence::checkLastSync(const QDate &today)
{
    const QString iniPath = Workstation::offlineIniPath();
    if (m_session.Offline || !QFileInfo::exists(iniPath))
        return false;
    IniFile ini;
    ini.load(iniPath);
    m_session.OfflineSyncEvery = ini.value(u"Offline DB", u"offlineSyncEvery#Days");
    m_session.OfflineLatestSync = ini.value(u"Offline DB", u"offlineLatestSync");
    // Day comes before month, without need of leading zeros. An empty or unreadable date gives no
    // offer.
    const QDate last = QDate::fromString(m_session.OfflineLatestSync.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!last.isValid())
        return false;
    const qint64 days = last.daysTo(today);
    // The limit itself is still allowed: with 7 days set, 7 pass quietly and 8 bring the question.
    // A setting that is not a number counts as 0, so one day is enough.
    if (days <= m_session.OfflineSyncEvery.trimmed().toLongLong())
        return false;
    return m_prompts.messageBox(QStringLiteral(" Έλεγχος τελευταίου Sync"), QStringLiteral("Επιθυμείτε να εκτελεστεί Συγχρονισμός;"),
                                QStringLiteral("Έχουν περάσει %1 ημέρες από το τελευταίο Sync της τοπικής βάσης δεδομένων.").arg(days),
                                true, true, false, QStringLiteral("Attention"))
           == mrYes;
}

bool StartupSequence::confirmClose()
{
    // Only an explicit Yes lets the window close; any other result of the dialog keeps it open.
    return m_prompts.messageBox(QStringLiteral(" Έξοδος από το Kovira"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                                QStringLiteral("Βεβαιωθείτε οτι δεν υπάρχουν φόρμες με στοιχεία που δεν έχουν αποθηκευτεί."),
                                true, true, false, QStringLiteral("Attention"))
           == mrYes;
}

} // namespace kovira
