// A scanned copy attached to one document against the emulated drive on 127.0.0.1: the
// folder levels created in order on an empty drive and found again the next time, the
// name on the drive, the VouchersUploads row, the user's file left as it was on any
// failure, and the list's records removed only inside the user's company.
#include "services/model/cloud/ScanUpload.h"
#include "services/procedures/CloudProcedures.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/services/cloud_drive_emulator.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::cloud;
using kovira::test::DriveEmulator;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// The drive, database, companies, vouchers and token file are set up once; between tests init()
// empties only the drive and the uploads table. The upload tests drive VoucherScanUpload and then
// check both ends: what the emulator holds and has recorded, and what is left in the database and
// the local folder.
class TestCloudScans : public QObject {
    Q_OBJECT
    DriveEmulator m_drive;
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a, m_b;
    qint64 m_code = 0, m_otherCode = 0;
    QTemporaryDir m_home;

    // The URLs carry the port chosen when the drive starts, so call this only after
    // m_drive.start().
    net::DriveSettings settings() const
    {
        net::DriveSettings d;
        d.authUrl = m_drive.authUrl();
        d.tokenUrl = m_drive.tokenUrl();
        d.apiUrl = m_drive.apiUrl();
        d.uploadUrl = m_drive.uploadUrl();
        d.caFile = m_drive.server.caFile();
        d.clientId = s("client-1");
        d.clientSecret = s("secret-1");
        d.tokenFile = QDir(m_home.path()).filePath(s("GDriveToken.json"));
        return d;
    }
    qint64 voucher(const test::CompanyFixture &f, qint64 code, qint64 staticId)
    {
        m_tdb->db().exec(s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                           " voucher_shopstorage_id, Voucher_myMode) VALUES (:sid, :c, :v, 125, :d, :st, 0)"),
                         {{s("sid"), staticId}, {s("c"), f.company}, {s("v"), code}, {s("d"), QDate(2024, 3, 5)}, {s("st"), f.storage1}});
        return staticId;
    }
    // The file is 9 bytes longer than `size`, the length of the PDF header line. An empty path
    // means it couldn't be opened.
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("%PDF-1.4\n" + QByteArray(size, 'x'));
        return path;
    }
    // The names of the folders created, in the order they were asked for.
    QStringList createdFolders() const
    {
        QStringList names;
        // The '?' keeps out the POSTs that share a file with others, whose path goes on after
        // "files". Uploads go to another path altogether.
        for (const test::HttpsRequest &r : m_drive.server.requests())
            if (r.method == "POST" && r.target.startsWith("/drive/v3/files?"))
                names << QJsonDocument::fromJson(r.body).object().value(u"name").toString();
        return names;
    }
    qint64 rows() { return m_tdb->db().scalar(s("SELECT COUNT(*) FROM VouchersUploads")).toLongLong(); }
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_drive.start(&error), qPrintable(error));
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(m_tdb->db(), s("Α"), s("A"));
        m_b = test::makeCompany(m_tdb->db(), s("Β"), s("B"));
        m_code = m_tdb->db()
                     .scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                               " VALUES (:c, 2, 'ΤΠΥ', 'ΤΠΥ') RETURNING vouchercode_id"),
                             {{s("c"), m_a.company}})
                     .toLongLong();
        m_otherCode = m_tdb->db()
                          .scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                                    " VALUES (:c, 2, 'ΞΕΝ', 'ΞΕΝ') RETURNING vouchercode_id"),
                                  {{s("c"), m_b.company}})
                          .toLongLong();
        // 8812 and 8813 belong to company A and 9901 to company B, so A's user working on 9901 is
        // the case to be refused.
        voucher(m_a, m_code, 8812);
        voucher(m_a, m_code, 8813);
        voucher(m_b, m_otherCode, 9901);
        // Good for 3000 seconds and paired with the refresh token the emulator accepts, so the
        // tests need no sign-in. The access token was never issued by the emulator, which looks
        // only at its prefix.
        QVERIFY(net::GoogleDriveClient::writeTokenFile(
            settings().tokenFile,
            QJsonObject{{s("access_token"), s("AT-0")}, {s("refresh_token"), s("RT-1")},
                        {s("expires_at"), QDateTime::currentDateTimeUtc().addSecs(3000).toString(Qt::ISODate)}},
            nullptr));
    }
    // Recorded requests go as well, so each test counts folders and rows from zero. The vouchers
    // stay.
    void init()
    {
        m_drive.reset();
        m_tdb->db().exec(s("DELETE FROM VouchersUploads"));
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << s("ΤΠΥ-125 - 8812") << s("ΤΠΥ-125 - 8812");
        // The slashes and the backslash go but the dots stay: without a separator, ".." is just
        // part of a name.
        QTest::newRow("separators") << s("../ΤΠΥ/125\\ - 8812") << s("..ΤΠΥ125 - 8812");
        // \x01 stands last because a hex escape would take in any hex digits that follow it.
        QTest::newRow("controls") << s("ΤΠΥ-125\r\n\t - 8812\x01") << s("ΤΠΥ-125 - 8812");
        QTest::newRow("blanks at the ends") << s("  ΤΠΥ-125 - 8812 ") << s("ΤΠΥ-125 - 8812");
    }
    void safeNames()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QCOMPARE(VoucherScanUpload::safeName(label), name);
        ScanTarget t;
        t.scanFilename = label;
        // The extension comes from the local file, with its case kept.
        QCOMPARE(VoucherScanUpload::driveName(t, s("/tmp/scan.PDF")), name + s(".PDF"));
    }

    void firstUploadBuildsTheTreeInOrderAndRecordsTheFile()
    {
        net::GoogleDriveClient client(settings());
        VoucherScanUpload upload(m_tdb->db(), client, m_a.user);
        const QString local = writeFile(s("scan 1.pdf"), 500);
        // Side 2 is Buys and 3 is the storage; with the date they give VoucherScans/3/Buys/2024-3,
        // the month without a leading zero.
        const ScanTarget target{2, 8812, 3, QDate(2024, 3, 5), s("ΤΠΥ-125 - 8812")};
        const ScanOutcome o = upload.upload(target, local);
        QVERIFY2(o.ok, qPrintable(o.message));
        // A folder is created with its parent's id, so the requests have to come from the root
        // down.
        QCOMPARE(createdFolders(), (QStringList{s("VoucherScans"), s("3"), s("Buys"), s("2024-3")}));
        QCOMPARE(o.uploadedName, s("ΤΠΥ-125 - 8812.pdf"));
        QString fileId;
        for (const DriveEmulator::Item &i : m_drive.items())
            if (i.name == o.uploadedName)
                fileId = i.id;
        QVERIFY(!fileId.isEmpty());
        QCOMPARE(m_drive.pathOf(fileId), (QStringList{s("VoucherScans"), s("3"), s("Buys"), s("2024-3"), s("ΤΠΥ-125 - 8812.pdf")}));
        // The local copy goes only after a success; the failure test below checks the other half.
        QVERIFY(!QFileInfo::exists(local));
        // Shared only when the installation asks for it.
        QVERIFY(m_drive.permissions().isEmpty());
        const ResultSet listed = proc::VouchersUploads_Select(m_tdb->db(), {.User_ID = m_a.user, .StaticID = 8812}).resultSet(0);
        QCOMPARE(listed.rowCount(), 1);
        QCOMPARE(listed.value(0, s("VoucherUpload_Filename")).toString(), s("ΤΠΥ-125 - 8812.pdf"));
        QCOMPARE(listed.value(0, s("VoucherUpload_SharedURL")).toString(), o.url);
        // The emulator builds the link from the item's id, so this ties the stored URL to the
        // uploaded file.
        QVERIFY(o.url.contains(fileId));

        // The same month again, with a fresh read of the tree: nothing created.
        m_drive.server.clearRequests();
        const QString second = writeFile(s("scan 2.pdf"), 400);
        // `true` asks for the fresh read. Four folders exist by now, and at three a page a listing
        // by folder type has the month folder alone on its second page; a client that ignored the
        // page token would create it again.
        const ScanOutcome again = upload.upload(target, second, true);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(createdFolders(), QStringList());
        // The same document and name give a second row, not a replacement.
        QCOMPARE(rows(), 2);
    }

    void eachStorageAndSideHasItsOwnFolders()
    {
        net::GoogleDriveClient client(settings());
        VoucherScanUpload upload(m_tdb->db(), client, m_a.user);
        // Three folders are named 2024-11, so ids and full paths are compared, not names. The
        // expected paths add up to 9 folders: 4 for the first call, 3 for storage 7, then 2 for
        // its Buys side.
        const net::DriveItem five = upload.monthFolder({1, 8812, 5, QDate(2024, 11, 2), s("x")});
        const net::DriveItem seven = upload.monthFolder({1, 8812, 7, QDate(2024, 11, 2), s("x")});
        const net::DriveItem bought = upload.monthFolder({2, 8812, 7, QDate(2024, 11, 2), s("x")});
        QVERIFY(five.id != seven.id && seven.id != bought.id);
        QCOMPARE(m_drive.pathOf(five.id), (QStringList{s("VoucherScans"), s("5"), s("Sales"), s("2024-11")}));
        QCOMPARE(m_drive.pathOf(seven.id), (QStringList{s("VoucherScans"), s("7"), s("Sales"), s("2024-11")}));
        QCOMPARE(m_drive.pathOf(bought.id), (QStringList{s("VoucherScans"), s("7"), s("Buys"), s("2024-11")}));
        // VoucherScans is made once and found by any case afterwards.
        QCOMPARE(createdFolders().count(s("VoucherScans")), 1);
    }

    // In the first case the bytes never all arrive. In the second the drive accepts the file and
    // the database turns down the row, so the upload has to be undone on the drive.
    void aFailureLeavesTheUsersFileAndWritesNothing_data()
    {
        QTest::addColumn<qint64>("staticId");
        QTest::addColumn<bool>("cutUpload");
        QTest::newRow("upload dropped half-way") << qint64(8812) << true;
        QTest::newRow("record refused (another company's document)") << qint64(9901) << false;
    }
    void aFailureLeavesTheUsersFileAndWritesNothing()
    {
        QFETCH(qint64, staticId);
        QFETCH(bool, cutUpload);
        const QString local = writeFile(s("ΤΠΥ scan.pdf"), 40000);
        QFile f(local);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // writeFile() makes 40009 bytes, above the limit of 30000. Only one cut is planned, so a
        // silent retry would go through and fail the check on o.ok.
        if (cutUpload)
            m_drive.failBigUploads(1, 30000);
        net::GoogleDriveClient client(settings());
        VoucherScanUpload upload(m_tdb->db(), client, m_a.user);
        const ScanOutcome o = upload.upload({2, staticId, 3, QDate(2024, 3, 5), s("ΤΠΥ-125 - 8812")}, local);
        QVERIFY(!o.ok);
        QVERIFY(!o.message.isEmpty());
        // Opening it by the old path also shows that the file wasn't moved or renamed.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The local name has no 8812 in it, so a match would be a renamed copy left behind.
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files).filter(s("8812")), QStringList());
        QCOMPARE(rows(), 0);
        // Nothing is left on the drive under the document's name.
        for (const DriveEmulator::Item &i : m_drive.items())
            QVERIFY2(i.name != s("ΤΠΥ-125 - 8812.pdf"), qPrintable(i.name));
        QFile::remove(local);
    }

    void recordsAreListedAndRemovedOnlyInTheUsersCompany()
    {
        // Two rows for 8812 and one for 8813, so that the delete below can be seen to take one row
        // and leave its twin and the other document's.
        for (qint64 sid : {8812, 8812, 8813})
            QCOMPARE(proc::InsertVouchersUploads(m_tdb->db(), {.User_ID = m_a.user, .StaticID = sid, .Filename = s("f.pdf"), .URL = s("https://drive.test/f")})
                         .returnValue,
                     1);
        const ResultSet mine = proc::VouchersUploads_Select(m_tdb->db(), {.User_ID = m_a.user, .StaticID = 8812}).resultSet(0);
        QCOMPARE(mine.rowCount(), 2);
        QCOMPARE(proc::VouchersUploads_Select(m_tdb->db(), {.User_ID = m_b.user, .StaticID = 8812}).resultSet(0).rowCount(), 0);
        const qint64 first = mine.value(0, s("VoucherUpload_id")).toLongLong();
        // For B's user the delete gives 0 and all 3 rows stay. For A's user it gives 1: document
        // 8812 goes from two rows to one, and the table from 3 to 2.
        QCOMPARE(proc::VouchersUploads_Delete(m_tdb->db(), {.User_ID = m_b.user, .VoucherUpload_id = first}).returnValue, 0);
        QCOMPARE(rows(), 3);
        QCOMPARE(proc::VouchersUploads_Delete(m_tdb->db(), {.User_ID = m_a.user, .VoucherUpload_id = first}).returnValue, 1);
        QCOMPARE(proc::VouchersUploads_Select(m_tdb->db(), {.User_ID = m_a.user, .StaticID = 8812}).resultSet(0).rowCount(), 1);
        QCOMPARE(rows(), 2);
    }
};

// The .moc file is included after the class because Q_OBJECT is used in a .cpp here, not in a
// header.
KOVIRA_DB_TEST_MAIN(TestCloudScans)
#include "tdb_cloud_scans.moc"
