// A fresh workstation folder under the usual umask 022: the folders are the owner's alone
// (0700), and the connection file, the embedded database with its journal files, the
// settings files and the drive token are 0600.
#include "core/model/session/Workstation.h"
#include "services/model/net/GoogleDrive.h"
#include "core/types/IniFile.h"
#include "database/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kovira;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class TestWorkstationFiles : public QObject {
    Q_OBJECT
    mode_t m_umask = 0;

private slots:
    void init() { m_umask = ::umask(022); }
    void cleanup()
    {
        ::umask(m_umask);
        Workstation::setFolder(QString());
    }

    void aFreshFolderIsTheOwnersAlone()
    {
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        const QString home = parent.filePath(QStringLiteral("new/kovira"));
        Workstation::setFolder(home);
        QString error;
        QVERIFY2(Workstation::prepare(&error), qPrintable(error));
        QCOMPARE(modeOf(parent.filePath(QStringLiteral("new"))), 0700);
        QCOMPARE(modeOf(home), 0700);
        for (const char *sub : {"Uses", "Temp", "RTMs"})
            QCOMPARE(modeOf(QDir(home).filePath(QString::fromLatin1(sub))), 0700);
        QCOMPARE(modeOf(Workstation::sqlDatPath()), 0600);

        // The embedded database named by sql.dat, created by its first opening.
        const auto settings = ConnectionSettings::fromSqlDat(Workstation::sqlDatPath(), &error);
        QVERIFY2(settings, qPrintable(error));
        QCOMPARE(settings->engine, Engine::SQLite);
        {
            auto db = Database::open(*settings);
            db->execScript(QStringLiteral("CREATE TABLE t (a INTEGER);\nINSERT INTO t (a) VALUES (1);"));
            QCOMPARE(modeOf(settings->database), 0600);
            for (const char *journal : {"-wal", "-shm"})
                if (QFileInfo::exists(settings->database + QString::fromLatin1(journal)))
                    QCOMPARE(modeOf(settings->database + QString::fromLatin1(journal)), 0600);
        }

        // A settings file the program writes, and the drive's sign-in token.
        IniFile ini;
        ini.setValue(u"Sync", u"Vouchers", QStringLiteral("1"));
        QVERIFY(ini.save(Workstation::path(QStringLiteral("Offline.ini"))));
        QCOMPARE(modeOf(Workstation::path(QStringLiteral("Offline.ini"))), 0600);
        QString tokenError;
        const QString token = Workstation::path(net::DriveSettings::tokenFileName());
        QVERIFY2(net::GoogleDriveClient::writeTokenFile(token, QJsonObject{{QStringLiteral("refresh_token"), QStringLiteral("r")}}, &tokenError),
                 qPrintable(tokenError));
        QCOMPARE(modeOf(token), 0600);

        // Running the preparation again changes nothing that exists.
        QVERIFY(QFile::setPermissions(Workstation::sqlDatPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(Workstation::prepare(&error));
        QCOMPARE(modeOf(Workstation::sqlDatPath()), 0640);
    }
};

QTEST_GUILESS_MAIN(TestWorkstationFiles)
#include "tst_workstation_files.moc"
