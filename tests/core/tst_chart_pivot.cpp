// The pivot's result written in both spreadsheet formats and read back cell by cell (and
// nothing written for another format), the chart fed from the pivot and from a grid
// column, and a chart rendered offscreen compared with its reference picture.
#include "core/model/grid/GridModel.h"
#include "core/model/sheet/SheetReader.h"
#include "core/ui/grid/ChartHelper.h"
#include "core/ui/grid/PivotGrid.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "tests/support/Fixtures.h"

using namespace kovira;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// The parent owns the model. Γυαλιά with Sport occurs twice, 2 and 1, so a right pivot has to add
// them up to 3, and Φακοί has no Classic row, which leaves one cell without a value.
GridTableModel *salesRows(QObject *parent)
{
    auto *m = new GridTableModel({GridColumn(QStringLiteral("ProductCategory_Title"), u8("Κατηγορία")),
                                  GridColumn(QStringLiteral("ManufacturerType_Title"), u8("Τύπος")),
                                  GridColumn(QStringLiteral("Export_quantity"), u8("Εξαγωγές"), ColumnType::Decimal)},
                                 parent);
    m->setRows({{u8("Γυαλιά"), QStringLiteral("Sport"), 2.0},
                {u8("Γυαλιά"), QStringLiteral("Classic"), 3.0},
                {u8("Φακοί"), QStringLiteral("Sport"), 4.5},
                {u8("Γυαλιά"), QStringLiteral("Sport"), 1.0}});
    return m;
}

// Both the source and these fields are needed before the pivot has a result; the tests set the
// source first.
void placeFields(PivotGrid &grid)
{
    grid.setFields({PivotField(QStringLiteral("ProductCategory_Title"), PivotArea::Row), PivotField(QStringLiteral("ManufacturerType_Title"), PivotArea::Column),
                    PivotField(QStringLiteral("Export_quantity"), PivotArea::Data)});
}

// Share of pixels that differ by more than a little in any channel.
double difference(const QImage &a, const QImage &b)
{
    // Pictures of different size count as wholly different, which also keeps the loops below from
    // reading outside the smaller one.
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differ = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            // A channel may be off by up to 40 of 255 before the pixel counts, so slight shifts in
            // edge smoothing are let through. Alpha is not compared.
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 || std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differ;
        }
    // The division needs a picture with at least one pixel; the test makes sure neither picture is
    // null before it first calls this.
    return double(differ) / double(x.width() * x.height());
}
} // namespace

class ChartPivotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The setting is what the export is asked for, and the suffix only names the file; "XLS" shows
    // that the setting's case does not matter.
    void pivotExportReadBack_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xlsx") << "xlsx" << "xlsx";
        QTest::newRow("xls, any case") << "XLS" << "xls";
    }
    void pivotExportReadBack()
    {
        QFETCH(QString, setting);
        QFETCH(QString, suffix);
        // Declared before the grid and so destroyed after it: the model lives as long as the grid
        // that reads it.
        QObject owner;
        PivotGrid grid(QStringLiteral("Report_Storage_statistika_PivotGrid"));
        grid.setSource(salesRows(&owner));
        placeFields(grid);
        // Removes itself with the exported file when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pivot.") + suffix);
        const ExportResult r = exportPivot(grid, file, setting);
        QVERIFY2(r.ok, qPrintable(r.error));
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(file, &error), qPrintable(error));
        // Captions, then a row per category, then the grand total; columns Classic, Sport, total.
        const QList<QStringList> expected = {{u8("Κατηγορία"), QStringLiteral("Classic"), QStringLiteral("Sport")},
                                             {u8("Γυαλιά"), QStringLiteral("3"), QStringLiteral("3")},
                                             {u8("Φακοί"), QString(), QStringLiteral("4,5")},
                                             {u8("Γενικό Σύνολο"), QStringLiteral("3"), QStringLiteral("7,5")}};
        // Four rows: the captions, two categories and the grand total.
        QCOMPARE(sheet.rowCount(), int(expected.size()));
        // These cells need only begin with the expected text. The lists cover the first three
        // columns; the total column is compared in full afterwards.
        for (int row = 0; row < expected.size(); ++row)
            for (int c = 0; c < expected.at(row).size(); ++c)
                QVERIFY2(sheet.text(row, c).startsWith(expected.at(row).at(c)) || (expected.at(row).at(c).isEmpty() && sheet.text(row, c).isEmpty()),
                         qPrintable(QStringLiteral("%1,%2: %3").arg(row).arg(c).arg(sheet.text(row, c))));
        // The row totals: 6 for glasses, 4,5 for lenses, 10,5 in all.
        QCOMPARE(sheet.text(1, 3), QStringLiteral("6"));
        QCOMPARE(sheet.text(2, 3), QStringLiteral("4,5"));
        // Both ways of adding agree: 6 + 4,5 down the row totals and 3 + 7,5 across the column
        // totals. The text comes back with a decimal comma.
        QCOMPARE(sheet.text(3, 3), QStringLiteral("10,5"));
    }

    void otherFormatWritesNothing_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("empty") << "";
        QTest::newRow("csv") << "csv";
        // One letter away from a known format, so a loose match on the beginning of the name would
        // show up here.
        QTest::newRow("xlsm") << "xlsm";
    }
    void otherFormatWritesNothing()
    {
        QFETCH(QString, setting);
        QObject owner;
        PivotGrid grid(QStringLiteral("pivot"));
        grid.setSource(salesRows(&owner));
        placeFields(grid);
        QTemporaryDir dir;
        // The file name carries a good suffix on purpose: the refusal must come from the setting
        // and not from the name.
        const QString file = dir.filePath(QStringLiteral("pivot.xls"));
        QVERIFY(!pivotExportFormat(setting));
        QVERIFY(!exportPivot(grid, file, setting).ok);
        QVERIFY(!QFile::exists(file));
    }

    void chartFromThePivotAndAColumn()
    {
        QObject owner;
        GridTableModel *rows = salesRows(&owner);
        PivotGrid grid(QStringLiteral("pivot"));
        grid.setSource(rows);
        placeFields(grid);
        const ChartData d = chartFromPivot(*grid.model());
        QCOMPARE(d.categories, (QStringList{u8("Γυαλιά"), u8("Φακοί")}));
        QCOMPARE(d.series.size(), 2); // Classic and Sport; the totals are left out
        // The second series is Sport, with one value per category in the order of the categories:
        // 2 + 1 = 3 for Γυαλιά and 4.5 for Φακοί.
        QCOMPARE(d.series.at(1).values, (QList<double>{3.0, 4.5}));
        // This chart goes straight to the rows, without the pivot: it groups by the first column
        // named and adds up the second.
        const ChartData c = chartFromColumn(*rows, QStringLiteral("ManufacturerType_Title"), QStringLiteral("Export_quantity"), u8("Ποσότητες"));
        QCOMPARE(c.categories, (QStringList{QStringLiteral("Sport"), QStringLiteral("Classic")}));
        // Sport adds up to 2 + 4.5 + 1 = 7.5 over both product categories, and Classic has its
        // single 3. Sport comes first here, the reverse of the pivot's column order.
        QCOMPARE(c.series.constFirst().values, (QList<double>{7.5, 3.0}));
        QVERIFY(c.colorsByCategory);
    }

    // The same picture as the reference (KOVIRA_WRITE_REFERENCE=1 writes it anew).
    void chartMatchesTheReference()
    {
        ChartData d;
        d.title = u8("Ανά Κατηγορία");
        d.categories = {u8("Γυαλιά"), u8("Φακοί"), u8("Θήκες")};
        // One series whose values belong to the categories by position, so 1250 is the bar for
        // Γυαλιά.
        d.series = {ChartSeries{QStringLiteral("NetValue_Year"), {1250.0, 430.5, 88.0}}};
        d.colorsByCategory = true;
        // The size has to equal the reference picture's, or the difference is 1 whatever was
        // drawn.
        const QImage image = renderChart(d, QSize(480, 320));
        QVERIFY(!image.isNull());
        const QString reference = kovira::test::fixture(QStringLiteral("core/statistics_chart.png"));
        if (qEnvironmentVariableIsSet("KOVIRA_WRITE_REFERENCE"))
            QVERIFY(image.save(reference));
        // Read after the optional write, so a run that writes the reference compares the chart
        // with the picture it has just saved.
        QImage expected(reference);
        QVERIFY2(!expected.isNull(), "reference picture missing");
        const double diff = difference(image, expected);
        // Of the 480 x 320 = 153600 pixels, fewer than 1536 may differ.
        QVERIFY2(diff < 0.01, qPrintable(QStringLiteral("%1% of the pixels differ").arg(diff * 100, 0, 'f', 2)));
        // A different chart does not pass for it.
        d.series[0].values = {88.0, 1250.0, 430.5};
        // The same three values in another order must go over the limit; this shows that the
        // tolerance is not so wide that any chart would pass.
        QVERIFY(difference(renderChart(d, QSize(480, 320)), expected) > 0.01);
    }
};

QTEST_MAIN(ChartPivotTest)
#include "tst_chart_pivot.moc"
