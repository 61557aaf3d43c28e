// Per-user grid layouts in Uses/TableData_<user>.grd and Uses/PivotData_<user>.grd.
#include "core/model/session/Workstation.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;

namespace {

QList<GridColumn> columns()
{
    return {GridColumn(QStringLiteral("Voucher_id"), QString(), ColumnType::Integer), GridColumn(QStringLiteral("Voucher_code"), QString()),
            GridColumn(QStringLiteral("Voucher_date"), QString(), ColumnType::Date), GridColumn(QStringLiteral("Voucher_total"), QString(), ColumnType::Money)};
}

// A grid ready for a layout. A test makes a second one to restore into, so a changed setting found
// there can have come from nowhere but the file.
struct Grid {
    GridTableModel model{columns()};
    DataGrid grid;
    Grid()
    {
        model.setRows({{1, QStringLiteral("Α"), QDate(2024, 1, 1), 5}, {2, QStringLiteral("Β"), QDate(2024, 1, 2), 7}});
        grid.setModel(&model);
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs fn and returns the texts of the message boxes it opened. The driver lives during the call
// and closes what appears by clicking the first visible button; without that a modal box would
// block the test. Other windows are closed the same way but leave no text.
QStringList messagesDuring(const std::function<void()> &fn)
{
    QStringList texts;
    test::ModalDriver driver([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            texts << box->text();
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible()) {
                b->click();
                return;
            }
    });
    fn();
    return texts;
}

} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so no layout file survives from one to
    // the next. otherSectionsKeepTheirBytes writes into Uses without making the folder, so it must
    // exist once setFolder and tableLayoutFile have been called.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        Workstation::setFolder(m_dir.path());
    }

    // Modes 1 and 2 of StoreRestoreGridLayout store and restore. The first grid is gone before the
    // second is made, so the file is the one thing they share.
    void layoutComesBackAsStored()
    {
        const QString file = tableLayoutFile(QStringLiteral("maria"));
        QCOMPARE(file, QDir(m_dir.path()).filePath(QStringLiteral("Uses/TableData_maria.grd")));
        {
            Grid g;
            g.grid.moveColumn(QStringLiteral("Voucher_total"), 0);
            g.grid.setColumnVisible(QStringLiteral("Voucher_date"), false);
            g.grid.setColumnWidth(QStringLiteral("Voucher_code"), 233);
            g.grid.setGroupFields({QStringLiteral("Voucher_code")});
            g.grid.sortBy(QStringLiteral("Voucher_id"), Qt::DescendingOrder);
            g.grid.setQuickFilter(QStringLiteral("Α")); // the filter is not part of a layout
            StoreRestoreGridLayout(1, file, &g.grid, QStringLiteral("voucherDetail_Grid"));
        }
        Grid g;
        StoreRestoreGridLayout(2, file, &g.grid, QStringLiteral("voucherDetail_Grid"));
        // Moving the total to the front gives total, id, code, date, and hiding the date leaves
        // three. The grouped column still counts as visible.
        QCOMPARE(g.grid.visibleFields(), (QStringList{"Voucher_total", "Voucher_id", "Voucher_code"}));
        QVERIFY(!g.grid.isColumnVisible(QStringLiteral("Voucher_date")));
        QCOMPARE(g.grid.columnWidth(QStringLiteral("Voucher_code")), 233);
        QCOMPARE(g.grid.groupFields(), QStringList{QStringLiteral("Voucher_code")});
        QCOMPARE(g.grid.sortField(), QStringLiteral("Voucher_id"));
        QCOMPARE(g.grid.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(g.grid.quickFilter(), QString());
    }

    void sectionsOfOneFileAreIndependent()
    {
        const QString file = tableLayoutFile(QStringLiteral("maria"));
        Grid a, b;
        a.grid.setColumnVisible(QStringLiteral("Voucher_code"), false);
        StoreRestoreGridLayout(1, file, &a.grid, QStringLiteral("first_Grid"));
        b.grid.setColumnWidth(QStringLiteral("Voucher_id"), 321);
        StoreRestoreGridLayout(1, file, &b.grid, QStringLiteral("second_Grid"));
        const QByteArray before = bytesOf(file);
        // An unchanged layout has to replace its own section with the same bytes, not be appended
        // a second time.
        StoreRestoreGridLayout(1, file, &b.grid, QStringLiteral("second_Grid"));
        QCOMPARE(bytesOf(file), before); // storing again changes nothing

        Grid a2, b2;
        StoreRestoreGridLayout(2, file, &a2.grid, QStringLiteral("first_Grid"));
        StoreRestoreGridLayout(2, file, &b2.grid, QStringLiteral("second_Grid"));
        QVERIFY(!a2.grid.isColumnVisible(QStringLiteral("Voucher_code")));
        // 100 is the default width; 321 here would mean that second_Grid had leaked into
        // first_Grid.
        QCOMPARE(a2.grid.columnWidth(QStringLiteral("Voucher_id")), 100);
        QVERIFY(b2.grid.isColumnVisible(QStringLiteral("Voucher_code")));
        QCOMPARE(b2.grid.columnWidth(QStringLiteral("Voucher_id")), 321);
    }

    void otherUsersDoNotSeeTheLayout()
    {
        Grid a;
        a.grid.setColumnVisible(QStringLiteral("Voucher_code"), false);
        // Both calls use the section g, so the user's name in the file name is all that keeps the
        // layouts apart.
        StoreRestoreGridLayout(1, tableLayoutFile(QStringLiteral("maria")), &a.grid, QStringLiteral("g"));
        Grid b;
        StoreRestoreGridLayout(2, tableLayoutFile(QStringLiteral("nikos")), &b.grid, QStringLiteral("g"));
        QVERIFY(b.grid.isColumnVisible(QStringLiteral("Voucher_code")));
    }

    void userNamesStayInsideUses_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("greek") << "Μαρία" << "TableData_Μαρία.grd";
        // With the slashes encoded as %2F the dots are just part of the file name, as .. climbs
        // only as a whole path component.
        QTest::newRow("path") << "../../etc/x" << "TableData_..%2F..%2Fetc%2Fx.grd";
        QTest::newRow("backslash") << "a\\b" << "TableData_a%5Cb.grd";
    }

    void userNamesStayInsideUses()
    {
        QFETCH(QString, user);
        QFETCH(QString, name);
        const QFileInfo fi(tableLayoutFile(user));
        QCOMPARE(fi.fileName(), name);
        QCOMPARE(fi.absolutePath(), QDir(m_dir.path()).filePath(QStringLiteral("Uses")));
    }

    // The text names Uses whatever the folder in the path is called, here Missing. The folder must
    // not be created on the way.
    void storeWithoutUsesSaysSoAndWritesNothing()
    {
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("Missing/TableData_maria.grd"));
        Grid g;
        const QStringList shown = messagesDuring([&] { StoreRestoreGridLayout(1, file, &g.grid, QStringLiteral("g")); });
        QCOMPARE(shown, QStringList{QStringLiteral("Δεν υπάρχει ο φάκελος Uses, στον φάκελο του Vorlane Kovira.")});
        QVERIFY(!QFileInfo::exists(file));
    }

    void restoreWithoutFileAndOtherModesDoNothing()
    {
        Grid g;
        const QString file = tableLayoutFile(QStringLiteral("nobody"));
        const QStringList shown = messagesDuring([&] {
            StoreRestoreGridLayout(2, file, &g.grid, QStringLiteral("g"));
            StoreRestoreGridLayout(3, file, &g.grid, QStringLiteral("g"));
        });
        QVERIFY(shown.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(g.grid.visibleFields().size(), 4);
    }

    void otherSectionsKeepTheirBytes()
    {
        const QString file = tableLayoutFile(QStringLiteral("maria"));
        // The comment line, the spaces around = and the second = in the value might not survive
        // reading the file into keys and writing it out again. The store has to leave these bytes
        // alone and put its section after them.
        const QByteArray foreign = "; hand-written\r\n[Other]\r\nKey = value with = sign\r\n\r\n";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(foreign);
        f.close();
        Grid g;
        StoreRestoreGridLayout(1, file, &g.grid, QStringLiteral("voucher_Grid"));
        QVERIFY(bytesOf(file).startsWith(foreign));
    }

    void columnsUnknownToTheFileKeepTheirPlace()
    {
        const QString file = tableLayoutFile(QStringLiteral("maria"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first number of a column is its position and the last its width. Voucher_code goes
        // to 0; Gone is not in the grid and is skipped, and the three columns the file doesn't
        // name follow in their default order.
        f.write("[g]\r\nColumn.Voucher_code=0,1,150\r\nColumn.Gone=1,1,10\r\n");
        f.close();
        Grid g;
        StoreRestoreGridLayout(2, file, &g.grid, QStringLiteral("g"));
        QCOMPARE(g.grid.visibleFields(), (QStringList{"Voucher_code", "Voucher_id", "Voucher_date", "Voucher_total"}));
        QCOMPARE(g.grid.columnWidth(QStringLiteral("Voucher_code")), 150);
    }

    // The section comes from the name given to the PivotGrid, not from the last argument.
    // purchases restores what sales1 stored although it passes Purchases, while other passes Sales
    // as sales1 did and keeps Shop in the row area.
    void pivotLayoutIsKeyedByTheGridsName()
    {
        const QString file = pivotLayoutFile(QStringLiteral("maria"));
        GridTableModel sales({GridColumn(QStringLiteral("Shop"), QString()), GridColumn(QStringLiteral("Amount"), QString(), ColumnType::Money)});
        const QList<PivotField> design{PivotField(QStringLiteral("Shop"), PivotArea::Row), PivotField(QStringLiteral("Amount"), PivotArea::Data)};
        {
            PivotGrid sales1(QStringLiteral("Report_statistika_pivot"));
            sales1.setSource(&sales);
            sales1.setFields(design);
            sales1.setFieldArea(QStringLiteral("Shop"), PivotArea::Column);
            StoreRestorePivotLayout(1, file, &sales1, QStringLiteral("Sales"));
        }
        PivotGrid purchases(QStringLiteral("Report_statistika_pivot"));
        purchases.setSource(&sales);
        // The fields are set before the restore: the design puts Shop in the row area and the
        // restored layout then moves it to the column area.
        purchases.setFields(design);
        StoreRestorePivotLayout(2, file, &purchases, QStringLiteral("Purchases"));
        QCOMPARE(purchases.fieldArea(QStringLiteral("Shop")), PivotArea::Column);

        PivotGrid other(QStringLiteral("another_pivot"));
        other.setSource(&sales);
        other.setFields(design);
        StoreRestorePivotLayout(2, file, &other, QStringLiteral("Sales"));
        QCOMPARE(other.fieldArea(QStringLiteral("Shop")), PivotArea::Row);
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_grid_layout.moc"
