// The barcode and picture objects of the band engine: a barcode printed to a PDF is read back
// from the page image by zbarimg; a picture from a column fills its box; a broken one prints an
// empty box and is reported, and a layout without the new kinds still loads.
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportGraphics.h"
#include "reports/model/ReportTemplate.h"
#include "tests/support/PdfImage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::report;

namespace {

// The detail band is 50 mm high because the 60 mm page loses 5 mm at the top and bottom, so one
// data row makes exactly one page. Object rectangles are in millimetres from the margin corner, so
// an object at (5, 5) lands at (10, 10) on the page.
ReportTemplate page(const QList<ReportObject> &objects)
{
    ReportTemplate t;
    t.name = QStringLiteral("graphics");
    // ExactMatch keeps the custom 100 x 60 mm size from being snapped to a standard paper size
    // that is merely close.
    t.pageSize = QPageSize(QSizeF(100, 60), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    t.margins = QMarginsF(5, 5, 5, 5);
    ReportBand detail;
    detail.kind = ReportBand::Kind::Detail;
    detail.height = 50;
    detail.objects = objects;
    t.bands << detail;
    return t;
}

// The field doubles as the object's name, so the round-trip test can find an object again by the
// same string it was made with.
ReportObject object(ReportObject::Kind kind, const QString &field, const QRectF &rect)
{
    ReportObject o;
    o.kind = kind;
    o.field = field;
    o.name = field;
    o.rect = rect;
    return o;
}


// 120 x 60 pixels has the same 2:1 shape as the 40 x 20 mm box it is drawn in, so a scale that
// keeps proportions still covers the whole box.
QByteArray solidLogo() { return test::solidImageBytes(120, 60, Qt::darkBlue); }

} // namespace

// The drawing tests put one object on a page with a single data row, render it, and only then read
// problems(), because a fault in the data shows up while drawing. The last three tests go through
// ReportTemplate::parse alone and draw nothing.
class TestReportGraphics : public QObject {
    Q_OBJECT
private slots:
    void barcodeReadsBack_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("read");
        // The empty symbology covers a barcode object that names none: it must still print
        // something readable.
        QTest::newRow("code128") << QString() << QStringLiteral("CUST-000123") << QStringLiteral("CUST-000123");
        // Thirteen digits is an odd count. Code 128 can pack digits in pairs, so the one left over
        // must come back neither dropped nor padded.
        QTest::newRow("code128 digits") << QStringLiteral("code128") << QStringLiteral("2000001234567") << QStringLiteral("2000001234567");
        // Twelve digits: zint adds the check digit.
        QTest::newRow("ean13 twelve") << QStringLiteral("ean13") << QStringLiteral("520123456789") << QStringLiteral("5201234567894");
        QTest::newRow("ean13") << QStringLiteral("ean13") << QStringLiteral("5201234567894") << QStringLiteral("5201234567894");
    }
    void barcodeReadsBack()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(QString, read);
        ReportObject bc = object(ReportObject::Kind::Barcode, QStringLiteral("customer_barcode"), QRectF(5, 5, 80, 25));
        bc.symbology = symbology;
        // The nested braces are, from the outside in, the list of rows, one row's map, and its key
        // and value.
        ReportDocument doc(page({bc}), ReportData{ReportTable::fromMaps({{{QStringLiteral("customer_barcode"), data}}}), {}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bc.pdf"));
        QString error;
        QVERIFY2(doc.exportPdf(pdf, &error), qPrintable(error));
        QVERIFY(doc.problems().isEmpty());
        // Comparing with a one-item list also fails when the page holds a second barcode or none.
        QCOMPARE(test::pdfBarcodes(pdf), QStringList{read});
    }

    void badBarcodePrintsNothingAndIsReported_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::newRow("ean13 letters") << QStringLiteral("ean13") << QStringLiteral("ABC");
        // The first twelve digits need check digit 4: 25 from the odd places plus 3 x 27 from the
        // even ones is 106, and 4 more reaches 110. The final 1 therefore contradicts them.
        QTest::newRow("ean13 wrong check") << QStringLiteral("ean13") << QStringLiteral("5201234567891");
        QTest::newRow("ean13 short") << QStringLiteral("ean13") << QStringLiteral("52012");
    }
    void badBarcodePrintsNothingAndIsReported()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        ReportObject bc = object(ReportObject::Kind::Barcode, QStringLiteral("code"), QRectF(5, 5, 80, 25));
        bc.symbology = symbology;
        ReportDocument doc(page({bc}), ReportData{ReportTable::fromMaps({{{QStringLiteral("code"), data}}}), {}});
        // The same 150 dpi goes to darkPixels below, which needs it to turn millimetres into
        // pixels.
        const QImage image = doc.pageImage(0, 150);
        QCOMPARE(doc.problems().size(), 1);
        // This is the object's box moved by the 5 mm margins. Zero dark pixels means that neither
        // bars nor readable text were printed.
        QCOMPARE(test::darkPixels(image, QRectF(10, 10, 80, 25), 150), 0);
    }

    void pictureFillsItsBox()
    {
        const ReportObject pic = object(ReportObject::Kind::Picture, QStringLiteral("company_LogoSmall"), QRectF(0, 0, 40, 20));
        ReportDocument doc(page({pic}), ReportData{ReportTable::fromMaps({{{QStringLiteral("company_LogoSmall"), solidLogo()}}}), {}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
        QVERIFY(doc.exportPdf(pdf));
        QVERIFY(doc.problems().isEmpty());
        const QImage image = test::pdfPage(pdf);
        // The 2:1 logo fills the 40 x 20 mm box at the margin; outside it the page is white.
        const int dark = test::darkPixels(image, QRectF(6, 6, 38, 18));
        // The measured area is the box less 1 mm on each side. At 300 dpi its 684 square mm hold
        // about 95,400 pixels, so at least some 85,900 must be dark; the slack allows for edges
        // and rounding.
        QVERIFY2(dark > 0.9 * (38 * 18 * (300 / 25.4) * (300 / 25.4)), qPrintable(QString::number(dark)));
        // The box ends at (45, 25) on the page, so this area would catch a picture drawn at its
        // own size or spilling over.
        QCOMPARE(test::darkPixels(image, QRectF(50, 30, 40, 20)), 0);
    }

    void brokenPictureIsAnEmptyBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not an image") << QByteArray("this is not a picture at all");
        // A PNG's signature and header chunk take 33 bytes, so forty bytes can still give a width
        // and height but no complete pixel data.
        QTest::newRow("cut png") << solidLogo().left(40);
        // One pixel over the side limit and only two high, so the image is refused for its width
        // while its area stays small.
        QTest::newRow("too wide") << test::solidImageBytes(MaxPictureSide + 1, 2, Qt::black);
        QTest::newRow("too many bytes") << QByteArray(MaxPictureBytes + 1, 'x');
    }
    void brokenPictureIsAnEmptyBox()
    {
        QFETCH(QByteArray, bytes);
        const ReportObject pic = object(ReportObject::Kind::Picture, QStringLiteral("company_LogoSmall"), QRectF(0, 0, 40, 20));
        ReportDocument doc(page({pic}), ReportData{ReportTable::fromMaps({{{QStringLiteral("company_LogoSmall"), bytes}}}), {}});
        const QImage image = doc.pageImage(0, 150);
        QCOMPARE(doc.problems().size(), 1);
        // The standalone check must agree with the renderer about the same bytes.
        QVERIFY(!pictureProblem(bytes).isEmpty());
        // The box's outline only: its inside stays white.
        QCOMPARE(test::darkPixels(image, QRectF(7, 7, 36, 16), 150), 0);
        // This area reaches 1 mm beyond the box on each side, so it takes in the outline that the
        // inner area leaves out.
        QVERIFY(test::darkPixels(image, QRectF(4, 4, 42, 22), 150) > 0);
    }

    // A null value means the row simply has no picture, which is ordinary data, unlike bytes that
    // can't be decoded.
    void emptyPictureIsNoProblem()
    {
        const ReportObject pic = object(ReportObject::Kind::Picture, QStringLiteral("company_LogoSmall"), QRectF(0, 0, 40, 20));
        ReportDocument doc(page({pic}), ReportData{ReportTable::fromMaps({{{QStringLiteral("company_LogoSmall"), QVariant()}}}), {}});
        // The image is thrown away; the call is here because problems() has nothing to tell before
        // a page is drawn. A low resolution is enough.
        doc.pageImage(0, 72);
        QVERIFY(doc.problems().isEmpty());
    }

    void newKindsRoundTrip()
    {
        ReportObject bc = object(ReportObject::Kind::Barcode, QStringLiteral("customer_barcode"), QRectF(1, 2, 30, 10));
        bc.symbology = QStringLiteral("ean13");
        // False is the opposite of what a layout without the key gets, so a value lost in writing
        // or reading would show.
        bc.showText = false;
        const ReportObject pic = object(ReportObject::Kind::Picture, QStringLiteral("company_LogoSmall"), QRectF(3, 4, 20, 10));
        ReportTemplate read;
        QString error;
        QVERIFY2(ReportTemplate::parse(page({bc, pic}).toJson(), &read, &error), qPrintable(error));
        const ReportObject *b = read.object(QStringLiteral("customer_barcode"));
        const ReportObject *p = read.object(QStringLiteral("company_LogoSmall"));
        // Both lookups are checked before the pointers are followed; they are used only while the
        // parsed template is alive.
        QVERIFY(b && p);
        QCOMPARE(b->kind, ReportObject::Kind::Barcode);
        QCOMPARE(b->symbology, QStringLiteral("ean13"));
        QCOMPARE(b->showText, false);
        QCOMPARE(b->field, QStringLiteral("customer_barcode"));
        QCOMPARE(p->kind, ReportObject::Kind::Picture);
        QCOMPARE(p->rect, QRectF(3, 4, 20, 10));
    }

    void olderLayoutStillLoads()
    {
        // A layout written before the two kinds: no symbology, no showText, only old kinds.
        const QByteArray old = R"({"name": "old", "page": {"size": "A4"}, "bands": [{"type": "detail", "height": 10,
            "objects": [{"type": "label", "text": "Πελάτης", "x": 0, "y": 0, "w": 30, "h": 5},
                        {"type": "field", "field": "customer_code", "x": 30, "y": 0, "w": 30, "h": 5}]}]})";
        ReportTemplate t;
        QString error;
        QVERIFY2(ReportTemplate::parse(old, &t, &error), qPrintable(error));
        QCOMPARE(t.bands.first().objects.size(), 2);
        // The second object is the field, whose missing showText must read as true.
        QCOMPARE(t.bands.first().objects.at(1).showText, true);
    }

    // An unknown symbology stops the whole layout from loading, whereas bad barcode data is
    // reported only when the page is drawn.
    void unknownSymbologyIsRefused()
    {
        const QByteArray text = R"({"bands": [{"type": "detail", "height": 10,
            "objects": [{"type": "barcode", "field": "x", "symbology": "qr", "x": 0, "y": 0, "w": 30, "h": 5}]}]})";
        ReportTemplate t;
        QString error;
        QVERIFY(!ReportTemplate::parse(text, &t, &error));
        // Looking for the value in the message ties the refusal to the symbology and not to some
        // other part of this short layout.
        QVERIFY(error.contains(QStringLiteral("qr")));
    }
};

QTEST_MAIN(TestReportGraphics)
#include "tst_report_graphics.moc"
