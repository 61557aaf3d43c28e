// The backup and restore windows as the administrator meets them: the fiscal files' tab and
// the file viewer over the folders the parameters name; the restore's confirmation answered,
// the data put back, and a restore whose data lack the session's user sending the program
// back to the login (one that keeps him stays logged in).
#include "admin/model/DatabaseBackup.h"
#include "admin/ui/MaintenanceForms.h"
#include "app/model/background/ConnectionLoss.h"
#include "core/model/session/DataModule.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;
namespace bk = kovira::admin::backup;

namespace {
// Decodes the literals as UTF-8, which the Greek captions and messages in these tests need.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test logs in to a new database as the user of a new company, and the forms work on that
// session. m_dir is shared by all tests of the class.
class RestoreFormTest : public QObject, public forms::LoggedIn {
    Q_OBJECT
    CompanyFixture co;
    QTemporaryDir m_dir;

    bk::Job job()
    {
        bk::Job j;
        j.userId = co.user;
        j.online = s("0");
        return j;
    }

private Q_SLOTS:
    // The company must exist before logIn() can use it. reconnectMain is the way back after a
    // restore has ended the program's connection; it looks db() up when called.
    void init()
    {
        Database &d = newDatabase();
        co = makeCompany(d, s("Α"), s("A"));
        logIn(co);
        m_session.online = s("0");
        m_module->reconnectMain = [this](QString *error) { return background::reconnectInPlace(db(), 3, error); };
    }
    void cleanup() { logOut(); }

    void fiscalTabAndFileViewer()
    {
        // These parameters name the folders the window lists, so they are set before the form is
        // built.
        const auto param = [&](const char *code, const QString &v) { setUserParameter(db(), co.company, co.user, s(code), v); };
        QTemporaryDir bak, fiscal;
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement.
        QVERIFY(QFile(bak.filePath(s("KOVIRA01012026.bak"))).open(QIODevice::WriteOnly));
        QVERIFY(QFile(bak.filePath(s("notes.txt"))).open(QIODevice::WriteOnly));
        QVERIFY(QFile(fiscal.filePath(s("A0001.txt"))).open(QIODevice::WriteOnly));
        param("DefaultBackupName", m_dir.filePath(s("KOVIRA")));
        param("DefaultBackupFile", bak.path());
        param("DefaultBackupFiscalUserDataFile", fiscal.path());
        forms::LabelBoxes boxes;
        Tbackup_form form;
        // The form lives on the stack, so Qt must not delete it when it closes; otherwise it would
        // be destroyed twice.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        auto *bakFiles = form.findChild<QListWidget *>(s("sqlBackupFiles"));
        auto *fiscalFiles = form.findChild<QListWidget *>(s("FiscalUserDataBackupFiles"));
        QVERIFY(bakFiles && fiscalFiles);
        // Waits with the event loop running, so the list may also be filled after show(). The
        // folder holds two files and notes.txt must not be listed.
        QTRY_COMPARE(bakFiles->count(), 1); // the .bak files only
        QVERIFY(bakFiles->item(0)->text().startsWith(s("KOVIRA01012026.bak")));
        QCOMPARE(fiscalFiles->count(), 1);
        auto *tabs = form.findChild<QTabWidget *>();
        // storeClick() acts on the tab in front, so the fiscal one is chosen first.
        tabs->setCurrentWidget(form.findChild<QWidget *>(s("fiscal_tab")));
        // No source folder named: the message names its parameter.
        form.storeClick();
        QVERIFY(boxes.saw(s("Η παράμετρος DefaultFiscalUserDataFile δεν έχει οριστεί σωστά")));
        // DefaultBackupName points into m_dir, so a database backup made by mistake would show
        // here. The folder must still be empty, so a test that leaves files in it has to stand
        // after this one.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 0); // nothing backed up
    }

    void restoreWithoutTheSessionsUserReturnsToTheLogin_data()
    {
        QTest::addColumn<bool>("userAfterBackup");
        QTest::newRow("user made after the backup") << true;
        QTest::newRow("user in the backup") << false;
    }
    void restoreWithoutTheSessionsUserReturnsToTheLogin()
    {
        QFETCH(bool, userAfterBackup);
        const QString file = m_dir.filePath(s("r%1.bak").arg(userAfterBackup));
        // A backup refuses an existing file, so a leftover of that name has to go first.
        QFile::remove(file);
        qint64 user = co.user;
        // The two rows differ only in when the user is inserted: before the backup he is in the
        // dump, after it the restore removes him.
        if (!userAfterBackup)
            user = insertId(db(), s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                    " VALUES (:c, 'kept', 'x') RETURNING Security_User_id"),
                            {{s("c"), co.company}});
        QVERIFY(bk::backupTo(db(), file, job()).ok);
        if (userAfterBackup)
            user = insertId(db(), s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                    " VALUES (:c, 'later', 'x') RETURNING Security_User_id"),
                            {{s("c"), co.company}});
        // The session moves to this user, who needs the rights in the live database to start the
        // restore.
        grantAllRights(db(), user);
        m_session.User_ID = int(user);

        forms::LabelBoxes boxes;
        // The answer given to the restore's confirmation; without it the data would not be
        // replaced.
        boxes.answer = s("ΝΑΙ");
        Trestore_form form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        int returned = 0;
        // Counts the calls in place of a real return to the login, so that being sent back twice
        // would fail as well.
        form.returnToLogin = [&] { ++returned; };
        form.fileEdit()->setText(file);
        form.storeClick();
        QVERIFY(boxes.saw(bk::text::done()));
        QCOMPARE(returned, userAfterBackup ? 1 : 0);
        QCOMPARE(boxes.saw(s("Η εφαρμογή θα επιστρέψει στην είσοδο χρήστη.")), userAfterBackup);
        // Checks the cause in the data itself: the user is missing after the restore exactly when
        // the form asked for a new login.
        QCOMPARE(bk::sessionUserExists(db(), user, co.company), !userAfterBackup);
    }
};

KOVIRA_DB_TEST_MAIN(RestoreFormTest)
#include "tdb_maintenance_windows.moc"
