// Lines that come into a document in bulk, on the engine under test: the barcode lookup and
// the scan dialog's model (scan file, boxes, labels, the two ways into the lines), the
// staging list and its move, the spreadsheet rows, the supplier invoice filter and the
// optical matrix.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/sheet/SheetReader.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "documents/model/imports/BarcodeScan.h"
#include "documents/model/imports/FileImports.h"
#include "documents/model/imports/OpticalMatrix.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/imports/LineImports.h"
#include "documents/procedures/scratch/ScratchProcedures.h"
#include "products/procedures/OpticalProducts.h"
#include "tests/documents/UserParameters.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include "tests/support/Fixtures.h"

using namespace kovira;
using namespace kovira::docs;

namespace {

// Stands in for the sound output: it counts the calls and ignores the argument, so a test can
// check how often a scan beeped without playing anything.
struct RecordingSound : BarcodeSound {
    int played = 0;
    void play(const QString &) override { ++played; }
};

// Stands in for the label printer. Each print call appends one entry to every list, so index 0 in
// each describes the first box printed; the label rows themselves are kept for the latest call
// alone, in last, ready to be passed to BarcodeScan::boxSheet.
struct RecordingLabels : BoxLabelPrinter {
    QList<int> labelsPerBox;
    QStringList boxes, customers, layouts;
    ResultSet last;
    void print(const QString &layout, const ResultSet &labels, const QString &box, const QString &customer) override
    {
        layouts << layout;
        last = labels;
        labelsPerBox << labels.rowCount();
        boxes << box;
        customers << customer;
    }
};

// The scratch key that session() and the line helpers use by default, so that the session under
// test and the SQL that checks it look at the same slot. A test that needs a second slot or user
// passes another key, such as host/2 or host2/1.
const QString kKey = QStringLiteral("host/1");

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. The
// helpers above the slots read and write the tables with plain SQL, so that a check does not lean
// on the procedure it is checking.
class TestLineImports : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // The template and Uses folder of the running test. Assigning a new one in init() destroys the
    // previous QTemporaryDir, which removes its files, so scan files and layouts do not carry over
    // from one test to the next.
    std::unique_ptr<QTemporaryDir> m_folder;

    // The user name is set after fill(), so this value stands whatever the fixture put there.
    // Tests change further parameters on the returned copy before handing it to the code under
    // test.
    Session session(const QString &key = kKey)
    {
        Session s;
        f.fill(s, key);
        s.Username = QStringLiteral("admin_A");
        return s;
    }

    // The slot's lines: `filled` lines with products first, then `blank` free lines.
    void lines(int filled, int blank, const QString &key = kKey)
    {
        // The procedure leaves the slot with filled + blank free lines, and the first ones then
        // get a product by id. The products repeat in threes: lines(4, 6) makes ten lines holding
        // p1, p2, p3, p1 and six free ones. Every filled line has quantity 1.
        proc::VoucherClearDetailsTemp(f.db(), {.User_ID = f.a.user, .Scratch_Key = key, .BlankLines = filled + blank});
        const QList<qint64> ids = lineIds(key);
        const qint64 products[] = {f.p1, f.p2, f.p3};
        for (int i = 0; i < filled; ++i)
            f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_product_id = :p, voucherdetail_quantity = 1 WHERE VoucherDetail_id = :id"),
                        {{QStringLiteral("p"), products[i % 3]}, {QStringLiteral("id"), ids.at(i)}});
    }
    // The ids in ascending order are the order of the lines in the document; lines() relies on
    // this to fill from the top, and lineProducts() sorts the same way.
    QList<qint64> lineIds(const QString &key = kKey)
    {
        QList<qint64> out;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT VoucherDetail_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"
                                                  " ORDER BY VoucherDetail_id"),
                                   {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), key}});
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    // The product of each line in line order (0: a free line).
    QList<qint64> lineProducts(const QString &key = kKey)
    {
        QList<qint64> out;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT voucherdetail_product_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"
                                                  " AND voucherdetail_session = :k ORDER BY VoucherDetail_id"),
                                   {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), key}});
        // toLongLong() turns NULL into 0, so a free line reads as 0 whether its product column
        // holds NULL or 0.
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    // The column name goes into the SQL text because a name cannot be bound as a parameter, so
    // pass literals here. The query filters by user and product but not by scratch key, so a test
    // with lines in several slots would need a narrower query.
    Money lineValue(qint64 product, const char *column)
    {
        return Money::fromVariant(f.db().scalar(QStringLiteral("SELECT %1 FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_product_id = :p"
                                                               " ORDER BY VoucherDetail_id")
                                                    .arg(QString::fromLatin1(column)),
                                                {{QStringLiteral("u"), f.a.user}, {QStringLiteral("p"), product}}));
    }
    QString barcodeOf(qint64 product)
    {
        return f.db().scalar(QStringLiteral("SELECT Product_BarCode FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), product}}).toString();
    }
    int staged() { return stagedCount(f.db(), f.a.user); }
    QString fixture(const char *name) { return kovira::test::fixture(QStringLiteral("documents/")) + QString::fromLatin1(name); }

    // The type row refers to the manufacturer, so the manufacturer goes in first. Every call makes
    // a new pair, which lets a test count the products of the returned type id and see just those
    // it created. The title Hilux 1.5 is also part of the expected text in the description test.
    qint64 lensType()
    {
        const qint64 m = test::insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Hoya')"
                                                               " RETURNING manufacturer_id"),
                                        {{QStringLiteral("c"), f.a.company}});
        return test::insertId(f.db(), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                     " VALUES (:m, 'Hilux 1.5') RETURNING ManufacturerType_id"),
                              {{QStringLiteral("m"), m}});
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so each row
    // starts from a newly set up fixture and an empty folder. The Uses folder is created here
    // because the scan files and the beep file are placed in it.
    void init()
    {
        f.setUp();
        m_folder = std::make_unique<QTemporaryDir>();
        Workstation::setFolder(m_folder->path());
        QDir(m_folder->path()).mkpath(QStringLiteral("Uses"));
    }

    // ---------------------------------------------------------------- barcodes

    void barcodeLookup_data()
    {
        // The expected column holds a product name, 0 for no match or -1 for more than one match.
        // The type column separates the two kinds of search: with 0 a prefix and the supplier
        // codes count, with 1 just the whole main barcode does.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected"); // p1, p2, p3, 0, -1
        QTest::newRow("whole barcode") << "520001001" << 0 << "p1";
        QTest::newRow("prefix of three products") << "52000100" << 0 << "-1";
        // This text is itself a prefix of the one in the row above, so it matches at least the
        // same three products and is just as ambiguous.
        QTest::newRow("prefix of one") << "5200010" << 0 << "-1";
        // ABC is the start of ABC-77, which the test gives to p3 as a supplier barcode. A prefix
        // that fits a single product resolves to that product.
        QTest::newRow("supplier barcode prefix") << "ABC" << 0 << "p3";
        QTest::newRow("no product") << "999" << 0 << "0";
        QTest::newRow("empty text") << "" << 0 << "0";
        QTest::newRow("another company's barcode") << "777001" << 0 << "0";
        // The same text gives -1 with type 0. Here prefixes do not count, so the answer is 0, not
        // found, rather than ambiguous.
        QTest::newRow("main barcode only, prefix") << "52000100" << 1 << "0";
        QTest::newRow("main barcode only, whole") << "520001002" << 1 << "p2";
        QTest::newRow("main barcode only, supplier code") << "ABC-77" << 1 << "0";
    }
    void barcodeLookup()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, expected);
        f.db().exec(QStringLiteral("UPDATE Products SET Product_SupplierBarCode3 = 'ABC-77' WHERE product_id = :p"), {{QStringLiteral("p"), f.p3}});
        // The second company owns a product with barcode 777001. The lookup runs for the first
        // company and must answer 0, which shows that the search stays within the company.
        const test::CompanyFixture b = test::makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("B"));
        f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode) VALUES (:c, 'X1', '777001')"),
                    {{QStringLiteral("c"), b.company}});
        // The data function runs before init(), when the fixture has no product ids yet. The rows
        // therefore name the products as text and the ids are put in here; 0 and -1 pass through
        // toLongLong() unchanged.
        const qint64 want = expected == QLatin1String("p1") ? f.p1 : expected == QLatin1String("p2") ? f.p2 : expected == QLatin1String("p3") ? f.p3 : expected.toLongLong();
        const int got = proc::SelectProduct_idUsingBarcode(f.db(), {.Company_id = f.a.company, .User_ID = f.a.user, .Product_SearchString = text, .type = type})
                            .returnValue;
        QCOMPARE(qint64(got), want);
    }

    // Twelve scans with ten to a box. When notified, the tenth scan beeps, prints and opens box 2,
    // and the last two scans leave the counter at 2. When not notified, nothing closes the box: it
    // stays 1 and the counter reaches 12.
    void scansFillBoxesWithSoundAndLabels_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("counter");
        QTest::newRow("notified every 10") << true << 1 << 2 << 2;
        QTest::newRow("not notified") << false << 0 << 1 << 12;
    }
    void scansFillBoxesWithSoundAndLabels()
    {
        QFETCH(bool, notify);
        QFETCH(int, sounds);
        QFETCH(int, box);
        QFETCH(int, counter);
        Session s = session();
        s.Barcode4VoucherLabelsReportFile = QStringLiteral("RTMs/BoxLabels.rtm");
        // The layout file has to exist, because a parameter that names a missing file yields no
        // layout and then no labels are queued or printed. Its content is of no account here,
        // since RecordingLabels does not render it.
        QFile layout(Workstation::path(QStringLiteral("RTMs/BoxLabels.rtm")));
        QDir(m_folder->path()).mkpath(QStringLiteral("RTMs"));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("{}");
        layout.close();
        QFile beep(Workstation::path(QStringLiteral("Uses/BarcodesBeep.wav")));
        QVERIFY(beep.open(QIODevice::WriteOnly));
        beep.close();
        RecordingSound sound;
        RecordingLabels labels;
        BarcodeScan scan(f.db(), s);
        scan.sound = &sound;
        scan.labels = &labels;
        scan.notify = notify;
        scan.scansPerBox = 10;
        scan.customerName = QStringLiteral("Παπαδόπουλος Γεώργιος");
        // Even steps scan p2 and odd steps p1, so neighbouring scans differ and each product comes
        // up six times.
        for (int i = 0; i < 12; ++i)
            QVERIFY(scan.scan(barcodeOf(i % 2 ? f.p1 : f.p2)).found);
        QCOMPARE(sound.played, sounds);
        QCOMPARE(scan.box, box);
        QCOMPARE(scan.counter, counter);
        // Closing a box restarts the counter but does not shorten the list: all twelve scans are
        // still there to be applied to the document.
        QCOMPARE(scan.lines().size(), 12);
        if (notify) {
            QCOMPARE(labels.labelsPerBox, QList<int>{10});
            QCOMPARE(labels.boxes, QStringList{QStringLiteral("1")});
            QCOMPARE(labels.customers.value(0), scan.customerName);
        } else {
            QVERIFY(labels.labelsPerBox.isEmpty());
        }
        // The queue holds the scans of the open box only.
        QCOMPARE(proc::Labels2Print(f.db(), {.User_ID = f.a.user, .Offset = 0, .Scratch_Key = kKey}).resultSet(0).rowCount(), counter);
    }

    // The box labels print on the layout the parameter names: a file of the template folder,
    // or the built-in box sheet under its name; anything else queues and prints nothing.
    void boxLabelsTakeTheNamedLayout_data()
    {
        // The layout column is the name the labels are expected to print on; an empty one means
        // that nothing may be queued, printed or counted towards a new box.
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("layout");
        // The folder part, written with backslashes, is dropped and the bare name is matched
        // against the built-in box sheet, so no file is needed.
        QTest::newRow("the built-in box sheet") << "\\RTMs\\box_labels.rtm" << false << "box_labels.rtm";
        QTest::newRow("a file of that name replacing it") << "Box_Labels.rtm" << true << "Box_Labels.rtm";
        QTest::newRow("a missing file") << "RTMs/BoxLabels.rtm" << false << "";
        // The name belongs to a built-in layout, but not to the box sheet, so it is refused in the
        // same way as a missing file.
        QTest::newRow("another built-in layout") << "invoice.rtm" << false << "";
        QTest::newRow("not set") << "" << false << "";
    }
    void boxLabelsTakeTheNamedLayout()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, file);
        QFETCH(QString, layout);
        Session s = session();
        s.Barcode4VoucherLabelsReportFile = parameter;
        if (file) {
            QDir(m_folder->path()).mkpath(QStringLiteral("RTMs"));
            QFile mine(Workstation::path(QStringLiteral("RTMs/Box_Labels.rtm")));
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write(R"({"name": "mine", "bands": [{"type": "detail", "height": 5}]})");
        }
        RecordingLabels labels;
        BarcodeScan scan(f.db(), s);
        scan.labels = &labels;
        scan.scansPerBox = 2;
        QCOMPARE(scan.labelLayout(), layout);
        // The path is filled in when a file on disk supplies the layout. For the built-in sheet
        // the name is set and the path stays empty, so a caller has to test the name, not the
        // path, to learn whether labels can print.
        QCOMPARE(scan.labelLayoutFile().isEmpty(), !file);
        QVERIFY(scan.scan(barcodeOf(f.p1)).found);
        // One scan into a box of two: the label waits in the queue when there is a layout, and is
        // not queued at all when there is none.
        QCOMPARE(proc::Labels2Print(f.db(), {.User_ID = f.a.user, .Offset = 0, .Scratch_Key = kKey}).resultSet(0).rowCount(), layout.isEmpty() ? 0 : 1);
        QVERIFY(scan.scan(barcodeOf(f.p2)).found);
        QCOMPARE(labels.layouts, layout.isEmpty() ? QStringList() : QStringList{layout});
        // The second scan fills the box of two. With a layout the labels print and box 2 opens;
        // without one the box stays 1, although both barcodes were found.
        QCOMPARE(scan.box, layout.isEmpty() ? 1 : 2);
        if (!layout.isEmpty()) {
            QString error;
            // The name and the rows that reached the printer must also build a sheet. In the row
            // with a file, this goes through the small layout written above instead of the
            // built-in one.
            QVERIFY2(BarcodeScan::boxSheet(layout, labels.last, QStringLiteral("1"), QString(), &error), qPrintable(error));
        }
    }

    // The built-in box sheet: each label carries the box number and the party beside the
    // product's code, title and barcode, in the two-column Letter label layout.
    void theBuiltInBoxSheetPrintsBoxAndParty()
    {
        Session s = session();
        s.Barcode4VoucherLabelsReportFile = BarcodeScan::builtInBoxLayout();
        RecordingLabels labels;
        BarcodeScan scan(f.db(), s);
        scan.labels = &labels;
        scan.scansPerBox = 3;
        // A starting box number that can be found as a word of its own in the PDF text: the test
        // expects it exactly three times, once per label.
        scan.box = 7;
        for (qint64 p : {f.p1, f.p2, f.p1})
            QVERIFY(scan.scan(barcodeOf(p)).found);
        // Three scans fill the box of three, so there is one print call with three labels in the
        // order p1, p2, p1.
        QCOMPARE(labels.labelsPerBox, QList<int>{3});
        QString error;
        std::optional<report::ReportDocument> doc = BarcodeScan::boxSheet(labels.layouts.value(0), labels.last, labels.boxes.value(0), QStringLiteral("Ζαχαρίου"), &error);
        QVERIFY2(doc, qPrintable(error));
        const QString pdf = QDir(m_folder->path()).filePath(QStringLiteral("box.pdf"));
        QVERIFY2(doc->exportPdf(pdf, &error), qPrintable(error));
        const QString boxes = test::pdfText(pdf, true);
        // Empty text is taken to mean that the pdftotext tool is absent. The test is then skipped,
        // not failed, because the sheet has already been built and exported without error.
        if (boxes.isEmpty())
            QSKIP("pdftotext is not available");
        const QString code = f.db().scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}}).toString();
        QCOMPARE(test::wordsAt(boxes, QStringLiteral("7")).size(), 3);
        QCOMPARE(test::wordsAt(boxes, QStringLiteral("Ζαχαρίου")).size(), 3);
        QCOMPARE(test::wordsAt(boxes, barcodeOf(f.p1)).size(), 2);
        // The code of p1 stands on the first and third labels. With two columns the second label
        // goes to the right of the first and the third starts a new row, so both hits must lie
        // within 1.0 of x = 20.05, the later one more than 14 further down.
        const QList<QPointF> at = test::wordsAt(boxes, code);
        QCOMPARE(at.size(), 2);
        // The first label at the sheet's top left, the third below it in the first column.
        QVERIFY2(qAbs(at.at(0).x() - (19.05 + 1)) < 1.0, qPrintable(QString::number(at.at(0).x())));
        QVERIFY2(qAbs(at.at(1).x() - (19.05 + 1)) < 1.0 && at.at(1).y() > at.at(0).y() + 14, qPrintable(QString::number(at.at(1).y())));
    }

    // A text that fits several products is refused just as an unknown one is: the scan does not
    // pick one of them. Nothing enters the list or the saved file, so there is nothing to offer at
    // the next start.
    void anUnknownScanAddsNothing()
    {
        Session s = session();
        BarcodeScan scan(f.db(), s);
        const BarcodeScan::Scan r = scan.scan(QStringLiteral("52000100")); // three products
        QVERIFY(!r.found);
        QVERIFY(scan.lines().isEmpty());
        QCOMPARE(scan.counter, 0);
        QVERIFY(!scan.hasSavedScans());
    }

    // Text that is no whole number brings the question back: δύο and 2,5 are turned down and 2 is
    // taken, which makes three questions. 0 and -4 are whole numbers, so they end the asking after
    // one question, but they add no scans.
    void aQuantityIsAskedUntilItIsWhole_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("asked");
        QTest::newRow("three") << QStringList{QStringLiteral("3")} << 3 << 1;
        QTest::newRow("not a number, then two") << QStringList{QStringLiteral("δύο"), QStringLiteral("2,5"), QStringLiteral("2")} << 2 << 3;
        QTest::newRow("zero") << QStringList{QStringLiteral("0")} << 0 << 1;
        QTest::newRow("negative") << QStringList{QStringLiteral("-4")} << 0 << 1;
    }
    void aQuantityIsAskedUntilItIsWhole()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, lines);
        QFETCH(int, asked);
        Session s = session();
        BarcodeScan scan(f.db(), s);
        scan.quantityChoice = BarcodeScan::AskQuantity;
        int n = 0;
        // n counts the questions. value() returns an empty string once the answers run out, where
        // at() would go out of range, so a surplus question is not a crash by itself.
        scan.askQuantity = [&]() -> std::optional<QString> { return answers.value(n++); };
        scan.scan(barcodeOf(f.p1));
        QCOMPARE(n, asked);
        // A quantity is stored as repeated scans: an answer of 3 puts the barcode in the list
        // three times and moves the counter by three, just as three separate scans would.
        QCOMPARE(scan.lines(), QStringList(lines, barcodeOf(f.p1)));
        QCOMPARE(scan.counter, lines);
    }

    // Repeats stay in the text and the order is that of scanning. Merging them here would lose
    // quantity, because the quantity of a line comes from how often its barcode appears.
    void theListIsSentCommaJoined()
    {
        Session s = session();
        BarcodeScan scan(f.db(), s);
        for (qint64 p : {f.p1, f.p2, f.p1})
            scan.scan(barcodeOf(p));
        QCOMPARE(scan.joined(), barcodeOf(f.p1) + u',' + barcodeOf(f.p2) + u',' + barcodeOf(f.p1));
    }

    void scansOfAKilledProcessAreOfferedAgain()
    {
        Session s = session();
        {
            BarcodeScan scan(f.db(), s);
            scan.scan(barcodeOf(f.p1));
            scan.scan(barcodeOf(f.p2));
            // The object goes without applying, as when the program is killed: the file stays.
        }
        // A new object does not take over the earlier scans by itself: it reports that there are
        // some and waits for takeSavedScans(). Passing true loads them into the list.
        BarcodeScan again(f.db(), s);
        QVERIFY(again.hasSavedScans());
        again.takeSavedScans(true);
        QCOMPARE(again.lines(), (QStringList{barcodeOf(f.p1), barcodeOf(f.p2)}));
        again.scan(barcodeOf(f.p3));
        // The previous object is still alive and has not been applied, yet its scan of p3 is read
        // here. Each scan therefore reaches the file at once, and is added to the two recovered
        // ones instead of replacing them: 2 + 1 = 3.
        BarcodeScan third(f.db(), s);
        third.takeSavedScans(true);
        QCOMPARE(third.lines().size(), 3);
        // Passing false turns the offer down and discards the file, so the same scans are not
        // offered a second time.
        third.takeSavedScans(false);
        QVERIFY(!third.hasSavedScans());
        // A user name that is no file name stays inside Uses/.
        QVERIFY(BarcodeScanFile::pathFor(QStringLiteral("../x")).startsWith(Workstation::usesFolder()));
        QVERIFY(!BarcodeScanFile::pathFor(QStringLiteral("../x")).contains(QStringLiteral("/../")));
    }

    void twoUsersOfAShopKeepTheirOwnLabels()
    {
        // The second user belongs to the same company and the same shop, so the user and the
        // scratch key are what can keep the two queues apart.
        const qint64 other = test::insertId(f.db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                                   " Security_User_shop_id) VALUES (:c, 'second', 'x', :s) RETURNING Security_User_id"),
                                            {{QStringLiteral("c"), f.a.company}, {QStringLiteral("s"), f.a.shop1}});
        proc::LabelsQueueProduct(f.db(), {.User_ID = f.a.user, .Scratch_Key = kKey, .Product_id = f.p1});
        // A quantity of 2 queues two labels. With the single label of p1 the first user has 3,
        // which the first check below expects.
        proc::LabelsQueueProduct(f.db(), {.User_ID = f.a.user, .Scratch_Key = kKey, .Product_id = f.p2, .Quantity = 2});
        proc::LabelsQueueProduct(f.db(), {.User_ID = other, .Scratch_Key = QStringLiteral("host2/1"), .Product_id = f.p3});
        auto labels = [&](qint64 user, const QString &key) {
            return proc::Labels2Print(f.db(), {.User_ID = user, .Offset = 0, .Scratch_Key = key}).resultSet(0).rowCount();
        };
        QCOMPARE(labels(f.a.user, kKey), 3);
        QCOMPARE(labels(other, QStringLiteral("host2/1")), 1);
        proc::LabelsClear(f.db(), {.User_ID = f.a.user, .Scratch_Key = kKey});
        QCOMPARE(labels(f.a.user, kKey), 0);
        QCOMPARE(labels(other, QStringLiteral("host2/1")), 1);
        // The offset adds rows to the result: two of them and the one queued label make 3.
        QCOMPARE(proc::Labels2Print(f.db(), {.User_ID = other, .Offset = 2, .Scratch_Key = QStringLiteral("host2/1")}).resultSet(0).rowCount(), 3);
    }

    void addingScansFillsTheEmptyLinesThenStops()
    {
        Session s = session();
        const qint64 p4 = f.product("1004", "Ζάχαρη", f.vat13, "1.20", "0.80");
        const qint64 p5 = f.product("1005", "Αλάτι", f.vat13, "0.90", "0.50");
        // One line with p1 and two free ones. The five scans below cover four products, p2 twice,
        // so p2 and p3 take the free lines while p4 and p5 find no room.
        lines(1, 2);
        BarcodeScan scan(f.db(), s);
        // This number stands one past the last filled line: 2 with one line filled. After apply()
        // has filled two more it must be 4, and the code under test has to keep it in step with
        // the lines.
        scan.lastDetailRecord = 2;
        QStringList told;
        scan.tell = [&](const QString &t) { told << t; };
        for (qint64 p : {f.p2, f.p3, p4, p5, f.p2})
            scan.scan(barcodeOf(p));
        // A document without enough room is not a failure of the whole call: the result is still
        // 1, the products that fit are written, and the user is told once that the document is
        // full.
        QCOMPARE(scan.apply(BarcodeScan::AddLines), 1);
        QCOMPARE(told, QStringList{BarcodeScan::documentFullText()});
        QCOMPARE(scan.lastDetailRecord, 4);
        QCOMPARE(lineProducts(), (QList<qint64>{f.p1, f.p2, f.p3}));
        // Two scans of one product are one line of quantity 2.
        QCOMPARE(lineValue(f.p2, "voucherdetail_quantity"), Money(2));
        // With no free line left the procedure answers -1 and reports 0 rows added. Unlike the
        // staging list, scans do not make new lines.
        const ProcResult r = proc::VouchersDetailsTempBarcodes(f.db(), {.User_id = f.a.user, .Scratch_Key = kKey, .Barcodes = barcodeOf(p4), .Type = 1});
        QCOMPARE(r.returnValue, -1);
        QCOMPARE(r.output(QStringLiteral("@RowsAdded")).toInt(), 0);
    }

    void replacingAsksAboutUnknownBarcodesFirst_data()
    {
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("result");
        // Both conditions hold in this row, yet one question is asked and it is the one about
        // unknown barcodes. A result of 1 means applied and 2 means that the user declined.
        QTest::newRow("unknown and missing: the first question") << true << true << "δεν είναι καταχωρημένα" << 1;
        QTest::newRow("missing only: the second question") << false << true << "δεν περιέχονται" << 1;
        QTest::newRow("declined") << true << false << "δεν είναι καταχωρημένα" << 2;
    }
    void replacingAsksAboutUnknownBarcodesFirst()
    {
        QFETCH(bool, unknown);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(int, result);
        Session s = session();
        lines(2, 3); // p1, p2
        BarcodeScan scan(f.db(), s);
        scan.lastDetailRecord = 3;
        QStringList asked;
        scan.confirm = [&](const QString &q) {
            asked << q;
            return answer;
        };
        // p1 is on the document and scanned three times, p3 is scanned but not on the document,
        // and p2 is on the document but not scanned. One list thus covers a line that stays, a
        // barcode that is not added and a line that goes.
        QStringList list{barcodeOf(f.p1), barcodeOf(f.p1), barcodeOf(f.p3), barcodeOf(f.p1)};
        if (unknown)
            list << QStringLiteral("ΧΧΧ-404");
        // setLines() takes the barcodes as they are. scan() would have refused the unknown one, so
        // the list has to be set directly to bring about the first question.
        scan.setLines(list);
        QCOMPARE(scan.apply(BarcodeScan::ReplaceLines), result);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(question), qPrintable(asked.first()));
        // Declining must leave the document as it was: both original lines are still in their
        // places, since the question comes before any line is changed.
        if (result == 2) {
            QCOMPARE(lineProducts().mid(0, 2), (QList<qint64>{f.p1, f.p2}));
            return;
        }
        // p1 takes its three scans, p2 (not scanned) goes, p3 (not on the document) is not added.
        QCOMPARE(lineProducts().mid(0, 1), QList<qint64>{f.p1});
        QVERIFY(!lineProducts().contains(f.p2) && !lineProducts().contains(f.p3));
        QCOMPARE(lineValue(f.p1, "voucherdetail_quantity"), Money(3));
        // One filled line remains, so the number goes from 3 down to 2, one past that line.
        QCOMPARE(scan.lastDetailRecord, 2);
    }

    // ---------------------------------------------------------------- the staging list

    void aLongIdListIsStagedWhole()
    {
        // An earlier row of a negative quantity goes with the final clean-up.
        proc::InsertImportProductToVoucher(f.db(), {.User_ID = f.a.user, .Product_ID = f.p1, .Product_Quantity = -1.0});
        const test::CompanyFixture b = test::makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("B"));
        // A product of another company, put into the list further down with a valid quantity. It
        // can be refused on account of its company alone.
        const qint64 foreign = test::insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code) VALUES (:c, 'X1') RETURNING product_id"),
                                              {{QStringLiteral("c"), b.company}});
        QString xml = QString::fromLatin1(IdList::XmlHeader);
        const qint64 ids[] = {f.p1, f.p2, f.p3};
        Money expected;
        int positive = 0;
        // Multiples of 7 get 0 when even and -2 when odd; the rest get 0.5 to 4.5. From 0 to 999
        // there are 143 multiples of 7, so 857 rows are expected. The expected sum is built
        // alongside, so a lost or doubled item shows up even if the count happens to agree.
        for (int i = 0; i < 1000; ++i) {
            // Every seventh item 0 or negative: never staged.
            const QString q = i % 7 == 0 ? (i % 2 ? QStringLiteral("-2") : QStringLiteral("0")) : QStringLiteral("%1.5").arg(i % 5);
            if (i % 7 != 0) {
                expected = expected + Money::fromString(q);
                positive += Money::fromString(q) > Money() ? 1 : 0;
            }
            // An item holds the product id and the quantity in one attribute, parted by ###. The
            // same three ids come round again and again, and the repeats must stay separate rows
            // for the count to hold.
            xml += QStringLiteral("<REC ID=\"%1###%2\" />").arg(ids[i % 3]).arg(q);
        }
        xml += QStringLiteral("<REC ID=\"%1###4\" />").arg(foreign);
        xml += QString::fromLatin1(IdList::XmlFooter);
        // A check on the test itself: the list has to be longer than 8000 characters, or the case
        // of a long list would not be exercised.
        QVERIFY(xml.size() > 4000 * 2);
        // ClearData is 0, so rows already staged are kept. The negative row inserted at the start
        // must still be gone afterwards, or the count would be one too high.
        proc::SelectProductsAndQuantitiesForImportToVoucher(f.db(), {.Company_id = f.a.company, .User_ID = f.a.user, .ProductsQuanitities_Ids = xml, .ClearData = 0});
        QCOMPARE(staged(), positive);
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT SUM(ImportProductToVoucher_quantity) FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :u"),
                                                  {{QStringLiteral("u"), f.a.user}})),
                 expected);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ImportProductsToVouchers WHERE ImportProductToVoucher_product_id = :p"), {{QStringLiteral("p"), foreign}}), 0);
        // The clear flag starts the list again.
        proc::SelectProductsAndQuantitiesForImportToVoucher(
            f.db(), {.Company_id = f.a.company, .User_ID = f.a.user,
                     .ProductsQuanitities_Ids = QString::fromLatin1(IdList::XmlHeader) + QStringLiteral("<REC ID=\"%1###2\" />").arg(f.p2) + QString::fromLatin1(IdList::XmlFooter),
                     .ClearData = 1});
        QCOMPARE(staged(), 1);
        // Text that is not well formed raises an error even though the clear flag is set, and the
        // row staged before is still there. Clearing the list and refilling it take effect
        // together or not at all.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SelectProductsAndQuantitiesForImportToVoucher(
                                              f.db(), {.Company_id = f.a.company, .User_ID = f.a.user, .ProductsQuanitities_Ids = QStringLiteral("<nonsense"), .ClearData = 1}));
        QCOMPARE(staged(), 1);
    }

    void theStagedListFillsEmptyLinesAndAddsWhatDoesNotFit()
    {
        // One line holds p1 and one is free. Of the three staged products p2 takes the free line,
        // while p3 and p1 are added as new lines. The staged p1 is not merged into the line that
        // already has p1, so the document ends with four lines.
        lines(1, 1);
        for (qint64 p : {f.p2, f.p3, f.p1})
            proc::InsertImportProductToVoucher(f.db(), {.User_ID = f.a.user, .Product_ID = p, .Product_Quantity = 2.0});
        const int written = proc::VouchersDetailsTempImportProductsToVouchers(f.db(), {.User_id = f.a.user, .Scratch_Key = kKey}).returnValue;
        QCOMPARE(written, 3);
        QCOMPARE(lineProducts(), (QList<qint64>{f.p1, f.p2, f.p3, f.p1}));
        // Another slot of the user is not touched.
        QCOMPARE(f.allLines(QStringLiteral("host/2")), 0);
    }

    // The dot groups thousands and the comma starts the decimals, so 1.234,5 is 1234.5. Empty text
    // counts as zero and is valid, while text that is no number gives no value at all; callers
    // have to keep these two apart.
    void greekNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("value");
        QTest::newRow("thousands and decimals") << "1.234,5" << true << "1234.5";
        QTest::newRow("decimal comma") << "10,50" << true << "10.5";
        QTest::newRow("whole") << "12" << true << "12";
        QTest::newRow("negative") << "-1.000,25" << true << "-1000.25";
        QTest::newRow("empty") << "" << true << "0";
        QTest::newRow("text") << "δέκα" << false << "";
    }
    void greekNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, value);
        const std::optional<Money> m = greekNumber(text);
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(*m, Money::fromString(value));
    }

    // A separator closes an item, so the one at the end does not open another empty item. Empty
    // items in the middle are kept, since dropping them would shift the later fields, and an item
    // holding a single blank comes out empty.
    void importLinesSplitAtTheSeparator_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("trailing separator") << "a##b##" << QStringList{"a", "b"};
        QTest::newRow("empty items kept") << "a## ##c##" << QStringList{"a", "", "c"};
        QTest::newRow("text after the last") << "a##b##tail" << QStringList{"a", "b", "tail"};
    }
    void importLinesSplitAtTheSeparator()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, items);
        QCOMPARE(splitImportLine(line), items);
    }

    void spreadsheetRowsCreateOnceAndStage()
    {
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(fixture("invoice_lines.xlsx"), &error), qPrintable(error));
        const SheetImport r = importSheet(f.db(), f.a.user, f.a.company, sheet);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(u'\n')));
        QCOMPARE(r.staged, 3);
        // Three rows are staged but the code NEW-1 has one product. A later row with the same code
        // finds the product made by the earlier one and updates its price, which is why the price
        // checked below is that of the second row.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_code = 'NEW-1'")), 1);
        const QVariantList created = [&] {
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_company_id, product_priceLianikhs, product_priceXodrikhs, Product_SupplierBarCode, product_title"
                                                      " FROM Products WHERE product_code = 'NEW-1'"));
            q.next();
            return QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
        }();
        QCOMPARE(created.at(0).toLongLong(), f.a.company);
        QCOMPARE(Money::fromVariant(created.at(1)), Money::fromString(QStringLiteral("24.9"))); // the second row's sale price
        QCOMPARE(Money::fromVariant(created.at(2)), Money::fromString(QStringLiteral("10.5")));
        QCOMPARE(created.at(3).toString(), QStringLiteral("F-100"));
        QCOMPARE(created.at(4).toString(), QStringLiteral("Σκελετός Νέος & Φακός"));
        // An existing code with an empty sale price: retail price 0.
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}})),
                 Money());
        // Read in the order of staging, which must follow the order of the rows in the sheet.
        QList<Money> quantities;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT ImportProductToVoucher_quantity FROM ImportProductsToVouchers ORDER BY ImportProductToVoucher_id"));
        while (q.next())
            quantities << Money::fromVariant(q.value(0));
        QCOMPARE(quantities, (QList<Money>{Money::fromString(QStringLiteral("1234.5")), Money(2), Money(3)}));
    }

    // The rows go in as one run: a refused row is reported and the others staged; a database
    // failure part-way leaves no product created and nothing staged.
    void importRowsAreOneRun_data()
    {
        QTest::addColumn<int>("failAt"); // the staging of a row that fails, 0 for none
        QTest::addColumn<int>("stagedRows");
        QTest::addColumn<int>("created");
        QTest::addColumn<int>("errors");
        // The middle line has no code. It is refused and reported, while the lines before and
        // after it each create a product and a staged row.
        QTest::newRow("a refused row among three") << 0 << 2 << 2 << 1;
        // The refused middle line never gets as far as staging, so the second insert belongs to
        // the third line. By then the products of the first and third lines exist and one row is
        // staged, and all of it must be undone.
        QTest::newRow("a failure at the third row, after its product") << 2 << 0 << 0 << 0;
    }
    void importRowsAreOneRun()
    {
        QFETCH(int, failAt);
        QFETCH(int, stagedRows);
        QFETCH(int, created);
        QFETCH(int, errors);
        f.db().exec(QStringLiteral("DELETE FROM ImportProductsToVouchers"));
        const QStringList lines{QStringLiteral("1####RUN-1##F##Πρώτο####2##10,50##0####12,60##3,02##19,90##"), QStringLiteral("1####"),
                                QStringLiteral("1####RUN-2##F##Δεύτερο####2##10,50##0####12,60##3,02##19,90##")};
        int calls = 0;
        // The hook sees each command and throws at the chosen insert into the staging table. The
        // count goes up only when the first two conditions hold, because && stops early; with
        // failAt at 0 it never matches, as the count starts from 1.
        f.db().onCommand = [&](const QString &name, const Binds &, bool procedure) {
            if (!procedure && name.startsWith(QLatin1String("INSERT INTO ImportProductsToVouchers")) && ++calls == failAt)
                throw DbError(DbError::Kind::Statement, QStringLiteral("injected"));
        };
        // QCOMPARE returns from the function when it fails, so the cleaning up sits in a guard.
        // The hook goes first: it refers to local variables of this function and must not outlive
        // them on the shared connection.
        auto reset = qScopeGuard([this] {
            f.db().onCommand = nullptr;
            f.db().exec(QStringLiteral("DELETE FROM ImportProductsToVouchers"));
            f.db().exec(QStringLiteral("DELETE FROM Products WHERE product_code LIKE 'RUN-%'"));
        });
        // When the import throws, the assignment does not happen and r stays empty. That is why
        // the failing row expects 0 errors: a database failure comes out as an exception and not
        // as a list of refused rows.
        SheetImport r;
        bool failed = false;
        try {
            r = importLines(f.db(), f.a.user, f.a.company, lines);
        } catch (const DbError &) {
            failed = true;
        }
        QCOMPARE(failed, failAt > 0);
        QCOMPARE(r.errors.size(), errors);
        QCOMPARE(staged(), stagedRows);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_code LIKE 'RUN-%'")), created);
    }

    // A sheet in one call gives what its rows give one call each: the same products (codes,
    // titles, prices, defaults, barcodes from the numbering), the same staged rows and the
    // same refused rows. Each row: code, title, quantity, retail price.
    void aSheetInOneCallIsItsRowsOneByOne_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("width");    // digits of the barcode numbering, 0 for none
        QTest::addColumn<int>("lastUsed"); // its counter before the sheet
        QTest::addColumn<QList<int>>("refused"); // rows, from 0
        QTest::addColumn<QString>("firstBarcode");
        // Builds one import line; row("D-1", "2", "19,90") has the code D-1, the second code
        // F-D-1, quantity 2 and retail price 19,90. The arg() with several strings fills the
        // places in one pass, so a % inside a value would not be taken for a place.
        auto row = [](const QString &code, const char *quantity, const char *retail) {
            return QStringLiteral("1####%1##F-%1##Είδος %1####%2##10,50##0####12,60##3,02##%3##").arg(code, QString::fromUtf8(quantity), QString::fromUtf8(retail));
        };
        QTest::newRow("a new code twice") << QStringList{row("D-1", "2", "19,90"), row("D-1", "3", "24,90")} << 0 << 0 << QList<int>{} << "";
        // Row 1 has no code and row 2 has a word where the quantity should be. Both are refused,
        // and the row after them must still go in.
        QTest::newRow("refused rows in the middle") << QStringList{row("D-1", "2", "19,90"), QStringLiteral("1####"), row("D-2", "δύο", "1"), row("D-3", "1", "2")} << 0
                                                    << 0 << QList<int>{1, 2} << "";
        QTest::newRow("an existing code twice") << QStringList{row("1001", "1", "7,00"), row("D-1", "1", "1"), row("1001", "4", "7,50")} << 0 << 0 << QList<int>{}
                                                << "";
        // Two digits with 97 used leave 98 and 99. D-1 takes PR98 and D-2 takes PR99; 1002 exists
        // and needs no number; D-3 (row 3) and D-4 (row 5) find none and are refused. The second
        // D-1 in row 4 passes, because its product was made by row 0.
        QTest::newRow("over the end of the numbering")
            << QStringList{row("D-1", "1", "1"), row("D-2", "1", "1"), row("1002", "1", "1"), row("D-3", "1", "1"), row("D-1", "2", "3"), row("D-4", "1", "1")} << 2
            << 97 << QList<int>{3, 5} << "PR98";
        // 150 new codes twice each, then the three existing ones: more codes than one read
        // takes, and the numbering runs out after 99 of the new codes.
        QStringList lines;
        QList<int> refused;
        // Three digits with 900 used leave 901 to 999, which is 99 numbers, so L-0 to L-98 get
        // one. L-99 to L-149 are refused both times round: 51 codes twice make 102 refused rows,
        // and 201 of the 303 rows are staged.
        for (int i = 0; i < 300; ++i) {
            lines << row(QStringLiteral("L-%1").arg(i % 150), "1", "2");
            if (i % 150 >= 99)
                refused << i;
        }
        lines << row("1001", "1", "1") << row("1003", "2", "1") << row("1002", "3", "1");
        QTest::newRow("a long sheet over the end of the numbering") << lines << 3 << 900 << refused << "PR901";
    }
    void aSheetInOneCallIsItsRowsOneByOne()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, width);
        QFETCH(int, lastUsed);
        QFETCH(QList<int>, refused);
        QFETCH(QString, firstBarcode);
        // The defaults for the VAT rate and the category of a new product are set for the user, so
        // the comparison also covers whether the import in one call applies them as the single
        // rows do.
        test::setUserParameter(f.db(), f.a.company, f.a.user, QStringLiteral("DefaultVatstate_ID"), QString::number(f.vat24));
        test::setUserParameter(f.db(), f.a.company, f.a.user, QStringLiteral("ImportProductCategory_ID"), QString::number(f.category13));
        qint64 series = 0;
        // The numbering has two fields, the fixed text PR and a running number of the given width,
        // so width 2 after 97 gives PR98. With width 0 there is no series and no parameter, and
        // series stays 0.
        if (width > 0) {
            series = f.db().scalar(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title, Code_Type, Code_LastUsed) VALUES (:c, 'Barcodes', 2, :n)"
                                                  " RETURNING Code_ID"),
                                   {{QStringLiteral("c"), f.a.company}, {QStringLiteral("n"), lastUsed}})
                         .toLongLong();
            f.db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName, CodeDetail_FieldLength,"
                                       " CodeDetail_FieldType, CodeDetail_FieldChar) VALUES (:id, 1, 'Πρόθεμα', 2, 'Κείμενο', 'PR')"),
                        {{QStringLiteral("id"), series}});
            f.db().exec(QStringLiteral("INSERT INTO codesDetails (CodeDetail_Code_ID, CodeDetail_FieldOrder, CodeDetail_FieldName, CodeDetail_FieldLength,"
                                       " CodeDetail_FieldType) VALUES (:id, 2, 'Αριθμός', :w, 'Αυτόματη Αρίθμηση')"),
                        {{QStringLiteral("id"), series}, {QStringLiteral("w"), width}});
            test::setUserParameter(f.db(), f.a.company, f.a.user, QStringLiteral("BarCodeForNewProduct"), QString::number(series));
        }
        // Products made by the import have higher ids than this one. It serves to count them in
        // state() and to delete them between the two runs.
        const qint64 before = f.db().scalar(QStringLiteral("SELECT MAX(product_id) FROM Products")).toLongLong();
        // Every staged row with its product, the products made, the counter and the fixture's prices.
        auto state = [&] {
            QStringList out;
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT p.product_company_id, p.product_code, p.product_title, p.product_typos, p.Product_SupplierBarCode,"
                                                      " p.Product_BarCode, p.product_measures_id, p.product_vatstate_id, p.product_productcategory_id,"
                                                      " p.product_priceLianikhs, p.product_priceXodrikhs, s.ImportProductToVoucher_quantity,"
                                                      " s.ImportProductToVoucher_Price, s.ImportProductToVoucher_Discount"
                                                      " FROM ImportProductsToVouchers s JOIN Products p ON p.product_id = s.ImportProductToVoucher_product_id"
                                                      " WHERE s.ImportProductToVoucher_user_id = :u ORDER BY s.ImportProductToVoucher_id"),
                                       {{QStringLiteral("u"), f.a.user}});
            while (q.next()) {
                QStringList r;
                // NULL is written out as a word, since it would otherwise look the same as an
                // empty text. The five numeric columns after these go through Money, so that two
                // spellings of one amount compare equal.
                for (int c = 0; c < 9; ++c)
                    r << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
                for (int c = 9; c < 14; ++c)
                    r << Money::fromVariant(q.value(c)).toString();
                out << r.join(u'|');
            }
            out << QStringLiteral("made %1").arg(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id > :b"), {{QStringLiteral("b"), before}}));
            out << QStringLiteral("counter %1").arg(f.db().scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), series}}).toString());
            // These three prices must remain the last entries of the list, because the undo step
            // further down takes them from its end.
            for (qint64 p : {f.p1, f.p2, f.p3})
                out << Money::fromVariant(f.db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}}))
                           .toString();
            return out;
        };
        const QStringList start = state();
        QList<int> oneByOne;
        QStringList errors;
        for (int i = 0; i < lines.size(); ++i) {
            // The first run, one call per row. Anything but 1 is a refusal, and the message is put
            // together in the same form that importLines() reports, down to the two blanks before
            // the line, so that the two lists can be compared as they are.
            const int r = proc::Custom_PelvaneVoucherImport(f.db(), {.Company_id = f.a.company, .User_id = f.a.user, .LINE = lines.at(i)}).returnValue;
            if (r != 1) {
                oneByOne << i;
                errors << QStringLiteral("ERROR : %1  ").arg(r) + lines.at(i);
            }
        }
        QCOMPARE(oneByOne, refused);
        const QStringList expected = state();
        // The first entry is the first staged row, and field 5, counted from 0, is the barcode of
        // its product. This ties the result to the numbering; without it two runs that were wrong
        // in the same way would agree.
        if (!firstBarcode.isEmpty())
            QCOMPARE(expected.first().section(u'|', 5, 5), firstBarcode);
        // Undone, then the whole sheet in one call.
        f.db().exec(QStringLiteral("DELETE FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :u"), {{QStringLiteral("u"), f.a.user}});
        f.db().exec(QStringLiteral("DELETE FROM Products WHERE product_id > :b"), {{QStringLiteral("b"), before}});
        // The counter goes back as well, or the second run would draw later numbers, or none, and
        // could not give the same barcodes.
        f.db().exec(QStringLiteral("UPDATE codes SET Code_LastUsed = :n WHERE Code_ID = :id"), {{QStringLiteral("n"), lastUsed}, {QStringLiteral("id"), series}});
        const QStringList prices = start.mid(start.size() - 3);
        const qint64 own[] = {f.p1, f.p2, f.p3};
        // A row for an existing code overwrites the retail price of that product, so the prices of
        // the fixture's own products are put back from the state saved at the start.
        for (int i = 0; i < 3; ++i)
            f.db().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = :r WHERE product_id = :p"),
                        {{QStringLiteral("r"), Money::fromString(prices.at(i)).toVariant()}, {QStringLiteral("p"), own[i]}});
        // The undo has to be complete before the second run. A remainder of the first one could
        // make the comparison below fail, or hide a difference.
        QCOMPARE(state(), start);
        const SheetImport r = importLines(f.db(), f.a.user, f.a.company, lines);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.staged, int(lines.size() - refused.size()));
        QCOMPARE(state(), expected);
    }

    // The line stops after its first two fields, so there is no code to find or create a product
    // by. The answer is -1 and nothing is staged.
    void aRowWithoutACodeIsReported()
    {
        const int r = proc::Custom_PelvaneVoucherImport(f.db(), {.Company_id = f.a.company, .User_id = f.a.user, .LINE = QStringLiteral("1####")}).returnValue;
        QCOMPARE(r, -1);
        QCOMPARE(staged(), 0);
    }

    void importedPricesAreKeptOnlyAfterASpreadsheet_data()
    {
        QTest::addColumn<bool>("fromText");
        QTest::addColumn<QString>("price");
        QTest::newRow("spreadsheet: imported price") << true << "3.75";
        QTest::newRow("list: the code's retail price") << false << "5.20";
    }
    void importedPricesAreKeptOnlyAfterASpreadsheet()
    {
        QFETCH(bool, fromText);
        QFETCH(QString, price);
        Session s = session();
        DocumentSession doc(f.db(), s, 1, StateNew);
        // Answers the question about recovering lines with no, so that the document starts without
        // leftovers and the test does not wait for a user.
        doc.askRecoverLines = [] { return false; };
        doc.loadCodes();
        doc.formInit();
        QVERIFY(doc.chooseCode(f.salesCode));
        QVERIFY(doc.setCustomerById(f.customer));
        // Code 1002, quantity 4 and price 3,75, with no sale price at the end. The import
        // therefore sets the retail price of the product to 0, which the update below replaces.
        proc::Custom_PelvaneVoucherImport(f.db(), {.Company_id = f.a.company, .User_id = f.a.user, .LINE = QStringLiteral("1####1002####Καφές####4##3,75##0##")});
        QCOMPARE(proc::VouchersDetailsTempImportProductsToVouchers(f.db(), {.User_id = f.a.user, .Scratch_Key = kKey}).returnValue, 1);
        // The retail price the row gave the product (an empty sale price: 0) is put back,
        // so the level's price is the catalogue's.
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = 5.20 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        // The staged line is the same in both rows; the call that follows decides the price. After
        // a spreadsheet the 3.75 of the row stays, while after a list the price is taken again
        // from the product, 5.20. Quantity and VAT rate come out the same either way.
        fromText ? doc.SetAllAfterImport() : doc.SetAllAfterBarcodes();
        QCOMPARE(doc.productLineCount(), 1);
        const SessionLine &l = doc.lines().at(0);
        QCOMPARE(l.calc.VoucherDetail_ProductPrice, Money::fromString(price));
        QCOMPARE(l.calc.VoucherDetail_Quantity, Money(4));
        QCOMPARE(l.calc.VoucherDetail_VatState_id, f.vat24);
        QVERIFY(!l.calc.VoucherDetail_FinalPrice.isZero());
    }

    // ---------------------------------------------------------------- supplier invoices

    void invoiceLinesAreFiltered_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("passes");
        // Lines of one or two characters pass whatever they hold, and a leading blank counts as a
        // character. A longer line has to start suitably: 0 passes and a letter does not. An empty
        // line never passes.
        QTest::newRow("two characters") << "12" << true;
        QTest::newRow("two letters") << "A1" << true;
        QTest::newRow("a longer line starting with a letter") << "ABCD 12" << false;
        QTest::newRow("a longer line starting with 0") << "0123 ΣΚΕΛΕΤΟΣ" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank before one character") << " 1" << true;
    }
    void invoiceLinesAreFiltered()
    {
        QFETCH(QString, line);
        QFETCH(bool, passes);
        QCOMPARE(invoiceLinePasses(line), passes);
    }

    void anInvoiceWithoutItsLayoutIsRefused()
    {
        QString error;
        const QStringList lines = readInvoiceLines(fixture("supplier_invoice.txt"), &error);
        QVERIFY(error.isEmpty());
        QVERIFY(lines.contains(QStringLiteral("0001 ΣΚΕΛΕΤΟΣ RB 2140 2 45,00"))); // read as Windows-1253
        // The same text is offered to each supplier's parser and none may accept it. The error is
        // cleared every time, so that the message checked is the one this parser wrote.
        for (const SupplierParser &p : supplierParsers()) {
            error.clear();
            QVERIFY(!parseInvoice(f.db(), f.a.user, f.a.company, p, lines, &error));
            // The message has to name the supplier. The name is cut out of the caption by dropping
            // its first 4 and last 2 characters, so a caption of another shape would need another
            // cut here.
            QVERIFY2(error.contains(p.caption.mid(4, p.caption.size() - 6)), qPrintable(error));
        }
        QCOMPARE(staged(), 0);
    }

    // ---------------------------------------------------------------- the optical matrix

    void matrixRowsFillFromTheFirstEmptyLine_data()
    {
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::newRow("three rows from line 5") << 4 << 6 << 3 << 10;
        // The document has 2 + 3 = 5 lines. Three rows fill the free ones and the other two are
        // added at the end, which makes 7.
        QTest::newRow("five rows into three empty lines") << 2 << 3 << 5 << 7;
    }
    void matrixRowsFillFromTheFirstEmptyLine()
    {
        QFETCH(int, filled);
        QFETCH(int, blank);
        QFETCH(int, rows);
        QFETCH(int, total);
        Session s = session();
        lines(filled, blank);
        const QList<qint64> before = lineProducts().mid(0, filled);
        const qint64 type = lensType();
        QList<MatrixRow> matrix;
        for (int i = 0; i < rows; ++i) {
            MatrixRow r;
            r.category = 1;
            r.manufacturerType = type;
            // A different sphere in every row makes every row a different lens. That is why the
            // number of products of this type must equal the number of rows; equal rows would
            // share one product.
            r.sphere = 0.25 * i;
            r.cylinder = -0.5;
            r.axis = 90;
            r.diameter = 65;
            r.side = i % 2 ? QStringLiteral("L") : QStringLiteral("R");
            r.quantity = 1;
            r.retail = Money(40);
            matrix << r;
        }
        // The category id the matrix names must be the company's (the lens kinds are 1 and 2).
        f.db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"), {{QStringLiteral("c"), f.a.company}});
        QCOMPARE(OpticalMatrix(f.db(), s).insert(matrix), rows);
        const QList<qint64> after = lineProducts();
        QCOMPARE(after.size(), total);
        QCOMPARE(after.mid(0, filled), before);
        // The rows must follow the filled lines without a gap, and whatever lies behind them must
        // still be free. Together the two loops cover every line after the original ones.
        for (int i = filled; i < filled + rows; ++i)
            QVERIFY2(after.at(i) > 0, qPrintable(QString::number(i)));
        for (int i = filled + rows; i < after.size(); ++i)
            QCOMPARE(after.at(i), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_manufacturerType_id = :t"), {{QStringLiteral("t"), type}}), rows);
    }

    void aLensRowUsesOnlyTheLensValues()
    {
        const qint64 type = lensType();
        f.db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"), {{QStringLiteral("c"), f.a.company}});
        // Passes the values of both kinds of lens every time and changes just the category. The
        // category thus decides which set is stored, and the other must stay NULL, as the check of
        // the contact lens sphere on the first product shows.
        auto make = [&](int category) {
            return proc::Voucher_ProductManipulation(f.db(), {.User_id = f.a.user, .ManufacturerType_id = type, .Category_id = category,
                                                              .Fakoi_Sphere = 1.25, .Fakoi_Cylinder = -0.75, .Fakoi_Axis = 180.0,
                                                              .FakoiEpafhs_Sphere = -3.0, .FakoiEpafhs_Kabylothta = 8.6, .Product_RL = QStringLiteral("R")})
                .output(QStringLiteral("@Product_ID"))
                .toLongLong();
        };
        const qint64 lens = make(1), contact = make(2);
        QVERIFY(lens > 0 && contact > 0 && lens != contact);
        QCOMPARE(make(1), lens); // the same lens again: the same product
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_fakoi_sphere, product_fakoiEpafhs_sphere, product_productcategory_id FROM Products WHERE product_id = :p"),
                                   {{QStringLiteral("p"), lens}});
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(0)), Money::fromString(QStringLiteral("1.25")));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toLongLong(), 1);
    }

    void twoConnectionsCreatingOneLensGetOneProduct()
    {
        const qint64 type = lensType();
        f.db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"), {{QStringLiteral("c"), f.a.company}});
        std::atomic<int> ready{0};
        qint64 ids[2] = {0, 0};
        QString errors[2];
        QList<QThread *> threads;
        // Each thread opens its own connection, as Qt does not allow one to be shared between
        // threads. The loop on ready holds both back until both are connected, so that the two
        // calls overlap and really compete to create the lens.
        for (int t = 0; t < 2; ++t) {
            threads << QThread::create([&, t] {
                try {
                    auto db = f.tdb->connect();
                    ++ready;
                    while (ready < 2)
                        QThread::yieldCurrentThread();
                    ids[t] = proc::Voucher_ProductManipulation(*db, {.User_id = f.a.user, .ManufacturerType_id = type, .Category_id = 1,
                                                                     .Fakoi_Sphere = -2.0, .Fakoi_diametros = 70.0, .Product_RL = QStringLiteral("L")})
                                 .output(QStringLiteral("@Product_ID"))
                                 .toLongLong();
                } catch (const DbError &e) {
                    // An exception must not leave the thread function, so its message is kept for
                    // the main thread to report. Each thread writes to its own element of ids and
                    // errors, and therefore no lock is needed.
                    errors[t] = e.message();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            // The results may be read only after wait() has returned for both threads, and the
            // arrays the threads write to live in this function, so it must not end before them.
            t->wait();
            delete t;
        }
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
        QVERIFY(ids[0] > 0);
        QCOMPARE(ids[1], ids[0]);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_manufacturerType_id = :t"), {{QStringLiteral("t"), type}}), 1);
    }

    void matrixDescriptionsFollowTheUsersRule_data()
    {
        QTest::addColumn<QString>("rule");
        // The product title is made during the insert and is not known here, so {t} holds its
        // place until the test has read it from the database.
        QTest::addColumn<QString>("expected"); // {t} the product title
        QTest::newRow("1 title") << "1" << "{t}";
        // Category, type and title are joined with slashes. The free field is empty and leaves no
        // doubled slash behind.
        QTest::newRow("3 empty free field") << "3" << "Φακοί/Hilux 1.5/{t}";
        QTest::newRow("4 type and title") << "4" << "Hilux 1.5/{t}";
    }
    void matrixDescriptionsFollowTheUsersRule()
    {
        QFETCH(QString, rule);
        QFETCH(QString, expected);
        Session s = session();
        s.VoucherProductDescriptionDefault = rule;
        lines(0, 2);
        const qint64 type = lensType();
        f.db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c, productcategory_title = 'Φακοί' WHERE productcategory_id = 1"),
                    {{QStringLiteral("c"), f.a.company}});
        MatrixRow r;
        r.manufacturerType = type;
        r.sphere = 2;
        r.quantity = 2;
        QCOMPARE(OpticalMatrix(f.db(), s).insert({r}), 1);
        const QString title = f.db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_manufacturerType_id = :t"), {{QStringLiteral("t"), type}}).toString();
        QVERIFY(!title.isEmpty());
        // Of the two lines one received the product and the other is still free, so the condition
        // on the product id finds a single description.
        const QString description = f.db().scalar(QStringLiteral("SELECT voucherdetail_productdescription FROM VouchersDetailsTemp WHERE voucherdetail_product_id > 0")).toString();
        // replace() changes the string it is called on, so it works on a copy and the expected
        // text stays as it was fetched.
        QCOMPARE(description, QString(expected).replace(QStringLiteral("{t}"), title));
        // Besides the document line, the insert leaves a row for the user in VouchersProducts. It
        // stays there until clear() removes it.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersProducts WHERE VoucherProduct_user_id = :u"), {{QStringLiteral("u"), f.a.user}}), 1);
        OpticalMatrix(f.db(), s).clear();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersProducts WHERE VoucherProduct_user_id = :u"), {{QStringLiteral("u"), f.a.user}}), 0);
    }
};

// The test class with its Q_OBJECT is declared in a .cpp file, so the output of moc has to be
// included here, after the class is complete; without it the meta-object code would be missing
// when linking.
KOVIRA_DB_TEST_MAIN(TestLineImports)
#include "tdb_line_imports.moc"
