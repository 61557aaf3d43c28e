// The single-instance lock and its question, with the real dialog.
#include "core/model/startup/Startup.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "tests/support/ModalDriver.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;

// Creates several SingleInstance objects on one temporary directory, so that a single process
// plays both the running copy and the new one. acquire() takes the lock when it is free and
// otherwise leaves the decision to the callback it was given. Each test has its own directory, so
// no lock outlives its test.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void firstCopyRunsWithoutAsking()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        int asked = 0;
        QVERIFY(first.acquire([&] { ++asked; return false; }));
        QVERIFY(first.holdsLock());
        QCOMPARE(asked, 0);
    }

    void secondCopyAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("runs");
        QTest::newRow("yes") << "Yes_btn" << true;
        QTest::newRow("no") << "No_btn" << false;
    }
    void secondCopyAsks()
    {
        QFETCH(QString, button);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.acquire({}));
        QString question;
        // The driver must exist before acquire(), because the dialog blocks until a button is
        // pressed.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                question = box->text();
                test::ModalDriver::click(box, button);
            }
        });
        SingleInstance second(dir.path());
        const bool result = second.acquire([] {
            return confirmDialog(nullptr, QStringLiteral("Η εφαρμογή χρησιμοποιείται.\nΘέλετε να ανοίξετε νέο παράθυρο;"));
        });
        QCOMPARE(result, runs);
        QCOMPARE(question, QStringLiteral("Η εφαρμογή χρησιμοποιείται.\nΘέλετε να ανοίξετε νέο παράθυρο;"));
        // Yes lets the second copy run, but the lock stays with the first.
        QVERIFY(!second.holdsLock());
    }

    // The inner scope destroys the holder, and that alone must release the lock.
    void lockIsFreeOnceTheHolderEnds()
    {
        QTemporaryDir dir;
        {
            SingleInstance first(dir.path());
            QVERIFY(first.acquire({}));
        }
        SingleInstance next(dir.path());
        QVERIFY(next.acquire({}));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
