// The pivot grid's fields moved by drag and drop: between areas, within an area before
// another field, from the field chooser onto an area and back; the arrangement stored in
// the user's Uses/PivotData_<user>.grd and restored for that user only.
#include "core/model/session/Workstation.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/grid/PivotGrid.h"

#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kovira;

namespace {

// Drives a shown PivotGrid with synthetic drag events and checks where its fields end up. Each
// Pivot starts from the same columns, three rows of data and starting design, so a test states
// only the moves it makes. A move goes through drop(), which sends a drag-enter and then a drop
// carrying the field's name; xBefore() picks the spot, and fieldsIn() reads the result back from
// the pivot model. The last test also stores an arrangement to a file and reads it into a fresh
// grid. The folder for these files is shared state, emptied by init() before each test and data
// row.
QList<GridColumn> columns()
{
    return {GridColumn(QStringLiteral("Shop"), QStringLiteral("Κατάστημα")), GridColumn(QStringLiteral("Year"), QStringLiteral("Έτος"), ColumnType::Integer),
            GridColumn(QStringLiteral("Category"), QStringLiteral("Κατηγορία")),
            GridColumn(QStringLiteral("Amount"), QStringLiteral("Ποσό"), ColumnType::Money)};
}

// The starting arrangement: Shop then Year in the rows, Amount as data, Category hidden and
// nothing in the column area. The expected lists in the tests follow from this order, so a change
// here changes them too.
QList<PivotField> design()
{
    return {PivotField(QStringLiteral("Shop"), PivotArea::Row, 0), PivotField(QStringLiteral("Year"), PivotArea::Row, 1),
            PivotField(QStringLiteral("Category"), PivotArea::Hidden), PivotField(QStringLiteral("Amount"), PivotArea::Data, 0)};
}

struct Pivot {
    // The model is declared before the grid because members are destroyed in reverse order: the
    // grid goes first, while the source it points to still exists.
    GridTableModel model{columns()};
    PivotGrid grid{QStringLiteral("Report_statistika_pivot")};
    Pivot()
    {
        model.setRows({{QStringLiteral("Α"), 2023, QStringLiteral("Φακοί"), 10}, {QStringLiteral("Β"), 2024, QStringLiteral("Σκελετοί"), 5},
                       {QStringLiteral("Α"), 2024, QStringLiteral("Φακοί"), 7}});
        grid.setSource(&model);
        grid.setFields(design());
        grid.resize(900, 400);
        grid.show();
        // The tests read button positions and area widths, which are settled only once the window
        // has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    // Gives the field names of an area in their order there. areaFields() yields indexes into
    // fields(), so each one is looked up to get its name.
    QStringList fieldsIn(PivotArea area) const
    {
        QStringList out;
        for (int fi : grid.model()->areaFields(area))
            out << grid.model()->fields().at(fi).field;
        return out;
    }
};

// Drops field on target at x (in target's coordinates), as a drag from anywhere would.
void drop(QWidget *target, const QString &field, int x)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(PivotGrid::FieldMime), field.toUtf8());
    // Half the height keeps the point inside the target vertically, so that x alone decides the
    // place among the fields.
    const QPointF at(x, target->height() / 2.0);
    // A widget gets a drop only after it has accepted the drag's entry, so both events are sent in
    // that order. Both point to the same mime object on the stack, which outlives them because
    // sendEvent() delivers at once.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QVERIFY(dropped.isAccepted());
    // Lets queued work run, so that the caller reads the area after the grid has dealt with the
    // move.
    QCoreApplication::processEvents();
}

// The x just left of the centre of the button of field in its area (or far right).
int xBefore(PivotGrid &grid, PivotArea area, const QString &field)
{
    // A point in the left half of a button means "insert before this field", hence one pixel left
    // of the centre. An empty field name means behind the last one, two pixels inside the right
    // edge. A button that isn't found gives -1, which the table-driven test checks before it
    // drops.
    QWidget *box = grid.areaWidget(area);
    if (field.isEmpty())
        return box->width() - 2;
    auto *b = box->findChild<QToolButton *>(QStringLiteral("PivotField_") + field);
    return b ? b->geometry().center().x() - 1 : -1;
}

} // namespace

// The test table stores its cells by meta-type, so PivotArea must be declared as one before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(PivotArea)

class TestPivotDragDrop : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        // This removes the temporary folder itself as well, so mkpath() has to make it again
        // together with Uses. Without the clearing, an arrangement stored by one test could be
        // restored in another.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path() + QStringLiteral("/Uses"));
        Workstation::setFolder(m_dir.path());
    }

    void droppedFieldTakesItsPlace_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<PivotArea>("area");
        QTest::addColumn<QString>("before"); // empty: dropped past the last field
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("row field to the column area") << "Year" << PivotArea::Column << "" << QStringList{"Shop"} << QStringList{"Year"};
        QTest::newRow("reordered within the row area") << "Year" << PivotArea::Row << "Shop" << QStringList{"Year", "Shop"}
                                                       << QStringList{};
        // Shop is dropped before itself. It must neither vanish nor move behind Year when it is
        // taken out and put back.
        QTest::newRow("dropped at its own place") << "Shop" << PivotArea::Row << "Shop" << QStringList{"Shop", "Year"} << QStringList{};
        QTest::newRow("data field before the first row field") << "Amount" << PivotArea::Row << "Shop"
                                                               << QStringList{"Amount", "Shop", "Year"} << QStringList{};
    }

    void droppedFieldTakesItsPlace()
    {
        QFETCH(QString, field);
        QFETCH(PivotArea, area);
        QFETCH(QString, before);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, columns);
        Pivot p;
        const int x = xBefore(p.grid, area, before);
        QVERIFY(x >= 0);
        drop(p.grid.areaWidget(area), field, x);
        QCOMPARE(p.fieldsIn(PivotArea::Row), rows);
        QCOMPARE(p.fieldsIn(PivotArea::Column), columns);
        // The grid is summed again by the new arrangement.
        QCOMPARE(p.grid.model()->rowFieldCount(), int(rows.size()));
    }

    void chooserAndAreasTradeFields()
    {
        Pivot p;
        QListWidget *hidden = p.grid.hiddenFieldsList();
        // Category is the one field that design() hides.
        QCOMPARE(hidden->count(), 1);
        // Out of the chooser: its drag carries the field.
        std::unique_ptr<QMimeData> mime(hidden->model()->mimeData({hidden->model()->index(0, 0)}));
        // mimeData() hands over a new object that belongs to the caller, so the unique_ptr frees
        // it.
        QVERIFY(mime);
        QCOMPARE(QString::fromUtf8(mime->data(QString::fromLatin1(PivotGrid::FieldMime))), QStringLiteral("Category"));
        drop(p.grid.areaWidget(PivotArea::Column), QStringLiteral("Category"), 1);
        QCOMPARE(p.fieldsIn(PivotArea::Column), QStringList{QStringLiteral("Category")});
        QCOMPARE(p.grid.hiddenFieldsList()->count(), 0);
        // Back onto the chooser: hidden again.
        drop(p.grid.hiddenFieldsList()->viewport(), QStringLiteral("Shop"), 5);
        // The chooser takes the drop on its viewport, as item views do. Shop leaves the rows, Year
        // stays there alone, and the list goes from 0 entries back to 1.
        QCOMPARE(p.grid.fieldArea(QStringLiteral("Shop")), PivotArea::Hidden);
        QCOMPARE(p.fieldsIn(PivotArea::Row), QStringList{QStringLiteral("Year")});
        QCOMPARE(p.grid.hiddenFieldsList()->count(), 1);
    }

    void foreignDropsAreRefused()
    {
        Pivot p;
        QMimeData mime;
        // The text names a real field, but the data lacks the FieldMime format. The format
        // decides, not the content, so the entry is refused and no drop follows.
        mime.setText(QStringLiteral("Shop"));
        QWidget *target = p.grid.areaWidget(PivotArea::Column);
        QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(p.fieldsIn(PivotArea::Column), QStringList());
    }

    void arrangementMadeByDraggingComesBackForItsUserOnly()
    {
        const QString maria = pivotLayoutFile(QStringLiteral("maria"));
        QCOMPARE(maria, QDir(m_dir.path()).filePath(QStringLiteral("Uses/PivotData_maria.grd")));
        {
            // The block destroys the first grid before the next one is made, so what the second
            // shows can have come only from the file.
            Pivot p;
            drop(p.grid.areaWidget(PivotArea::Column), QStringLiteral("Year"), xBefore(p.grid, PivotArea::Column, QString()));
            // Year has already left the rows, so Category before Shop gives Category, Shop.
            drop(p.grid.areaWidget(PivotArea::Row), QStringLiteral("Category"), xBefore(p.grid, PivotArea::Row, QStringLiteral("Shop")));
            // 1 stores and 2 restores. The restore below passes another last argument, Purchases
            // instead of Sales, and still gets the same arrangement.
            StoreRestorePivotLayout(1, maria, &p.grid, QStringLiteral("Sales"));
        }
        Pivot again;
        StoreRestorePivotLayout(2, maria, &again.grid, QStringLiteral("Purchases"));
        QCOMPARE(again.fieldsIn(PivotArea::Row), (QStringList{QStringLiteral("Category"), QStringLiteral("Shop")}));
        QCOMPARE(again.fieldsIn(PivotArea::Column), QStringList{QStringLiteral("Year")});

        Pivot other;
        // Nothing was stored for nikos, so the restore leaves the grid with the fields of
        // design().
        StoreRestorePivotLayout(2, pivotLayoutFile(QStringLiteral("nikos")), &other.grid, QStringLiteral("Sales"));
        QCOMPARE(other.fieldsIn(PivotArea::Row), (QStringList{QStringLiteral("Shop"), QStringLiteral("Year")}));
        QCOMPARE(other.fieldsIn(PivotArea::Column), QStringList());
    }
};

QTEST_MAIN(TestPivotDragDrop)
#include "tst_pivot_dragdrop.moc"
