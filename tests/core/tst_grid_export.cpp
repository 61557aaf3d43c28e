// Spreadsheet and PDF output of grids, read back from the written files: xlsx through
// libzip, xls through FreeXL.
#include "core/types/Money.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"
#include "core/ui/grid/GridPrint.h"
#include "core/ui/grid/GridServices.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/XlsSheet.h"

#include <QFileDialog>
#include <QMap>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <zip.h>

using namespace kovira;
using kovira::test::XlsSheet;

namespace {

// One cell as the tests compare it. The type is reduced to one of three letters, and the value is
// the raw text of the XML, so numbers and dates are still strings here. The style is the cell's
// style index as text, empty when the cell has no s attribute.
struct Cell {
    QString type; // "s" text, "n" number, "b" boolean
    QString value;
    QString style;
};

// Cells of the first sheet of an xlsx file by reference ("B2").
QMap<QString, Cell> readXlsx(const QString &path)
{
    // A file or sheet part that can't be opened leaves this empty. The XML loop then ends on a
    // parse error and the map comes back empty, so a failed read shows up as failed comparisons in
    // the test.
    QByteArray sheet;
    int err = 0;
    if (zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err)) {
        if (zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
            char buf[65536];
            zip_int64_t n;
            while ((n = zip_fread(f, buf, sizeof buf)) > 0)
                sheet.append(buf, qsizetype(n));
            zip_fclose(f);
        }
        zip_close(z);
    }
    QXmlStreamReader xml(sheet);
    QMap<QString, Cell> cells;
    QString ref;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString t = xml.attributes().value(QLatin1String("t")).toString();
            // Three text types are folded into "s"; whatever is neither text nor "b", including a
            // missing t attribute, counts as a number, so dates come out as "n" too. Assigning a
            // whole new Cell also clears the previous cell's value, which a cell without content
            // would otherwise inherit.
            cell = Cell{t == u"inlineStr" || t == u"s" || t == u"str" ? QStringLiteral("s") : t == u"b" ? QStringLiteral("b") : QStringLiteral("n"), {},
                        xml.attributes().value(QLatin1String("s")).toString()};
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            // readElementText moves the reader to the end tag of v or t, not past the end of c, so
            // the branch below still sees it.
            cell.value = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"c") {
            cells.insert(ref, cell);
        }
    }
    return cells;
}

QList<GridColumn> columns()
{
    // Amount is the column with a summary, which gives the exports their footer row: 10.10 - 0.25
    // + 5 = 14.85 with the rows of Fixture.
    GridColumn amount(QStringLiteral("Amount"), QStringLiteral("Ποσό"), ColumnType::Money);
    amount.summary = SummaryKind::Sum;
    return {GridColumn(QStringLiteral("Id"), QStringLiteral("Κωδ."), ColumnType::Integer), GridColumn(QStringLiteral("City"), QStringLiteral("Πόλη")),
            amount, GridColumn(QStringLiteral("Day"), QStringLiteral("Ημερομηνία"), ColumnType::Date)};
}

// Three rows in two collapsed groups. Written out they make seven sheet rows: 1 the headers, 2 the
// Αθήνα group, 3 and 4 its rows (ids 1 and 3), 5 the Πάτρα group, 6 its row (id 2), 7 the footer.
// The cell references in the xlsx and xls tests rest on this order, so a row added here shifts
// them.
struct Fixture {
    // Declared before the grid, so it is destroyed after it; the grid is given a pointer to this
    // model.
    GridTableModel model{columns()};
    DataGrid grid;
    Fixture()
    {
        auto m = [](const char *s) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(s))); };
        model.setRows({{1, QStringLiteral("Αθήνα"), m("10.10"), QDate(2020, 1, 5)},
                       {2, QStringLiteral("Πάτρα"), m("-0.25"), QDate(2021, 3, 1)},
                       {3, QStringLiteral("Αθήνα"), m("5"), QVariant()}});
        grid.setModel(&model);
        grid.setGroupFields({QStringLiteral("City")});
        grid.collapseAll();
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The folder is shared by the tests of the class and is not emptied between them, so file
    // names have to differ from test to test: rowLimitRefusesRatherThanCuts checks that its file
    // does not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void formatFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("format");
        QTest::newRow("XLS") << "XLS" << int(SpreadsheetFormat::Xls);
        QTest::newRow("xls") << "xls" << int(SpreadsheetFormat::Xls);
        QTest::newRow("xlsx") << "xlsx" << int(SpreadsheetFormat::Xlsx);
        QTest::newRow("empty") << "" << int(SpreadsheetFormat::Xlsx);
    }

    void formatFollowsTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, format);
        QCOMPARE(int(spreadsheetFormatFor(setting)), format);
    }

    void xlsxHoldsEveryRowInNativeTypes()
    {
        Fixture f;
        const QString file = path(QStringLiteral("grid.xlsx"));
        const ExportResult r = writeSpreadsheet(f.grid, file, SpreadsheetFormat::Xlsx);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QMap<QString, Cell> c = readXlsx(file);
        QCOMPARE(c.value("A1").value, QStringLiteral("Κωδ."));
        QCOMPARE(c.value("A2").value, QStringLiteral("Πόλη : Αθήνα (2)")); // a collapsed group is still written
        QCOMPARE(c.value("A3").type, QStringLiteral("n"));
        QCOMPARE(c.value("A3").value, QStringLiteral("1"));
        QCOMPARE(c.value("B3").value, QStringLiteral("Αθήνα"));
        QCOMPARE(c.value("C3").type, QStringLiteral("n"));
        QCOMPARE(c.value("C3").value.toDouble(), 10.1);
        QCOMPARE(c.value("D3").type, QStringLiteral("n"));
        QCOMPARE(c.value("D3").value.toDouble(), 43835.0); // 5 January 2020
        // A date is a plain number in xlsx; without a style a spreadsheet program would show
        // 43835.
        QVERIFY(!c.value("D3").style.isEmpty());
        QVERIFY(!c.contains("D4")); // null stays blank
        QCOMPARE(c.value("A5").value, QStringLiteral("Πόλη : Πάτρα (1)"));
        QCOMPARE(c.value("C6").value.toDouble(), -0.25);
        QCOMPARE(c.value("C7").value.toDouble(), 14.85); // the footer sum
        QCOMPARE(r.rows, qint64(6));
    }

    // An empty text is written as a blank cell; a zero-length shared string made the whole
    // file unreadable.
    void xlsTakesEmptyTexts()
    {
        GridTableModel model({GridColumn(QStringLiteral("A"), QStringLiteral("Α")), GridColumn(QStringLiteral("B"), QStringLiteral("Β"))});
        // QStringLiteral("") is empty but not null, so this is an empty text and not a missing
        // value like the date of Fixture's third row.
        model.setRows({{QStringLiteral(""), QStringLiteral("ένα")}, {QStringLiteral("δύο"), QStringLiteral("")}});
        DataGrid grid;
        grid.setModel(&model);
        const QString file = path(QStringLiteral("empty.xls"));
        QVERIFY(writeSpreadsheet(grid, file, SpreadsheetFormat::Xls).ok);
        XlsSheet s(file);
        QVERIFY(s.ok);
        QCOMPARE(s.at(1, 0), QStringLiteral("null"));
        QCOMPARE(s.at(1, 1), QStringLiteral("t:ένα"));
        QCOMPARE(s.at(2, 0), QStringLiteral("t:δύο"));
        QCOMPARE(s.at(2, 1), QStringLiteral("null"));
    }

    void xlsHoldsTheSameRows()
    {
        Fixture f;
        const QString file = path(QStringLiteral("grid.xls"));
        const ExportResult r = writeSpreadsheet(f.grid, file, SpreadsheetFormat::Xls);
        QVERIFY2(r.ok, qPrintable(r.error));
        XlsSheet s(file);
        QVERIFY(s.ok);
        QCOMPARE(s.rows, 7u);
        QCOMPARE(s.columns, (unsigned short)4);
        // XlsSheet::at counts rows and columns from 0, so (2, 2) is C3 of the xlsx test. The
        // prefix tells the kind of cell: t: for text, d: for a number, date: for a date.
        QCOMPARE(s.at(0, 1), QStringLiteral("t:Πόλη"));
        QCOMPARE(s.at(1, 0), QStringLiteral("t:Πόλη : Αθήνα (2)"));
        QCOMPARE(s.at(2, 0), QStringLiteral("d:1"));
        QCOMPARE(s.at(2, 2), QStringLiteral("d:10.1"));
        QCOMPARE(s.at(2, 3), QStringLiteral("date:2020-01-05"));
        QCOMPARE(s.at(3, 3), QStringLiteral("null"));
        QCOMPARE(s.at(6, 2), QStringLiteral("d:14.85"));
    }

    void xlsCarriesLongStringsAcrossRecords()
    {
        GridTableModel model({GridColumn(QStringLiteral("Text"), QString())});
        // λ needs two bytes, so this text takes 12010 bytes and can't fit in one BIFF8 record,
        // which holds at most 8224. The x text could be stored with one byte a character, which
        // tries the other encoding. The distinct endings show up a text that was cut.
        const QString greek = QString(6000, QChar(u'λ')) + QStringLiteral("τέλος");
        const QString latin = QString(8000, QChar(u'x')) + QStringLiteral("end");
        model.setRows({{greek}, {latin}, {QStringLiteral("μικρό")}});
        DataGrid grid;
        grid.setModel(&model);
        const QString file = path(QStringLiteral("long.xls"));
        QVERIFY(writeSpreadsheet(grid, file, SpreadsheetFormat::Xls).ok);
        XlsSheet s(file);
        QVERIFY(s.ok);
        QCOMPARE(s.at(1, 0), QStringLiteral("t:") + greek);
        QCOMPARE(s.at(2, 0), QStringLiteral("t:") + latin);
        QCOMPARE(s.at(3, 0), QStringLiteral("t:μικρό"));
    }

    void rowLimitRefusesRatherThanCuts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("written");
        // The header takes one of the 65536 rows an xls sheet can have, so 65535 data rows are the
        // most that fit.
        QTest::newRow("a full sheet") << 65535 << true;
        QTest::newRow("one row more") << 65536 << false;
    }

    void rowLimitRefusesRatherThanCuts()
    {
        QFETCH(int, rows);
        QFETCH(bool, written);
        QList<GridColumn> cols;
        for (int c = 0; c < 8; ++c)
            cols << GridColumn(QStringLiteral("N%1").arg(c), QString(), ColumnType::Integer);
        GridTableModel model(cols);
        QList<QVariantList> data;
        data.reserve(rows);
        for (int r = 0; r < rows; ++r)
            data << QVariantList{r, r, r, r, r, r, r, r};
        model.setRows(data);
        DataGrid grid;
        grid.setModel(&model);
        const QString file = path(QStringLiteral("limit%1.xls").arg(rows));
        const ExportResult r = writeSpreadsheet(grid, file, SpreadsheetFormat::Xls);
        QCOMPARE(r.ok, written);
        QCOMPARE(QFileInfo::exists(file), written);
        if (!written) {
            QVERIFY2(r.error.contains(QStringLiteral("65.536")), qPrintable(r.error));
            return;
        }
        XlsSheet s(file); // a file this large needs the extra FAT index sectors
        QVERIFY(s.ok);
        QCOMPARE(s.rows, 65536u);
        // The last sheet row, index 65535, holds data row 65534 because the headers take index 0.
        QCOMPARE(s.at(65535, 7), QStringLiteral("d:65534"));
    }

    void cancelledExportLeavesTheOldFile()
    {
        GridTableModel model({GridColumn(QStringLiteral("N"), QString(), ColumnType::Integer)});
        QList<QVariantList> data;
        // The export has to report progress at least once within these rows, as the callback's
        // false is what cancels it.
        for (int r = 0; r < 3000; ++r)
            data << QVariantList{r};
        model.setRows(data);
        DataGrid grid;
        grid.setModel(&model);
        const QString file = path(QStringLiteral("keep.xlsx"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        const ExportResult r = writeSpreadsheet(grid, file, SpreadsheetFormat::Xlsx, [](qint64, qint64) { return false; });
        QVERIFY(!r.ok);
        QVERIFY(r.cancelled);
        QCOMPARE(bytesOf(file), QByteArray("old contents"));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void exportCommandAsksForTheFile_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("xls") << "XLS" << "xls" << QByteArray("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("xlsx") << "" << "xlsx" << QByteArray("PK");
    }

    void exportCommandAsksForTheFile()
    {
        QFETCH(QString, setting);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, magic);
        Fixture f;
        f.grid.setSpreadsheetFormat(setting);
        // The name is given without a suffix, so the dialog has to add its default one: asked_xls
        // becomes asked_xls.xls.
        const QString base = path(QStringLiteral("asked_") + suffix);
        QString title, defaultSuffix;
        // The driver has to exist before the export call, which opens the dialog and doesn't
        // return until it is closed.
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
                title = dlg->windowTitle();
                defaultSuffix = dlg->defaultSuffix();
                dlg->selectFile(base);
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dlg, "accept");
            }
        });
        QVERIFY(ExportGridToExcel(&f.grid));
        QCOMPARE(title, QStringLiteral("Εξαγωγή αρχείου σε MS Excel"));
        QCOMPARE(defaultSuffix, suffix);
        QVERIFY(bytesOf(base + u'.' + suffix).startsWith(magic));
    }

    void cancelledDialogWritesNothing()
    {
        Fixture f;
        test::ModalDriver driver([](QWidget *w) {
            if (auto *dlg = qobject_cast<QDialog *>(w))
                dlg->reject();
        });
        // Earlier tests may have left files in the folder, so the listing is compared with the one
        // taken before the call and not with an empty one.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        QVERIFY(!ExportGridToExcel(&f.grid));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QVERIFY(!PrintGrid(&f.grid, QStringLiteral("Πελάτες")));
    }

    void pdfCarriesTitleSubjectAndEveryRow()
    {
        GridTableModel model(columns());
        QList<QVariantList> data;
        for (int r = 0; r < 400; ++r)
            data << QVariantList{r, QStringLiteral("Πόλη %1").arg(r), r, QDate(2024, 1, 1)};
        model.setRows(data);
        DataGrid grid;
        grid.setModel(&model);
        const QString file = path(QStringLiteral("report.pdf"));
        const ReportLink link = ReportLink::forTitle(QStringLiteral("Customers list"), QStringLiteral("Kovira Report"));
        QCOMPARE(link.pdfFileName, QStringLiteral("Customers list.pdf"));
        // 210.82 x 297.18 mm is 8.3 x 11.7 inches (8.3 * 25.4 = 210.82), slightly off the 210 x
        // 297 mm of A4.
        QCOMPARE(link.pageSize.size(QPageSize::Millimeter), QSizeF(210.82, 297.18));
        QVERIFY(writeGridPdf(grid, link, file));
        const QByteArray pdf = bytesOf(file);
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("Kovira Report"));
        QVERIFY(pdf.contains("Customers list"));
        // The three endings keep "/Type /Pages", the page tree node, out of the count.
        const qsizetype pages = pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>");
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages))); // 400 rows do not fit on few pages
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included here, after it.
QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
