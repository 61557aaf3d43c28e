// The import screens' spreadsheet helpers over the project's grid, and the line-by-line
// comparison of text files.
#include "core/model/sheet/CompareTextFiles.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/sheet/SheetHelpers.h"

#include <QBrush>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;

// Qt Test slots that run the helpers against real objects: text files written by `file` into the
// shared temporary folder, and grids filled from `columns` and `appendRow`. Each slot with a
// matching `_data` function runs once per row of its table. The grid slots build their own
// `SheetModel` and `DataGrid`, fill the model, attach it, call a helper and then read the result
// back from the model, its signals or the view, so no grid state passes between slots. Only the
// folder is shared.
class TestSheetHelpers : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Opening with WriteOnly truncates, so data rows can reuse the names a.txt and b.txt without
    // old bytes showing through. The file is closed, and so flushed, when `f` goes out of scope,
    // before the caller reads the returned path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return f.fileName();
    }
    // Field and caption get the same text, counted from zero: `columns(2)` gives C0 and C1.
    static QList<GridColumn> columns(int n)
    {
        QList<GridColumn> list;
        for (int i = 0; i < n; ++i) {
            GridColumn c;
            c.field = QStringLiteral("C%1").arg(i);
            c.caption = c.field;
            list << c;
        }
        return list;
    }

private slots:
    void comparesLineByLine_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("same lines, other letter case") << QByteArray("Banner One\nsecond\n") << QByteArray("BANNER one\nSECOND\n") << 1;
        // Both ς and σ have the capital Σ. Lowering ΤΙΜΈΣ letter by letter ends in σ, not ς, so
        // the comparison has to treat the two small forms as one letter.
        QTest::newRow("Greek letter case and final sigma") << QByteArray("Πίνακας Τιμές\n") << QByteArray("ΠΊΝΑΚΑΣ ΤΙΜΈΣ\n") << 1;
        // An empty line still counts as a line: two lines against three. The CRLF row below shows
        // the other side, where a missing newline after the last line makes no difference.
        QTest::newRow("one extra empty line") << QByteArray("a\nb\n") << QByteArray("a\nb\n\n") << -1;
        QTest::newRow("CRLF and LF endings") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb") << 1;
        QTest::newRow("a changed line") << QByteArray("a\nb\n") << QByteArray("a\nc\n") << -1;
        QTest::newRow("lines in another order") << QByteArray("a\nb\n") << QByteArray("b\na\n") << -1;
        QTest::newRow("two empty files") << QByteArray() << QByteArray() << 1;
    }
    void comparesLineByLine()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, result);
        // The expected result is 1 for equal files and -1 for different ones, so it can't be used
        // as a plain bool.
        QCOMPARE(CompareTextFiles(file(QStringLiteral("a.txt"), a), file(QStringLiteral("b.txt"), b)), result);
    }

    void aMissingFileRaisesAnError()
    {
        const QString present = file(QStringLiteral("p.txt"), "x\n");
        QVERIFY_THROWS_EXCEPTION(TextFileError, CompareTextFiles(present, m_dir.filePath(QStringLiteral("missing.txt"))));
        // The folder goes in as the first argument and the missing file above as the second, so
        // both positions are checked for raising the error.
        QVERIFY_THROWS_EXCEPTION(TextFileError, CompareTextFiles(m_dir.path(), present)); // a folder is no file
    }

    void colouringABlock_data()
    {
        QTest::addColumn<int>("fromCol");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("repaints");
        // Columns 1 to 3 and rows 2 to 5 with both ends included: 3 × 4 = 12 cells, reported in
        // one dataChanged signal, not one per cell.
        QTest::newRow("a block, bounds included") << 1 << 2 << 3 << 5 << 12 << 1;
        QTest::newRow("one cell") << 0 << 0 << 0 << 0 << 1 << 1;
        QTest::newRow("rows reversed: nothing") << 1 << 5 << 3 << 2 << 0 << 0;
        QTest::newRow("columns reversed: nothing") << 3 << 2 << 1 << 5 << 0 << 0;
        // The model has rows 0 to 9, yet all of rows 8 to 12 are remembered: 2 columns × 5 rows =
        // 10 cells.
        QTest::newRow("beyond the rows: kept, one repaint of the rows shown") << 0 << 8 << 1 << 12 << 10 << 1;
    }
    void colouringABlock()
    {
        QFETCH(int, fromCol);
        QFETCH(int, fromRow);
        QFETCH(int, toCol);
        QFETCH(int, toRow);
        QFETCH(int, cells);
        QFETCH(int, repaints);
        SheetModel model(columns(4));
        for (int r = 0; r < 10; ++r)
            model.appendRow({r, r, r, r});
        DataGrid grid;
        grid.setModel(&model);
        // The spies are attached after the model is filled and given to the grid, so they count
        // only what the colouring call emits.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy locked(&model, &SheetModel::lockedStateChanged);
        ColorSpreadSheetRange(&grid, fromCol, fromRow, toCol, toRow, 255, 0);
        QCOMPARE(model.coloredCellCount(), cells);
        QCOMPARE(int(changed.size()), repaints);
        // The locked-state text shows and goes even when nothing is coloured.
        QCOMPARE(int(locked.size()), 2);
        // The order matters as well as the count: locked first, then released.
        QCOMPARE(locked.at(0).at(0).toBool(), true);
        QCOMPARE(locked.at(1).at(0).toBool(), false);
        auto *label = grid.findChild<QLabel *>(QStringLiteral("LockedStateImage"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Calculation in progress. Please wait..."));
        QVERIFY(!label->isVisible());
        // Only a start cell inside the ten rows has a valid index to ask. The value 255 must come
        // back as pure red, which fixes the byte order of the colour numbers.
        if (cells > 0 && fromRow < 10)
            QCOMPARE(model.data(model.index(fromRow, fromCol), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    }

    void clearingTakesTheBackgroundOfEveryCell()
    {
        SheetModel model(columns(2));
        model.appendRow({1, 2});
        model.appendRow({3, 4});
        DataGrid grid;
        grid.setModel(&model);
        ColorSpreadSheetRange(&grid, 0, 0, 1, 1, 255, SheetNoColor);
        // One cell gets a background of its own and a pattern colour over the block's red, so
        // clearing is tried on differing cells and the two kinds of colour can be told apart.
        model.setCellColors(0, 1, 0x00FF00, 0x0000FF);
        ClearSpreadSheetColors(&grid);
        QCOMPARE(model.backColor(0, 0), SheetNoColor);
        QCOMPARE(model.backColor(0, 1), SheetNoColor);
        QCOMPARE(model.patternColor(0, 1), quint32(0x0000FF)); // the pattern colour is not a background
        // An invalid variant, not a white brush, leaves the view to paint its usual background.
        QVERIFY(!model.data(model.index(1, 1), Qt::BackgroundRole).isValid());
    }

    void colourValues_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("color");
        // Red sits in the lowest byte and blue in the third, the reverse of the 0xRRGGBB order:
        // 0xFF0000 is blue here.
        QTest::newRow("red is 255") << quint32(255) << QColor(255, 0, 0);
        QTest::newRow("blue") << quint32(0xFF0000) << QColor(0, 0, 255);
        // The "no colour" number pairs with an invalid QColor in both directions, so it can't be
        // mistaken for black.
        QTest::newRow("no colour") << SheetNoColor << QColor();
    }
    void colourValues()
    {
        QFETCH(quint32, value);
        QFETCH(QColor, color);
        QCOMPARE(sheetColor(value), color);
        QCOMPARE(sheetColorValue(color), value);
    }

    void bestFitWidensANarrowColumn()
    {
        SheetModel model(columns(2));
        model.appendRow({QStringLiteral("a rather long text that needs room"), 1});
        DataGrid grid;
        grid.setModel(&model);
        grid.resize(600, 300);
        grid.show();
        // Starting from 10 pixels means a width above 100 can come only from the fit. The bound is
        // loose because the exact width depends on the font.
        grid.view()->setColumnWidth(0, 10);
        BestFitSpreadSheetColumns(&grid);
        QVERIFY(grid.view()->columnWidth(0) > 100);
    }
};

// Widgets need a QApplication, which this macro creates. The moc include below is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSheetHelpers)
#include "tst_sheet_helpers.moc"
