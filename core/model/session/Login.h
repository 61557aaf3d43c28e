#pragma once

#include "core/model/session/Session.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>

namespace kovira {

class Database;
class DataModule;

// A row of the login's `Companies` list.
struct CompanyRow {
    int id = 0;
    QString name;
    QString smsName;
    QVariant up2ChangeDateActive; // null when the company never set it
    QVariant up2ChangeDate;
};

// The program's date and money formats; the user's parameters may enforce them at login.
struct RegionalFormats {
    bool enforced = false;
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QChar dateSeparator = u'/';
    QString currency = QStringLiteral("€");
    // The separators of numbers; null keeps the locale's.
    QChar decimalSeparator;
    QChar thousandSeparator;

    static RegionalFormats &program();
    QString formatDate(const QDate &date) const;
    QString decimalPoint(const QLocale &locale = QLocale()) const;
    QString groupSeparator(const QLocale &locale = QLocale()) const;
    // A day/month/year pattern as the parameters write it ("dd/mm/yyyy", '/' standing for
    // the separator) in Qt's notation.
    static QString toQtPattern(const QString &pattern, QChar separator);
};

// The per-connection statements of a logged-in session (reads never wait for writers); the
// login runs them, and so does a reconnection after a lost connection.
void applySessionSettings(Database &db);

// The login of `TLogin_Form` without its widgets: the check of the typed credentials by
// `UserAuthentication`, the count of failed attempts and, on success, the loading of the
// session (company, user, shops, parameters, formats, isolation).
class LoginService {
public:
    enum class Outcome {
        Accepted,        // the session is loaded, GOOD_LOGIN is true
        Rejected,        // wrong user name or password: try again
        Ignored,         // any other status of the procedure: nothing happens
        TooManyFailures, // the third rejection: the program ends
        UnknownUser,     // accepted, but no user row in the company: try again
        NoParameters,    // the user has no parameters: the program ends
        ClockDiffers,    // the computer's date is not the server's: the program ends
    };
    static constexpr int MaxFailures = 3;

    LoginService(DataModule &data, Session &session);

    // The companies the login offers, by id.
    static QList<CompanyRow> companies(Database &db);

    // Each show of the login window starts counting again.
    void reset() { m_failures = 0; }
    int failures() const { return m_failures; }

    // One press of the enter button. A database error or a ParameterError (an integer
    // parameter holding no number) propagates: the window stays open and nothing after
    // that point is set; GOOD_LOGIN stays false.
    Outcome attempt(int companyId, const QString &username, const QString &password);

    // The text shown for an outcome (empty for Accepted and Ignored).
    static QString message(Outcome outcome);
    static bool endsProgram(Outcome outcome);

    // The user's parameters as loaded by the last accepted attempt.
    const ParameterRows &parameters() const { return m_parameters; }
    // After an accepted attempt: the tray icon's index (-1: keep the design icon) and
    // whether the logon sound plays.
    int trayIconIndex() const;
    bool playsLogonSound() const;

    // The computer's date (tests put the clock elsewhere).
    std::function<QDate()> localDate = [] { return QDate::currentDate(); };
    // Steps that run right after particular parameters are copied (pictures, drive keys).
    ParameterHooks hooks;

private:
    Outcome load(const CompanyRow &company, const QString &username);
    void applyRegional();

    DataModule &m_data;
    Session &m_session;
    int m_failures = 0;
    ParameterRows m_parameters;
};

// PostgreSQL: the connection of the user's own role, opened with the typed password from
// the login role's connection; null when the server refuses it (unknown user, wrong
// password, login turned off).
std::unique_ptr<Database> openUserRole(Database &login, int companyId, const QString &username, const QString &password);

// Loads a user's parameters (`UserParameterTable`).
ParameterRows loadUserParameters(Database &db, int userId, int companyId);

} // namespace kovira
