#pragma once

// The server switch of `TSqlLogin_form` without its widgets: the main connection moves to
// another server and database (every form holding it follows), then the user signs in
// there through the login's own path (`UserAuthentication`, the session loaded again). The
// third rejected sign-in ends the program. The session's server and database follow the
// switch, so the query tool and the status pane name the database in use.
#include "core/model/session/Login.h"

#include <QList>
#include <QString>

namespace kovira {
class DataModule;
class Session;
}

namespace kovira::admin {

class ServerSwitch {
public:
    ServerSwitch(DataModule &data, Session &session);

    static QString signedIn() { return QStringLiteral("Αναγνώριση Χρήστη επιτυχής."); }
    static QString unknownUser() { return QStringLiteral("Δεν υπάρχει Χρήστης με αυτά τα στοιχεία."); }
    static QString failed() { return QStringLiteral("Η Διαδικασία αναγνώρισης απέτυχε."); }

    // "Σύνδεση": the user must hold the switch's right; the main connection then moves to
    // server (a PostgreSQL host[:port] or "(embedded)") and database with the SQL login
    // sqlUser. Throws DbError (the main connection stays where it was) when it cannot; a
    // refused right is a DbError too.
    QList<CompanyRow> connectTo(const QString &server, const QString &database, const QString &sqlUser);
    // What the connection now is, without any secret.
    QString connectionString() const;

    // "Είσοδος". Accepted: the session is loaded for that company and user, and its server
    // and database name the new connection. TooManyFailures: the program ends.
    LoginService::Outcome signIn(int companyId, const QString &username, const QString &password);
    // The form's text for an outcome (empty when nothing is said).
    static QString message(LoginService::Outcome outcome);
    int failures() const { return m_login.failures(); }

private:
    DataModule &m_data;
    Session &m_session;
    LoginService m_login;
};

} // namespace kovira::admin
