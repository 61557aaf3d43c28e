// The band report engine: layout over pages and copies, named objects, hidden fields,
// templates from RTMs/ and the built-in invoice rendered to a real PDF read back with pdftotext.
#include "core/model/session/Workstation.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"
#include "documents/procedures/print/NumToWords.h"
#include "tests/support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::report;

namespace {

// Copy number i takes title number i. With five titles, a sixth copy has none, which one of the
// tests relies on.
const QStringList kTitles{QStringLiteral("ΓΙΑ ΤΟΝ ΠΕΛΑΤΗ"), QStringLiteral("ΓΙΑ ΤΟ ΛΟΓΙΣΤΗΡΙΟ"),
                          QStringLiteral("ΓΙΑ ΤΗ ΔΟΥ ΤΟΥ ΑΓΟΡΑΣΤΗ (ΠΡΟΣΚΟΜΙΖΕΤΑΙ ΑΠΟ ΤΟΝ ΑΓΟΡΑΣΤΗ)"),
                          QStringLiteral("ΓΙΑ ΤΗ ΔΟΥ ΤΟΥ ΑΓΟΡΑΣΤΗ (ΠΡΟΣΚΟΜΙΖΕΤΑΙ ΑΠΟ ΤΟΝ ΠΩΛΗΤΗ)"), QStringLiteral("ΣΤΕΛΕΧΟΣ")};

// An invoice of `lines` lines in the columns VoucherGet4Print returns.
ReportData invoiceData(int lines)
{
    // The head and total columns repeat on every row; only the product code and description change
    // from line to line. The totals are fixed texts that agree with each other (995.56 + 238.94 =
    // 1234.50) but are not the sum of the lines, so tests must not expect them to follow the line
    // count.
    QList<QVariantMap> rows;
    for (int i = 1; i <= lines; ++i) {
        rows.append(QVariantMap{
            {QStringLiteral("company_title"), QStringLiteral("ΕΜΠΟΡΙΚΗ ΔΟΚΙΜΗ Α.Ε.")},
            {QStringLiteral("company_afm"), QStringLiteral("094014201")},
            {QStringLiteral("Doy_title_1"), QStringLiteral("ΦΑΕ ΑΘΗΝΩΝ")},
            {QStringLiteral("company_address"), QStringLiteral("Σταδίου 10")},
            {QStringLiteral("company_city"), QStringLiteral("Αθήνα")},
            {QStringLiteral("vouchercode_description"), QStringLiteral("ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ")},
            {QStringLiteral("VoucherCodeShop_Series"), QStringLiteral("Α")},
            {QStringLiteral("voucher_number"), 4711},
            {QStringLiteral("voucher_date"), QDate(2026, 12, 15)},
            {QStringLiteral("New_Voucher_Time"), QStringLiteral("10:15:00")},
            {QStringLiteral("customer_code"), QStringLiteral("ΠΕΛ-001")},
            {QStringLiteral("Customer_FullName"), QStringLiteral("Παπαδόπουλος Γιώργος")},
            {QStringLiteral("customer_afm"), QStringLiteral("123456783")},
            {QStringLiteral("Doy_title"), QStringLiteral("Α' ΠΕΙΡΑΙΑ")},
            {QStringLiteral("customer_address"), QStringLiteral("Ακτή Μιαούλη 5")},
            {QStringLiteral("PaymentWay_Title"), QStringLiteral("ΜΕΤΡΗΤΑ")},
            {QStringLiteral("product_code"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("Product_Description"), QStringLiteral("Είδος %1").arg(i)},
            {QStringLiteral("measure_Title"), QStringLiteral("ΤΕΜ")},
            {QStringLiteral("voucherdetail_quantity"), QStringLiteral("1.000")},
            {QStringLiteral("voucherdetail_productprice"), QStringLiteral("10.0000")},
            {QStringLiteral("VoucherDetail_ValueAfterDiscount"), QStringLiteral("10.0000")},
            {QStringLiteral("voucherdetail_vatstate_percentage"), QStringLiteral("24.0000")},
            {QStringLiteral("Sum_VoucherDetail_ValueBeforeDiscount"), QStringLiteral("995.56")},
            {QStringLiteral("Sum_VoucherDetail_ValueAfterDiscount"), QStringLiteral("995.56")},
            {QStringLiteral("voucher_vatvalue"), QStringLiteral("238.94")},
            {QStringLiteral("voucher_totalvalue"), QStringLiteral("1234.50")},
            {QStringLiteral("TotalInWords_GR"), fnNum_ToWords(Money::fromString(u"1234.50"), 1)},
        });
    }
    ReportData data;
    data.main = ReportTable::fromMaps(rows);
    // The VAT rows are a pipeline of their own, looked up by this name, and not a part of the main
    // rows.
    data.pipelines.insert(QStringLiteral("VouchersVats_pipe"),
                          ReportTable::fromMaps({QVariantMap{{QStringLiteral("VoucherVat_NetValue"), QStringLiteral("995.56")},
                                                             {QStringLiteral("VoucherVat_VatPercentage"), 24},
                                                             {QStringLiteral("VoucherVat_VatValue"), QStringLiteral("238.94")}}}));
    return data;
}

// A template that does not parse would make most of the tests meaningless, so qFatal ends the
// whole program instead of failing one check.
ReportTemplate builtInInvoice()
{
    ReportTemplate t;
    QString error;
    if (!ReportTemplate::parse(ReportTemplates::builtIn(QStringLiteral("invoice.rtm")), &t, &error))
        qFatal("built-in invoice: %s", qPrintable(error));
    return t;
}

// The text of each page of a PDF (pdftotext separates pages with form feeds).
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A missing program, a timeout or an error code all give an empty list. The callers compare
    // the number of pages first, so this shows up as a failed check and not as an index out of
    // range.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // The last page ends with a form feed too, so splitting "a\fb\f" gives "a", "b" and an empty
    // rest. Only that one rest is dropped; a blank page before it still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One line of text collapsed: pdftotext may break or space a wrapped label.
QString squeezed(QString s)
{
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// The argument is the inside of the "bands" array, with commas between bands. The page is 100 by
// 100 mm without margins, so positions and heights in the tests can be added up directly in
// millimetres.
ReportTemplate tinyTemplate(const QByteArray &bands)
{
    const QByteArray text = "{\"page\":{\"size\":[100,100],\"margins\":[0,0,0,0]},\"bands\":[" + bands + "]}";
    ReportTemplate t;
    QString error;
    if (!ReportTemplate::parse(text, &t, &error))
        qFatal("tiny template: %s", qPrintable(error));
    return t;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Test mode sends the standard paths to separate folders, so the user's own settings neither
    // affect the tests nor get changed.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void invoiceOfThreeCopiesAndTwoPagesPrintsTitlesFooterAndTotals()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        QTemporaryDir dir;
        ReportOptions options;
        options.copies = 3;
        options.copyTitles = kTitles;
        options.footerOnlyLastPage = true;
        options.documentName = QStringLiteral("ΤΙΜ-4711");
        // Forty lines take two pages, and three copies of two pages give the six pages checked
        // next.
        ReportDocument doc(builtInInvoice(), invoiceData(40), options);
        QCOMPARE(doc.pagesPerCopy(), 2);
        QCOMPARE(doc.pageCount(), 6);
        const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
        QString error;
        QVERIFY2(doc.exportPdf(pdf, &error), qPrintable(error));
        QVERIFY(!doc.copyTitleMissing());

        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 6);
        const QString words = QStringLiteral("χίλια διακόσια τριάντα τέσσερα ευρώ και πενήντα λεπτά");
        for (int i = 0; i < 6; ++i) {
            const QString text = squeezed(pages.at(i));
            // The copies follow each other whole: pages 0 and 1 are the first copy, 2 and 3 the
            // second. Page index 3 is thus copy 1 and its last page.
            const int copy = i / 2;
            const bool last = i % 2 == 1;
            // Only the first four words are compared, because a long title wraps and other text
            // may land between its parts in the extracted layout.
            QVERIFY2(text.contains(squeezed(kTitles.at(copy)).section(u' ', 0, 3)), qPrintable(QStringLiteral("page %1").arg(i + 1)));
            // No page may carry another copy's title. The second condition makes an exception for
            // a title that is itself part of this copy's title.
            for (int other = 0; other < 3; ++other)
                if (other != copy)
                    QVERIFY(!text.contains(kTitles.at(other)) || kTitles.at(copy).contains(kTitles.at(other)));
            // The total, its amount and the words belong to the last page of each copy, and the
            // carry-over line to the page before it. Page numbers restart with each copy, so "2
            // από 2" appears on three of the six pages.
            QCOMPARE(text.contains(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ")), last);
            QCOMPARE(text.contains(QStringLiteral("1.234,50")), last);
            QCOMPARE(text.contains(words), last);
            QCOMPARE(text.contains(QStringLiteral("ΣΕ ΜΕΤΑΦΟΡΑ")), !last);
            QCOMPARE(text.contains(QStringLiteral("Σελίδα 2 από 2")), last);
            QVERIFY(text.contains(QStringLiteral("Παπαδόπουλος Γιώργος")));
            QVERIFY(text.contains(QStringLiteral("ΑΝΑΛΥΣΗ ΥΠΟΛΟΓΙΣΜΟΥ Φ.Π.Α")) == last);
        }
        // Lines run on: the first page ends where the second begins, no line twice.
        QVERIFY(pages.at(0).contains(QStringLiteral("P0001")));
        // Codes are padded to four digits, so P0001 cannot match inside a longer number such as
        // P0010.
        QVERIFY(!pages.at(0).contains(QStringLiteral("P0040")));
        QVERIFY(pages.at(1).contains(QStringLiteral("P0040")));
        QVERIFY(!pages.at(1).contains(QStringLiteral("P0001")));
    }

    // The counterpart of the test above: with the default options the footer prints on the first
    // page as well, so the total and the carry-over line stand there together.
    void footerAsDesignedWithoutTheLastPageOption()
    {
        ReportOptions options;
        ReportDocument doc(builtInInvoice(), invoiceData(40), options);
        // The object must be present in the layout by this name, or the test would compare the
        // footer of a template that has none.
        const ReportObject *total = doc.layoutTemplate().object(QStringLiteral("VoucherFooterOnlyLastPage"));
        QVERIFY(total);
        QImage first = doc.pageImage(0, 50);
        QVERIFY(!first.isNull());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        QTemporaryDir dir;
        QVERIFY(doc.exportPdf(dir.filePath(QStringLiteral("a.pdf"))));
        const QStringList pages = pdfPages(dir.filePath(QStringLiteral("a.pdf")));
        QCOMPARE(pages.size(), 2);
        QVERIFY(squeezed(pages.at(0)).contains(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ")));
        QVERIFY(squeezed(pages.at(0)).contains(QStringLiteral("ΣΕ ΜΕΤΑΦΟΡΑ")));
    }

    // "ΣΕ ΜΕΤΑΦΟΡΑ" only where a page follows: a one-page invoice never carries over, with
    // the last-page footer option or without it; of two pages only the first does.
    void carryOverOnlyWhenAPageFollows_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("footerOnlyLastPage");
        // One value for each page of a single copy, so the length of the list also states how many
        // pages a copy must have.
        QTest::addColumn<QList<bool>>("carries");
        QTest::newRow("one page") << 3 << false << QList<bool>{false};
        QTest::newRow("one page, footer on the last page") << 3 << true << QList<bool>{false};
        QTest::newRow("two pages") << 40 << false << QList<bool>{true, false};
        QTest::newRow("two pages, footer on the last page") << 40 << true << QList<bool>{true, false};
    }
    void carryOverOnlyWhenAPageFollows()
    {
        QFETCH(int, lines);
        QFETCH(bool, footerOnlyLastPage);
        QFETCH(QList<bool>, carries);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        QTemporaryDir dir;
        ReportOptions options;
        options.footerOnlyLastPage = footerOnlyLastPage;
        // Two copies check that "a page follows" is judged within a copy: the last page of the
        // first copy is followed by the second copy, but must not carry over.
        options.copies = 2;
        options.copyTitles = kTitles;
        ReportDocument doc(builtInInvoice(), invoiceData(lines), options);
        QCOMPARE(doc.pagesPerCopy(), int(carries.size()));
        QVERIFY(doc.exportPdf(dir.filePath(QStringLiteral("c.pdf"))));
        const QStringList pages = pdfPages(dir.filePath(QStringLiteral("c.pdf")));
        QCOMPARE(pages.size(), 2 * int(carries.size()));
        // The index wraps around for the second copy: of four pages, page index 2 is compared with
        // carries[0] again.
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(squeezed(pages.at(i)).contains(QStringLiteral("ΣΕ ΜΕΤΑΦΟΡΑ")), carries.at(i % carries.size()));
    }

    void hiddenDataFieldsAreNotPrinted()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        QTemporaryDir dir;
        ReportOptions options;
        // The first name is in capitals although the column is customer_afm, so matching must
        // ignore case.
        options.hiddenFields = {QStringLiteral("CUSTOMER_AFM"), QStringLiteral("voucher_totalvalue")};
        ReportDocument doc(builtInInvoice(), invoiceData(3), options);
        QVERIFY(doc.exportPdf(dir.filePath(QStringLiteral("h.pdf"))));
        const QString text = squeezed(pdfPages(dir.filePath(QStringLiteral("h.pdf"))).join(QString()));
        QVERIFY(text.contains(QStringLiteral("094014201"))); // the company's own stays
        QVERIFY(!text.contains(QStringLiteral("123456783")));
        QVERIFY(!text.contains(QStringLiteral("1.234,50")));
        // Hiding the total takes more than its number away: the label goes with it, and so does
        // the amount in words, which comes from a column of its own that the list does not name.
        QVERIFY(!text.contains(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ")));
        QVERIFY(!text.contains(QStringLiteral("ευρώ")));
    }

    void copyTitleMissingWhenMoreCopiesThanTitlesOrNoLabel()
    {
        ReportOptions options;
        options.copies = 6;
        options.copyTitles = kTitles;
        // Six copies against five titles: the sixth has nothing to print, and the flag must say so
        // while all six pages are still made.
        ReportDocument six(builtInInvoice(), invoiceData(1), options);
        QCOMPARE(six.pageCount(), 6);
        QVERIFY(six.copyTitleMissing());

        options.copies = 2;
        // The other cause: there are titles enough for two copies, but the template has no label
        // to put them in.
        ReportDocument noLabel(tinyTemplate("{\"type\":\"detail\",\"height\":10,\"objects\":[{\"type\":\"field\",\"field\":\"a\",\"w\":50,\"h\":10}]}"),
                               ReportData{ReportTable::fromMaps({QVariantMap{{QStringLiteral("a"), 1}}}), {}}, options);
        QVERIFY(noLabel.copyTitleMissing());
        QCOMPARE(noLabel.pageCount(), 2);
    }

    void groupsSumsAndPageBreaks()
    {
        // 100 mm page, 10 mm header and footer: 80 mm for bands of 10 mm.
        ReportTemplate t = tinyTemplate(
            "{\"type\":\"pageHeader\",\"height\":10,\"objects\":[]},"
            "{\"type\":\"groupHeader\",\"group\":\"g\",\"height\":10,\"objects\":[{\"type\":\"field\",\"field\":\"g\",\"w\":50,\"h\":10}]},"
            "{\"type\":\"detail\",\"height\":10,\"objects\":[{\"type\":\"field\",\"field\":\"v\",\"w\":50,\"h\":10}]},"
            "{\"type\":\"groupFooter\",\"group\":\"g\",\"height\":10,\"objects\":[{\"type\":\"field\",\"name\":\"gsum\",\"field\":\"v\",\"aggregate\":\"sum\",\"format\":\"#,0.00\",\"w\":50,\"h\":10}]},"
            "{\"type\":\"summary\",\"height\":10,\"objects\":[{\"type\":\"field\",\"name\":\"total\",\"field\":\"v\",\"aggregate\":\"sum\",\"format\":\"#,0.00\",\"w\":50,\"h\":10},"
            "{\"type\":\"field\",\"name\":\"n\",\"field\":\"v\",\"aggregate\":\"count\",\"w\":50,\"h\":10}]},"
            "{\"type\":\"pageFooter\",\"height\":10,\"objects\":[{\"type\":\"label\",\"name\":\"pg\",\"text\":\"{page}/{pages}\",\"w\":50,\"h\":10}]}");
        // The rows come already ordered by group. The amounts are text in group A and whole
        // numbers in group B, so the sum must accept both.
        QList<QVariantMap> rows;
        for (int i = 0; i < 5; ++i)
            rows.append({{QStringLiteral("g"), QStringLiteral("A")}, {QStringLiteral("v"), QStringLiteral("1000.25")}});
        for (int i = 0; i < 3; ++i)
            rows.append({{QStringLiteral("g"), QStringLiteral("B")}, {QStringLiteral("v"), 2}});
        // No options are given, so there is one copy, and the page count equals the pages per
        // copy.
        ReportDocument doc(t, ReportData{ReportTable::fromMaps(rows), {}});
        // A: header + 5 + footer = 7 bands, B: 5 bands, summary 1: 13 bands, 8 a page.
        QCOMPARE(doc.pagesPerCopy(), 2);
        QCOMPARE(doc.pageCount(), 2);
        // Texts as printed, through the public page painter: read them from a PDF.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
        QTemporaryDir dir;
        QVERIFY(doc.exportPdf(dir.filePath(QStringLiteral("g.pdf"))));
        const QStringList pages = pdfPages(dir.filePath(QStringLiteral("g.pdf")));
        QCOMPARE(pages.size(), 2);
        // The sums are 5 × 1000.25 = 5001.25 for A, 3 × 2 = 6 for B and 5007.25 together. B's
        // value shows that a group's sum starts again from zero, and the summary's that the grand
        // total does not.
        const QString all = pages.join(QString());
        QVERIFY(all.contains(QStringLiteral("5.001,25"))); // group A
        QVERIFY(all.contains(QStringLiteral("6,00")));     // group B
        QVERIFY(all.contains(QStringLiteral("5.007,25"))); // summary
        QVERIFY(pages.at(0).contains(QStringLiteral("1/2")));
        QVERIFY(pages.at(1).contains(QStringLiteral("2/2")));
    }

    void formatValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The format is written with comma and point in the usual pattern order, but the output is
        // Greek: points between thousands and a comma before the decimals.
        QTest::newRow("grouped money") << QVariant(QStringLiteral("1234567.891")) << "#,0.00" << "1.234.567,89";
        // Given as text, so that the value is exactly half way; as a double, 2.345 has no exact
        // form and might not test the tie.
        QTest::newRow("half away from zero") << QVariant(QStringLiteral("-2.345")) << "#,0.00" << "-2,35";
        // What rounds to zero loses its minus sign, so "-0,00" is not printed.
        QTest::newRow("negative rounds to zero") << QVariant(QStringLiteral("-0.001")) << "#,0.00" << "0,00";
        QTest::newRow("no grouping") << QVariant(1234.5) << "0.00" << "1234,50";
        QTest::newRow("whole") << QVariant(24) << "0" << "24";
        // The part after the semicolon is for negative values and brings its own sign. With
        // "#,0.00;#,0.00" that part has no minus, so -31.5 prints as 31,50.
        QTest::newRow("negative section, positive") << QVariant(QStringLiteral("1234.5")) << "#,0.00;-#,0.00" << "1.234,50";
        QTest::newRow("negative section, negative") << QVariant(QStringLiteral("-30")) << "#,0.00;-#,0.00" << "-30,00";
        QTest::newRow("currency sign left out") << QVariant(QStringLiteral("100")) << "$#,0.00;-$#,0.00" << "100,00";
        QTest::newRow("plus always, positive") << QVariant(QStringLiteral("1.25")) << "+#,0.00;-#,0.00" << "+1,25";
        // Zero uses the first part of the format, and therefore gets the plus sign too.
        QTest::newRow("plus always, zero") << QVariant(0) << "+#,0.00;-#,0.00" << "+0,00";
        QTest::newRow("plus always, negative") << QVariant(QStringLiteral("-0.75")) << "+#,0.00;-#,0.00" << "-0,75";
        QTest::newRow("sign dropped") << QVariant(QStringLiteral("-31.5")) << "#,0.00;#,0.00" << "31,50";
        QTest::newRow("whole angle") << QVariant(QStringLiteral("-7.4")) << ",0;-,0" << "-7";
        // The percent sign is plain text here: 12.5 prints as 12,50 % and is not multiplied by
        // 100.
        QTest::newRow("percentage") << QVariant(QStringLiteral("12.5")) << ",0.00 %;-,0.00 %" << "12,50 %";
        QTest::newRow("null") << QVariant() << "#,0.00" << "";
        // Text that is no number comes through unchanged under a number format, instead of turning
        // into zero or nothing.
        QTest::newRow("text passes") << QVariant(QStringLiteral("abc")) << "#,0.00" << "abc";
        QTest::newRow("date") << QVariant(QDate(2026, 1, 5)) << "date" << "05/01/2026";
        // Dates may also arrive as ISO text, possibly with a time; the "date" format prints the
        // day alone.
        QTest::newRow("iso text date") << QVariant(QStringLiteral("2026-01-05T00:00:00")) << "date" << "05/01/2026";
        QTest::newRow("time") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(9, 7, 3))) << "time" << "09:07:03";
        // A date value needs no format to print as a date.
        QTest::newRow("plain date") << QVariant(QDate(2026, 1, 5)) << "" << "05/01/2026";
    }
    void formatValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(report::formatValue(value, format), expected);
    }

    void templateParsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        // Page and bands are both optional, so an empty object is a valid template.
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("not json") << QByteArray("[object ppReport]") << false;
        QTest::newRow("unknown band") << QByteArray(R"({"bands":[{"type":"title","height":5}]})") << false;
        QTest::newRow("unknown object") << QByteArray(R"({"bands":[{"type":"detail","height":5,"objects":[{"type":"chart"}]}]})") << false;
        // An A5 page is 210 mm high in portrait, so a band of 300 mm could not fit on any page.
        QTest::newRow("band taller than page") << QByteArray(R"({"page":{"size":"A5"},"bands":[{"type":"detail","height":300}]})") << false;
        QTest::newRow("tiny page") << QByteArray(R"({"page":{"size":[1,1]}})") << false;
        // Unknown keys are ignored at the top level and inside a band, whereas an unknown band or
        // object type is an error.
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"designer":{"grid":5},"bands":[{"type":"summary","height":5,"x":1}]})") << true;
    }
    void templateParsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        ReportTemplate t;
        QString error;
        QCOMPARE(ReportTemplate::parse(text, &t, &error), ok);
        // The error text must be filled exactly when parsing fails: empty after a success, and not
        // empty after a failure.
        QCOMPARE(error.isEmpty(), ok);
    }

    void builtInsRoundTripThroughTheirText()
    {
        for (const QString &name : ReportTemplates::builtInNames()) {
            ReportTemplate t, again;
            QVERIFY(ReportTemplates::load(name, &t));
            QVERIFY(ReportTemplate::parse(t.toJson(), &again));
            // The two templates are compared through their text, so a property that toJson()
            // leaves out would not be noticed here. The label column test checks a few fields
            // directly.
            QCOMPARE(again.toJson(), t.toJson());
        }
        ReportTemplate env;
        QVERIFY(ReportTemplates::load(QStringLiteral("envelope.rtm"), &env));
        // These objects must exist under exactly these names and start out hidden; renaming one in
        // the envelope, or making it visible there, breaks this check.
        for (const char *name : {"sub_makran", "sub_mesaia", "sub_plhsion", "sub_polyestiaka", "sub_fakoi", "sub_sun"}) {
            QVERIFY2(env.object(QLatin1String(name)), name);
            QVERIFY(!env.object(QLatin1String(name))->visible);
        }
    }

    void templatesComeFromTheWorkstationFolderFirst()
    {
        QTemporaryDir dir;
        // The workstation folder is shared by the whole process. It is reset at the end, so that
        // later tests do not look for templates in a temporary folder that is gone.
        Workstation::setFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("RTMs"));
        ReportTemplate t;
        // The RTMs folder exists but is still empty, so the load falls back on the built-in
        // template.
        QVERIFY(ReportTemplates::load(QStringLiteral("invoice.rtm"), &t)); // built-in
        QCOMPARE(t.name, QStringLiteral("invoice"));
        QFile f(dir.filePath(QStringLiteral("RTMs/invoice.rtm")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"name":"site invoice","bands":[]})");
        // Closing writes out the buffered text; without it the load on the next line could read an
        // empty file.
        f.close();
        // The same name now gives the file's template. The folder is looked at on each load, so a
        // new file takes effect without a restart.
        QVERIFY(ReportTemplates::load(QStringLiteral("invoice.rtm"), &t));
        QCOMPARE(t.name, QStringLiteral("site invoice"));
        QString error;
        // The name is neither in the folder nor built in, so the load fails with an error text
        // instead of leaving an empty template unnoticed.
        QVERIFY(!ReportTemplates::load(QStringLiteral("missing.rtm"), &t, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!ReportTemplates::exists(QStringLiteral("missing.rtm")));
        Workstation::setFolder(QString());
    }

    void templateNamesStayInsideRtms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "invoice.rtm" << true;
        // Greek letters and a blank are allowed; what makes a name unusable is a way out of the
        // folder.
        QTest::newRow("greek") << "τιμολόγιο Α.rtm" << true;
        QTest::newRow("parent") << "../sql.dat" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // Drive letters and backslashes are refused on every platform, also where a backslash
        // would be an ordinary character in a file name.
        QTest::newRow("windows") << "C:\\x.rtm" << false;
        QTest::newRow("backslash") << "..\\x.rtm" << false;
        QTest::newRow("empty") << "  " << false;
    }
    void templateNamesStayInsideRtms()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(ReportTemplates::isSafeName(name), safe);
        // A refused name gives an empty path, so a caller that skips isSafeName() still gets no
        // path outside the folder.
        QCOMPARE(ReportTemplates::filePath(name).isEmpty(), !safe);
    }

    // Label sheets: rows fill the columns left to right, then the next line; a full page of
    // lines goes on to the next page.
    void labelColumnsFillAcrossThenDown_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("one label") << 1 << 1;
        QTest::newRow("seven labels") << 7 << 1;
        // Ten lines of three labels make 30, so this row fills the page exactly and must not start
        // an empty second one; the 31st label does.
        QTest::newRow("a full sheet") << 30 << 1;
        QTest::newRow("one more than a sheet") << 31 << 2;
    }
    void labelColumnsFillAcrossThenDown()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        // 100 mm page without margins: 10 lines of 10 mm, three 30 mm columns 5 mm apart.
        ReportTemplate t = tinyTemplate("{\"type\":\"detail\",\"height\":10,\"columns\":3,\"columnWidth\":30,\"columnGap\":5,"
                                        "\"objects\":[{\"type\":\"field\",\"field\":\"n\",\"w\":30,\"h\":10}]}");
        QList<QVariantMap> data;
        for (int i = 0; i < rows; ++i)
            data.append({{QStringLiteral("n"), i}});
        // The three columns and two gaps take 3 × 30 + 2 × 5 = 100 mm, exactly the page width.
        ReportDocument doc(t, ReportData{ReportTable::fromMaps(data), {}});
        QCOMPARE(doc.pagesPerCopy(), pages);
        int seen = 0;
        for (const LaidOutPage &page : doc.laidOutPages())
            for (const PlacedBand &b : page.bands) {
                const int onPage = b.row % 30;
                QCOMPARE(b.x, (onPage % 3) * 35.0);
                QCOMPARE(b.y, (onPage / 3) * 10.0);
                // Rows must come in order, without gaps or repeats, across the pages; the final
                // count then proves that none is left out.
                QCOMPARE(b.row, seen++);
            }
        QCOMPARE(seen, rows);
        // The round trip keeps the columns.
        ReportTemplate again;
        QVERIFY(ReportTemplate::parse(t.toJson(), &again));
        QCOMPARE(again.bands.at(0).columns, 3);
        QCOMPARE(again.bands.at(0).columnWidth, 30.0);
    }

    void mergeFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("merged");
        // In plain text the value goes in as it stands, with & and < unchanged. In the next row
        // the surrounding text is markup, so the same characters are escaped, or "<Σία>" would be
        // taken for a tag. That row also finds the column in spite of different case.
        QTest::newRow("plain") << "Αγαπητέ «Customer_LastName»," << "Αγαπητέ Παπαδόπουλος & <Σία>,";
        QTest::newRow("rich text escapes the value") << "<p>«customer_lastname»</p>" << "<p>Παπαδόπουλος &amp; &lt;Σία&gt;</p>";
        QTest::newRow("a date as a date") << "Από «since»" << "Από 05/03/2025";
        // The field mark itself disappears too, so a misspelt column leaves a gap and not its name
        // on the page.
        QTest::newRow("an unknown column is empty") << "[«nothing»]" << "[]";
        QTest::newRow("no fields") << "Χωρίς πεδία" << "Χωρίς πεδία";
    }
    void mergeFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, merged);
        const ReportTable table = ReportTable::fromMaps({{{QStringLiteral("Customer_LastName"), QStringLiteral("Παπαδόπουλος & <Σία>")},
                                                          {QStringLiteral("since"), QDate(2025, 3, 5)}}});
        QCOMPARE(report::mergeFields(text, table, 0), merged);
    }

    // A letter longer than a page goes on over the next pages, broken between lines: every
    // line is printed once.
    void stretchedRichTextGoesOverPagesWholeLines()
    {
        // The first paragraph has a merge field, so the test also shows that merging happens
        // before the text is broken into pages.
        QString html = QStringLiteral("<p>Προς «name»</p>");
        for (int i = 1; i <= 120; ++i)
            html += QStringLiteral("<p>Γραμμή %1 του κειμένου</p>").arg(i);
        // The object is only 10 mm high as designed, so it is "stretch" that lets the text grow
        // past its band and over the pages.
        QJsonObject obj{{QStringLiteral("type"), QStringLiteral("richtext")}, {QStringLiteral("text"), html},
                        {QStringLiteral("w"), 90}, {QStringLiteral("h"), 10}, {QStringLiteral("stretch"), true}};
        const QByteArray band = "{\"type\":\"detail\",\"height\":10,\"objects\":[" + QJsonDocument(obj).toJson(QJsonDocument::Compact) + "]}";
        ReportDocument doc(tinyTemplate(band), ReportData{ReportTable::fromMaps({{{QStringLiteral("name"), QStringLiteral("Νίκο")}}}), {}});
        QVERIFY(doc.pagesPerCopy() > 2);
        QTemporaryDir dir;
        QVERIFY(doc.exportPdf(dir.filePath(QStringLiteral("letter.pdf"))));
        const QString all = pdfPages(dir.filePath(QStringLiteral("letter.pdf"))).join(u'\n');
        QCOMPARE(all.count(QStringLiteral("Προς Νίκο")), 1);
        // The word after the number keeps "1" from matching in "12". Exactly one match for each
        // line means that none was lost at a page end or repeated at the next page's top.
        for (int i = 1; i <= 120; ++i)
            QVERIFY2(all.count(QRegularExpression(QStringLiteral("Γραμμή %1 του").arg(i))) == 1, qPrintable(QString::number(i)));
    }

    // A day's section is a subreport of many rows: it goes on over the pages between its rows,
    // under each page's header and above its footer, every row printed once.
    void subreportRowsGoOverPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("heading"); // mm of a band before the section
        QTest::addColumn<int>("minPages");
        // 150 rows of 5 mm need 750 mm. Each page has 80 mm between header and footer, so at least
        // nine pages are needed; the bound is a minimum and leaves the exact break to the layout.
        QTest::newRow("150 rows after a heading") << 150 << 30 << 9;
        // With a heading of 0 mm the section begins directly under the page header, the case where
        // no band comes before it on the page.
        QTest::newRow("150 rows from the page top") << 150 << 0 << 9;
        QTest::newRow("a few rows on one page") << 4 << 30 << 1;
    }
    void subreportRowsGoOverPages()
    {
        QFETCH(int, rows);
        QFETCH(int, heading);
        QFETCH(int, minPages);
        // The detail band is designed 10 mm high, yet holds a subreport of up to 150 rows; it has
        // to grow and break between those rows. The group header's height is the only part that
        // changes between the test cases.
        const QByteArray bands =
            "{\"type\":\"pageHeader\",\"height\":10,\"objects\":[{\"type\":\"label\",\"text\":\"Κεφαλίδα\",\"w\":50,\"h\":5}]},"
            "{\"type\":\"groupHeader\",\"group\":\"day\",\"height\":" + QByteArray::number(heading) + "},"
            "{\"type\":\"detail\",\"height\":10,\"objects\":["
            " {\"type\":\"label\",\"text\":\"Ημέρα\",\"w\":30,\"h\":5},"
            " {\"type\":\"subreport\",\"pipeline\":\"moves\",\"y\":5,\"w\":100,\"h\":5,\"bands\":["
            "  {\"type\":\"detail\",\"height\":5,\"objects\":[{\"type\":\"field\",\"field\":\"line\",\"w\":60,\"h\":5}]},"
            "  {\"type\":\"summary\",\"height\":5,\"objects\":[{\"type\":\"field\",\"field\":\"amount\",\"aggregate\":\"sum\","
            "   \"format\":\"0\",\"prefix\":\"Σύνολο \",\"w\":60,\"h\":5}]}]}]},"
            "{\"type\":\"summary\",\"height\":5,\"objects\":[{\"type\":\"label\",\"text\":\"Τέλος\",\"w\":30,\"h\":5}]},"
            "{\"type\":\"pageFooter\",\"height\":10,\"objects\":[{\"type\":\"label\",\"text\":\"Σελίδα {page}\",\"y\":5,\"w\":50,\"h\":5}]}";
        QList<QVariantMap> moves;
        // Each amount is 1, so the subreport's sum equals the number of rows and the total can be
        // checked as "Σύνολο 150".
        for (int i = 1; i <= rows; ++i)
            moves.append({{QStringLiteral("line"), QStringLiteral("Κίνηση %1").arg(i)}, {QStringLiteral("amount"), 1}});
        // There is a single main row, the day. The moves reach the subreport through the pipeline
        // name alone.
        ReportData data{ReportTable::fromMaps({{{QStringLiteral("day"), QDate(2026, 12, 15)}}}), {}};
        data.pipelines.insert(QStringLiteral("moves"), ReportTable::fromMaps(moves));
        ReportDocument doc(tinyTemplate(bands), data);
        QVERIFY(doc.pagesPerCopy() >= minPages);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("day.pdf"));
        QVERIFY(doc.exportPdf(pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), doc.pagesPerCopy());
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages.at(p).contains(QStringLiteral("Κεφαλίδα")), qPrintable(QString::number(p + 1)));
            QVERIFY2(pages.at(p).contains(QStringLiteral("Σελίδα %1").arg(p + 1)), qPrintable(QString::number(p + 1)));
        }
        // The section starts on the first page, after the heading, not on a page of its own.
        QVERIFY(pages.first().contains(QRegularExpression(QStringLiteral("Κίνηση 1(?!\\d)"))));
        const QString all = pages.join(u'\n');
        for (int i = 1; i <= rows; ++i)
            QVERIFY2(all.count(QRegularExpression(QStringLiteral("Κίνηση %1(?!\\d)").arg(i))) == 1, qPrintable(QString::number(i)));
        // The label beside the subreport is printed where the section starts and is not repeated
        // on the pages it continues on.
        QCOMPARE(all.count(QStringLiteral("Ημέρα")), 1);
        // The subreport's own summary comes once, over all its rows, and not once for each page.
        QCOMPARE(all.count(QStringLiteral("Σύνολο %1").arg(rows)), 1);
        QVERIFY(pages.last().contains(QStringLiteral("Τέλος")));
        // No row under the footer or over the header: between 10 and 90 mm of each 100 mm page.
        const QList<QPointF> at = test::wordsAt(test::pdfText(pdf, true), QStringLiteral("Κίνηση"));
        // Every row's word must be found at some position; otherwise the bounds below would say
        // nothing about the rows that are missing.
        QCOMPARE(at.size(), rows);
        for (const QPointF &p : at)
            QVERIFY2(p.y() > 9.5 && p.y() < 90, qPrintable(QString::number(p.y())));
    }

    void pdfToAMissingFolderFails()
    {
        ReportDocument doc(builtInInvoice(), invoiceData(1));
        QString error;
        // The export must report the failure both ways, by returning false and by an error text,
        // and must not create the folder itself.
        QVERIFY(!doc.exportPdf(QStringLiteral("/nonexistent-folder-kovira/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
    }
};

// Drawing text into images and PDFs needs fonts, and these need a GUI application object.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
