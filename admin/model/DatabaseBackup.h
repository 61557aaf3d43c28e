#pragma once

// Backup and restore of the user's database on both engines. SQLite: the engine's online
// backup API, both ways, so a restore replaces the content in one transaction while other
// connections stay valid. PostgreSQL: pg_dump -Fc and pg_restore --clean --single-transaction,
// the restore applied over a connection of its own while the database refuses new
// connections and the others are ended; connections are allowed again on every path.
// A dump is written to a temporary name and renamed only when the tool ended well; a
// failure leaves no file. The password, when there is one, goes in the tools' environment.
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::admin::backup {

// The menu items whose grant allows each maintenance form.
inline constexpr char BackupRight[] = "backup_btn";
inline constexpr char RestoreRight[] = "restore_btn";
inline constexpr char SqlQueryRight[] = "SqlQuery_btn";
inline constexpr char SqlLoginRight[] = "SQLLogin_btn";

// The user holds the grant of the menu item `component`.
bool hasMenuRight(Database &db, qint64 userId, const QString &component);

// stem + "ddmmyyyy" + ".bak"
QString backupFileName(const QString &stem, const QDate &day = QDate::currentDate());

// The texts the forms show.
namespace text {
inline QString done() { return QStringLiteral("Διαδικασία Ολοκληρώθηκε"); }
inline QString fileExists() { return QStringLiteral("Το αρχείο υπάρχει, επιλέξτε άλλο όνομα."); }
inline QString secondFileExists() { return QStringLiteral("Το Δεύτερο αρχείο υπάρχει, επιλέξτε άλλο όνομα."); }
inline QString badBackupData() { return QStringLiteral("Η Διαδικασία Back Up δεν ολοκληρώθηκε, λάθος στοιχεία."); }
inline QString badSecondData() { return QStringLiteral("Η δεύτερου Back Up δεν ολοκληρώθηκε, λάθος στοιχεία."); }
inline QString secondDone() { return QStringLiteral("Δεύτερο backup - Διαδικασία Ολοκληρώθηκε"); }
inline QString badRestoreData() { return QStringLiteral("Η Διαδικασία Επανάκτησης δεν ολοκληρώθηκε, λάθος στοιχεία."); }
inline QString online()
{
    return QStringLiteral("Η βάση δεδομένων είναι σε Server της Vorlane\nΔεν επιτρέπετε να εκτελέσετε την διαδικασία backup.\n"
                          "Το backup εκτελείται αυτόματα.");
}
inline QString serverDatabase(const QString &name)
{
    return QStringLiteral("Η Διαδικασία Backup δεν επιτρέπεται στην βάση %1.").arg(name);
}
inline QString noRight() { return QStringLiteral("Δεν έχετε δικαίωμα για αυτή τη διαδικασία."); }
inline QString serverDown() { return QStringLiteral("Δεν είναι δυνατή η σύνδεση με τον Server της βάσης δεδομένων."); }
// PostgreSQL: the server answers but refused the login the backup and the restore use.
inline QString toolLoginRefused(const QString &login)
{
    return QStringLiteral("Ο Server της βάσης δεδομένων δεν δέχτηκε τη σύνδεση %1 που χρειάζεται το backup και η επαναφορά "
                          "(ο ιδιοκτήτης της βάσης: AdminLogin του kovira.ini).")
        .arg(login.isEmpty() ? QStringLiteral("του χρήστη του συστήματος") : QStringLiteral("«%1»").arg(login));
}
inline QString notADump() { return QStringLiteral("Το αρχείο δεν είναι αντίγραφο ασφαλείας της βάσης ή είναι κατεστραμμένο."); }
inline QString newerDump()
{
    return QStringLiteral("Το αντίγραφο ασφαλείας είναι από νεότερη έκδοση του προγράμματος. Η επαναφορά δεν επιτρέπεται.");
}
inline QString missingFile() { return QStringLiteral("Το αρχείο επαναφοράς δεν υπάρχει."); }
inline QString confirmRestore()
{
    return QStringLiteral("Η διαδικασία Επαναφοράς Δεδομένων θα αντικαταστήσει όλα τα δεδομένα της βάσης %1.\n"
                          "Επιθυμείτε να συνεχίσετε;");
}
} // namespace text

struct Outcome {
    bool ok = false;
    QString message; // what the form shows (Greek)
    QString detail;  // the engine's or the tool's own words, for the error dialog
};

struct Job {
    qint64 userId = 0;
    QString online;              // the session's `online`: "1" refuses
    QString password;            // PostgreSQL only; empty: libpq's pass file or environment
    std::function<void()> pump;  // called while a tool runs (keeps the windows painting)
    // The database's owner before anyone logged in (the upgrade of the start-up, which only
    // the owner may run): the backup needs no user's grant.
    bool asOwner = false;
    // PostgreSQL, a session on a program user's own role: the login the dump and the restore
    // use instead, the database's owner (the workstation's administrator login, the
    // session's SQLUsername; empty: the system user), with `password`.
    QString ownerLogin;
};

// A server database the program never backs up (the templates, the maintenance database).
bool isServerDatabase(const QString &name);

// One backup of db's database to `file`: refused when the user lacks the right, when
// `online` is "1", when the name is empty or blank, when the file exists. Writes the
// BackupHistory row when the dump is in place.
Outcome backupTo(Database &db, const QString &file, const Job &job);

// Backups of several databases of the same server into folder + name + "ddmmyyyy.bak", in
// the given order; a server database stops the run (those before it stay backed up).
Outcome backupMany(Database &db, const QStringList &databases, const QString &folder, const Job &job,
                   const QDate &day = QDate::currentDate());

// Checks a dump: readable, and of a schema no newer than the program's. Empty: usable.
QString checkDump(Database &db, const QString &file, const Job &job);

// Replaces db's database with the dump's content. `reconnect` brings the session back
// (the main connection and what it loaded) after a PostgreSQL restore ended the session's
// connection; it runs on every path once the connections were ended.
Outcome restoreFrom(Database &db, const QString &file, const Job &job, const std::function<bool(QString *)> &reconnect);

// After a restore: the session's user still exists in its company and is active (else
// the program returns to the login).
bool sessionUserExists(Database &db, qint64 userId, qint64 companyId);
inline QString sessionUserGone()
{
    return QStringLiteral("Ο χρήστης ή η εταιρία της σύνδεσης δεν υπάρχουν στα δεδομένα που επανήλθαν.\n"
                          "Η εφαρμογή θα επιστρέψει στην είσοδο χρήστη.");
}

} // namespace kovira::admin::backup
