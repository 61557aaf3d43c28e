// Prepares a workstation folder for the embedded database: sql.dat, the database file
// with the schema, and the folders the client writes to. Does nothing to what exists.
#include "core/Workstation.h"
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
    try {
        auto db = Database::open(*settings);
        if (Schema::needsUpgrade(*db))
            Schema::upgrade(*db);
    } catch (const DbError &e) {
        err << e.message() << Qt::endl;
        return 1;
    }
    out << "Θέση σταθμού εργασίας: " << folder << Qt::endl;
    return 0;
}
