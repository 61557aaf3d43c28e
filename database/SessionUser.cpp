/*
 * Reads who a connection logged in as and holds procedure calls to that user. The identity takes
 * two steps: the login's name first, then the user id, asked for only where the server has the
 * function. The check runs no query: it finds the acting-user parameter, compares its value with
 * the session's user and throws on a mismatch.
 */
#include "database/SessionUser.h"

#include "database/CompanyScope.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <unordered_map>

namespace kovira {

SessionIdentity readSessionIdentity(Database &db)
{
    SessionIdentity who;
    if (db.engine() != Engine::PostgreSQL)
        return who;
    // to_regprocedure gives NULL for a function that does not exist instead of failing, so this
    // also runs on a database without the roles.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT session_user::text, to_regprocedure('kovira_session_user_id()') IS NOT NULL"));
    QString role;
    bool roles = false;
    if (q.next()) {
        role = q.value(0).toString();
        roles = q.value(1).toBool();
    }
    q.finish();
    who.login = roles && role == QLatin1String("kovira_login");
    if (roles && !who.login) {
        const QVariant id = db.scalar(QStringLiteral("SELECT kovira_session_user_id()"));
        // A NULL id leaves `user` empty.
        if (id.isValid() && !id.isNull())
            who.user = id.toLongLong();
    }
    return who;
}

namespace {
// The position of the parameter that names the acting user, -1 for none; found once per
// procedure and thread.
qsizetype actingParam(const Procedure &proc)
{
    // Being per thread it needs no lock; being keyed by address, it needs each Procedure to stay
    // in place, unchanged.
    thread_local std::unordered_map<const Procedure *, qsizetype> found;
    const auto it = found.find(&proc);
    if (it != found.end())
        return it->second;
    qsizetype at = -1;
    if (const ProcedureScope *scope = procedureScope(proc.name)) {
        for (qsizetype i = 0; i < proc.params.size(); ++i) {
            const QString key = proc.params.at(i).name.toLower();
            if (scope->kinds.value(key, IdKind::None) != IdKind::ActingUser)
                continue;
            // With acting-user parameters at 0 and 2, the second being this one, `at` goes from 0
            // to 2.
            if (key == QLatin1String("@acting_user_id")) {
                at = i;
                break;
            }
            if (at < 0)
                at = i;
        }
    }
    found.emplace(&proc, at);
    return at;
}
} // namespace

void refuseOtherUser(const Procedure &proc, const QVariantMap &values, qint64 sessionUser)
{
    const qsizetype at = actingParam(proc);
    if (at < 0)
        return;
    const QVariant v = values.value(proc.params.at(at).name);
    // A missing or null value is refused too.
    if (!v.isNull() && v.toLongLong() == sessionUser)
        return;
    throw DbError(DbError::Kind::Procedure,
                  QStringLiteral("Η σύνδεση ανήκει σε άλλο χρήστη: η ενέργεια για λογαριασμό άλλου χρήστη δεν επιτρέπεται."),
                  OtherUserRefused);
}

} // namespace kovira
