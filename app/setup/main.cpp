// Prepares a workstation folder for the embedded database: sql.dat, the database file
// with the schema, the folders the client writes to and, in a database without a
// company, the first company with its administrator. Does nothing to what exists.
#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/session/Workstation.h"
#include "database/Database.h"
#include "database/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace kovira;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovira"));
    QCoreApplication::setOrganizationName(QStringLiteral("kovira"));
    QTextStream out(stdout), err(stderr);

    const QString folder = Workstation::folder();
    QDir().mkpath(folder);
    for (const char *sub : {"Uses", "Temp", "RTMs"})
        QDir(folder).mkpath(QString::fromLatin1(sub));

    const QString sqlDat = Workstation::sqlDatPath();
    if (!QFile::exists(sqlDat)) {
        QFile f(sqlDat);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
            err << "Δεν είναι δυνατή η εγγραφή του " << sqlDat << Qt::endl;
            return 1;
        }
        f.write(QByteArray(ConnectionSettings::EmbeddedMarker) + "\nkovira.db\n");
    }

    QString error;
    const auto settings = ConnectionSettings::fromSqlDat(sqlDat, &error);
    if (!settings) {
        err << error << Qt::endl;
        return 1;
    }
    QString password;
    try {
        auto db = Database::open(*settings);
        const bool fresh = Schema::currentVersion(*db) == 0;
        if (Schema::needsUpgrade(*db)) {
            Schema::upgrade(*db);
            // A database this program created is at its version; an older one is left to
            // the client's upgrade, which records the version itself.
            if (fresh)
                DatabaseUpgrade::recordVersion(*db, VersionText::updateVersionOf(programVersion()),
                                               QStringLiteral("Νέα βάση δεδομένων"));
        }
        DemoCompany::createIfEmpty(*db, programVersion(), &password);
    } catch (const DbError &e) {
        err << e.message() << Qt::endl;
        return 1;
    }
    out << "Θέση σταθμού εργασίας: " << folder << Qt::endl;
    if (!password.isEmpty()) {
        // Shown this once; the database keeps only its hash.
        out << "Νέα εταιρία επίδειξης. Χρήστης: " << DemoCompany::AdminName << "  Κωδικός: " << password << Qt::endl;
    }
    return 0;
}
