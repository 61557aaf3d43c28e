// The main window's cloud-drive command against an emulated drive on 127.0.0.1: when the
// offer is made, what each answer of the offer dialog does (to the files and to SyncTimer),
// SyncPane and the progress pane during a run, a run started by a timer that asks nothing,
// and a connection failure reported with its reason, the next run working once it is mended.
// The drive's settings come from the workstation's kovira.ini and the session's keys, as
// the program has them.
#include "services/ui/cloud/GDriveSync.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "tests/services/cloud_drive_emulator.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kovira;
using namespace kovira::cloud;
using kovira::test::DriveEmulator;
using kovira::test::ModalDriver;

namespace {
// The tests hold Greek names and messages as UTF-8 literals, so the decoding is spelled out here
// instead of being left to an implicit conversion.
QString s(const char *text) { return QString::fromUtf8(text); }

constexpr int RateMinutes = 15;
// 15 minutes × 60000 = 900000 ms. It differs from the delays the tests use (600000 and 120000), so
// an interval equal to this one means SyncTimer was left at its rate.
constexpr int RateInterval = RateMinutes * 60000;

// The two panes as they stood at one change of the progress value. Both are cleared when a run
// ends, so what they showed during it has to be recorded while it happens.
struct ProgressSample {
    QString syncPane;
    int value = 0;
    bool shown = false;
};
} // namespace

// The emulator and the database live for the whole class, while the folder, the window and the
// session are made anew for each test. Vouchers inserted by one test stay for the next, so
// document numbers and static ids only count upwards.
class TestCloudSync : public QObject {
    Q_OBJECT
    DriveEmulator m_drive;
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    qint64 m_sales = 0, m_twice = 0;
    // Incremented before use, so the first document is ΤΔΑ-101, and not put back between tests. A
    // number used twice under the same code would give a file name two matching documents, and the
    // run would leave that file alone.
    int m_nextNumber = 100;
    qint64 m_nextStatic = 5000;
    // Stands in for the workstation's folder: kovira.ini and the drive's token file are written
    // here.
    QTemporaryDir m_home;
    QStringList m_browsed;

    // The main window's side: the bottom bar's panes, SyncTimer, the session.
    std::unique_ptr<QWidget> m_window;
    // These three are children of m_window and die with it. They point to live objects only
    // between init() and cleanup().
    QLabel *m_syncPane = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_syncTimer = nullptr;
    Session m_session;
    std::unique_ptr<QTemporaryDir> m_folder;

    // Replaces the whole file. The text has the single section [GDrive] and ends with a line
    // break, so a test can append another key and have it read as part of that section.
    void writeIni(const QString &tokenUrl, int authTimeout = 20)
    {
        QFile f(Workstation::path(s("kovira.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s("[GDrive]\r\nAuthUrl=%1\r\nTokenUrl=%2\r\nApiUrl=%3\r\nUploadUrl=%4\r\nCaFile=%5\r\nAuthTimeout=%6\r\n")
                    .arg(m_drive.authUrl(), tokenUrl, m_drive.apiUrl(), m_drive.uploadUrl(), m_drive.server.caFile())
                    .arg(authTimeout)
                    .toUtf8());
    }
    // A valid token has 3000 seconds left, enough for a test to run without refreshing it. An
    // expired one, dated 2001, forces the next run to go to the token address first.
    void writeToken(bool valid)
    {
        const QDateTime expires = valid ? QDateTime::currentDateTimeUtc().addSecs(3000) : QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(net::GoogleDriveClient::writeTokenFile(
            Workstation::path(net::DriveSettings::tokenFileName()),
            QJsonObject{{s("access_token"), s("AT-0")}, {s("refresh_token"), s("RT-1")}, {s("expires_at"), expires.toString(Qt::ISODate)}},
            nullptr));
    }
    qint64 code(int type, const QString &shortcut)
    {
        return m_tdb->db()
            .scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                      " VALUES (:c, :t, :s, :s) RETURNING vouchercode_id"),
                    {{s("c"), m_a.company}, {s("t"), type}, {s("s"), shortcut}})
            .toLongLong();
    }
    // Nothing here prevents a second voucher with the same code and number; a test that needs an
    // ambiguous file name calls this twice with the same arguments.
    qint64 voucher(qint64 code, int number)
    {
        const qint64 sid = ++m_nextStatic;
        m_tdb->db().exec(s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                           " voucher_shopstorage_id, Voucher_myMode) VALUES (:sid, :c, :v, :n, :d, :st, 0)"),
                         {{s("sid"), sid}, {s("c"), m_a.company}, {s("v"), code}, {s("n"), number}, {s("d"), QDate(2025, 2, 3)}, {s("st"), m_a.storage1}});
        return sid;
    }
    // The size counts the filler alone. The header adds 9 bytes, so the default of 100 gives a
    // file of 109. A name with a subfolder needs that subfolder to exist already.
    void writeFile(const QString &name, qint64 size = 100)
    {
        QFile f(m_folder->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n" + QByteArray(size, 'x'));
    }
    // `count` files, each naming a document of its own.
    QStringList documentFiles(int count, qint64 size = 100)
    {
        // Each file gets its voucher first, under the code ΤΔΑ and with the same number as the
        // file name, so a run finds exactly one document for it.
        QStringList names;
        for (int n = 0; n < count; ++n) {
            const int number = ++m_nextNumber;
            voucher(m_sales, number);
            names << s("ΤΔΑ-%1.pdf").arg(number);
            writeFile(names.constLast(), size);
        }
        return names;
    }
    // Uses the run's own listing, so a test counts what the next run would see. Files moved into
    // NotCompatibleFiles are no longer in it.
    QStringList pdfsLeft() const { return DriveUploadRun::pdfFiles(m_folder->path()); }
    qint64 uploadRows() { return m_tdb->db().scalar(s("SELECT COUNT(*) FROM VouchersUploads")).toLongLong(); }
    // The emulator keeps folders and files in one list; the MIME type tells the uploaded documents
    // from the folders created for them.
    int pdfsOnDrive() const
    {
        int n = 0;
        for (const auto &item : m_drive.items())
            n += item.mimeType == u"application/pdf";
        return n;
    }
    // The ask and report callbacks are left for each test to set. Where ask stays unset, the real
    // offer dialog opens.
    std::unique_ptr<GDriveSync> makeSync()
    {
        auto sync = std::make_unique<GDriveSync>(m_tdb->db(), m_session, m_window.get());
        sync->syncPane = m_syncPane;
        sync->progress = m_progress;
        sync->setTimerInterval = [this](int ms) { m_syncTimer->setInterval(ms); };
        return sync;
    }

public slots:
    // The consent page is never answered here: a test that gets that far waits it out.
    void browse(const QUrl &url) { m_browsed << url.toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Must come before the first writeIni() or writeToken(), which build their paths from this
        // folder; otherwise they would write to the workstation's real one.
        Workstation::setFolder(m_home.path());
        QString error;
        QVERIFY2(m_drive.start(&error), qPrintable(error));
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(m_tdb->db(), s("Α"), s("A"));
        // The company's drive keys: the secret is read from here for each run.
        m_tdb->db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code, parameter_Value1,"
                           " parameter_Value2) VALUES (:c, 'system', '1,2,3', 'GDriveKeys', 'client-1', 'secret-1')"),
                         {{s("c"), m_a.company}});
        m_sales = code(1, s("ΤΔΑ"));
        m_twice = code(1, s("ΔΙΠ"));
        // Qt calls the handler by its slot name, so browse() has to stay a slot taking one QUrl.
        // With it in place the consent page does not open a real browser.
        QDesktopServices::setUrlHandler(s("https"), this, "browse");
    }
    void cleanupTestCase()
    {
        // The handler refers to this object, so it is withdrawn before the object is destroyed.
        QDesktopServices::unsetUrlHandler(s("https"));
        Workstation::setFolder(QString());
    }

    void init()
    {
        m_drive.reset();
        m_browsed.clear();
        // Tests compare the row count with fixed numbers, so each one starts from zero.
        m_tdb->db().exec(s("DELETE FROM VouchersUploads"));
        writeIni(m_drive.tokenUrl());
        writeToken(true);
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_window = std::make_unique<QWidget>();
        m_syncPane = new QLabel(m_window.get());
        m_progress = new QProgressBar(m_window.get());
        m_syncTimer = new QTimer(m_window.get());
        // The timer gets an interval but is not started. Tests make the calls a tick would make
        // and then read the interval back.
        m_syncTimer->setInterval(RateInterval);
        // Starts from a blank session because some tests clear the key or change the rate, and
        // that must not reach the next test.
        m_session = Session();
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.GDriveKey = s("client-1");
        // As the parameter holds it: with a trailing separator.
        m_session.GDriveFolderSetting = m_folder->path() + u'/';
        m_session.GDriveSyncRate = RateMinutes;
        m_session.GDriveRefusalDelay = 600000;
    }
    void cleanup()
    {
        // The test's GDriveSync is a local variable and is already gone here, so nothing uses the
        // panes when the window takes them with it.
        m_window.reset();
        m_folder.reset();
    }

    // The rows stand on both sides of the limit: 4 files are too few and 5 are enough. With a rate
    // of 0 even 12 files bring no offer.
    void theOfferNeedsARateAndFivePdfFiles_data()
    {
        QTest::addColumn<int>("pdfs");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("otherFiles");
        QTest::addColumn<bool>("offered");
        QTest::newRow("4 files: no offer") << 4 << RateMinutes << false << false;
        QTest::newRow("4 files beside other kinds and a folder of PDFs") << 4 << RateMinutes << true << false;
        QTest::newRow("5 files: the offer") << 5 << RateMinutes << false << true;
        QTest::newRow("5 files, uploads off") << 5 << 0 << false << false;
        QTest::newRow("many files, uploads off") << 12 << 0 << false << false;
    }
    void theOfferNeedsARateAndFivePdfFiles()
    {
        QFETCH(int, pdfs);
        QFETCH(int, rate);
        QFETCH(bool, otherFiles);
        QFETCH(bool, offered);
        m_session.GDriveSyncRate = rate;
        for (int n = 0; n < pdfs; ++n)
            writeFile(s("X-%1.pdf").arg(n));
        // Any of these counted by mistake would lift 4 files to the limit: one name without the
        // extension, one with .pdf in the middle, and five real PDFs one level down.
        if (otherFiles) {
            writeFile(s("X-90.txt"));
            writeFile(s("X-91.pdf.bak"));
            QVERIFY(QDir(m_folder->path()).mkpath(s("NotCompatibleFiles")));
            for (int n = 0; n < 5; ++n)
                writeFile(s("NotCompatibleFiles/scan%1.pdf").arg(n));
        }
        auto sync = makeSync();
        int asked = 0;
        // Answers for the user without opening a dialog. With No, the files must still be there
        // afterwards, whether or not the question was put.
        sync->ask = [&] {
            ++asked;
            return int(mrNo);
        };
        sync->syncGDriveClick();
        QCOMPARE(asked, offered ? 1 : 0);
        QCOMPARE(pdfsLeft().size(), pdfs);
        // Counting the files and asking the question are local work: the drive gets no request
        // before the user agrees.
        QCOMPARE(int(m_drive.server.requests().size()), 0);
        QCOMPARE(m_syncTimer->interval(), RateInterval);
    }

    void eachAnswerOfTheOfferDialog_data()
    {
        QTest::addColumn<QString>("press"); // a button's caption; empty: the window is closed
        QTest::addColumn<int>("refusalDelay");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<int>("interval");
        QTest::newRow("Ναί: uploaded now") << s("Ναί") << 600000 << true << RateInterval;
        QTest::newRow("Όχι: nothing, the rate stays") << s("Όχι") << 600000 << false << RateInterval;
        QTest::newRow("Αργότερα: the offer again in ten minutes") << s("Αργότερα") << 600000 << false << 600000;
        QTest::newRow("Αργότερα without a delay: the rate stays") << s("Αργότερα") << 0 << false << RateInterval;
        // The delay of 120000 occurs in this row alone, so the expected interval can come neither
        // from the rate nor from the usual ten minutes.
        QTest::newRow("closed: as Αργότερα") << QString() << 120000 << false << 120000;
    }
    void eachAnswerOfTheOfferDialog()
    {
        QFETCH(QString, press);
        QFETCH(int, refusalDelay);
        QFETCH(bool, uploaded);
        QFETCH(int, interval);
        m_session.GDriveRefusalDelay = refusalDelay;
        // Five is the fewest that bring up the offer.
        documentFiles(5);
        auto sync = makeSync();
        QStringList reported;
        sync->report = [&](const QStringList &lines) { reported << lines; };
        QString text;
        QStringList captions;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalDriver driver([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Another modal window would block the test for good, so it is closed. The text then
            // stays empty and the comparison below fails.
            if (!box) {
                w->close();
                return;
            }
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                captions << b->text();
            // The close is queued, so it runs in the dialog's own event loop after this callback
            // has returned. With the box as context it is dropped if the box is gone by then.
            if (press.isEmpty())
                QTimer::singleShot(0, box, &QWidget::close);
            else
                QVERIFY(ModalDriver::click(box, press));
        });
        sync->syncGDriveClick();
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(text, s("Υπάρχουν αρχεία για συγχρονισμό στο Google Drive, θα θέλατε να γίνει τώρα;"));
        QCOMPARE(int(icon), int(QMessageBox::Information));
        // The order of a message box's buttons depends on the platform's style, so both lists are
        // sorted before they are compared.
        captions.sort();
        QStringList expected{s("Ναί"), s("Όχι"), s("Αργότερα")};
        expected.sort();
        QCOMPARE(captions, expected);
        QCOMPARE(m_syncTimer->interval(), interval);
        // A complete upload is as silent as a refusal: report is called only when there is
        // something to tell.
        QCOMPARE(reported, QStringList());
        QCOMPARE(pdfsLeft().size(), uploaded ? 0 : 5);
        QCOMPARE(uploadRows(), uploaded ? 5 : 0);
        QCOMPARE(pdfsOnDrive(), uploaded ? 5 : 0);
        QCOMPARE(sync->lastOutcomes().size(), uploaded ? 5 : 0);
        QVERIFY(!sync->isRunning());
        if (!uploaded)
            QCOMPARE(int(m_drive.server.requests().size()), 0);
        else
            QCOMPARE(pdfsLeft(), QStringList());
    }

    // The offer runs an event loop, so SyncTimer can fire while it is open. The test makes the
    // same calls from inside the question: the object counts as running from before the question,
    // and both nested calls return without effect.
    void aTickWhileTheOfferIsOpenDoesNothing()
    {
        documentFiles(5);
        auto sync = makeSync();
        int asked = 0;
        bool busy = false;
        sync->report = [](const QStringList &) {};
        sync->ask = [&] {
            ++asked;
            busy = sync->isRunning();
            // SyncTimer (or the hidden button) again while the question is still up.
            sync->syncGDriveClick();
            sync->upload();
            return int(mrYes);
        };
        sync->syncGDriveClick();
        QCOMPARE(asked, 1);
        QVERIFY(busy);
        QCOMPARE(uploadRows(), 5);
        QCOMPARE(pdfsOnDrive(), 5);
        // Five uploads for five files: the nested upload() did not send them a second time.
        QCOMPARE(m_drive.count("POST", "/upload/"), 5);
    }

    void syncPaneAndTheProgressPaneFollowTheRun()
    {
        // Listed by name: the three misnamed files first, then the two documents.
        for (const char *name : {"scan.pdf", "scan2.pdf", "scan3.pdf"})
            writeFile(s(name));
        // With the three misnamed files this makes five, enough for the offer, while the total
        // shown in SyncPane must be 2.
        documentFiles(2, 20000);
        auto sync = makeSync();
        QStringList reported;
        sync->report = [&](const QStringList &lines) { reported << lines; };
        sync->ask = [] { return int(mrYes); };
        QList<ProgressSample> samples;
        // The signal arrives during the value change itself, so the label is read at that same
        // moment. The window is not shown, which makes isVisible() false for its children whatever
        // the run does; isHidden() still tells whether the bar itself was shown.
        connect(m_progress, &QProgressBar::valueChanged, this,
                [&](int value) { samples.append({m_syncPane->text(), value, !m_progress->isHidden()}); });
        sync->syncGDriveClick();

        QStringList texts;
        for (const ProgressSample &p : std::as_const(samples)) {
            // Zero is the value at rest, when the bar may be hidden.
            if (p.value <= 0)
                continue;
            QVERIFY2(p.shown, qPrintable(p.syncPane));
            // The bar goes up to 1000 for any file size. The signal comes only when the value
            // changes, so finding 1000 twice below also shows that the bar fell back between the
            // two files.
            QVERIFY(p.value <= 1000);
            // A file gives several samples with the same text; repeats in a row are kept once,
            // which leaves the order of the texts.
            if (texts.isEmpty() || texts.constLast() != p.syncPane)
                texts << p.syncPane;
        }
        // While a file goes up SyncPane names it among the files with a code and a number.
        QCOMPARE(texts, (QStringList{s("Syncing 1 of 2"), s("Syncing 2 of 2")}));
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.constLast().endsWith(s(" of 2")));
        // Each file reached its whole size.
        QCOMPARE(std::count_if(samples.cbegin(), samples.cend(), [](const ProgressSample &p) { return p.value == 1000; }), 2);
        // After the run: both panes back at rest.
        QCOMPARE(m_syncPane->text(), QString());
        QCOMPARE(m_progress->value(), 0);
        QVERIFY(m_progress->isHidden());
        QCOMPARE(uploadRows(), 2);
        QCOMPARE(pdfsLeft(), QStringList());
        QCOMPARE(reported.size(), 3); // the three names set aside
        for (const QString &line : std::as_const(reported))
            QVERIFY2(line.contains(s("NotCompatibleFiles")), qPrintable(line));
    }

    // upload() is the entry that skips the offer. The five files cover four fates: two uploaded,
    // one ambiguous, one without a document and one misnamed.
    void aRunStartedByATimerAsksNothing()
    {
        documentFiles(2);
        voucher(m_twice, 7);
        voucher(m_twice, 7);
        writeFile(s("ΔΙΠ-7.pdf"));  // two documents: left for the user, no pick dialog
        writeFile(s("ΤΔΑ-99999.pdf")); // no document
        writeFile(s("scan.pdf"));
        auto sync = makeSync();
        QStringList reported;
        sync->report = [&](const QStringList &lines) { reported << lines; };
        // Closes whatever might open, so that an unexpected dialog shows up in seen() and does not
        // block the test.
        ModalDriver driver([](QWidget *w) { w->close(); });
        QTimer tick;
        tick.setSingleShot(true);
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, sync.get(), &GDriveSync::upload);
        tick.start();
        // The run starts from the event loop, so this keeps the loop turning until there is an
        // outcome for each of the five files, or the wait runs out.
        QTRY_COMPARE(sync->lastOutcomes().size(), 5);
        QVERIFY(!sync->isRunning());
        QCOMPARE(driver.seen(), 0);
        QCOMPARE(uploadRows(), 2);
        QCOMPARE(reported.size(), 3);
        // The ambiguous file and the one without a document stay under their own names; scan.pdf
        // has been moved aside.
        QCOMPARE(pdfsLeft(), (QStringList{s("ΔΙΠ-7.pdf"), s("ΤΔΑ-99999.pdf")}));
        QCOMPARE(m_browsed, QStringList());
    }

    void aConnectionFailureIsReportedAndTheNextRunWorks_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("no keys for the company") << s("keys") << s("Δεν έχουν οριστεί τα κλειδιά του Google Drive (παράμετρος GDriveKeys).");
        QTest::newRow("token server unreachable, consent not given")
            << s("token") << s("Δεν δόθηκε άδεια πρόσβασης στο Google Drive εγκαίρως.");
    }
    void aConnectionFailureIsReportedAndTheNextRunWorks()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        documentFiles(5);
        // Without a key the run stops with the message about the parameter. The token file goes
        // too, so no earlier consent is left to work with.
        if (cause == u"keys") {
            QFile::remove(Workstation::path(net::DriveSettings::tokenFileName()));
            m_session.GDriveKey.clear();
        } else {
            // The expired token sends the run to a token address where nothing listens. It then
            // falls back to asking for consent, which browse() leaves unanswered, and the timeout
            // of one second keeps that wait short.
            writeToken(false);
            writeIni(s("https://127.0.0.1:1/token"), 1);
        }
        auto sync = makeSync();
        QList<QStringList> reports;
        sync->report = [&](const QStringList &lines) { reports << lines; };
        sync->ask = [] { return int(mrYes); };
        sync->syncGDriveClick();
        QCOMPARE(reports.size(), 1);
        // An empty report yields an empty string here, so it fails the comparison without reading
        // past the end of the list.
        QCOMPARE(reports.at(0).value(0), message);
        QCOMPARE(pdfsLeft().size(), 5);
        QCOMPARE(uploadRows(), 0);
        QCOMPARE(pdfsOnDrive(), 0);
        QVERIFY(!sync->isRunning());
        QCOMPARE(m_syncPane->text(), QString());

        // Mended: the company's keys entered, or the installation's token address corrected.
        if (cause == u"keys") {
            // The session is changed in place and the same GDriveSync runs again: it has to read
            // the key at each run, not keep the one it was made with.
            m_session.GDriveKey = s("client-1");
            writeToken(true);
        } else {
            // The stored token is still the expired one, so this second run also shows that a
            // refresh works at the corrected address.
            writeIni(m_drive.tokenUrl());
        }
        reports.clear();
        sync->syncGDriveClick();
        QCOMPARE(reports, QList<QStringList>());
        QCOMPARE(pdfsLeft(), QStringList());
        QCOMPARE(uploadRows(), 5);
        QCOMPARE(pdfsOnDrive(), 5);
    }

    void changedSettingsTakeEffectOnTheNextRun()
    {
        documentFiles(1);
        auto sync = makeSync();
        sync->report = [](const QStringList &) {};
        // One file is enough here, because the minimum of five belongs to the offer and not to
        // upload().
        sync->upload();
        QCOMPARE(uploadRows(), 1);
        QCOMPARE(m_drive.permissions(), QStringList());
        // The installation now shares uploads by link.
        QFile f(Workstation::path(s("kovira.ini")));
        QVERIFY(f.open(QIODevice::Append));
        f.write("ShareWithLink=1\r\n");
        f.close();
        documentFiles(1);
        // The same object runs again and must read the file anew. One permission for two uploaded
        // files shows that the first was not shared afterwards.
        sync->upload();
        QCOMPARE(uploadRows(), 2);
        QCOMPARE(m_drive.permissions().size(), 1);
    }
};

KOVIRA_DB_TEST_MAIN(TestCloudSync)
#include "tdb_cloud_sync.moc"
