// Prepares a workstation folder: sql.dat, the folders the client writes to, the database
// with the schema and, in a database without a company, the demo company with its
// administrator. Without options the embedded database (or what sql.dat already names);
// with --server and --database a PostgreSQL database, created when it is missing.
// Does nothing to data that exists, except with --upgrade (an older database brought to
// this program's version) and --reset-password (a user's new password, shown once).
#include "core/model/session/Workstation.h"
#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/startup/WorkstationSetup.h"
#include "database/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace kovira;

// Exit codes: 2 for options that do not go together, 1 for a failed step or an unknown user, 0
// when all steps ran. The order matters: folder, sql.dat, database, then upgrade and password, as
// each step uses what the one before it left.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovira"));
    QCoreApplication::setOrganizationName(QStringLiteral("kovira"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Προετοιμασία σταθμού εργασίας Kovira."));
    parser.addHelpOption();
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("Διακομιστής PostgreSQL (host[:port])."),
                                          QStringLiteral("host:port"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("Όνομα βάσης δεδομένων στον διακομιστή."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption upgradeOption(QStringLiteral("upgrade"),
                                           QStringLiteral("Αναβάθμιση υπάρχουσας βάσης στην έκδοση του προγράμματος (ως ιδιοκτήτης των πινάκων)."));
    const QCommandLineOption resetOption(QStringLiteral("reset-password"),
                                         QStringLiteral("Νέος κωδικός για τον χρήστη (εμφανίζεται μία φορά)."), QStringLiteral("USER"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Η εταιρία του χρήστη του --reset-password (1)."),
                                           QStringLiteral("ID"), QStringLiteral("1"));
    parser.addOption(serverOption);
    parser.addOption(databaseOption);
    parser.addOption(upgradeOption);
    parser.addOption(resetOption);
    parser.addOption(companyOption);
    // Ends the program itself on --help or on an unknown option, so in those cases neither the
    // folder nor a database has been touched.
    parser.process(app);
    const QString server = parser.value(serverOption).trimmed();
    const QString database = parser.value(databaseOption).trimmed();
    // True when exactly one of the two is given: a server without a database compares false with
    // true and returns 2. Both values are trimmed first, so one of blanks only counts as missing.
    // Checked before anything is written.
    if (server.isEmpty() != database.isEmpty()) {
        err << "Δώστε μαζί τα --server και --database." << Qt::endl;
        return 2;
    }

    const QString folder = Workstation::folder();
    QString error;
    // The folder 0700 and sql.dat 0600, whatever the umask.
    if (!Workstation::prepare(&error)) {
        err << error << Qt::endl;
        return 1;
    }
    const QString sqlDat = Workstation::sqlDatPath();
    try {
        if (!server.isEmpty()) {
            // The marker is what the branch without options writes in place of a server name, so
            // it cannot also be the name of a PostgreSQL server here.
            if (server == QLatin1String(ConnectionSettings::EmbeddedMarker)) {
                err << "Για την ενσωματωμένη βάση εκτελέστε το kovira-setup χωρίς επιλογές." << Qt::endl;
                return 2;
            }
            bool created = false;
            out << "Σύνδεση με τον διακομιστή " << server << " …" << Qt::endl;
            // Comes before sql.dat is written: when it throws a DbError, the handler below ends
            // the run and sql.dat stays as it was.
            WorkstationSetup::createPostgresDatabase(ConnectionSettings::postgres(server, database), &created);
            if (created)
                out << "Δημιουργήθηκε η βάση δεδομένων " << database << "." << Qt::endl;
            if (!WorkstationSetup::writeSqlDat(sqlDat, server, database, &error)) {
                err << error << Qt::endl;
                return 1;
            }
            // Set after the write, because Workstation::prepare() ran before this file was
            // written; owner read and write together are 0600.
            QFile::setPermissions(sqlDat, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (!QFile::exists(sqlDat)
                   && !WorkstationSetup::writeSqlDat(sqlDat, QString::fromLatin1(ConnectionSettings::EmbeddedMarker),
                                                     QStringLiteral("kovira.db"), &error)) {
            // Reached only when sql.dat was missing and could not be written. An existing file
            // makes the condition stop at its first half, so it is kept, whichever database it
            // names.
            err << error << Qt::endl;
            return 1;
        }

        // Both branches meet here and the settings come from the file, not from the options, so
        // the database opened is the one sql.dat names.
        const auto settings = ConnectionSettings::fromSqlDat(sqlDat, &error);
        if (!settings) {
            err << error << Qt::endl;
            return 1;
        }
        auto db = Database::open(*settings);
        QString password;
        int lastShown = -1;
        // Runs with every set of options and before the upgrade and the password reset. The
        // password stays empty unless a demo company was created, which is what the last output
        // below tests.
        WorkstationSetup::prepare(*db, programVersion(), &password, [&](int done, int total) {
            // A total of 0 counts as 100% and avoids the division. The test below prints once per
            // quarter reached: with 40 steps, step 10 gives 25 and prints, steps 11 to 19 stay in
            // the same quarter, and step 20 gives 50 and prints again.
            const int percent = total > 0 ? done * 100 / total : 100;
            if (percent / 25 != lastShown / 25) {
                out << "Σχήμα βάσης δεδομένων: " << percent << "%" << Qt::endl;
                lastShown = percent;
            }
        });
        if (parser.isSet(upgradeOption)) {
            WorkstationSetup::upgrade(*db, programVersion());
            out << "Η βάση δεδομένων αναβαθμίστηκε." << Qt::endl;
        }
        if (parser.isSet(resetOption)) {
            const QString user = parser.value(resetOption).trimmed();
            // The company is 1 unless --company is given; text that is not a number becomes 0. An
            // empty result is taken as an unknown user, since a reset always has a password to
            // show.
            const QString fresh = WorkstationSetup::resetPassword(*db, parser.value(companyOption).toInt(), user);
            if (fresh.isEmpty()) {
                err << "Δεν βρέθηκε ο χρήστης " << user << "." << Qt::endl;
                return 1;
            }
            // Shown this once; the database keeps only its hash and the role's verifier.
            out << "Χρήστης: " << user << "  Νέος κωδικός: " << fresh << Qt::endl;
        }
        out << "Θέση σταθμού εργασίας: " << folder << Qt::endl;
        out << "Βάση δεδομένων: " << settings->describe() << Qt::endl;
        if (!password.isEmpty()) {
            // Shown this once; the database keeps only its hash.
            out << "Νέα εταιρία επίδειξης. Χρήστης: " << DemoCompany::AdminName << "  Κωδικός: " << password << Qt::endl;
        }
    } catch (const DbError &e) {
        // What was done before the error stays on disk, such as a sql.dat already written.
        err << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
