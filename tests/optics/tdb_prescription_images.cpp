// A prescription's images on both engines, in a temporary workstation folder: an import of a
// ".jpeg" keeps its ending, a customer code with "../" stays inside the images root, a copy
// into a read-only folder leaves neither file nor row, a missing file on open or delete keeps
// the row, a location outside the root is refused, two pages of one second are two files and
// two rows; a page scanned from SANE's "test" backend is filed and listed, a read error or no
// device is the message with nothing written; and
// company B's user can neither list, write nor delete company A's images by id.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "optics/model/PrescriptionImageScanner.h"
#include "optics/model/PrescriptionImages.h"
#include "optics/model/PrescriptionRecord.h"
#include "optics/procedures/PrescriptionImages.h"
#include "parties/procedures/CareProcedures.h"
#include "services/model/web/UrlOpener.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/PdfImage.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;
using namespace kovira::optics::images;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Returns the path so that a test can create a file and name it as the import source in one
// expression. WriteOnly truncates, so tests may reuse the same file name.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// These JPEG bytes are also written under ".png" names, and those imports succeed: the ending
// comes from the file's name, not from its content.
QByteArray jpeg() { return solidImageBytes(20, 10, Qt::blue, "JPEG"); }

// A private SANE configuration: the "test" backend only (or no backend), its options set.
void saneConfig(const QString &dir, bool withTest, const QString &readStatus = QStringLiteral("Default"))
{
    // dll.conf lists the backends SANE loads, so an empty one leaves no device at all. The scan
    // area is 40 mm at 25 dpi, about 39 pixels a side, which keeps pages small. readStatus is the
    // result the backend reports when it is read; "Default" lets the scan go through.
    QDir().mkpath(dir);
    writeFile(dir + QStringLiteral("/dll.conf"), withTest ? "test\n" : "");
    writeFile(dir + QStringLiteral("/test.conf"), QStringLiteral("number_of_devices 1\nmode Gray\ndepth 8\nresolution 25.0\nsource \"Automatic Document Feeder\"\n"
                                                                 "read-status-code \"%1\"\ntl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 40.0\n")
                                                      .arg(readStatus)
                                                      .toUtf8());
    qputenv("SANE_CONFIG_DIR", dir.toUtf8());
}
} // namespace

// The tests share one database, one temporary folder and one prescription of company A. What they
// change is image rows and image files, and init() empties both before each test, so the tests do
// not depend on their order.
class TestPrescriptionImages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    QTemporaryDir m_home;
    CompanyFixture m_a, m_b;
    Session m_sa, m_sb;
    qint64 m_party = 0, m_prescription = 0;
    QList<QUrl> m_opened;

    Database &db() { return m_tdb->db(); }
    // Counts the whole table, not one prescription's rows, so a row written under a wrong
    // prescription would be noticed too. The exact counts hold because init() has emptied the
    // table.
    qint64 rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsImages")).toLongLong(); }
    ImageTarget target(const QString &code = QStringLiteral("C100")) { return {m_prescription, code, QDate(2021, 3, 3)}; }
    // The time of day is fixed but the clock's date is today, while target() carries 3 March 2021.
    // A name beginning with 210303 therefore shows that the date comes from the prescription and
    // only 140509 from the clock. The lambda copies the time because it outlives this call.
    std::unique_ptr<PrescriptionImageStore> store(const QTime &at = QTime(14, 5, 9))
    {
        auto st = std::make_unique<PrescriptionImageStore>(db(), m_sa);
        st->setClock([at] { return QDateTime(QDate::currentDate(), at); });
        return st;
    }
    // Hidden files are listed as well, so a leftover under a dot name would fail the tests that
    // expect nothing. A folder that does not exist also gives an empty list.
    QStringList files(const QString &folder)
    {
        return QDir(QDir(imagesRoot()).filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    }
    // Clears by plain SQL and by removing the whole folder, not through the store, so it works
    // even when rows and files do not match, as after missingFileKeepsTheRow().
    void clearImages()
    {
        db().exec(QStringLiteral("DELETE FROM CustomersPrescriptionsImages"));
        QDir(imagesRoot()).removeRecursively();
    }

private slots:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        Workstation::setFolder(m_home.path());
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // Both users get the same rights on the prescription form. When company B's user is
        // refused later, the cause is the company and not a missing form right.
        for (auto [session, co] : {std::pair{&m_sa, &m_a}, std::pair{&m_sb, &m_b}}) {
            session->Company_ID = int(co->company);
            session->User_ID = int(co->user);
            session->User_Shop_Id = QString::number(co->shop1);
            grantFormRights(db(), co->user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")});
        }
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}});
        // The prescription is stored under company A's session, which makes it A's. Its id is read
        // only after store() has succeeded, and target() hands it to every import and scan.
        PrescriptionRecord r(db(), m_sa);
        r.startNew(m_party);
        r.setValue(QStringLiteral("customerprescription_date"), QDate(2021, 3, 3).startOfDay());
        QVERIFY2(r.store(), qPrintable(r.message()));
        m_prescription = r.id();
        // The sink notes each address instead of starting a viewer, and its true reports the
        // opening as done. It captures this object, so cleanupTestCase() has to take it out again.
        web::UrlOpener::setSink([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void init()
    {
        clearImages();
        m_opened.clear();
    }

    void importKeepsTheRealEnding()
    {
        const QString source = writeFile(m_home.filePath(QStringLiteral("photo.jpeg")), jpeg());
        QString location;
        auto st = store();
        QVERIFY2(st->importFile(target(), source, &location), qPrintable(st->message()));
        // Named from the prescription's date and the time, relative to the root.
        QCOMPARE(location, QStringLiteral("C100/210303140509.jpeg"));
        QCOMPARE(files(QStringLiteral("C100")), QStringList{QStringLiteral("210303140509.jpeg")});
        const QList<ImageRow> list = st->list(m_prescription);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().location, location);
        // Open goes through the user-file opener, with the file inside the root.
        QVERIFY(st->open(location));
        QCOMPARE(m_opened.size(), 1);
        // Both sides are made canonical, since the temporary folder may itself be reached through
        // a symbolic link and the two spellings could then differ for one file.
        QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).canonicalFilePath(), QFileInfo(resolve(location)).canonicalFilePath());
        QVERIFY(st->setInfo(m_prescription, list.first().id, s("πρώτη σελίδα")));
        QCOMPARE(st->list(m_prescription).first().info, s("πρώτη σελίδα"));
    }

    void refusedEndings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << QStringLiteral("run.sh");
        QTest::newRow("no ending") << QStringLiteral("README");
        QTest::newRow("document") << QStringLiteral("letter.docx");
    }
    void refusedEndings()
    {
        QFETCH(QString, name);
        // The three files have the same content, so the rows differ only in the name: an ending
        // that is no image, no ending at all, and a document's ending.
        const QString source = writeFile(m_home.filePath(name), "#!/bin/sh\n");
        auto st = store();
        QVERIFY(!st->importFile(target(), source));
        QVERIFY(!st->message().isEmpty());
        QCOMPARE(rows(), 0);
        QVERIFY(files(QStringLiteral("C100")).isEmpty());
    }

    void customerCodeStaysInside_data()
    {
        // The code becomes the name of the customer's folder below the images root. The rows are
        // codes that would climb out, start at the file system's root, climb with the other
        // separator, or name the root itself.
        QTest::addColumn<QString>("code");
        QTest::newRow("parent") << QStringLiteral("../../evil");
        QTest::newRow("absolute") << QStringLiteral("/etc");
        QTest::newRow("backslash") << QStringLiteral("..\\..\\x");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("empty") << QString();
    }
    void customerCodeStaysInside()
    {
        QFETCH(QString, code);
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        QString location;
        auto st = store();
        // An awkward code does not stop the import; it still succeeds, but in a folder whose name
        // is harmless.
        QVERIFY2(st->importFile(target(code), source, &location), qPrintable(st->message()));
        QVERIFY(isSafeLocation(location));
        const QString path = resolve(location);
        QVERIFY(!path.isEmpty());
        // The slash added to the root keeps a sibling folder whose name merely begins like the
        // root from matching. canonicalFilePath() is empty for a file that does not exist, so this
        // also proves that the copy is there.
        QVERIFY(QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(imagesRoot()).canonicalFilePath() + u'/'));
        // Exactly one folder directly below the root means that "." and the empty code also got a
        // folder of their own.
        QCOMPARE(QDir(imagesRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }

    // A copy refused at once (a read-only folder) or cut off half way (the size limit, which
    // binds root too): the message, no file, no row.
    void failedCopyLeavesNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("cut off") << false;
    }
    void failedCopyLeavesNothing()
    {
        QFETCH(bool, readOnly);
        // Permission bits do not hold root back, so this row can prove nothing there and is
        // skipped. The size limit applies to root as well, so the other row still runs.
        if (readOnly && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        // The filler brings the source above 256 KiB, well past the 64 KiB limit set below, so the
        // copy starts normally and fails part of the way through.
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg() + QByteArray(256 * 1024, 'x'));
        const QString dir = QDir(imagesRoot()).filePath(QStringLiteral("C100"));
        QDir().mkpath(dir);
        auto st = store();
        if (readOnly) {
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QVERIFY(!st->importFile(target(), source));
            // Write permission comes back so that the next init() can remove the folder.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            rlimit was{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
            rlimit small = was;
            // Only the soft limit is lowered; the hard limit stays, which lets an ordinary process
            // raise it again afterwards.
            small.rlim_cur = 64 * 1024;
            // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
            // the write fail with an error that the import can report.
            const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            // The result is kept and checked only after the limit and the handler are restored. A
            // failing QVERIFY returns at once and would otherwise leave the 64 KiB limit on the
            // rest of the run.
            const bool imported = st->importFile(target(), source);
            ::setrlimit(RLIMIT_FSIZE, &was);
            ::signal(SIGXFSZ, oldHandler);
            QVERIFY(!imported);
            QVERIFY2(st->message().startsWith(s("Η αντιγραφή του αρχείου απέτυχε")), qPrintable(st->message()));
        }
        QVERIFY(!st->message().isEmpty());
        QCOMPARE(rows(), 0);
        QVERIFY(files(QStringLiteral("C100")).isEmpty());
    }

    void failedRowLeavesNoFile()
    {
        // A row the database refuses (the user lost the right): the copied file goes again.
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        // The target is company A's prescription but the session is company B's, so the import
        // gets a sound source file and fails over the row.
        Session stranger = m_sb;
        PrescriptionImageStore st(db(), stranger);
        QVERIFY(!st.importFile(target(), source));
        QCOMPARE(rows(), 0);
        QVERIFY(files(QStringLiteral("C100")).isEmpty());
    }

    void missingFileKeepsTheRow()
    {
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        QString location;
        auto st = store();
        QVERIFY(st->importFile(target(), source, &location));
        // The file is removed behind the store's back, leaving a row that points at nothing.
        // open() then fails before reaching the opener, and remove() fails before touching the
        // row, so the record of the lost page survives.
        QVERIFY(QFile::remove(resolve(location)));
        QVERIFY(!st->open(location));
        QCOMPARE(st->message(), missingFileMessage());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!st->remove(st->list(m_prescription).first().id, location));
        QCOMPARE(st->message(), missingFileMessage());
        QCOMPARE(rows(), 1);
    }

    void deleteTakesFileAndRow()
    {
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        QString location;
        auto st = store();
        QVERIFY(st->importFile(target(), source, &location));
        QVERIFY2(st->remove(st->list(m_prescription).first().id, location), qPrintable(st->message()));
        QCOMPARE(rows(), 0);
        QVERIFY(files(QStringLiteral("C100")).isEmpty());
    }

    void outsideTheRootIsRefused_data()
    {
        QTest::addColumn<QString>("location");
        // The first three rows name the same real file outside the root by different routes:
        // "C100/../../scan.png" enters a valid folder and then climbs two levels. The link has a
        // harmless name inside the root, and only following it shows that it leads out.
        QTest::newRow("absolute") << m_home.filePath(QStringLiteral("scan.png"));
        QTest::newRow("parent") << QStringLiteral("../scan.png");
        QTest::newRow("deeper") << QStringLiteral("C100/../../scan.png");
        QTest::newRow("link out") << QStringLiteral("C100/link.png");
    }
    void outsideTheRootIsRefused()
    {
        QFETCH(QString, location);
        // The target really exists, so a refusal below cannot be put down to a missing file.
        writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        QDir().mkpath(QDir(imagesRoot()).filePath(QStringLiteral("C100")));
        QFile::link(m_home.filePath(QStringLiteral("scan.png")), QDir(imagesRoot()).filePath(QStringLiteral("C100/link.png")));
        auto st = store();
        QVERIFY(!st->open(location));
        QVERIFY(m_opened.isEmpty());
        // Nor can such a location be stored.
        const ProcResult r = proc::StorePrescriptionImage(db(), {.User_id = m_sa.User_ID, .Prescription_id = m_prescription, .Image_id = 0,
                                                                  .Location = location, .Info = QString()});
        // The procedure judges the text of the location. "C100/link.png" reads like any proper
        // location, since only the file system knows it is a link, so that row is left out of this
        // check.
        if (location != QStringLiteral("C100/link.png"))
            QCOMPARE(r.returnValue, int(ImageBadLocation));
    }

    void twoPagesInOneSecond()
    {
        QImage page(30, 40, QImage::Format_Grayscale8);
        page.fill(0);
        // The store's clock stands still, so both pages ask for the name 210303140509. The second
        // finds it taken and gets "_2", leaving the first file as it was.
        auto st = store();
        QString first, second;
        QVERIFY(st->savePage(target(), page, &first));
        QVERIFY(st->savePage(target(), page, &second));
        QCOMPARE(first, QStringLiteral("C100/210303140509.bmp"));
        QCOMPARE(second, QStringLiteral("C100/210303140509_2.bmp"));
        QCOMPARE(rows(), 2);
    }

    void scanFromTheTestBackend()
    {
        // The configuration has to be in place before the scanner is created. It makes one device,
        // which SANE names "test:0" after the backend and the device's number.
        saneConfig(m_home.filePath(QStringLiteral("sane-test")), true);
        SaneScanner scanner;
        const QStringList devices = scanner.devices();
        QVERIFY2(devices.contains(QStringLiteral("test:0")), qPrintable(devices.join(u',')));
        auto st = store();
        QStringList saved;
        QString error;
        QVERIFY2(scanner.acquire(QStringLiteral("test:0"), [&](const QImage &page) {
            QString location;
            // A QVERIFY inside the lambda returns only from the lambda. The failure is still
            // recorded, but the scan itself goes on.
            QVERIFY(st->savePage(target(), page, &location));
            saved << location;
        }, 2, &error), qPrintable(error));
        // value(0) gives an empty string when nothing was saved, so that case is a plain mismatch.
        // The next check ties rows to the pages delivered and not to a fixed number.
        QCOMPARE(saved.value(0), QStringLiteral("C100/210303140509.bmp"));
        QCOMPARE(rows(), qint64(saved.size()));
        QVERIFY(!QImage(resolve(saved.first())).isNull());
    }

    // The backend's read failing, or no backend at all: the message, no page, no file, no row.
    // SANE reads its folder once per process; the files in it are read at each start.
    void scanFailures_data()
    {
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QString>("readStatus");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("message");
        QTest::newRow("I/O error") << true << QStringLiteral("SANE_STATUS_IO_ERROR") << QStringLiteral("test:0") << s("Η σάρωση απέτυχε");
        QTest::newRow("jammed") << true << QStringLiteral("SANE_STATUS_JAMMED") << QStringLiteral("test:0") << s("Η σάρωση απέτυχε");
        // No backend configured: the list is empty, and a device it does not offer does not open.
        QTest::newRow("no device") << false << QStringLiteral("Default") << QStringLiteral("test:7") << noSourceMessage();
    }
    void scanFailures()
    {
        QFETCH(bool, withDevice);
        QFETCH(QString, readStatus);
        QFETCH(QString, device);
        QFETCH(QString, message);
        // The same folder as in scanFromTheTestBackend() is rewritten, because a different folder
        // would not be noticed after SANE's first start in this process.
        saneConfig(m_home.filePath(QStringLiteral("sane-test")), withDevice, readStatus);
        SaneScanner scanner;
        QCOMPARE(scanner.devices().contains(QStringLiteral("test:0")), withDevice);
        auto st = store();
        int pages = 0;
        QString error;
        QVERIFY(!scanner.acquire(device, [&](const QImage &page) {
            ++pages;
            st->savePage(target(), page);
        }, 0, &error));
        // Only the beginning is compared, which leaves room for details after the message.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(pages, 0);
        QCOMPARE(rows(), 0);
        QVERIFY(files(QStringLiteral("C100")).isEmpty());
        // Puts the working configuration back for whatever test uses the folder next.
        saneConfig(m_home.filePath(QStringLiteral("sane-test")), true);
    }

    void otherCompanyByIdIsRefused()
    {
        const QString source = writeFile(m_home.filePath(QStringLiteral("scan.png")), jpeg());
        QString location;
        auto st = store();
        QVERIFY(st->importFile(target(), source, &location));
        const qint64 image = st->list(m_prescription).first().id;
        // Runs a call and tells whether the database threw DbError; another kind of exception
        // would pass through and fail the test. The procedures are called directly with company
        // B's user, so the refusals come from the database and not from the store in front of it.
        auto refused = [&](const std::function<void()> &call) {
            try {
                call();
            } catch (const DbError &) {
                return true;
            }
            return false;
        };
        QVERIFY(refused([&] { proc::SelectPrescriptionImages(db(), {.User_id = m_sb.User_ID, .Prescription_id = m_prescription}); }));
        QVERIFY(refused([&] { proc::DeletePrescriptionImage(db(), {.User_id = m_sb.User_ID, .Image_id = image}); }));
        QVERIFY(refused([&] {
            proc::StorePrescriptionImage(db(), {.User_id = m_sb.User_ID, .Prescription_id = m_prescription, .Image_id = image, .Location = QString(),
                                                .Info = QStringLiteral("x")});
        }));
        QCOMPARE(rows(), 1);
        // The text "x" sent by the other company did not arrive: the remark is still empty.
        QCOMPARE(st->list(m_prescription).first().info, QString());
    }

    void cleanupTestCase() { web::UrlOpener::setSink(nullptr); }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionImages)
#include "tdb_prescription_images.moc"
