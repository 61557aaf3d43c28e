// The custom prints of the report windows: which file of the template folder is found, the
// named objects filled (the price level through the session's captions), the rows rendered
// to PDF and to an xlsx workbook read back cell by cell, and a pipeline the print was not
// handed giving nothing.
#include "core/model/sheet/SheetReader.h"
#include "reports/ui/CustomPrint.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include "tests/support/Fixtures.h"

using namespace kovira;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
QString fixture(const char *name) { return kovira::test::fixture(QStringLiteral("reports/")) + QLatin1String(name); }

// Creates or overwrites one file. QVERIFY in a helper returns from the helper alone, so a failed
// open is recorded while the calling test runs on. The default "{}" is the smallest text that
// still parses as a template.
void touch(const QString &dir, const QString &name, const QByteArray &content = "{}")
{
    QFile f(dir + u'/' + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The quantities 2 and 3 add up to the 5,00 that both output tests look for. The customer name
// sits in the main rows so that the PDF test can tell whether a subreport printed them by mistake.
report::ReportTable statisticsRows()
{
    return report::ReportTable({QStringLiteral("product_code"), QStringLiteral("Export_quantity"), QStringLiteral("Voucher_Customer_name")},
                               {{QStringLiteral("P1"), 2.0, u8("Παπαδόπουλος")}, {QStringLiteral("P2"), 3.0, u8("Παπαδόπουλος")}});
}

// Twenty captions, one for each price level from 1 to 20. Only level 5 gets a text of its own, so
// finding that text proves the right entry was picked.
QStringList captions()
{
    QStringList c;
    for (int i = 1; i <= 20; ++i)
        c << u8("Τιμοκατάλογος %1").arg(i);
    // The list counts from 0, so level 5 is at index 4.
    c[4] = u8("Χονδρική");
    return c;
}
} // namespace

// The class is declared in a .cpp file, so the .moc include at the end has to stay: it holds the
// meta-object code through which Qt Test finds the slots.
class CustomTemplatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void discovery_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact name") << QStringList{QStringLiteral("sales_statistics.rtm")} << "sales_statistics" << "sales_statistics.rtm";
        // Both names contain the key, one at its start and one further on. The key may therefore
        // stand anywhere in the name, and the alphabetical order decides between the matches, not
        // the order of creation.
        QTest::newRow("first of two, by name") << QStringList{QStringLiteral("sales_statistics_b.rtm"), QStringLiteral("a_sales_statistics.rtm")}
                                               << "sales_statistics" << "a_sales_statistics.rtm";
        QTest::newRow("case-sensitive") << QStringList{QStringLiteral("Sales_Statistics.rtm")} << "sales_statistics" << "";
        QTest::newRow("other side only") << QStringList{QStringLiteral("buys_statistics.rtm")} << "sales_statistics" << "";
        QTest::newRow("none present") << QStringList{} << "sales_statistics" << "";
    }
    void discovery()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, key);
        QFETCH(QString, found);
        QTemporaryDir dir;
        for (const QString &f : files)
            touch(dir.path(), f);
        QCOMPARE(report::findCustomTemplate(dir.path(), key), found);
        // The yes/no question must agree with the search in every row: true exactly when a name
        // was found.
        QCOMPARE(report::hasCustomTemplate(dir.path(), key), !found.isEmpty());
    }

    // A layout is looked up inside the folder only.
    void lookupInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain name") << "sales_report3.rtm" << true;
        QTest::newRow("parent folder") << "../sales_report3.rtm" << false;
        // This file is really created below, so the refusal comes from the two dots in the name
        // and not from a missing file.
        QTest::newRow("dots inside") << "sales..report3.rtm" << false;
        QTest::newRow("separator") << "sub/sales_report3.rtm" << false;
        QTest::newRow("drive") << "c:sales_report3.rtm" << false;
        QTest::newRow("missing") << "sales_report4.rtm" << false;
    }
    void lookupInsideTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("RTMs/sub")));
        const QString folder = root.path() + QStringLiteral("/RTMs");
        // The same name is put in the folder, in its parent and in its subfolder. A lookup that
        // followed "../" or "sub/" would find a real file and fail the test, instead of passing
        // because nothing was there.
        touch(folder, QStringLiteral("sales_report3.rtm"));
        touch(root.path(), QStringLiteral("sales_report3.rtm"));
        touch(folder + QStringLiteral("/sub"), QStringLiteral("sales_report3.rtm"));
        touch(folder, QStringLiteral("sales..report3.rtm"));
        QCOMPARE(!report::customTemplatePath(folder, name).isEmpty(), found);
    }

    void priceLevelText_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("shown");
        // The number at the end of the level picks the caption: 05 gives the fifth one. Levels 1
        // and 20 test both ends of the list; 21 has no caption and comes back unchanged, as does
        // text that is no level.
        QTest::newRow("level 5") << u8("Τιμή05") << u8("Χονδρική");
        QTest::newRow("level 1") << u8("Τιμή01") << u8("Τιμοκατάλογος 1");
        QTest::newRow("level 20") << u8("Τιμή20") << u8("Τιμοκατάλογος 20");
        QTest::newRow("outside the range") << u8("Τιμή21") << u8("Τιμή21");
        QTest::newRow("other text") << u8("Λιανική") << u8("Λιανική");
        QTest::newRow("empty") << QString() << QString();
    }
    void priceLevelText()
    {
        QFETCH(QString, level);
        QFETCH(QString, shown);
        QCOMPARE(report::priceLevelText(level, captions()), shown);
    }

    // The fixture printed to PDF with its named objects filled; the subreport over a
    // pipeline it was not handed prints nothing (the party name is only there).
    void renderedToPdf()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture("sales_statistics_custom.rtm"), dir.filePath(QStringLiteral("sales_statistics_custom.rtm"))));
        QWidget form;
        // The bar is a child of the form but also lives on the stack. Declared after the form, it
        // is destroyed first and detaches itself; in the other order the form would delete a stack
        // object.
        QToolBar bar(&form);
        CustomPrint cp(&form, &bar);
        cp.setFolder(dir.path());
        // One call both finds the file by its key and makes the print ready: the menu shows and
        // the print action is enabled without a separate load().
        QVERIFY(cp.discover(QStringLiteral("sales_statistics")));
        QVERIFY(cp.menuAction()->isVisible());
        QVERIFY(cp.printAction()->isEnabled());
        QStringList told;
        cp.tell = [&](const QString &t) { told << t; };
        cp.rows = [] { return statisticsRows(); };
        cp.texts = [] {
            report::NamedTexts t;
            t.from = QDate(2026, 1, 1);
            t.to = QDate(2026, 12, 31);
            t.customerName = u8("Παπαδόπουλος Γιώργος");
            // The level goes in as stored, with the captions beside it. The page must show the
            // caption found through them, which is checked below.
            t.priceLevel = u8("Τιμή05");
            t.priceCaptions = captions();
            return t;
        };
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QString error;
        QVERIFY2(cp.printToPdf(pdf, &error), qPrintable(error));
        const QString text = test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("01/01/2026 - 31/12/2026")), qPrintable(text));
        QVERIFY(text.contains(u8("Παπαδόπουλος Γιώργος")));
        QVERIFY(text.contains(u8("Χονδρική")));
        QVERIFY(text.contains(QStringLiteral("P2")));
        QVERIFY(text.contains(QStringLiteral("5,00")));
        // The full name in the header accounts for the one match. The two main rows carry the same
        // surname, so a subreport that fell back on them would raise the count.
        QCOMPARE(text.count(u8("Παπαδόπουλος")), 1); // the header's name, never the subreport's rows
        QVERIFY(told.isEmpty());
    }

    void exportedToXlsx()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture("sales_statistics_custom.rtm"), dir.filePath(QStringLiteral("sales_statistics_custom.rtm"))));
        QWidget form;
        // Without a toolbar the print still works; here the layout is loaded by its file name
        // instead of being discovered by a key.
        CustomPrint cp(&form, nullptr);
        cp.setFolder(dir.path());
        QVERIFY(cp.load(QStringLiteral("sales_statistics_custom.rtm")));
        cp.rows = [] { return statisticsRows(); };
        cp.texts = [] {
            report::NamedTexts t;
            t.from = QDate(2026, 3, 1);
            t.to = QDate(2026, 3, 31);
            t.customerName = u8("Παπαδόπουλος Γιώργος");
            t.priceLevel = u8("Τιμή05");
            t.priceCaptions = captions();
            return t;
        };
        const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
        QString error;
        QVERIFY2(cp.exportXlsx(xlsx, &error), qPrintable(error));
        SheetReader sheet;
        QVERIFY2(sheet.open(xlsx, &error), qPrintable(error));
        // Row quantities come out as plain numbers ("2"), while the total keeps its print format
        // ("5,00"). Cells with no object in the layout read as empty strings.
        const QList<QStringList> expected = {{u8("Στατιστικά"), QString(), QStringLiteral("01/03/2026 - 31/03/2026")},
                                             {u8("Παπαδόπουλος Γιώργος"), QString(), u8("Χονδρική")},
                                             {QStringLiteral("P1"), QStringLiteral("2"), QString()},
                                             {QStringLiteral("P2"), QStringLiteral("3"), QString()},
                                             {u8("Σύνολο"), QStringLiteral("5,00"), QString()}};
        // The first sheet row holds the captions of the writer's columns (empty here).
        const int offset = sheet.rowCount() - int(expected.size());
        // The whole sheet on one line, for the failure message. With fewer than five rows the
        // offset is negative, and the test must stop before it is used as a row index.
        QStringList dump;
        for (const QStringList &r : sheet.rows())
            dump << r.join(u'|');
        QVERIFY2(offset >= 0, qPrintable(dump.join(QStringLiteral(" / "))));
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(sheet.text(offset + r, c), expected.at(r).at(c));
    }

    void missingDateLabelIsToldAndPrints()
    {
        QTemporaryDir dir;
        // The copy gets a name containing the key, since discover() looks at file names; the
        // fixture's own name would not match.
        QVERIFY(QFile::copy(fixture("no_date_label.rtm"), dir.filePath(QStringLiteral("sales_statistics_x.rtm"))));
        QWidget form;
        CustomPrint cp(&form, nullptr);
        cp.setFolder(dir.path());
        QVERIFY(cp.discover(QStringLiteral("sales_statistics")));
        QStringList told;
        cp.tell = [&](const QString &t) { told << t; };
        cp.rows = [] { return statisticsRows(); };
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(cp.printToPdf(pdf));
        // Exactly one message is expected, and the print goes on: a layout without the date label
        // is reported but not refused.
        QCOMPARE(told, QStringList{QStringLiteral("DateReport_pp missing")});
        QVERIFY(test::pdfText(pdf).contains(QStringLiteral("P1")));
    }

    void noTemplateHidesTheMenu()
    {
        QTemporaryDir dir;
        QWidget form;
        QToolBar bar(&form);
        CustomPrint cp(&form, &bar);
        cp.setFolder(dir.path());
        QVERIFY(!cp.discover(QStringLiteral("sales_statistics")));
        QVERIFY(!cp.menuAction()->isVisible());
        // A layout file that does not load leaves the menu shown with its items disabled.
        touch(dir.path(), QStringLiteral("sales_report1.rtm"), "not a layout");
        // A matching file name is enough to show the menu, even though the content is no layout.
        QVERIFY(cp.showIfAny(QStringLiteral("sales_report")));
        // Two ways to fail: this file does not exist, and the next one exists but does not parse.
        // Neither may enable printing or hide the menu again.
        QVERIFY(!cp.load(QStringLiteral("sales_report3.rtm")));
        QVERIFY(!cp.printAction()->isEnabled());
        QVERIFY(!cp.load(QStringLiteral("sales_report1.rtm")));
        QVERIFY(cp.menuAction()->isVisible());
    }
};

// The tests build widgets, which need a QApplication; the GUI-less variant of this macro would not
// provide one.
QTEST_MAIN(CustomTemplatesTest)
#include "tst_custom_templates.moc"
