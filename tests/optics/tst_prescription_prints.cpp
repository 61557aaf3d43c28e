// The prescription's 22 printouts rendered to PDF from one fixture and read back with
// pdftotext: the title line, the doctor ("-" when none), the section blocks, the extras, the
// number formats and the remarks switch; the card's barcode read from the page image with
// zbarimg; the logo's box inked on a section print; a template saved by the designer used by
// the next print, a corrupt one refused.
#include "core/model/session/Workstation.h"
#include "optics/model/PrescriptionPrints.h"
#include "reports/ui/TReportDesigner_form.h"
#include "tests/support/PdfImage.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::optics;
using namespace kovira::optics::prints;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// A plain dark block with no light parts, so that sectionPrintShowsTheLogo can judge the logo by
// counting dark pixels in its box.
QByteArray logoPng() { return test::solidImageBytes(200, 100, Qt::darkRed); }

// One patient and one prescription for all the prints. Each value is chosen so that its printed
// form differs from its stored one: 0.50 gains a sign, -31.5 loses it, and 3 April shows whether
// day or month comes first. With no doctor given, the prints show "-".
PrintInput fixture(const QString &doctor = QString())
{
    PrintInput in;
    in.row = {{QStringLiteral("Customer_Lastname"), s("Παπαδόπουλος")},
              {QStringLiteral("Customer_Firstname"), s("Γιώργος")},
              {QStringLiteral("customer_code"), QStringLiteral("C100")},
              {QStringLiteral("customer_barcode"), QStringLiteral("2000000012345")},
              {QStringLiteral("customer_address"), s("Ερμού")},
              {QStringLiteral("customer_addressNumber"), QStringLiteral("12")},
              {QStringLiteral("customer_phone1"), QStringLiteral("2101234567")},
              {QStringLiteral("customer_cellphone"), QStringLiteral("6971234567")},
              {QStringLiteral("company_title"), s("ΟΠΤΙΚΑ ΔΟΚΙΜΗ")},
              {QStringLiteral("company_LogoSmall"), logoPng()},
              {QStringLiteral("shop_name"), s("Κεντρικό")},
              {QStringLiteral("customerprescription_date"), QDateTime(QDate(2021, 4, 3), QTime(0, 0))},
              {QStringLiteral("customerprescription_opsysCode"), QStringLiteral("OP-77")},
              {QStringLiteral("Makran_FakoiType"), s("Μονοεστιακός/Crizal")},
              {QStringLiteral("Makran_SkeletosType"), s("Ray/Classic")},
              {QStringLiteral("Fakoi_FakoiType"), s("Μηνιαίοι/Air")}};
    // Per section: sphere right -1.25, left +0.50, cylinder right -0.75, axis 90, PD -31.5
    // (never signed), the remarks and the first frame's lens text.
    const QHash<QString, QString> prefix{{QStringLiteral("makran"), QStringLiteral("customerperscription_%1_makran_%2")},
                                         {QStringLiteral("mesaia"), QStringLiteral("customerperscription_%1_mesaia_%2")},
                                         {QStringLiteral("plhsion"), QStringLiteral("customerperscription_%1_plhsion_%2")},
                                         {QStringLiteral("fakoi"), QStringLiteral("customerperscription_%1_fakoi_%2")}};
    // The map's value is a pattern with two places: arg("sphere", "r") on the makran one gives
    // customerperscription_sphere_makran_r. The key alone serves for the names that don't depend
    // on the eye.
    for (auto it = prefix.constBegin(); it != prefix.constEnd(); ++it) {
        in.row.insert(it.value().arg(QStringLiteral("sphere"), QStringLiteral("r")), QStringLiteral("-1.25"));
        in.row.insert(it.value().arg(QStringLiteral("sphere"), QStringLiteral("l")), QStringLiteral("0.50"));
        in.row.insert(it.value().arg(QStringLiteral("cylinder"), QStringLiteral("r")), QStringLiteral("-0.75"));
        in.row.insert(it.value().arg(QStringLiteral("axis"), QStringLiteral("r")), QStringLiteral("90"));
        in.row.insert(it.value().arg(QStringLiteral("pd"), QStringLiteral("r")), QStringLiteral("-31.5"));
        // The eye columns above are spelled customerperscription and the memo and lens columns
        // customerprescription. Both spellings are the keys the values are filed under, so making
        // one match the other would move the values to other names.
        in.row.insert(QStringLiteral("customerprescription_%1_memo").arg(it.key()), s("Σημείωση ") + it.key());
        in.row.insert(QStringLiteral("customerprescription_%1_productRight_Typos").arg(it.key()), s("Φακός ") + it.key());
    }
    // The multifocal section stands outside the loop because its column names follow another
    // pattern, with the section before the eye and the addition in a column of its own.
    in.row.insert(QStringLiteral("customerprescription_sphere_polyestiaka_r"), QStringLiteral("2"));
    in.row.insert(QStringLiteral("customerprescription_polyestiaka_AD"), QStringLiteral("1.5"));
    in.row.insert(QStringLiteral("customerprescription_polyestiaka_pantoscopic"), QStringLiteral("8"));
    in.row.insert(QStringLiteral("customerprescription_polyestiaka_memo"), s("Σημείωση polyestiaka"));
    in.row.insert(QStringLiteral("customerprescription_fakoi_Solution_Typos"), s("Υγρό Renu"));
    in.row.insert(QStringLiteral("customerPrescription_fakoi_newUser"), 1);
    // The sun section comes in a map of its own and not in `row`, with its own column prefix.
    in.sun = {{QStringLiteral("CustomerPrescriptionSun_sphere_sun_r"), QStringLiteral("-2")},
              {QStringLiteral("CustomerPrescriptionSun_memo_Sun"), s("Σημείωση sun")}};
    // The two extras are told apart by their lists and figures: 20 and 12.5 must print as "20,00"
    // and "12,50 %", and the second one's percentage of 0 must still print, as "0,00 %".
    in.extras.insert(QStringLiteral("makran_active"), {PrescriptionExtra{1, 3, s("Αντιανακλαστικό"), QStringLiteral("20"), QStringLiteral("12.5")}});
    in.extras.insert(QStringLiteral("makran_active1"), {PrescriptionExtra{2, 4, s("Φωτοχρωμικό"), QStringLiteral("35"), QStringLiteral("0")}});
    in.doctor = doctor;
    return in;
}

// pdftotext pads columns with runs of spaces and breaks lines where the page does. Each run of
// white space becomes one space, so an expected text matches wherever it was wrapped.
QString flat(const QString &text) { return QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }

} // namespace

// The tests share one temporary folder, which serves both as the workstation's folder and as the
// place of the PDFs. It is removed with the test object.
class TestPrescriptionPrints : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Takes a print through its whole path: the layout is found or loaded, joined with the data,
    // exported to PDF and read back as flattened text. A failure comes back as text too, so a
    // missing expected text shows the reason in the test's message. `pdfPath` is set only after a
    // successful export.
    QString render(const PrintInfo &print, const PrintInput &in, bool remarks = true, QString *pdfPath = nullptr)
    {
        report::ReportTemplate t;
        QString error;
        if (!layoutFor(print, remarks, &t, &error))
            return QStringLiteral("LAYOUT ERROR ") + error;
        report::ReportDocument doc(t, printData(in), printOptions(print));
        // The file is named after the layout, so rendering the same print again overwrites the
        // earlier PDF. A test that needs the page image has to read it before the next render.
        const QString pdf = m_dir.filePath(print.layout + QStringLiteral(".pdf"));
        if (!doc.exportPdf(pdf, &error))
            return QStringLiteral("PDF ERROR ") + error;
        if (pdfPath)
            *pdfPath = pdf;
        return flat(test::pdfText(pdf));
    }

private slots:
    // Runs before the other tests, as Qt Test calls initTestCase first, so the workstation's
    // folder is set before any template path is asked for.
    void initTestCase() { Workstation::setFolder(m_dir.path()); }

    void twentyTwoPrints()
    {
        // The table below lists them: 8 plain prints, 8 Custom_ ones and 6 cards.
        QCOMPARE(allPrints().size(), 22);
        QSet<QString> files;
        // Prints with an empty templateFile are built in and have no file to count. The 14
        // expected files match the 8 custom prints and the 6 cards.
        for (const PrintInfo &p : allPrints())
            if (!p.templateFile.isEmpty())
                files.insert(p.templateFile);
        // The card and custom files of a section differ in letter case only, and stay two files.
        QCOMPARE(files.size(), 14);
        // QSet compares strings with their letter case, so Makran.rtm and makran.rtm are two
        // entries here.
        QVERIFY(files.contains(QStringLiteral("PrescriptionRTM/Makran.rtm")) && files.contains(QStringLiteral("PrescriptionRTM/makran.rtm")));
        QVERIFY(report::ReportTemplates::filePath(QStringLiteral("PrescriptionRTM/Makran.rtm"))
                != report::ReportTemplates::filePath(QStringLiteral("PrescriptionRTM/makran.rtm")));
    }

    void everyPrintRenders_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("shows");
        // Written with single spaces because flat() has already joined the runs. titleLine itself
        // gives double ones, which the last test checks.
        const QString title = s("Παπαδόπουλος Γιώργος - [03/04/2021]");
        const QString doctor = s("Οπτομέτρης : -");
        // The layout's name serves as both the row's name and its data, so a failing row names the
        // print directly.
        auto row = [&](const char *layout, QStringList shows) { QTest::newRow(layout) << QString::fromLatin1(layout) << shows; };
        row("Prescription", {s("Συνταγή"), title, doctor, s("Μακράν"), s("Μεσαία"), s("Πλησίον"), s("Πολυεστιακά"), s("Φακοί Επαφής"), s("Ηλίου"),
                             QStringLiteral("-1,25"), QStringLiteral("+0,50"), QStringLiteral("31,50"), s("Σημείωση makran"), s("Σημείωση sun"), s("Υγρό Renu"), QStringLiteral("C100")});
        // The fullest section row: company and shop, signed sphere and cylinder, the distance
        // without its sign, the lens text, and both extras with their column headings.
        row("makran", {s("Συνταγή - Μακράν"), title, doctor, s("ΟΠΤΙΚΑ ΔΟΚΙΜΗ"), s("Κεντρικό"), QStringLiteral("-1,25"), QStringLiteral("+0,50"),
                       QStringLiteral("-0,75"), QStringLiteral("31,50"), s("Σημείωση makran"), s("Φακός makran"), s("Αντιανακλαστικό"), QStringLiteral("20,00"),
                       QStringLiteral("12,50 %"), s("Φωτοχρωμικό"), QStringLiteral("0,00 %"), s("Περιγραφή"), s("Ποσοστό")});
        row("sun", {s("Συνταγή - Ηλίου"), title, doctor, QStringLiteral("-2,00"), s("Σημείωση sun")});
        row("fakoiEpafhs", {s("Συνταγή - Φακοί Επαφής"), title, doctor, s("ΚΑΜΠΥΛ"), s("Νέος χρήστης"), s("Υγρό Renu"), s("Σημείωση fakoi")});
        row("plhsion", {s("Συνταγή - Πλησίον"), title, doctor, s("Σημείωση plhsion")});
        row("Polyestiaka", {s("Συνταγή - Διπλεστιακά/Πολυεστιακά"), title, doctor, QStringLiteral("+2,00"), QStringLiteral("1,50"), s("Παντοσκοπική"),
                            s("Κλίση μετώπης"), QStringLiteral("VERTEX"), QStringLiteral("IPSEO"), s("Κυριάρχο"), s("Σημείωση polyestiaka")});
        row("Mesaia", {s("Συνταγή - Μεσαία"), title, doctor, s("Σημείωση mesaia")});
        // The doctor's line is left out of the two Opsys rows on purpose; everyPrintRenders checks
        // that a print without a doctor doesn't show the label.
        row("Opsys", {s("Συνταγή - OPSYS"), title, s("Κωδικός Opsys:"), QStringLiteral("OP-77"), QStringLiteral("ADD"), s("Σημείωση makran")});
        row("Custom_Prescription", {s("Συνταγή"), title, doctor, s("Σημείωση makran")});
        row("Custom_Makran", {s("Συνταγή - Μακράν"), title, doctor, s("Αντιανακλαστικό")});
        row("Custom_Sun", {s("Συνταγή - Ηλίου"), title, doctor});
        row("Custom_fakoiEpafhs", {s("Συνταγή - Φακοί Επαφής"), title, doctor});
        row("Custom_Plhsion", {s("Συνταγή - Πλησίον"), title, doctor});
        row("Custom_Polyestiaka", {s("Συνταγή - Πολυεστιακά"), title, doctor});
        row("Custom_Mesaia", {s("Συνταγή - Μεσαία"), title, doctor});
        row("Custom_Opsys", {s("Συνταγή - OPSYS"), title, QStringLiteral("OP-77")});
        // The card: month before day.
        const QStringList card{s("Γιώργος"), s("Παπαδόπουλος"), s("Ημερομηνία"), QStringLiteral("04/03/2021"), QStringLiteral("SPH")};
        // A card has first name and surname as separate texts, so the shared list names them one
        // by one instead of using the title line.
        row("MakranCardPrint_report", card + QStringList{QStringLiteral("-1,25"), QStringLiteral("31,50"), s("Μονοεστιακός/Crizal"), s("Ray/Classic")});
        row("SunCardPrint_report", card + QStringList{QStringLiteral("-2,00")});
        row("FakoiCardPrint_report", card + QStringList{s("Μηνιαίοι/Air")});
        row("PlhsionCardPrint_report", card);
        row("PolyestiakaCardPrint_report", card + QStringList{QStringLiteral("+2,00")});
        row("MesaiaCardPrint_report", card);
    }
    void everyPrintRenders()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, shows);
        const PrintInfo *print = findPrint(layout);
        // findPrint gives a pointer that is dereferenced next, so an unknown layout name has to
        // stop the row here.
        QVERIFY(print);
        const QString text = render(*print, fixture());
        // The message is cut to the first 1500 characters to keep a failure readable; the
        // comparison itself uses the whole text.
        for (const QString &t : shows)
            QVERIFY2(text.contains(t), qPrintable(layout + QStringLiteral(": no «") + t + QStringLiteral("» in ") + text.left(1500)));
        // The bracketed date belongs to the title line, so its absence shows that a card carries
        // no title line.
        if (print->family == Family::Card) {
            QVERIFY2(!text.contains(QStringLiteral("[03/04/2021]")), qPrintable(text));
            // The fixture does give the contact lenses a distance of -31.5, so this proves that
            // the card leaves PD out and not merely that there was nothing to print.
            if (print->subject == QLatin1String("fakoi"))
                QVERIFY(!text.contains(QStringLiteral("PD")));
        }
        if (!print->doctor)
            QVERIFY(!text.contains(s("Οπτομέτρης")));
    }

    void doctorIsPrinted()
    {
        const QString text = render(*findPrint(QStringLiteral("makran")), fixture(s("Δρ. Νικολάου")));
        QVERIFY2(text.contains(s("Οπτομέτρης : Δρ. Νικολάου")), qPrintable(text));
    }

    void remarksSwitch_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("memo");
        // True where the remarks switch decides whether the memo prints; false where the print
        // shows the memo whatever the switch says.
        QTest::addColumn<bool>("governed");
        QTest::newRow("whole") << QStringLiteral("Prescription") << s("Σημείωση mesaia") << true;
        QTest::newRow("section") << QStringLiteral("makran") << s("Σημείωση makran") << true;
        QTest::newRow("sun") << QStringLiteral("sun") << s("Σημείωση sun") << true;
        QTest::newRow("custom") << QStringLiteral("Custom_Makran") << s("Σημείωση makran") << false;
        QTest::newRow("opsys") << QStringLiteral("Opsys") << s("Σημείωση makran") << false;
    }
    void remarksSwitch()
    {
        QFETCH(QString, layout);
        QFETCH(QString, memo);
        QFETCH(bool, governed);
        const QString off = render(*findPrint(layout), fixture(), false);
        // The heading stays on the page with the switch off. Only the text after it goes, and only
        // in governed prints.
        QVERIFY(off.contains(s("Παρατηρήσεις:")));
        // One comparison covers both kinds: a governed print must lose the memo and the others
        // must keep it.
        QCOMPARE(off.contains(memo), !governed);
        QVERIFY(render(*findPrint(layout), fixture(), true).contains(memo));
    }

    void cardBarcodeReadsBack()
    {
        QString pdf;
        render(*findPrint(QStringLiteral("MakranCardPrint_report")), fixture(), true, &pdf);
        // Comparing with a one-item list also fails if a second barcode is found on the page.
        QCOMPARE(test::pdfBarcodes(pdf), QStringList{QStringLiteral("2000000012345")});
        // The page is the card's, 86 x 55 mm.
        const QImage page = test::pdfPage(pdf);
        // The page image is taken at 300 dots to the inch: 86 mm is about 1015.7 pixels and 55 mm
        // about 649.6. The margin of 3 pixels allows for rounding in the export and in the
        // rendering.
        QVERIFY(qAbs(page.width() - 86 * 300 / 25.4) < 3 && qAbs(page.height() - 55 * 300 / 25.4) < 3);
    }

    void sectionPrintShowsTheLogo()
    {
        QString pdf;
        render(*findPrint(QStringLiteral("makran")), fixture(), true, &pdf);
        const QImage page = test::pdfPage(pdf);
        // A4 landscape; the logo's box at the top left margin is inked.
        QVERIFY(page.width() > page.height());
        // The box of 30 x 14 mm in pixels: 420 square millimetres at about 11.81 pixels per
        // millimetre each way is roughly 58,590.
        const double area = 30 * 14 * (300 / 25.4) * (300 / 25.4);
        // The threshold leaves room for a logo that keeps its shape. The 2 to 1 picture would fill
        // 28 x 14 mm of the box, about 93 percent, which still passes 90.
        QVERIFY(test::darkPixels(page, QRectF(12, 12, 30, 14)) > 0.9 * area);
    }

    // The changed template stays in the shared folder afterwards. Qt Test runs the functions in
    // the order they are declared, so the table of all prints has already rendered Custom_Plhsion
    // by then; a test added below would get the redesigned one.
    void savedTemplateIsUsed()
    {
        const PrintInfo &custom = *findPrint(QStringLiteral("Custom_Plhsion"));
        // Taken before the change, so that the word found later can only come from the saved file.
        QVERIFY(!render(custom, fixture()).contains(QStringLiteral("REDESIGNED")));
        // The designer opens a template by its file, so the file has to exist before it is
        // constructed.
        QVERIFY(ensureTemplateFile(custom));
        TReportDesigner_form designer(custom.templateFile, printData(fixture()).main);
        QVERIFY(designer.loaded());
        // A reference into the designer's own layout: the edits below change what saveLayout
        // writes, not a copy.
        report::ReportTemplate &t = designer.design().layout();
        t.bands.first().objects.first().text = QStringLiteral("REDESIGNED");
        // The first object is made a label so that its text is printed as it stands, whatever kind
        // of object the layout had there.
        t.bands.first().objects.first().kind = report::ReportObject::Kind::Label;
        // The layout was changed directly through the reference, past the design object, so
        // touch() follows the edits and comes before the save.
        designer.design().touch();
        QVERIFY(designer.saveLayout());
        QVERIFY(render(custom, fixture()).contains(QStringLiteral("REDESIGNED")));
        // The card of the same section keeps its own file.
        QVERIFY(!render(*findPrint(QStringLiteral("PlhsionCardPrint_report")), fixture()).contains(QStringLiteral("REDESIGNED")));
        // A built-in print never reads a file.
        QVERIFY(!render(*findPrint(QStringLiteral("plhsion")), fixture()).contains(QStringLiteral("REDESIGNED")));
    }

    // A template that can't be read must stop the print with a message and not fall back to
    // another layout without a word.
    void corruptTemplateRefuses()
    {
        const PrintInfo &card = *findPrint(QStringLiteral("MesaiaCardPrint_report"));
        const QString path = report::ReportTemplates::filePath(card.templateFile);
        // No earlier step in this test has made the template folder, and QFile::open doesn't
        // create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not a layout");
        // Closing flushes the bytes to disk; layoutFor reads the same path next and could
        // otherwise find an empty file.
        f.close();
        report::ReportTemplate t;
        QString error;
        QVERIFY(!layoutFor(card, true, &t, &error));
        QVERIFY(!error.isEmpty());
        // The folder is shared, so the broken file is removed to let a later print of this card
        // load its layout.
        QFile::remove(path);
    }

    void titleLineAsThePartGives()
    {
        // Checked on the string itself, since the double spaces between the parts can't be seen in
        // the flattened PDF text.
        QCOMPARE(titleLine(fixture().row), s("Παπαδόπουλος  Γιώργος  -  [03/04/2021]"));
    }
};

// The designer is a widget, so this test needs a full QApplication, unlike a guiless one.
QTEST_MAIN(TestPrescriptionPrints)
#include "tst_prescription_prints.moc"
