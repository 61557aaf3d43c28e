/*
 * Moves the shared main connection to another server and signs the user in there. connectTo comes
 * first: it moves the connection, clears the session's sign-in and lists the companies found;
 * signIn then checks the user over the moved connection and, only when accepted, copies its
 * server, database and SQL user into the session. Both work on the caller's DataModule and
 * Session, which must outlive this object.
 */
#include "admin/model/ServerSwitch.h"

#include "admin/model/DatabaseBackup.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"

namespace kovira::admin {

ServerSwitch::ServerSwitch(DataModule &data, Session &session) : m_data(data), m_session(session), m_login(data, session) {}

QList<CompanyRow> ServerSwitch::connectTo(const QString &server, const QString &database, const QString &sqlUser)
{
    Database &db = m_data.Varnholt();
    // The right is looked up in the database still in use, so a refusal throws before the
    // connection or the session has changed.
    if (!backup::hasMenuRight(db, m_session.User_ID, QString::fromLatin1(backup::SqlLoginRight)))
        throw DbError(DbError::Kind::Statement, backup::text::noRight());
    ConnectionSettings target = ConnectionSettings::fromLines(server.trimmed(), database.trimmed(), Workstation::folder());
    if (target.engine == Engine::PostgreSQL) {
        target.user = sqlUser.trimmed();
        target.options = db.settings().engine == Engine::PostgreSQL ? db.settings().options : QString();
    }
    // When this throws, the lines below are skipped and GOOD_LOGIN keeps its value for the old
    // database.
    db.moveTo(target);
    applySessionSettings(db);
    // Signed in again only through signIn: until then the session names no user there.
    m_session.GOOD_LOGIN = false;
    return LoginService::companies(db);
}

QString ServerSwitch::connectionString() const
{
    return m_data.Varnholt().settings().describe();
}

LoginService::Outcome ServerSwitch::signIn(int companyId, const QString &username, const QString &password)
{
    const LoginService::Outcome outcome = m_login.attempt(companyId, username, password);
    if (outcome == LoginService::Outcome::Accepted) {
        const ConnectionSettings &s = m_data.Varnholt().settings();
        // Host db1 with port 5432 is stored as "db1:5432"; SQLite has no host, so the marker
        // stands in its place.
        m_session.OnlineServer = s.engine == Engine::SQLite ? QString::fromLatin1(ConnectionSettings::EmbeddedMarker)
                                                            : QStringLiteral("%1:%2").arg(s.host).arg(s.port);
        m_session.OnlineDatabase = s.database;
        m_session.SQLUsername = s.user;
    }
    return outcome;
}

QString ServerSwitch::message(LoginService::Outcome outcome)
{
    switch (outcome) {
    case LoginService::Outcome::Accepted: return signedIn();
    case LoginService::Outcome::Rejected:
    case LoginService::Outcome::UnknownUser: return unknownUser();
    case LoginService::Outcome::TooManyFailures: return failed();
    default: return LoginService::message(outcome);
    }
}

} // namespace kovira::admin
