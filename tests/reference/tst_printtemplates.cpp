// Filling and paging of the fixed-width print templates against golden text files, the
// rule for numbers longer than their field, and the raw bytes the printer receives.
// KOVIRA_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include "reference/model/printing/PrintTemplate.h"

#include <QFile>
#include <QTest>
#include "tests/support/Fixtures.h"

using namespace kovira;
using namespace kovira::printing;

namespace {

// These words are the template's own alignment values, so they must match what fillLine compares
// with. The exact left word pads after the value; the tests below show another word, such as
// "κέντρο", padding before it just as Right does.
const QString Left = QStringLiteral("Αριστερή");
const QString Right = QStringLiteral("Δεξιά");

QString goldenPath(const QString &name) { return kovira::test::fixture(QStringLiteral("reference/printtemplates/")) + name; }

// Compares the lines with a golden file (UTF-8, '\n' after every line).
void compareGolden(const QStringList &lines, const QString &name)
{
    // A '\n' after the last line too makes both splits below end in an empty entry, so an output
    // without its final lines still differs in count from the golden text.
    QString text;
    for (const QString &l : lines)
        text += l + u'\n';
    QFile f(goldenPath(name));
    // In update mode nothing is compared: the file is truncated, written and the helper returns,
    // so such a run says nothing about whether the output was right. Read the changed golden files
    // before keeping them.
    if (qEnvironmentVariableIsSet("KOVIRA_UPDATE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return;
    }
    // The file is opened without QIODevice::Text, so a golden file saved with "\r\n" keeps a '\r'
    // at the end of each expected line and fails on its first line. QVERIFY2 and QFAIL return from
    // this helper only; the calling test runs on, which is why the callers compare with the golden
    // file last.
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList actual = text.split(u'\n');
    // The common lines are compared before the counts, so a failure names the first line that
    // differs. With a missing line in the middle, a bare count mismatch would not tell where the
    // two texts part.
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        if (expected.at(i) != actual.at(i))
            QFAIL(qPrintable(QStringLiteral("%1 line %2:\n  expected [%3]\n  actual   [%4]").arg(name).arg(i + 1).arg(expected.at(i), actual.at(i))));
    QCOMPARE(actual.size(), expected.size());
}

// An invoice template: 6 header rows, 10 detail rows (6 lines fit on a first page), 4 footer rows.
PrintTemplate invoiceTemplate()
{
    PrintTemplate t;
    t.header = QStringLiteral("ΤΙΜΟΛΟΓΙΟ Νο @NUM        Ημ/νία @DATE\nΠελάτης: @CUST\n");
    t.details = QStringLiteral("@CODE @DESCR              @QTY    @PRICE     @TOTAL\n");
    // The footer has no final '\n' while the header and details have one. blockLines drops a final
    // break, so both forms give the same number of lines.
    t.footer = QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ:                       @SUM\nΕυχαριστούμε @CUST");
    // A printed page is one line shorter than the three row counts together: 6 + 10 + 4 − 1 = 19.
    // Document lines start at index 5, and the first page is full at index 6 + 10 − 5 = 11.
    // Changing any of these counts moves the indexes and golden files used below.
    t.headerRows = 6;
    t.detailsRows = 10;
    t.footerRows = 4;
    // Each entry holds the code used after '@', the data column, a member left empty here, the
    // alignment, the width, the number flag and the decimals flag. The 26-character customer name
    // of invoiceData is longer than CUST's 20 and so gets cut.
    t.fields = {{QStringLiteral("NUM"), QStringLiteral("voucher_number"), {}, Right, 6, false, false},
                {QStringLiteral("DATE"), QStringLiteral("voucher_date"), {}, Left, 10, false, false},
                {QStringLiteral("CUST"), QStringLiteral("voucher_customer_name"), {}, Left, 20, false, false},
                {QStringLiteral("CODE"), QStringLiteral("voucherdetail_productcode"), {}, Left, 8, false, false},
                {QStringLiteral("DESCR"), QStringLiteral("voucherdetail_productdescription"), {}, Left, 20, false, false},
                {QStringLiteral("QTY"), QStringLiteral("voucherdetail_quantity"), {}, Right, 6, true, false},
                {QStringLiteral("PRICE"), QStringLiteral("voucherdetail_productprice"), {}, Right, 9, true, true},
                {QStringLiteral("TOTAL"), QStringLiteral("VoucherDetail_FinalPrice"), {}, Right, 10, true, true},
                {QStringLiteral("SUM"), QStringLiteral("voucher_totalvalue"), {}, Right, 12, true, true}};
    return t;
}

// A document of n lines: line i sells i pieces at 1.25 + i/100.
ResultSet invoiceData(int n)
{
    ResultSet d;
    // Column names are looked up without regard to case: the template asks for
    // VoucherDetail_FinalPrice and finds voucherdetail_finalprice here. With n = 0 the columns are
    // still there but no row is, which is the case of emptyDocumentPrintsHeaderAndFooter.
    d.columns = {QStringLiteral("voucher_number"), QStringLiteral("voucher_date"), QStringLiteral("voucher_customer_name"),
                 QStringLiteral("voucherdetail_productcode"), QStringLiteral("voucherdetail_productdescription"),
                 QStringLiteral("voucherdetail_quantity"), QStringLiteral("voucherdetail_productprice"),
                 QStringLiteral("voucherdetail_finalprice"), QStringLiteral("voucher_totalvalue")};
    Money sum;
    QList<Money> totals;
    for (int i = 1; i <= n; ++i) {
        const Money price = Money::fromString(QStringLiteral("1.25")) + Money::fromRaw(i * 100);
        totals << price * qint64(i);
        sum += totals.last();
    }
    for (int i = 1; i <= n; ++i)
        d.rows.append({QVariant(qint64(4711)), QVariant(QDate(2026, 3, 9)), QStringLiteral("Παπαδόπουλος Γεώργιος Α.Ε."),
                       QStringLiteral("P%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("Είδος αριθμός %1").arg(i), QVariant(qint64(i)),
                       (Money::fromString(QStringLiteral("1.25")) + Money::fromRaw(i * 100)).toVariant(), totals.at(i - 1).toVariant(),
                       sum.toVariant()});
    return d;
}

// Returns the index of the first line that begins with prefix, or -1. The -1 also fails the tests
// that compare the result with a position, so a missing line cannot pass unnoticed.
int firstStarting(const QStringList &lines, const QString &prefix)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(prefix))
            return i;
    return -1;
}

// The pages of an output of fixed page length.
QList<QStringList> pages(const QStringList &lines, int pageLength)
{
    QList<QStringList> out;
    // mid() stops at the end of the list, so an output that is no multiple of pageLength gives a
    // shorter last page instead of an error.
    for (int i = 0; i < lines.size(); i += pageLength)
        out << lines.mid(i, pageLength);
    return out;
}

} // namespace

class TestPrintTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillLineFollowsTheTemplateFormat_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<int>("block");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // The block travels through the table as an int, so the column needs no metatype for the
        // enum; the test casts it back to Block before calling fillLine.
        const int H = int(Block::Header), D = int(Block::Details), F = int(Block::Footer);
        QTest::newRow("unknown code prints without @") << "Α @NOPE Β" << 5 << Left << false << false << D << QVariant("x") << "Α NOPE Β";
        // The value takes columns 1 to 4 and the template goes on from its own column 4, which
        // holds the '|'. The result is five characters long although the field is four wide.
        QTest::newRow("text cut to its length") << "@F |" << 4 << Left << false << false << D << QVariant("Αθήνα Κέντρο") << "Αθήν|";
        QTest::newRow("left pads after") << "@F" << 6 << Left << false << false << D << QVariant("ab") << "ab    ";
        QTest::newRow("right pads before") << "@F" << 6 << Right << false << false << D << QVariant("ab") << "    ab";
        QTest::newRow("other alignment text is right") << "@F" << 4 << QStringLiteral("κέντρο") << false << false << D << QVariant("ab")
                                                        << "  ab";
        QTest::newRow("value as long as the field") << "@F" << 3 << Left << false << false << D << QVariant("abc") << "abc";
        // A field's last column lets the template character under it through: what follows
        // moves one column on.
        QTest::newRow("field covers the template under it") << "@F       X" << 4 << Left << false << false << D << QVariant("ab")
                                                             << "ab        X";
        // The template has four columns and the field eight, so no template text is left to go on
        // with and the X is lost.
        QTest::newRow("wide field swallows what follows") << "@F X" << 8 << Left << false << false << D << QVariant("ab") << "ab      ";
        // The formatted text has exactly 12 characters, separators included, and still fits. The
        // width is checked against the formatted number, not against its digits.
        QTest::newRow("number with decimals") << "@F" << 12 << Right << true << true << D << QVariant("1234567.5") << "1.234.567,50";
        QTest::newRow("1234.5 the Greek way, right in its width") << "@F" << 10 << Right << true << true << D << QVariant(1234.5) << "  1.234,50";
        QTest::newRow("1234.5 in the footer") << "@F" << 8 << Left << true << true << F << QVariant("1234.5") << "1.234,50";
        // Halves round away from zero: 2.5 becomes 3, where rounding to even would give 2.
        QTest::newRow("number without decimals rounds") << "@F" << 6 << Right << true << false << D << QVariant(2.5) << "     3";
        QTest::newRow("negative number") << "@F" << 9 << Right << true << true << F << QVariant(-1234.5) << "-1.234,50";
        QTest::newRow("null number is zero") << "@F" << 5 << Right << true << true << D << QVariant() << " 0,00";
        // 12.345,67 needs nine characters and the field has six. A number is never cut, since a
        // shortened amount would read as a different, valid one; the whole width is filled with
        // stars and the template then goes on from its column 6.
        QTest::newRow("number too long fills the field with marker") << "@F    |" << 6 << Right << true << true << D << QVariant(12345.67)
                                                                      << "****** |";
        QTest::newRow("number too long in the footer") << "@F" << 3 << Left << true << false << F << QVariant(1000) << "***";
        // In the header the number flag has no effect: the value prints as it stands, with its dot
        // and without grouping. A value that is too long is therefore cut like text, as the next
        // row shows, and not replaced by stars.
        QTest::newRow("number in the header is text") << "@F" << 8 << Right << true << true << H << QVariant("1234.5") << "  1234.5";
        QTest::newRow("header text still cut") << "@F" << 3 << Left << true << true << H << QVariant("123456") << "123";
        QTest::newRow("date printed day first") << "@F" << 10 << Left << false << false << D << QVariant(QDate(2026, 3, 9)) << "09/03/2026";
        // A text value that begins as an ISO date is recognised even though the field is plain
        // text, and its time part is dropped.
        QTest::newRow("iso text date printed day first") << "@F" << 10 << Left << false << false << D << QVariant("2026-03-09 00:00:00")
                                                         << "09/03/2026";
        // The code is everything up to the space, here "F@G". No field has that code, so it falls
        // under the rule for unknown codes and loses only its first '@'; the known F inside it is
        // not filled.
        QTest::newRow("code runs to the next space") << "@F@G x" << 2 << Left << false << false << D << QVariant("ab") << "F@G x";
        // With width 0 the template goes on right after the code, so the space and the bracket are
        // kept. Counting columns from the field's start, as for other widths, would go back into
        // the code itself.
        QTest::newRow("zero length prints nothing") << "[@F ]" << 0 << Left << false << false << D << QVariant("ab") << "[ ]";
    }

    void fillLineFollowsTheTemplateFormat()
    {
        QFETCH(QString, line);
        QFETCH(int, length);
        QFETCH(QString, alignment);
        QFETCH(bool, isNumber);
        QFETCH(bool, decimals);
        QFETCH(int, block);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        PrintTemplate t;
        t.fields = {{QStringLiteral("F"), QStringLiteral("col"), {}, alignment, length, isNumber, decimals}};
        ResultSet data;
        // The column is in capitals here and in small letters in the field, so each row of the
        // table also depends on the lookup ignoring case.
        data.columns = {QStringLiteral("COL")};
        data.rows = {{value}};
        QCOMPARE(fillLine(t, line, data, 0, Block(block)), expected);
    }

    void fieldColumnsShiftWhatFollows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // "@" at column 1, a two-letter code of width 5, spaces in columns 4 to 7, X in column 8:
        // the value fills columns 1 to 5, template columns 5 to 7 follow, X lands in column 9.
        QTest::newRow("two-letter code, four spaces, X") << "@AB    X" << "Κώστα   X";
        QTest::newRow("code ends the line") << "Όνομα: @AB" << "Όνομα: Κώστα";
        QTest::newRow("unknown code vanishes with its @") << "@ZZ    X" << "ZZ    X";
    }
    void fieldColumnsShiftWhatFollows()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        PrintTemplate t;
        t.fields = {{QStringLiteral("AB"), QStringLiteral("name"), {}, Left, 5, false, false}};
        ResultSet data;
        data.columns = {QStringLiteral("name")};
        data.rows = {{QStringLiteral("Κώσταντίνος")}};
        QCOMPARE(fillLine(t, line, data, 0, Block::Details), expected);
        // This checks the expected text itself, so that the table keeps to the column numbers
        // given in its comment: five letters, three spaces, then X in column 9.
        if (line.startsWith(QLatin1String("@AB")))
            QCOMPARE(expected.indexOf(u'X') + 1, 9);
    }

    // The device's page: H 10, D 20, F 5 and a three-line header, so 34 lines a page and
    // 16 document lines on a first page (full when the line counter reaches 26).
    void deviceLayoutPages_data()
    {
        QTest::addColumn<int>("lines");
        // 25 lines split into 16 on the first page and 9 on the second; 16 is the largest count
        // that still needs no second page.
        QTest::newRow("25 lines over two pages") << 25;
        QTest::newRow("16 lines fill the page on the last one") << 16;
    }
    void deviceLayoutPages()
    {
        QFETCH(int, lines);
        PrintTemplate t;
        t.header = QStringLiteral("ΑΠΟΔΕΙΞΗ @NUM\nΠελάτης\n----\n");
        t.details = QStringLiteral("@CODE @TOTAL\n");
        t.footer = QStringLiteral("ΣΥΝΟΛΟ @SUM\nΕυχαριστούμε\n");
        t.headerRows = 10;
        t.detailsRows = 20;
        t.footerRows = 5;
        t.fields = {{QStringLiteral("NUM"), QStringLiteral("voucher_number"), {}, Left, 4, false, false},
                    {QStringLiteral("CODE"), QStringLiteral("voucherdetail_productcode"), {}, Left, 6, false, false},
                    {QStringLiteral("TOTAL"), QStringLiteral("VoucherDetail_FinalPrice"), {}, Right, 9, true, true},
                    {QStringLiteral("SUM"), QStringLiteral("voucher_totalvalue"), {}, Right, 9, true, true}};
        ResultSet data;
        data.columns = {QStringLiteral("voucher_number"), QStringLiteral("voucherdetail_productcode"), QStringLiteral("VoucherDetail_FinalPrice"),
                        QStringLiteral("voucher_totalvalue")};
        // Each line is worth 10.50, so 16 of them carry 168 and 25 make 262.50. The total column
        // says 262.5 in the 16-line case too, and the footer prints it unchanged: the total comes
        // from the data and is not added up from the lines.
        for (int i = 1; i <= lines; ++i)
            data.rows.append({7, QStringLiteral("K%1").arg(i), QStringLiteral("10.5"), QStringLiteral("262.5")});
        const QStringList out = render(t, data);
        // The code is six wide and the template's space in column 6 follows it, which makes seven
        // characters; the total then fills its nine, with "10,50" at the right.
        const auto line = [](int i) { return QStringLiteral("K%1").arg(i).leftJustified(7, u' ') + QStringLiteral("    10,50"); };
        QStringList expected{QStringLiteral("ΑΠΟΔΕΙΞΗ 7   "), QStringLiteral("Πελάτης"), QStringLiteral("----")};
        // The three header lines are padded to headerRows − 1 = 9, so the first document line
        // stands at index 9.
        while (expected.size() < 9)
            expected << QString();
        for (int i = 1; i <= qMin(lines, 16); ++i)
            expected << line(i);
        // The carried lines appear only when another document line is still to come, so exactly 16
        // lines must not take this branch.
        if (lines > 16) {
            expected << carriedLine(carriedToText(), Money::fromString(QStringLiteral("168")));
            // Three blank rows end the details and five stand in for the footer, whose text is
            // kept for the last page: 9 + 16 + 1 + 3 + 5 = 34.
            expected << QString() << QString() << QString();
            expected << QString() << QString() << QString() << QString() << QString();
            QCOMPARE(expected.size(), 34);
            expected << QStringLiteral("ΑΠΟΔΕΙΞΗ 7   ") << QStringLiteral("Πελάτης") << QStringLiteral("----");
            while (expected.size() < 34 + 9)
                expected << QString();
            expected << carriedLine(carriedFromText(), Money::fromString(QStringLiteral("168")));
            for (int i = 17; i <= lines; ++i)
                expected << line(i);
            // The second page has 9 header rows, the carried line and 9 document lines, 19 in all.
            // Ten blanks bring the footer to row 29 of the page, the place it has on any page that
            // the lines do not fill.
            for (int k = 0; k < 10; ++k)
                expected << QString();
        }
        // The footer follows the last document line at once when that line filled the page.
        expected << QStringLiteral("ΣΥΝΟΛΟ    262,50") << QStringLiteral("Ευχαριστούμε");
        while (expected.size() % 34 != 0)
            expected << QString();
        // The sizes are compared first, because the loop reads both lists by the same index.
        QCOMPARE(out.size(), expected.size());
        for (int i = 0; i < out.size(); ++i)
            QVERIFY2(out.at(i) == expected.at(i), qPrintable(QStringLiteral("line %1: [%2] != [%3]").arg(i + 1).arg(out.at(i), expected.at(i))));
        QCOMPARE(out.size(), lines > 16 ? 68 : 34);
        const QString carried = carriedLine(carriedToText(), Money::fromString(QStringLiteral("168")));
        QCOMPARE(carried.size(), 61);
        QVERIFY(carried.endsWith(QStringLiteral(" 168,00")));
    }

    void carriedLineIsSixtyOneCharacters_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("expected");
        // The amount 1.234,50 has 8 characters, so 61 less the label and 8 is the gap that puts it
        // at the right edge.
        QTest::newRow("room for spaces") << carriedToText() << "1234.5"
                                         << carriedToText() + QString(61 - carriedToText().size() - 8, u' ') + QStringLiteral("1.234,50");
        // The label's 58 characters and the amount's 9 make 67, more than the 61 there are.
        // Neither part is cut and no space goes between them; the line simply grows longer, so the
        // width check in the test leaves this row out.
        QTest::newRow("no room: total follows the label") << QString(58, u'x') << "12345" << QString(58, u'x') + QStringLiteral("12.345,00");
    }

    void carriedLineIsSixtyOneCharacters()
    {
        QFETCH(QString, label);
        QFETCH(QString, total);
        QFETCH(QString, expected);
        QCOMPARE(carriedLine(label, Money::fromString(total)), expected);
        if (expected.size() <= CarriedLineWidth)
            QCOMPARE(carriedLine(label, Money::fromString(total)).size(), CarriedLineWidth);
    }

    void blockLinesDropTheFinalBreak()
    {
        // Empty text gives no lines at all, not one empty line. A plain split on '\n' would give
        // one and add a row to an empty block. Blank lines inside the text are kept, since they
        // belong to the layout.
        QCOMPARE(blockLines(QString()), QStringList());
        QCOMPARE(blockLines(QStringLiteral("a\r\nb\r\n")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(blockLines(QStringLiteral("a\n\nb")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    }

    void shortDocumentFillsOnePage()
    {
        const PrintTemplate t = invoiceTemplate();
        const QStringList out = render(t, invoiceData(3));
        // Header padded to rows − 1, details to header + details rows, footer to the full page.
        QCOMPARE(out.size(), t.headerRows + t.detailsRows + t.footerRows - 1);
        QCOMPARE(firstStarting(out, QStringLiteral("P00001")), t.headerRows - 1);
        QVERIFY(!out.join(u'\n').contains(QStringLiteral("ΜΕΤΑΦΟΡΑ")));
        compareGolden(out, QStringLiteral("onepage.txt"));
    }

    void emptyDocumentPrintsHeaderAndFooter()
    {
        const QStringList out = render(invoiceTemplate(), invoiceData(0));
        // No row exists here for the fields to read, yet render still has to give its page; the
        // golden file holds what the fields print then.
        compareGolden(out, QStringLiteral("empty.txt"));
    }

    void documentOverTwoPagesCarriesTheTotal()
    {
        const PrintTemplate t = invoiceTemplate();
        const ResultSet data = invoiceData(9);
        const QStringList out = render(t, data);
        const int page = t.headerRows + t.detailsRows + t.footerRows - 1;
        // Nine lines put six on the first page and three on the second, which is filled up to its
        // full 19 rows. This check also guards the fixed indexes below, which would run past the
        // end of a shorter output.
        QCOMPARE(out.size(), 2 * page);
        // Lines 1 to 6: 1.26 + 2.54 + 3.84 + 5.16 + 6.50 + 7.86.
        QCOMPARE(out.at(11), carriedLine(carriedToText(), Money::fromString(QStringLiteral("27.16"))));
        QVERIFY(out.at(11).endsWith(QStringLiteral(" 27,16")));
        // The carried line takes the first row after the padded header, index 19 + 5, so the
        // document lines of this page start one row lower than on the first.
        QCOMPARE(out.at(page + t.headerRows - 1), carriedLine(carriedFromText(), Money::fromString(QStringLiteral("27.16"))));
        // The footer text prints on the last page only.
        QCOMPARE(out.filter(QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ")).size(), 1);
        QVERIFY(firstStarting(out, QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ")) > page);
        compareGolden(out, QStringLiteral("twopages.txt"));
    }

    void lastPageFullOfLinesTakesTheFooterAtOnce()
    {
        // 6 lines fill the first page exactly: the footer follows them, no carried line.
        const PrintTemplate t = invoiceTemplate();
        const QStringList out = render(t, invoiceData(6));
        QCOMPARE(out.size(), t.headerRows + t.detailsRows + t.footerRows - 1);
        // This is index 11, where a carried line would stand if a seventh line followed. Only the
        // label's 12 characters are compared, because the amount comes after them.
        QCOMPARE(out.at(t.headerRows + t.detailsRows - 5).left(12), QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ"));
        QVERIFY(!out.join(u'\n').contains(QStringLiteral("ΜΕΤΑΦΟΡΑ")));
    }

    void longDocumentPagesConsistently()
    {
        const PrintTemplate t = invoiceTemplate();
        const ResultSet data = invoiceData(2000);
        const QStringList out = render(t, data);
        const int pageLength = t.headerRows + t.detailsRows + t.footerRows - 1;
        // First page 6 lines, then 5 a page (the carried line takes one): 1 + 399 pages.
        const QList<QStringList> ps = pages(out, pageLength);
        QCOMPARE(ps.size(), 400);
        Money running;
        int line = 0;
        for (int p = 0; p < ps.size(); ++p) {
            const QStringList &page = ps.at(p);
            // The header is filled again on each page, and the test expects it from the first
            // document line of that page, which is where line stands at this point.
            QCOMPARE(page.at(0), fillLine(t, blockLines(t.header).at(0), data, line, Block::Header));
            // At this point running holds the lines of the earlier pages only, which is what the
            // line at the top must show. The loop below adds this page's lines, so the same
            // variable then gives the amount for the bottom. Keep this order.
            if (p > 0)
                QCOMPARE(page.at(t.headerRows - 1), carriedLine(carriedFromText(), running));
            const int first = p == 0 ? t.headerRows - 1 : t.headerRows;
            // The second condition matters on the last page only: it has room for five lines but
            // gets four.
            for (int k = first; k < t.headerRows + t.detailsRows - 5 && line < data.rowCount(); ++k, ++line) {
                running += Money::fromVariant(data.value(line, QStringLiteral("voucherdetail_finalprice")));
                QVERIFY(page.at(k).startsWith(data.value(line, QStringLiteral("voucherdetail_productcode")).toString()));
            }
            // The last page is left out, as it ends with the footer text instead of a carried
            // line.
            if (p + 1 < ps.size()) {
                QCOMPARE(page.size(), pageLength);
                QCOMPARE(page.at(t.headerRows + t.detailsRows - 5), carriedLine(carriedToText(), running));
                QVERIFY(!page.join(u'\n').contains(QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ")));
            }
        }
        QCOMPARE(line, 2000);
        QCOMPARE(out.filter(QStringLiteral("ΣΥΝΟΛΟ ΑΞΙΑΣ")).size(), 1);
        compareGolden(out, QStringLiteral("long2000.txt"));
    }

    void amountsTooLongForTheirFieldShowTheMarker()
    {
        PrintTemplate t = invoiceTemplate();
        ResultSet data = invoiceData(2);
        // 1.234.567,89 needs 12 characters: the 10-wide total and 9-wide price overflow.
        const int price = data.column(QStringLiteral("voucherdetail_productprice"));
        const int total = data.column(QStringLiteral("voucherdetail_finalprice"));
        // Only the second line is changed, at index 6 of the output, so the first one stays as a
        // sample whose values fit. The document total on the rows is left as it was, 3.80, and
        // does not follow the new amounts.
        data.rows[1][price] = Money::fromString(QStringLiteral("1234567.89")).toVariant();
        data.rows[1][total] = Money::fromString(QStringLiteral("2469135.78")).toVariant();
        const QStringList out = render(t, data);
        QVERIFY(out.at(t.headerRows).contains(QStringLiteral("*********")));
        QVERIFY(!out.at(t.headerRows).contains(QStringLiteral("1.234.567")));
        // The line keeps the same width as the lines whose values fit.
        QCOMPARE(out.at(t.headerRows).size(), out.at(t.headerRows - 1).size());
        compareGolden(out, QStringLiteral("overflow.txt"));
    }

    void rawOutputIsEncodedForThePrinter()
    {
        const QStringList lines{QStringLiteral("ΑΠΟ ΜΕΤΑΦΟΡΑ"), QString()};
        const QByteArray cp737 = raw(lines, Codepage::CP737);
        // Each line ends in "\r\n", the empty one too, hence two breaks in a row. The expected
        // bytes come from TextCodec as well, so a wrong table would match itself here; the fixed
        // byte values below check the encoding independently.
        QCOMPARE(cp737, TextCodec::encode(QStringLiteral("ΑΠΟ ΜΕΤΑΦΟΡΑ"), Codepage::CP737) + QByteArray("\r\n\r\n"));
        QCOMPARE(cp737.at(0), char(0x80)); // CP737 'Α'
        QCOMPARE(raw(lines, Codepage::Windows1253).at(0), char(0xC1)); // Windows-1253 'Α'
    }
};

// Runs the tests under a QCoreApplication, so no display is needed: templates are filled and
// encoded as text and bytes only.
QTEST_GUILESS_MAIN(TestPrintTemplates)
#include "tst_printtemplates.moc"
